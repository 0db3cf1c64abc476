// The weapon-status icon on the fake 800 x 600 display with icon sprites painted by the test: the
// counts printed into the sprite's first two frames at their offsets and in their colours (read
// back from the sprite's pixels), the old count wiped out even after a count too large to print,
// the frame and the background each state and the blink pick, and the slider's frames.

#include "ui/hud/ItemGauge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "engine/BitmapSurface.h"
#include "ui/hud/HudArtFixture.h"

namespace {

// Paints flat strips of icon frames, lets HudItemIcon print counts into them and scans the sprites
// for pixels of the count and erase colours. Stored turns a colour word into the value the display
// keeps, and Ink reduces the matching pixels of one frame to a bounding box, so the tests can ask
// where digits stand without knowing their shapes. The later tests look at the drawables an icon
// hands out for its state and blink, and at the slider drawn straight to the screen.
constexpr int kFrameWidth = 76;
constexpr int kFrameHeight = 33;
constexpr uint32_t kPanel = 0x304050;

class ItemIconTest : public HudArtTest {
protected:
    // A colour word as the display stores it, read back from a scratch sprite.
    uint32_t Stored(uint32_t colour)
    {
        // A colour may change when the display stores it, so expected values go through the same
        // fill as painted ones.
        const ResourceHandle scratch = app->CreateSprite("test_scratch", 1, 1);
        app->FillSprite(scratch, colour, nullptr, 1.0f);
        return app->GetSprite(scratch)->GetSurface()->GetPixel(0, 0);
    }
    // An icon on a fresh three-frame sprite of one colour that shows counts.
    void MakeIcon(HudItemIcon& icon, const char* name, int key = 19)
    {
        // Counts are printed into the named sprite itself, so each icon here is given a name of
        // its own to keep old digits out.
        PaintStrip(name, kFrameWidth, kFrameHeight, HudItemIcon::kFrames, kPanel);
        icon.Init(name, -161, 4, key, 3, 1, HudItemIcon::kState_Unavailable);
    }
    DDSurface* Art(const HudItemIcon& icon) { return app->GetSprite(icon.GetIconSprite())->GetSurface(); }
    // The box of the sprite's pixels of the colour within frame `frame` (left > right when none).
    struct Box {
        // The inverted start values let the first matching pixel set all four sides, and a box
        // that met none stays empty.
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        bool Empty() const { return right < left; }
    };
    Box Ink(const HudItemIcon& icon, int frame, uint32_t colour)
    {
        Box box;
        DDSurface* art = Art(icon);
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                if (art->GetPixel(frame * kFrameWidth + x, y) == colour) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }
};

TEST_F(ItemIconTest, CountsArePrintedIntoTheFirstTwoFramesEndingShortOfTheirRightEdge)
{
    const uint32_t normal = Stored(HudItemIcon::kNormalCountColour);
    const uint32_t selected = Stored(HudItemIcon::kSelectedCountColour);
    // The inset is 3 pixels plus 6 for each digit: 9 for one, 15 for two, 21 for three. Zero
    // counts as one digit, and the pairs 9/10 and 99/100 sit on the steps.
    const struct {
        int count;
        int inset;
    } cases[] = {{0, 9}, {9, 9}, {10, 15}, {99, 15}, {100, 21}, {999, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        HudItemIcon icon;
        MakeIcon(icon, ("test_icon_" + std::to_string(c.count)).c_str());
        icon.SetCount(c.count);
        EXPECT_EQ(HudItemIcon::CountInset(c.count), c.inset);
        const Box inFrame0 = Ink(icon, 0, normal);
        const Box inFrame1 = Ink(icon, 1, selected);
        ASSERT_FALSE(inFrame0.Empty());
        ASSERT_FALSE(inFrame1.Empty());
        // The ten-pixel font's digits start at the offset and end inside the frame.
        EXPECT_GE(inFrame0.left, kFrameWidth - c.inset);
        // Two columns of slack allow for blank space at the left of a glyph: a count of 10 may
        // start anywhere from 76 - 15 = 61 to 63.
        EXPECT_LE(inFrame0.left, kFrameWidth - c.inset + 2);
        EXPECT_LT(inFrame0.right, kFrameWidth);
        EXPECT_GE(inFrame0.top, kFrameHeight - HudItemIcon::kCountRise);
        EXPECT_EQ(inFrame1.left, inFrame0.left) << "the same place in the selected frame";
        EXPECT_TRUE(Ink(icon, 0, selected).Empty()) << "each frame its own colour";
        EXPECT_TRUE(Ink(icon, 1, normal).Empty());
        EXPECT_TRUE(Ink(icon, 2, normal).Empty() && Ink(icon, 2, selected).Empty()) << "the unavailable frame";
    }
    // Four digits still get an inset, 3 + 24, although such a count is not printed.
    EXPECT_EQ(HudItemIcon::CountInset(1000), 27);
}

TEST_F(ItemIconTest, ACountTooLargeToPrintLeavesTheDigitsAndTheNextCountWipesThemOut)
{
    const uint32_t normal = Stored(HudItemIcon::kNormalCountColour);
    const uint32_t key = Stored(HudItemIcon::kEraseColour);
    HudItemIcon icon;
    MakeIcon(icon, "test_icon_large");
    icon.SetCount(999);
    const Box digits = Ink(icon, 0, normal);

    // The count is remembered but the pixels stay, so from here on the last count and the digits
    // in the sprite disagree.
    icon.SetCount(1000);
    EXPECT_EQ(icon.GetLastCount(), 1000);
    const Box kept = Ink(icon, 0, normal);
    EXPECT_EQ(kept.left, digits.left) << "1000 is neither printed nor erases";
    EXPECT_EQ(kept.right, digits.right);

    // The 5 starts at column 67 or later, while 999 reached back to column 55, so leftovers would
    // show at once as a box further left.
    icon.SetCount(5);
    const Box five = Ink(icon, 0, normal);
    ASSERT_FALSE(five.Empty());
    EXPECT_GE(five.left, kFrameWidth - 9) << "no digit of 999 is left beside the 5";
    EXPECT_EQ(Ink(icon, 1, Stored(HudItemIcon::kSelectedCountColour)).left, five.left);
    EXPECT_FALSE(Ink(icon, 0, key).Empty()) << "the old digits became holes of the key colour";
    const Box holes = Ink(icon, 0, key);
    // The wipe has to go by the count last printed: 999 began at 76 - 21 = 55, whereas 1000 would
    // have put the holes from 76 - 27 = 49.
    EXPECT_GE(holes.left, kFrameWidth - 21) << "wiped where 999 stood, not where 1000 would have";
}

TEST_F(ItemIconTest, ACountOfZeroMakesTheIconUnavailableAndOnlyIconsThatShowCountsPrint)
{
    HudItemIcon counted;
    MakeIcon(counted, "test_icon_zero");
    // MakeIcon starts the icon unavailable, so it is made normal first; otherwise the check after
    // the zero would prove nothing.
    counted.SetState(HudItemIcon::kState_Normal);
    counted.SetCount(0);
    EXPECT_EQ(counted.GetState(), HudItemIcon::kState_Unavailable);

    HudItemIcon gun;
    PaintStrip("test_icon_gun", kFrameWidth, kFrameHeight, HudItemIcon::kFrames, kPanel);
    // The 0 before the state turns counts off, so neither the zero nor the 30 may change the state
    // or the art.
    gun.Init("test_icon_gun", -161, -70, 15, 5, 0, HudItemIcon::kState_Normal);
    gun.SetCount(0);
    gun.SetCount(30);
    EXPECT_EQ(gun.GetState(), HudItemIcon::kState_Normal);
    EXPECT_TRUE(Ink(gun, 0, Stored(HudItemIcon::kNormalCountColour)).Empty());
    // Column 71 lies inside the stretch a printed count would cover, which begins at 61 for 30.
    EXPECT_EQ(Art(gun)->GetPixel(kFrameWidth - 5, kFrameHeight - 8), Stored(kPanel)) << "the art is untouched";
}

TEST_F(ItemIconTest, TheStateFrameAndTheBlinkingBackgroundAreWrittenAtTheIconsPlace)
{
    HudItemIcon icon;
    MakeIcon(icon, "test_icon_states");
    RenderObject* out[4] = {};
    // An icon is written as a background and picture pair or not at all.
    EXPECT_EQ(icon.CollectDrawables(out, 1), 0) << "no room for both";
    const struct {
        int state;
        int blink; // key presses before
        uint32_t background;
    } cases[] = {
        {HudItemIcon::kState_Normal, 0, 0x7F4673A0},
        {HudItemIcon::kState_Selected, 0, 0x7FDA9E4C},
        {HudItemIcon::kState_Unavailable, 0, 0x7F4A4A4A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        icon.SetState(c.state);
        ASSERT_EQ(icon.CollectDrawables(out, 4), 2);
        EXPECT_EQ(out[0], &icon.GetBackground());
        EXPECT_EQ(out[1], &icon.GetPicture());
        EXPECT_EQ(icon.GetBackground().mSprite.mColor, c.background);
        // The state's number is also its frame's number, so the source rectangle starts at 0, 76
        // or 152.
        EXPECT_EQ(icon.GetPicture().mSprite.mRect.left, c.state * kFrameWidth);
        // Offsets count from the middle of the 800 x 600 screen.
        EXPECT_EQ(icon.GetPicture().mSprite.mPosition.x, 400 - 161);
        EXPECT_EQ(icon.GetPicture().mSprite.mPosition.y, 300 + 4);
    }

    // The table's last row left the icon unavailable, which is what this press relies on.
    icon.OnKey(19, 1);
    EXPECT_EQ(icon.GetBlink(), 0) << "an unavailable icon does not blink";
    icon.SetState(HudItemIcon::kState_Normal);
    icon.OnKey(20, 1);
    icon.OnKey(19, 0);
    EXPECT_EQ(icon.GetBlink(), 0) << "another key, or the release";
    // Returning 0 leaves the press to other icons with the same key, as the primary guns' icons
    // have.
    EXPECT_EQ(icon.OnKey(19, 1), 0) << "the key is never taken";
    EXPECT_EQ(icon.GetState(), HudItemIcon::kState_Selected);
    // The background alternates between the normal and the selected colour at each tick, then
    // settles on the selected one because the press also selected the icon.
    const uint32_t blinking[] = {0x7F4673A0, 0x7FDA9E4C, 0x7F4673A0, 0x7FDA9E4C, 0x7FDA9E4C};
    for (uint32_t colour : blinking) {
        // Collected before the tick, so the first colour belongs to the full blink count.
        icon.CollectDrawables(out, 4);
        EXPECT_EQ(icon.GetBackground().mSprite.mColor, colour) << "blink " << icon.GetBlink();
        icon.TickBlink();
    }

    HudItemIcon placeholder;
    MakeIcon(placeholder, "test_icon_placeholder", -1);
    placeholder.SetState(HudItemIcon::kState_Selected);
    placeholder.CollectDrawables(out, 4);
    EXPECT_EQ(placeholder.GetBackground().mSprite.mColor, 0x7F4A4A4Au) << "no key: always grey";

    HudItemIcon bare;
    bare.Init("", 0, 0, 15, 5, 0, 0);
    EXPECT_EQ(bare.CollectDrawables(out, 4), 0) << "no sprite";
}

TEST_F(ItemIconTest, TheSliderShowsItsFrameUnderTheScreenCentre)
{
    PaintStrip("UI_SLIDER_STRIP", 100, 12, 10);
    // A frame past the end, such as 12, is held at the last one, 9.
    for (const auto& [frame, shown] : {std::pair{0, 0}, std::pair{5, 5}, std::pair{9, 9}, std::pair{12, 9}}) {
        SCOPED_TRACE(frame);
        ClearScreen();
        DrawHudSlider(frame);
        // A frame 100 wide and 12 high, centred on x = 400 and starting 60 below the middle,
        // covers 350 to 449 and 360 to 371. Two opposite corners are sampled inside it, then the
        // pixels just left of and just above the first.
        EXPECT_EQ(At(350, 360), FrameColour(shown));
        EXPECT_EQ(At(449, 371), FrameColour(shown));
        EXPECT_EQ(At(349, 360), kBlack);
        EXPECT_EQ(At(350, 359), kBlack);
    }
}

} // namespace
