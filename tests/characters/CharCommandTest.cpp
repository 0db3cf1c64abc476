// The character's text commands and numeric messages on the real game with the demo office: what
// each command of the table does, when its notice is answered (once at most), the messages, the
// evacuation lines, and command lines as malformed as a client's "ent" can bring them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharHandlerTable.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

// Drives characters with command lines and message numbers, then compares their fields, the trace
// log and the answers that reach a recorder. The usual path is to spawn a character, build a
// notice that names the recorder and the character, run the line, check the character at once, and
// then tick so that the queue delivers any answer. The trace log and the recorder's list outlive a
// single command, so loops over several cases clear or drain them between cases. The later tests
// cover evacuation, hiding places and malformed input along the same path.
constexpr float kPi = 3.14159265f;
constexpr float kDegree = 0.017453292f;
// Bound for a wrapped heading: it may have either sign but never exceeds one full turn.
constexpr float kTwoPi = 6.2831855f;
constexpr int kUnanswered = 1;  // no answer code is positive

// Fixture whose helpers report what is new since they were last asked. Answers and Answer tick the
// game and empty the recorder's list, so each call consumes what it reports and moves the game on.
// Check a character's immediate state before calling them.
class CharCommandTest : public MapLogicTest {
protected:
    // The mixer runs (on the dummy driver) so that "sound" lists what plays.
    void BeforeStart() override { app->InitSound(); }
    void SetUp() override
    {
        // Runs first because the recorders below are made in the game that the base fixture sets
        // up.
        MapLogicTest::SetUp();
        mScripts = MakeRecorder("scripts");
        // Gives the useitem cases an entity named door1 to find. They compare just the target's
        // name, so a plain recorder will do.
        ASSERT_NE(Make<GameEntity>("recorder", {"TargetName=door1"}), nullptr);
    }

    // A fresh hostage of the demo's kind, standing in the lobby.
    Char* Host(const std::string& name = "h")
    {
        // The counter keeps names distinct when a test makes several hosts: the first default one
        // is "h1", the next "h2".
        return MakeChar(name + std::to_string(++mMade), 20, Char::kCharType_Hostage, 0, "FH1", "300 0 300");
    }
    // A notice of the scripts' recorder about the character.
    NotifyProperty Notice(Char* c) { return NotifyProperty(mScripts, c); }
    // The codes the scripts were answered with since the last call, once the queue has delivered
    // them.
    std::vector<int> Answers()
    {
        // An answer waits in the server's queue until a tick, so reading the list without one
        // would miss it.
        Tick();
        std::vector<int> codes;
        // The swap leaves the recorder's list empty, so a code is reported by one call and not
        // again by the next.
        codes.swap(mScripts->mNotices);
        return codes;
    }
    // The one answer since the last call, kUnanswered for none.
    int Answer()
    {
        const std::vector<int> codes = Answers();
        EXPECT_LE(codes.size(), 1u) << "answered twice";
        // With two answers the expectation above fails, yet the first code is still returned so
        // that the test can go on.
        return codes.empty() ? kUnanswered : codes.front();
    }
    // The sound resources that play now ("sound" of the console).
    int Playing(const std::string& resource)
    {
        // The console keeps its earlier output, so the count taken before the command marks where
        // the new listing starts. Older listings are not counted again.
        const int before = app->mConsole->GetLineCount();
        Run("sound");
        int n = 0;
        // The comma in the searched text ends the resource name, so a name that merely begins with
        // the wanted one does not match.
        for (int i = before; i < app->mConsole->GetLineCount(); ++i)
            n += std::string(app->mConsole->GetLine(i)).find("resource=" + resource + ",") != std::string::npos;
        return n;
    }
    static std::string Target(const Char* c)
    {
        // A handle that resolves to no entity gives an empty name, which is how a case checks that
        // no target was set.
        GameEntity* e = c->mUseTarget.ResolveServer();
        return e ? e->GetName() : "";
    }

    CommandRecorder* mScripts = nullptr;
    int mMade = 0;
};

// One command line with its expected outcome. A null check means that just the answer is tested.
struct CommandCase {
    const char* line;
    int answer;  // kUnanswered, 0 or -1
    // Runs right after the command and before the tick that delivers answers, so it sees the
    // immediate effect.
    std::function<void(Char*)> check;
};

// Each row gets a character of its own, so a state, aim or stored notice left by one command
// cannot influence the next row.
TEST_F(CharCommandTest, EachCommandDoesItsRowAndAnswersItsNoticeAsTheRowSays)
{
    // The heading a host spawns with. Aim lines that are refused must leave exactly this value.
    const float spawnHeading = kPi / 2;
    // Headings come in degrees and are wrapped by whole turns with their sign kept: 540 - 360 =
    // 180 gives pi, and -400 + 360 = -40 stays negative. A missing, infinite or NaN number changes
    // nothing.
    const CommandCase cases[] = {
        {"aim 90 100", kUnanswered, [this](Char* c) {
             EXPECT_FLOAT_EQ(c->mAimHeading.Get(), 90 * kDegree);
             // 100 degrees is about 1.745 radians, which is cut to the pitch limit rather than
             // refused.
             EXPECT_FLOAT_EQ(c->mAimPitch.Get(), Char::kAimPitchLimit);
         }},
        {"aim 540 0", kUnanswered, [this](Char* c) { EXPECT_NEAR(c->mAimHeading.Get(), kPi, 1e-5f); }},
        {"AIM -400 0", kUnanswered, [this](Char* c) { EXPECT_NEAR(c->mAimHeading.Get(), -40 * kDegree, 1e-5f); }},
        {"aim 90", kUnanswered, [&](Char* c) { EXPECT_FLOAT_EQ(c->mAimHeading.Get(), spawnHeading); }},
        {"aim inf 0", kUnanswered, [&](Char* c) { EXPECT_FLOAT_EQ(c->mAimHeading.Get(), spawnHeading); }},
        {"aim nan 0", kUnanswered, [&](Char* c) { EXPECT_FLOAT_EQ(c->mAimHeading.Get(), spawnHeading); }},
        {"aim 0 nan", kUnanswered, [&](Char* c) { EXPECT_FLOAT_EQ(c->mAimPitch.Get(), 0.0f); }},
        {"aim 1e30 0", kUnanswered, [this](Char* c) {
             // Neighbouring floats near 1e30 lie far more than a turn apart, so no exact heading
             // can be expected, just a finite one within a turn.
             EXPECT_TRUE(std::isfinite(c->mAimHeading.Get()));
             EXPECT_LE(std::fabs(c->mAimHeading.Get()), kTwoPi);
         }},
        {"useitem 50 door1", kUnanswered, [this](Char* c) {
             EXPECT_EQ(c->mUseStrength.Get(), 50);
             EXPECT_EQ(Target(c), "door1");
             EXPECT_EQ(c->mAimLineFrom, nullptr);
         }},
        {"useitem door1", kUnanswered, [this](Char* c) {
             // A single word that is not a number is taken as the target, and the strength is then
             // 0.
             EXPECT_EQ(c->mUseStrength.Get(), 0);
             EXPECT_EQ(Target(c), "door1");
         }},
        {"useitem 5", kUnanswered, [this](Char* c) {
             // A single number is taken as the strength, and the target is left empty.
             EXPECT_EQ(c->mUseStrength.Get(), 5);
             EXPECT_EQ(Target(c), "");
         }},
        {"usegeneric nobody", kUnanswered, [this](Char*) { EXPECT_TRUE(Traced("USEGENERIC: Target nobody not found")); }},
        {"moveto nowhere", kUnanswered, [this](Char* c) {
             EXPECT_TRUE(Traced("Cannot find pathnode 'nowhere'"));
             // A nonzero serial means that the character still holds the notice. Zero means that
             // it was answered or handed on, so the cases also check the answer to tell these
             // apart.
             EXPECT_NE(c->mCmdNotify.mSerial, 0u) << "the notice stays, unanswered";
         }},
        {"moveto hall_east", kUnanswered, [this](Char* c) {
             EXPECT_EQ(c->mCmdNotify.mSerial, 0u) << "the move goal holds the notice";
             EXPECT_EQ(c->mAimType.Get(), 2);
         }},
        {"hide desk", kUnanswered, [this](Char* c) {
             // State 5 is the one named "hiding", as the setstate case below confirms.
             EXPECT_EQ(c->mState.Get(), 5);
             EXPECT_STREQ(c->mHideLocation.Get(), "desk");
             EXPECT_EQ(c->mCollideActors.Get(), 0);
         }},
        {"hide closet", -1, [this](Char* c) {
             // Hiding needs both records, named from the kind and the place. The check comes
             // before any change, so location and state keep their values.
             EXPECT_TRUE(Traced("Cannot hide in closet: FH1_hide_closet or FH1_unhide_closet not found"));
             EXPECT_STREQ(c->mHideLocation.Get(), "");
             EXPECT_EQ(c->mState.Get(), 0);
         }},
        {"setstate hiding", kUnanswered, [this](Char* c) {
             EXPECT_EQ(c->mState.Get(), 5);
             EXPECT_STREQ(c->mStateMachine->GetStateName(), "hiding");
             // Unlike "hide", which turns collisions with actors off, setstate just switches the
             // state and leaves the flag at 1.
             EXPECT_EQ(c->mCollideActors.Get(), 1) << "no handler runs";
         }},
        {"setstate nowhere", kUnanswered, [this](Char* c) {
             EXPECT_TRUE(Traced("'nowhere' is not a valid state"));
             EXPECT_STREQ(c->mStateMachine->GetStateName(), "standing");
         }},
        {"setstate", kUnanswered, [this](Char*) { EXPECT_TRUE(Traced("SETSTATE cmd format: SETSTATE <state>")); }},
        {"comply", kUnanswered, [this](Char* c) { EXPECT_EQ(c->mState.Get(), 1); }},
        {"uncomply", -1, nullptr},
        {"secure", -1, [this](Char* c) { EXPECT_EQ(c->mSecured.Get(), 0); }},
        {"unhide", -1, nullptr},
        {"gassed", kUnanswered, nullptr},
        {"flashbanged", kUnanswered, nullptr},
        {"reload", kUnanswered, nullptr},
        {"drop", 0, nullptr},
        {"evacuate", 0, [this](Char* c) { EXPECT_EQ(c->mVisible.Get(), 0); }},
        {"transitem Nothing", kUnanswered, [this](Char*) { EXPECT_TRUE(Traced("Inventory item Nothing not found")); }},
        {"dialog -1 0", -1, nullptr},
        {"dialog 70000 0", -1, nullptr},
        {"dialog 1 99", -1, nullptr},
        {"dialog 1 1", kUnanswered, [this](Char* c) {
             EXPECT_EQ(c->mCmdNotify.mSerial, 0u) << "the face holds the notice";
             EXPECT_EQ(c->mPlayersVisible.Get(), 0);
         }},
        {"dialog 1", kUnanswered, [this](Char*) {
             EXPECT_TRUE(Traced("DIALOG cmd format: DIALOG <dialog_index> <line_index>"));
         }},
        {"play StandIdle_0", kUnanswered, [this](Char* c) { EXPECT_EQ(c->mCmdNotify.mSerial, 0u); }},
        {"crouch", kUnanswered, [this](Char* c) { EXPECT_STREQ(c->mStateMachine->GetStateName(), "crouching"); }},
        {"dump", kUnanswered, [this](Char* c) { EXPECT_EQ(c->mCmdNotify.mSerial, 0u); }},
        {"frob", -1, nullptr},
    };
    for (const CommandCase& k : cases) {
        SCOPED_TRACE(k.line);
        // The trace log is shared by all rows, and a message left from an earlier one could
        // satisfy Traced here.
        sTraces.clear();
        // Discards answers that arrived while the previous character was being removed.
        Answers();
        Char* c = Host();
        ASSERT_NE(c, nullptr);
        ASSERT_FLOAT_EQ(c->mAimHeading.Get(), spawnHeading);
        NotifyProperty notice = Notice(c);
        c->ExecuteCommandString(k.line, &notice);
        // Must come before Answer, whose tick lets the game run and could change what the check
        // looks at.
        if (k.check)
            k.check(c);
        EXPECT_EQ(Answer(), k.answer);
        c->Remove();
        Tick();
    }
}

// The return value 1 says that the command word was known, even when its arguments were refused.
// No case acts on the character, so one host serves them all.
TEST_F(CharCommandTest, EveryCommandOfTheTableAnswersOneAndAWrongCountOnlyTracesItsUsage)
{
    // Commands with optional arguments fail at the ends of their range: useitem takes one or two
    // words, so none and three are tried.
    const struct {
        const char* line;
        const char* usage;
    } cases[] = {
        {"aim 1 2 3", "AIM cmd format: AIM <heading> <pitch>"},
        {"aimat 1 2", "AIMAT cmd format: AIMAT <x> <y> <z>"},
        {"usegeneric a b", "USEGENERIC cmd format: USEGENERIC [target_entity]"},
        {"useitem", "USEITEM cmd format: USEITEM [strength] [target_entity]"},
        {"useitem 1 2 3", "USEITEM cmd format: USEITEM [strength] [target_entity]"},
        {"setitem", "SETITEM cmd format: SETITEM <item_name>"},
        {"transitem a b", "TRANSITEM cmd format: TRANSITEM <item_name>"},
        {"setactions", "SETACTIONS cmd format: SETACTIONS <action_flags>"},
        {"moveto", "MOVETO cmd format: MOVETO <pathnode>"},
        {"play a b", "PLAY cmd format: PLAY <anim>"},
        {"dialog", "DIALOG cmd format: DIALOG <dialog_index> <line_index>"},
        {"hide", "HIDE cmd format: HIDE <location>"},
        {"setstate a b", "SETSTATE cmd format: SETSTATE <state>"},
    };
    Char* c = Host();
    ASSERT_NE(c, nullptr);
    for (const auto& k : cases) {
        sTraces.clear();
        NotifyProperty notice = Notice(c);
        EXPECT_EQ(c->ExecuteCommandString(k.line, &notice), 1) << k.line;
        EXPECT_TRUE(Traced(k.usage)) << k.line;
        EXPECT_EQ(Answer(), kUnanswered) << k.line;
        EXPECT_EQ(c->mState.Get(), 0) << k.line;
    }
}

// A notice is answered at most once: answering it clears mCmdNotify, and a command without a
// notice does not inherit the last one.
TEST_F(CharCommandTest, ANoticeIsAnsweredOnceAndALaterRefusalAnswersNoEarlierNotice)
{
    Char* c = Host();
    ASSERT_NE(c, nullptr);
    NotifyProperty refused = Notice(c);
    c->ExecuteCommandString("hide closet", &refused);
    // The stored notice is cleared as soon as the refusal is answered, although the recorder gets
    // the code at the next tick.
    EXPECT_EQ(c->mCmdNotify.mSerial, 0u);
    NotifyProperty moving = Notice(c);
    // Leaves an unanswered notice stored in the character, which the refusals below could wrongly
    // answer.
    c->ExecuteCommandString("moveto nowhere", &moving);
    // Refused commands without notices of their own.
    for (const char* line : {"secure", "unhide", "hide closet", "dialog -1 0", "uncomply"})
        c->ExecuteCommandString(line, nullptr);
    // The first "hide closet" gives the single -1. The five refusals without a notice add nothing,
    // and neither does the moveto notice.
    EXPECT_EQ(Answers(), std::vector<int>{-1}) << "only the refused notice is answered, once";

    NotifyProperty evacuated = Notice(c);
    c->ExecuteCommandString("evacuate", &evacuated);
    // This refusal would add a -1 if the evacuation's notice were still stored after its answer of
    // 0.
    c->ExecuteCommandString("secure", nullptr);
    EXPECT_EQ(Answers(), std::vector<int>{0});
}

TEST_F(CharCommandTest, NumericMessagesRunACommandLineOrPostTheEventOfThatIndex)
{
    Char* c = Host();
    ASSERT_NE(c, nullptr);
    const int comply = c->mStateMachine->FindEvent("comply", 0);
    ASSERT_GE(comply, 0);
    // Valid event indices run from 0 to one below this count, so the count itself is the first
    // number that must be rejected.
    const int events = c->mStateMachine->GetStateTable().EventCount();

    // The text is passed as a writable buffer, and sizeof includes the terminating zero: 7 bytes
    // for "crouch".
    char crouch[] = "crouch";
    EXPECT_EQ(c->HandleMessage(kEntityMsg_Command, crouch, sizeof crouch), 1);
    EXPECT_STREQ(c->mStateMachine->GetStateName(), "crouching");
    char frob[] = "frob";
    // An unknown word makes the message return 0, whereas a known one returns 1.
    EXPECT_EQ(c->HandleMessage(kEntityMsg_Command, frob, sizeof frob), 0);

    // Recording starts after the crouch command, so that comply is the one event in the list.
    RecordEvents(c);
    EXPECT_EQ(c->HandleMessage(comply, nullptr, 0), 1);
    EXPECT_EQ(c->mState.Get(), 1);
    EXPECT_EQ(PostedEvents(), std::vector<std::string>{"comply"});
    // Messages carry any number; one that is no event index finds no row.
    for (int msg : {-1, events, events + 1, 64999, 65000, 65003, 70000, 0x7fffffff}) {
        EXPECT_EQ(c->HandleMessage(msg, nullptr, 0), 0) << msg;
        // The state stays at the 1 that comply set, which shows that a rejected number posts
        // nothing.
        EXPECT_EQ(c->mState.Get(), 1) << msg;
    }
    NotifyProperty notice = Notice(c);
    EXPECT_EQ(c->HandleMessage(kEntityMsg_Notify, &notice, 0), 1);
}

TEST_F(CharCommandTest, EvacuatingSaysTheLineOfTheKindHidesTheCharacterAndAnswersAtOnce)
{
    // Type 7 shares the civilian's line, so a type without a line of its own still says something.
    const struct {
        int type;
        const char* sound;
    } cases[] = {
        {Char::kCharType_Hostage, "A2001"}, {Char::kCharType_Suspect, "A2002"}, {Char::kCharType_Civilian, "A2003"},
        {Char::kCharType_Officer, "A2004"}, {7, "A2003"},
    };
    // An invisible character answers and says nothing.
    Char* gone = MakeChar("gone", 20, Char::kCharType_Civilian, 0, "FH1");
    ASSERT_NE(gone, nullptr);
    gone->mVisible = 0;
    NotifyProperty goneNotice = Notice(gone);
    gone->ExecuteCommandString("evacuate", &goneNotice);
    EXPECT_EQ(Answer(), 0);
    // Checked before the loop, where the civilian's case starts this very sound.
    EXPECT_EQ(Playing("A2003"), 0);

    for (const auto& k : cases) {
        Char* c = MakeChar("evac" + std::to_string(k.type), 20, k.type, 0, "FH1");
        ASSERT_NE(c, nullptr);
        // Two cases share A2003, so an earlier playback may still be running. Waiting up to 50
        // ticks for silence makes the later count of 1 prove that this evacuation started the
        // sound.
        for (int i = 0; i < 50 && Playing(k.sound) > 0; ++i)
            Tick();
        ASSERT_EQ(Playing(k.sound), 0) << k.type;
        NotifyProperty notice = Notice(c);
        c->ExecuteCommandString("evacuate", &notice);
        EXPECT_EQ(c->mVisible.Get(), 0) << k.type;
        EXPECT_EQ(Answer(), 0) << k.type;
        EXPECT_EQ(Playing(k.sound), 1) << k.type;
        c->Remove();
    }
}

TEST_F(CharCommandTest, HidingPlaysThePlacesRecordsAndUnhidingStandsTheCharacterUp)
{
    Char* c = Host();
    ASSERT_NE(c, nullptr);
    NotifyProperty notice = Notice(c);
    c->ExecuteCommandString("hide desk", &notice);
    ASSERT_EQ(c->mState.Get(), 5);
    c->ExecuteCommandString("unhide", nullptr);
    EXPECT_STREQ(c->mStateMachine->GetStateName(), "hiding") << "the record's end stands it up";
    // Calls the handler for the record's end directly instead of waiting for the animation to play
    // out.
    c->HandleUnhideDone("");
    EXPECT_STREQ(c->mStateMachine->GetStateName(), "standing");
    EXPECT_EQ(c->mState.Get(), 0);
    EXPECT_EQ(c->mCollideActors.Get(), 1);
    EXPECT_STREQ(c->mHideLocation.Get(), "");

    c->ExecuteCommandString("hide desk", nullptr);
    // Being killed while hidden must also clear the hiding place, without an unhide in between.
    c->ExecuteCommandString("killed", nullptr);
    EXPECT_EQ(c->mState.Get(), 4);
    EXPECT_STREQ(c->mHideLocation.Get(), "");
    // Covers the whole test: the notice of the first "hide desk" is answered neither by hiding,
    // unhiding nor the kill.
    EXPECT_EQ(Answer(), kUnanswered);
}

// A kind whose hiding place has its hiding record but not the unhiding one.
TEST_F(CharCommandTest, APlaceWithoutItsUnhideRecordRefusesToHide)
{
    // Written before the character of this kind is made. The state table has a row for "hide", so
    // the refusal comes from the missing unhide record and not from a missing row.
    WriteSource("BG2_data.dat", "Animation\n{\n"
                                "StandIdle_0 StandIdle_0 full 0 10 (0,0,0,0,0,0,0,0,0) 0 0 0 0 0\n"
                                "BG2_hide_closet 0 full abs 70 (0,0,0,0,0,0,0,0,0) 0 0 0 0 0\n"
                                "}\nTransition\n{\ndefault default 0.2\n}\n"
                                "InventoryItems\n{\nNone 0 0 0 0 0 0 0 0 0 0 0 0\n}\n"
                                "StateTable\n{\n"
                                "standing hide PlayHide hiding\n"
                                "}\n");
    Char* c = MakeChar("closeted", 20, Char::kCharType_Suspect, 0, "BG2");
    ASSERT_NE(c, nullptr);
    // A recognisable old value shows that a refusal neither overwrites the location nor empties
    // it.
    c->mHideLocation.Set("before");
    NotifyProperty notice = Notice(c);
    c->ExecuteCommandString("hide closet", &notice);
    EXPECT_EQ(Answer(), -1);
    EXPECT_STREQ(c->mHideLocation.Get(), "before");
    EXPECT_EQ(c->mState.Get(), 0);
}

// Command lines as a client's "ent" brings them: every one returns, and the aim stays finite and
// within its limits.
TEST_F(CharCommandTest, MalformedCommandLinesFromAClientNeitherCrashNorHang)
{
    Char* c = Host("ent");
    ASSERT_NE(c, nullptr);
    // Read back from the character because Host adds a number to the name it is given.
    const std::string name = c->GetName();
    const std::string longWord(3000, 'x');
    // Builds "aim" followed by the numbers 0 to 99, far more words than the command takes.
    std::string manyWords = "aim";
    for (int i = 0; i < 100; ++i)
        manyWords += " " + std::to_string(i);
    // 1e999 is too large for a float or a double, while 1e30 and 1e38 still fit a float. The long
    // digit strings exceed 32 bits.
    std::vector<std::string> lines = {manyWords,          "aim 1e999 0",     "aim -nan 0",      "aim 0 -nan",
                                      "aim inf -inf",     "aim 1e30 0",      "aim -1e38 1e38",  "aimat 1e999 0 0",
                                      "aimat nan nan nan", "dialog -1 0",    "dialog 70000 0",  "dialog 0 -5",
                                      "dialog 99999999999 0", "setactions 99999999999999", "useitem 999999999999 x",
                                      "hide",             "moveto"};
    // Each of these lines holds two words of 3000 characters, so both the single word and the
    // whole line are very long.
    for (const char* word : {"aim", "aimat", "usegeneric", "useitem", "transitem", "moveto", "play", "dialog",
                             "hide", "setstate", "comply", "frob"})
        lines.push_back(std::string(word) + " " + longWord + " " + longWord);
    lines.push_back(longWord);
    for (const std::string& line : lines) {
        // Every line goes in twice, through the console's "ent" and straight to the character, so
        // both ways of parsing are exercised.
        Run(("ent " + name + " " + line).c_str());
        c->ExecuteCommandString(line.c_str(), nullptr);
        Tick();
        // Stops the test if the character is gone, since the checks below would then read through
        // a dangling pointer.
        ASSERT_EQ(FindEntity("FH1", name.c_str()), c) << line.substr(0, 40);
        EXPECT_TRUE(std::isfinite(c->mAimHeading.Get())) << line.substr(0, 40);
        EXPECT_LE(std::fabs(c->mAimHeading.Get()), kTwoPi) << line.substr(0, 40);
        EXPECT_LE(std::fabs(c->mAimPitch.Get()), Char::kAimPitchLimit) << line.substr(0, 40);
    }
    // Numeric messages without data: 0 is the first event index, and 64999 is the index of no
    // event.
    for (int msg : {0, 64999})
        c->HandleMessage(msg, nullptr, 0);
    EXPECT_EQ(FindEntity("FH1", name.c_str()), c);
}

}  // namespace
