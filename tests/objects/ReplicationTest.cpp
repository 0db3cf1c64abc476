/*
 * Runs a server world and a client world side by side in one process and checks what crosses
 * between them: property updates, removals, entity handles and scheduled notices. A case stores
 * into an entity on one side, advances the worlds with ServerTick, ClientUpdate or Round, then
 * looks at the records still pending or at the other side's copy. Pending records are inspected
 * between the step that sends them and the step that receives them. Notices do not cross; they are
 * collected in the static TestCrate::sNotices, which the cases read back in delivery order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Geometry.h"
#include "objects/EntityRecord.h"
#include "support/TwoWorlds.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Both worlds with one started client, a crate that is the player's character and a lamp, after
// the initial update and one round.
class ReplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both entities exist before StartClient, so they reach the client with the initial
        // update. The closing Round matters too: the exact message counts in the cases hold only
        // if nothing from this start is still waiting.
        player = worlds.SpawnAs<TestCrate>();
        lamp = worlds.SpawnAs<TestLamp>();
        worlds.SetPlayer(player->GetRecord());
        worlds.StartClient();
        worlds.ClientUpdate();
        worlds.Round();
    }

    // The entity messages 65000 waiting for the client.
    std::vector<SeenRecord> PropertyUpdatesForClient()
    {
        // Keeps the order of the pending records, so updates[0] in the cases is the message that
        // was sent first. Frame markers and removals are filtered out.
        std::vector<SeenRecord> out;
        for (const SeenRecord& r : worlds.PendingForClient())
            if (r.type == kNetMsg_Entity && r.messageId == kEntityMsg_PropertyUpdate) out.push_back(r);
        return out;
    }

    TwoWorlds worlds;
    // These point to the server's entities; the client's counterparts have to be fetched with
    // ClientCopy. Once a removal has completed they point to destroyed objects, so the removal
    // cases take an EntityHandle beforehand.
    TestCrate* player = nullptr;
    TestLamp* lamp = nullptr;
};

TEST_F(ReplicationTest, InitialUpdateCreatesCopiesInTheSameSlotsWithTheSameMagics)
{
    TestCrate* copy = worlds.ClientCopy<TestCrate>(player);
    ASSERT_NE(copy, nullptr);
    // Both worlds share one address space, so a different pointer is what shows that the client
    // built its own object.
    EXPECT_NE(copy, player);
    EXPECT_EQ(copy->GetRecord()->mIndex, player->GetRecord()->mIndex);
    EXPECT_EQ(copy->GetRecord()->mSide, 0);
    EXPECT_NE(worlds.ClientCopy<TestLamp>(lamp), nullptr);
}

TEST_F(ReplicationTest, ServerStoreReachesTheClientAfterOneTickAndIsNotEchoed)
{
    player->mHealth = 42.5f;
    EntityHandle lampHandle;
    lampHandle.SetFromRecord(lamp);
    player->mTarget = lampHandle;
    worlds.ServerTick();

    const std::vector<SeenRecord> updates = PropertyUpdatesForClient();
    // Two stores to one entity share one message. An entry is the member's index in two bytes, low
    // byte first, one more byte (3 for this float, 16 for the handle) and the value. 42.5f is
    // 0x422A0000 and so travels as 00 00 2A 42. The expected bytes give the lamp's index one
    // significant byte and its magic two, which holds while they are below 256 and 65536.
    ASSERT_EQ(updates.size(), 1u);
    // Health (index 0, float) and target (index 3, handle) in list order, then the end marker.
    const Bytes expected = {0, 0, 3, 0x00, 0x00, 0x2A, 0x42,
                            3, 0, 16, uint8_t(lampHandle.mIndex), 0, 0, 0,
                            uint8_t(lampHandle.mMagic), uint8_t(lampHandle.mMagic >> 8), 0, 0,
                            0xFF, 0xFF};
    EXPECT_EQ(updates[0].body, expected);

    worlds.ClientUpdate();
    TestCrate* copy = worlds.ClientCopy<TestCrate>(player);
    EXPECT_EQ(copy->mHealth.Get(), 42.5f);
    EXPECT_EQ(copy->mTarget.Get().mMagic, lampHandle.mMagic);
    // The handle crosses as plain index and magic. It resolves to the client's own lamp because
    // that copy has the same slot and the same magic as the server's.
    EXPECT_EQ(copy->mTarget.ResolveClient(), worlds.ClientCopy<TestLamp>(lamp));

    // The client sent only its frame end: nothing came back.
    const std::vector<SeenRecord> back = worlds.PendingForServer();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].type, uint32_t(kNetMsg_FrameEnd));
}

TEST_F(ReplicationTest, ChangesBelowTheThresholdAndRepeatedValuesAreSentOnce)
{
    // A step assigns the value "stores" times before a single tick and expects "updates" property
    // messages from that tick.
    struct Step {
        float store;
        int stores;
        size_t updates;
    };
    const Step steps[] = {
        {10.0f, 1, 1},
        {10.0005f, 1, 0},  // below 0.001 from the last value sent
        {11.0f, 2, 1},     // twice in one tick: one record
        {11.0f, 1, 0},     // the same value again
    };
    // The steps build on each other and cannot be reordered, since the comparison is with the
    // value last sent. After 10.0 went out, 10.0005 differs by about 0.0005 and stays below the
    // threshold; 11.0 is far above it.
    for (const Step& s : steps) {
        for (int i = 0; i < s.stores; ++i) player->mHealth = s.store;
        worlds.ServerTick();
        const std::vector<SeenRecord> updates = PropertyUpdatesForClient();
        EXPECT_EQ(updates.size(), s.updates) << s.store;
        if (!updates.empty()) {
            // One float entry takes 7 bytes (two for the index, one before the value, four for the
            // float), and the end marker adds 2. A second entry for the repeated store would show
            // up here.
            EXPECT_EQ(updates[0].body.size(), 7u + 2u);
        }
        // The client takes the pending message here, so the next step counts only what its own
        // tick sends.
        worlds.ClientUpdate();
    }
    EXPECT_EQ(worlds.ClientCopy<TestCrate>(player)->mHealth.Get(), 11.0f);
}

TEST_F(ReplicationTest, ReliableAndUnreliableMembersTravelInSeparateMessages)
{
    player->mHealth = 3.0f;
    player->mState = 9;
    worlds.ServerTick();
    const std::vector<SeenRecord> updates = PropertyUpdatesForClient();
    // One entity changed in one tick, yet there are two messages, because a message is reliable or
    // unreliable as a whole. The order of the stores has no influence: mHealth is set first and
    // still goes second.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].body, (Bytes{1, 0, 2, 9, 0, 0, 0, 0xFF, 0xFF}));  // reliable first
    // 3.0f is 0x40400000, low byte first 00 00 40 40.
    EXPECT_EQ(updates[1].body, (Bytes{0, 0, 3, 0, 0, 0x40, 0x40, 0xFF, 0xFF}));
}

TEST_F(ReplicationTest, ClientToServerMemberGoesOnlyToTheServer)
{
    worlds.ServerTick();
    TestCrate* copy = worlds.ClientCopy<TestCrate>(player);
    copy->mActions = 0x41;
    worlds.ClientUpdate();

    const std::vector<SeenRecord> sent = worlds.PendingForServer();
    // The client's frame holds the one changed member and the frame end that closes it. The end
    // has to come last, after the update it belongs to.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].messageId, kEntityMsg_PropertyUpdate);
    EXPECT_EQ(sent[0].body, (Bytes{2, 0, 2, 0x41, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(sent[1].type, uint32_t(kNetMsg_FrameEnd));

    worlds.ServerTick();
    EXPECT_EQ(player->mActions.Get(), 0x41);
    // A value that came from the network must not be marked for sending. If it were, the next tick
    // would send the client's own store back to it.
    EXPECT_EQ(player->mActions.IsQueued(), 0);
    EXPECT_TRUE(PropertyUpdatesForClient().empty());

    // A server store into it does not go to the client either.
    player->mActions = 5;
    worlds.ServerTick();
    EXPECT_TRUE(PropertyUpdatesForClient().empty());
}

TEST_F(ReplicationTest, ClientWritesOnlyTheEntityItsSlotControls)
{
    // Control moves to the lamp while the client still has a copy of the crate. The client can
    // store into that copy and send it, but the server has to ignore the update for an entity that
    // the slot no longer controls.
    worlds.SetPlayer(lamp->GetRecord());
    TestCrate* copy = worlds.ClientCopy<TestCrate>(player);
    copy->mActions = 7;
    // In a round the server runs before the client, so the client's store leaves in the second
    // half. The additional ServerTick is what lets the server read it; without it the check below
    // would pass before the message had arrived.
    worlds.Round();
    worlds.ServerTick();
    EXPECT_EQ(player->mActions.Get(), 0);

    worlds.SetPlayer(player->GetRecord());
    // A number other than the 7 from before, so that the check below can be met only by this store
    // and not by a late arrival of the refused one.
    copy->mActions = 8;
    worlds.ClientUpdate();
    worlds.Round();
    EXPECT_EQ(player->mActions.Get(), 8);
}

TEST_F(ReplicationTest, RemovedRecordSends65003AndIsDestroyedOnBothSides)
{
    // The lamp is destroyed within the next tick, so its slot and magic have to be saved while it
    // still exists.
    EntityHandle old;
    old.SetFromRecord(lamp);
    worlds.mServer.RemoveEntity(lamp->GetRecord());
    worlds.ServerTick();

    bool removal = false;
    for (const SeenRecord& r : worlds.PendingForClient())
        if (r.type == kNetMsg_Entity && r.messageId == kEntityMsg_Remove) {
            // The flag is assigned, not accumulated: it ends up true only if the last removal
            // record names the lamp's slot and has an empty body. The slot number in the header is
            // all that a removal needs.
            removal = r.entityIndex == old.mIndex && r.body.empty();
        }
    EXPECT_TRUE(removal);
    // The removal was requested before the tick, so the same tick sends it and then frees the
    // slot.
    EXPECT_EQ(worlds.mServer.mAllEntities.GetAt(int(old.mIndex)), nullptr);

    worlds.ClientUpdate();
    EXPECT_EQ(worlds.mClient.mAllEntities.GetAt(int(old.mIndex)), nullptr);
    EXPECT_EQ(old.ResolveIn(worlds.mClient.mAllEntities), nullptr);
}

TEST_F(ReplicationTest, ReusedSlotWithANewMagicLeavesOldHandlesUnresolved)
{
    EntityHandle old;
    old.SetFromRecord(lamp);
    worlds.mServer.RemoveEntity(lamp->GetRecord());
    // A full round empties the slot in both worlds, so the new lamp replaces nothing that is still
    // alive on the client.
    worlds.Round();

    TestLamp* next = worlds.SpawnAs<TestLamp>();
    // The precondition of the whole case: if the new lamp took another slot, the old handle would
    // fail on an empty slot and the magic would not be tested.
    ASSERT_EQ(next->GetRecord()->mIndex, int32_t(old.mIndex));
    EXPECT_NE(next->GetMagic(), old.mMagic);
    EXPECT_EQ(old.ResolveServer(), nullptr);
    EXPECT_EQ(old.ResolveIn(worlds.mServer.mAllEntities), nullptr);

    next->mBrightness = 200;
    worlds.Round();
    // The slot is occupied again on the client, by the new lamp. The old handle finds a record
    // there but its magic differs, so it must give null and not the wrong entity.
    EXPECT_EQ(old.ResolveClient(), nullptr);
    TestLamp* copy = worlds.ClientCopy<TestLamp>(next);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mBrightness.Get(), 200);
}

TEST_F(ReplicationTest, NoticesArriveOnTheirDueTickInEntryOrder)
{
    TestCrate* other = worlds.SpawnAs<TestCrate>();
    // The first argument is the receiver: a and b are delivered to the player, c to the other
    // crate, as the expected list below shows.
    NotifyProperty a(player, other), b(player, lamp), c(other, player);
    // BeginTick gives the queue the current game time, from which the delays are counted. With
    // 0.25, the ticks at +0.0, +0.1 and +0.2 are too early and the one at +0.3 is the first to
    // deliver.
    worlds.mServer.mNotifyQueue.BeginTick(worlds.mGameTime);
    worlds.mServer.mNotifyQueue.Schedule(&a, 1, 0.25f);
    worlds.mServer.mNotifyQueue.Schedule(&b, 2, 0.25f);
    worlds.mServer.mNotifyQueue.Schedule(&c, 3, 0.25f);
    NotifyProperty none;
    worlds.mServer.mNotifyQueue.Schedule(&none, 4, 0.0f);  // no target: not queued
    // The highest used index is 2 for entries 0 to 2, so the notice without a target took no
    // entry.
    EXPECT_EQ(worlds.mServer.mNotifyQueue.GetHighestUsed(), 2);

    worlds.ServerTick();  // +0.0
    worlds.ServerTick();  // +0.1
    worlds.ServerTick();  // +0.2
    EXPECT_TRUE(TestCrate::sNotices.empty());
    worlds.ServerTick();  // +0.3: due
    const std::vector<TestCrate::Notice> expected = {
        {player->GetRecord()->mIndex, a.mSerial, 1},
        {player->GetRecord()->mIndex, b.mSerial, 2},
        {other->GetRecord()->mIndex, c.mSerial, 3},
    };
    EXPECT_EQ(TestCrate::sNotices, expected);
    EXPECT_EQ(b.mSerial, a.mSerial + 1);
    // -1 means that no entry is in use any more: delivery frees the entry.
    EXPECT_EQ(worlds.mServer.mNotifyQueue.GetHighestUsed(), -1);
}

TEST_F(ReplicationTest, NoticeForAGoneTargetIsFreedSilentlyAndEntriesAreReused)
{
    TestCrate* other = worlds.SpawnAs<TestCrate>();
    NotifyProperty gone(other, player);
    worlds.mServer.mNotifyQueue.BeginTick(worlds.mGameTime);
    // The same local notice is scheduled repeatedly and yields one delivery per call, so the queue
    // keeps its own copy in an entry and the caller's object stays free for reuse.
    for (int i = 0; i < NotifyQueue::kInitialEntries; ++i) worlds.mServer.mNotifyQueue.Schedule(&gone, i, 0.0f);
    worlds.mServer.mNotifyQueue.Schedule(&gone, 99, 0.0f);  // every entry busy: the queue grows by one
    EXPECT_EQ(worlds.mServer.mNotifyQueue.GetEntryCount(), NotifyQueue::kInitialEntries + 1);

    worlds.mServer.RemoveEntity(other->GetRecord());
    worlds.ServerTick();  // notices run before the removal: all delivered
    EXPECT_EQ(TestCrate::sNotices.size(), size_t(NotifyQueue::kInitialEntries + 1));
    TestCrate::sNotices.clear();

    worlds.mServer.mNotifyQueue.BeginTick(worlds.mGameTime);
    // The target has been destroyed by now, while the notice still holds its old handle.
    // Scheduling is accepted and takes entry 0; the missing target is noticed only when the notice
    // falls due.
    worlds.mServer.mNotifyQueue.Schedule(&gone, 5, 0.0f);
    EXPECT_EQ(worlds.mServer.mNotifyQueue.GetHighestUsed(), 0);
    worlds.ServerTick();
    EXPECT_TRUE(TestCrate::sNotices.empty());
    // The due time doubles as the free mark of an entry. A notice that could not be delivered has
    // to set it too, otherwise its entry would stay busy for good.
    EXPECT_EQ(worlds.mServer.mNotifyQueue.GetEntry(0)->mDueTime, NotifyProperty::kFreeEntry);
    // The entry added earlier is kept for reuse; the queue has neither shrunk nor grown again.
    EXPECT_EQ(worlds.mServer.mNotifyQueue.GetEntryCount(), NotifyQueue::kInitialEntries + 1);
}

// Both directions through the real worlds: a server store reaches the client's copy, a client
// store reaches the server, and neither comes back.
TEST_F(ReplicationTest, StoresCrossOnceInEachDirection)
{
    TestCrate* copy = worlds.ClientCopy<TestCrate>(player);
    player->mHealth = 7.0f;
    copy->mActions = 3;  // queued on the client, sent with its next frame
    // The server's half of the round carries the health across at once. The action leaves in the
    // client's half that follows, so it waits for the ServerTick below.
    worlds.Round();
    EXPECT_EQ(copy->mHealth.Get(), 7.0f);
    worlds.ServerTick();
    EXPECT_EQ(player->mActions.Get(), 3);
    EXPECT_TRUE(PropertyUpdatesForClient().empty()) << "the client's store is not echoed";
    worlds.ClientUpdate();
    for (const SeenRecord& r : worlds.PendingForServer())
        EXPECT_NE(r.type, uint32_t(kNetMsg_Entity)) << "the server's store is not echoed";
}

// The two ways a new entity with many members can reach the client: inside the initial update, or
// in an ordinary tick after the client has started. The name appears in the failure messages.
struct OverflowCase {
    const char* name;
    bool beforeStart;  // true: the boxes go with the initial update
};

// More changed members than one property buffer holds all reach the client in the same tick.
TEST(ReplicationOverflow, EveryStoredMemberReachesTheClient)
{
    const OverflowCase cases[] = {{"initial update", true}, {"regular tick", false}};
    for (const OverflowCase& c : cases) {
        TwoWorlds worlds;
        if (!c.beforeStart)
            worlds.StartClient();
        TestBoxes* boxes = worlds.SpawnAs<TestBoxes>();
        ASSERT_NE(boxes, nullptr);
        for (int i = 0; i < TestBoxes::kBoxes; ++i) {
            const float v = float(i);
            // Box i spans i to i + 1, for example 5 to 6 for the sixth one. The values differ
            // between members, so a dropped or misplaced member is visible.
            boxes->mBoxes[i] = BBox{Vector3{v, v, v}, Vector3{v + 1, v + 1, v + 1}};
        }
        if (c.beforeStart)
            worlds.StartClient();
        else
            worlds.Round();
        TestBoxes* copy = worlds.ClientCopy<TestBoxes>(boxes);
        ASSERT_NE(copy, nullptr) << c.name;
        // Mismatches are counted and checked once, so that a dropped buffer gives one failure
        // instead of one for each box.
        int wrong = 0;
        for (int i = 0; i < TestBoxes::kBoxes; ++i)
            wrong += copy->mBoxes[i].Get().min.x != float(i) || copy->mBoxes[i].Get().max.z != float(i + 1);
        EXPECT_EQ(wrong, 0) << c.name;
        worlds.ServerTick();
        int queued = 0;
        // A member that was sent has to lose its queued mark. Any mark left here would mean a
        // member that was skipped when a buffer filled up, or one that is going to be sent again.
        for (const BBoxProperty& box : boxes->mBoxes)
            queued += box.IsQueued();
        EXPECT_EQ(queued, 0) << c.name << ": nothing is left waiting";
    }
}

// A notice that a Notify handler schedules into an entry the same pass freed is still delivered.
TEST_F(ReplicationTest, NoticeScheduledByAHandlerIsDelivered)
{
    // The handler captures nothing, so the entity it needs has to live in static storage.
    static TestCrate* target = nullptr;
    target = player;
    TestCrate::sOnNotify = [](TestCrate*, NotifyProperty* notice) {
        // Only code 2 schedules a further notice. Without this condition notice 3 would trigger a
        // new one on its own delivery, and so on without end.
        if (notice->mCode == 2) {
            NotifyProperty again(target, target);
            GetServer()->ScheduleNotify(&again, 3, 0.0f);
        }
    };
    NotifyProperty a(player, player), b(player, player);
    worlds.mServer.mNotifyQueue.BeginTick(worlds.mGameTime);
    worlds.mServer.ScheduleNotify(&a, 1, 0.0f);
    worlds.mServer.ScheduleNotify(&b, 2, 0.0f);
    // When the handler for notice 2 runs, the entry of notice 1 is already free, so notice 3 can
    // land behind the position the pass has reached. The second tick gives it another pass.
    worlds.ServerTick();
    worlds.ServerTick();
    std::vector<uint32_t> codes;
    for (const TestCrate::Notice& n : TestCrate::sNotices)
        codes.push_back(n.code);
    // Comparing the whole list also shows that notice 3 is delivered once and after the others.
    EXPECT_EQ(codes, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(worlds.mServer.mNotifyQueue.GetHighestUsed(), -1);
}

// A record removed after the batches went out keeps its 65003 for the next tick's batches and is
// destroyed only then; the client's copy goes with it.
TEST_F(ReplicationTest, RemovalDuringEndFrameReachesTheClient)
{
    EntityHandle old;
    old.SetFromRecord(player);
    // The crate then removes itself in EndFrame, which runs after this tick's messages have been
    // sent.
    player->mRemoveAtEndFrame = true;
    worlds.ServerTick();
    EXPECT_NE(old.ResolveIn(worlds.mServer.mAllEntities), nullptr) << "kept until its removal is sent";
    worlds.ClientUpdate();
    ASSERT_NE(old.ResolveIn(worlds.mClient.mAllEntities), nullptr);

    worlds.ServerTick();
    int removals = 0;
    for (const SeenRecord& r : worlds.PendingForClient())
        removals += r.type == kNetMsg_Entity && r.messageId == kEntityMsg_Remove && r.entityIndex == old.mIndex;
    // Counting instead of setting a flag shows that the delayed removal goes out exactly once.
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(worlds.mServer.mAllEntities.GetAt(int(old.mIndex)), nullptr);
    worlds.ClientUpdate();
    EXPECT_EQ(old.ResolveIn(worlds.mClient.mAllEntities), nullptr);
}

}  // namespace
