/*
 * Drives a Client through its own Update with messages put into its inbound collector, and judges
 * it by what reaches the server's queue and by the entity copies it holds. ClientTest writes its
 * messages by hand; ClientEntityTest first spawns two entities in a server world and starts the
 * client, so that it has copies to act on. A delivered message takes effect only in a later
 * Update, and reading the sent messages also removes them, so each check sees what was sent since
 * the last read. Time moves only when a test advances the fake clock.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "effects/Effect.h"
#include "entities/GameEventSender.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/NetMessage.h"
#include "platform/FakeClock.h"
#include "support/FatalCapture.h"
#include "support/TwoWorlds.h"
#include "ui/hud/HUD.h"
#include "support/TestClasses.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A character for the HUD: the client starts its HUD for a "char" entity.
class TestChar : public GameEntity {
public:
    ENTITY_CLASS(TestChar, GameEntity);
    static constexpr uint32_t kClassId = 9903;

};

EntityClass TestChar::kClass = EntityClass::WithoutMembers<TestChar>("char", kClassId, {}, gTestClasses);

// A job that counts its updates, finishes after `lifetime` of them and offers `renderObjects`.
class CountingEffect : public Effect {
public:
    CountingEffect(int lifetime, int renderObjects) : mLifetime(lifetime), mRenderObjects(renderObjects) {}
    void Parse(const Vector3*, const Vector3*, const ParamList&) override {}
    // Counts first, then compares: a lifetime of 1 finishes on the first update, a lifetime of 3
    // answers 1, 1 and then 0.
    int Update(float) override { return ++mUpdates < mLifetime; }
    int GetRenderObjects(RenderObject** out, int capacity) override
    {
        const int n = mRenderObjects < capacity ? mRenderObjects : capacity;
        // The entries only mark which slots were written; the limit test looks for a slot that is
        // still null.
        for (int i = 0; i < n; ++i) out[i] = reinterpret_cast<RenderObject*>(this);
        return n;
    }

    int mLifetime;
    int mRenderObjects;
    int mUpdates = 0;
};

// One message the client handed to the server, with its batch records split out.
struct SentMessage {
    uint32_t type;
    int32_t destination;
    int32_t sender;
    Bytes payload;
    std::vector<uint32_t> recordTypes;
};

// The client of TwoWorlds, driven by its own Update and reading the server's collector, with a
// fake clock.
class ClientTest : public ::testing::Test {
protected:
    // googletest runs this once per suite, and ClientEntityTest inherits it, so a full run
    // registers the same classes twice.
    static void SetUpTestSuite()
    {
        // The client creates its copies through the program's registry.
        TestChar::kClass.Register(PluginRegistry::Global());
        GameEventSender::kClass.Register(PluginRegistry::Global());
    }

    void SetUp() override
    {
        previousClock = SetClock(&clock);
        clock.now = 1000;
    }

    // The fake clock is a member of the fixture and dies with it, so the previous clock must be
    // back in place before that.
    void TearDown() override { SetClock(previousClock); }

    void Deliver(uint32_t type, const void* data = nullptr, uint32_t size = 0, uint32_t session = 0)
    {
        // Goes out as if from the server to peer 0, the number the client's own messages carry as
        // sender. Session 0 is the one the client accepts; the state table shows session 77 being
        // ignored.
        NetMessage message;
        message.Set(NextMessageSequence(), session, 0, kPeer_Server, type, data, size);
        worlds.mToClient.Send(&message, 1);
    }

    void DeliverEntity(EntityMessageHeader header, const Bytes& body = {})
    {
        // The header is written into space reserved for it before the body is appended, because
        // the insert may move the vector's storage and make data.data() stale.
        Bytes data(EntityMessageHeader::kSize);
        header.Write(data.data());
        data.insert(data.end(), body.begin(), body.end());
        Deliver(kNetMsg_Entity, data.data(), uint32_t(data.size()));
    }

    // The client started through its own state machine.
    void Start()
    {
        // The order matters: the initial update starts the client only while it is requesting. The
        // start request itself is then thrown away, so a test begins with an empty server queue. A
        // failed ASSERT in here leaves only this helper, not the calling test.
        client.RequestStart();
        Deliver(kNetMsg_InitialUpdate);
        client.Update();
        ASSERT_EQ(client.GetState(), Client::kState_Started);
        TakeSent();
    }

    // Everything the client sent since the last call.
    std::vector<SentMessage> TakeSent()
    {
        std::vector<SentMessage> out;
        InboundQueue& queue = worlds.mServer.mInboundQueue;
        for (int i = 0; i < queue.Count(); ++i) {
            const NetMessage& m = *queue.Get(i);
            SentMessage sent{m.mType, m.mDestination, m.mSender, Bytes(m.mData, m.mData + m.mSize), {}};
            if (m.mType == kNetMsg_Batch) {
                // Only the record types are kept, in the order they were written, so that a test
                // can look at the last one.
                BatchReader reader(m.mData, m.mSize);
                BatchRecord r;
                while (reader.Next(r)) sent.recordTypes.push_back(r.type);
            }
            out.push_back(sent);
        }
        // The payloads were copied into out above, so emptying the queue does not affect the
        // result, and the next call starts from nothing.
        queue.DeleteAll();
        return out;
    }

    // True when the client sent its frame batch (it ends with the frame-end record).
    bool SentFrame()
    {
        // Empties the queue even when the answer is false, so a second call cannot find the same
        // frame again. The empty check must come before back(), since messages other than batches
        // have no records.
        for (const SentMessage& m : TakeSent())
            if (!m.recordTypes.empty() && m.recordTypes.back() == kNetMsg_FrameEnd) return true;
        return false;
    }

    int ClientCopies() const
    {
        // Slots of the table may be null, so they are looked at one by one instead of relying on
        // GetCount().
        int n = 0;
        for (int i = 0; i < client.mAllEntities.GetCount(); ++i) n += client.mAllEntities.GetAt(i) != nullptr;
        return n;
    }

    FakeClock clock;
    Clock* previousClock = nullptr;
    TwoWorlds worlds;
    // Refers into worlds, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    Client& client = worlds.mClient;
};

TEST_F(ClientTest, GetClientAnswersTheClient)
{
    EXPECT_EQ(GetClient(), &client);
}

TEST_F(ClientTest, StartedClientSendsEveryHalfSecondWithoutFrameMarkers)
{
    Start();
    // Started at 1000: nothing at 1500, a frame at 1501. The next wait counts from that send, so
    // nothing at 2001 and a frame at 2002.
    clock.Advance(Client::kHeartbeatMs);
    client.Update();
    EXPECT_FALSE(SentFrame()) << "exactly 500 ms is not yet more than 500 ms";
    clock.Advance(1);
    client.Update();
    EXPECT_TRUE(SentFrame());
    clock.Advance(Client::kHeartbeatMs);
    client.Update();
    EXPECT_FALSE(SentFrame()) << "the send restarts the half second";
    clock.Advance(1);
    client.Update();
    EXPECT_TRUE(SentFrame());
}

TEST_F(ClientTest, FrameMarkerMakesTheNextUpdateSendOnce)
{
    Start();
    Deliver(kNetMsg_FrameMarker);
    client.Update();
    const std::vector<SentMessage> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, uint32_t(kNetMsg_Batch));
    EXPECT_EQ(sent[0].destination, kPeer_Server);
    EXPECT_EQ(sent[0].sender, 0);
    EXPECT_EQ(sent[0].recordTypes, std::vector<uint32_t>{kNetMsg_FrameEnd});
    // No time has passed and no new marker has come, so a second frame here would mean that the
    // first marker was not used up.
    client.Update();
    EXPECT_FALSE(SentFrame());
}

TEST_F(ClientTest, UnansweredStartRequestIsResentOnlyAfterMoreThanSixtySeconds)
{
    client.RequestStart();
    std::vector<SentMessage> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, uint32_t(kNetMsg_StartRequest));
    EXPECT_TRUE(sent[0].payload.empty());

    // The second round shows that a resend restarts the wait: requested at 1000, sent again at
    // 61,001 and then at 121,002.
    for (int round = 0; round < 2; ++round) {
        clock.Advance(Client::kStartRequestRetryMs);
        client.Update();
        EXPECT_TRUE(TakeSent().empty()) << "at 60,000 ms, round " << round;
        clock.Advance(1);
        client.Update();
        sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u) << "at 60,001 ms, round " << round;
        EXPECT_EQ(sent[0].type, uint32_t(kNetMsg_StartRequest));
        EXPECT_EQ(client.GetState(), Client::kState_Requesting);
    }
}

TEST_F(ClientTest, FrameMarkerWhileRequestingIsIgnored)
{
    client.RequestStart();
    TakeSent();
    Deliver(kNetMsg_FrameMarker);
    client.Update();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(client.mFrameHeard, 0);

    Deliver(kNetMsg_InitialUpdate);
    client.Update();
    EXPECT_EQ(client.GetState(), Client::kState_Started);
    EXPECT_FALSE(SentFrame()) << "the marker heard in state 1 must not count once started";
}

TEST_F(ClientTest, StateMachineFollowsTheServersAnswers)
{
    // Just two of the rows change the state: an initial update while requesting, and a started
    // message while receiving. The others pin down messages that come in the wrong state or for
    // another session.
    struct Case {
        int from;
        uint32_t type;
        uint32_t session;
        int to;
    };
    const Case cases[] = {
        {Client::kState_Stopped, kNetMsg_InitialUpdate, 0, Client::kState_Stopped},
        {Client::kState_Requesting, kNetMsg_InitialUpdate, 0, Client::kState_Started},
        {Client::kState_Requesting, kNetMsg_Started, 0, Client::kState_Requesting},
        {Client::kState_Requesting, kNetMsg_InitialUpdate, 77, Client::kState_Requesting},
        {Client::kState_Receiving, kNetMsg_Started, 0, Client::kState_Started},
        {Client::kState_Receiving, kNetMsg_InitialUpdate, 0, Client::kState_Receiving},
        {Client::kState_Started, kNetMsg_InitialUpdate, 0, Client::kState_Started},
        {Client::kState_Started, kNetMsg_Started, 0, Client::kState_Started},
    };
    for (const Case& c : cases) {
        // The state is set directly and the message handed straight to the client, so a row does
        // not depend on the one before it or on the queue.
        client.mState = c.from;
        client.OnMessage(c.session, 0, kPeer_Server, c.type, nullptr, 0);
        EXPECT_EQ(client.GetState(), c.to) << "from " << c.from << " on " << c.type << " session " << c.session;
    }
    client.Stop();
    EXPECT_EQ(client.GetState(), Client::kState_Stopped);
}

TEST_F(ClientTest, ServerAnswerToTheStartRequestStartsTheClient)
{
    client.RequestStart();
    ASSERT_FALSE(worlds.PendingForServer().empty());
    EXPECT_EQ(worlds.PendingForServer()[0].type, uint32_t(kNetMsg_StartRequest));
    // Here the answer comes from the server itself, not from Deliver. It exists only once the
    // server's tick has handled the request, so this has to run before the client's update.
    worlds.ServerTick();
    EXPECT_EQ(worlds.mSlots[0].mStarted, 1);
    client.Update();
    EXPECT_EQ(client.GetState(), Client::kState_Started);
    EXPECT_EQ(client.mLastHeard, clock.now);
}

TEST_F(ClientTest, PingIsAnsweredWithItsPayload)
{
    const uint8_t payload[] = {1, 2, 3, 4, 5};
    // No start was requested in this test: a ping is answered by a client that is not started,
    // too.
    Deliver(kNetMsg_Ping, payload, sizeof payload);
    client.Update();
    const std::vector<SentMessage> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, uint32_t(kNetMsg_PingReply));
    EXPECT_EQ(sent[0].payload, Bytes(payload, payload + sizeof payload));
}

TEST_F(ClientTest, SendJoinsBothBlocksAndSkipsMissingOnes)
{
    const char text[] = "door1 open";
    // The second block is null but claims 5 bytes. It must be skipped, leaving the 11 bytes of
    // text with its terminating zero, not 16.
    client.Send(kNetMsg_EntityCommand, text, sizeof text, nullptr, 5, 1);
    client.Send(kNetMsg_EntityCommand, "ab", 2, "cd", 2, 1);
    // The opposite case: a valid pointer with size 0 adds nothing, so only "cd" is sent.
    client.Send(kNetMsg_EntityCommand, "ab", 0, "cd", 2, 1);
    const std::vector<SentMessage> sent = TakeSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].payload, Bytes(text, text + sizeof text));
    EXPECT_EQ(sent[1].payload, (Bytes{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(sent[2].payload, (Bytes{'c', 'd'}));
    EXPECT_EQ(sent[0].destination, kPeer_Server);
}

// Entity copies made from what a real server world sends.
class ClientEntityTest : public ClientTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it installs the fake clock. The values are set
        // before the client starts, so its first copies already hold 12.5 and 7.
        ClientTest::SetUp();
        crate = worlds.SpawnAs<TestCrate>();
        lamp = worlds.SpawnAs<TestLamp>();
        crate->mHealth = 12.5f;
        lamp->mBrightness = uint8_t(7);
        worlds.StartClient();
        TakeSent();
    }

    EntityMessageHeader HeaderOf(GameEntity* entity, uint16_t messageId, uint16_t classId)
    {
        // Index and magic always match the given server entity; message and class id are the
        // caller's, so a test can send a class that contradicts the copy.
        EntityMessageHeader header;
        header.index = uint32_t(entity->GetRecord()->mIndex);
        header.magic = entity->GetRecord()->mMagic;
        header.messageId = messageId;
        header.classId = classId;
        return header;
    }

    TestCrate* crate = nullptr;
    TestLamp* lamp = nullptr;
};

TEST_F(ClientEntityTest, CopiesAreMadeByClassIdAndFollowTheServer)
{
    TestCrate* crateCopy = worlds.ClientCopy<TestCrate>(crate);
    TestLamp* lampCopy = worlds.ClientCopy<TestLamp>(lamp);
    ASSERT_NE(crateCopy, nullptr);
    ASSERT_NE(lampCopy, nullptr);
    EXPECT_EQ(crateCopy->GetTypeId(), TestCrate::kClassId);
    EXPECT_EQ(lampCopy->GetTypeId(), TestLamp::kClassId);
    EXPECT_EQ(crateCopy->GetRecord()->mSide, 0);
    EXPECT_FLOAT_EQ(float(crateCopy->mHealth), 12.5f);
    EXPECT_EQ(uint8_t(lampCopy->mBrightness), 7);

    crate->mHealth = 3.0f;
    // The server sends in its tick and the client applies in its update, so both are needed, in
    // this order. The check goes through the pointer taken earlier: the existing copy changes and
    // is not replaced.
    worlds.ServerTick();
    client.Update();
    EXPECT_FLOAT_EQ(float(crateCopy->mHealth), 3.0f);
    EXPECT_TRUE(SentFrame()) << "the server's frame marker makes the client answer";
}

TEST_F(ClientEntityTest, RemovalDestroysTheCopyAndUnlistsIt)
{
    EntityRecord* copy = worlds.ClientCopy<TestCrate>(crate)->GetRecord();
    // Puts the copy on the changed list first, so that its removal has an entry to take out. One
    // left behind would point at a destroyed record. After the update, copy is used only as an
    // address to search for.
    client.QueueChangedRecord(copy);
    DeliverEntity(HeaderOf(crate, kEntityMsg_Remove, TestCrate::kClassId));
    client.Update();
    EXPECT_EQ(worlds.ClientCopy<TestCrate>(crate), nullptr);
    EXPECT_EQ(client.mChangedRecords.Find(copy), -1);
    EXPECT_NE(worlds.ClientCopy<TestLamp>(lamp), nullptr);
}

TEST_F(ClientEntityTest, RemovalOfAnEmptySlotCreatesAndRemovesAgain)
{
    EntityMessageHeader header;
    // No copy stands at this index, so anything the client creates while handling the message must
    // be gone again by the end of the same update.
    header.index = 300;
    header.magic = 9999;
    header.messageId = kEntityMsg_Remove;
    header.classId = TestLamp::kClassId;
    const int before = ClientCopies();
    DeliverEntity(header);
    client.Update();
    EXPECT_EQ(client.mAllEntities.GetAt(300), nullptr);
    EXPECT_EQ(ClientCopies(), before);
}

TEST_F(ClientEntityTest, NewMagicInAnOccupiedSlotReplacesTheCopy)
{
    EntityMessageHeader header = HeaderOf(crate, kEntityMsg_PropertyUpdate, TestLamp::kClassId);
    // A different magic means the slot now belongs to another entity, so the lamp takes the
    // crate's place. With the old magic the same class id is a contradiction and the message is
    // dropped, as the next test shows.
    header.magic += 1000;
    DeliverEntity(header);
    client.Update();
    EntityRecord* record = client.mAllEntities.GetAt(int(header.index));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mMagic, header.magic);
    EXPECT_EQ(record->mEntity->GetTypeId(), TestLamp::kClassId);
    EXPECT_EQ(worlds.ClientCopy<TestCrate>(crate), nullptr);
}

TEST_F(ClientEntityTest, BadEntityMessagesAreDroppedWithoutHarm)
{
    const EntityMessageHeader good = HeaderOf(crate, kEntityMsg_PropertyUpdate, TestCrate::kClassId);
    auto with = [&](auto change) {
        EntityMessageHeader h = good;
        change(h);
        return h;
    };
    struct Case {
        const char* name;
        EntityMessageHeader header;
        Bytes body;
    };
    // The cases run one after another on the same client, so each also needs the one before it to
    // have left the crate's copy at 12.5. The index equal to kMaxEntities is the first one outside
    // the table, and 0xFFFFFFFF turns into -1 as a signed int, which a check of the upper bound
    // alone would let through.
    const Case cases[] = {
        {"unknown class id", with([](auto& h) { h.index = 200; h.classId = 4242; }), {}},
        {"class id contradicts the copy", with([](auto& h) { h.classId = TestLamp::kClassId; }), {0, 0}},
        {"index past the table", with([](auto& h) { h.index = EntityList::kMaxEntities; }), {}},
        {"huge index", with([](auto& h) { h.index = 0xFFFFFFFFu; h.magic = 5; }), {}},
        {"property list cut short", good, {0x01}},
        {"end marker then bytes", good, {0xFF, 0xFF, 0x12, 0x34, 0x56}},
    };
    const int before = ClientCopies();
    for (const Case& c : cases) {
        DeliverEntity(c.header, c.body);
        client.Update();
        EXPECT_EQ(ClientCopies(), before) << c.name;
        TestCrate* copy = worlds.ClientCopy<TestCrate>(crate);
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_FLOAT_EQ(float(copy->mHealth), 12.5f) << c.name;
    }

    // One byte less than a header needs; each array is also sent with size 0. With the batch
    // below, five malformed messages are waiting before the update.
    const uint8_t shortMessages[][EntityMessageHeader::kSize - 1] = {{}, {1, 2, 3}};
    for (const auto& data : shortMessages) {
        Deliver(kNetMsg_Entity, data, sizeof data);
        Deliver(kNetMsg_Entity, data, 0);
    }
    // A batch whose record claims more than the payload holds.
    const uint8_t badBatch[] = {7, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 2};
    Deliver(kNetMsg_Batch, badBatch, sizeof badBatch);
    client.Update();
    EXPECT_EQ(ClientCopies(), before);
}

TEST_F(ClientEntityTest, MemberIndexTheCopyLacksIsTheSyncFatal)
{
    // Unlike the malformed messages above, which are dropped, an update for a member the copy does
    // not have ends in a fatal error, whose exact text CaptureFatal returns.
    DeliverEntity(HeaderOf(crate, kEntityMsg_PropertyUpdate, TestCrate::kClassId), {0x40, 0x00, 0x01});
    EXPECT_EQ(CaptureFatal([&] { client.Update(); }), "Client/server variable types out of sync.");
}

TEST_F(ClientEntityTest, GameEventSenderCopyIsRememberedUntilItGoes)
{
    EntityMessageHeader header;
    header.index = 40;
    header.magic = 4040;
    header.messageId = kEntityMsg_PropertyUpdate;
    header.classId = GameEventSender::kClassId;
    DeliverEntity(header);
    client.Update();
    ASSERT_NE(client.mGameEventSender, nullptr);
    EXPECT_EQ(client.mGameEventSender, client.mAllEntities.GetAt(40)->mEntity);

    // The client keeps a plain pointer to the sender's entity, so it has to be cleared when the
    // copy goes, or it would dangle.
    header.messageId = kEntityMsg_Remove;
    DeliverEntity(header);
    client.Update();
    EXPECT_EQ(client.mGameEventSender, nullptr);
}

TEST_F(ClientEntityTest, EntityMessagesBeforeTheStartAreIgnored)
{
    // Stopping leaves the copies in place, so a surviving crate shows that the removal was
    // ignored.
    client.Stop();
    DeliverEntity(HeaderOf(crate, kEntityMsg_Remove, TestCrate::kClassId));
    client.Update();
    EXPECT_NE(worlds.ClientCopy<TestCrate>(crate), nullptr);
}

TEST_F(ClientTest, ButtonsOutsideTheTableAreIgnored)
{
    // The valid codes run from 0 to kButtonCount - 1. The first two values lie just outside; the
    // extreme ones catch a check that overflows.
    for (int code : {-1, Client::kButtonCount, 1000, INT_MIN, INT_MAX}) {
        client.SetButton(code, 1);
        EXPECT_EQ(client.GetButton(code), 0) << code;
    }
    // Looks through the whole table in case one of the refused codes was written to some other
    // slot.
    for (int pressed : client.mButtons) EXPECT_EQ(pressed, 0);
    client.SetButton(0, 1);
    // Any press is stored as 1, so the 5 given here reads back as 1.
    client.SetButton(Client::kButtonCount - 1, 5);
    EXPECT_EQ(client.mButtons[0], 1);
    EXPECT_EQ(client.mButtons[Client::kButtonCount - 1], 1);
    client.SetButton(0, 0);
    EXPECT_EQ(client.GetButton(0), 0);
}

TEST_F(ClientTest, FinishedJobDoesNotMakeTheNextOneMissItsUpdate)
{
    Start();
    auto* first = new CountingEffect(1, 0);
    auto* second = new CountingEffect(3, 0);
    client.mJobs.Add(first);
    client.mJobs.Add(second);
    // The first job ends in this update and leaves the list while it is being walked. If the walk
    // still moved on by one, the second job would slide into the free place and be skipped, with
    // its count at 0.
    client.Update();
    EXPECT_EQ(second->mUpdates, 1);
    ASSERT_EQ(client.mJobs.GetCount(), 1);
    EXPECT_EQ(client.mJobs.Get(0), second);
    // Two more updates bring the second job to 3, its lifetime, and the list is empty.
    client.Update();
    client.Update();
    EXPECT_EQ(client.mJobs.GetCount(), 0);
}

TEST_F(ClientTest, RenderObjectsStopAtTheLimit)
{
    client.mJobs.Add(new CountingEffect(10, 300));
    client.mJobs.Add(new CountingEffect(10, 300));
    client.mJobs.Add(new CountingEffect(10, 5));
    // The jobs offer 605 objects between them. The 100 spare null entries let an object written
    // past the limit show up in memory the test owns.
    std::vector<RenderObject*> out(Client::kMaxRenderObjects + 100, nullptr);
    EXPECT_EQ(client.GatherRenderObjects(out.data(), Client::kMaxRenderObjects), Client::kMaxRenderObjects);
    EXPECT_EQ(out[Client::kMaxRenderObjects], nullptr);
    client.RenderView();
}

TEST_F(ClientTest, HudStartsForTheCharacterAndGoesWithIt)
{
    client.RequestStart();
    Deliver(kNetMsg_InitialUpdate);
    client.Update();
    EXPECT_EQ(client.GetHud(), nullptr) << "no copy of the character yet";

    EntityRecord* player = worlds.Spawn("char");
    ASSERT_NE(player, nullptr);
    worlds.SetPlayer(player);
    // The client is already running, so it is stopped and started again, this time with a player
    // character set.
    client.Stop();
    worlds.StartClient();
    ASSERT_NE(client.GetHud(), nullptr);
    EXPECT_TRUE(client.GetHud()->IsVisible());
    // The local object is the client's own copy, found at the index of the server's record, not
    // the server's entity.
    EXPECT_EQ(client.GetLocalObject(), client.mAllEntities.GetAt(player->mIndex)->mEntity);
    client.HideHud();
    EXPECT_FALSE(client.GetHud()->IsVisible());
    client.ShowHud();
    EXPECT_TRUE(client.GetHud()->IsVisible());

    EntityMessageHeader header;
    header.index = uint32_t(player->mIndex);
    header.magic = player->mMagic;
    header.messageId = kEntityMsg_Remove;
    header.classId = TestChar::kClassId;
    DeliverEntity(header);
    client.Update();
    EXPECT_EQ(client.GetHud(), nullptr);
    EXPECT_EQ(client.GetLocalObject(), nullptr);
    // With the HUD and the local object both gone, a button press must still be taken. Nothing is
    // checked afterwards; the call only has to return.
    client.SetButton(3, 1);
}

}  // namespace
