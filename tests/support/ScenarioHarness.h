#pragma once

#include <string>
#include <vector>

#include "support/TempDir.h"

// What a step of a key-driven run does with its key. Capture writes the window's own pixels, as
// the window system shows them, to the file named in place of the key (a 24-bit BMP file).
// MouseMove moves the pointer to the window's point given in place of the key ("300 200"); Click
// clicks the mouse button numbered in place of the key ("1" the left).
// AwaitPlay waits (the key is ignored) until the game says its mission is in play; the steps after
// it count their delays from then.
enum class KeyAction { Press, Down, Up, Capture, MouseMove, Click, AwaitPlay };

// One step of a key-driven run: delayMs after the game's window appeared, the key (an xdotool key
// name: "F1", "a", "Return", "space", "Escape") is pressed and released, only pressed or only
// released. A key held down past the display's repeat delay (660 ms) repeats until released.
// Steps run in list order; a step whose delay is below the one before it runs right after it.
struct KeyStep {
    int delayMs;
    std::string key;
    KeyAction action = KeyAction::Press;
};

// A mouse move that turns the player's look through the player view by the angles in radians at
// its default scale (the heading grows with the way right, the pitch with the way down): the
// pointer goes that far from the centre of the game's 800 x 600 window, where the view puts it
// back every frame.
KeyStep LookBy(int delayMs, double heading, double pitch);

// How a key-driven run ends: the harness closes the game (SIGTERM, the close message), or the
// steps make it quit by itself (a key bound to "quit").
enum class KeyRunEnd { Close, Quit };

// What a key-driven run saw.
struct KeyRun {
    // False when no window titled "Trov3Demo" appeared; then nothing else was done.
    bool windowAppeared = false;
    // The game's exit code; ScenarioHarness::kStopped when it had to be killed.
    int exitCode = -1;
    // Milliseconds from the closing SIGTERM to the end of the game; -1 when it was not closed.
    long closingMs = -1;
    // The window's geometry as "xdotool getwindowgeometry" prints it.
    std::string geometry;
};

// What a second copy in a virtual display did to the first copy's window.
struct SecondCopyRun {
    bool windowAppeared = false;
    bool hiddenBefore = false;     // the first copy's window was off the screen and had no focus
    int secondExitCode = -1;
    bool shownAfter = false;       // the window was on the screen again
    bool focusedAfter = false;     // and had the keyboard focus
};

// Runs the real game headless on a private copy of the demo directory: the copy lives in a
// temporary directory with its own runtime and temporary folders (so copies run in parallel,
// whatever else runs on the machine), the game gets
// "-window -script <file>" and the test reads what the script wrote. A run that reaches the exit
// screen is stopped after the time limit, since headless nobody presses the key it waits for.
class ScenarioHarness {
public:
    // The exit code of a run stopped at the time limit.
    static constexpr int kStopped = 137;
    static constexpr int kScriptTimeLimit = 5;

    ScenarioHarness();

    // The path of a file in the working directory.
    std::string Path(const std::string& name) const { return mDir / name; }
    void WriteFile(const std::string& name, const std::string& text) const { mDir.Write(name, text); }
    // The whole file, "" when it is missing.
    std::string ReadFile(const std::string& name) const;
    // The file's lines without their line ends.
    std::vector<std::string> ReadLines(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void Remove(const std::string& name) const;

    // Writes the script as "scenario.con" and runs the game with it (and the extra arguments)
    // until it ends or the time limit passes. Returns the exit code, kStopped when stopped.
    int RunScript(const std::string& script, const std::string& extraArguments = "",
                  int timeLimit = kScriptTimeLimit) const;
    // Runs the game with exactly these arguments; returns the exit code as RunScript.
    int Run(const std::string& arguments, int timeLimit = kScriptTimeLimit) const;
    // As RunScript, but the game is stopped (kStopped) settleMs after it says its mission is in
    // play ("Mission in play: <map>" on standard error), or at the time limit, whichever is first.
    int RunScriptUntilPlay(const std::string& script, const std::string& extraArguments, int settleMs = 0,
                           int timeLimit = kPlayTimeLimit) const;
    static constexpr int kPlayTimeLimit = 20;
    // What the game says on standard error when its mission is in play.
    static constexpr const char* kInPlayMarker = "Mission in play";
    // Starts one copy with the first arguments, and once it runs a second copy with the second;
    // returns the second copy's exit code (the first is stopped at the time limit).
    int RunSecondCopy(const std::string& firstArguments, const std::string& secondArguments,
                      int timeLimit = kScriptTimeLimit) const;

    // Key-driven runs: the real game in a virtual X display (xvfb-run), keys pressed by xdotool.
    // The time after the last step before the harness closes the game.
    static constexpr int kKeySettleMs = 1000;
    // How long the end of a key-driven run waits for the game to go.
    static constexpr int kKeyExitWaitMs = 15000;
    // The limit of a whole key-driven run, after which the game is killed.
    static constexpr int kKeyRunTimeLimit = 60;

    // Key-driven runs given "-map" wait for the mission to be in play before their first step,
    // so the steps' delays count from then; this makes them count from the window again.
    void TimeStepsFromWindow() { mStepsFromWindow = true; }
    // Key-driven runs from here on are killed after this many seconds in place of
    // kKeyRunTimeLimit, for runs that play a whole mission.
    void LimitKeyRunsTo(int seconds) { mKeyRunTimeLimit = seconds; }

    // "" when key-driven runs can run here; otherwise the reason (a missing tool) to skip with.
    static std::string KeyRunsUnavailable();
    // Writes the script as "scenario.con" and runs the game with "-window -script scenario.con"
    // (and the extra arguments) in a virtual display: waits for its window, carries out the steps
    // at their times, and settleMs after the last step ends the run. With KeyRunEnd::Close a game
    // that still runs gets SIGTERM; either way the left mouse button is then held over the window,
    // so the exit screen ends after its minimum time. A game still running kKeyExitWaitMs later
    // is killed (exit code kStopped).
    KeyRun RunScriptWithKeys(const std::string& script, const std::vector<KeyStep>& steps,
                             int settleMs = kKeySettleMs, const std::string& extraArguments = "",
                             KeyRunEnd end = KeyRunEnd::Close) const;
    // The same with exactly these arguments.
    KeyRun RunWithKeys(const std::string& arguments, const std::vector<KeyStep>& steps,
                       int settleMs = kKeySettleMs, KeyRunEnd end = KeyRunEnd::Close) const;

    // A second copy started in a virtual display while the first copy's window is hidden (unmapped
    // from outside, as a minimised window is gone from the screen). The first copy runs with the
    // first arguments and is closed at the end as in a key-driven run. When the first copy writes
    // "ready.txt" at the end of its start-up (a script's "savecon ready.txt"), the window is hidden
    // only after that, once the window messages of its start have been handled.
    SecondCopyRun RunSecondCopyInDisplay(const std::string& firstArguments, const std::string& secondArguments) const;

    // What the last run wrote to standard error.
    std::string LastErrors() const { return ReadFile("stderr.txt"); }

    // Script and key-driven runs from here on write what would be heard into the file of the
    // working directory (SDL's disk audio driver: 16-bit stereo frames at 22050 Hz).
    void CaptureSound(const std::string& name) { mSoundFile = name; }
    // Runs from here on that capture no sound ask SDL for this audio driver in place of the
    // dummy one (a driver that cannot start leaves the game without sound).
    void UseAudioDriver(const std::string& driver) { mAudioDriver = driver; }

    // Script runs from here on get this folder as XDG_RUNTIME_DIR in place of their own.
    void UseRuntimeDirectory(const std::string& path) { mRuntimeDir = path; }

private:
    // The audio driver's variables ("NAME=value ..."), and the same as a shell's export line.
    std::string AudioSettings() const;
    std::string AudioExports() const;
    std::string GameCommand(const std::string& arguments, int timeLimit, const std::string& output,
                            int playSettleMs = -1) const;
    int RunShell(const std::string& command) const;

    TempDir mDir;
    std::string mSoundFile;
    std::string mAudioDriver;
    std::string mRuntimeDir;
    bool mStepsFromWindow = false;
    int mKeyRunTimeLimit = kKeyRunTimeLimit;
};
