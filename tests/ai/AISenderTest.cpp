// The sender's stores: the valid flags with their clearing rule and the elements' last orders,
// each a change queued for the clients.

#include <gtest/gtest.h>

#include <set>

#include "ai/AISender.h"
#include "ai/AI_Entity.h"
#include "objects/ClassRegistrations.h"
#include "objects/EntityRecord.h"
#include "objects/PluginRegistry.h"
#include "support/TwoWorlds.h"

namespace {

// A server-side sender as the server spawns one; released with its record.
class Sender : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllClasses();
        mRecord = new EntityRecord;
        mRecord->mSide = 1;
        // The registry creates the entity while this record is the one under construction. The
        // mark is taken away before the checks, so a failed creation does not leave it set.
        EntityRecord::SetUnderConstruction(mRecord);
        GameEntity* entity = PluginRegistry::Global().CreateAs<GameEntity>(kPluginType_Entity, "AISender", 0);
        EntityRecord::SetUnderConstruction(nullptr);
        ASSERT_NE(entity, nullptr);
        // The cast below is unchecked, so the class is confirmed first. A failed assertion leaves
        // SetUp, but TearDown still runs; the record it releases was made before the first
        // assertion.
        ASSERT_TRUE(entity->IsKindOf("AISender"));
        sender = static_cast<AISender*>(entity);
    }
    void TearDown() override { mRecord->Release(); }

    // The member indexes queued as changed since the start.
    std::set<int> Queued() const
    {
        // A set drops repeats and order, so a test asks which members changed, not how often. The
        // list is not emptied between calls, and the answers add up through a test.
        std::set<int> indexes;
        for (int i = 0; i < mRecord->mChangedList.Count(); ++i)
            indexes.insert(mRecord->mChangedList.Get(i)->GetIndex());
        return indexes;
    }

    AISender* sender = nullptr;

private:
    EntityRecord* mRecord = nullptr;
};

struct ValidCase {
    int element;
    uint8_t valid;
    uint8_t after[3];   // red, blue, whole, all three 1 before
};

TEST_F(Sender, AClearedFlagClearsRedAndBlueASetOneTouchesNoOther)
{
    // Clearing element 0 or 1 takes red and blue to 0 and leaves the whole team's flag; clearing
    // element 2 takes all three. Elements 3 and -1 do not exist and change nothing.
    const ValidCase cases[] = {
        {0, 0, {0, 0, 1}}, {1, 0, {0, 0, 1}}, {2, 0, {0, 0, 0}},
        {0, 1, {1, 1, 1}}, {2, 1, {1, 1, 1}}, {3, 0, {1, 1, 1}}, {-1, 0, {1, 1, 1}},
    };
    for (const ValidCase& c : cases) {
        // All three flags go back to 1 before a case, so a cleared one can be told from one that
        // was left alone.
        for (int element = 0; element < 3; ++element)
            sender->SetValid(1, element);
        sender->SetValid(c.valid, c.element);
        EXPECT_EQ(sender->mRedValid.Get(), c.after[0]) << c.element << " " << int(c.valid);
        EXPECT_EQ(sender->mBlueValid.Get(), c.after[1]) << c.element << " " << int(c.valid);
        EXPECT_EQ(sender->mAllValid.Get(), c.after[2]) << c.element << " " << int(c.valid);
    }
    EXPECT_EQ(Queued(), (std::set<int>{9, 10, 11}));
}

TEST_F(Sender, TheLastOrderGoesToItsElementsMembersOnly)
{
    EntityHandle cell;
    // The first number is the handle's index, the second its magic; the checks below read one of
    // each, and a magic of 0 stands for an empty handle.
    cell.Set(4, 40);
    EntityHandle door;
    door.Set(5, 50);
    sender->SetElementLast(cell, door, Vector3{1, 2, 3}, 1);
    EXPECT_EQ(sender->mBlueLastCell.Get().mMagic, 40u);
    EXPECT_EQ(sender->mBlueLastDoor.Get().mIndex, 5u);
    EXPECT_EQ(sender->mBlueLastPoint.Get().z, 3.0f);
    EXPECT_EQ(sender->mRedLastCell.Get().mMagic, 0u);
    EXPECT_EQ(sender->mAllLastDoor.Get().mMagic, 0u);
    // Three kinds of member lie in runs of three, so element 1 queues 1, 4 and 7. Below, element 2
    // adds 2, 5 and 8.
    EXPECT_EQ(Queued(), (std::set<int>{1, 4, 7}));

    sender->SetElementLast(cell, door, Vector3{7, 8, 9}, 3);
    EXPECT_EQ(sender->mAllLastPoint.Get().x, 0.0f) << "another element changes nothing";
    EXPECT_EQ(Queued(), (std::set<int>{1, 4, 7}));

    // Element 2 held empty handles and a zero point already; writing the same again still queues
    // its three members.
    sender->SetElementLast(EntityHandle{}, EntityHandle{}, Vector3{0, 0, 0}, 2);
    EXPECT_EQ(Queued(), (std::set<int>{1, 2, 4, 5, 7, 8}));
}

TEST_F(Sender, TheResetEmptiesCellsDoorsAndFlagsAndKeepsPointsAndPlayerHandles)
{
    EntityHandle handle;
    handle.Set(6, 60);
    for (int element = 0; element < 3; ++element) {
        // Everything is filled first, so a member found empty after the reset was emptied by it.
        sender->SetElementLast(handle, handle, Vector3{1, 2, 3}, element);
        sender->SetValid(1, element);
    }
    sender->mPlayerSuspect = handle;
    sender->mPlayerHostage = handle;
    sender->mPlayerCivilian = handle;
    sender->Reset();
    for (const EntityHandleProperty* emptied : {&sender->mRedLastCell, &sender->mBlueLastCell, &sender->mAllLastCell,
                                                &sender->mRedLastDoor, &sender->mBlueLastDoor, &sender->mAllLastDoor})
        EXPECT_EQ(emptied->Get().mMagic, 0u);
    for (const ByteProperty* flag : {&sender->mRedValid, &sender->mBlueValid, &sender->mAllValid})
        EXPECT_EQ(flag->Get(), 0);
    for (const VectorProperty* point : {&sender->mRedLastPoint, &sender->mBlueLastPoint, &sender->mAllLastPoint})
        EXPECT_EQ(point->Get().y, 2.0f);
    for (const EntityHandleProperty* kept : {&sender->mPlayerSuspect, &sender->mPlayerHostage, &sender->mPlayerCivilian})
        EXPECT_EQ(kept->Get().mMagic, 60u);
}

// The server spawns a sender as the director does; a change of the whole team's flag reaches the
// client's copy as member 11 of the byte type.
TEST(SenderOnTheWire, TheWholeTeamsFlagTravelsAsMemberElevenAByte)
{
    RegisterAllClasses();
    TwoWorlds worlds;
    TestCrate* player = worlds.SpawnAs<TestCrate>();
    AISender* server = worlds.SpawnAs<AISender>();
    ASSERT_NE(server, nullptr);
    // Set before the client starts, so the point is part of what the client first learns of the
    // sender and not a later change.
    server->mAllLastPoint = Vector3{4, 5, 6};
    worlds.SetPlayer(player->GetRecord());
    worlds.StartClient();
    worlds.ClientUpdate();
    worlds.Round();
    AISender* copy = worlds.ClientCopy<AISender>(server);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mAllValid.Get(), 0);
    EXPECT_EQ(copy->mAllLastPoint.Get().z, 6.0f) << "the client's first update keeps the points";

    server->SetValid(1, AI_Entity::kWholeElement);
    worlds.ServerTick();
    std::vector<std::vector<uint8_t>> bodies;
    // Only property updates of the sender itself are kept, and they are read before the client's
    // next update takes them in.
    for (const SeenRecord& r : worlds.PendingForClient())
        if (r.type == kNetMsg_Entity && r.messageId == kEntityMsg_PropertyUpdate &&
            r.entityIndex == uint32_t(server->GetRecord()->mIndex))
            bodies.push_back(r.body);
    ASSERT_EQ(bodies.size(), 1u);
    // The body is the member index in two bytes, low byte first (11, 0), the type, the value 1,
    // and two bytes of 0xFF at the end.
    EXPECT_EQ(bodies[0], (std::vector<uint8_t>{11, 0, uint8_t(kPropertyType_Byte), 1, 0xFF, 0xFF}));
    worlds.ClientUpdate();
    EXPECT_EQ(copy->mAllValid.Get(), 1);
    EXPECT_EQ(copy->mRedValid.Get(), 0);
}

}  // namespace
