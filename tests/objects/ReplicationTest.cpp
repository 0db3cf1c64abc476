#include <gtest/gtest.h>

#include <vector>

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
        std::vector<SeenRecord> out;
        for (const SeenRecord& r : worlds.PendingForClient())
            if (r.type == kNetMsg_Entity && r.messageId == kEntityMsg_PropertyUpdate) out.push_back(r);
        return out;
    }

    TwoWorlds worlds;
    TestCrate* player = nullptr;
    TestLamp* lamp = nullptr;
};

TEST_F(ReplicationTest, InitialUpdateCreatesCopiesInTheSameSlotsWithTheSameMagics)
{
    TestCrate* copy = worlds.ClientCopy<TestCrate>(player);
    ASSERT_NE(copy, nullptr);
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
    EXPECT_EQ(copy->mTarget.ResolveClient(), worlds.ClientCopy<TestLamp>(lamp));

    // The client sent only its frame end: nothing came back.
    const std::vector<SeenRecord> back = worlds.PendingForServer();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].type, uint32_t(kNetMsg_FrameEnd));
}

TEST_F(ReplicationTest, ChangesBelowTheThresholdAndRepeatedValuesAreSentOnce)
{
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
    for (const Step& s : steps) {
        for (int i = 0; i < s.stores; ++i) player->mHealth = s.store;
        worlds.ServerTick();
        const std::vector<SeenRecord> updates = PropertyUpdatesForClient();
        EXPECT_EQ(updates.size(), s.updates) << s.store;
        if (!updates.empty()) {
            EXPECT_EQ(updates[0].body.size(), 7u + 2u);
        }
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
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].body, (Bytes{1, 0, 2, 9, 0, 0, 0, 0xFF, 0xFF}));  // reliable first
    EXPECT_EQ(updates[1].body, (Bytes{0, 0, 3, 0, 0, 0x40, 0x40, 0xFF, 0xFF}));
}

TEST_F(ReplicationTest, ClientToServerMemberGoesOnlyToTheServer)
{
    worlds.ServerTick();
    TestCrate* copy = worlds.ClientCopy<TestCrate>(player);
    copy->mActions = 0x41;
    worlds.ClientUpdate();

    const std::vector<SeenRecord> sent = worlds.PendingForServer();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].messageId, kEntityMsg_PropertyUpdate);
    EXPECT_EQ(sent[0].body, (Bytes{2, 0, 2, 0x41, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(sent[1].type, uint32_t(kNetMsg_FrameEnd));

    worlds.ServerTick();
    EXPECT_EQ(player->mActions.Get(), 0x41);
    EXPECT_EQ(player->mActions.IsQueued(), 0);
    EXPECT_TRUE(PropertyUpdatesForClient().empty());

    // A server store into it does not go to the client either.
    player->mActions = 5;
    worlds.ServerTick();
    EXPECT_TRUE(PropertyUpdatesForClient().empty());
}

TEST_F(ReplicationTest, ClientWritesOnlyTheEntityItsSlotControls)
{
    worlds.SetPlayer(lamp->GetRecord());
    TestCrate* copy = worlds.ClientCopy<TestCrate>(player);
    copy->mActions = 7;
    worlds.ClientUpdate();
    worlds.ServerTick();
    EXPECT_EQ(player->mActions.Get(), 0);

    worlds.SetPlayer(player->GetRecord());
    copy->mActions = 8;
    worlds.ClientUpdate();
    worlds.ServerTick();
    EXPECT_EQ(player->mActions.Get(), 8);
}

TEST_F(ReplicationTest, RemovedRecordSends65003AndIsDestroyedOnBothSides)
{
    EntityHandle old;
    old.SetFromRecord(lamp);
    worlds.mServer.RemoveEntity(lamp->GetRecord());
    worlds.ServerTick();

    bool removal = false;
    for (const SeenRecord& r : worlds.PendingForClient())
        if (r.type == kNetMsg_Entity && r.messageId == kEntityMsg_Remove) {
            removal = r.entityIndex == old.mIndex && r.body.empty();
        }
    EXPECT_TRUE(removal);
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
    worlds.Round();

    TestLamp* next = worlds.SpawnAs<TestLamp>();
    ASSERT_EQ(next->GetRecord()->mIndex, int32_t(old.mIndex));
    EXPECT_NE(next->GetMagic(), old.mMagic);
    EXPECT_EQ(old.ResolveServer(), nullptr);
    EXPECT_EQ(old.ResolveIn(worlds.mServer.mAllEntities), nullptr);

    next->mBrightness = 200;
    worlds.Round();
    EXPECT_EQ(old.ResolveClient(), nullptr);
    TestLamp* copy = worlds.ClientCopy<TestLamp>(next);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mBrightness.Get(), 200);
}

TEST_F(ReplicationTest, NoticesArriveOnTheirDueTickInEntryOrder)
{
    TestCrate* other = worlds.SpawnAs<TestCrate>();
    NotifyProperty a(player, other), b(player, lamp), c(other, player);
    worlds.mNotices.BeginTick(worlds.mGameTime);
    worlds.mNotices.Schedule(&a, 1, 0.25f);
    worlds.mNotices.Schedule(&b, 2, 0.25f);
    worlds.mNotices.Schedule(&c, 3, 0.25f);
    NotifyProperty none;
    worlds.mNotices.Schedule(&none, 4, 0.0f);  // no target: not queued
    EXPECT_EQ(worlds.mNotices.GetHighestUsed(), 2);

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
    EXPECT_EQ(worlds.mNotices.GetHighestUsed(), -1);
}

TEST_F(ReplicationTest, NoticeForAGoneTargetIsFreedSilentlyAndEntriesAreReused)
{
    TestCrate* other = worlds.SpawnAs<TestCrate>();
    NotifyProperty gone(other, player);
    worlds.mNotices.BeginTick(worlds.mGameTime);
    for (int i = 0; i < NotifyQueue::kInitialEntries; ++i) worlds.mNotices.Schedule(&gone, i, 0.0f);
    worlds.mNotices.Schedule(&gone, 99, 0.0f);  // every entry busy: the queue grows by one
    EXPECT_EQ(worlds.mNotices.GetEntryCount(), NotifyQueue::kInitialEntries + 1);

    worlds.mServer.RemoveEntity(other->GetRecord());
    worlds.ServerTick();  // notices run before the removal: all delivered
    EXPECT_EQ(TestCrate::sNotices.size(), size_t(NotifyQueue::kInitialEntries + 1));
    TestCrate::sNotices.clear();

    worlds.mNotices.BeginTick(worlds.mGameTime);
    worlds.mNotices.Schedule(&gone, 5, 0.0f);
    EXPECT_EQ(worlds.mNotices.GetHighestUsed(), 0);
    worlds.ServerTick();
    EXPECT_TRUE(TestCrate::sNotices.empty());
    EXPECT_EQ(worlds.mNotices.GetEntry(0)->mDueTime, NotifyProperty::kFreeEntry);
    EXPECT_EQ(worlds.mNotices.GetEntryCount(), NotifyQueue::kInitialEntries + 1);
}

}  // namespace
