/*
 * Runs the game through generated shell commands and hands their outcome back through files in the
 * working directory. Plain runs wrap the game in GameCommand, which adds a timed killer, and
 * RunShell reads the exit code from rc.txt. Runs in a virtual display instead assemble session.sh
 * from the shell fragments below, run it under xvfb-run and parse result.txt. The fragments share
 * shell variables such as pid, win and t0, so their order in the session matters.
 */
#include "support/ScenarioHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Keeps spaces and shell characters in a path literal. The text itself must hold no single quote,
// which would end the quoting early.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Asks the shell to look the name up; its exit status is 0 only when the name is found.
bool HaveTool(const char* name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A key-driven session runs inside the virtual display from the working directory: the game in
// the background with a real X window, then its window, the steps and the closing.
const char* const kKeySessionStart = R"SH(unset SDL_VIDEODRIVER
export XDG_RUNTIME_DIR="$PWD/run"
rm -f window.txt geometry.txt
)SH";

// "at" waits until $1 ms after the window appeared; "running" says whether the game still runs.
const char* const kKeySessionHelpers = R"SH(at() {
    left=$(( ($1 * 1000000 + t0 - $(date +%s%N)) / 1000000 ))
    if [ $left -gt 0 ]; then sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"; fi
}
# Moves the pointer to the window's point by screen coordinates and a step there and back: a warp
# into the window alone leaves SDL's global pointer state where it was.
moveto() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + $1)) $((Y + $2)) mousemove_relative 1 0 mousemove_relative -- -1 0 2>/dev/null
}
running() { [ -r /proc/$pid/stat ] && ! grep -q '^[0-9]* ([^)]*) Z' /proc/$pid/stat; }
# Waits up to 30 s for the mission to be in play; the steps after count from then.
awaitplay() {
    n=0
    while running && [ $n -lt 600 ] && ! grep -q '^Mission in play' stderr.txt 2>/dev/null; do
        sleep 0.05
        n=$((n + 1))
    done
    t0=$(date +%s%N)
}
)SH";

// Must come right after the line that starts the game in the background, because $! is read here
// as its process id. Sets t0, from which "at" counts, and win, which the later steps and "finish"
// use. Without a window in 30 s the game is killed and "nowindow" stands in for the usual result.
const char* const kKeySessionWindow = R"SH(pid=$!
if ! timeout 30 xdotool search --sync --name '^Trov3Demo$' >window.txt 2>/dev/null; then
    kill -KILL $pid
    wait $pid
    echo nowindow >result.txt
    exit 0
fi
t0=$(date +%s%N)
win=$(head -n 1 window.txt)
xdotool getwindowgeometry "$win" >geometry.txt
xdotool mousemove --window "$win" 400 300 windowfocus "$win" 2>/dev/null
)SH";

// Ends the run: $1 is 1 when the game is to be closed, $2 how many tenths of a second to wait
// for it to go. Writes "<exit code> <ms from SIGTERM to the end, -1 when not closed>" to
// result.txt.
const char* const kKeySessionEnd = R"SH(finish() {
    closing=-1
    start=
    if [ "$1" = 1 ] && running; then
        start=$(date +%s%N)
        kill -TERM $pid
    fi
    sleep 0.5
    xdotool mousemove --window "$win" 400 300 mousedown 1 2>/dev/null
    n=0
    while running && [ $n -lt "$2" ]; do
        sleep 0.1
        n=$((n + 1))
    done
    if running; then kill -KILL $pid; fi
    wait $pid
    rc=$?
    if [ -n "$start" ]; then closing=$(( ($(date +%s%N) - start) / 1000000 )); fi
    xdotool mouseup 1 2>/dev/null
    echo "$rc $closing" >result.txt
}
)SH";

// Hides the first copy's window, runs the second copy (the function "second") and waits up to
// 5 s for the window to be visible and focused again.
const char* const kSecondCopySession = R"SH(visible() {
    xdotool search --onlyvisible --name '^Trov3Demo$' 2>/dev/null | grep -qx "$win"
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]; }
n=0
while [ $n -lt 100 ] && [ ! -e ready.txt ]; do sleep 0.1; n=$((n + 1)); done
if [ -e ready.txt ]; then sleep 0.5; fi
xdotool windowunmap --sync "$win" 2>/dev/null
sleep 0.5
if ! visible && ! focused; then echo 1 >hidden.txt; else echo 0 >hidden.txt; fi
second >/dev/null 2>stderr.txt
echo $? >second-rc.txt
n=0
while [ $n -lt 50 ] && ! { visible && focused; }; do sleep 0.1; n=$((n + 1)); done
if visible; then echo 1 >shown.txt; else echo 0 >shown.txt; fi
if focused; then echo 1 >focused.txt; else echo 0 >focused.txt; fi
finish 1 150
)SH";

// The wait before the stop of a script run: the time limit, or, with playSettleMs of 0 or more,
// until the game says its mission is in play (at most the time limit) and playSettleMs after.
std::string Stopper(int timeLimit, const std::string& output, int playSettleMs)
{
    // A negative settle time means the marker is not looked for at all and the whole limit is
    // slept through.
    if (playSettleMs < 0)
        return "sleep " + std::to_string(timeLimit);
    // Polls 20 times a second, so a limit of 20 s makes 400 polls. Adding 1000 and dropping the
    // first digit pads the milliseconds to three places: 50 becomes 1050, then "050", and the
    // shell sleeps 0.050 s rather than 0.50 s.
    return "n=0; while [ $n -lt " + std::to_string(timeLimit * 20) + " ] && ! grep -q '^" +
           ScenarioHarness::kInPlayMarker + "' " + output + " 2>/dev/null; do sleep 0.05; n=$((n + 1)); done; sleep " +
           std::to_string(playSettleMs / 1000) + "." + std::to_string(1000 + playSettleMs % 1000).substr(1);
}

std::string XdotoolCommand(KeyAction action)
{
    // Press ends up as "key", which presses and releases. RunWithKeys deals with Capture,
    // MouseMove and AwaitPlay before it asks for a command.
    switch (action) {
    case KeyAction::Down: return "keydown";
    case KeyAction::Up: return "keyup";
    case KeyAction::Click: return "click";
    case KeyAction::Press:
    case KeyAction::Capture:
    case KeyAction::MouseMove:
    case KeyAction::AwaitPlay: break;
    }
    return "key";
}

} // namespace

// Converts the angles to whole pixels from the window's centre. A heading of 0.5 is 100 pixels and
// a pitch of -0.1 is -20, which gives the point "500 280".
KeyStep LookBy(int delayMs, double heading, double pitch)
{
    constexpr double kRadiansPerPixel = 0.005;
    const long dx = std::lround(heading / kRadiansPerPixel);
    const long dy = std::lround(pitch / kRadiansPerPixel);
    return {delayMs, std::to_string(400 + dx) + " " + std::to_string(300 + dy), KeyAction::MouseMove};
}

// The folders "run" and "tmp" are created up front because GameCommand names them as
// XDG_RUNTIME_DIR and TMPDIR, and the key-driven sessions use "run" as well.
ScenarioHarness::ScenarioHarness()
{
    fs::copy(TROV_DEMO_DIR, mDir.Path(), fs::copy_options::recursive);
    fs::create_directories(mDir.Path() / "run");
    fs::create_directories(mDir.Path() / "tmp");
}

std::string ScenarioHarness::ReadFile(const std::string& name) const
{
    // Binary mode keeps carriage returns, which ReadLines strips. A missing file leaves the stream
    // without content, so the result is "".
    std::ifstream file(Path(name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> ScenarioHarness::ReadLines(const std::string& name) const
{
    std::vector<std::string> lines;
    std::istringstream text(ReadFile(name));
    // Empty lines inside the file are kept, but a final line end adds none: "a\r\n\r\nb\r\n" gives
    // "a", "" and "b".
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool ScenarioHarness::Exists(const std::string& name) const { return fs::exists(Path(name)); }

void ScenarioHarness::Remove(const std::string& name) const { fs::remove(Path(name)); }

// A sound file to capture into wins over a chosen driver, and the dummy driver is used when
// neither is set.
std::string ScenarioHarness::AudioSettings() const
{
    if (!mSoundFile.empty())
        return "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + Quoted(Path(mSoundFile));
    return "SDL_AUDIODRIVER=" + (mAudioDriver.empty() ? std::string("dummy") : Quoted(mAudioDriver));
}

// Exported rather than put before one command, so that both copies started by a two-copy session
// inherit the settings.
std::string ScenarioHarness::AudioExports() const { return "export " + AudioSettings() + "\n"; }

std::string ScenarioHarness::GameCommand(const std::string& arguments, int timeLimit, const std::string& output,
                                         int playSettleMs) const
{
    // The shell stays the game's parent and waits for it, so a stopped game has closed its files
    // (and left the single-copy lock) before the next run starts; timeout(1) would not wait.
    std::string audio = AudioSettings();
    std::string runtime = mRuntimeDir.empty() ? Path("run") : mRuntimeDir;
    // The game and its killer both run in the background while the shell waits for the game. A
    // killed game gives 128 + 9 = 137, which is kStopped. The closing subshell makes the game's
    // code the status of the whole group, so a following "echo $?" can store it. The output name
    // is relative to the directory RunShell enters.
    return "{ SDL_VIDEODRIVER=offscreen " + audio + " XDG_RUNTIME_DIR=" + Quoted(runtime) +
           " TMPDIR=" + Quoted(Path("tmp")) + " " +
           Quoted(TROV_GAME_EXE) + " " + arguments + " >/dev/null 2>" + output +
           " & game=$!; ( " + Stopper(timeLimit, output, playSettleMs) + "; kill -KILL $game ) >/dev/null 2>&1 & killer=$!; " +
           "wait $game; rc=$?; kill $killer 2>/dev/null; (exit $rc); }";
}

// The result means something only when the command writes rc.txt. The display sessions do not, so
// their callers ignore it and read result.txt.
int ScenarioHarness::RunShell(const std::string& command) const
{
    std::string line = "cd " + Quoted(mDir.Path().string()) + " && { " + command + "; }";
    std::system(line.c_str());
    return std::atoi(ReadFile("rc.txt").c_str());
}

int ScenarioHarness::RunScript(const std::string& script, const std::string& extraArguments, int timeLimit) const
{
    WriteFile("scenario.con", script);
    return Run("-window -script scenario.con " + extraArguments, timeLimit);
}

int ScenarioHarness::Run(const std::string& arguments, int timeLimit) const
{
    return RunShell(GameCommand(arguments, timeLimit, "stderr.txt") + "; echo $? > rc.txt");
}

int ScenarioHarness::RunScriptUntilPlay(const std::string& script, const std::string& extraArguments, int settleMs,
                                        int timeLimit) const
{
    WriteFile("scenario.con", script);
    // Stopper searches this file for the marker. A line left by an earlier run could start the
    // settle time before the new game has emptied the file.
    Remove("stderr.txt");
    return RunShell(GameCommand("-window -script scenario.con " + extraArguments, timeLimit, "stderr.txt", settleMs) +
                    "; echo $? > rc.txt");
}

int ScenarioHarness::RunSecondCopy(const std::string& firstArguments, const std::string& secondArguments,
                                   int timeLimit) const
{
    // The first copy gets one second to start. The second copy's code is written to rc.txt before
    // the final wait, which holds the shell until the first copy has ended too. Each copy has its
    // own error file, so LastErrors gives the second one's.
    return RunShell("( " + GameCommand(firstArguments, timeLimit, "first-stderr.txt") + " ) & sleep 1; " +
                    GameCommand(secondArguments, timeLimit, "stderr.txt") + "; echo $? > rc.txt; wait");
}

// Checks the tools in turn and names the first one missing; "import" is the ImageMagick program
// that Capture steps use.
std::string ScenarioHarness::KeyRunsUnavailable()
{
    for (const char* tool : {"xvfb-run", "xdotool", "timeout", "import"})
        if (!HaveTool(tool))
            return std::string(tool) + " is not installed (scripts/deps.sh installs xvfb, xauth, xdotool and imagemagick)";
    return "";
}

KeyRun ScenarioHarness::RunScriptWithKeys(const std::string& script, const std::vector<KeyStep>& steps, int settleMs,
                                          const std::string& extraArguments, KeyRunEnd end) const
{
    WriteFile("scenario.con", script);
    return RunWithKeys("-window -script scenario.con " + extraArguments, steps, settleMs, end);
}

KeyRun ScenarioHarness::RunWithKeys(const std::string& arguments, const std::vector<KeyStep>& steps, int settleMs,
                                    KeyRunEnd end) const
{
    std::ostringstream session;
    // The functions are defined before the game starts, and the window fragment follows the launch
    // directly because it picks up the process id.
    session << kKeySessionStart << AudioExports() << kKeySessionHelpers << kKeySessionEnd << Quoted(TROV_GAME_EXE) << " " << arguments
            << " >/dev/null 2>stderr.txt &\n"
            << kKeySessionWindow;
    // The added spaces let "-map" match as a whole word at either end of the arguments, while a
    // longer option such as "-mapping" does not.
    if (!mStepsFromWindow && (" " + arguments + " ").find(" -map ") != std::string::npos)
        session << "awaitplay\n";
    int last = 0;
    for (const KeyStep& step : steps) {
        if (step.action == KeyAction::AwaitPlay) {
            session << "awaitplay\n";
            // awaitplay sets t0 anew, so the delays start again from 0.
            last = 0;
            continue;
        }
        // Times never run backwards: delays of 500, 200 and 300 all become "at 500", and the last
        // two return without sleeping.
        last = std::max(last, step.delayMs);
        session << "at " << last << "\n";
        // The BMP3 prefix sets the image format whatever the file is called. The key of a mouse
        // move stays unquoted on purpose, since "500 300" must reach moveto as two arguments.
        if (step.action == KeyAction::Capture)
            session << "import -window \"$win\" " << Quoted("BMP3:" + step.key) << " 2>/dev/null\n";
        else if (step.action == KeyAction::MouseMove)
            session << "moveto " << step.key << "\n";
        else
            session << "xdotool " << XdotoolCommand(step.action) << " " << Quoted(step.key) << " 2>/dev/null\n";
    }
    // finish counts in tenths of a second, so 15000 ms becomes 150.
    session << "at " << last + settleMs << "\nfinish " << (end == KeyRunEnd::Close ? 1 : 0) << " "
            << kKeyExitWaitMs / 100 << "\n";
    WriteFile("session.sh", session.str());

    // If the time limit kills the session before it writes a result, the file stays missing and
    // the run reports no window instead of the previous run's outcome.
    Remove("result.txt");
    // Runs side by side look for a free display from different numbers, so they rarely race.
    RunShell("timeout -s KILL " + std::to_string(mKeyRunTimeLimit) +
             " xvfb-run -a -n $((100 + $$ % 800)) -s '-screen 0 1024x768x24' sh session.sh >xvfb.txt 2>&1");

    KeyRun run;
    std::string result = ReadFile("result.txt");
    run.windowAppeared = !result.empty() && result != "nowindow\n";
    if (!run.windowAppeared)
        return run;
    std::istringstream fields(result);
    // The line "137 -1" means that the game was killed and no closing signal had been sent.
    fields >> run.exitCode >> run.closingMs;
    run.geometry = ReadFile("geometry.txt");
    return run;
}

SecondCopyRun ScenarioHarness::RunSecondCopyInDisplay(const std::string& firstArguments,
                                                      const std::string& secondArguments) const
{
    std::ostringstream session;
    // The second copy is wrapped in the function "second", so the session can define it early and
    // call it only after the first window is hidden.
    session << kKeySessionStart << AudioExports() << kKeySessionHelpers << kKeySessionEnd
            << "second() { " << Quoted(TROV_GAME_EXE) << " " << secondArguments << "; }\n"
            << Quoted(TROV_GAME_EXE) << " " << firstArguments << " >/dev/null 2>first-stderr.txt &\n"
            << kKeySessionWindow << kSecondCopySession;
    WriteFile("session.sh", session.str());
    // A leftover ready.txt would end the wait for the first copy's start-up at once, and the
    // others would pass for this run's results.
    for (const char* name : {"result.txt", "hidden.txt", "second-rc.txt", "shown.txt", "focused.txt", "ready.txt"})
        Remove(name);
    RunShell("timeout -s KILL " + std::to_string(mKeyRunTimeLimit) +
             " xvfb-run -a -n $((100 + $$ % 800)) -s '-screen 0 1024x768x24' sh session.sh >xvfb.txt 2>&1");

    SecondCopyRun run;
    std::string result = ReadFile("result.txt");
    run.windowAppeared = !result.empty() && result != "nowindow\n";
    if (!run.windowAppeared)
        return run;
    run.hiddenBefore = ReadFile("hidden.txt") == "1\n";
    // Checked for existence first, because the number read from a missing file would be 0, the
    // code of a successful exit.
    run.secondExitCode = Exists("second-rc.txt") ? std::atoi(ReadFile("second-rc.txt").c_str()) : -1;
    run.shownAfter = ReadFile("shown.txt") == "1\n";
    run.focusedAfter = ReadFile("focused.txt") == "1\n";
    return run;
}
