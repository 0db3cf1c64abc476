// The menus' text entry box: keystroke sequences and what they commit and post, the key-capture
// box, and its outline and text on the screen.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "menus/MenuButton.h"
#include "menus/MenuMessage.h"
#include "menus/MenuTextEntryBox.h"
#include "objects/ClassRegistrations.h"
#include "tests/menus/MenuWidgetFixture.h"
#include "tests/menus/PostedLog.h"
#include "tools/lib/FontWriter.h"

namespace {

// This number comes back after the "@" in the expected log lines: a text commit reads
// "0:FirstName:Ada@4", and the controller's selection request reads "3:PIMain:PIMain@4".
constexpr int kSlot = 4;
// Right and bottom are exclusive. The outline is looked for at x = 299, and the pixel at y = 80
// must stay black.
constexpr WindowRect kRect{100, 50, 300, 80};
constexpr uint32_t kEditColour = 0x30C0F0;  // as the menu file packs it: r | g << 8 | b << 16
// Same packing as above, so red is the low byte. The drawing test therefore expects this one on
// the screen as 0x3040F0, and the edit colour 0x30C0F0 as 0xF0C030.
constexpr uint32_t kHoverColour = 0xF04030;

// Gives each test a font, a string file and two message logs. The controller log receives what the
// box asks of its screen, the handler log what it commits, so a test can tell a commit from a
// request to move on.
class MenuTextEntryBoxTest : public MenuWidgetFixture {
protected:
    void SetUp() override
    {
        MenuWidgetFixture::SetUp();
        RegisterAllClasses();
        // Each printable character is six pixels wide and has ink, except the space. Text width on
        // the screen can therefore be worked out as six times the number of letters.
        FontImage font;
        font.glyphHeight = 12;
        font.baseline = 10;
        for (int code = 32; code <= 126; ++code)
            font.AddGlyph(6, code != ' ');
        dir.Write("blocks.bmp", EncodeBmp24(font.Paint()));
        dir.Write("MenuStrings.dat", "Strings\n{\nnone dummy\n}\n");
        controller = std::make_unique<PostedLog>();
        handler = std::make_unique<PostedLog>();
    }

    // A box of the screen "PIMain" in slot kSlot with the entries the screen gives it.
    std::unique_ptr<MenuTextEntryBox> MakeBox(int keyCapture, const char* group = "Current",
                                              const char* variable = "FirstName")
    {
        auto box = std::make_unique<MenuTextEntryBox>("blocks", "blocks", "blocks", WindowPoint{0, 0}, kRect, 'L',
                                                      group, variable, kEditColour, kHoverColour, keyCapture);
        // The pointer is turned into a UIObject* before it becomes an integer, because the address
        // of a base part can differ from that of the whole object. A receiver that casts the
        // number back to UIObject* needs exactly this address.
        const auto argument = reinterpret_cast<intptr_t>(static_cast<UIObject*>(controller.get()));
        box->SetSelectionEntry(new ButtonEntry(controller.get(), kSlot, MenuMessage("PIMain", "PIMain", 3)));
        box->SetCommitEntry(new ButtonEntry(handler.get(), kSlot, MenuMessage("PIMain", "PIMain", 3, argument)));
        box->Show();
        return box;
    }
    // As the screen selects it: type 4 with state 2.
    static void Select(MenuTextEntryBox& box)
    {
        // The message is handed straight to the box and not posted, so the box is editing as soon
        // as this returns and no Deliver is needed.
        MenuMessage selected("None", "None", MenuMessage::kType_ToSlot);
        selected.mState = MenuMessage::kState_Activate;
        box.HandleMessage(kSlot, &selected, MenuMessage::kPayloadSize);
    }
    // Tab and Enter go in as 9 and 13, since '\n' itself has another code. Because '<' and '~'
    // stand for keys, they cannot be typed as text through this helper.
    static void Type(MenuTextEntryBox& box, const std::string& keys)
    {
        for (char c : keys)
            box.OnChar(c == '<' ? 8 : c == '~' ? 27 : c == '\t' ? 9 : c == '\n' ? 13 : c, 0);
    }
    // Posted messages wait in the registry until they are dispatched. The logs must be read after
    // this call, or they lack what the last keys posted.
    void Deliver() { EngineGlobals::mObjectRegistry->DispatchMessages(); }

    std::unique_ptr<PostedLog> controller;
    std::unique_ptr<PostedLog> handler;
};

// '<' is Backspace, '~' Escape. The box starts with "Old" committed and is selected again.
TEST_F(MenuTextEntryBoxTest, KeystrokesGiveTheCommittedTextAndTheirMessages)
{
    struct Case {
        const char* name;
        std::string keys;
        std::string edited;
        bool editing;
        std::string committed;
        std::string toHandler;
        std::string toController;
    };
    // An empty string in the last two columns means that nothing may arrive there. Of the
    // seventeen letters A to Q, the first fifteen stay, up to O. Enter on unchanged text still
    // tells the controller to move on, but sends the handler nothing.
    const Case cases[] = {
        {"a fresh box is replaced by the first character", "Ada\n", "Ada", false, "Ada", "0:FirstName:Ada@4",
         "14:None:PIMain@5"},
        {"Tab moves on as Enter does", "Bo\t", "Bo", false, "Bo", "0:FirstName:Bo@4", "14:None:PIMain@5"},
        {"Backspace as the first key empties it", "<", "", true, "Old", "", ""},
        {"Backspace takes the last character", "Anna<<\n", "An", false, "An", "0:FirstName:An@4", "14:None:PIMain@5"},
        {"a sixteenth character is not added", "ABCDEFGHIJKLMNOPQ\n", "ABCDEFGHIJKLMNO", false, "ABCDEFGHIJKLMNO",
         "0:FirstName:ABCDEFGHIJKLMNO@4", "14:None:PIMain@5"},
        {"Escape restores the committed text and goes on editing", "Zed~", "Old", true, "Old", "", ""},
        {"after Escape the next key replaces again", "Zed~Q\n", "Q", false, "Q", "0:FirstName:Q@4",
         "14:None:PIMain@5"},
        {"Enter without a change commits nothing", "\n", "Old", false, "Old", "", "14:None:PIMain@5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = MakeBox(0);
        Select(*box);
        Type(*box, "Old\n");
        // The messages of the first commit must be delivered before the logs are cleared.
        // Otherwise they would arrive with the second delivery and mix with those of the case.
        Deliver();
        handler->lines.clear();
        controller->lines.clear();
        Select(*box);
        Type(*box, c.keys);
        Deliver();
        EXPECT_EQ(box->GetEdited(), c.edited);
        EXPECT_EQ(box->IsEditing(), c.editing);
        // The edited and the committed text part ways until a commit: after a single Backspace the
        // edited text is empty while "Old" is still committed.
        EXPECT_EQ(box->GetCommitted(), c.committed);
        EXPECT_EQ(handler->Joined(), c.toHandler);
        EXPECT_EQ(controller->Joined(), c.toController);
    }
}

TEST_F(MenuTextEntryBoxTest, ABoxTypesOnlyWhileEditingAndCommitsWhenAnotherWidgetIsSelected)
{
    auto box = MakeBox(0);
    Type(*box, "abc");
    EXPECT_STREQ(box->GetEdited(), "");
    Select(*box);
    Type(*box, "abc");
    // A message of this type to a box being edited ends the editing and commits. Unlike Enter or
    // Tab it posts no "14:None:PIMain" line, as the controller has already moved on to another
    // widget.
    MenuMessage other("PIMain", "PIMain", MenuMessage::kType_Normal);
    box->HandleMessage(kSlot, &other, MenuMessage::kPayloadSize);
    Deliver();
    EXPECT_FALSE(box->IsEditing());
    EXPECT_EQ(handler->Joined(), "0:FirstName:abc@4");
    EXPECT_EQ(controller->Joined(), "");
    // The click inside selects it through the controller, one outside does not; neither is taken.
    EXPECT_EQ(box->OnLButtonDown({150, 60}), 0);
    // x = 100 is the rectangle's left edge and already counts as outside, so just one selection
    // request is expected from the two clicks.
    EXPECT_EQ(box->OnLButtonDown({100, 60}), 0);
    Deliver();
    EXPECT_EQ(controller->Joined(), "3:PIMain:PIMain@4");
}

TEST_F(MenuTextEntryBoxTest, AKeyCaptureBoxPostsTheKeyAndEndsAtTheFirstKey)
{
    // In this mode OnKeyDown does the work and OnChar leaves the text alone. The return value is 0
    // whether or not the key is used, so only the log and IsEditing show the difference.
    auto box = MakeBox(1, "KeyName", "Crouch");
    EXPECT_EQ(box->OnKeyDown('K', 0), 0);
    Deliver();
    EXPECT_EQ(handler->Joined(), "") << "not editing";
    Select(*box);
    Type(*box, "xy");
    EXPECT_STREQ(box->GetEdited(), "") << "characters are not shown";
    EXPECT_EQ(box->OnKeyDown('K', 0), 0);
    Deliver();
    // 75 is the code of 'K'. It takes the place that holds the slot number in a text commit.
    EXPECT_EQ(handler->Joined(), "0:KeyName:Crouch@75");
    EXPECT_FALSE(box->IsEditing());
}

// The outline follows editing first and hover second; the cursor "_" follows the text until it
// has fifteen characters.
TEST_F(MenuTextEntryBoxTest, TheOutlineAndTheCursorOnTheScreen)
{
    auto box = MakeBox(0);
    const auto outline = [&] { return Screen()->GetPixel(150, kRect.top); };
    // Finds the rightmost column with ink, or -1 if there is none. One pixel is left out on every
    // side so that the outline is not taken for text.
    const auto inkRight = [&] {
        int last = -1;
        for (int x = kRect.left + 1; x < kRect.right - 1; ++x)
            for (int y = kRect.top + 1; y < kRect.bottom - 1; ++y)
                if (Screen()->GetPixel(x, y) != 0)
                    last = x;
        return last;
    };
    struct Case {
        const char* name;
        bool hover;
        bool editing;
        uint32_t outline;
    };
    // The order matters: all cases share one box and nothing here ends its editing, so the cases
    // without editing have to come first.
    const Case cases[] = {{"idle", false, false, 0},
                          {"hovered", true, false, OnScreen(0x3040F0)},
                          {"editing", false, true, OnScreen(0xF0C030)},
                          {"editing wins over hover", true, true, OnScreen(0xF0C030)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->OnMouseMove(c.hover ? WindowPoint{150, 60} : WindowPoint{10, 10});
        if (c.editing)
            Select(*box);
        // Without this the outline of the case before would still be on the screen, as Draw paints
        // only what the box shows now.
        ClearScreen();
        box->Draw();
        EXPECT_EQ(outline(), c.outline);
        EXPECT_EQ(Screen()->GetPixel(kRect.left, 60), c.outline);
        EXPECT_EQ(Screen()->GetPixel(kRect.right - 1, 60), c.outline);
        EXPECT_EQ(Screen()->GetPixel(150, kRect.bottom), 0u) << "inside the rectangle only";
    }
    Type(*box, "ABCDEFGHIJKLMN");
    ClearScreen();
    box->Draw();
    const int withCursor = inkRight();
    Type(*box, "O");
    ClearScreen();
    box->Draw();
    const int fifteen = inkRight();
    // Fourteen letters of six pixels end at 100 + 84 = 184, so ink beyond that column has to be
    // the cursor.
    EXPECT_GT(withCursor, kRect.left + 14 * 6) << "fourteen letters and the cursor";
    EXPECT_NEAR(fifteen, withCursor, 1) << "the fifteenth letter takes the cursor's place";
    // The cursor blinks: hidden for a while after its first 650 ms... but gone for good at 15.
    Type(*box, "<");
    platform.clock.now += 1;
    box->Update();
    EXPECT_FALSE(box->IsCursorVisible());
    ClearScreen();
    box->Draw();
    // With the cursor hidden, the last ink is that of the fourteenth letter, about one glyph to
    // the left. Three pixels of margin are enough to tell the two apart.
    EXPECT_LT(inkRight(), withCursor - 3) << "fourteen letters, no cursor";
}

} // namespace
