// The display's hot paths: a colour-keyed 256 x 256 blit between memory surfaces, and presenting
// an 800 x 600 back buffer to the window (headless: SDL's offscreen driver, OpenGL on llvmpipe).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/Display.h"
#include "platform/FakeDisplay.h"
#include "platform/WindowSystem.h"

namespace {

// Passes each message on to the default handling; the window is only there to be drawn to.
MessageResult Ignore(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return GetWindowSystem().DefaultWindowProcedure(window, message, wParam, lParam);
}

// The caller owns the returned surface and has to release it.
DisplaySurface* Offscreen(DisplayObject* object, int width, int height)
{
    SurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    DisplaySurface* surface = nullptr;
    object->CreateSurface(desc, &surface);
    return surface;
}

void KeyedBlit256(benchmark::State& state)
{
    FakeDisplaySystem system;
    DisplayObject* object = system.CreateObject(nullptr, nullptr);
    DisplaySurface* source = Offscreen(object, 256, 256);
    DisplaySurface* dest = Offscreen(object, 800, 600);
    // Every fourth pixel keyed, so both paths of the key test run.
    for (int y = 0; y < 256; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(source->Row(y));
        // The other pixels are at most 255 * 31 + 255 = 8160, well below 0xF81F, so exactly 64 of
        // the 256 in a row match the key.
        for (int x = 0; x < 256; ++x)
            row[x] = (x % 4 == 0) ? 0xF81F : static_cast<uint16_t>(x * 31 + y);
    }
    source->SetColorKey(0xF81F, 0xF81F);
    // 256 pixels each way, the size of the source, so the blit does not scale.
    WindowRect to{100, 100, 356, 356};
    for (auto _ : state) {
        dest->Blit(&to, source, nullptr, kBlit_KeySource | kBlit_Wait);
        // Makes the compiler treat the written pixels as used, so the blit cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
    source->Release();
    dest->Release();
    object->Release();
}
BENCHMARK(KeyedBlit256);

void Present800x600(benchmark::State& state)
{
    // The last argument 0 keeps a driver already chosen in the environment. It is set before the
    // window system is first used here.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowSystem& windows = GetWindowSystem();
    windows.RegisterWindowClass({"DisplayBench", &Ignore, nullptr, 0});
    WindowCreateParams params;
    params.className = "DisplayBench";
    params.title = "DisplayBench";
    params.style = kWindowStyle_Popup;
    params.width = 800;
    params.height = 600;
    WindowHandle window = windows.CreateAppWindow(params);
    if (!window) {
        state.SkipWithError("no window with this video driver");
        return;
    }
    windows.ShowWindowNormal(window);
    DisplayObject* object = GetDisplaySystem().CreateObject(nullptr, window);
    SurfaceDesc desc;
    desc.kind = SurfaceKind::Primary;
    DisplaySurface* primary = nullptr;
    object->CreateSurface(desc, &primary);
    DisplaySurface* back = Offscreen(object, 800, 600);
    // The blit to the primary surface takes screen coordinates, so the window's client origin is
    // converted first.
    WindowPoint origin = windows.ClientToScreen(window, WindowPoint{0, 0});
    WindowRect screen{origin.x, origin.y, origin.x + 800, origin.y + 600};
    for (auto _ : state)
        primary->Blit(&screen, back, nullptr, kBlit_Wait);
    // The surfaces go before the object that created them, and the window they are shown in goes
    // last.
    back->Release();
    primary->Release();
    object->Release();
    windows.DestroyWindow(window);
}
BENCHMARK(Present800x600)->Unit(benchmark::kMillisecond);

}  // namespace
