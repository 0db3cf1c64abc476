/*
 * Runs script entities on the fixture's map and checks what they do by what reaches a recording
 * entity. A test writes a program to a .dat file, spawns a script that loads it, starts it, then
 * moves time on either with Tick(), which runs the whole game, or with Update() on the script
 * alone. The recorder collects the commands it receives until Seen() takes them away, and state
 * changes and errors are read from the script's state, its pending slots and the trace log. The
 * file has to exist before the script is spawned, since loading happens while the entity is being
 * made.
 */
#include "entities/MapLogicFixture.h"

#include <fstream>

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "entities/Door.h"
#include "entities/Script.h"
#include "support/FatalCapture.h"
#include "support/TempDir.h"

namespace {

using S = script::ScriptState;
using Commands = std::vector<std::string>;

class ScriptTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        witness = MakeRecorder("witness");
        ASSERT_NE(witness, nullptr);
    }
    // The script entity `name` with the program lines (in a "Script" section of "<name>.dat"),
    // started.
    script* Program(const std::string& name, const std::vector<std::string>& lines, bool start = true)
    {
        // The comment, the section name and the brace stand before the program, yet messages count
        // from the first program line: LineFormats expects "Line: 1" for it.
        std::string text = "// the test's program\nScript\n{\n";
        for (const std::string& line : lines)
            text += line + "\n";
        text += "}\n";
        WriteSource(name + ".dat", text);
        auto* s = Make<script>("script", {"TargetName=" + name});
        // A null script is passed on for the caller to deal with. With start false the program is
        // loaded but not run.
        if (s && start)
            s->ExecuteCommandString("start", nullptr);
        return s;
    }
    // Swapping with an empty list drains the recorder, so a call returns what arrived since the
    // previous call. A bare Seen() serves to drop commands a test is not interested in.
    Commands Seen()
    {
        Commands seen;
        seen.swap(witness->mCommands);
        return seen;
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    CommandRecorder* witness = nullptr;
};

// A tick is 0.1 s. The first one sends the command, and 49 more bring the clock to 4.9 s after it,
// still short of the 5 s time-out.
TEST_F(ScriptTest, WaitsFiveSecondsOnTheDoorThenGoesOnInTheSameUpdate)
{
    door* d = AsDoor(FindEntity("door", "door1"));
    ASSERT_NE(d, nullptr);
    script* s = Program("s_door", {"cmd door1 open() wait 5", "cmd witness killed", "stop"});
    EXPECT_TRUE(Traced("Running"));
    Tick();
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Opening);
    EXPECT_EQ(s->GetState(), S::kScriptState_Waiting);
    EXPECT_EQ(s->GetPending(0).mCount, 1);
    Ticks(49);
    EXPECT_TRUE(Seen().empty()) << "the door never reports, so the time-out ends the wait";
    EXPECT_EQ(s->GetState(), S::kScriptState_Waiting);
    // These two ticks reach 5.1 s. The state must still be Running: had "killed" gone out on the
    // first of them, the second would have run "stop" already.
    Ticks(2);
    EXPECT_EQ(Seen(), Commands{"killed"});
    EXPECT_EQ(s->GetState(), S::kScriptState_Running);
    EXPECT_EQ(s->GetPending(0).mCount, 0);
    Tick();
    EXPECT_EQ(s->GetState(), S::kScriptState_Stopped);
    EXPECT_TRUE(Traced("Stopped"));
}

TEST_F(ScriptTest, LineFormats)
{
    // 292 characters is the longest parameter text accepted here; one more turns the whole line
    // into a format error.
    const std::string longParams(292, 'x');
    const std::string tooLong(293, 'x');
    struct Case {
        std::string line;
        Commands witnessed;
        std::vector<std::string> traces;
        // True where the line leaves a record in slot 0 after its update, as "nowait" does.
        bool pending = false;
    };
    const std::string format = script::kCmdFormat;
    // Commands match in any case, a comma separates as well as spaces, and an unknown word after
    // the parentheses is ignored. A "wait" needs both the parentheses and a time other than 0.
    // "stopnow" stops the script, so the keyword is matched as a prefix.
    const Case cases[] = {
        {"cmd witness killed", {"killed"}, {}},
        {"CMD   witness,killed", {"killed"}, {}},
        {"cmd witness dialog(2 3)", {"dialog 2 3"}, {}},
        {"cmd witness dialog()", {"dialog"}, {}},
        {"cmd witness killed() later 5", {"killed"}, {}},
        {"cmd witness killed() nowait 5", {"killed"}, {}, true},
        {"cmd witness killed wait 5", {}, {"Line: 1: Invalid CMD format: 'witness killed wait 5'", format}},
        {"cmd witness killed() wait", {}, {"Line: 1: Invalid CMD format: 'witness killed() wait'", format}},
        {"cmd witness killed() wait 0", {}, {"Line: 1: Invalid CMD format: 'witness killed() wait 0'", format}},
        {"cmd witness killed(", {}, {"Line: 1: Invalid CMD format: 'witness killed('", format}},
        {"cmd witness", {}, {"Line: 1: Invalid CMD format: 'witness'", format}},
        {"cmd nobody open", {}, {"Line: 1: CMD: Entity 'nobody' not found"}},
        {"cmd witness dialog(" + longParams + ")", {"dialog " + longParams}, {}},
        {"cmd witness dialog(" + tooLong + ")", {}, {"Line: 1: Invalid CMD format: 'witness dialog(" + tooLong + ")'", format}},
        {"frobnicate now", {}, {"Line: 1: Ignoring invalid command 'frobnicate now'"}},
        {"stopnow", {}, {"Stopped"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        // The counter gives each case its own entity and .dat file, because the earlier scripts
        // are not removed.
        script* s = Program("s_line" + std::to_string(++n), {c.line, "sleep 100"});
        // Clearing comes after Program(), so traces from spawning and starting cannot satisfy a
        // case.
        sTraces.clear();
        s->Update(0.1f);
        EXPECT_EQ(Seen(), c.witnessed);
        for (const std::string& trace : c.traces)
            EXPECT_TRUE(Traced(trace)) << trace;
        EXPECT_EQ(s->GetPending(0).mCount, c.pending ? 1 : 0);
    }
}

TEST_F(ScriptTest, GotoJumpsAndTheEndStops)
{
    script* s = Program("s_goto", {"cmd witness killed", "goto 4", "cmd witness downed", "cmd witness moveto(a)",
                                   "goto -4"});
    for (int i = 0; i < 9; ++i)
        s->Update(0.1f);
    EXPECT_EQ(Seen(), (Commands{"killed", "moveto a", "killed", "moveto a", "killed"}));
    script* zero = Program("s_goto0", {"cmd witness killed", "goto 0"});
    script* word = Program("s_gotox", {"cmd witness killed", "goto here"});
    for (int i = 0; i < 3; ++i) {
        zero->Update(0.1f);
        word->Update(0.1f);
    }
    EXPECT_EQ(Seen(), (Commands{"killed", "killed", "killed", "killed"}));
    script* shortOne = Program("s_end", {"cmd witness killed"});
    shortOne->Update(0.1f);
    shortOne->Update(0.1f);
    EXPECT_EQ(shortOne->GetState(), S::kScriptState_Stopped) << "past the end";
}

TEST_F(ScriptTest, TwoNowaitsMakeOneRecordAndTheWaitEndsAtTheLaterDeadline)
{
    script* s = Program("s_two", {"cmd witness killed() nowait 2", "cmd witness downed() nowait 3", "wait witness",
                                  "cmd witness moveto(done)"});
    // The deadlines are 2 s after tick 1 and 3 s after tick 2; the third tick starts the wait.
    // Both commands went to one entity, so they share slot 0 with a count of 2.
    Ticks(3);
    EXPECT_EQ(s->GetPending(0).mCount, 2);
    EXPECT_EQ(s->GetPending(1).mCount, 0);
    EXPECT_EQ(s->GetState(), S::kScriptState_Waiting);
    Seen();
    // This ends at tick 31, 2.9 s after the second command. The first deadline has long passed
    // without ending the wait.
    Ticks(28);
    EXPECT_TRUE(Seen().empty());
    Ticks(2);
    EXPECT_EQ(Seen(), Commands{"moveto done"});

    // An entity that does not know the command answers at once: the wait ends with the notice.
    script* quick = Program("s_quick", {"cmd witness frob() wait 5", "cmd witness killed"});
    // Three ticks are far less than the 5 s time-out, so it is the notice that lets "killed"
    // through.
    Ticks(3);
    EXPECT_EQ(Seen(), Commands{"killed"});
    EXPECT_EQ(quick->GetPending(0).mCount, 0);

    // "wait" with nothing pending: Waiting for one update.
    script* idle = Program("s_idle", {"wait", "cmd witness killed"});
    idle->Update(0.1f);
    EXPECT_EQ(idle->GetState(), S::kScriptState_Waiting);
    idle->Update(0.1f);
    EXPECT_EQ(Seen(), Commands{"killed"});
}

TEST_F(ScriptTest, TheTwentyFirstEntityIsNotRecorded)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 21; ++i) {
        MakeChar("c" + std::to_string(i), 40 + i, 2);
        lines.push_back("cmd c" + std::to_string(i) + " killed() nowait 10");
    }
    lines.push_back("wait c21");
    lines.push_back("cmd witness killed");
    script* s = Program("s_many", lines);
    // One update for each of the 21 commands; the last finds every slot taken and leaves a trace
    // instead of a record.
    for (int i = 0; i < 21; ++i)
        s->Update(0.1f);
    EXPECT_TRUE(Traced("Max pending notifies exceeded, unable to notify when 'c21' finishes"));
    for (int i = 0; i < script::kMaxPending; ++i)
        EXPECT_EQ(s->GetPending(i).mCount, 1);
    s->Update(0.1f);
    EXPECT_EQ(s->GetState(), S::kScriptState_Waiting);
    s->Update(0.1f);
    EXPECT_EQ(Seen(), Commands{"killed"}) << "a wait for an unrecorded entity does not wait";
}

TEST_F(ScriptTest, PauseWhileSleepingAndNoticesThatRunALine)
{
    script* s = Program("s_sleep", {"sleep 1", "cmd witness killed"});
    Tick();
    EXPECT_EQ(s->GetState(), S::kScriptState_Sleeping);
    s->ExecuteCommandString("pause", nullptr);
    EXPECT_EQ(s->GetState(), S::kScriptState_Paused);
    // 1.5 s passes while paused, more than the 1 s sleep. Resume still returns to Sleeping, and
    // the wake-up then takes an update of its own before the next line runs.
    Ticks(15);
    s->ExecuteCommandString("resume", nullptr);
    EXPECT_EQ(s->GetState(), S::kScriptState_Sleeping);
    Tick();
    EXPECT_EQ(s->GetState(), S::kScriptState_Running) << "wakes at the next update";
    EXPECT_TRUE(Seen().empty());
    Tick();
    EXPECT_EQ(Seen(), Commands{"killed"});
    s->ExecuteCommandString("resume", nullptr);  // not paused: nothing
    EXPECT_EQ(s->GetState(), S::kScriptState_Running);

    script* n = Program("s_notice", {"cmd witness frob() nowait 5", "cmd witness killed", "cmd witness downed",
                                     "cmd witness moveto(x)"});
    Tick();
    Tick();  // the notice runs one line, the tick's update the next
    EXPECT_EQ(Seen(), (Commands{"killed", "downed"}));
    n->ExecuteCommandString("stop", nullptr);
    Tick();
    EXPECT_TRUE(Seen().empty());
}

TEST_F(ScriptTest, AMissingProgramIsFatal)
{
    EXPECT_EQ(CaptureFatal([&] { Make<script>("script", {"TargetName=s_missing"}); }), "Error opening s_missing.dat");
    // Here the file opens, so the failure comes from the search for the section.
    WriteSource("s_nosection.dat", "Other\n{\ncmd a b\n}\n");
    EXPECT_EQ(CaptureFatal([&] { Make<script>("script", {"TargetName=s_nosection"}); }), "Section 'Script' not found");
}

}  // namespace
