// The fixed widgets of the menu screens on the fake display: the sprite strip's frame steps and
// the text box's menu string, alignment and where its ink lands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/MenuSprite.h"
#include "menus/MenuTextBox.h"
#include "menus/MenuWidgetFixture.h"
#include "objects/ClassRegistrations.h"
#include "tools/lib/FontWriter.h"

namespace {

constexpr uint32_t kColour = 0xC08030;
const WindowPoint kAt{50, 60};

// The strips and font are generated so that expected pixels can be computed: "badge" is four
// frames of 20 by 10, 80 columns in all, and "single" is one such frame.
class MenuFixedWidgetsTest : public MenuWidgetFixture {
protected:
    void SetUp() override
    {
        MenuWidgetFixture::SetUp();
        RegisterAllClasses();
        WriteStrip("badge", 20, 10, 4, kColour);
        WriteStrip("single", 20, 10, 1, kColour);
        FontImage font;
        font.glyphHeight = 12;
        font.baseline = 10;
        // Printable characters except the space become inked glyphs 6 columns wide, so the ends of
        // a text can be found by looking for pixels that are not 0.
        for (int code = 32; code <= 126; ++code)
            font.AddGlyph(6, code != ' ');
        dir.Write("blocks.bmp", EncodeBmp24(font.Paint()));
        // This has to be on disk before the first text box is made, because the strings are read
        // once a run.
        dir.Write("MenuStrings.dat", "Strings\n{\nnone dummy\ntitle @@@@@\nwide @@@ @@@\n}\n");
    }
    // Ten columns and five rows in is the middle of one 20 by 10 frame, away from its edges.
    uint32_t SpriteCentre() { return Screen()->GetPixel(kAt.x + 10, kAt.y + 5); }
    uint32_t FrameOnScreen(int frame, int frames) { return OnScreen(menu_art::FrameColour(kColour, frame, frames)); }
    // The first and last columns with ink in the row.
    std::pair<int, int> InkColumns(int y)
    {
        // An empty row gives {-1, -1}. The screen has to be cleared to 0 first, since ink left by
        // an earlier drawing would widen the result.
        int first = -1, last = -1;
        for (int x = 0; x < 800; ++x)
            if (Screen()->GetPixel(x, y) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
};

TEST_F(MenuFixedWidgetsTest, ASpriteStepsOneFramePerAtLeast201ms)
{
    MenuSprite sprite("badge", kAt, 4);
    ClearScreen();
    sprite.Draw();
    EXPECT_EQ(SpriteCentre(), 0u) << "not drawn before it is shown";
    // One Show is enough to make the sprite drawable for good; the Hide straight after it must not
    // take that back.
    sprite.Show();
    sprite.Hide();
    std::vector<int> frames;
    // The times add up between steps: 0 and 200 stay on frame 0, 1 more makes 201 and gives frame
    // 1. Three steps of 201 give 2, 3 and back to 0, and the last 200 falls one short.
    for (uint32_t step : {0u, 200u, 1u, 201u, 201u, 201u, 200u}) {
        platform.clock.Advance(step);
        sprite.Update();
        ClearScreen();
        sprite.Draw();
        EXPECT_EQ(SpriteCentre(), FrameOnScreen(sprite.GetFrame(), 4)) << "drawn after Hide too";
        // The column just right of the frame would hold the next frame's colour if the whole strip
        // were drawn.
        EXPECT_EQ(Screen()->GetPixel(kAt.x + 20, kAt.y + 5), 0u) << "one frame";
        frames.push_back(sprite.GetFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 2, 3, 0, 0}));

    // With a single frame each step wraps back to 0, even though 300 ms is past the 201 ms limit.
    MenuSprite one("single", kAt, 1);
    for (int i = 0; i < 3; ++i) {
        platform.clock.Advance(300);
        one.Update();
        EXPECT_EQ(one.GetFrame(), 0);
    }
}

TEST_F(MenuFixedWidgetsTest, AStripThatIsNotAWholeNumberOfFramesIsReportedAndNoFramesCountAsOne)
{
    MenuSprite odd("badge", kAt, 3);
    // 80 / 3 is 26 with 2 columns left over; the remainder brings up the message box, yet the
    // sprite is still made with the rounded width.
    EXPECT_EQ(odd.GetFrameWidth(), 26);
    ASSERT_FALSE(platform.messageBoxes.boxes.empty());
    EXPECT_EQ(platform.messageBoxes.boxes.back().text, "MenuSprite sprite 'badge' width is incorrect");
    // Zero and negative counts must not reach the division: the frame is the full 80 columns, as
    // for a count of 1, and 500 ms later it is still frame 0.
    for (int frames : {0, -3}) {
        MenuSprite none("badge", kAt, frames);
        EXPECT_EQ(none.GetFrameWidth(), 80);
        platform.clock.Advance(500);
        none.Update();
        EXPECT_EQ(none.GetFrame(), 0);
    }
}

TEST_F(MenuFixedWidgetsTest, AlignmentCodesComeFromCapitalsOnly)
{
    // Only capital C, R and B have codes of their own; small letters, L and the null character
    // fall to 0, which is left.
    const struct {
        char alignment;
        int code;
    } cases[] = {{'C', 2}, {'R', 1}, {'B', 3}, {'c', 0}, {'r', 0}, {'b', 0}, {'L', 0}, {'\0', 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MenuTextBox::AlignmentOf(c.alignment), c.code) << c.alignment;
}

TEST_F(MenuFixedWidgetsTest, ATextBoxDrawsItsMenuStringAlignedInItsRectangle)
{
    // Left 100, top 50, right 300, bottom 90. The right edge is exclusive, so right-aligned ink
    // ends at column 299, and the middle is (100 + 300) / 2 = 200.
    const WindowRect rect{100, 50, 300, 90};
    enum Anchor { kLeftEdge, kRightEdge, kMiddle };
    const struct {
        char alignment;
        WindowPoint offset;
        Anchor anchor;
        int at;
        const char* why;
    } cases[] = {
        {'L', {0, 0}, kLeftEdge, 100, "left"},
        {'B', {0, 0}, kLeftEdge, 100, "code 3 draws left"},
        {'c', {0, 0}, kLeftEdge, 100, "a small c is the default"},
        {'L', {20, 0}, kLeftEdge, 120, "the position offsets the first line"},
        {'R', {0, 0}, kRightEdge, 299, "right"},
        {'C', {0, 0}, kMiddle, 200, "centred"},
    };
    // Set by the first case and compared in the later ones, so text clipped or stretched by one
    // alignment shows up as a different width.
    int width = -1;
    for (const auto& c : cases) {
        MenuTextBox box("blocks", c.offset, rect, c.alignment, "title");
        EXPECT_STREQ(box.GetText(), "@@@@@");
        ClearScreen();
        box.Draw();
        // Row 55 is five rows below the rectangle's top and so crosses the 12-row glyphs of the
        // first line.
        EXPECT_EQ(InkColumns(55).first, -1) << "nothing before Show";
        box.Show();
        box.Hide();
        box.Draw();
        const auto [first, last] = InkColumns(55);
        if (width < 0)
            width = last - first;
        EXPECT_EQ(last - first, width) << c.why << ": the whole text";
        // Five 6-column glyphs set edge to edge would give last - first = 29, so passing also
        // needs space between the glyphs.
        EXPECT_GT(width, 5 * 6) << "five blocks";
        const int measured = c.anchor == kLeftEdge ? first : c.anchor == kRightEdge ? last : (first + last) / 2;
        // The middle gets one column more of tolerance, as halving first + last drops a half.
        EXPECT_NEAR(measured, c.at, c.anchor == kMiddle ? 2 : 1) << c.why;
    }
    // An unknown key is no failure: the box is made and its text names the key that was not found.
    MenuTextBox missing("blocks", {0, 0}, rect, 'L', "nokey");
    EXPECT_STREQ(missing.GetText(), "<string 'nokey' not found>");
}

TEST_F(MenuFixedWidgetsTest, ATextBoxKeepsTheTextItGotWhenMade)
{
    MenuTextBox box("blocks", {0, 0}, WindowRect{0, 0, 400, 40}, 'L', "wide");
    // The file changes between the two boxes. If the second box read it again, it would get
    // "changed" instead of the text from the first reading.
    dir.Write("MenuStrings.dat", "Strings\n{\nnone dummy\nwide changed\n}\n");
    MenuTextBox later("blocks", {0, 0}, WindowRect{0, 0, 400, 40}, 'L', "wide");
    EXPECT_STREQ(box.GetText(), "@@@ @@@");
    EXPECT_STREQ(later.GetText(), "@@@ @@@") << "the menu strings are read once a run";
}

} // namespace
