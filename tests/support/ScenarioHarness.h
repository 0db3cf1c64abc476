#pragma once

#include <string>
#include <vector>

#include "support/TempDir.h"

// Runs the real game headless on a private copy of the demo directory: the copy lives in a
// temporary directory with its own runtime directory (so copies run in parallel), the game gets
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
    // Starts one copy with the first arguments, and once it runs a second copy with the second;
    // returns the second copy's exit code (the first is stopped at the time limit).
    int RunSecondCopy(const std::string& firstArguments, const std::string& secondArguments,
                      int timeLimit = kScriptTimeLimit) const;

    // What the last run wrote to standard error.
    std::string LastErrors() const { return ReadFile("stderr.txt"); }

private:
    std::string GameCommand(const std::string& arguments, int timeLimit, const std::string& output) const;
    int RunShell(const std::string& command) const;

    TempDir mDir;
};
