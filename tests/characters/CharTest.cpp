// The character entity: its kinds, its published members and their order, the values it starts
// with, and the class-wide settings, on the real game with the demo office.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharHandlerTable.h"
#include "entities/Door.h"
#include "entities/MapLogicFixture.h"
#include "objects/ClassInfo.h"
#include "objects/PluginRegistry.h"

namespace {

// Fixture for the character class itself. It adds a log capture, which TearDown undoes, and a
// character with a small state table of its own, so that tests can tell events from base commands
// without depending on the rows of a demo kind.
class CharTest : public MapLogicTest {
protected:
    void TearDown() override
    {
        // Put back before the base class tears down, so that nothing logged from there on reaches
        // sLog. In a test that never called CaptureLog the saved hook is null, and null is what
        // gets installed.
        SetEntityLogHook(mPreviousLogHook);
        MapLogicTest::TearDown();
    }
    // The class row "Char" the character's kind derives from.
    static const ClassInfo* CharRow(Char* c) { return c->GetClassInfo()->mParent; }
    // What the entities log from now on.
    void CaptureLog()
    {
        // sLog is static and outlives a test, so it may still hold lines of an earlier one. Call
        // this at most once in a test: a second call would save the test's own hook as the
        // previous one.
        sLog.clear();
        mPreviousLogHook = SetEntityLogHook([](const GameEntity*, const char* text) { sLog.emplace_back(text); });
    }

    // A character whose state machine is built from a kind file of the test: standing and
    // complying, "yield" and "relent" between them (events that are no commands), "crouch"
    // blocked while standing.
    Char* WithStates(const char* name)
    {
        // Written before the character is made, because both the spawn and the Build below may
        // look for this file by its name.
        WriteSource("BG2_data.dat", "Animation\n{\nStandIdle_0 StandIdle_0 full 0 0 (0,0,0,0,0,0,0,0,0) 0 0 0 0 0\n}\n"
                                    "Transition\n{\n}\nInventoryItems\n{\n}\n"
                                    "StateTable\n{\n"
                                    "standing yield PlayDialog complying\n"
                                    "complying relent PlayDialog standing\n"
                                    "standing crouch DoNothing\n"
                                    "}\n");
        Char* c = MakeChar(name, 20, 2, 0, "BG2");
        if (!c)
            return nullptr;
        // The character holds its machine by a raw pointer, so the old one is deleted before the
        // pointer is overwritten; deleting null would do no harm. The new machine is already in
        // place when Build runs.
        delete c->mStateMachine;
        c->mStateMachine = new CharHandlerTable(c);
        c->mStateMachine->Build("BG2_data.dat");
        return c;
    }

    // Static because the hook is a lambda without captures and cannot reach the fixture object.
    static inline std::vector<std::string> sLog;
    EntityLogHook mPreviousLogHook = nullptr;
};

// What is expected of one published member: its name, the direction in which it is sent and
// whether it is sent reliably. Its place in the array below is part of the expectation.
struct Published {
    const char* name;
    int mode;
    int reliable;
};
// Short names keep the table readable. Two of the S members, CharBoundRadius and Health, are
// followed to the client's copy further down.
constexpr int L = kPropertyMode_Local, S = kPropertyMode_ServerToClient, C = kPropertyMode_ClientToServer;
// In publication order.
constexpr Published kPublished[] = {
    {"StartPos", L, 0},         {"AimPitch", S, 0},          {"AimHeading", S, 0},       {"AimCmd", C, 0},
    {"CharHeading", S, 0},      {"CharPitch", S, 0},         {"CharBank", S, 0},         {"Pitch", L, 1},
    {"Bank", L, 1},             {"Actions", C, 0},           {"UseStrength", C, 0},      {"UseTarget", C, 0},
    {"PrimaryItem", S, 1},      {"SecondaryItem", S, 1},     {"NextItem", C, 0},         {"CmdNotify", L, 0},
    {"CrouchOffset", L, 0},     {"TurnToHeading", L, 0},     {"EyeHeight", S, 1},        {"ViewOffset", S, 0},
    {"ClientViewOffset", L, 0}, {"IsClientControlled", S, 1}, {"Health", S, 1},          {"Skill", S, 1},
    {"MaxSkill", L, 1},         {"Race", S, 1},              {"CharName", S, 1},         {"CharID", S, 1},
    {"CharType", S, 1},         {"CharBoundRadius", S, 1},   {"DeadTime", L, 0},         {"AICmd", C, 0},
    {"AICmdEntity", C, 0},      {"AICmdDoor", C, 0},         {"AICmdPoint", C, 0},       {"AICmdTeam", C, 0},
    {"Shadow", L, 1},           {"DialogIndex", C, 1},       {"FlashbangLevel", S, 0},   {"CSGasLevel", S, 0},
    {"ImmuneToCSGas", S, 1},    {"AIStress", L, 1},          {"AIMarksmanship", L, 1},   {"AIAggression", L, 1},
    {"AIExperience", L, 1},     {"AIFriendly", L, 1},        {"AILeadership", L, 1},     {"TutorialMsg", S, 0},
    {"HideLocation", L, 1},     {"AimType", L, 1},           {"State", S, 1},            {"ComplianceLevel", S, 1},
    {"ComplianceTime", L, 1},   {"StartMode", L, 1},         {"LastThreatTime", L, 1},   {"CanShootTime", L, 1},
    {"Attacker", S, 0},         {"DownedDir", L, 0},         {"DownedFidgetTime", L, 0}, {"AutoCrouchCheckTime", L, 0},
    {"AutoCrouchFlags", L, 0},  {"WoundedTime", S, 1},       {"MarkedToEvac", S, 1},     {"MarkedNeutralized", S, 1},
    {"MarkedDown", S, 1},       {"PlayersVisible", S, 0},    {"Secured", L, 1},
};
// The loops below run to a literal 67. A newly published member needs its row at the right place
// in the table, this count, and the same number in the two tests that walk the records.
static_assert(std::size(kPublished) == 67);

// Each kind is a class of its own with "Char" as its parent, and "Char" in turn derives from
// "actor". The kinds bring the default values and the numbering of the members; the bare plugin
// has neither, so its health is 0 where a kind has 100.
TEST_F(CharTest, EveryKindIsItsOwnClassUnderCharAndTheBarePluginHasNoDefaults)
{
    const struct {
        const char* name;
        uint32_t id;
    } kinds[] = {{"TRV", 5001}, {"BG1", 5002}, {"BG2", 5003}, {"BG3", 5004}, {"MH1", 5005}, {"MH2", 5006},
                 {"BF1", 5007}, {"KID", 5008}, {"PRH", 5009}, {"TAC", 5010}, {"FH1", 5011}, {"FH2", 5012}};
    for (const auto& k : kinds) {
        // The registry hands over a new object that the caller has to free, hence the unique_ptr.
        // Nothing is spawned here, so the values seen are those of construction.
        std::unique_ptr<GameEntity> e(PluginRegistry::Global().CreateAs<GameEntity>(kPluginType_Entity, k.name, 0));
        ASSERT_NE(e, nullptr) << k.name;
        EXPECT_STREQ(e->GetClassName(), k.name);
        EXPECT_EQ(e->GetTypeId(), k.id);
        EXPECT_STREQ(e->GetClassInfo()->mClassName, k.name);
        EXPECT_STREQ(e->GetClassInfo()->mParent->mClassName, "Char");
        EXPECT_TRUE(e->IsKindOf("actor") && e->IsKindOfId(Char::kClassId)) << k.name;
        EXPECT_NE(AsChar(e.get()), nullptr);
        EXPECT_EQ(AsChar(e.get())->mHealth.Get(), 100) << k.name;
    }
    std::unique_ptr<GameEntity> bare(PluginRegistry::Global().CreateAs<GameEntity>(kPluginType_Entity, "Char", 0));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetTypeId(), Char::kClassId);
    EXPECT_STREQ(bare->GetClassInfo()->mParent->mClassName, "actor");
    Char* c = AsChar(bare.get());
    EXPECT_EQ(c->mHealth.Get(), 0);
    EXPECT_EQ(c->mComplianceLevel.Get(), 0);
    EXPECT_EQ(c->mCrouchOffset.Get(), 0.0f);
    EXPECT_STREQ(c->mInventory.GetKindName(), "");
    // The mode is set when a member is registered, so an unregistered mode shows that constructing
    // the bare class skipped that step.
    EXPECT_EQ(c->mHealth.GetMode(), kPropertyMode_Unregistered) << "the bare class numbers no member of its own";
}

// Construction alone sets the defaults, and the state machine comes later with spawning. Code that
// may meet a character before its spawn has to expect a null mStateMachine.
TEST_F(CharTest, ANewCharacterBeforeSpawningHasItsDefaultsAndNoStateMachine)
{
    KID kid;
    EXPECT_EQ(kid.mHealth.Get(), 100);
    EXPECT_EQ(kid.mSkill.Get(), 100);
    EXPECT_EQ(kid.mMaxSkill.Get(), 100);
    EXPECT_EQ(kid.mComplianceLevel.Get(), 1);
    EXPECT_FLOAT_EQ(kid.mCrouchOffset.Get(), -12.0f);
    // At game time 0 this puts the last threat 12 seconds into the past. The shot tests count
    // seven seconds as too long ago, so a new character does not start out as a threat.
    EXPECT_FLOAT_EQ(kid.mLastThreatTime.Get(), -12.0f);
    EXPECT_EQ(kid.mIsClientControlled.Get(), 0);
    EXPECT_EQ(kid.mState.Get(), 0);
    EXPECT_EQ(kid.mStateMachine, nullptr);
    EXPECT_STREQ(kid.mInventory.GetKindName(), "KID");
    // The parts keep a pointer back to the character they belong to, and it has to be this very
    // object.
    EXPECT_EQ(kid.mBody.GetOwner(), &kid);
    EXPECT_EQ(kid.mMoveGoal.GetOwner(), &kid);
    EXPECT_EQ(kid.mInventory.GetOwner(), &kid);
}

// The two characters are of different kinds, BG1 and FH1, yet their classes point to one and the
// same parent row. The records are therefore built once and describe a member in a way that works
// for any character.
TEST_F(CharTest, TwoCharactersShareTheRecordsBuiltOnceAndNumberTheirMembersAlike)
{
    Char* a = MakeChar("a", 20, 3);
    Char* b = MakeChar("b", 21, 4, 0, "FH1");
    ASSERT_TRUE(a && b);
    const ClassInfo* row = CharRow(a);
    ASSERT_EQ(row, CharRow(b));
    EXPECT_STREQ(row->mClassName, "Char");
    EXPECT_EQ(row->mClassId, Char::kClassId);
    EXPECT_STREQ(row->mParent->mClassName, "actor");
    ASSERT_EQ(row->mRecordCount, 67);
    // The character's own members follow 74 inherited or contained ones, so StartPos gets index 74
    // and Secured, the last, gets 140.
    for (int i = 0; i < 67; ++i) {
        const PropertyRecord& r = row->mRecords[i];
        EXPECT_STREQ(r.mName, kPublished[i].name) << i;
        // The record stores no value. It finds the member inside the object it is given, so the
        // same record serves a, b and the client's copy.
        PropertyValue* member = r.GetMember(a);
        EXPECT_EQ(member->GetMode(), kPublished[i].mode) << r.mName;
        EXPECT_EQ(member->IsReliable(), kPublished[i].reliable) << r.mName;
        EXPECT_EQ(member->GetIndex(), r.GetMember(b)->GetIndex()) << r.mName;
        // After the actor's 48, the body's 18 (each channel's index, last index, region,
        // animation and four timers; the spine's lean side; the face's line word) and the
        // inventory's 8 (current and next item, flashlight, corona, two beam lights, muzzle
        // light, item state), in publication order; the items' own follow the published ones.
        EXPECT_EQ(member->GetIndex(), 48 + 18 + 8 + i) << r.mName;
    }

    // The client's copy, made by class id, numbers them the same.
    Tick();
    GameEntity* copy = ClientCopyOf(a);
    ASSERT_NE(copy, nullptr);
    // Both sides have to agree on the numbers, otherwise an index would name one member on the
    // server and another on the client.
    for (int i = 0; i < 67; ++i)
        EXPECT_EQ(row->mRecords[i].GetMember(copy)->GetIndex(), row->mRecords[i].GetMember(a)->GetIndex())
            << row->mRecords[i].mName;
    // Neither value is a default (12 and 100), so the copy can show them only if the next tick
    // carried them over.
    a->mCharBoundRadius = 13.0f;
    a->mHealth = 44;
    Tick();
    EXPECT_FLOAT_EQ(AsChar(copy)->mCharBoundRadius.Get(), 13.0f);
    EXPECT_EQ(AsChar(copy)->mHealth.Get(), 44);
}

TEST_F(CharTest, DumpListsTheMembersInPublicationOrderAfterTheActors)
{
    Char* c = MakeChar("dumped", 20, 3);
    ASSERT_NE(c, nullptr);
    // Started after the character is made, so that what its spawn logs does not mix with the dump.
    CaptureLog();
    c->ExecuteCommandString("dump", nullptr);
    std::vector<std::string> headers;
    std::vector<std::string> charLines;
    for (const std::string& line : sLog) {
        // rfind with position 0 tests for a prefix. Lines between the second and the third heading
        // belong to Char; those before are the actor's and those after are the kind's. Of each
        // line only the part before " = " is kept.
        if (line.rfind("---------------", 0) == 0)
            headers.push_back(line);
        else if (headers.size() == 2)
            charLines.push_back(line.substr(0, line.find(" = ")));
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"--------------- actor variables ---------------",
                                                 "--------------- Char variables ---------------",
                                                 "--------------- BG1 variables ---------------"}));
    // An ASSERT, because the loop below would read past the end of a shorter list.
    ASSERT_EQ(charLines.size(), 67u);
    for (int i = 0; i < 67; ++i)
        EXPECT_EQ(charLines[i], kPublished[i].name);
}

// Each character answers with its own radius, not with that of the one asking: a gives 9 and b
// gives 14. Against a door or null the answer is mBoundRadius.
TEST_F(CharTest, TheRadiusAgainstACharacterIsItsCharacterRadiusElseTheActors)
{
    Char* a = MakeChar("a", 20, 3);
    Char* b = MakeChar("b", 21, 3);
    auto* d = AsDoor(FindEntity("door", "door1"));
    ASSERT_TRUE(a && b && d);
    a->mCharBoundRadius = 9.0f;
    a->mBoundRadius = 30.0f;
    b->mCharBoundRadius = 14.0f;
    EXPECT_FLOAT_EQ(a->GetRadiusFor(b), 9.0f);
    EXPECT_FLOAT_EQ(b->GetRadiusFor(a), 14.0f);
    EXPECT_FLOAT_EQ(a->GetRadiusFor(d), 30.0f);
    EXPECT_FLOAT_EQ(a->GetRadiusFor(nullptr), 30.0f);
    EXPECT_FLOAT_EQ(d->GetRadiusFor(a), d->mBoundRadius.Get());
    // The collision pass trusts no answer to reach beyond this.
    b->mBoundRadius = 5.0f;
    EXPECT_FLOAT_EQ(a->GetCollisionReach(), 30.0f);
    EXPECT_FLOAT_EQ(b->GetCollisionReach(), 14.0f);
}

TEST_F(CharTest, EachConstructionSetsTheSuspectFireDelayOfTheDifficulty)
{
    // The demo's configuration has none of the three keys; another difficulty leaves the delay.
    const struct {
        // 0 before the construction shows that a value was written. 7 is a value that no
        // difficulty sets, so finding it again shows that difficulties 3 and -1 wrote nothing.
        int difficulty;
        float before;
        float after;
    } cases[] = {{1, 0.0f, 1.0f}, {0, 0.0f, 2.0f}, {2, 0.0f, 0.5f}, {3, 7.0f, 7.0f}, {-1, 7.0f, 7.0f}};
    for (const auto& c : cases) {
        app->mPreferences.mDifficulty = c.difficulty;
        Char::SuspectFireDelay = c.before;
        // Constructing the character is the whole step under test. The delay is a static member,
        // so each construction sets it for all characters at once.
        TAC tac;
        EXPECT_FLOAT_EQ(Char::SuspectFireDelay, c.after) << c.difficulty;
    }
    // Back to a difficulty that has a delay, so the next character constructed replaces the 7 left
    // by the last row.
    app->mPreferences.mDifficulty = 1;
}

TEST_F(CharTest, AWordTheStateMachineKnowsIsPostedAsAnEventElseTheBaseCommandsRun)
{
    Char* c = WithStates("worded");
    ASSERT_NE(c, nullptr);
    // The rows run in order on one character, and each starts in the state the one before left:
    // "YIELD now" leads to complying, which is why the second "yield" finds no row, and "relent"
    // leads back to standing.
    const struct {
        const char* line;
        int result;
        int posture;
    } cases[] = {
        {"crouch", 0, 0},       // its row blocks it, and the base commands are not asked
        {"YIELD now", 1, 1},    // the first word only, without regard to case
        {"yield", 0, 1},        // no row in complying, no default row
        {"relent", 1, 0},
        {"frob", 0, 0},         // neither an event nor a base command
        {"set Health 40", 1, 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(c->ExecuteCommandString(k.line, nullptr), k.result) << k.line;
        EXPECT_EQ(c->mState.Get(), k.posture) << k.line;
    }
    EXPECT_EQ(c->mHealth.Get(), 40);

    // The notice of an event waits in mCmdNotify; one for the base commands does not.
    NotifyProperty notice(c, c);
    // Accepted, since "relent" left the character standing. The serial is compared to show that
    // the very notice passed in is the one being kept.
    c->ExecuteCommandString("yield", &notice);
    EXPECT_EQ(c->mCmdNotify.mSerial, notice.mSerial);
    c->ExecuteCommandString("set Health 41", &notice);
    // The slot is empty again, so the notice kept for "yield" does not stay behind either.
    EXPECT_EQ(c->mCmdNotify.mSerial, 0u);
    EXPECT_EQ(c->mHealth.Get(), 41);
}

// "downed" would be a word for the state machine. Without one it is no base command either, so it
// returns 0 and the posture stays as it is.
TEST_F(CharTest, WithoutAStateMachineEveryWordGoesToTheBaseCommands)
{
    Char* c = MakeChar("plain", 20, 2);
    ASSERT_NE(c, nullptr);
    delete c->mStateMachine;
    // Cleared as well as deleted: ExecuteCommandString has to see that there is no machine, and
    // the character must not be left with a dangling pointer.
    c->mStateMachine = nullptr;
    EXPECT_EQ(c->ExecuteCommandString("downed", nullptr), 0);
    EXPECT_EQ(c->ExecuteCommandString("set Health 12", nullptr), 1);
    EXPECT_EQ(c->mHealth.Get(), 12);
    EXPECT_EQ(c->mState.Get(), 0);
}

TEST_F(CharTest, TheEyeStandsAtTheEyeHeightOverThePosition)
{
    // 25 differs from the default eye height of 21, so the result depends on the key. The eye is
    // measured from the position after the spawn, not from the Origin key.
    Char* c = Make<Char>("BG1", {"TargetName=eyes", "Origin=700 40 160", "EyeHeight=25"});
    ASSERT_NE(c, nullptr);
    const Vector3 p = c->mPos.Get();
    const Vector3 eye = c->GetEyePosition();
    EXPECT_FLOAT_EQ(eye.x, p.x);
    EXPECT_FLOAT_EQ(eye.y, p.y + 25.0f);
    EXPECT_FLOAT_EQ(eye.z, p.z);
    c->mAimHeading = 0.5f;
    c->mAimPitch = -0.25f;
    float heading = 0, pitch = 0;
    c->GetAimAngles(&heading, &pitch);
    EXPECT_FLOAT_EQ(heading, 0.5f);
    EXPECT_FLOAT_EQ(pitch, -0.25f);
}

}  // namespace
