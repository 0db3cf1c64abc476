// The heap after each of 200 cycles of "single office" and "stop" in one run of the real program:
// the runner, the window, the OpenGL device and the console script, headless, in this process.
// After each stop it takes the engine allocator's bytes in use (every operator new) and the C
// heap's (mallinfo2: also SDL's, the driver's and the sound threads'), and reports them at cycles
// 1, 50 and 200 and the growth per cycle over the last 150.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/Memory.h"
#include "engine/Runner.h"
#include "game/GameApp.h"
#include "game/GameMain.h"
#include "platform/FakeInput.h"
#include "platform/Input.h"
#include "platform/ModuleResources.h"
#include "platform/VirtualKeys.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCycles = 200;
constexpr int kLateFrom = 50;

struct HeapSample {
    double engineBytes;
    double heapBytes;
};

std::vector<HeapSample> gSamples;
FakeInput gInput;

// The game application, sampling the heap when a stop has been handled.
class SampledGameApp : public GameApp {
public:
    using GameApp::GameApp;

    int HandleMessage(int code, void* data, int size) override
    {
        const int result = GameApp::HandleMessage(code, data, size);
        if (code == kAppEvent_MissionEnd) {
            gSamples.push_back({double(GetAllocatedBytes()), double(mallinfo2().uordblks)});
            // The exit screen that follows the script's "quit" ends at its first look at the keys.
            if (gSamples.size() == kCycles)
                gInput.SetKeyHeld(kVirtualKey_Escape, true);
        }
        return result;
    }
};

GEngine* CreateSampledGameApp(char** arguments, int count) { return new SampledGameApp(arguments, count); }

void BM_HeapOverStartStopCycles(benchmark::State& state)
{
    const fs::path work = fs::temp_directory_path() / ("trov3-cycles-bench-" + std::to_string(std::rand()));
    fs::remove_all(work);
    fs::copy(TROV_DEMO_DIR, work, fs::copy_options::recursive);
    {
        std::ofstream script(work / "cycles.con");
        for (int i = 0; i < kCycles; ++i)
            script << "single office\nstop\n";
        script << "quit\n";
    }
    const fs::path previous = fs::current_path();
    fs::current_path(work);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetStringResource(GameApp::kTitleId, "Trov3Demo");
    InputSystem* realInput = SetInput(&gInput);
    for (auto _ : state) {
        gSamples.clear();
        const char* commandLine = "-window -script cycles.con";
        ReadEntrySwitches(commandLine);
        RunApplication(nullptr, nullptr, commandLine, 0, &CreateSampledGameApp, 0, 0, GameApp::kTitleId,
                       GameApp::kIconId, GameApp::kWindowClassName);
    }
    SetInput(realInput);
    fs::current_path(previous);
    fs::remove_all(work);
    if (gSamples.size() != kCycles) {
        state.SkipWithError("the script did not run its cycles");
        return;
    }
    auto report = [&](const char* name, double HeapSample::*bytes) {
        const std::string prefix = name;
        state.counters[prefix + "_cycle1"] = gSamples[0].*bytes;
        state.counters[prefix + "_cycle50"] = gSamples[kLateFrom - 1].*bytes;
        state.counters[prefix + "_cycle200"] = gSamples[kCycles - 1].*bytes;
        state.counters[prefix + "_perLateCycle"] =
            (gSamples[kCycles - 1].*bytes - gSamples[kLateFrom - 1].*bytes) / (kCycles - kLateFrom);
    };
    report("engine", &HeapSample::engineBytes);
    report("heap", &HeapSample::heapBytes);
}
BENCHMARK(BM_HeapOverStartStopCycles)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
