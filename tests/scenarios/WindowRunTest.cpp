// Runs the real game in a virtual X display: its window opens with its title and client size,
// the frame loop runs until the window is asked to close (SIGTERM arrives as the close message),
// the exit screen holds for its minimum time and ends early on a held mouse button, and the game
// ends with code 0.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool HaveTool(const char* name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The session inside the virtual display: start the game, wait for its window, let it run, send
// SIGTERM, hold the left mouse button over the window during the exit screen, and write
// "<exit code> <ms from SIGTERM to exit>" to result.txt.
const char* const kSessionScript = R"SH(#!/bin/sh
out="$1"
cd "$2" || exit 0
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# A runtime directory of its own, so a copy of the game running elsewhere does not hold its
# single-instance lock.
mkdir -p -m 700 "$out/runtime"
export XDG_RUNTIME_DIR="$out/runtime"
"$3" -window 2>"$out/stderr.txt" &
pid=$!
if ! timeout 30 xdotool search --sync --name '^Trov3Demo$' >"$out/window.txt" 2>/dev/null; then
    kill -KILL $pid
    echo nowindow >"$out/result.txt"
    exit 0
fi
xdotool getwindowgeometry "$(head -n 1 "$out/window.txt")" >"$out/geometry.txt"
sleep 1
start=$(date +%s%N)
kill -TERM $pid
sleep 0.5
xdotool mousemove 512 384 mousedown 1
wait $pid
rc=$?
end=$(date +%s%N)
xdotool mouseup 1
echo "$rc $(( (end - start) / 1000000 ))" >"$out/result.txt"
)SH";

TEST(WindowRunTest, WindowOpensRunsAndClosesThroughTheExitScreen)
{
    for (const char* tool : {"xvfb-run", "xdotool", "timeout"})
        if (!HaveTool(tool))
            GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs xvfb, xauth and xdotool)";

    fs::path out = fs::path(TROV_BINARY_DIR) / "scenario-output" / "WindowRun";
    fs::remove_all(out);
    fs::create_directories(out);
    fs::path script = out / "session.sh";
    std::ofstream(script) << kSessionScript;

    std::string command = "timeout 120 xvfb-run -a -s \"-screen 0 1024x768x24\" sh '" + script.string() + "' '" +
                          out.string() + "' '" TROV_DEMO_DIR "' '" TROV_GAME_EXE "' >'" + (out / "xvfb.txt").string() +
                          "' 2>&1";
    std::system(command.c_str());

    std::string result = ReadFile(out / "result.txt");
    ASSERT_FALSE(result.empty()) << "the session did not finish; see " << out;
    ASSERT_NE(result, "nowindow\n") << "no window titled Trov3Demo appeared; game errors:\n"
                                    << ReadFile(out / "stderr.txt");

    std::string geometry = ReadFile(out / "geometry.txt");
    // The game asks for a client area of 800 x 600.
    EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;

    std::istringstream fields(result);
    int exitCode = -1;
    long closingMs = -1;
    fields >> exitCode >> closingMs;
    EXPECT_EQ(exitCode, 0) << ReadFile(out / "stderr.txt");
    EXPECT_GE(closingMs, 5000) << "the exit screen ended before its minimum time";
}

} // namespace
