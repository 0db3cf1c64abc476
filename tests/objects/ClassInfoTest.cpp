/*
 * Checks the class table behind the entity classes: rows chained to their parents, property
 * records found by name, and the numbering of the members each instance carries. The tests create
 * records for the client (side 0) or the server (side 1), take the typed entity out of them with
 * EntityOf, and question ClassInfo through the static sRow of a class. sRow is read only after a
 * record of the class has been created.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "TestEntities.h"

namespace {

// Records are given back through Release() instead of delete. unique_ptr does not call its deleter
// for a null pointer, so a failed creation reaches the ASSERT without a Release.
struct RecordDeleter {
    void operator()(EntityRecord* record) const { record->Release(); }
};
using RecordPtr = std::unique_ptr<EntityRecord, RecordDeleter>;

TEST(ClassInfo, ServerAndClientNumberTheMembersAlikeBaseClassFirst)
{
    RecordPtr client(CreateTestRecord(0, "testderived", 1));
    RecordPtr server(CreateTestRecord(1, "testderived", 1));
    ASSERT_TRUE(client && server);
    auto* c = EntityOf<TestDerived>(client.get());
    auto* s = EntityOf<TestDerived>(server.get());

    // Listed by expected index: mHealth of the base class is 0, mPos of the derived class is 3.
    // Both sides must agree on these numbers.
    const PropertyValue* clientMembers[] = {&c->mHealth, &c->mArmor, &c->mSpeed, &c->mPos, &c->mActions, &c->mCount};
    const PropertyValue* serverMembers[] = {&s->mHealth, &s->mArmor, &s->mSpeed, &s->mPos, &s->mActions, &s->mCount};
    ASSERT_EQ(client->mPropertyList.Count(), 6);
    ASSERT_EQ(server->mPropertyList.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(clientMembers[i]->GetIndex(), i);
        EXPECT_EQ(serverMembers[i]->GetIndex(), i);
        EXPECT_EQ(server->mPropertyList.Get(i), serverMembers[i]);
    }
}

TEST(ClassInfo, RecordsApplyModeAndReliableFlagToEveryInstance)
{
    RecordPtr server(CreateTestRecord(1, "testderived", 1));
    auto* s = EntityOf<TestDerived>(server.get());
    EXPECT_EQ(s->mHealth.GetMode(), kPropertyMode_ServerToClient);
    EXPECT_EQ(s->mHealth.IsReliable(), 0);
    EXPECT_EQ(s->mArmor.IsReliable(), 1);
    EXPECT_EQ(s->mHealth.GetOwner(), server.get());
    // A local member has no owning record, yet it still takes a number: mSpeed is index 2 in the
    // property list.
    EXPECT_EQ(s->mSpeed.GetMode(), kPropertyMode_Local);
    EXPECT_EQ(s->mSpeed.GetOwner(), nullptr);
    EXPECT_EQ(s->mActions.GetMode(), kPropertyMode_ClientToServer);
}

TEST(ClassInfo, ASecondInstanceAddsNoRowAndKeepsTheRecords)
{
    RecordPtr first(CreateTestRecord(1, "testderived", 1));
    const int rows = ClassInfo::GetClassCount();
    // The pointer is kept, not the contents, so the later comparison also fails if the second
    // instance rebuilds the records.
    const PropertyRecord* health = ClassInfo::FindProperty(TestDerived::sRow, "Health");
    RecordPtr second(CreateTestRecord(1, "testderived", 2));
    EXPECT_EQ(ClassInfo::GetClassCount(), rows);
    EXPECT_EQ(ClassInfo::FindProperty(TestDerived::sRow, "Health"), health);
    EXPECT_EQ(second->mPropertyList.Count(), 6);
}

TEST(ClassInfo, RowsChainToTheirParentsByName)
{
    RecordPtr record(CreateTestRecord(1, "testderived", 1));
    EXPECT_EQ(TestDerived::sRow->mParent, TestBase::sRow);
    EXPECT_EQ(TestBase::sRow->mParent, nullptr);   // "GameEntity" has no row
    EXPECT_STREQ(TestDerived::sRow->mClassName, "testderived");
    EXPECT_EQ(TestDerived::sRow->mClassId, kTestDerivedId);
    // A parent name without a row and a null parent name both leave the new row without a parent.
    EXPECT_EQ(ClassInfo::AddClass("orphan", 1, "nosuchclass", nullptr, 0)->mParent, nullptr);
    EXPECT_EQ(ClassInfo::AddClass("rootless", 2, nullptr, nullptr, 0)->mParent, nullptr);
}

TEST(ClassInfo, MembersAreReachedByNameWithoutTheirPrefixInAnyCase)
{
    RecordPtr record(CreateTestRecord(1, "testderived", 1));
    auto* entity = EntityOf<TestDerived>(record.get());
    const PropertyRecord* health = ClassInfo::FindProperty(TestDerived::sRow, "health");
    ASSERT_NE(health, nullptr);
    EXPECT_STREQ(health->mName, "Health");
    EXPECT_EQ(health->mTypeId, static_cast<uint32_t>(kPropertyType_Int));
    // Names are stored without the leading "m", so the C++ name finds nothing. The lookup climbs
    // to parents but does not descend: "Pos" belongs to the derived class.
    EXPECT_EQ(ClassInfo::FindProperty(TestDerived::sRow, "mHealth"), nullptr);
    EXPECT_EQ(ClassInfo::FindProperty(TestBase::sRow, "Pos"), nullptr);
    EXPECT_EQ(ClassInfo::FindProperty(nullptr, "Health"), nullptr);

    int accepted = -1;
    EXPECT_EQ(ClassInfo::SetPropertyText(TestDerived::sRow, entity, "HEALTH", "42", &accepted), 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(entity->mHealth.Get(), 42);   // the base member, set through the derived row
    // The return value tells whether the property exists, accepted whether the text was taken.
    // "many" is no number, so the result is 1 with accepted 0, and the value stays 42, as the read
    // below confirms.
    EXPECT_EQ(ClassInfo::SetPropertyText(TestDerived::sRow, entity, "Health", "many", &accepted), 1);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(ClassInfo::SetPropertyText(TestDerived::sRow, entity, "Mana", "1", &accepted), 0);
    EXPECT_EQ(accepted, 0);

    char text[32] = "stale";
    EXPECT_EQ(ClassInfo::GetPropertyText(TestDerived::sRow, entity, "health", text, sizeof text), 1);
    EXPECT_STREQ(text, "42");
    // Filled again so that the unknown name is seen to empty the buffer instead of leaving old
    // text in it.
    std::strcpy(text, "stale");
    EXPECT_EQ(ClassInfo::GetPropertyText(TestDerived::sRow, entity, "Mana", text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST(ClassInfo, IsKindOfWalksUpTheChain)
{
    RecordPtr derived(CreateTestRecord(1, "testderived", 1));
    RecordPtr base(CreateTestRecord(1, "testbase", 2));
    GameEntity* d = derived->mEntity;
    GameEntity* b = base->mEntity;
    EXPECT_EQ(d->IsKindOf("testderived"), 1);
    EXPECT_EQ(d->IsKindOf("TESTBASE"), 1);
    EXPECT_EQ(d->IsKindOf("GameEntity"), 0);
    EXPECT_EQ(b->IsKindOf("testderived"), 0);
    EXPECT_EQ(d->IsKindOfId(kTestBaseId), 1);
    EXPECT_EQ(b->IsKindOfId(kTestDerivedId), 0);
    EXPECT_EQ(d->IsKindOfId(0), 0);
}

} // namespace
