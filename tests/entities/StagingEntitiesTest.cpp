/*
 * Checks three kinds of map entity: groups that pass commands on by name, effects queued for
 * sending, and explosions that hurt characters in view. Each test makes its entities from
 * key=value strings, calls them directly and reads what they left behind: recorded commands,
 * effect slots, game events or health. The effect and event queues belong to the server and fill
 * up until a tick empties them, so tests that count entries tick between cases. The fixture
 * installs its own effect table for the length of a test.
 */
#include "entities/MapLogicFixture.h"

#include "entities/CommandGroup.h"
#include "entities/Door.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "entities/InfoEffect.h"
#include "entities/InfoExplosion.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"
#include "game/tables/PresentationDataTables.h"
#include "support/Carriers.h"
#include "support/FatalCapture.h"

namespace {

using Commands = std::vector<std::string>;

class StagingTest : public MapLogicTest {
protected:
    // Effects of a class the test registers, so that sending them needs no client-side classes.
    void SetUp() override
    {
        MapLogicTest::SetUp();
        TestEffect::Register();
        WriteSource("fx.dat", "Effects\n{\nfx_default TestEffect ()\ndust_grey TestEffect ()\n}\n");
        // CaptureFatal gives the text of a fatal error, so an empty string means the table loaded;
        // otherwise SetUp ends here.
        ASSERT_EQ(CaptureFatal([&] { mEffects.Load("fx.dat", 1); }), "");
        SetEffectTable(&mEffects);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it must be cleared before
        // the fixture is destroyed.
        SetEffectTable(nullptr);
        MapLogicTest::TearDown();
    }
    EffectDataTable mEffects;

    EffectSender* Effects() const { return app->mServer->GetEffectSender(); }
    GameEventSender* Events() const { return app->mServer->GetGameEventSender(); }
};

TEST_F(StagingTest, ACommandGroupForwardsEveryCommandToItsNames)
{
    CommandRecorder* a = MakeRecorder("a");
    CommandRecorder* b = MakeRecorder("b");
    CommandRecorder* c1 = MakeRecorder("c");
    CommandRecorder* c2 = MakeRecorder("c");
    Char* c3 = MakeChar("c", 34, 2);
    // Commas, spaces and brackets all separate names, and the one name c covers two recorders and
    // a character.
    auto* group = Make<info_commandgroup>("info_commandgroup", {"TargetName=crew", "Target=a, b (c)"});
    EXPECT_EQ(group->ExecuteCommandString("downed", nullptr), 1);
    for (CommandRecorder* f : {a, b, c1, c2})
        EXPECT_EQ(f->mCommands, Commands{"downed"}) << f->GetName();
    // "trigger" and "set" go on too; the group handles nothing itself.
    group->ExecuteCommandString("set Health 40", nullptr);
    EXPECT_EQ(c3->mHealth.Get(), 40);
    auto* nobody = Make<info_commandgroup>("info_commandgroup", {"TargetName=ghosts", "Target=x,y"});
    // The result tells whether a named entity took the command; neither x nor y exists, so it is
    // 0.
    EXPECT_EQ(nobody->ExecuteCommandString("open", nullptr), 0);
    EXPECT_EQ(nobody->ExecuteCommandString("set Target a", nullptr), 0) << "set is forwarded, not taken";
    EXPECT_STREQ(nobody->mTarget.Get(), "x,y");

    // The double door of the map through a group.
    auto* doors = Make<info_commandgroup>("info_commandgroup", {"TargetName=double", "Target=dock_double_left dock_double_right"});
    EXPECT_EQ(doors->ExecuteCommandString("open", nullptr), 1);
    // No tick has run since the command, so each door need only have left the closed state.
    for (const char* name : {"dock_double_left", "dock_double_right"})
        EXPECT_NE(AsDoor(FindEntity("door", name))->mState.Get(), door::kDoorState_Closed) << name;
}

TEST_F(StagingTest, GroupsNamingEachOtherAndLongListsEnd)
{
    CommandRecorder* a = MakeRecorder("a");
    auto* ping = Make<info_commandgroup>("info_commandgroup", {"TargetName=ping", "Target=pong a"});
    Make<info_commandgroup>("info_commandgroup", {"TargetName=pong", "Target=ping, ping"});
    // pong sends the command back to ping twice, yet the call must end, and a must hear it just
    // once.
    EXPECT_EQ(ping->ExecuteCommandString("killed", nullptr), 1);
    EXPECT_EQ(a->mCommands, Commands{"killed"});
    auto* self = Make<info_commandgroup>("info_commandgroup", {"TargetName=me", "Target=me"});
    EXPECT_EQ(self->ExecuteCommandString("trigger", nullptr), 0);

    // 125 characters of padding names, then "a" (fits: 127) and "b" (would be cut).
    CommandRecorder* b = MakeRecorder("bb");
    // Counting from 1, the padding fills places 1 to 124, a stands at 126 and bb at 128 and 129,
    // so only bb meets the limit.
    std::string list(124, 'x');
    list += " a bb";
    ASSERT_EQ(list.size(), 129u);
    auto* longList = Make<info_commandgroup>("info_commandgroup", {"TargetName=long", "Target=" + list});
    a->mCommands.clear();
    longList->ExecuteCommandString("downed", nullptr);
    EXPECT_EQ(a->mCommands, Commands{"downed"});
    EXPECT_TRUE(b->mCommands.empty()) << "a name the cut would split is left out";
}

TEST_F(StagingTest, InfoEffectsAimAtTargetsOrAlongGivenDirections)
{
    Make("Target", {"TargetName=spot", "Origin=100 0 0"});
    struct Case {
        const char* target;
        Vector3 dir;
        bool directed;
    };
    // A target is an entity's name or three numbers. spot lies 100 units along x and gives the
    // unit vector (1, 0, 0), while (0, -2, 0) keeps its given length. The last row is stored as
    // given but is too short to count, so the sent direction is zero.
    const Case cases[] = {
        {"spot", {1, 0, 0}, true},
        {"0 -2 0", {0, -2, 0}, true},
        {"", {0, 0, 0}, false},
        {"somewhere", {0, 0, 0}, false},
        {"0.0001 0 0", {0.0001f, 0, 0}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto* fx = Make<info_effect>("info_effect", {"TargetName=fx" + std::to_string(++n), "origin=0 0 0",
                                                     "effect=dust_grey", std::string("target=") + c.target});
        EXPECT_NEAR(fx->mDir.Get().x, c.dir.x, 1e-5f);
        EXPECT_NEAR(fx->mDir.Get().y, c.dir.y, 1e-5f);
        // Clears the two effects queued by the previous case, so slot 0 belongs to this one.
        Tick();
        fx->Trigger();
        const EffectRecord& slot = Effects()->mSlots[0];
        EXPECT_NE(slot.mIndex.Get(), 0);
        EXPECT_EQ(slot.mDirection.Get().y, c.directed ? c.dir.y : 0.0f);
        EXPECT_EQ(slot.mDirection.Get().x, c.directed ? c.dir.x : 0.0f);
        fx->Trigger();
        EXPECT_EQ(Effects()->GetNumQueued(), 2) << "any number of times";
    }
    // An unnamed one sends once at the start and goes.
    Tick();
    auto* once = Make<info_effect>("info_effect", {"origin=5 5 5", "effect=dust_grey", "spawnflags=1"});
    EXPECT_EQ(Effects()->GetNumQueued(), 1);
    EXPECT_EQ(once->GetRecord()->mRemoved, 1);
}

TEST_F(StagingTest, ExplosionsHurtTheCharactersTheySeeWithLinearFalloff)
{
    // From the hall's middle; the back office lies behind the wall at z 228.
    const std::string centre = "origin=776 40 160";
    auto* blast = Make<info_explosion>("info_explosion", {"TargetName=blast", centre, "radius=256", "damage=100"});
    auto* flat = Make<info_explosion>("info_explosion", {"TargetName=flat", centre, "radius=256", "damage=100",
                                                         "spawnflags=1"});
    struct Case {
        const char* what;
        info_explosion* explosion;
        const char* className;
        int health;
        const char* at;
        int after;
        Commands commands;
        std::vector<int> events;
    };
    const int shot = GetGameEventId("ShotNonThreat"), downed = GetGameEventId("DownedNonThreat"),
              killed = GetGameEventId("KilledNonThreat");
    // Damage is 100 * (1 - distance / 256), cut to a whole number: at 200 units 21.875 becomes 21
    // and leaves 79, at 230 it is 10, at 192 exactly 25. With spawnflags=1 the full 100 still
    // applies at 200 units. A hit that kills a BG1 leaves a TRV down with 1. The back office row
    // is about 159 units away, inside the radius, so only the wall protects it; z 420 is 260 units
    // away.
    const Case cases[] = {
        {"200 units away", blast, "BG1", 100, "576 40 160", 79, {}, {shot}},
        {"no falloff", flat, "BG1", 100, "576 40 160", 0, {"killed"}, {shot, killed}},
        {"at the centre", blast, "BG1", 100, "776 40 160", 0, {"killed"}, {shot, killed}},
        {"outside the radius", blast, "BG1", 100, "776 40 420", 100, {}, {}},
        {"behind the wall, in the back office", flat, "BG1", 100, "700 40 300", 100, {}, {}},
        {"health 20, hit for 10", blast, "BG1", 20, "546 40 160", 10, {"downed"}, {shot, downed}},
        {"health 20, hit for 25", blast, "BG1", 20, "584 40 160", 0, {"killed"}, {shot, killed}},
        {"an officer hit for 25", blast, "TRV", 20, "584 40 160", 1, {"downed"}, {shot, downed}},
        {"already down", flat, "BG1", 15, "700 40 160", 15, {}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tick();
        auto* victim = Make<Char>(c.className, {"TargetName=v" + std::to_string(++n), std::string("Origin=") + c.at,
                                                         "health=" + std::to_string(c.health), "Position=20"});
        RecordEvents(victim);
        c.explosion->Trigger();
        EXPECT_EQ(victim->mHealth.Get(), c.after);
        EXPECT_EQ(PostedEvents(), c.commands);
        std::vector<int> events;
        // The whole queue is compared in order, so it has to start empty. The low byte of an entry
        // is the event number.
        for (int i = 0; i < Events()->GetNumQueued(); ++i)
            events.push_back(int(Events()->GetEvent(i) & 0xFF));
        EXPECT_EQ(events, c.events);
        // The victim has to go, or the next blast would hit it too and add its events.
        victim->ExecuteCommandString("delete", nullptr);
        Tick();
    }
}

TEST_F(StagingTest, AnExplosionSparesOfficersUnderTheDebugFlag)
{
    auto* blast = Make<info_explosion>("info_explosion", {"TargetName=blast", "origin=776 40 160", "radius=256", "damage=100"});
    auto* officer = Make<Char>("TRV", {"TargetName=o", "Origin=776 40 160"});
    RecordEvents(officer);
    SetDebugFlagWord(1);
    blast->Trigger();
    EXPECT_EQ(officer->mHealth.Get(), 100);
    SetDebugFlagWord(0);
    blast->Trigger();
    EXPECT_EQ(officer->mHealth.Get(), 1) << "an explosion never kills an officer";
    // One entry for two blasts: the first, under the flag, posted nothing.
    EXPECT_EQ(PostedEvents(), Commands{"downed"});
}

}  // namespace
