// The software rasteriser filling an 800 x 600 frame, in Mpixel/s, side by side with the
// hardware rasteriser on the OpenGL device drawing the same frame (with Mesa's llvmpipe held to one
// thread, LP_NUM_THREADS=1, unless the environment says otherwise; the frame includes the device's
// hand-over of the picture at scene begin and end), and lit polygons submitted through the
// frustum with clipping, in polygons per second. The fills are timed by the wall clock, since
// the device draws on its own thread.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/D3DRasterizer.h"
#include "engine/GEngine.h"
#include "engine/EngineGlobals.h"
#include "engine/SoftRasterizer.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "platform/Device3D.h"
#include "platform/Display.h"
#include "platform/FakeDisplay.h"
#include "platform/WindowSystem.h"
#include "support/EngineStub.h"
#include "world/Frustum.h"

namespace {

// Both rasterisers draw at this size, which keeps their Mpixel/s figures comparable.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Everything a software frame needs: a stub engine, a 16-bit picture in ordinary memory and two
// textures. The constructor fills in the application, colour masks and client size in
// EngineGlobals before it creates the rasteriser and the textures. GlFrame embeds one as well, for
// its engine and textures.
struct Frame {
    Frame()
    {
        engine.mDirectDraw = fake.CreateObject(nullptr, nullptr);
        engine.mViewport = {0, 0, kWidth, kHeight};
        engine.mCamera = new Camera;
        EngineGlobals::mApplication = &engine;
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        EngineGlobals::mClientWidth = kWidth;
        EngineGlobals::mClientHeight = kHeight;
        raster = std::make_unique<SoftRasterizer>();
        pixels.assign(kWidth * kHeight, 0);
        // Byte offsets of the rows, two bytes a pixel: row 1 starts at 1600. The loop runs one
        // past the last row, so rows[600] is 960000, the size of the whole picture, which is why
        // the array has kHeight + 1 entries.
        for (int y = 0; y <= kHeight; ++y)
            rows[y] = y * kWidth * 2;
        raster->SetTarget({reinterpret_cast<uint8_t*>(pixels.data()), rows, kHeight, kWidth});
        opaque.Allocate(256, 256, 0);
        alpha.Allocate(64, 64, 0);
        // The multiplication is done in 32-bit unsigned arithmetic and wraps, and the shift keeps
        // its upper half. Texel 1 becomes 40503, and neighbouring texels differ widely, so the
        // texture is no flat colour.
        for (int i = 0; i < 256 * 256; ++i)
            opaque.Texels()[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
        // The top four bits are 8 in every texel, while the low twelve count from 0 to 4095, so
        // each value occurs exactly once in the 64 x 64 surface.
        for (int i = 0; i < 64 * 64; ++i)
            alpha.Texels()[i] = static_cast<uint16_t>(0x8000 | (i & 0x0FFF));
    }
    // Puts the client size back to 640 x 480 and drops the pointer to the stub engine, which dies
    // with this object.
    ~Frame()
    {
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mClientWidth = 640, EngineGlobals::mClientHeight = 480;
    }

    // A screen-filling quad receding to the right (perspective), texture repeated 4 times.
    void Wall(TextureSurfaceBase* texture, int mode, float z)
    {
        // The fourth value falls from 1.0 on the left edge to 0.5 on the right, which makes the
        // texture steps uneven across a row. The corners go round the screen in order, as a
        // triangle fan needs.
        const Vertex32 q[4] = {{0, 0, z, 1.0f, 0, 0, 0, 0},
                               {kWidth, 0, z + 100, 0.5f, 0, 0, 4, 0},
                               {kWidth, kHeight, z + 100, 0.5f, 0, 0, 4, 4},
                               {0, kHeight, z, 1.0f, 0, 0, 0, 4}};
        raster->SetTexture(texture, 0);
        raster->SetBlendMode(mode);
        raster->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, q, 4, 0);
    }

    FakeDisplaySystem fake;
    EngineStub engine;
    std::unique_ptr<SoftRasterizer> raster;
    std::vector<uint16_t> pixels;
    int32_t rows[kHeight + 1];
    OpaqueTextureSurface opaque;
    TextureSurface alpha;
};

// Scaled to millions and divided by the elapsed time through kIsRate. Two full layers are 960,000
// pixels, so a frame that takes 1 ms reports 960 Mpixel/s.
void ReportPixels(benchmark::State& state, double pixelsPerFrame)
{
    state.counters["Mpixel/s"] =
        benchmark::Counter(pixelsPerFrame * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Two depth-tested opaque layers: the far one fills the frame, the near one passes the test.
void BM_SoftFillOpaque(benchmark::State& state)
{
    Frame f;
    for (auto _ : state) {
        f.raster->BeginFrame();
        // The far wall must come first: drawn after the near one it would fail the depth test, and
        // the two layers counted below would not both be written.
        f.Wall(&f.opaque, 1, 30000);
        f.Wall(&f.opaque, 1, 1000);
        f.raster->EndFrame();
        benchmark::DoNotOptimize(f.pixels.data());
    }
    ReportPixels(state, 2.0 * kWidth * kHeight);
}
BENCHMARK(BM_SoftFillOpaque)->Unit(benchmark::kMillisecond)->UseRealTime();

// An opaque layer with a translucent one blended over it.
void BM_SoftFillTranslucent(benchmark::State& state)
{
    Frame f;
    for (auto _ : state) {
        f.raster->BeginFrame();
        f.Wall(&f.opaque, 1, 30000);
        f.Wall(&f.alpha, 9, 1000);
        f.raster->EndFrame();
        benchmark::DoNotOptimize(f.pixels.data());
    }
    ReportPixels(state, 2.0 * kWidth * kHeight);
}
BENCHMARK(BM_SoftFillTranslucent)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window class needs a procedure; this one leaves each message to the default handling.
MessageResult Procedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return GetWindowSystem().DefaultWindowProcedure(window, message, wParam, lParam);
}

// The hardware rasteriser on the OpenGL device of a headless window, drawing a frame's walls.
struct GlFrame {
    // Builds window, display object, back surface and device in that order, each step only if the
    // one before succeeded. A failure is not reported here: mDevice3D is left without a device,
    // and GlFill checks for that before it draws.
    GlFrame()
    {
        engine.mRasterizerChoice = GEngine::kRasterizer_Primary;
        WindowSystem& windows = GetWindowSystem();
        windows.RegisterWindowClass({"RasterBench", &Procedure, nullptr, 0});
        WindowCreateParams params;
        params.className = "RasterBench";
        params.width = kWidth;
        params.height = kHeight;
        window = windows.CreateAppWindow(params);
        display = window ? GetDisplaySystem().CreateObject(nullptr, window) : nullptr;
        SurfaceDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        if (display && display->CreateSurface(desc, &back) == kDisplay_Ok)
            display->CreateDevice3D(back, true, &engine.mDevice3D);
        if (Device3D* d = engine.mDevice3D) {
            d->SetRenderState(kRenderState_ZEnable, 1);
            // With the comparison set to greater-or-equal, a pixel whose alpha is below 4 is
            // dropped.
            d->SetRenderState(kRenderState_AlphaRef, 4);
            d->SetRenderState(kRenderState_AlphaFunc, kDeviceCompare_GreaterEqual);
            d->SetRenderState(kRenderState_AlphaTestEnable, 1);
            // Stage 0 multiplies the texture by the vertex colour. Wall passes white vertices, so
            // the texture's colours come through unchanged, and the later stages are switched off.
            d->SetTextureStageState(0, kStage_ColorOp, kTextureOp_Modulate);
            d->SetTextureStageState(0, kStage_ColorArg1, kTextureArg_Texture);
            d->SetTextureStageState(0, kStage_ColorArg2, kTextureArg_Diffuse);
            d->SetTextureStageState(0, kStage_AlphaArg1, kTextureArg_Texture);
            d->SetTextureStageState(0, kStage_AlphaArg2, kTextureArg_Diffuse);
            for (int stage = 1; stage < kMaxTextureStages; ++stage)
                d->SetTextureStageState(stage, kStage_ColorOp, kTextureOp_Disable);
        }
        EngineGlobals::mRasterizer = &raster;
    }
    // Takes things down in the reverse order of their creation, device first and window last. The
    // null checks let it clean up after a constructor that stopped halfway.
    ~GlFrame()
    {
        EngineGlobals::mRasterizer = nullptr;
        delete engine.mDevice3D;
        engine.mDevice3D = nullptr;
        if (back)
            back->Release();
        if (display)
            display->Release();
        if (window)
            GetWindowSystem().DestroyWindow(window);
    }
    void Wall(TextureSurfaceBase* texture, int mode, float z)
    {
        // Depths here lie between 0 and 1, where the software walls use values in the thousands,
        // and the depth is the same at all four corners.
        const Vertex32 q[4] = {{0, 0, z, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
                               {kWidth, 0, z, 0.5f, 0xFFFFFFFF, 0xFFFFFFFF, 4, 0},
                               {kWidth, kHeight, z, 0.5f, 0xFFFFFFFF, 0xFFFFFFFF, 4, 4},
                               {0, kHeight, z, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0, 4}};
        raster.SetBlendMode(mode);
        raster.SetTexture(texture, 0);
        raster.DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, q, 4, 0);
    }

    // Declared first because engine refers into it; it is also destroyed last, after the
    // rasteriser that drew with its textures.
    Frame textures;
    EngineStub& engine = textures.engine;
    WindowHandle window = nullptr;
    DisplayObject* display = nullptr;
    DisplaySurface* back = nullptr;
    D3DRasterizer raster;
};

void GlFill(benchmark::State& state, int secondMode, bool translucent)
{
    // The final 0 keeps a value already present in the environment. Both calls come before GlFrame
    // creates the window, so that the settings are in place when the video and OpenGL code start.
    setenv("LP_NUM_THREADS", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlFrame f;
    if (!f.engine.mDevice3D) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) {
        f.raster.BeginFrame();
        f.Wall(&f.textures.opaque, 1, 0.9f);
        // The cast gives both arms of the conditional the common base type that Wall takes.
        f.Wall(translucent ? static_cast<TextureSurfaceBase*>(&f.textures.alpha) : &f.textures.opaque, secondMode, 0.1f);
        f.raster.EndFrame();
    }
    ReportPixels(state, 2.0 * kWidth * kHeight);
}

// Blend modes 1 and 9 are the ones used by the matching software fills.
void BM_GlFillOpaque(benchmark::State& state) { GlFill(state, 1, false); }
BENCHMARK(BM_GlFillOpaque)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlFillTranslucent(benchmark::State& state) { GlFill(state, 9, true); }
BENCHMARK(BM_GlFillTranslucent)->Unit(benchmark::kMillisecond)->UseRealTime();

// Quads of a grid in front of the camera, a third of them crossing a side plane, clipped and
// handed to the rasteriser.
void BM_LitPolygonsClipped(benchmark::State& state)
{
    Frame f;
    EngineGlobals::mRasterizer = f.raster.get();
    Plane planes[6];
    // Each row is a plane as normal and d. The first two bound z to 6 and 2000; the other four
    // keep x and y between -z and z. The side normals are not of unit length, so their plane
    // equations give scaled distances with the right sign.
    const float n[6][4] = {{0, 0, 1, -6}, {0, 0, -1, 2000}, {1, 0, 1, 0}, {-1, 0, 1, 0}, {0, 1, 1, 0}, {0, -1, 1, 0}};
    for (int i = 0; i < 6; ++i) {
        planes[i].normal = {n[i][0], n[i][1], n[i][2]};
        planes[i].d = n[i][3];
    }
    Frustum frustum;
    // The frustum only points at the local array, which is declared earlier and so outlives it.
    frustum.mPlanes = planes;
    frustum.mPlaneCount = 6;
    Texture texture("bench");
    texture.Create(64, 64, 0);
    int64_t polygons = 0;
    for (auto _ : state) {
        f.raster->BeginFrame();
        for (int i = 0; i < 1000; ++i) {
            // Columns run from -150 to 140 and rows repeat after 900 quads. Quad 100 has column
            // 10, row 3 and i % 7 = 2, so it starts at x = -50, y = -120, z = 120.
            const float x = static_cast<float>(i % 30) * 10.0f - 150.0f;
            const float y = static_cast<float>(i / 30 % 30) * 10.0f - 150.0f;
            const float z = 100.0f + static_cast<float>(i % 7) * 10.0f;
            const Vertex40 quad[4] = {{x, y, z, 0, 0, 0, 0, 0, 0, 0},
                                      {x + 10, y, z, 0, 0, 0, 1, 0, 1, 0},
                                      {x + 10, y + 10, z, 0, 0, 0, 1, 1, 1, 1},
                                      {x, y + 10, z, 0, 0, 0, 0, 1, 0, 1}};
            // DrawLitPolygon is given a count but no vertices: it takes them from the rasteriser's
            // staging area, which is refilled before every call.
            std::copy(quad, quad + 4, f.raster->mStaging);
            frustum.DrawLitPolygon(4, &texture, nullptr, 9, 255, 1, 1);
        }
        f.raster->EndFrame();
        polygons += 1000;
    }
    state.counters["polygons/s"] = benchmark::Counter(static_cast<double>(polygons), benchmark::Counter::kIsRate);
    // Cleared while the Frame that owns the rasteriser is still alive.
    EngineGlobals::mRasterizer = nullptr;
}
BENCHMARK(BM_LitPolygonsClipped)->Unit(benchmark::kMillisecond);

} // namespace
