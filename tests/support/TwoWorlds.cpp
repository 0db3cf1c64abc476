#include "support/TwoWorlds.h"

#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "objects/MessageBatch.h"
#include "objects/PluginRegistry.h"

std::vector<TestCrate::Notice> TestCrate::sNotices;
void (*TestCrate::sOnNotify)(TestCrate*, NotifyProperty*) = nullptr;

EntityClass TestCrate::kClass = EntityClass::Of<TestCrate, GameEntity>("testcrate", kClassId);
EntityClass TestLamp::kClass = EntityClass::Of<TestLamp, GameEntity>("testlamp", kClassId);
EntityClass TestBoxes::kClass = EntityClass::Of<TestBoxes, GameEntity>("testboxes", kClassId);

namespace {

std::vector<SeenRecord> Peek(const InboundQueue& queue)
{
    std::vector<SeenRecord> out;
    for (int i = 0; i < queue.Count(); ++i) {
        const NetMessage& m = *queue.Get(i);
        if (m.mType != kNetMsg_Batch) {
            out.push_back({m.mType, 0, 0, {}});
            continue;
        }
        BatchReader reader(m.mData, m.mSize);
        BatchRecord r;
        while (reader.Next(r)) {
            SeenRecord seen{r.type, 0, 0, {}};
            EntityMessageHeader header;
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

TestCrate::TestCrate()
{
    kClass.Publish(this, {{mHealth, "mHealth", kPropertyMode_ServerToClient},
                          {mState, "mState", kPropertyMode_ServerToClient, 1},
                          {mActions, "mActions", kPropertyMode_ClientToServer},
                          {mTarget, "mTarget", kPropertyMode_ServerToClient},
                          {mPosition, "mPosition", kPropertyMode_ServerToClient},
                          {mFlags, "mFlags", kPropertyMode_Local}});
}

void TestCrate::Notify(NotifyProperty* notice)
{
    sNotices.push_back({GetRecord()->mIndex, notice->mSerial, notice->mCode});
    if (sOnNotify)
        sOnNotify(this, notice);
}

void TestCrate::EndFrame()
{
    if (mRemoveAtEndFrame)
        Remove();
}

TestLamp::TestLamp()
{
    kClass.Publish(this, {{mBrightness, "mBrightness", kPropertyMode_ServerToClient}});
}

TestBoxes::TestBoxes()
{
    for (BBoxProperty& box : mBoxes)
        box.Register(kPropertyMode_ServerToClient, 0);
    kClass.Publish(this, {});
}

TwoWorlds::TwoWorlds()
{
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
