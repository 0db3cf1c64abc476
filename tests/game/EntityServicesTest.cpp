#include <gtest/gtest.h>

#include "game/EntityServices.h"
#include "objects/ServerTestEntities.h"
#include "support/FatalCapture.h"

namespace {

class EntityServicesTest : public ServerFixture {};

TEST(EntityServicesNoServer, EverythingAnswersNullWithoutAServer)
{
    RegisterServerTestClasses();
    ASSERT_EQ(GetServer(), nullptr);
    EXPECT_EQ(CreateEntityArgs("probe", "TargetName=x", nullptr), nullptr);
    EXPECT_EQ(FindEntity(nullptr, "x"), nullptr);
    EntityIterator it;
    EXPECT_EQ(it.Next(), nullptr);
}

TEST_F(EntityServicesTest, CreateEntityTrimsKeysAndValuesAndRunsPostSpawn)
{
    const char* params[] = {"health = 20", "TargetName=  crate"};
    auto* probe = static_cast<ServerProbe*>(CreateEntity("probe", params, 2));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->mHealth.Get(), 20);
    EXPECT_STREQ(probe->GetName(), "crate");
    EXPECT_EQ(probe->mPostSpawns, 1);
    EXPECT_EQ(probe->GetRecord()->mSide, 1);
}

TEST_F(EntityServicesTest, UnknownClassesGiveNull)
{
    const char* params[] = {"TargetName=x"};
    EXPECT_EQ(CreateEntity("nosuchclass", params, 1), nullptr);
    EXPECT_EQ(CreateEntity(nullptr, params, 1), nullptr);
    EXPECT_EQ(CreateEntityArgs("nosuchclass", nullptr), nullptr);
    EXPECT_EQ(server->mAllEntities.GetCount(), 0);
}

TEST_F(EntityServicesTest, CreateEntityArgsStopsAtTheFirstEmptyText)
{
    auto* probe = static_cast<ServerProbe*>(
        CreateEntityArgs("probe", "TargetName=first", "   ", "health=5", nullptr));
    ASSERT_NE(probe, nullptr);
    EXPECT_STREQ(probe->GetName(), "first");
    EXPECT_EQ(probe->mHealth.Get(), 0);
    auto* second = static_cast<ServerProbe*>(CreateEntityArgs("probe", "health=5", nullptr));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mHealth.Get(), 5);
}

TEST_F(EntityServicesTest, AParameterWithoutEqualsIsFatal)
{
    const char* params[] = {"broken"};
    const std::string text = CaptureFatal([&] { CreateEntity("probe", params, 1); });
    EXPECT_NE(text.find("Invalid parameter list passed to CreateEntity"), std::string::npos) << text;
}

TEST_F(EntityServicesTest, FindEntityTakesTheFirstMatchInSlotOrder)
{
    GameEntity* a = CreateEntityArgs("probe", "TargetName=twin", nullptr);
    GameEntity* b = CreateEntityArgs("subprobe", "TargetName=Twin", nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(FindEntity(nullptr, "TWIN"), a);
    EXPECT_EQ(FindEntity("subprobe", "twin"), b);
    EXPECT_EQ(FindEntity("probe", "twin"), a);  // IsKindOf: the subclass is a probe too
    EXPECT_EQ(FindEntity("cell", "twin"), nullptr);
    EXPECT_EQ(FindEntityOfClassId(0, "twin"), a);
    EXPECT_EQ(FindEntityOfClassId(ServerSubProbe::kClassId, "twin"), b);
    EXPECT_EQ(FindEntity(nullptr, "nobody"), nullptr);
}

TEST_F(EntityServicesTest, IteratorsWalkTheServersEntitiesInSlotOrder)
{
    GameEntity* a = CreateEntityArgs("probe", "TargetName=a", nullptr);
    GameEntity* cell = CreateEntityArgs("testcell", "TargetName=room", nullptr);
    GameEntity* b = CreateEntityArgs("subprobe", "TargetName=b", nullptr);

    EntityIterator all;
    EXPECT_EQ(all.Next(), a);
    EXPECT_EQ(all.Next(), cell);
    EXPECT_EQ(all.Next(), b);
    EXPECT_EQ(all.Next(), nullptr);
    EXPECT_EQ(all.Next(), nullptr);

    EntityIterator probes;
    EXPECT_EQ(probes.NextOfClass("probe"), a);
    EXPECT_EQ(probes.NextOfClass("probe"), b);
    EXPECT_EQ(probes.NextOfClass("probe"), nullptr);

    EntityIterator byId;
    EXPECT_EQ(byId.NextOfClassId(ServerTestCell::kClassId), cell);
    EXPECT_EQ(byId.NextOfClassId(ServerTestCell::kClassId), nullptr);

    EntityIterator named;
    EXPECT_EQ(named.NextNamed("B"), b);
    named.Reset();
    EXPECT_EQ(named.NextOfClassNamed("probe", "room"), nullptr);
    named.Reset();
    EXPECT_EQ(named.NextOfClassNamed("cell", "ROOM"), cell);
}

}  // namespace
