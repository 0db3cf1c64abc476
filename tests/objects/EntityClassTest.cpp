#include <gtest/gtest.h>

#include <string>

#include "entities/DialogPlayer.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "entities/SoundSender.h"
#include "objects/ClassRegistrations.h"
#include "objects/EntityClass.h"
#include "objects/EntityRecord.h"
#include "objects/ScalarProperty.h"
#include "support/FatalCapture.h"
#include "support/TestClasses.h"

namespace {

// A base with a published member, numbered but unnamed slots and a local member; its constructor
// stores into its own member.
class HelperBase : public GameEntity {
public:
    ENTITY_CLASS(HelperBase, GameEntity);
    HelperBase() { mHealth = 7; }
    IntProperty mHealth;
    IntProperty mSlots[2];
    FloatProperty mSpeed;
};

// Its constructor stores into an inherited member and into its own.
class HelperDerived : public HelperBase {
public:
    ENTITY_CLASS(HelperDerived, HelperBase);
    HelperDerived()
    {
        mHealth = 9;
        mCount = 3;
    }
    ShortProperty mCount;
};

// Lists nothing to publish.
class HelperForgetful : public GameEntity {
public:
    ENTITY_CLASS(HelperForgetful, GameEntity);
    IntProperty mLost;
};

// Names as its base an entity class that is not its nearest one.
class HelperSkipping : public HelperDerived {
public:
    ENTITY_CLASS(HelperSkipping, HelperBase);
    IntProperty mExtra;
};

EntityClass HelperBase::kClass = EntityClass::Of<HelperBase>("helperbase", 9801, {
    ENTITY_MEMBER(mHealth, kPropertyMode_ServerToClient),
    ENTITY_UNNAMED(mSlots, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSpeed, kPropertyMode_Local),
}, gTestClasses);
EntityClass HelperDerived::kClass = EntityClass::Of<HelperDerived>("helperderived", 9802, {
    ENTITY_MEMBER(mCount, kPropertyMode_ServerToClient, 1),
}, gTestClasses);
EntityClass HelperForgetful::kClass =
    EntityClass::Of<HelperForgetful>("helperforgetful", 9803, {}, gTestClasses);
EntityClass HelperSkipping::kClass = EntityClass::Of<HelperSkipping>("helperskipping", 9804, {
    ENTITY_MEMBER(mExtra, kPropertyMode_Local),
}, gTestClasses);

// Three classes defined against the order of their ids, in a list of their own.
constinit EntityClassList gOrderedClasses;
template <int N>
class Numbered : public GameEntity {
public:
    ENTITY_CLASS(Numbered, GameEntity);
};
template <>
EntityClass Numbered<3>::kClass = EntityClass::WithoutRow<Numbered<3>>("third", 9813, {}, gOrderedClasses);
template <>
EntityClass Numbered<1>::kClass = EntityClass::WithoutRow<Numbered<1>>("first", 9811, {}, gOrderedClasses);
template <>
EntityClass Numbered<2>::kClass = EntityClass::WithoutRow<Numbered<2>>("second", 9812, {}, gOrderedClasses);

// Creates the class by name from the registry inside a server record, as a world does.
EntityRecord* Create(const PluginRegistry& registry, const char* name)
{
    auto* record = new EntityRecord;
    record->mSide = 1;
    EntityRecord::SetUnderConstruction(record);
    GameEntity* entity = registry.CreateAs<GameEntity>(kPluginType_Entity, name, 0);
    EntityRecord::SetUnderConstruction(nullptr);
    if (!entity) {
        record->Release();
        return nullptr;
    }
    return record;
}

// One definition gives the class its name, id, row with parent, members and registry entry.
TEST(EntityClassTest, OneDefinitionMakesTheRowAndThePluginRecord)
{
    PluginRegistry registry;
    HelperBase::kClass.Register(registry);
    HelperDerived::kClass.Register(registry);
    EXPECT_EQ(registry.FindId(kPluginType_Entity, "HELPERDERIVED"), 9802u);

    EntityRecord* record = Create(registry, "helperderived");
    ASSERT_NE(record, nullptr);
    GameEntity* entity = record->mEntity;
    EXPECT_STREQ(entity->GetClassName(), "helperderived");
    EXPECT_EQ(entity->GetTypeId(), 9802u);
    EXPECT_EQ(entity->IsKindOf("helperbase"), 1);
    EXPECT_EQ(entity->IsKindOfId(9801), 1);
    EXPECT_EQ(entity->IsKindOf("GameEntity"), 0);
    // Base members first, each class in its listed order, the unnamed ones in their place.
    auto* derived = static_cast<HelperDerived*>(entity);
    const PropertyValue* expected[] = {&derived->mHealth, &derived->mSlots[0], &derived->mSlots[1],
                                       &derived->mSpeed, &derived->mCount};
    ASSERT_EQ(record->mPropertyList.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(record->mPropertyList.Get(i), expected[i]) << i;
    EXPECT_EQ(derived->mSlots[1].IsReliable(), 1);
    EXPECT_EQ(derived->mSpeed.GetOwner(), nullptr);
    EXPECT_EQ(derived->mCount.IsReliable(), 1);
    // The names come from the members; the unnamed slots have none.
    const ClassInfo* base = entity->GetClassInfo()->mParent;
    ASSERT_EQ(base->mRecordCount, 2);
    EXPECT_STREQ(base->mRecords[0].mName, "Health");
    EXPECT_STREQ(base->mRecords[1].mName, "Speed");
    EXPECT_EQ(ClassInfo::SetPropertyText(entity->GetClassInfo(), entity, "health", "42", nullptr), 1);
    EXPECT_EQ(derived->mHealth.Get(), 42);

    // A second instance adds no row and numbers its own members the same way.
    const int rows = ClassInfo::GetClassCount();
    EntityRecord* second = Create(registry, "helperderived");
    EXPECT_EQ(ClassInfo::GetClassCount(), rows);
    EXPECT_EQ(second->mPropertyList.Count(), 5);
    second->Release();
    record->Release();
}

// A class's members are registered once its own constructor has run: what a derived constructor
// stores into an inherited member is queued for the clients, what a constructor stores into its
// class's own members is not.
TEST(EntityClassTest, OnlyADerivedConstructorsStoresIntoInheritedMembersAreQueued)
{
    PluginRegistry registry;
    HelperBase::kClass.Register(registry);
    HelperDerived::kClass.Register(registry);
    EntityRecord* base = Create(registry, "helperbase");
    EntityRecord* derived = Create(registry, "helperderived");
    EXPECT_EQ(base->mChangedList.Count(), 0);
    ASSERT_EQ(derived->mChangedList.Count(), 1);
    EXPECT_EQ(derived->mChangedList.Get(0), &static_cast<HelperDerived*>(derived->mEntity)->mHealth);
    base->Release();
    derived->Release();
}

TEST(EntityClassTest, AClassWithARowThatPublishesNothingIsFatalAtRegistration)
{
    PluginRegistry registry;
    const std::string fatal = CaptureFatal([&] { HelperForgetful::kClass.Register(registry); });
    EXPECT_EQ(fatal, "Entity class helperforgetful publishes no members");
    EXPECT_EQ(registry.GetCount(), 0);
}

TEST(EntityClassTest, ABaseThatIsNotTheNearestIsFatalAtCreation)
{
    PluginRegistry registry;
    HelperSkipping::kClass.Register(registry);
    EntityRecord record;
    record.mSide = 1;
    EntityRecord::SetUnderConstruction(&record);
    const std::string fatal =
        CaptureFatal([&] { registry.CreateAs<GameEntity>(kPluginType_Entity, "helperskipping", 0); });
    EntityRecord::SetUnderConstruction(nullptr);
    record.mEntity = nullptr;   // unwound with the construction
    EXPECT_EQ(fatal, "Entity class helperbase: members numbered out of order");
}

// The classes of a list are registered in the order of their ids, whatever order the files and
// definitions came in; the tests' classes stay out of the program's registration.
TEST(EntityClassTest, AListRegistersItsClassesInClassIdOrder)
{
    PluginRegistry registry;
    gOrderedClasses.RegisterAll(registry);
    ASSERT_EQ(registry.GetCount(), 3);
    EXPECT_STREQ(registry.GetAt(0)->mClassName, "first");
    EXPECT_STREQ(registry.GetAt(1)->mClassName, "second");
    EXPECT_STREQ(registry.GetAt(2)->mClassName, "third");

    RegisterAllClasses();
    EXPECT_EQ(PluginRegistry::Global().FindId(kPluginType_Entity, "helperbase"), 0u);
    EXPECT_EQ(PluginRegistry::Global().FindId(kPluginType_Entity, "first"), 0u);
}

struct ProgramClassCase {
    const char* name;
    uint32_t id;
    int hasRow;
};

// The program's classes are registered with their rows: each answers for its own name.
TEST(EntityClassTest, TheProgramsClassesAnswerForThemselves)
{
    RegisterAllClasses();
    const ProgramClassCase cases[] = {
        {SoundSender::kClassName, SoundSender::kClassId, 0},
        {EffectSender::kClassName, EffectSender::kClassId, 1},
        {DialogPlayer::kClassName, DialogPlayer::kClassId, 1},
        {GameEventSender::kClassName, GameEventSender::kClassId, 1},
    };
    for (const ProgramClassCase& c : cases) {
        EntityRecord* record = Create(PluginRegistry::Global(), c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->mEntity->GetTypeId(), c.id) << c.name;
        EXPECT_STREQ(record->mEntity->GetClassName(), c.name);
        EXPECT_EQ(record->mEntity->GetClassInfo() != nullptr, c.hasRow != 0) << c.name;
        EXPECT_EQ(record->mEntity->IsKindOf(c.name), c.hasRow) << c.name;
        record->Release();
    }
    EntityRecord* events = Create(PluginRegistry::Global(), GameEventSender::kClassName);
    char text[16];
    EXPECT_EQ(ClassInfo::GetPropertyText(events->mEntity->GetClassInfo(), events->mEntity, "NumQueued",
                                         text, sizeof text), 1);
    EXPECT_EQ(events->mPropertyList.Count(), GameEventSender::kQueueSize + 1);
    events->Release();
}

}  // namespace
