#include "support/ScenarioHarness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

ScenarioHarness::ScenarioHarness()
{
    fs::copy(TROV_DEMO_DIR, mDir.Path(), fs::copy_options::recursive);
    fs::create_directories(mDir.Path() / "run");
}

std::string ScenarioHarness::ReadFile(const std::string& name) const
{
    std::ifstream file(Path(name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> ScenarioHarness::ReadLines(const std::string& name) const
{
    std::vector<std::string> lines;
    std::istringstream text(ReadFile(name));
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool ScenarioHarness::Exists(const std::string& name) const { return fs::exists(Path(name)); }

void ScenarioHarness::Remove(const std::string& name) const { fs::remove(Path(name)); }

std::string ScenarioHarness::GameCommand(const std::string& arguments, int timeLimit, const std::string& output) const
{
    return "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + Quoted(Path("run")) +
           " timeout -s KILL " + std::to_string(timeLimit) + " " + Quoted(TROV_GAME_EXE) + " " + arguments +
           " >/dev/null 2>" + output;
}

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

int ScenarioHarness::RunSecondCopy(const std::string& firstArguments, const std::string& secondArguments,
                                   int timeLimit) const
{
    return RunShell("( " + GameCommand(firstArguments, timeLimit, "first-stderr.txt") + " ) & sleep 1; " +
                    GameCommand(secondArguments, timeLimit, "stderr.txt") + "; echo $? > rc.txt; wait");
}
