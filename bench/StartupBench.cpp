// Start-up time of the real game on a copy of the demo directory, headless: from launch until the
// script of "-script" runs (its "quit" ends the loop after the first tick), measured as the time
// until the script's output file exists. The exit screen that follows is not part of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

void BM_StartupToFirstTick(benchmark::State& state)
{
    fs::path dir = fs::temp_directory_path() / ("trov3-startup-bench-" + std::to_string(std::rand()));
    fs::remove_all(dir);
    fs::copy(TROV_DEMO_DIR, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "run");
    std::ofstream(dir / "bench.con") << "savecon started.txt\nquit\n";
    for (auto _ : state) {
        fs::remove(dir / "started.txt");
        std::string command = "cd '" + dir.string() +
                              "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=run "
                              "timeout -s KILL 3 '" TROV_GAME_EXE "' -window -script bench.con >/dev/null 2>&1 &";
        auto start = std::chrono::steady_clock::now();
        std::system(command.c_str());
        while (!fs::exists(dir / "started.txt") && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(elapsed.count());
        std::this_thread::sleep_for(std::chrono::milliseconds(3100));  // the copy ends; the lock is free
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstTick)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
