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

namespace {

class HelperBase : public GameEntity {
public:
    ENTITY_CLASS();
    HelperBase()
    {
        kClass.Publish(this, {{mHealth, "mHealth", kPropertyMode_ServerToClient},
                              {mSpeed, "mSpeed", kPropertyMode_Local}});
    }
    IntProperty mHealth;
    FloatProperty mSpeed;
};

class HelperDerived : public HelperBase {
public:
    ENTITY_CLASS();
    HelperDerived() { kClass.Publish(this, {{mCount, "mCount", kPropertyMode_ServerToClient, 1}}); }
    ShortProperty mCount;
};

// Forgets to publish.
class HelperForgetful : public GameEntity {
public:
    ENTITY_CLASS();
    IntProperty mLost;
};

EntityClass HelperBase::kClass = EntityClass::Of<HelperBase, GameEntity>("helperbase", 9801);
EntityClass HelperDerived::kClass = EntityClass::Of<HelperDerived, HelperBase>("helperderived", 9802);
EntityClass HelperForgetful::kClass = EntityClass::Of<HelperForgetful, GameEntity>("helperforgetful", 9803);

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
    // Base members first, each class in its listed order; the local one has no owner.
    ASSERT_EQ(record->mPropertyList.Count(), 3);
    auto* derived = static_cast<HelperDerived*>(entity);
    EXPECT_EQ(record->mPropertyList.Get(0), &derived->mHealth);
    EXPECT_EQ(record->mPropertyList.Get(2), &derived->mCount);
    EXPECT_EQ(derived->mCount.IsReliable(), 1);
    EXPECT_EQ(ClassInfo::SetPropertyText(entity->GetClassInfo(), entity, "health", "42", nullptr), 1);
    EXPECT_EQ(derived->mHealth.Get(), 42);

    // A second instance adds no row and publishes its own members.
    const int rows = ClassInfo::GetClassCount();
    EntityRecord* second = Create(registry, "helperderived");
    EXPECT_EQ(ClassInfo::GetClassCount(), rows);
    EXPECT_EQ(second->mPropertyList.Count(), 3);
    second->Release();
    record->Release();
}

TEST(EntityClassTest, AConstructorThatDoesNotPublishIsFatalAtCreation)
{
    PluginRegistry registry;
    HelperForgetful::kClass.Register(registry);
    EntityRecord* record = nullptr;
    const std::string fatal = CaptureFatal([&] { record = Create(registry, "helperforgetful"); });
    EXPECT_EQ(fatal, "Entity class helperforgetful does not publish its members");
    EXPECT_EQ(record, nullptr);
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
