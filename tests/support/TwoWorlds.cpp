/*
 * Drives a server world and a client world in one process and shows what passes between them. The
 * constructor registers the test classes and wires both worlds to one slot array and two
 * collectors; ServerTick and ClientUpdate then run the worlds in turn, while Peek copies out what
 * waits in an inbound queue. Crate notices, the crate hook and the game time are static, so the
 * constructor resets them for each test.
 */
#include "support/TwoWorlds.h"

#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "objects/MessageBatch.h"
#include "objects/PluginRegistry.h"
#include "support/TestClasses.h"

std::vector<TestCrate::Notice> TestCrate::sNotices;
void (*TestCrate::sOnNotify)(TestCrate*, NotifyProperty*) = nullptr;

EntityClass TestCrate::kClass = EntityClass::Of<TestCrate>("testcrate", kClassId, {
    ENTITY_MEMBER(mHealth, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mState, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mActions, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mTarget, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mPosition, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mFlags, kPropertyMode_Local),
}, gTestClasses);
EntityClass TestLamp::kClass = EntityClass::Of<TestLamp>("testlamp", kClassId, {
    ENTITY_MEMBER(mBrightness, kPropertyMode_ServerToClient),
}, gTestClasses);
EntityClass TestBoxes::kClass = EntityClass::WithoutMembers<TestBoxes>("testboxes", kClassId, {
    ENTITY_UNNAMED(mBoxes, kPropertyMode_ServerToClient),
}, gTestClasses);

namespace {

std::vector<SeenRecord> Peek(const InboundQueue& queue)
{
    std::vector<SeenRecord> out;
    for (int i = 0; i < queue.Count(); ++i) {
        const NetMessage& m = *queue.Get(i);
        // A message that is not a batch is listed by its type alone, with index and id 0 and an
        // empty body.
        if (m.mType != kNetMsg_Batch) {
            out.push_back({m.mType, 0, 0, {}});
            continue;
        }
        BatchReader reader(m.mData, m.mSize);
        BatchRecord r;
        while (reader.Next(r)) {
            SeenRecord seen{r.type, 0, 0, {}};
            EntityMessageHeader header;
            // Only an entity record whose header can be read gets an index, an id and a body, the
            // body being the bytes after the header. Other records are still listed, so the order
            // and number of records stay true.
            if (r.type == kNetMsg_Entity && header.Read(r.data, int(r.length))) {
                seen.entityIndex = header.index;
                seen.messageId = header.messageId;
                seen.body.assign(r.data + EntityMessageHeader::kSize, r.data + r.length);
            }
            out.push_back(seen);
        }
    }
    return out;
}

}  // namespace

TestCrate::TestCrate() = default;

void TestCrate::Notify(NotifyProperty* notice)
{
    sNotices.push_back({GetRecord()->mIndex, notice->mSerial, notice->mCode});
    // The hook runs after the notice is stored, so it already finds that notice at the end of
    // sNotices.
    if (sOnNotify)
        sOnNotify(this, notice);
}

void TestCrate::EndFrame()
{
    if (mRemoveAtEndFrame)
        Remove();
}

TestLamp::TestLamp() = default;

TestBoxes::TestBoxes() = default;

TwoWorlds::TwoWorlds()
{
    // The classes enrol in gTestClasses, not in the program's list, so they are registered by hand
    // before Spawn looks one up by name.
    for (EntityClass* c : {&TestCrate::kClass, &TestLamp::kClass, &TestBoxes::kClass})
        c->Register(PluginRegistry::Global());
    mSlots[0].mName = "player0";
    mSlots[0].mClientId = 0;
    mSlots[0].mActive = 1;
    mSlots[0].mTransport = &mToClient;
    mServer.SetClientSlots(mSlots);
    mClient.SetClientSlots(mSlots);
    mClient.SetTransports(&mToServer, &mToClient, 0);
    mToServer.Connect(&mServer);
    mToClient.Connect(&mClient);
    TestCrate::sNotices.clear();
    TestCrate::sOnNotify = nullptr;
    GameApp::mGameTime = 0.0f;
    GameApp::mFrameStep = kTickSeconds;
}

TwoWorlds::~TwoWorlds()
{
    // Members are destroyed in reverse order of declaration, the worlds before the collectors, so
    // the collectors are closed here while both worlds still exist.
    mToServer.Close();
    mToClient.Close();
    TestCrate::sOnNotify = nullptr;
}

EntityRecord* TwoWorlds::Spawn(const char* className)
{
    GameEntity* entity = CreateEntityOn(mServer, className, nullptr, 0);
    return entity ? entity->GetRecord() : nullptr;
}

void TwoWorlds::StartClient()
{
    mClient.RequestStart();
    ServerTick();
    ClientUpdate();
}

void TwoWorlds::ServerTick()
{
    // The tick runs at the time before the advance: the first at 0, the second at 0.1.
    // ClientUpdate does not set the time itself, and after a tick mGameTime already holds the next
    // tick's time.
    GameApp::mGameTime = mGameTime;
    GameApp::mFrameStep = kTickSeconds;
    mServer.Tick();
    mGameTime += kTickSeconds;
}

void TwoWorlds::ClientUpdate()
{
    mClient.Update();
}

void TwoWorlds::Round()
{
    ServerTick();
    ClientUpdate();
}

std::vector<SeenRecord> TwoWorlds::PendingForClient() const { return Peek(mClient.mInboundQueue); }

std::vector<SeenRecord> TwoWorlds::PendingForServer() const { return Peek(mServer.mInboundQueue); }
