// The sender's stores: the valid flags with their clearing rule and the elements' last orders,
// each a change queued for the clients.

#include <gtest/gtest.h>

#include <set>

#include "ai/AISender.h"
#include "objects/ClassRegistrations.h"
#include "objects/EntityRecord.h"
#include "objects/PluginRegistry.h"

namespace {

// A server-side sender as the server spawns one; released with its record.
class Sender : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllClasses();
        mRecord = new EntityRecord;
        mRecord->mSide = 1;
        EntityRecord::SetUnderConstruction(mRecord);
        GameEntity* entity = PluginRegistry::Global().CreateAs<GameEntity>(kPluginType_Entity, "AISender", 0);
        EntityRecord::SetUnderConstruction(nullptr);
        ASSERT_NE(entity, nullptr);
        ASSERT_TRUE(entity->IsKindOf("AISender"));
        sender = static_cast<AISender*>(entity);
    }
    void TearDown() override { mRecord->Release(); }

    // The member indexes queued as changed since the start.
    std::set<int> Queued() const
    {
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
    const ValidCase cases[] = {
        {0, 0, {0, 0, 1}}, {1, 0, {0, 0, 1}}, {2, 0, {0, 0, 0}},
        {0, 1, {1, 1, 1}}, {2, 1, {1, 1, 1}}, {3, 0, {1, 1, 1}}, {-1, 0, {1, 1, 1}},
    };
    for (const ValidCase& c : cases) {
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
    cell.Set(4, 40);
    EntityHandle door;
    door.Set(5, 50);
    sender->SetElementLast(cell, door, Vector3{1, 2, 3}, 1);
    EXPECT_EQ(sender->mBlueLastCell.Get().mMagic, 40u);
    EXPECT_EQ(sender->mBlueLastDoor.Get().mIndex, 5u);
    EXPECT_EQ(sender->mBlueLastPoint.Get().z, 3.0f);
    EXPECT_EQ(sender->mRedLastCell.Get().mMagic, 0u);
    EXPECT_EQ(sender->mAllLastDoor.Get().mMagic, 0u);
    EXPECT_EQ(Queued(), (std::set<int>{1, 4, 7}));

    sender->SetElementLast(cell, door, Vector3{7, 8, 9}, 3);
    EXPECT_EQ(sender->mAllLastPoint.Get().x, 0.0f) << "another element changes nothing";
    EXPECT_EQ(Queued(), (std::set<int>{1, 4, 7}));

    sender->SetElementLast(EntityHandle{}, EntityHandle{}, Vector3{0, 0, 0}, 2);
    EXPECT_EQ(Queued(), (std::set<int>{1, 2, 4, 5, 7, 8}));
}

}  // namespace
