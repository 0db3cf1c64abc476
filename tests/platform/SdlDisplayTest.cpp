// The real display headless (SDL's offscreen driver, OpenGL on llvmpipe): a frame of fills, keyed
// blits clipped at each screen edge, a stretch blit, text and a 3D clear is presented, the screen
// is saved as a BMP file and the file's pixels are the expected 5-6-5 values; 3D scenes keep what
// was drawn before and between them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/ByteOrder.h"
#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/Rasterizer.h"
#include "engine/Sprite.h"
#include "platform/Device3D.h"
#include "platform/SdlVideo.h"
#include "platform/WindowSystem.h"
#include "support/EngineStub.h"
#include "support/TempDir.h"

namespace {

// Procedure for the test's window class. It reacts to no message itself and leaves each one to the
// default handling.
MessageResult Ignore(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return GetWindowSystem().DefaultWindowProcedure(window, message, wParam, lParam);
}

// The 24-bit BMP file as 0xRRGGBB pixels, top row first; empty when it is not one.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // The pixels are one flat array, row after row: in an 800 wide picture (10, 150) is index 150
    // * 800 + 10 = 120010. The point is not checked, so the picture must have been read and be
    // large enough.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Checks the headers before it takes any pixel and builds the array from the top row down. Until
// the checks pass, the picture keeps width 0, height 0 and no pixels.
Picture ReadPicture(const std::string& path)
{
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    Picture picture;
    // A BMP file has a 14-byte file header and a 40-byte info header. The size test comes first,
    // so the reads at 18, 22 and 28 stay inside the buffer.
    if (bytes.size() < 54 || GetU16(bytes.data() + 28) != 24)
        return picture;
    int width = GetI32(bytes.data() + 18);
    int height = GetI32(bytes.data() + 22);
    // Stored rows are padded to a multiple of 4 bytes: 800 pixels give (19200 + 31) / 32 * 4 =
    // 2400 bytes, and 2 pixels give 8 bytes for 6 bytes of colour.
    size_t row = ((24u * width + 31) / 32) * 4;
    // The sign tests stand first, so a row length worked out from a negative width is never used.
    if (width <= 0 || height <= 0 || bytes.size() < 54 + row * height)
        return picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y) {
        // A file with a positive height stores its bottom row first. The top row, y = 0, is
        // therefore the last stored one: with 600 rows of 2400 bytes it begins at 54 + 2400 * 599.
        const uint8_t* from = bytes.data() + 54 + row * (height - 1 - y);
        // Each stored pixel is blue, green, red, so the third byte goes to the top of the value:
        // the bytes FF 00 00 become 0x0000FF.
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(from[3 * x + 2] << 16 | from[3 * x + 1] << 8 | from[3 * x]);
    }
    return picture;
}

// A 5-6-5 colour as the BMP writer unpacks it.
uint32_t Unpacked(int r, int g, int b) { return (r & 0xF8) << 16 | (g & 0xFC) << 8 | (b & 0xF8); }

// Gives each test an engine on an 800 x 600 popup window of its own. The globals are set before
// the window and the engine are made, and are cleared only after the engine is deleted.
class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip ends SetUp here and the test body does not run. TearDown still runs, with the
        // engine and the window both null.
        if (!SdlVideoIsHeadless())
            GTEST_SKIP() << "runs headless only (SDL_VIDEODRIVER=offscreen)";
        EngineGlobals::mObjectRegistry = &registry;
        EngineGlobals::mClientWidth = 800;
        EngineGlobals::mClientHeight = 600;
        WindowSystem& windows = GetWindowSystem();
        windows.RegisterWindowClass({"SdlDisplayTest", &Ignore, nullptr, 0});
        WindowCreateParams params;
        params.className = "SdlDisplayTest";
        params.title = "SdlDisplayTest";
        params.style = kWindowStyle_Popup;
        params.width = 800;
        params.height = 600;
        window = windows.CreateAppWindow(params);
        if (!window)
            GTEST_SKIP() << "SDL cannot create a window with this video driver";
        windows.ShowWindowNormal(window);
        engine = new EngineStub;
        // The global is set before Init and stays set until the destructor has run, so the engine
        // can be reached through it for its whole working life.
        EngineGlobals::mApplication = engine;
        engine->Init(window, nullptr);
        engine->SelectRasterizer(GEngine::kRasterizer_Best);
        engine->OnWindowMoved();
    }

    void TearDown() override
    {
        // The engine goes before the window it was initialised with and before the globals are
        // cleared. After a skip the pointer is null and the delete does nothing.
        delete engine;
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mObjectRegistry = nullptr;
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
        if (window)
            GetWindowSystem().DestroyWindow(window);
    }

    ObjectRegistry registry;
    // Owned by the fixture: created late in SetUp and deleted in TearDown, while the registry
    // member still exists.
    EngineStub* engine = nullptr;
    WindowHandle window = nullptr;
    TempDir dir;
};

TEST_F(SdlDisplayTest, TheOneAdapterOffersTheFiveModes)
{
    EXPECT_EQ(engine->mDisplayModes.GetCount(), 5);
    EXPECT_EQ(engine->mSecondaryAdapterName, nullptr);
    // With an OpenGL context the primary adapter renders 3D; without one the software kind.
    EXPECT_EQ(engine->mRasterizerChoice,
              engine->mPrimaryAdapterName ? GEngine::kRasterizer_Primary : GEngine::kRasterizer_Software);
}

// The probes depend on the drawing order, since later steps cover earlier ones: (410, 10) is white
// because the stamp at the top is drawn after the red band.
TEST_F(SdlDisplayTest, FramePixelsReachTheScreenshot)
{
    ASSERT_EQ(engine->SetVideoMode(800, 600, 1, 1), 1);
    ResourceHandle screen = engine->mScreenSprite;
    WindowRect band{0, 0, 800, 100};
    // With no rectangles and a count of 0 the whole surface is filled. The probes that expect
    // black rely on this.
    engine->FillRects(0x000000, nullptr, 0);
    // The 2D calls take red in the lowest byte, so 0x0000FF is red here and 0xFF0000 is blue.
    engine->FillRects(0x0000FF, &band, 1);  // red band at the top

    // A keyed stamp: white with a magenta corner, clipped at each edge of the screen.
    ResourceHandle stamp = engine->CreateSprite("stamp", 40, 40);
    engine->FillSprite(stamp, 0xFFFFFF, nullptr, 1.0f);
    WindowRect corner{0, 0, 10, 10};
    // Red and blue of 0xF8 use only the five bits that 5-6-5 keeps, so the magenta is not changed
    // by the reduction.
    engine->FillSprite(stamp, 0xF800F8, &corner, 1.0f);
    // From here on the magenta pixels are left out of a blit: the stamp at (200, 200) paints (230,
    // 230) white but leaves (205, 205) black.
    engine->SetSpriteTransparent(stamp, 1);
    // Half of the stamp lies off the screen each time. At x = -20 only its columns 20 to 39 are
    // seen, and at x = 780 only columns 0 to 19.
    const WindowPoint places[] = {{-20, 300}, {780, 300}, {400, -20}, {400, 580}};
    for (const WindowPoint& at : places)
        engine->BlitSprite(screen, stamp, &at, nullptr);
    WindowPoint inside{200, 200};
    engine->BlitSprite(screen, stamp, &inside, nullptr);

    // A stretch blit of a 2 x 2 checker to 100 x 100.
    ResourceHandle checker = engine->CreateSprite("checker", 2, 2);
    engine->FillSprite(checker, 0x00FF00, nullptr, 1.0f);
    // Right and bottom are exclusive, so this is the single top right pixel of the checker.
    WindowRect one{1, 0, 2, 1};
    engine->FillSprite(checker, 0xFF0000, &one, 1.0f);
    // Each checker pixel grows to 50 x 50. The blue one covers x 550 to 599 and y 200 to 249, so
    // (580, 220) is blue while (580, 290) is green again.
    WindowRect to{500, 200, 600, 300};
    engine->GetSprite(screen)->StretchBlitFrom(engine->GetSprite(checker), &to, nullptr);

    EXPECT_EQ(engine->DrawSpriteText(screen, "Trov", WindowPoint{300, 400}, 0xFFFFFF, 0xFF00FF), 0);

    // A 3D clear in a scene reaches the back buffer when the scene ends.
    Device3D* device = engine->mDevice3D;
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->BeginScene(), kDisplay_Ok);
    // The device takes red above blue, with alpha on top: 0xFF0000FF is opaque blue, although the
    // same low bytes mean red in FillRects.
    ASSERT_EQ(device->Clear(WindowRect{600, 450, 700, 550}, kClear_Target | kClear_ZBuffer, 0xFF0000FF, 1.0f), kDisplay_Ok);
    ASSERT_EQ(device->EndScene(), kDisplay_Ok);

    // The screen is saved after it is presented, so the sprite must still hold the frame at that
    // point.
    engine->Present();
    std::string path = dir / "trov0000.bmp";
    ASSERT_EQ(engine->SaveSprite(screen, path.c_str()), 1);
    Picture shot = ReadPicture(path);
    // The size is settled before the probes, because At does not check its point.
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);

    // The expected colours carry the 5-6-5 loss: full red is 0xF80000 and full white is 0xF8FCF8,
    // not 0xFFFFFF.
    const uint32_t red = Unpacked(255, 0, 0);
    const uint32_t white = Unpacked(255, 255, 255);
    const uint32_t black = 0;
    // A stamp probe is read by subtracting the stamp's place: (0, 305) is pixel (20, 5) of the
    // left stamp, which is white, and (785, 305) is pixel (5, 5) of the right one, inside the
    // keyed corner.
    struct Probe {
        const char* name;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"band", 10, 10, red},
        {"below the band", 10, 150, black},
        {"stamp cut at the left", 5, 315, white},
        {"the stamp's corner went past the left edge", 0, 305, white},
        {"stamp cut at the right", 799, 320, white},
        {"keyed corner at the right", 785, 305, black},
        {"stamp cut at the top over the band", 410, 10, white},
        {"the stamp's corner went past the top edge", 405, 5, white},
        {"beside the stamp the band stays", 395, 5, red},
        {"stamp cut at the bottom", 420, 599, white},
        {"stamp inside", 230, 230, white},
        {"keyed corner inside", 205, 205, black},
        {"stretched left half", 520, 220, Unpacked(0, 255, 0)},
        {"stretched right half", 580, 220, Unpacked(0, 0, 255)},
        {"stretched bottom", 580, 290, Unpacked(0, 255, 0)},
        {"3D clear", 650, 500, Unpacked(0, 0, 255)},
        {"beside the 3D clear", 590, 500, black},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(shot.At(p.x, p.y), p.colour) << p.name;
    // White pixels are counted in a 40 x 16 box at the text's start instead of testing single
    // points, so the check does not depend on the exact shape of the letters.
    int ink = 0;
    for (int y = 400; y < 416; ++y)
        for (int x = 300; x < 340; ++x)
            ink += shot.At(x, y) == white;
    EXPECT_GT(ink, 20) << "the text leaves ink in its box";
}

// Each 3D scene starts from what the back buffer shows: what the scenes before drew, clears made
// outside a scene and 2D drawing between scenes all stay.
TEST_F(SdlDisplayTest, ScenesStartFromWhatTheBackBufferShows)
{
    ASSERT_EQ(engine->SetVideoMode(800, 600, 1, 1), 1);
    Device3D* device = engine->mDevice3D;
    ASSERT_NE(device, nullptr);
    engine->FillRects(0x000000, nullptr, 0);
    // A scene that draws nothing: what was on the back buffer is still there afterwards only if
    // the scene started from it. A failed ASSERT leaves just the lambda, so the test is marked as
    // failed but goes on.
    auto emptyScene = [&] {
        ASSERT_EQ(device->BeginScene(), kDisplay_Ok);
        ASSERT_EQ(device->EndScene(), kDisplay_Ok);
    };
    ASSERT_EQ(device->BeginScene(), kDisplay_Ok);
    // Each step paints a strip of its own, 100 pixels wide, which is later sampled at its middle.
    // A lost strip therefore names the step that lost it.
    device->Clear(WindowRect{0, 0, 100, 100}, kClear_Target, 0xFF0000FF, 1.0f);
    ASSERT_EQ(device->EndScene(), kDisplay_Ok);
    emptyScene();
    // Made with no scene open. The empty scene that follows would wipe it out if it started from
    // an older picture.
    device->Clear(WindowRect{100, 0, 200, 100}, kClear_Target | kClear_ZBuffer, 0xFFFF0000, 1.0f);
    emptyScene();
    WindowRect fill{200, 0, 300, 100};
    // The next scene clears only the strip to the right of this fill, so the fill must come
    // through that scene's start untouched.
    engine->FillRects(0x00FF00, &fill, 1);
    ASSERT_EQ(device->BeginScene(), kDisplay_Ok);
    device->Clear(WindowRect{300, 0, 400, 100}, kClear_Target, 0xFFFFFFFF, 1.0f);
    ASSERT_EQ(device->EndScene(), kDisplay_Ok);
    emptyScene();

    engine->Present();
    std::string path = dir / "scenes.bmp";
    ASSERT_EQ(engine->SaveSprite(engine->mScreenSprite, path.c_str()), 1);
    Picture shot = ReadPicture(path);
    ASSERT_EQ(shot.width, 800);
    struct Probe {
        const char* name;
        int x;
        uint32_t colour;
    } probes[] = {
        {"the first scene's clear", 50, Unpacked(0, 0, 255)},
        {"a clear between scenes", 150, Unpacked(255, 0, 0)},
        {"a 2D fill between scenes", 250, Unpacked(0, 255, 0)},
        {"the last scene's clear", 350, Unpacked(255, 255, 255)},
        {"untouched", 450, 0},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(shot.At(p.x, 50), p.colour) << p.name;
}

// A lightmapped draw leaves its second stage bound. The picture a scene starts from is drawn with
// the first texture unit alone, so nothing the last scene left tints it.
TEST_F(SdlDisplayTest, TheSecondStageOfTheLastDrawDoesNotTintThePictureTheNextSceneStartsFrom)
{
    ASSERT_EQ(engine->SetVideoMode(800, 600, 1, 1), 1);
    Device3D* device = engine->mDevice3D;
    ASSERT_NE(device, nullptr);
    engine->FillRects(0x000000, nullptr, 0);
    // The device is handed plain pointers and nothing unbinds them, so both textures must live
    // through the second scene too. As locals they go before TearDown deletes the engine.
    std::unique_ptr<DeviceTexture> white(device->CreateTexture());
    std::unique_ptr<DeviceTexture> dark(device->CreateTexture());
    ASSERT_TRUE(white && dark);
    const uint16_t whiteTexels[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // Read as 5-6-5, 0x0841 is red 1 of 31, green 2 of 63 and blue 1 of 31: nearly black, so
    // multiplying by it is plain to see.
    const uint16_t darkTexels[4] = {0x0841, 0x0841, 0x0841, 0x0841};
    white->Upload(whiteTexels, 2, 2, false);
    dark->Upload(darkTexels, 2, 2, false);

    ASSERT_EQ(device->BeginScene(), kDisplay_Ok);
    device->SetTexture(0, white.get());
    device->SetTexture(1, dark.get());
    // Stage 0 multiplies the white texture by the white vertex colour. Stage 1 multiplies that
    // result by the dark texture, so full red ends near 255 / 31, about 8. The states are
    // deliberately left set for the next scene.
    for (int stage : {0, 1}) {
        device->SetTextureStageState(stage, kStage_ColorOp, kTextureOp_Modulate);
        device->SetTextureStageState(stage, kStage_ColorArg1, kTextureArg_Texture);
        device->SetTextureStageState(stage, kStage_ColorArg2, stage == 0 ? kTextureArg_Diffuse : kTextureArg_Current);
        device->SetTextureStageState(stage, kStage_TexCoordIndex, stage);
    }
    // The positions are in screen pixels. The same u and v are given twice because each stage
    // reads the coordinate set of its own number.
    auto corner = [](float x, float y, float u, float v) {
        return Vertex40{x, y, 0.5f, 1.0f, 0xFFFFFFFF, 0, u, v, u, v};
    };
    // The corners run round the square, so the fan's two triangles, 0-1-2 and 0-2-3, cover it
    // without a gap.
    const Vertex40 quad[4] = {corner(0, 0, 0, 0), corner(100, 0, 1, 0), corner(100, 100, 1, 1), corner(0, 100, 0, 1)};
    ASSERT_EQ(device->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex2, quad, 4, 0), kDisplay_Ok);
    ASSERT_EQ(device->EndScene(), kDisplay_Ok);
    // A 2D fill after the scene: the next scene starts from the picture with it.
    WindowRect fill{200, 0, 300, 100};
    engine->FillRects(0x00FF00, &fill, 1);
    // If the second stage still applied while this scene's starting picture is drawn, the fill's
    // green would fall from 0xFC to about 8.
    ASSERT_EQ(device->BeginScene(), kDisplay_Ok);
    ASSERT_EQ(device->EndScene(), kDisplay_Ok);

    engine->Present();
    std::string path = dir / "stages.bmp";
    ASSERT_EQ(engine->SaveSprite(engine->mScreenSprite, path.c_str()), 1);
    Picture shot = ReadPicture(path);
    ASSERT_EQ(shot.width, 800);
    // Proves that the second stage was really at work. Without this the check of the fill could
    // pass with nothing bound that might tint it.
    EXPECT_LT(shot.At(50, 50) >> 16 & 0xFF, 0x20u) << "the draw itself is darkened by its second stage";
    EXPECT_EQ(shot.At(250, 50), Unpacked(0, 255, 0)) << "the fill came back tinted";
}

TEST_F(SdlDisplayTest, TwoDimensionalModeAndRepeatedModeChanges)
{
    // The values alternate so that the 3D device is both gained and given up, more than once, on
    // the same engine and window.
    for (int want3D : {0, 1, 0, 1}) {
        ASSERT_EQ(engine->SetVideoMode(800, 600, want3D, 1), 1) << want3D;
        EXPECT_EQ(engine->mDevice3D != nullptr, want3D == 1);
        engine->FillRects(0x00FF00, nullptr, 0);
        engine->Present();
    }
    // Saved after the last pass only, so the picture that is checked comes from 3D mode after all
    // the changes.
    ASSERT_EQ(engine->SaveSprite(engine->mScreenSprite, (dir / "green.bmp").c_str()), 1);
    EXPECT_EQ(ReadPicture(dir / "green.bmp").At(400, 300), Unpacked(0, 255, 0));
}

} // namespace
