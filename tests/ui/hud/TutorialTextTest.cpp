// The tutorial caption on the fake 800 x 600 display with the demo's 12-pixel slide font: the box
// as high as its lines and two more, ending where the HUD puts its bottom, the half-dark fill and
// the centred text read back from the screen, and its expiry in game time.

#include "ui/hud/TutorialText.h"

#include <gtest/gtest.h>

#include "game/GameApp.h"
#include "ui/Font.h"
#include "ui/hud/HudArtFixture.h"

namespace {

constexpr const char* kFont = "Hel_12pt_GOLD-Slides";
// The HUD's box on 800 x 600: (W/2 - W/4, H - H/8, W/2 + W/4, H - H/16).
constexpr WindowRect kBox{200, 525, 600, 563};

class TutorialTextTest : public HudArtTest {
protected:
    void SetUp() override
    {
        HudArtTest::SetUp();
        GameApp::mGameTime = 10.0f;
    }
};

TEST_F(TutorialTextTest, TheBoxIsTheFontsHeightAndFivePixelsForEachLineAndTwoMore)
{
    ASSERT_EQ(app->GetFont(kFont)->GetHeight(), 12);
    const struct {
        const char* text;
        int height;
    } cases[] = {
        {"Crouch", 17 * 3},
        {"Crouch\nto pass under\nthe window", 85},
        {"", 17 * 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TutorialText caption(nullptr, c.text, kBox, kFont);
        EXPECT_EQ(caption.GetBox().bottom, kBox.bottom);
        EXPECT_EQ(caption.GetBox().bottom - caption.GetBox().top, c.height);
        EXPECT_EQ(caption.GetBox().left, kBox.left);
        EXPECT_EQ(caption.GetTextRect().left, kBox.left + 12) << "the box moved right and down by the height";
        EXPECT_EQ(caption.GetTextRect().top, caption.GetBox().top + 12);
    }
}

TEST_F(TutorialTextTest, TheCaptionDarkensItsBoxDrawsItsTextAndExpiresAfterItsDuration)
{
    TutorialText caption(nullptr, "Crouch\nto pass under\nthe window", kBox, kFont);
    PaintScreenRed();
    caption.Draw();
    const WindowRect box = caption.GetBox();
    EXPECT_EQ(Screen()->GetPixel(box.left - 1, box.top + 2), kRed) << "outside the box";
    EXPECT_NE(Screen()->GetPixel(box.left + 1, box.top + 1), kRed) << "half dark inside";
    EXPECT_EQ(Screen()->GetPixel(box.left + 1, box.top + 1), Screen()->GetPixel(box.right - 2, box.bottom - 2));
    int ink = 0;
    const uint32_t fill = Screen()->GetPixel(box.left + 1, box.top + 1);
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            ink += Screen()->GetPixel(x, y) != fill;
    EXPECT_GT(ink, 30) << "the text's glyphs";

    EXPECT_FLOAT_EQ(caption.GetExpiry(), 10.0f + TutorialText::kDefaultDuration);
    GameApp::mGameTime = 10.0f + TutorialText::kDefaultDuration;
    caption.Update();
    EXPECT_FALSE(caption.IsExpired()) << "still at its expiry";
    GameApp::mGameTime += 0.01f;
    caption.Update();
    EXPECT_TRUE(caption.IsExpired());
}

} // namespace
