// Bitmap text: a 40-line block drawn wrapped into a 600-pixel box, and the lines of 2,000
// characters measured, with "Hel_11pt_Blue" as makefonts draws it, on the fake display. Each
// reports the heap blocks one call takes (the target is none).

#include <benchmark/benchmark.h>

#include <string>

#include "HeapBlocks.h"
#include "engine/EngineGlobals.h"
#include "engine/BitmapSurface.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sprite.h"
#include "platform/FakePlatform.h"
#include "support/DirectorySource.h"
#include "support/EngineStub.h"
#include "support/TempDir.h"
#include "tools/lib/FontWriter.h"
#include "ui/Font.h"

namespace {

MessageResult Ignore(WindowHandle, uint32_t, WParam, LParam) { return 0; }

// A fake 800 x 600 display with the font loaded and a sprite surface to draw on. The globals point
// into this object while it lives, so only one may exist at a time.
struct TextScreen {
    TextScreen()
    {
        EngineGlobals::mObjectRegistry = &registry;
        EngineGlobals::mClientWidth = 800, EngineGlobals::mClientHeight = 600;
        EngineGlobals::mApplication = &engine;
        // The class has to be registered before a window is created under the same name.
        platform.windows.RegisterWindowClass(WindowClass{"FontBench", &Ignore, nullptr, 0});
        WindowCreateParams params;
        params.className = "FontBench";
        params.style = kWindowStyle_Popup;
        params.width = 800, params.height = 600;
        engine.Init(platform.windows.CreateAppWindow(params), nullptr);
        engine.SelectRasterizer(GEngine::kRasterizer_Primary);
        engine.SetVideoMode(800, 600, 0, 1);
        FontImage image;
        RasterizeFont(StyleOfFontName("Hel_11pt_Blue"), &image);
        // The font's bitmap must be on disk, and its folder in the engine's file system, before
        // the Font below is made by that name.
        dir.Write("Hel_11pt_Blue.bmp", EncodeBmp24(image.Paint()));
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(dir.Path()));
        engine.SetFileSystem(files);
        font = new Font("Hel_11pt_Blue");
        target = engine.GetSprite(engine.CreateSprite("text target", 800, 600))->GetSurface();
    }
    ~TextScreen()
    {
        // The font goes first, while the engine and registry are still reachable through the
        // globals. The globals are cleared next, before the members they point to are destroyed.
        delete font;
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mObjectRegistry = nullptr;
    }

    // Members are destroyed in reverse order, so the folder outlives the engine that reads from
    // it, and the registry outlives the engine too.
    TempDir dir;
    FakePlatform platform;
    ObjectRegistry registry;
    EngineStub engine;
    Font* font = nullptr;
    DDSurface* target = nullptr;
};

// Lines of words and a tabbed value, as a briefing page reads.
std::string Words(int characters)
{
    const std::string line = "Officer Petrov reached the lobby door\t42\n";
    std::string text;
    while (static_cast<int>(text.size()) < characters)
        text += line;
    text.resize(static_cast<size_t>(characters));
    return text;
}

void BM_DrawText40Lines(benchmark::State& state)
{
    TextScreen screen;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "A line of the block, one of forty\n";
    const WindowRect box{20, 0, 620, 600};
    long blocks = 0;
    for (auto _ : state) {
        // The counter only goes up, so a block freed again within the call still counts. The text
        // was built before the loop and stays out of the figure.
        const long before = HeapBlocks();
        benchmark::DoNotOptimize(screen.font->DrawText(text.c_str(), screen.target, {}, box, 0, 0));
        blocks += HeapBlocks() - before;
    }
    state.counters["heap blocks/call"] = double(blocks) / double(state.iterations());
}
BENCHMARK(BM_DrawText40Lines)->Unit(benchmark::kMicrosecond);

void BM_MeasureBlock2000(benchmark::State& state)
{
    TextScreen screen;
    const std::string text = Words(2000);
    const WindowRect box{20, 0, 620, 600};
    long blocks = 0;
    for (auto _ : state) {
        // Measures the same box width as the drawing benchmark, but needs no target surface.
        const long before = HeapBlocks();
        benchmark::DoNotOptimize(screen.font->MeasureBlock(text.c_str(), box, {}));
        blocks += HeapBlocks() - before;
    }
    state.counters["heap blocks/call"] = double(blocks) / double(state.iterations());
}
BENCHMARK(BM_MeasureBlock2000)->Unit(benchmark::kMicrosecond);

} // namespace
