// Movies drawn on their targets on the engine's display: the screen sprite by default, a sprite
// at a point, and level 0 of a texture stretched over it, each pixel checked.

#include <gtest/gtest.h>

#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/ColourFormat.h"
#include "engine/DDSurface.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Movie.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "platform/FakePlatform.h"
#include "platform/MovieDecoder.h"
#include "support/EngineStub.h"
#include "support/TempDir.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;

// The tests need a window but no input, so every message is answered with 0.
MessageResult IgnoreMessages(WindowHandle, uint32_t, WParam, LParam) { return 0; }

// Frame f: a colour per column and row, and f in the blue channel.
uint16_t FramePixel(int f, int x, int y)
{
    // Packs 5-6-5 bits. Column 15 gives 30 in red and row 7 gives 56 in green, so neither field
    // overflows. Frame 1 at (3, 2) is 6, 16 and 7, or 0x3207.
    return static_cast<uint16_t>(((x * 2) << 11) | ((y * 8) << 5) | (f * 4 + 3));
}

std::vector<uint16_t> Frame(int f)
{
    std::vector<uint16_t> pixels(kWidth * kHeight);
    // Pixels are stored row by row from y = 0, without padding between rows.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<std::size_t>(y * kWidth + x)] = FramePixel(f, x, y);
    return pixels;
}

uint16_t InFormat(uint16_t pixel, const ColourFormat& format)
{
    // Shifts each channel up to 8 bits with zeros below, then packs it in the target's format with
    // full alpha.
    return format.Pack((pixel >> 11) << 3, ((pixel >> 5) & 0x3F) << 2, (pixel & 0x1F) << 3, 255);
}

// Sets up a complete engine with a 640x480 2D display and one three-frame clip that it can load by
// name.
class MovieTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is in place before the engine is created, and the window class is
        // registered before the window that names it.
        EngineGlobals::mObjectRegistry = &mRegistry;
        mEngine = new EngineStub;
        EngineGlobals::mApplication = mEngine;
        WindowSystem& windows = GetWindowSystem();
        windows.RegisterWindowClass(WindowClass{"MovieTargetTest", &IgnoreMessages, nullptr, 0});
        WindowCreateParams params;
        params.className = "MovieTargetTest";
        params.width = 640;
        params.height = 480;
        mEngine->Init(windows.CreateAppWindow(params), nullptr);
        mEngine->SelectRasterizer(GEngine::kRasterizer_Best);
        ASSERT_EQ(mEngine->SetVideoMode(640, 480, GEngine::kVideoMode_2D, 1), 1);

        // The clip has to be on disk before Scan goes through the directory, so that LoadMovie can
        // find it by its bare name.
        ASSERT_TRUE(WriteMovieFile((mDir / "clip.avi").c_str(), kWidth, kHeight, 10, {Frame(0), Frame(1), Frame(2)}, {}));
        auto* files = new FileManagerList;
        auto* directory = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        directory->Scan(mDir.Path().string().c_str(), seen, duplicates);
        files->Add(directory);
        mEngine->SetFileSystem(files);
    }
    void TearDown() override
    {
        // The engine goes first, while the globals still point to it and to the registry. TearDown
        // also runs when an ASSERT in SetUp has failed.
        delete mEngine;
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mObjectRegistry = nullptr;
    }

    // Members are destroyed in reverse order, so the platform outlasts the registry and the
    // temporary directory.
    FakePlatform mPlatform;
    ObjectRegistry mRegistry;
    EngineStub* mEngine = nullptr;
    TempDir mDir;
};

TEST_F(MovieTargetTest, FramesLandOnSpritesAndTextures)
{
    const ColourFormat display = ColourFormat::Display();
    // One movie is played on three targets in turn, and each PlayMovie starts again at frame 0.
    ResourceHandle movie = mEngine->LoadMovie("clip.avi", 1, 1);

    // The screen sprite, at a point.
    mEngine->PlayMovie(movie, 0, WindowPoint{100, 50}, 0, nullptr, 0, 0);
    // Target 0 meant the screen sprite. No update has been made, so frame 0 must already be drawn
    // by PlayMovie itself.
    BitmapSurface* screen = mEngine->GetSprite(mEngine->mScreenSprite)->GetSurface();
    ASSERT_NE(screen, nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(screen->GetPixel(100 + x, 50 + y), UnpackDisplayPixel(InFormat(FramePixel(0, x, y), display))) << x << "," << y;
    // The pixel just left of the movie stays untouched.
    EXPECT_EQ(screen->GetPixel(99, 50), 0u);

    // A sprite of its own, frame by frame, clipped at its edge. GetPixel answers 0x00BBGGRR.
    ResourceHandle sprite = mEngine->CreateSprite("moviesprite", 20, 10);
    mEngine->PlayMovie(movie, sprite, WindowPoint{8, 4}, 0, nullptr, 0, 0);
    mEngine->UpdateMovie(movie);
    BitmapSurface* surface = mEngine->GetSprite(sprite)->GetSurface();
    // At (8, 4) in a 20x10 sprite only 12 columns and 6 rows of the 16x8 frame fit. One update has
    // moved the movie on to frame 1.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(surface->GetPixel(8 + x, 4 + y), UnpackDisplayPixel(InFormat(FramePixel(1, x, y), display))) << x << "," << y;

    // Texture level 0, stretched: each texel takes its nearest frame pixel.
    ResourceHandle texture = mEngine->CreateTexture("movietexture", 32, 32);
    mEngine->PlayMovie(movie, texture, WindowPoint{0, 0}, 0, nullptr, 1, 1);
    // Two updates after the restart lead to frame 2.
    mEngine->UpdateMovie(movie);
    mEngine->UpdateMovie(movie);
    TextureSurfaceBase* level = mEngine->GetTexture(texture)->GetLevel(0);
    EXPECT_EQ(mEngine->GetTexture(texture)->GetLevelCount(), 1);
    // The texture may have been given a format with alpha, so the expected pixels are packed in
    // whichever format the level really has.
    const ColourFormat texels = level->IsAlpha() ? ColourFormat::AlphaTexture() : display;
    // 32x32 texels over 16x8 pixels means 2 across and 4 down for each pixel; texel (5, 9) takes
    // pixel (2, 2).
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(level->Texels()[y * 32 + x], InFormat(FramePixel(2, x / 2, y / 4), texels)) << x << "," << y;
}

} // namespace
