// The widgets that show menu variables, the scroll text boxes and the transparent box on the fake
// display: what they draw (read back from the screen), the frames they choose, the arrows of a
// text too long for its rectangle, and the messages between a box and its arrows.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "menus/Career.h"
#include "menus/MenuButton.h"
#include "menus/MenuScrollTextBox.h"
#include "menus/MenuTransparentBox.h"
#include "menus/MenuVariableWidgets.h"
#include "menus/MenuVariables.h"
#include "menus/MenuWidgetFixture.h"
#include "objects/ClassRegistrations.h"
#include "tools/lib/FontWriter.h"
#include "ui/Font.h"

namespace {

constexpr uint32_t kColour = 0x40A0E0;
const WindowPoint kAt{50, 60};
constexpr int kGlyph = 6;
constexpr const char* kTenWords = "@@@@@@ @@@@@@ @@@@@@ @@@@@@ @@@@@@ @@@@@@ @@@@@@ @@@@@@ @@@@@@ @@@@@@";

// Without a game application the variables used here depend only on the menu variables' own
// fields and strings: "Tactical" is the tactical index, "Rank" the star while the current officer
// is the leader, "MugShot" of a group with no officer the empty portrait, the player's biography
// the menu string "TextPersonality0" and the stealth mode "StealthOff".
class MenuVariableWidgetsTest : public MenuWidgetFixture {
protected:
    void SetUp() override
    {
        MenuWidgetFixture::SetUp();
        RegisterAllClasses();
        WriteStrip("frames5", 20, 10, 5, kColour);
        WriteStrip("Star", 24, 12, 1, 0xE0C040);
        WriteStrip("Face20", 16, 20, 1, 0x808080);
        WriteStrip(MenuScrollTextBox::kUpArrow, 16, 16, 3, 0xA0A0A0);
        WriteStrip(MenuScrollTextBox::kDownArrow, 16, 16, 3, 0x60A060);
        FontImage font;
        font.glyphHeight = 12;
        font.baseline = 10;
        for (int code = 32; code <= 126; ++code)
            font.AddGlyph(kGlyph, code != ' ');
        dir.Write("blocks.bmp", EncodeBmp24(font.Paint()));
        // Ten words of six blocks each; a rectangle narrower than two words holds one a line.
        dir.Write("MenuStrings.dat", "Strings\n{\nnone dummy\nStealthOff none\n"
                                     "TextPersonality0 " + std::string(kTenWords) + "\n"
                                     "short @@@\n}\n");
        gMenuVariables.mCurrentOfficer = kRole_Leader;
        gMenuVariables.mTacticalIndex = 0;
    }
    void TearDown() override
    {
        gMenuVariables.mCurrentOfficer = kRole_Leader;
        gMenuVariables.mTacticalIndex = 0;
        MenuWidgetFixture::TearDown();
    }
    static void Refresh(UIWindow& widget)
    {
        MenuMessage refresh("None", "None", MenuMessage::kType_Refresh);
        widget.HandleMessage(0, &refresh, MenuMessage::kPayloadSize);
    }
    uint32_t At(int x, int y) { return Screen()->GetPixel(x, y); }
    bool InkIn(const WindowRect& r)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) != 0)
                    return true;
        return false;
    }
    // The first row (screen y) of the rectangle with ink.
    int FirstInkRow(const WindowRect& r)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) != 0)
                    return y;
        return -1;
    }
    void Deliver() { registry.DispatchMessages(); }
};

TEST_F(MenuVariableWidgetsTest, AFrameSpriteShowsTheVariablesFrameUpToItsLast)
{
    MenuVariableFrameSprite sprite("frames5", kAt, 5, "Van", "Tactical");
    const struct {
        int index;
        int frame;
    } cases[] = {{0, 0}, {3, 3}, {4, 4}, {7, 4}, {6, 4}};
    for (const auto& c : cases) {
        gMenuVariables.mTacticalIndex = c.index;
        if (c.index == 0)
            sprite.Show();
        else
            Refresh(sprite);
        ClearScreen();
        sprite.Draw();
        EXPECT_EQ(sprite.GetFrame(), c.frame) << c.index;
        EXPECT_EQ(At(kAt.x + 10, kAt.y + 5), OnScreen(menu_art::FrameColour(kColour, c.frame, 5))) << c.index;
        EXPECT_EQ(At(kAt.x + 25, kAt.y + 5), 0u) << "one frame";
    }
    gMenuVariables.mTacticalIndex = 2;
    MenuMessage other("None", "None", MenuMessage::kType_GoTo);
    sprite.HandleMessage(0, &other, 4);
    EXPECT_EQ(sprite.GetFrame(), 4) << "only the refresh asks again";
    gMenuVariables.mTacticalIndex = -1;
    Refresh(sprite);
    ClearScreen();
    sprite.Draw();
    EXPECT_FALSE(InkIn(WindowRect{0, 0, 200, 200})) << "a frame below 0 draws nothing";
}

TEST_F(MenuVariableWidgetsTest, AVariableSpriteShowsWhatTheVariableChoosesAndNothingForNone)
{
    MenuVariableSprite rank(kAt, "Current", "Rank");
    MenuVariableSprite face(WindowPoint{200, 60}, "Van", "MugShot");
    gMenuVariables.mCurrentOfficer = 69;
    rank.Show();
    face.Show();
    ClearScreen();
    rank.Draw();
    face.Draw();
    EXPECT_EQ(rank.GetSprite(), 0u) << "no star unless the leader is current";
    EXPECT_FALSE(InkIn(WindowRect{kAt.x, kAt.y, kAt.x + 24, kAt.y + 12}));
    EXPECT_EQ(At(208, 70), OnScreen(menu_art::FrameColour(0x808080, 0, 1))) << "the empty portrait";

    gMenuVariables.mCurrentOfficer = kRole_Leader;
    Refresh(rank);
    ClearScreen();
    rank.Draw();
    EXPECT_EQ(At(kAt.x + 12, kAt.y + 6), OnScreen(menu_art::FrameColour(0xE0C040, 0, 1)));
    EXPECT_EQ(At(kAt.x + 30, kAt.y + 6), 0u) << "the whole star is one frame";
}

TEST_F(MenuVariableWidgetsTest, AVariableTextIsRefreshedAndNoneInAnyCaseIsNotDrawn)
{
    const WindowRect rect{100, 50, 400, 90};
    MenuVariableTextBox shown("blocks", WindowPoint{0, 0}, rect, 'L', "Player", "Biography");
    MenuVariableTextBox none("blocks", WindowPoint{0, 0}, rect, 'L', "Mission", "StealthMode");
    ClearScreen();
    shown.Draw();
    EXPECT_FALSE(InkIn(rect)) << "not drawn before Show";
    none.Show();
    none.Draw();
    EXPECT_STREQ(none.GetText(), "none");
    EXPECT_FALSE(InkIn(rect)) << "\"none\" is not drawn";
    shown.Show();
    shown.Draw();
    EXPECT_TRUE(InkIn(rect));
    EXPECT_EQ(std::string(shown.GetText()).substr(0, 14), "@@@@@@ @@@@@@ ");
}

TEST_F(MenuVariableWidgetsTest, AScrollTextThatFitsHasNoArrowsAndNeverScrolls)
{
    MenuScrollTextBox box("blocks", WindowPoint{0, 0}, WindowRect{100, 50, 400, 200}, 'L', "short");
    EXPECT_EQ(box.GetArrowCount(), 0);
    EXPECT_EQ(box.GetMaxScroll(), 0);
    box.Show();
    MenuMessage down("None", "None", MenuMessage::kType_GoTo);
    box.HandleMessage(1, &down, 4);
    EXPECT_EQ(box.GetScroll(), 0);
    ClearScreen();
    box.Draw();
    EXPECT_TRUE(InkIn(WindowRect{100, 50, 400, 200}));
    EXPECT_FALSE(InkIn(WindowRect{400, 0, 800, 600})) << "no arrows beside it";
}

// Ten one-word lines in a rectangle holding eight once narrowed for the arrows: the maximum scroll
// position is 10 - 8 + 1 = 3; the arrows stand right of the narrowed rectangle at its bottom.
TEST_F(MenuVariableWidgetsTest, ATooLongTextGetsArrowsAndScrollsToNeededLessHeldPlusOne)
{
    Font font("blocks");
    // The height that holds exactly eight of the lines.
    int height = 0;
    // The narrowed rectangle is just wide enough for one word; the full one is too narrow for two.
    int kNarrowed = 1;
    while (font.MeasureBlock("@@@@@@ @@@@@@ @@@@@@", WindowRect{0, 0, kNarrowed, 1000}, {0, 0}) != 3)
        ++kNarrowed;
    const int kWidth = kNarrowed + 5 + 16;
    ASSERT_EQ(font.MeasureBlock("@@@@@@ @@@@@@", WindowRect{0, 0, kWidth, 1000}, {0, 0}), 2);
    for (int h = 12; h < 400 && !height; ++h)
        if (font.MeasureBlockLines(kTenWords, WindowRect{0, 0, kNarrowed, h}, {0, 0}) == 8)
            height = h;
    ASSERT_GT(height, 0);
    const WindowRect rect{100, 50, 100 + kWidth, 50 + height};
    MenuVariableScrollTextBox box("blocks", WindowPoint{0, 0}, rect, 'L', "Player", "Biography");
    box.Show();
    ASSERT_EQ(box.GetArrowCount(), 2);
    EXPECT_TRUE(box.ArrowsShown());
    EXPECT_EQ(box.GetWorkRect().right, rect.left + kNarrowed);
    EXPECT_EQ(box.GetMaxScroll(), 3);
    MenuButton* up = box.GetArrow(0);
    MenuButton* downArrow = box.GetArrow(1);
    EXPECT_EQ(up->GetPosition().x, box.GetWorkRect().right + 5);
    EXPECT_EQ(downArrow->GetPosition().y, rect.bottom - 16);
    EXPECT_EQ(up->GetPosition().y, rect.bottom - 32);

    // The down arrow: pressed, it posts its selection to the box, which activates it, and its
    // step follows; held, it steps again every 151 ms, and stops at the maximum.
    ClearScreen();
    box.Draw();
    const int firstRow = FirstInkRow(box.GetWorkRect());
    const WindowPoint onDown{downArrow->GetPosition().x + 8, downArrow->GetPosition().y + 8};
    box.OnLButtonDown(onDown);
    Deliver();
    Deliver();
    EXPECT_EQ(box.GetScroll(), 1);
    for (uint32_t step : {151u, 151u, 151u, 151u}) {
        platform.clock.Advance(step);
        box.Update();
        Deliver();
        Deliver();
    }
    EXPECT_EQ(box.GetScroll(), 3) << "stops at the maximum";
    box.OnLButtonUp(onDown);
    ClearScreen();
    box.Draw();
    EXPECT_NE(FirstInkRow(box.GetWorkRect()), firstRow) << "scrolled text starts higher in the box";
    EXPECT_TRUE(InkIn(WindowRect{up->GetPosition().x, up->GetPosition().y, up->GetPosition().x + 16, up->GetPosition().y + 16})) << "the arrows are drawn";

    // The up arrow steps back and stops at 0.
    MenuMessage upStep("None", "None", MenuMessage::kType_GoTo);
    for (int i = 0; i < 5; ++i)
        box.HandleMessage(0, &upStep, 4);
    EXPECT_EQ(box.GetScroll(), 0);

    // Any refresh brings the text back to its first line.
    box.HandleMessage(1, &upStep, 4);
    EXPECT_EQ(box.GetScroll(), 1);
    Refresh(box);
    EXPECT_EQ(box.GetScroll(), 0);
}

TEST_F(MenuVariableWidgetsTest, AVariableScrollBoxHidesItsArrowsWhileItsTextFits)
{
    const WindowRect rect{100, 50, 400, 300};
    MenuVariableScrollTextBox box("blocks", WindowPoint{0, 0}, rect, 'L', "Player", "Biography");
    EXPECT_EQ(box.GetArrowCount(), 2) << "made with the box";
    box.Show();
    EXPECT_FALSE(box.ArrowsShown());
    ClearScreen();
    box.Draw();
    EXPECT_TRUE(InkIn(rect));
    const WindowRect arrows{box.GetWorkRect().right + 5, 50, box.GetWorkRect().right + 21, 300};
    EXPECT_FALSE(InkIn(WindowRect{arrows.left, rect.bottom - 32, arrows.right, rect.bottom}))
        << "hidden arrows are not drawn";
    box.SetText(String("None"));
    ClearScreen();
    box.Draw();
    EXPECT_FALSE(InkIn(WindowRect{0, 0, 800, 600}));
}

TEST_F(MenuVariableWidgetsTest, ATransparentBoxBlendsItsColourOverTheScreen)
{
    const WindowRect rect{10, 20, 60, 40};
    const uint32_t red = 0x0000F8; // red in the low byte, as the menu data packs it
    struct Case {
        float blend;
        uint32_t under;
        uint32_t expected;
    };
    const Case cases[] = {
        {1.0f, 0x000000, 0x0000F8},
        {0.5f, 0x000000, 0x00007C},
        {0.0f, 0xF80000, 0xF80000},
    };
    for (const Case& c : cases) {
        MenuTransparentBox box(red, rect, c.blend);
        Screen()->FillRect(c.under, nullptr, 1.0f);
        box.Draw();
        EXPECT_EQ(At(30, 30), c.under) << "not drawn before Show";
        box.Show();
        box.Draw();
        const uint32_t got = At(30, 30);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 8)
                << c.blend << " channel " << shift;
        EXPECT_EQ(At(5, 30), c.under) << "outside the rectangle";
        EXPECT_EQ(At(60, 30), c.under) << "the right edge is outside";
    }
}

} // namespace
