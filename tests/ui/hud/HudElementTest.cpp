// The HUD's element base, the frame strip and the exit button on the fake 800 x 600 display:
// where each anchor puts an element, which frame a strip draws when, and when the exit button
// draws and opens the quit prompt.

#include "ui/hud/HudElement.h"

#include <gtest/gtest.h>

#include "game/GameApp.h"
#include "ui/Font.h"
#include "ui/QuitPrompt.h"
#include "ui/hud/HudArtFixture.h"

namespace {

class HudElementTest : public HudArtTest {};

// Each case gets its own element, so an anchor or offset left by one case can't reach the next.
TEST_F(HudElementTest, EachAnchorCountsTheOffsetFromItsEdgeOrMiddle)
{
    // The offset is added with its sign: the centre gives 800 / 2 - 10 = 390 and 600 / 2 - 50 =
    // 250, the bottom right 800 - 10 = 790 and 600 - 50 = 550. The last two rows are anchors
    // outside the known values, which must land where the top left does.
    const struct {
        int anchor;
        int x, y; // for the offset (-10, -50) on 800 x 600
    } cases[] = {
        {HudElement::kAnchor_Centre, 390, 250},      {HudElement::kAnchor_TopCentre, 390, -50},
        {HudElement::kAnchor_TopRight, 790, -50},    {HudElement::kAnchor_RightCentre, 790, 250},
        {HudElement::kAnchor_BottomRight, 790, 550}, {HudElement::kAnchor_BottomCentre, 390, 550},
        {HudElement::kAnchor_BottomLeft, -10, 550},  {HudElement::kAnchor_LeftCentre, -10, 250},
        {HudElement::kAnchor_TopLeft, -10, -50},     {9, -10, -50},
        {-1, -10, -50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        HudElement element;
        element.SetOffset(-10, -50);
        element.SetAnchor(c.anchor);
        element.OnWindowResize();
        EXPECT_EQ(element.GetX(), c.x);
        EXPECT_EQ(element.GetY(), c.y);
    }
    HudElement element;
    EXPECT_EQ(element.GetAnchor(), HudElement::kAnchor_TopLeft) << "no anchor set";
    element.SetAnchor(HudElement::kAnchor_BottomRight);
    // This element has no offset, so at the bottom right its place is the client size itself. The
    // new size counts only once OnWindowResize runs again.
    EngineGlobals::mClientWidth = 1024;
    EngineGlobals::mClientHeight = 768;
    element.OnWindowResize();
    EXPECT_EQ(element.GetX(), 1024);
    EXPECT_EQ(element.GetY(), 768) << "laid out again for the new size";
}

TEST_F(HudElementTest, AStripAtTheBottomRightDrawsItsCornerAtThePlaceOfItsAnchor)
{
    PaintStrip("test_corner", 10, 50, 1);
    HudSpriteStrip strip("test_corner", -10, -50, HudElement::kAnchor_BottomRight, 1, 1.0f);
    strip.OnWindowResize();
    ClearScreen();
    GameApp::mGameTime = 1.0f;
    strip.Draw();
    // The art is 10 x 50 and the offset (-10, -50), so the strip fills x 790 to 799 and y 550 to
    // 599, up to the last pixel of the screen. The points one to the left and one above must stay
    // black.
    EXPECT_EQ(At(790, 550), FrameColour(0));
    EXPECT_EQ(At(799, 599), FrameColour(0));
    EXPECT_EQ(At(789, 550), kBlack);
    EXPECT_EQ(At(790, 549), kBlack);
}

TEST_F(HudElementTest, NineteenFramesOnA190PixelSpriteCycleTenPixelsAtATime)
{
    // The sprite is 19 * 10 = 190 pixels wide, and the strip gets its frame width by dividing that
    // by the frame count.
    PaintStrip("test_gas", 10, 8, 19);
    HudSpriteStrip strip("test_gas", 100, 200, HudElement::kAnchor_TopLeft, 19, 0.05f);
    strip.OnWindowResize();
    EXPECT_EQ(strip.GetFrameWidth(), 10);
    EXPECT_EQ(strip.GetFrameHeight(), 8);
    // The first draw shows frame 0 and steps at once; a draw before the frame time has passed
    // shows the same frame again.
    GameApp::mGameTime = 1.0f;
    std::vector<int> shown;
    // Two draws more than there are frames, so the wrap is seen: rounds 19 and 20 must show frames
    // 0 and 1 again.
    for (int i = 0; i < 21; ++i) {
        ClearScreen();
        strip.Draw();
        // The frame is recognised by its colour at two opposite corners, with black just right of
        // it so that no neighbouring frame shows. If none fits, -1 stays and the comparison at the
        // end fails.
        int frame = -1;
        for (int f = 0; f < 19; ++f)
            if (At(100, 200) == FrameColour(f) && At(109, 207) == FrameColour(f) && At(110, 200) == kBlack)
                frame = f;
        shown.push_back(frame);
        ClearScreen();
        strip.Draw(); // at the same time: no step
        // The draw before had already stepped, so this one shows the next frame; after frame 18
        // that is (18 + 1) % 19 = 0. Had this draw stepped too, the next round would skip a frame.
        EXPECT_EQ(At(100, 200), FrameColour((frame + 1) % 19)) << i;
        // Slightly more than the frame time of 0.05, so each round is due exactly one step.
        GameApp::mGameTime += 0.06f;
    }
    std::vector<int> expected;
    for (int i = 0; i < 21; ++i)
        expected.push_back(i % 19);
    EXPECT_EQ(shown, expected);
}

TEST_F(HudElementTest, AHiddenStripDrawsNothingAndKeepsItsFrame)
{
    PaintStrip("test_hidden", 10, 10, 2);
    HudSpriteStrip strip("test_hidden", 0, 0, HudElement::kAnchor_TopLeft, 2, 0.1f);
    strip.OnWindowResize();
    GameApp::mGameTime = 1.0f;
    // 0x100 is not zero as an int but its low byte is, so it must hide the strip just as 0 does.
    for (int visible : {0, 0x100}) {
        strip.SetVisible(visible);
        EXPECT_EQ(strip.IsVisible(), 0) << "the low 8 bits of " << visible;
        ClearScreen();
        strip.Draw();
        EXPECT_EQ(At(0, 0), kBlack);
        // A visible strip steps on its first draw, so a frame still at 0 shows that a hidden draw
        // doesn't step.
        EXPECT_EQ(strip.GetFrame(), 0);
    }
    strip.SetVisible(0x101);
    strip.SetFrame(1);
    ClearScreen();
    strip.Draw();
    EXPECT_EQ(At(0, 0), FrameColour(1));
}

TEST_F(HudElementTest, TheStripsTextIsDrawnIntoItsCurrentFrame)
{
    constexpr uint32_t kGrey = 0x808080;
    // Both frames get the same grey, so a pixel of any other colour can only come from the text.
    ResourceHandle sprite = PaintStrip("test_text", 80, 24, 2, kGrey);
    HudSpriteStrip strip("test_text", 0, 0, HudElement::kAnchor_TopLeft, 2, 0.5f);
    strip.SetText("EXIT");
    Font* font = app->GetFont("UI_Hel_12pt_blue-Communications");
    ASSERT_NE(font, nullptr);
    strip.SetFont(font);
    GameApp::mGameTime = 1.0f;
    strip.Draw();
    // The text goes into the sprite's own surface, so the art is read here and not the screen.
    DDSurface* art = app->GetSprite(sprite)->GetSurface();
    int inFrame0 = 0, inFrame1 = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 160; ++x)
            (x < 80 ? inFrame0 : inFrame1) += art->GetPixel(x, y) != kGrey;
    EXPECT_GT(inFrame0, 0) << "the text is in frame 0";
    EXPECT_EQ(inFrame1, 0);
    EXPECT_STREQ(strip.GetText(), "EXIT");
}

TEST_F(HudElementTest, TheExitButtonDrawsAndOpensTheQuitPromptOnlyWhileEnabled)
{
    const uint32_t exitPixel = SpritePixel("UI_EXIT", 10, 10);
    // A black pixel would look the same as a button that was not drawn, and the check for the
    // disabled case would prove nothing.
    ASSERT_NE(exitPixel, kBlack);
    const struct {
        const char* name;
        int enabled;
        int button;
        int pressed;
        int taken;
    } cases[] = {
        {"use pressed", 1, HudExitButton::kUseButton, 1, 1},
        {"use released", 1, HudExitButton::kUseButton, 0, 0},
        {"disabled", 0, HudExitButton::kUseButton, 1, 0},
        {"reload", 1, 13, 1, 0},
        {"lmouse", 1, 1, 1, 0},
        {"quitprompt", 1, 49, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HudExitButton exit("UI_EXIT", -20, 40, HudElement::kAnchor_Centre, 1, 0.5f);
        exit.OnWindowResize();
        EXPECT_EQ(exit.IsEnabled(), 0) << "starts disabled";
        exit.SetEnabled(c.enabled);
        GameApp::mGameTime = 1.0f;
        ClearScreen();
        exit.Draw();
        // The centre (400, 300) plus the offset (-20, 40) puts the button at (380, 340); 10
        // further in each direction is the art pixel read above.
        EXPECT_EQ(At(380 + 10, 340 + 10), c.enabled ? exitPixel : kBlack);
        EXPECT_EQ(exit.HandleCommand(c.button, c.pressed), c.taken);
        EXPECT_EQ(Top<QuitPrompt>() != nullptr, c.taken == 1);
        EXPECT_EQ(app->mGamePauseCount, c.taken) << "the quit prompt is modal";
        // The prompt is closed before the next case, which expects no prompt, an empty screen
        // stack and a pause count that starts from 0.
        if (c.taken)
            app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
        EXPECT_EQ(app->mScreenStack->GetCount(), 0);
    }
}

} // namespace
