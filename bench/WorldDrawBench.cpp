// Drawing the demo view: a whole frame at 800 x 600 through the software rasteriser and through
// the hardware rasteriser on the OpenGL device (Mesa's llvmpipe held to one thread,
// LP_NUM_THREADS=1, unless the environment says otherwise; the frame includes the clear and the
// device's read-back of the picture at scene end), the walk and submission alone to a rasteriser
// that only counts, and a full table of deferred polygons sorted and submitted.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/D3DRasterizer.h"
#include "engine/EngineGlobals.h"
#include "engine/SoftRasterizer.h"
#include "platform/Device3D.h"
#include "support/HardwareView.h"
#include "world/Frustum.h"
#include "world/QueuedPolygon.h"
#include "world/Scene.h"
#include "world/WorldFixture.h"

namespace {

// Counts what reaches it and keeps nothing.
class CountingRasterizer : public Rasterizer {
public:
    CountingRasterizer() : Rasterizer(1u << 22) {}
    void SetBlendMode(int mode) override { mBlendMode = mode; }
    void SetTexture(TextureSurfaceBase*, int) override {}
    int DrawPrimitive(int, uint32_t, const void*, int count, uint32_t) override
    {
        mVertices += count;
        return 0;
    }
    // Adds the count that follows the index pointer, not the one that follows the vertex pointer.
    int DrawIndexedPrimitive(int, uint32_t, const void*, int, const uint16_t*, int count, uint32_t) override
    {
        mVertices += count;
        return 0;
    }
    // A running total over all frames drawn with this object; BM_DemoWalkAndSubmission divides it
    // by the iterations to get an average per frame.
    long mVertices = 0;
};

// The demo map with textures of its names, the camera in the lobby facing the hall.
struct DemoView {
    explicit DemoView(int width, int height)
    {
        for (const char* name : {"lobby_wall", "lobby_floor", "ceiling_panel", "hall_wall", "hall_floor",
                                 "backoffice_wall", "backoffice_floor", "dock_wall", "dock_floor", "glass_blue"}) {
            // A gradient that differs in every texel: x * 4 and y * 4 run from 0 to 252, so
            // neither overflows its byte. Texel (63, 10) gets 252, 40 and 128.
            RgbaImage image(64, 64);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    image.Set(x, y, uint8_t(x * 4), uint8_t(y * 4), 128);
            world.Dir().Write(std::string("data/") + name + ".bmp", EncodeBmp24(image));
        }
        // These are static members shared by the whole process. They outlast the view, and each
        // new DemoView sets them again before it loads its scene.
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        EngineGlobals::mClientWidth = width;
        EngineGlobals::mClientHeight = height;
        SceneEngine& engine = world.Engine();
        engine.mViewport = {0, 0, width, height};
        engine.mCamera = new Camera;
        engine.mCamera->SetProjection(6.0f, 2000.0f, Camera::kDefaultFieldOfView);
        engine.mCamera->PlaceEye({120, 60, 160}, 1.5707964f);
        engine.mAlphaBlending = 1;
        world.WriteScene("office", WriteScene(CompileDemoMap()));
        scene = world.Load("office");
    }
    WorldFixture world;
    Scene* scene = nullptr;
};

void BM_DemoFrameSoftware800x600(benchmark::State& state)
{
    DemoView view(800, 600);
    view.world.Engine().mRasterizerChoice = GEngine::kRasterizer_Software;
    SoftRasterizer raster;
    std::vector<uint16_t> pixels(800 * 600);
    // Byte offset of each pixel row, with one entry more than there are rows: a row takes 800 * 2
    // = 1600 bytes, so row 1 starts at 1600 and the last entry, 960000, is the end of the picture.
    std::vector<int32_t> rows(601);
    for (int y = 0; y <= 600; ++y)
        rows[size_t(y)] = y * 800 * 2;
    raster.SetTarget({reinterpret_cast<uint8_t*>(pixels.data()), rows.data(), 600, 800});
    // Render takes no rasteriser argument and finds this one through the global. The object lives
    // on this function's stack, so the pointer is reset before the function returns.
    EngineGlobals::mRasterizer = &raster;
    for (auto _ : state) {
        view.scene->Render(nullptr, 0, nullptr, 0);
        benchmark::DoNotOptimize(pixels[400 * 300]);
    }
    EngineGlobals::mRasterizer = nullptr;
    // Text for the report only; a slower frame doesn't fail the run.
    state.SetLabel("target under 8 ms");
}
BENCHMARK(BM_DemoFrameSoftware800x600)->Unit(benchmark::kMillisecond);

// The argument is the texture mode: 3 flat, 4 with the lightmap pass.
void BM_DemoFrameGl800x600(benchmark::State& state)
{
    // The last argument 0 keeps a value already set in the environment. Both variables have to be
    // in place before the device is opened, because the libraries read them as they start up.
    setenv("LP_NUM_THREADS", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    DemoView view(800, 600);
    SceneEngine& engine = view.world.Engine();
    engine.mRasterizerChoice = GEngine::kRasterizer_Primary;
    engine.mTextureMode = static_cast<int32_t>(state.range(0));
    HardwareView device;
    // This path leaves before the global rasteriser is set, so there is nothing to undo.
    if (!device.Open(&engine, 800, 600)) {
        state.SkipWithError("no OpenGL device here");
        return;
    }
    D3DRasterizer raster;
    EngineGlobals::mRasterizer = &raster;
    for (auto _ : state) {
        device.Clear();
        view.scene->Render(nullptr, 0, nullptr, 0);
    }
    // The middle pixel of the picture, read once after the loop so that the access itself isn't
    // timed.
    benchmark::DoNotOptimize(device.mBack->Row(300)[400]);
    EngineGlobals::mRasterizer = nullptr;
    state.SetLabel("target under 12 ms");
}
// Wall time is measured because the CPU time of the calling thread would leave out work that the
// driver does on threads of its own.
BENCHMARK(BM_DemoFrameGl800x600)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoWalkAndSubmission(benchmark::State& state)
{
    DemoView view(800, 600);
    CountingRasterizer raster;
    EngineGlobals::mRasterizer = &raster;
    for (auto _ : state)
        view.scene->Render(nullptr, 0, nullptr, 0);
    EngineGlobals::mRasterizer = nullptr;
    // Vertices of all iterations divided by their number: 3000 vertices over 10 frames would show
    // as 300.
    state.counters["vertices/frame"] = double(raster.mVertices) / double(state.iterations());
    state.SetLabel("target under 0.3 ms");
}
BENCHMARK(BM_DemoWalkAndSubmission)->Unit(benchmark::kMicrosecond);

void BM_FullDeferredTableSortedAndSubmitted(benchmark::State& state)
{
    CountingRasterizer raster;
    EngineGlobals::mRasterizer = &raster;
    Frustum view;
    uint32_t seed = 7;
    for (auto _ : state) {
        // Filling the table is kept out of the measurement. The clock runs only around
        // DrawQueuedPolygons.
        state.PauseTiming();
        raster.BeginFrame();
        Vertex32 v[4] = {};
        for (int i = 0; i < kQueuedPolygonCapacity; ++i) {
            // The seed carries on from frame to frame, so the values differ each time; seed >> 16
            // gives 0 to 65535. Multiplier and increment are both odd, so the lowest bit flips at
            // every step and the two modes alternate, beginning with kCoronaMode.
            seed = seed * 1664525u + 1013904223u;
            QueuePolygon(view, v, 4, nullptr, nullptr, float(seed >> 16), 0, (seed & 1) ? 12 : kCoronaMode);
        }
        state.ResumeTiming();
        view.DrawQueuedPolygons(QueuedPolygons(), QueuedPolygonCount());
        state.PauseTiming();
        raster.EndFrame();
        state.ResumeTiming();
    }
    EngineGlobals::mRasterizer = nullptr;
    // A rate counter is divided by the measured time, so this gives polygons per second.
    state.counters["polygons/s"] =
        benchmark::Counter(double(state.iterations()) * kQueuedPolygonCapacity, benchmark::Counter::kIsRate);
    state.SetLabel("target at least 5 million per second");
}
BENCHMARK(BM_FullDeferredTableSortedAndSubmitted)->Unit(benchmark::kMicrosecond);

} // namespace
