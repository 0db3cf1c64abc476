// The command menu of the real game on the demo's office, the client's copy of Petrov as its
// player, with a targeting that marks chosen orders available: which line each digit offers by
// mode, place and door; the orders the digit sequences write with their due times; the squelch;
// the compliance line; the quit prompt after the mission line; and, with the real targeting and
// no director, every line but cancel drawn grey (read back from the screen).

#include "ui/hud/CommandMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/AI_Entity.h"
#include "engine/BitmapSurface.h"
#include "engine/Sprite.h"
#include "entities/Door.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"
#include "ui/ScreenStack.h"
#include "ui/hud/HUD.h"
#include "ui/hud/VoiceQueue.h"

namespace {

constexpr int kDigit1 = CommandMenuItem::kFirstKey;

// Marks the chosen codes available and names the door, as the targeting service would.
struct FakeTargeting {
    // Order codes that the next targeting run marks available; a code not in the set turns grey.
    // Changing the set has no effect on the menu until a draw pass has run the hook.
    std::set<int> available;
    int exterior = 0;
    EntityHandle door;

    // A static function with a context pointer, because the hook takes a plain function pointer.
    // The context must be the FakeTargeting that was registered along with it.
    static void Run(void* context, CommandRecord* const* records, int count, CommandLook& look)
    {
        auto* self = static_cast<FakeTargeting*>(context);
        for (int i = 0; i < count; ++i) {
            // All the fields the menu reads from a record are written on each run, so nothing from
            // an earlier case or from the real targeting lingers. The same door goes into every
            // record.
            records[i]->mAvailable = self->available.count(records[i]->mCode) ? 1u : 0u;
            records[i]->mDoor = self->door;
            records[i]->mTarget = EntityHandle{};
            records[i]->mTargetKind = kTargetKind_None;
        }
        look.mExterior = self->exterior;
    }
};

class CommandMenuTest : public OfficeGameFixture {
protected:
    // Both must be up before the game starts: the tests read drawn pixels back from the screen,
    // and reckon due times from the lengths of the spoken lines.
    void BeforeStart() override
    {
        UseDisplay();
        app->InitSound();
    }
    void SetUp() override
    {
        OfficeGameFixture::SetUp();
        HUD* hud = app->mClient ? app->mClient->GetHud() : nullptr;
        ASSERT_NE(hud, nullptr);
        // The HUD stands aside; the tests drive its menu themselves.
        hud->Hide();
        player = hud->GetPlayer();
        ASSERT_NE(player, nullptr);
        player->mHealth.Set(100);
        menu = hud->GetCommandMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetPlayer(), player);
        // The hook keeps a pointer to the fixture's fake, so tests change the fake's fields and
        // need not register it again.
        menu->SetTargetingHook(&FakeTargeting::Run, &fake);
        menu->SetLook(Vector3{100, 40, 100}, 0.0f, 0.0f);
    }
    // The lines still playing end and the menu is back at rest.
    void Settle()
    {
        // Three seconds of game time in steps of 0.01 s, so that orders still waiting from the
        // case before come due and leave the queue.
        for (int i = 0; i < 300; ++i) {
            GameApp::mGameTime += 0.01f;
            menu->Update();
        }
        // The case that hides the menu leaves it hidden, so it is switched on again here.
        if (!menu->IsVisible())
            menu->HandleCommand(CommandMenu::kButton_Toggle, 1);
        menu->Collapse(false);
        VoiceQueue& radio = menu->GetRadio();
        // Stop ends the line that plays and Update then takes the next one off the queue, so each
        // turn shortens the queue by one. The Stop after the loop ends the line that the last
        // Update started.
        while (radio.GetQueuedCount() > 0) {
            radio.Stop();
            radio.Update();
        }
        radio.Stop();
    }
    // One draw pass a few milliseconds after the last, so that the targeting runs.
    void Frame()
    {
        platform.clock.Advance(20);
        menu->Draw();
    }
    void Press(int button)
    {
        // The frame before the press brings availability in line with the fake, since a grey line
        // refuses its digit. The frame after it lets the menu's new state pass through the
        // targeting before the test looks. Game time stands still throughout; it moves just where
        // a test adds to it.
        Frame();
        menu->HandleCommand(button, 1);
        menu->HandleCommand(button, 0);
        Frame();
    }
    // The listed line of the digit among the children of the root's open list.
    std::string ListedCaption(int root, int key)
    {
        // The digit alone is not enough, because the line that holds it changes with mode, place
        // and door; the listed child is the one on offer. With none listed, "(none)" makes the
        // failed comparison readable.
        const CommandMenuItem* r = menu->GetRoot(root);
        for (int i = 0; i < r->GetChildCount(); ++i)
            if (r->GetChild(i)->IsListed() && r->GetChild(i)->GetKey() == key)
                return r->GetChild(i)->GetCaption();
        return "(none)";
    }
    // The length in seconds of a line in its spoken variant, such as STEALTH or DYNAMIC, which is
    // how long an order has to wait for it.
    static float LineLength(const char* noun, const char* verb, const char* dialogCase)
    {
        return DialogLineLength(FindDialogLine(noun, verb, dialogCase));
    }
    DDSurface* Screen() { return app->GetSprite(app->mScreenSprite)->GetSurface(); }
    // Pixels of the rows by colour: the blue font's, the grey font's.
    void CountColours(int y0, int y1, int* blue, int* grey)
    {
        *blue = *grey = 0;
        // The row y1 itself is left out, and so is everything from x = 400 to the right.
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 400; ++x) {
                // For example 0xC86432 is red 50, green 100, blue 200 and counts as blue, since
                // 200 is above 50 + 60 and above 100 + 30. 0x808080 counts as grey. Black counts
                // as neither, because grey needs a red above 60.
                const uint32_t c = Screen()->GetPixel(x, y);
                // Colour words hold red in the low byte.
                const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
                *blue += b > r + 60 && b > g + 30;
                *grey += r > 60 && std::abs(r - g) < 20 && std::abs(g - b) < 20;
            }
    }

    Char* player = nullptr;
    CommandMenu* menu = nullptr;
    FakeTargeting fake;
};

TEST_F(CommandMenuTest, TheTreeHoldsItsItemsInPreOrderAndTheCancelLineIsItemZero)
{
    EXPECT_EQ(menu->GetItemCount(), CommandMenu::kItemCount);
    EXPECT_EQ(menu->GetRootCount(), 7);
    EXPECT_EQ(menu->GetCancelLine()->GetNumber(), 0);
    EXPECT_EQ(menu->GetItem(0), menu->GetRoot(0));
    EXPECT_EQ(menu->GetItem(1)->GetParent(), menu->GetRoot(0));
    // The element's list, then red's root.
    EXPECT_EQ(menu->GetItem(36), menu->GetRoot(1));
    for (int i = 0; i < menu->GetItemCount(); ++i) {
        const CommandMenuItem* item = menu->GetItem(i);
        EXPECT_EQ(item->IsShown(), item->GetParent() == nullptr) << item->GetCaption();
        EXPECT_EQ(item->GetSprite() != 0, item->GetParent() == nullptr) << "only shown items own a text sprite";
    }
}

TEST_F(CommandMenuTest, DigitsOneAndTwoOfferTheLinesOfModePlaceAndDoor)
{
    door* d = AsDoor(FindEntity("door", "door1"));
    ASSERT_NE(d, nullptr);
    enum DoorInView { kNoDoor, kClosed, kOpen };
    // In stealth, availability picks digit 1: 23 gives the mirror line, 22 the lock, 21 alone the
    // door try, and none of them the stack line. Digit 2 follows the place there, "ui_enterClear"
    // outside and "ui_clear" inside. The dynamic rows all have the same codes available, so their
    // captions differ by place and door alone: breach lines outside or at a closed door, the
    // others inside with the door open or absent.
    struct Case {
        int stealth, exterior;
        DoorInView door;
        std::set<int> available;
        const char *digit1, *digit2;
    } cases[] = {
        {1, 0, kNoDoor, {0, 20, 23, 24}, "ui_mirror", "ui_clear"},
        {1, 0, kNoDoor, {0, 20, 24}, "ui_stack", "ui_clear"},
        {1, 0, kClosed, {0, 20, 21, 22, 24}, "ui_pickLock", "ui_clear"},
        {1, 1, kClosed, {0, 20, 21, 24}, "ui_tryDoor", "ui_enterClear"},
        {1, 0, kClosed, {0, 20, 24}, "ui_stack", "ui_clear"},
        {1, 0, kOpen, {0, 20, 23, 24}, "ui_mirror", "ui_clear"},
        {0, 1, kNoDoor, {0, 6, 7}, "ui_breachBangMakeEntry", "ui_breachMakeEntry"},
        {0, 0, kClosed, {0, 6, 7}, "ui_breachBangClear", "ui_breachClear"},
        {0, 0, kOpen, {0, 6, 7}, "ui_bangClear", "ui_moveClear"},
        {0, 0, kNoDoor, {0, 6, 7}, "ui_bangClear", "ui_moveClear"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.digit1) + " " + c.digit2;
        // Back to the roots first, or the digit would choose a line from the list the last case
        // left open.
        menu->Collapse(false);
        menu->SetStealth(c.stealth);
        fake.available = c.available;
        fake.exterior = c.exterior;
        // Without this reset a case with no door would still see the door of the case before.
        fake.door = {};
        if (c.door != kNoDoor) {
            fake.door.SetFromRecord(d);
            // The state goes onto the real door that the handle refers to; the last closed and
            // open rows differ in nothing else.
            d->mState.Set(c.door == kClosed ? door::kDoorState_Closed : door::kDoorState_Open);
        }
        Press(kDigit1);
        ASSERT_EQ(menu->GetRoot(0)->IsOpen(), 1) << what;
        EXPECT_EQ(ListedCaption(0, kDigit1), GetString(c.digit1)) << what;
        EXPECT_EQ(ListedCaption(0, kDigit1 + 1), GetString(c.digit2)) << what;
        EXPECT_EQ(menu->IsOutside(), c.exterior) << what;
    }
}

TEST_F(CommandMenuTest, AGreyLineIsListedButCannotBeChosen)
{
    menu->SetStealth(0);
    // The element's order has to be available, or the first digit would not open the list that
    // holds the grey line.
    fake.available = {kOrder_Element};
    Press(kDigit1);
    ASSERT_EQ(ListedCaption(0, kDigit1 + 4), GetString("ui_fallIn"));
    Press(kDigit1 + 4);
    EXPECT_EQ(menu->GetPending().GetCount(), 1) << "only the element's order waits";
    // The deploy group is grey until one of its lines is available.
    const CommandMenuItem* deploy = nullptr;
    for (int i = 0; i < menu->GetRoot(0)->GetChildCount(); ++i)
        if (menu->GetRoot(0)->GetChild(i)->IsListed() && menu->GetRoot(0)->GetChild(i)->GetKey() == kDigit1 + 5)
            deploy = menu->GetRoot(0)->GetChild(i);
    ASSERT_NE(deploy, nullptr);
    EXPECT_EQ(deploy->IsAvailable(), 0);
    // The item found above is kept across the change, because the group's availability is worked
    // out anew in the draw pass and the item itself stays the same.
    fake.available = {kOrder_Element, kOrder_DeployGas};
    Frame();
    EXPECT_EQ(deploy->IsAvailable(), 1);
}

TEST_F(CommandMenuTest, DigitSequencesWriteTheOrderAfterItsRadioLines)
{
    // The AI command is the order's code plus one, which leaves 0 free to mean no order. Red's
    // orders go to team 0x80, blue's to 0x04 and the element's to both: 0x80 | 0x04 = 0x84.
    struct Case {
        int stealth;
        std::vector<int> buttons;
        std::vector<const char*> lines; // noun and verb of every line before the last order
        int aiCmd, team;
    } cases[] = {
        {0, {32}, {"ELEMENT", "TEAM_NAME"}, kOrder_Element + 1, 0x84},
        {0, {33}, {"RED_TEAM", "TEAM_NAME"}, kOrder_Red + 1, 0x80},
        {1, {34}, {"BLUE_TEAM", "TEAM_NAME"}, kOrder_Blue + 1, 0x04},
        {0, {33, 36}, {"RED_TEAM", "TEAM_NAME", "RED_TEAM", "FALL_IN"}, kOrder_FallIn + 1, 0x80},
        {1, {34, 35}, {"BLUE_TEAM", "TEAM_NAME", "BLUE_TEAM", "COVER"}, kOrder_StealthCover + 1, 0x04},
        {1, {32, 32}, {"ELEMENT", "TEAM_NAME", "ELEMENT", "STK_INT"}, kOrder_Stack + 1, 0x84},
        // Hidden, the menu still lists its lines and takes the same digits.
        {0, {42, 33}, {"RED_TEAM", "TEAM_NAME"}, kOrder_Red + 1, 0x80},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.buttons.front()) + "," + std::to_string(c.buttons.back());
        Settle();
        menu->SetStealth(c.stealth);
        fake.available = {kOrder_Element, kOrder_Red, kOrder_Blue, kOrder_FallIn, kOrder_StealthCover, kOrder_Stack};
        player->mAICmd.Set(0);
        // The last order waits for all the lines before it. For {33, 36} it is due at the present
        // time plus the length of the red team's name line plus that of its fall-in line.
        float due = GameApp::mGameTime;
        const char* mode = c.stealth ? "STEALTH" : "DYNAMIC";
        // Steps by two, since each spoken line takes a noun and a verb from the list.
        for (size_t i = 0; i < c.lines.size(); i += 2)
            due += LineLength(c.lines[i], c.lines[i + 1], mode);
        for (int button : c.buttons)
            Press(button);
        const CommandQueue& pending = menu->GetPending();
        // Every button leaves one order waiting except 42, for which the comparison subtracts one:
        // {42, 33} gives 2 - 1 = 1.
        ASSERT_EQ(pending.GetCount(), static_cast<int>(c.buttons.size()) - (c.buttons.front() == 42)) << what;
        const QueuedCommand* last = pending.GetAt(pending.GetCount() - 1);
        EXPECT_EQ(last->mCode + 1, c.aiCmd) << what;
        EXPECT_NEAR(last->mDueTime, due, 0.001f) << what;
        EXPECT_GT(last->mDueTime, GameApp::mGameTime + 0.1f) << what << ": the line takes time";
        EXPECT_EQ(menu->GetRadio().GetQueuedCount(), static_cast<int>(c.lines.size() / 2)) << what;

        // Orders leave one a frame once due, the last after every line has been spoken.
        const float start = GameApp::mGameTime;
        int written = 0;
        float lastWritten = 0.0f;
        // The command is cleared before each Update, so any value other than 0 is an order written
        // in that step. The loop ends as soon as the queue is empty, which leaves the last command
        // and team in place for the checks below. The 5 s limit stops it if an order never leaves.
        while (GameApp::mGameTime - start < 5.0f && menu->GetPending().GetCount() > 0) {
            player->mAICmd.Set(0);
            GameApp::mGameTime += 0.01f;
            menu->Update();
            if (player->mAICmd.Get() != 0) {
                ++written;
                lastWritten = GameApp::mGameTime;
            }
        }
        EXPECT_EQ(written, static_cast<int>(c.buttons.size()) - (c.buttons.front() == 42)) << what;
        EXPECT_GE(lastWritten, due) << what << ": the order left before its line ended";
        // The margin allows for the 0.01 s steps and for orders leaving one a frame.
        EXPECT_LT(lastWritten, due + 0.05f) << what;
        EXPECT_EQ(player->mAICmd.Get(), c.aiCmd) << what;
        EXPECT_EQ(player->mAICmdTeam.Get(), c.team) << what;
    }
}

TEST_F(CommandMenuTest, CollapseTwiceSquelchesOnce)
{
    fake.available = {kOrder_Red};
    Press(kDigit1 + 1);
    ASSERT_EQ(menu->IsCollapsed(), 0);
    ASSERT_EQ(menu->GetRoot(0)->IsShown(), 0) << "the red list hides the other roots";
    // Opening the red list has already queued a radio line, so the squelch is looked for behind
    // it, at index before. The second collapse finds the menu collapsed and must add nothing.
    const int before = menu->GetRadio().GetQueuedCount();
    Press(CommandMenu::kButton_Collapse);
    Press(CommandMenu::kButton_Collapse);
    EXPECT_EQ(menu->IsCollapsed(), 1);
    EXPECT_EQ(menu->GetRadio().GetQueuedCount(), before + 1);
    EXPECT_EQ(menu->GetRadio().GetQueued(before), &menu->GetSquelch());
    EXPECT_GT(DialogLineLength(&menu->GetSquelch()), 0.0f) << "the squelch sound was loaded";
    for (int i = 0; i < menu->GetRootCount(); ++i)
        EXPECT_EQ(menu->GetRoot(i)->IsShown(), 1) << "the roots are back";
    EXPECT_EQ(menu->GetRoot(1)->GetChild(0)->IsShown(), 0);
    EXPECT_EQ(menu->HandleCommand(CommandMenu::kButton_Stealth, 1), 0) << "the mode buttons stay for the view";
}

TEST_F(CommandMenuTest, ComplianceGoesAtOnceAndRaisesThePlayersLevelToThree)
{
    fake.available = {kOrder_Compliance};
    player->mComplianceLevel.Set(1);
    // The level climbs one step a press and stops at 3: from 1 it goes to 2, then 3, then stays.
    // Clearing the command each time proves that every press sends the order afresh, and that it
    // does so without an Update.
    for (int level : {2, 3, 3}) {
        player->mAICmd.Set(0);
        Press(kDigit1 + 6);
        EXPECT_EQ(player->mAICmd.Get(), kOrder_Compliance + 1) << "not queued behind the line";
        EXPECT_EQ(menu->GetPending().GetCount(), 0);
        EXPECT_EQ(player->mComplianceLevel.Get(), level);
    }
}

TEST_F(CommandMenuTest, TheMissionLineOpensTheQuitPromptOnceSpoken)
{
    fake.available = {kOrder_Complete};
    Press(kDigit1 + 3);
    ASSERT_EQ(menu->GetRoot(3)->IsOpen(), 1) << "the report group is open once a line of it is available";
    Press(kDigit1 + 4);
    ASSERT_EQ(menu->GetPending().GetCount(), 1);
    // Compared with the count before the prompt and not with a fixed number, so screens already
    // open do not matter.
    const int screens = app->mScreenStack->GetCount();
    const float due = menu->GetPending().GetAt(0)->mDueTime;
    // Stops less than one step short of the due time. With due at 10.035 and the clock at 10.00 it
    // ends at 10.03, and the 0.02 s added below then passes the due time for certain.
    while (GameApp::mGameTime + 0.01f < due) {
        GameApp::mGameTime += 0.01f;
        menu->Update();
    }
    EXPECT_EQ(app->mScreenStack->GetCount(), screens) << "the prompt came before the line ended";
    GameApp::mGameTime += 0.02f;
    menu->Update();
    EXPECT_EQ(app->mScreenStack->GetCount(), screens + 1);
    EXPECT_EQ(player->mAICmd.Get(), 0) << "the mission line is no order to the AI";
}

TEST_F(CommandMenuTest, WithoutADirectorEveryLineButCancelIsGrey)
{
    // With no hook set the menu falls back on the real targeting, which is what this test needs.
    menu->SetTargetingHook(nullptr, nullptr);
    // As a game without a director has them from the start.
    for (int i = 0; i < menu->GetItemCount(); ++i)
        menu->GetItem(i)->GetCommand().mAvailable = 0;
    // The pointer is global and must be put back before the fixture tears the game down. The
    // checks in between are EXPECTs for that reason: a failing ASSERT would return early and skip
    // the restore.
    AI_Entity* saved = gAIEntity;
    gAIEntity = nullptr;
    // Cleared to black, so that the pixels counted come from this one draw pass.
    Screen()->FillRect(0, nullptr, 1.0f);
    Frame();
    int blue = 0, grey = 0;
    // Seven rows of text starting at y = 20, one for each root; the cancel line is drawn elsewhere
    // and is counted on its own below.
    CountColours(20, 20 + 7 * CommandMenu::kLineHeight, &blue, &grey);
    EXPECT_EQ(blue, 0);
    EXPECT_GT(grey, 100) << "the seven roots are drawn grey";
    CountColours(CommandMenu::kCancelY, CommandMenu::kCancelY + 19, &blue, &grey);
    EXPECT_GT(blue, 20) << "the cancel line is drawn in blue";
    for (int key = kDigit1; key <= CommandMenuItem::kLastKey; ++key)
        EXPECT_EQ(menu->HandleCommand(key, 1), 0) << key;
    EXPECT_EQ(menu->GetPending().GetCount(), 0);
    gAIEntity = saved;
    // The second half needs the fake again, to make a single order available.
    menu->SetTargetingHook(&FakeTargeting::Run, &fake);

    // With an order available its line turns blue.
    fake.available = {kOrder_Element};
    Screen()->FillRect(0, nullptr, 1.0f);
    Frame();
    // Just the first root's row, as its order is the one made available.
    CountColours(20, 20 + CommandMenu::kLineHeight, &blue, &grey);
    EXPECT_GT(blue, 20);
}

} // namespace
