/*
 * Times two lightmap jobs on the office scene: a run of the builder, and rebuilding the polygons
 * one light reaches after it is toggled. Both copy a scene file into a temporary folder and
 * publish a file list through EngineGlobals::mFileManagers before opening the scene by name. The
 * scene stays locked while it is worked on and is unlocked before it is deleted.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/ColourFormat.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "support/TempDir.h"
#include "world/LightmapBuilder.h"
#include "world/LightmapRecord.h"
#include "world/Scene.h"
#include "world/SceneLight.h"

namespace {

namespace fs = std::filesystem;

class QuietHost : public LightmapBuildHost {
public:
    void ShowProgress(const char*) override {}
    int EscapePressed() override { return 0; }
    int Ask(const char*, const char*) override { return 0; }
    void Tell(const char*, const char*) override {}
    void Finish() override {}
};

// A directory the scenes are found in and saved to, also the working directory for the scene's
// temporary copy of its lightmap section.
struct SceneFolder {
    TempDir dir;
    // Initialised before the constructor body changes directory, so it holds the directory to
    // return to.
    fs::path previous = fs::current_path();

    SceneFolder() { fs::current_path(dir.Path()); }
    ~SceneFolder()
    {
        // Leaves the temporary folder before the dir member is destroyed, which happens after this
        // body.
        fs::current_path(previous);
        EngineGlobals::mFileManagers = nullptr;
        delete mFiles;
    }
    void Use(const char* source)
    {
        // Each build iteration calls this again with the same target name, so the copy must
        // replace the scene left by the last one.
        fs::copy_file(source, dir.Path() / "office.scn", fs::copy_options::overwrite_existing);
        auto* files = new FileManagerList;
        auto* scan = new DirFileManager;
        NameSet seen, duplicates;
        scan->Scan(dir.Path().string().c_str(), seen, duplicates);
        files->Add(scan);
        // The global moves to the new list before the old one is deleted, so it never points at a
        // freed list. On the first call mFiles is null and the delete does nothing.
        EngineGlobals::mFileManagers = files;
        delete mFiles;
        mFiles = files;
    }
    FileManagerList* mFiles = nullptr;
};

// The builder over the demo map as the compiler wrote it: texel samples (probe traces) per second.
void BM_BuildDemoLightmaps(benchmark::State& state)
{
    SceneFolder folder;
    uint64_t samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        folder.Use(TROV_BINARY_DIR "/scenes/office.scn");
        auto* scene = new Scene("office");
        scene->Lock();
        QuietHost host;
        auto* builder = new LightmapBuilder(&host);
        state.ResumeTiming();
        builder->CreateLightmaps(scene, int(state.range(0)));
        state.PauseTiming();
        // Read before the builder is deleted, and summed over all iterations because the rate
        // divides the total by the measured time.
        samples += builder->GetSampleCount();
        delete builder;
        scene->Unlock();
        delete scene;
        state.ResumeTiming();
    }
    state.counters["samples/s"] = benchmark::Counter(double(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildDemoLightmaps)->Arg(0)->Arg(1)->ArgNames({"full"})->Unit(benchmark::kMillisecond);

// Recomposing what the lobby lamp lights after it is switched, on the baked demo scene.
void BM_ComposeAfterLampSwitch(benchmark::State& state)
{
    EngineGlobals::mScreenMasks = kMasks565;
    SceneFolder folder;
    folder.Use(TROV_DEMO_DIR "/data/office.scn");
    auto* scene = new Scene("office");
    scene->Lock();
    SceneLight* lamp = scene->GetLight(0);
    uint64_t texels = 0;
    int on = 0;
    for (auto _ : state) {
        lamp->SetEnabled(on);
        // The first pass switches the lamp off and later ones alternate, so consecutive passes ask
        // for opposite states.
        on = !on;
        for (int i = 0; i < lamp->GetLightmapRecordCount(); ++i) {
            LightmapRecord* record = lamp->GetLightmapRecord(i);
            record->mSolid->RebuildPolygonLightmap(*record->mPolygon);
            // The cast makes the product 64 bits wide; a 16 by 8 lightmap adds 128.
            texels += uint64_t(record->mPolygon->lightmapWidth) * record->mPolygon->lightmapHeight;
        }
    }
    state.counters["texels/s"] = benchmark::Counter(double(texels), benchmark::Counter::kIsRate);
    scene->Unlock();
    delete scene;
}
BENCHMARK(BM_ComposeAfterLampSwitch)->Unit(benchmark::kMicrosecond);

} // namespace
