// The viewport element on the fake 800 x 600 display: the overlay that covers the picture for a
// strong effect on OpenGL and not on the software rasteriser, the camera it places, and a small
// view's frame and viewport.

#include "ui/hud/HudViewport.h"

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "ui/hud/HudArtFixture.h"
#include "ui/hud/HudState.h"

namespace {

// Gives each test a camera for RenderView to place and no player, and puts the software rasteriser
// back afterwards, since the tests switch the choice on the application itself.
class HudViewportTest : public HudArtTest {
protected:
    void SetUp() override
    {
        HudArtTest::SetUp();
        if (!app->mCamera)
            app->mCamera = new Camera;
        HudState::mPlayer = nullptr;
    }
    void TearDown() override
    {
        // Done before the base class tears down, while the application is still there to be
        // written to.
        app->mRasterizerChoice = GEngine::kRasterizer_Software;
        HudArtTest::TearDown();
    }
    // Renders from a point looking along +x and draws what the viewport hands to the world render.
    void RenderAndDrawOverlay(HudViewport& view)
    {
        view.RenderView(Vector3{10, 20, 30}, Vector3{11, 20, 30}, 0.0f);
        // CollectDrawables fills at most two places and returns how many it used. With no overlay
        // there is nothing to render and the screen stays as it was cleared.
        RenderObject* drawn[2] = {};
        for (int i = 0, n = view.CollectDrawables(drawn, 2); i < n; ++i)
            drawn[i]->Render(nullptr, nullptr, 0);
    }
    // Pixels read back are 0xBBGGRR, so red is the low byte: 0x0000F8 gives red 248, green 0 and
    // blue 0.
    static int Red(uint32_t bgr) { return bgr & 0xFF; }
    static int Green(uint32_t bgr) { return (bgr >> 8) & 0xFF; }
    static int Blue(uint32_t bgr) { return (bgr >> 16) & 0xFF; }
};

TEST_F(HudViewportTest, AStrongEffectCoversTheScreenOnOpenGLAndTintsThroughTheScaleInSoftware)
{
    // The fade is the exception on OpenGL: it has no overlay and works through the brightness
    // scale, as the explosion does in software.
    const struct {
        const char* what;
        int rasterizer;
        int mode;
        bool covered;
        int red, green; // the screen's channels over black where covered
    } cases[] = {
        {"bomb, OpenGL", GEngine::kRasterizer_Primary, HudViewport::kEffect_Explosion, true, 200, 0},
        {"bomb, software", GEngine::kRasterizer_Software, HudViewport::kEffect_Explosion, false, 0, 0},
        {"downed, OpenGL", GEngine::kRasterizer_Primary, HudViewport::kEffect_Downed, true, 200, 0},
        {"fade, OpenGL", GEngine::kRasterizer_Primary, HudViewport::kEffect_FadeToBlack, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app->mRasterizerChoice = c.rasterizer;
        HudViewport view(WindowRect{0, 0, 800, 600}, nullptr, WindowPoint{}, 1);
        view.SetEffect(c.mode);
        ClearScreen();
        RenderAndDrawOverlay(view);
        // Two opposite corners and the middle, so an overlay that covers only part of the screen
        // fails.
        for (const WindowPoint p : {WindowPoint{0, 0}, WindowPoint{400, 300}, WindowPoint{799, 599}}) {
            const uint32_t pixel = At(p.x, p.y);
            // The 16-bit display keeps red in steps of 8, so the value read back may be off by
            // that much; a zero channel comes back exactly.
            EXPECT_NEAR(Red(pixel), c.red, 8) << p.x << "," << p.y;
            EXPECT_EQ(Green(pixel), c.green);
            EXPECT_EQ(Blue(pixel), 0);
        }
        if (!c.covered) {
            EXPECT_NEAR(app->mBrightness[0], view.GetIntensity(), 1e-5f) << "the scale carries the effect";
        }
    }

    // Once the effect is over the overlay goes and the scale is 1 again.
    app->mRasterizerChoice = GEngine::kRasterizer_Primary;
    HudViewport view(WindowRect{0, 0, 800, 600}, nullptr, WindowPoint{}, 1);
    GameApp::mGameTime = 5.0f;
    view.SetEffect(HudViewport::kEffect_Explosion);
    // At most 100 steps of 0.1, or 10 seconds of game time. An effect that never ends then fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 100 && view.GetEffectMode(); ++i) {
        GameApp::mGameTime += 0.1f;
        view.Update();
    }
    ASSERT_EQ(view.GetEffectMode(), 0);
    ClearScreen();
    RenderAndDrawOverlay(view);
    // The rasteriser is still the one that draws the overlay for this effect, so black here means
    // that the overlay itself is gone.
    EXPECT_EQ(At(400, 300), kBlack);
    EXPECT_FLOAT_EQ(app->mBrightness[0], 1.0f);
    EXPECT_FLOAT_EQ(app->mBrightness[1], 1.0f);
}

TEST_F(HudViewportTest, TheCameraStandsAtTheFirstPointLookingAtTheSecond)
{
    HudViewport view(WindowRect{0, 0, 800, 600}, nullptr, WindowPoint{}, 1);
    // The difference of the points is (0, -1, 1), of length 1.414, so the unit direction has y =
    // -0.7071 and z = 0.7071. The last argument comes back as the camera's roll.
    view.RenderView(Vector3{10, 20, 30}, Vector3{10, 19, 31}, 0.25f);
    const Camera& camera = *app->mCamera;
    EXPECT_NEAR(camera.mEye.x, 10.0f, 1e-3f);
    EXPECT_NEAR(camera.mEye.y, 20.0f, 1e-3f);
    EXPECT_NEAR(camera.mEye.z, 30.0f, 1e-3f);
    EXPECT_NEAR(camera.mForward.y, -0.70710677f, 1e-3f);
    EXPECT_NEAR(camera.mForward.z, 0.70710677f, 1e-3f);
    EXPECT_FLOAT_EQ(camera.mRoll, 0.25f);
    EXPECT_NEAR(view.GetDirection().y, -0.70710677f, 1e-5f);

    // Two equal points leave the direction as their difference.
    view.RenderView(Vector3{1, 2, 3}, Vector3{1, 2, 3}, 0.0f);
    // The difference has length 0, and dividing by that would give NaN, which fails these
    // comparisons.
    EXPECT_FLOAT_EQ(view.GetDirection().x, 0.0f);
    EXPECT_FLOAT_EQ(view.GetDirection().z, 0.0f);
}

TEST_F(HudViewportTest, ASmallViewDrawsItsFrameAndGivesTheMainViewportBack)
{
    PaintStrip("test_viewframe", 40, 30, 1, 0x00F800);
    WindowRect before;
    float nearZ = 0.0f, farZ = 0.0f, fov = 0.0f;
    // Read before the view is built, to compare with what is left after its render.
    app->GetViewport(&before, &nearZ, &farZ, &fov);
    HudViewport view(WindowRect{100, 50, 300, 200}, "test_viewframe", WindowPoint{90, 40}, 0);
    ClearScreen();
    view.RenderView(Vector3{0, 0, 0}, Vector3{0, 0, 1}, 0.0f);
    // The 40 x 30 frame art starts at (90, 40), so it covers x 90 to 129 and y 40 to 69. (130, 70)
    // is the first point past its corner; it lies inside the view's own rectangle, where nothing
    // has been drawn.
    EXPECT_EQ(At(90, 40), 0x00F800u);
    EXPECT_EQ(At(129, 69), 0x00F800u);
    EXPECT_EQ(At(130, 70), kBlack);
    WindowRect after;
    float nearAfter = 0.0f, farAfter = 0.0f, fovAfter = 0.0f;
    // The near and far planes and the field of view must come back along with the rectangle, or
    // whatever is rendered after the small view would use that view's settings.
    app->GetViewport(&after, &nearAfter, &farAfter, &fovAfter);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_FLOAT_EQ(nearAfter, nearZ);
    EXPECT_FLOAT_EQ(farAfter, farZ);
    EXPECT_FLOAT_EQ(fovAfter, fov);
}

}  // namespace
