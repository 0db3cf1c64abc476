// Menu screens built from a menu file on the real object registry: the slots of pages and
// widgets, the Show announcements, the pages that go-to, hover and hide messages show, the
// selection of a page's button through its top screen, and the button messages by number.

#include "menus/MenuScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/MenuDataFixture.h"
#include "menus/MenuWidgetFixture.h"

namespace {

class MenuScreenTest : public MenuDataFixture {
protected:
    // A screen whose buttons post to no controller and whose announcements the log receives.
    void SetUp() override
    {
        MenuDataFixture::SetUp();
        handlerLog = std::make_unique<MessageLog>();
    }
    // The screen is built from the menu file by name, so the test has to keep handlerLog alive as
    // long as messages may still be delivered to it.
    std::unique_ptr<MenuScreen> Make(const char* name)
    {
        return std::make_unique<MenuScreen>(kMenuFile, name, nullptr, handlerLog.get());
    }
    // Calls the screen directly instead of posting through the registry, so its effect can be
    // checked without Deliver. The message is a local and is valid only during the call.
    void Send(MenuScreen& screen, int code, const char* action, int type)
    {
        MenuMessage m("Test", action, type);
        screen.HandleMessage(code, &m, 4);
    }
    // The visible flags of the three pages of "Second", A B C.
    static std::string Pages(MenuScreen& second)
    {
        // One character per page in the order A, B, C: "101" means A and C are visible and B is
        // hidden.
        std::string flags;
        for (int slot : {kSlot_PageA, kSlot_PageB, kSlot_PageC})
            flags += Page(&second, slot)->IsVisible() ? "1" : "0";
        return flags;
    }
    std::vector<std::string> Announcements()
    {
        // Each line is context, action, type and code, such as "PageA Show 8 -1", in order of
        // arrival.
        std::vector<std::string> lines;
        for (const auto& a : handlerLog->arrivals)
            lines.push_back(std::string(a.message->mContext.Text()) + " " + a.message->mAction.Text() + " " +
                            std::to_string(a.message->mType) + " " + std::to_string(a.code));
        return lines;
    }
    // Made once the registry exists, so that it is registered.
    std::unique_ptr<MessageLog> handlerLog;
};

TEST_F(MenuScreenTest, PagesTakeTheHighSlotsReversedAndWidgetsTheirRecordIndex)
{
    auto second = Make("Second");
    EXPECT_EQ(second->GetSlotCount(), 5) << "one slot per record and one empty";
    EXPECT_STREQ(Page(second.get(), kSlot_PageA)->GetName(), "PageA");
    EXPECT_STREQ(Page(second.get(), kSlot_PageB)->GetName(), "PageB");
    EXPECT_STREQ(Page(second.get(), kSlot_PageC)->GetName(), "PageC");
    EXPECT_NE(Button(second.get(), kSecond_Back), nullptr);
    // Five slots are numbered 0 to 4, and the last is the empty one, so code that walks the slots
    // has to expect null.
    EXPECT_EQ(second->GetWidget(4), nullptr);
    EXPECT_EQ(Pages(*second), "100") << "the first page is shown at once";
    MenuScreen* pageA = Page(second.get(), kSlot_PageA);
    EXPECT_EQ(Button(pageA, 1)->GetPosition().x, 60);
}

TEST_F(MenuScreenTest, TheFirstPageAnnouncesItselfWhenBuiltAndAgainWithItsScreen)
{
    auto second = Make("Second");
    // Delivered before the screen is ever shown: building it has already shown the first page,
    // which posted its announcement.
    Deliver();
    EXPECT_EQ(Announcements(), (std::vector<std::string>{"PageA Show 8 -1"}));
    second->Show();
    Deliver();
    // The log keeps the earlier arrival, so two of the three are new. The page comes before its
    // screen, because the screen shows its pages before it announces itself.
    EXPECT_EQ(Announcements(), (std::vector<std::string>{"PageA Show 8 -1", "PageA Show 8 -1", "Second Show 8 -1"}));
    // Both arrivals point at the same message object, so it must outlive its first delivery and a
    // receiver cannot treat it as its own copy.
    EXPECT_EQ(handlerLog->arrivals[1].message, handlerLog->arrivals[0].message) << "one announcement, posted again";
}

TEST_F(MenuScreenTest, GoToShowsAPageOverTheBaseAndHidePagesLeavesTheBase)
{
    auto second = Make("Second");
    second->Show();
    const struct {
        const char* action;
        int type;
        const char* pages;
        // The steps build on one another. PageA is the base and stays visible throughout; a go-to
        // replaces the one overlay above it, and hiding pages removes that overlay. The unknown
        // name must leave PageB up, not clear it.
        const char* why;
    } steps[] = {
        {"PageC", MenuMessage::kType_GoTo, "101", "the third over the first"},
        {"pageb", MenuMessage::kType_GoTo, "110", "another page hides the third, names without case"},
        {"Nowhere", MenuMessage::kType_GoTo, "110", "a name of nothing changes nothing"},
        {"Second", MenuMessage::kType_HidePages, "100", "every page but the base"},
        {"PageC", MenuMessage::kType_GoTo, "101", "again"},
    };
    for (const auto& s : steps) {
        Send(*second, 0, s.action, s.type);
        EXPECT_EQ(Pages(*second), s.pages) << s.why;
    }
    // The screen remembers its overlay by slot, which is how the Show below can bring PageC back
    // together with the base.
    EXPECT_EQ(second->GetOverlaySlot(), kSlot_PageC);
    second->Hide();
    second->Show();
    EXPECT_EQ(Pages(*second), "101") << "showing the screen shows the base and the overlay again";
    // Drawn: the overlay over the base, both over the screen's own widgets.
    ClearScreen();
    second->Draw();
    // PageB and PageC both cover this point, so its colour tells which overlay was drawn last, and
    // the second check would fail if PageC were still up.
    EXPECT_EQ(Screen()->GetPixel(610, 110), PanelOnScreen(kPageCColour));
    Send(*second, 0, "PageB", MenuMessage::kType_GoTo);
    ClearScreen();
    second->Draw();
    EXPECT_EQ(Screen()->GetPixel(610, 110), PanelOnScreen(kPageBColour));
}

TEST_F(MenuScreenTest, AHoverPageIsShownUntilTheEndOfTheNextDrawingAndTheListEmpties)
{
    auto main = Make("Main");
    main->Show();
    MenuScreen* tip = Page(main.get(), 0);
    ASSERT_NE(tip, nullptr);
    // Hidden by hand so that the first drawing starts without the tip and the colour found later
    // can come only from the hover message.
    tip->Hide();
    ClearScreen();
    main->Draw();
    ASSERT_EQ(Screen()->GetPixel(700, 50), PanelOnScreen(kBackground)) << "the background";
    ASSERT_NE(Screen()->GetPixel(510, 510), PanelOnScreen(kTipColour)) << "not before the hover";
    // A hover has to be sent again for each frame, because the page is dropped at the end of the
    // drawing. Fifty rounds would show a list that kept its entries: the count must be back at 0
    // after each one.
    for (int frame = 0; frame < 50; ++frame) {
        Send(*main, kMain_Hint, "Tip", MenuMessage::kType_ShowTransient);
        EXPECT_TRUE(tip->IsVisible());
        ClearScreen();
        main->Draw();
        EXPECT_EQ(Screen()->GetPixel(510, 510), PanelOnScreen(kTipColour)) << "drawn while hovered";
        EXPECT_FALSE(tip->IsVisible()) << "hidden after the drawing";
        EXPECT_EQ(main->GetTransientCount(), 0) << "the list does not grow, frame " << frame;
    }
    // One drawing without a hover message is enough for the tip to be gone.
    ClearScreen();
    main->Draw();
    EXPECT_NE(Screen()->GetPixel(510, 510), PanelOnScreen(kTipColour)) << "gone once the hover stops";
    EXPECT_EQ(Screen()->GetPixel(700, 50), PanelOnScreen(kBackground)) << "the background";
}

TEST_F(MenuScreenTest, ASelectionNamingAPageSelectsAmongThatPagesWidgetsOnly)
{
    auto second = Make("Second");
    second->Show();
    MenuScreen* pageA = Page(second.get(), kSlot_PageA);
    MenuButton* a1 = Button(pageA, 0);
    MenuButton* a2 = Button(pageA, 1);
    MenuButton* back = Button(second.get(), kSecond_Back);
    // Both buttons start in rollover so that a button which falls back to normal can be told from
    // one left untouched.
    a1->OnMouseMove(Centre(a1));
    back->OnMouseMove(Centre(back));
    ASSERT_EQ(a1->GetState(), MenuButton::kState_Rollover);
    // Code 1 is the sender's slot within PageA, which is a2. The action picks whose widgets are
    // searched, so the same number in the top screen is not meant.
    Send(*second, 1, "PageA", MenuMessage::kType_Select);
    EXPECT_EQ(a2->GetState(), MenuButton::kState_Pressed) << "the sender's slot is activated";
    EXPECT_EQ(a1->GetState(), MenuButton::kState_Normal) << "the page's other buttons fall back";
    EXPECT_EQ(back->GetState(), MenuButton::kState_Rollover) << "the top screen's own are left alone";
    // Naming the screen itself presses its own button and leaves PageA's selection alone, so a2
    // remains pressed.
    Send(*second, kSecond_Back, "Second", MenuMessage::kType_Select);
    EXPECT_EQ(back->GetState(), MenuButton::kState_Pressed);
    EXPECT_EQ(a2->GetState(), MenuButton::kState_Pressed) << "type 8 reaches a page only by its name";
}

TEST_F(MenuScreenTest, ButtonsAreHiddenAndShownByTheirNumberInTheButtonsSection)
{
    auto main = Make("Main");
    main->Show();
    MenuButton* hint = Button(main.get(), kMain_Hint);
    // The code counts buttons from 0 within their section, not records or slots. The steps follow
    // one another, so each ignored message is checked against the state left before it: "Other"
    // with type 7 must leave the button visible after type 6 has shown it.
    const struct {
        const char* action;
        int code;
        int type;
        bool visible;
        const char* why;
    } steps[] = {
        {"Main", 1, MenuMessage::kType_HideButton, false, "button 1 of the section is record 2"},
        {"Other", 1, MenuMessage::kType_ShowButton, true, "type 6 needs no name"},
        {"Other", 1, MenuMessage::kType_HideButton, true, "type 7 for another screen goes nowhere"},
        {"Main", 3, MenuMessage::kType_HideButton, true, "past the section: ignored"},
        {"Main", -1, MenuMessage::kType_HideButton, true, "before it: ignored"},
        {"Main", 1, MenuMessage::kType_HideButton, false, ""},
    };
    for (const auto& s : steps) {
        Send(*main, s.code, s.action, s.type);
        EXPECT_EQ(hint->IsVisible(), s.visible) << s.why;
    }
    // The last step left the button hidden by message. Hiding and showing the whole screen makes
    // it visible again, so such a hiding does not outlast the screen's next Show.
    main->Hide();
    main->Show();
    EXPECT_TRUE(hint->IsVisible()) << "hidden by its screen, the button stays available";
    // Nothing is compared here: the test asks only that both message types return for codes that
    // include a negative one and one far too large.
    for (int code : {-5, 0, 4, 99}) {
        Send(*main, code, "Main", MenuMessage::kType_ToSlot);
        Send(*main, code, "Main", MenuMessage::kType_Normal);
    }
}

} // namespace
