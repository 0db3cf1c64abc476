/*
 * Exercises the free functions that create, find, walk and command entities, mostly over the
 * server that the fixture provides. Entities are made from "key=value" texts, and the test classes
 * leave their traces in plain fields and in the shared gServerLog, which the tests read back. The
 * template tests also need an application and a file list, because CreateTemplateEntity looks its
 * defaults up in a data table read from a directory. Two cases stand apart: one runs with no
 * server at all, the other walks a Client's entities.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/Runner.h"
#include "engine/SystemInfo.h"
#include "game/EntityServices.h"
#include "objects/Client.h"
#include "platform/FakePlatform.h"
#include "support/DirectorySource.h"
#include "support/TempDir.h"
#include "objects/ServerTestEntities.h"
#include "support/FatalCapture.h"

namespace {

class EntityServicesTest : public ServerFixture {};

// A plain TEST, so no fixture makes a server. The assertion on GetServer ends the test if one is
// still there, since the null answers would then mean something else.
TEST(EntityServicesNoServer, EverythingAnswersNullWithoutAServer)
{
    // With the classes registered, "probe" is a known name, so the null from CreateEntityArgs
    // comes from the absent server and not from an unknown class.
    RegisterServerTestClasses();
    ASSERT_EQ(GetServer(), nullptr);
    EXPECT_EQ(CreateEntityArgs("probe", "TargetName=x", nullptr), nullptr);
    EXPECT_EQ(FindEntity(nullptr, "x"), nullptr);
    EntityIterator it;
    EXPECT_EQ(it.Next(), nullptr);
}

TEST_F(EntityServicesTest, CreateEntityTrimsKeysAndValuesAndRunsPostSpawn)
{
    // Blanks stand on both sides of the first "=" and after the second. Without trimming, the key
    // "health " would match no field and the name would be "  crate".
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
    // A refused class must not leave a slot behind in the server's list.
    EXPECT_EQ(server->mAllEntities.GetCount(), 0);
}

TEST_F(EntityServicesTest, CreateEntityArgsStopsAtTheFirstEmptyText)
{
    // The argument list ends at a null or at a text of blanks only, so "health=5" behind the three
    // spaces is not read and health stays 0.
    auto* probe = static_cast<ServerProbe*>(
        CreateEntityArgs("probe", "TargetName=first", "   ", "health=5", nullptr));
    ASSERT_NE(probe, nullptr);
    EXPECT_STREQ(probe->GetName(), "first");
    EXPECT_EQ(probe->mHealth.Get(), 0);
    // The same "health=5" takes effect when no blank text stands before it, which shows that the
    // stop, not the parameter, kept the first probe at 0.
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
    // The two names differ only in case, and lookups ignore case, so both entities answer to
    // "twin" and slot order or the class has to decide.
    GameEntity* a = CreateEntityArgs("probe", "TargetName=twin", nullptr);
    GameEntity* b = CreateEntityArgs("subprobe", "TargetName=Twin", nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(FindEntity(nullptr, "TWIN"), a);
    EXPECT_EQ(FindEntity("subprobe", "twin"), b);
    EXPECT_EQ(FindEntity("probe", "twin"), a);  // IsKindOf: the subclass is a probe too
    EXPECT_EQ(FindEntity("cell", "twin"), nullptr);
    // Class id 0 sets no limit on the class, like the null class name above.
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
    // An iterator that has reached the end stays there; it does not begin again until Reset.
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
    // NextNamed stopped at b, the last entity, so without a Reset the earlier "room" could not be
    // met and the null below would prove nothing.
    named.Reset();
    EXPECT_EQ(named.NextOfClassNamed("probe", "room"), nullptr);
    named.Reset();
    // The entity was made as "testcell" but is found as "cell", so class filters accept derived
    // classes here too.
    EXPECT_EQ(named.NextOfClassNamed("cell", "ROOM"), cell);
}

// The server under an application whose data tables read "templates.dat" from a directory.
class EntityTemplateTest : public EntityServicesTest {
protected:
    // The server comes first, then the engine services, the application, its tables and last the
    // files. The previous file list is kept so that TearDown can put it back.
    void SetUp() override
    {
        EntityServicesTest::SetUp();
        CreateEngineServices();
        app = new GameApp(nullptr, 0);
        EngineGlobals::mApplication = app;
        RegisterGameTables(PluginRegistry::Global());
        dir.Write("templates.dat",
                  "Entities\n{\ncrate probe (health=7, TargetName=box)\nghost nosuchclass ()\n}\n");
        files.Add(new DirectorySource(dir.Path()));
        previousFiles = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = &files;
    }
    void TearDown() override
    {
        // The global points at a member of this fixture, so it is put back before the fixture goes
        // away. The application is deleted while the registry and system info still exist, and the
        // server fixture is taken down last.
        EngineGlobals::mFileManagers = previousFiles;
        delete app;
        EngineGlobals::mApplication = nullptr;
        delete EngineGlobals::mObjectRegistry;
        EngineGlobals::mObjectRegistry = nullptr;
        delete EngineGlobals::mSystemInfo;
        EngineGlobals::mSystemInfo = nullptr;
        EntityServicesTest::TearDown();
    }

    FakePlatform platform;
    GameApp* app = nullptr;
    TempDir dir;
    FileManagerList files;
    FileManagerList* previousFiles = nullptr;
};

TEST_F(EntityTemplateTest, TheTemplatesValuesWinOverTheCallers)
{
    // The empty text ends the caller's list, so no null is needed and "health=1" is not read. The
    // caller's health 3 and name "mine" then give way to the template's 7 and "box".
    auto* probe = static_cast<ServerProbe*>(
        CreateTemplateEntity("CRATE", "templates.dat", "health=3", "TargetName = mine", "", "health=1"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->mHealth.Get(), 7);
    EXPECT_STREQ(probe->GetName(), "box");
    EXPECT_EQ(probe->mPostSpawns, 1);

    // "ghost" does stand in the table, but its class is unknown; that is reported with the same
    // "not found" text.
    std::string text = CaptureFatal([] { CreateTemplateEntity("ghost", "templates.dat", nullptr); });
    EXPECT_NE(text.find("Template entity ghost(templates.dat) not found"), std::string::npos) << text;
    text = CaptureFatal([] { CreateTemplateEntity("crate", "templates.dat", "broken", nullptr); });
    EXPECT_NE(text.find("Invalid parameter list passed to CreateTemplateEntity"), std::string::npos)
        << text;
}

// The log entries of commands and triggers, in order.
std::vector<std::string> FiredLog()
{
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    // Other entries of the log are dropped.
    for (const std::string& line : gServerLog)
        if (line.rfind("cmd:", 0) == 0 || line.rfind("trigger:", 0) == 0)
            out.push_back(line);
    return out;
}

// An expression is a comma-separated list of items, each a name with an optional command after "="
// or a blank, or several in parentheses. An item without a command sends "trigger". The result
// counts entities reached, not commands sent: the longest case reaches two doors and a lamp, so 3,
// yet logs seven entries. Each door gets its whole command list before the next door gets any, and
// empty places between commas are skipped.
TEST_F(EntityServicesTest, FireTargetsSendsEachItemsCommandsToEveryEntityOfItsName)
{
    Make("probe", "door");
    Make("subprobe", "DOOR");
    Make("probe", "lamp");
    struct Case {
        const char* expression;
        int reached;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"lamp", 1, {"trigger:lamp"}},
        {"door, lamp", 3, {"trigger:door", "trigger:DOOR", "trigger:lamp"}},
        {"lamp=ping", 1, {"cmd:lamp:ping"}},
        {"lamp ping", 1, {"cmd:lamp:ping"}},
        {"lamp = ping", 1, {"cmd:lamp:ping"}},
        {"door=( ping , trigger ,, ping),lamp", 3,
         {"cmd:door:ping", "trigger:door", "cmd:door:ping", "cmd:DOOR:ping", "trigger:DOOR",
          "cmd:DOOR:ping", "trigger:lamp"}},
        {"lamp=()", 1, {"trigger:lamp"}},
        {",nobody,, ", 0, {}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        // The log is global and still holds the entries of the previous case.
        gServerLog.clear();
        EXPECT_EQ(FireTargets(c.expression), c.reached) << c.expression;
        EXPECT_EQ(FiredLog(), c.log) << c.expression;
    }
}

TEST_F(EntityServicesTest, ClientIteratorsWalkTheClientsEntities)
{
    EXPECT_EQ(ClientEntityIterator().NextOfClass("probe"), nullptr);  // no client
    Client client;
    EntityRecord* sub = client.CreateEntity({2, 7, 0, uint16_t(ServerSubProbe::kClassId)});
    // The cell lies between the two probes, so the walk below has to step over an entity of
    // another class.
    client.CreateEntity({3, 8, 0, uint16_t(ServerTestCell::kClassId)});
    EntityRecord* probe = client.CreateEntity({5, 9, 0, uint16_t(ServerProbe::kClassId)});
    ASSERT_TRUE(sub && probe);
    ClientEntityIterator probes;
    EXPECT_EQ(probes.NextOfClass("probe"), sub->mEntity);
    EXPECT_EQ(probes.NextOfClass("probe"), probe->mEntity);
    EXPECT_EQ(probes.NextOfClass("probe"), nullptr);
    EXPECT_EQ(ClientEntityIterator().NextActor(), nullptr);  // no actor class among them
}

}  // namespace
