// The tutorial caption on the fake 800 x 600 display with the demo's 12-pixel slide font: the box
// as high as its lines and two more, ending where the HUD puts its bottom, the half-dark fill and
// the centred text read back from the screen, and its expiry in game time; in the real game's HUD
// a second message replaces the shown caption at once and keeps its own full duration.

#include "ui/hud/TutorialText.h"

#include <gtest/gtest.h>

#include "engine/BitmapSurface.h"
#include "characters/Char.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"
#include "objects/Client.h"
#include "ui/hud/HUD.h"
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

// The HUD of the real game takes Petrov's tutorial messages: a second one while the first shows.
class TutorialMessageTest : public OfficeGameFixture {
protected:
    void BeforeStart() override { UseDisplay(); }
    DDSurface* Screen() { return app->GetSprite(app->mScreenSprite)->GetSurface(); }
    // The HUD's frame on a black screen with the message newly given to Petrov (none for null):
    // the caption shown.
    TutorialText* Frame(HUD* hud, const char* message)
    {
        if (message)
            hud->GetPlayer()->mTutorialMsg.Set(message);
        Screen()->FillRect(0, nullptr, 1.0f);
        hud->Update();
        hud->Draw();
        return hud->GetTutorialText();
    }
};

TEST_F(TutorialMessageTest, ASecondMessageReplacesTheFirstAtOnceAndShowsForItsFullDuration)
{
    HUD* hud = app->mClient ? app->mClient->GetHud() : nullptr;
    ASSERT_NE(hud, nullptr);
    Run("ent AI stop");
    const char* tall = "tutorial_crouch";
    const char* flat = "tutorial_lean";
    // The first caption's top corner lies above where the one-line caption's box begins.
    TutorialText* first = Frame(hud, tall);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetText(), GetString(tall));
    const WindowRect firstBox = first->GetBox();
    const float firstEnd = first->GetExpiry();
    EXPECT_NE(Screen()->GetPixel(firstBox.left + 2, firstBox.top + 2), 0u) << "the first caption's box";

    GameApp::mGameTime += 0.5f;
    TutorialText* second = Frame(hud, flat);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetText(), GetString(flat));
    ASSERT_GT(second->GetBox().top, firstBox.top + 4);
    EXPECT_EQ(Screen()->GetPixel(firstBox.left + 2, firstBox.top + 2), 0u) << "the first caption still shows";
    EXPECT_NE(Screen()->GetPixel(firstBox.left + 2, second->GetBox().top + 2), 0u) << "the second caption's box";
    EXPECT_FLOAT_EQ(second->GetExpiry(), GameApp::mGameTime + TutorialText::kDefaultDuration);

    GameApp::mGameTime = firstEnd + 0.1f;
    EXPECT_EQ(Frame(hud, nullptr), second) << "the second keeps its own duration";
    GameApp::mGameTime = second->GetExpiry() + 0.1f;
    EXPECT_EQ(Frame(hud, nullptr), nullptr);
}

} // namespace
