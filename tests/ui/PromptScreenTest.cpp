// The message prompts and the tutorial prompt opened through the game application on the fake
// display with the demo's art: the answers that keys and clicks give, in which order the prompt
// closes and answers, the backdrop sprites and what the screen shows while a prompt is open.

#include "ui/PromptScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/SoundManager.h"
#include "game/GameServices.h"
#include "menus/MenuController.h"
#include "support/RecordingScreen.h"
#include "ui/Checkbox.h"
#include "ui/PromptFixture.h"
#include "ui/TutorialPrompt.h"

namespace {

// A prompt without a picture: only the fill (or nothing) behind its children.
class PlainPrompt : public PromptScreen {
public:
    // The point is the size, which the prompt centres on the screen: 200 x 100 on 800 x 600 puts
    // the corner at 300, 250. A fill of 0 means no fill. The target is null, since these prompts
    // are never answered.
    explicit PlainPrompt(uint32_t fill) : PromptScreen(nullptr, 0, nullptr, WindowPoint{200, 100}, fill, 0) {}
    int HandleMessage(int, void*, int) override { return 0; }
};

// Opening one of the prompts with the answer codes the table names.
struct PromptMaker {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. The caller
    // passes the new prompt on to OpenScreen.
    PromptScreen* (*make)(const UIObject* target);
};
// Each answer has a code of its own, so a mixed-up button or key shows in the recorded list.
const PromptMaker kOkay{"okay", [](const UIObject* t) -> PromptScreen* { return new OkayPrompt(t, "Note", 0, 42); }};
const PromptMaker kYesNo{"yesno", [](const UIObject* t) -> PromptScreen* { return new YesNoPrompt(t, "Sure?", 1, 7, 8); }};
// Takes no code from its caller; it answers TutorialPrompt::kOkayCode, which the tables below
// write as 10000.
const PromptMaker kTutorial{"tutorial", [](const UIObject* t) -> PromptScreen* { return new TutorialPrompt(t); }};

TEST_F(PromptTest, KeysAnswerThroughTheTargetAfterThePromptHasClosed)
{
    // Enter and Space give the yes answer and Escape the no answer where there are two buttons.
    // With a single button all three give the same one, and Y or N is left alone.
    const struct {
        const PromptMaker& prompt;
        int key;
        int answer; // -1: the key is not taken and nothing is answered
    } cases[] = {
        {kOkay, kPromptKey_Enter, 42},    {kOkay, kPromptKey_Space, 42},  {kOkay, kPromptKey_Escape, 42},
        {kOkay, kPromptKey_Y, -1},        {kYesNo, kPromptKey_Y, 7},      {kYesNo, kPromptKey_Enter, 7},
        {kYesNo, kPromptKey_Space, 7},    {kYesNo, kPromptKey_N, 8},      {kYesNo, kPromptKey_Escape, 8},
        {kYesNo, 'A', -1},                {kTutorial, kPromptKey_Enter, 10000}, {kTutorial, kPromptKey_Space, 10000},
        {kTutorial, kPromptKey_Escape, 10000}, {kTutorial, kPromptKey_N, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prompt.name) + " key " + std::to_string(c.key));
        // Clears the stack counts along with the codes, as both lists are compared whole for each
        // row.
        target->Clear();
        PromptScreen* prompt = c.prompt.make(target);
        app->OpenScreen(prompt);
        EXPECT_EQ(prompt->OnKeyDown(c.key, 0), c.answer >= 0 ? 1 : 0);
        // The key is answered through messages, so the close and the code are seen only after a
        // frame has dispatched them.
        Frame();
        if (c.answer < 0) {
            EXPECT_EQ(app->mScreenStack->GetCount(), 1);
            EXPECT_TRUE(target->codes.empty());
            // The prompt is still open after a key it did not take, so it is closed by hand to
            // give the next row an empty stack.
            app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
            continue;
        }
        EXPECT_EQ(app->mScreenStack->GetCount(), 0);
        EXPECT_EQ(target->codes, std::vector<int>{c.answer});
        EXPECT_EQ(target->stackCounts, std::vector<int>{0}) << "the close comes before the answer";
    }
    // Checked after all the rows, so it also covers the yes/no prompt that was closed by the
    // application event and not by an answer.
    EXPECT_EQ(app->mGamePauseCount, 0) << "the modal yes/no prompt resumed as it closed";
}

TEST_F(PromptTest, ButtonsAnswerWhenClickedAndAPromptTakesEveryClick)
{
    // The prompts are 310 wide, so the single button is centred at 155, and the yes and no buttons
    // lie 48 to either side, at 107 and 203.
    const struct {
        const PromptMaker& prompt;
        WindowPoint button; // the button's middle relative to the prompt
        int answer;
    } cases[] = {
        {kOkay, {155, 140}, 42},
        {kYesNo, {107, 143}, 7},
        {kYesNo, {203, 143}, 8},
        {kTutorial, {155, 140}, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt.name);
        target->codes.clear();
        PromptScreen* prompt = c.prompt.make(target);
        app->OpenScreen(prompt);
        // A reference into the prompt, so it is read only while the prompt is still open.
        const WindowRect& r = prompt->GetRect();
        // Five pixels beyond the corner is outside the prompt itself. The answer 1 says that the
        // click is taken all the same and goes no further, though it answers nothing.
        EXPECT_EQ(prompt->OnLButtonDown({r.left - 5, r.top - 5}), 1) << "a click outside every button";
        Frame();
        EXPECT_TRUE(target->codes.empty());
        Click({r.left + c.button.x, r.top + c.button.y});
        Frame();
        EXPECT_EQ(target->codes, std::vector<int>{c.answer});
        EXPECT_EQ(app->mScreenStack->GetCount(), 0);
    }
}

TEST_F(PromptTest, TwoAnswersInOneFrameCloseThePromptOnce)
{
    // Without a screen below, a second close would find an empty stack and the count could not
    // show it.
    app->OpenScreen(new RecordingScreen("below", log));
    auto* prompt = new YesNoPrompt(target, "Sure?", 0, 7, 8);
    app->OpenScreen(prompt);
    prompt->OnKeyDown(kPromptKey_Y, 0);
    // Both keys arrive before any message is dispatched, so the prompt is still there for the
    // second. The first answer must win.
    prompt->OnKeyDown(kPromptKey_N, 0);
    Frame();
    EXPECT_EQ(target->codes, std::vector<int>{7});
    EXPECT_EQ(app->mScreenStack->GetCount(), 1) << "the screen below stays";
}

TEST_F(PromptTest, ThePromptIsCentredWithItsPictureOverTheFrozenFrame)
{
    // Painted before the prompt opens, because the backdrop is copied from the screen as the
    // prompt is shown.
    PaintScreenRed();
    auto* prompt = new OkayPrompt(target, "", 0, 1);
    app->OpenScreen(prompt);
    // (800 - 310) / 2 = 245 and (600 - 170) / 2 = 215; adding the size gives 555 and 385.
    const WindowRect expected{245, 215, 555, 385}; // 310 x 170 centred on 800 x 600
    const WindowRect& r = prompt->GetRect();
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{expected.left, expected.top, expected.right, expected.bottom}));
    // Blackening the screen after the copy means that red found below can only have come from the
    // backdrop.
    Screen()->FillRect(0, nullptr, 1.0f); // what the frame would draw now stays behind the prompt
    Frame();
    EXPECT_EQ(Screen()->GetPixel(700, 500), kRed) << "the backdrop is the frame before the prompt opened";
    EXPECT_EQ(Screen()->GetPixel(r.left - 1, r.top + 50), kRed);
    EXPECT_EQ(Screen()->GetPixel(r.left + 60, r.top + 110), SpritePixel("Okay_prompt", 60, 110));
    // Prompt point 150, 140 matching button pixel 36, 13 puts the button's corner at 114, 127
    // within the prompt.
    EXPECT_EQ(Screen()->GetPixel(r.left + 150, r.top + 140), SpritePixel("prompt_okay", 36, 13)) << "the Okay button";
}

TEST_F(PromptTest, TheTextIsDrawnInsideItsRectangle)
{
    auto* blank = new OkayPrompt(target, "", 0, 1);
    app->OpenScreen(blank);
    Frame();
    // A copy, because this prompt is closed before the rectangle is used again. The second prompt
    // has the same size and so the same place.
    const WindowRect r = blank->GetRect();
    std::vector<uint32_t> without;
    for (int y = r.top + 20; y < r.top + 103; ++y)
        for (int x = r.left + 19; x < r.left + 290; ++x)
            without.push_back(Screen()->GetPixel(x, y));
    app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
    app->OpenScreen(new OkayPrompt(target, "Nothing to hear", 0, 1));
    Frame();
    int changed = 0;
    // Steps through the saved pixels in step with the loops, which must therefore visit the points
    // in the same order as the loops that saved them.
    size_t i = 0;
    for (int y = r.top + 20; y < r.top + 103; ++y)
        for (int x = r.left + 19; x < r.left + 290; ++x)
            changed += Screen()->GetPixel(x, y) != without[i++];
    // Counting the changed pixels shows that text was drawn without relying on the shapes of the
    // letters.
    EXPECT_GT(changed, 50) << "the text's glyphs";
}

// The parts of an RGB colour in Windows order, to compare a blend within the 16-bit rounding.
struct Channels {
    int r, g, b;
};
// Red is in the low byte: 0xF80000 splits into r 0, g 0, b 248.
Channels Split(uint32_t c) { return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}; }

TEST_F(PromptTest, WithoutAPictureTheRectangleIsFilledAtThreeQuartersAndWithNeitherNothingIsMade)
{
    PaintScreenRed();
    auto* filled = new PlainPrompt(0x808080);
    app->OpenScreen(filled);
    Frame();
    ASSERT_NE(filled->GetSurface(), 0u);
    const WindowRect r = filled->GetRect();
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 250);
    const Channels inside = Split(Screen()->GetPixel(r.left + 5, r.top + 5));
    // Three quarters of grey 128 over a quarter of red 248.
    EXPECT_NEAR(inside.r, 158, 8);
    // The red ground adds nothing to green or blue, so they are 0.75 x 128 = 96, while red gets 96
    // + 0.25 x 248 = 158. The margin of 8 is one step of a five-bit channel.
    EXPECT_NEAR(inside.g, 96, 8);
    EXPECT_NEAR(inside.b, 96, 8);
    // The right and bottom edges are exclusive, so this is the first pixel past the corner and
    // must be untouched.
    EXPECT_EQ(Screen()->GetPixel(r.right, r.bottom), kRed);
    app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);

    auto* bare = new PlainPrompt(0);
    app->OpenScreen(bare);
    EXPECT_EQ(bare->GetSurface(), 0u);
    // Painted after the prompt opened, as in the test of the frozen frame, but here the new colour
    // must stay because there is no backdrop to cover it. The rectangle of the first prompt still
    // fits, as both have the same size.
    Screen()->FillRect(0x00F800, nullptr, 1.0f);
    Frame();
    EXPECT_EQ(Screen()->GetPixel(r.left + 5, r.top + 5), 0x00F800u) << "nothing drawn over the frame";
    // The first prompt took number 1; the one without a surface used up none.
    EXPECT_EQ(PromptScreen::mSurfaceNumber, 1);
}

TEST_F(PromptTest, EachShowingMakesANewBackdropOfTheNextNumberAndHidingReleasesIt)
{
    auto* prompt = new OkayPrompt(target, "", 0, 1);
    app->OpenScreen(prompt);
    EXPECT_EQ(SurfaceName(*prompt), "(Prompt1)");
    prompt->Hide();
    EXPECT_EQ(prompt->GetSurface(), 0u);
    EXPECT_EQ(app->mSprites.FindByName("(Prompt1)"), nullptr) << "released";
    // The prompt is already hidden, so this must neither fail nor disturb the next showing.
    prompt->Hide(); // only when visible
    prompt->Show();
    EXPECT_EQ(SurfaceName(*prompt), "(Prompt2)");
    const ResourceHandle second = prompt->GetSurface();
    // A repeated show that made another backdrop would change the handle and use up number 3,
    // which the last check expects for the next prompt.
    prompt->Show(); // only when hidden
    EXPECT_EQ(prompt->GetSurface(), second);
    app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
    EXPECT_EQ(app->mSprites.FindByName("(Prompt2)"), nullptr) << "released with the prompt";
    auto* next = new YesNoPrompt(target, "", 0, 1, 2);
    app->OpenScreen(next);
    // The number is shared by the prompt classes and does not go back when a backdrop is released.
    EXPECT_EQ(SurfaceName(*next), "(Prompt3)");
}

TEST_F(PromptTest, TheTutorialChoiceBecomesTheMapFlagWord)
{
    // The flag word is 1, plus 2 when Msgs is in state 2, plus 4 for Zappers and 8 for AI. The
    // boxes start as 1, 1, 2, hence 1 + 4 = 5. AI excludes the other two: clicking it gives 2, 1,
    // 1, so 9, and clicking Msgs next gives 1, 2, 1, so 3. Msgs and Zappers may be on together,
    // which gives 7. Clicking AI twice leaves all off and does not bring Zappers back.
    const struct {
        std::vector<int> clicks; // boxes clicked in order
        int flags;
        std::vector<int> states; // AI, Msgs, Zappers afterwards
    } cases[] = {
        {{}, 5, {1, 1, 2}},
        {{TutorialPrompt::kBox_AI}, 9, {2, 1, 1}},
        {{TutorialPrompt::kBox_AI, TutorialPrompt::kBox_Msgs}, 3, {1, 2, 1}},
        {{TutorialPrompt::kBox_AI, TutorialPrompt::kBox_Zappers}, 5, {1, 1, 2}},
        {{TutorialPrompt::kBox_Msgs}, 7, {1, 2, 2}},
        {{TutorialPrompt::kBox_Zappers}, 1, {1, 1, 1}},
        {{TutorialPrompt::kBox_AI, TutorialPrompt::kBox_AI}, 1, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.clicks));
        target->codes.clear();
        // Reset so that a value left by the row before cannot pass for this row's result.
        app->mMapFlags = 0;
        auto* prompt = new TutorialPrompt(target);
        app->OpenScreen(prompt);
        const WindowRect r = prompt->GetRect();
        for (int box : c.clicks) {
            // The boxes are 34 apart with their corners at 22, 14 + 34 x box, so the click lands
            // 10 pixels inside each.
            Click({r.left + 32, r.top + 24 + 34 * box});
            // A frame after each click delivers the messages that switch the other boxes, before
            // the next click depends on them.
            Frame();
        }
        Frame(); // drawn with the states the messages left
        std::vector<int> states;
        for (int box = 0; box < TutorialPrompt::kBoxCount; ++box) {
            states.push_back(prompt->GetCheckbox(box)->GetState());
            // The frame of its state is what the screen shows at the box.
            const char* sprite = box == 0 ? "Tut_top_check" : box == 1 ? "Tut_middle_check" : "Tut_bottom_check";
            EXPECT_EQ(Screen()->GetPixel(r.left + 22 + 12, r.top + 14 + 34 * box + 12),
                      SpritePixel(sprite, 24 * states.back() + 12, 12))
                << "box " << box;
        }
        EXPECT_EQ(states, c.states);
        prompt->OnKeyDown(kPromptKey_Enter, 0);
        Frame();
        EXPECT_EQ(app->mMapFlags, c.flags);
        EXPECT_EQ(target->codes, std::vector<int>{TutorialPrompt::kOkayCode});
        EXPECT_EQ(app->mScreenStack->GetCount(), 0);
    }
}

TEST_F(PromptTest, TheTutorialLabelsComeFromTheStrings)
{
    auto* prompt = new TutorialPrompt(target);
    app->OpenScreen(prompt);
    Frame();
    const WindowRect r = prompt->GetRect();
    // The label's rectangle beside the Zappers box, against the Okay picture there.
    int changed = 0;
    // The third box starts at 14 + 34 x 2 = 82, and the label begins 26 to the right of the box's
    // left edge.
    for (int y = r.top + 82 + 7; y < r.top + 82 + 30; ++y)
        for (int x = r.left + 22 + 26; x < r.left + 290; ++x)
            changed += Screen()->GetPixel(x, y) != SpritePixel("Okay_prompt", x - r.left, y - r.top);
    EXPECT_GT(changed, 50);
    EXPECT_STREQ(GetString("prompt_tutorial_Zappers"), "Practise on the targets");
}

} // namespace

namespace {

TEST_F(PromptTest, TheNoSoundPromptOpensOverTheFirstMainMenuBuiltWithoutSound)
{
    app->mSoundManager = new SoundManager;
    // A visit with sound on must not use up the prompt. The first visit without sound shows it,
    // and the second one does not show it again.
    const struct {
        int soundOn;
        bool prompt;
    } visits[] = {{1, false}, {0, true}, {0, false}};
    for (const auto& v : visits) {
        SCOPED_TRACE(v.soundOn);
        // Set before going to the menu, because the choice to open the prompt falls while the menu
        // is being built.
        app->mSoundManager->SetEnabled(v.soundOn);
        app->GoToScreen(GameApp::kScreen_MainMenu);
        ASSERT_NE(app->mMenuController, nullptr);
        if (!v.prompt) {
            EXPECT_EQ(app->mScreenStack->GetCount(), 0);
            // Leaves the menu so that the next row enters it anew.
            app->GoToScreen(GameApp::kScreen_Launch);
            continue;
        }
        ASSERT_EQ(app->mScreenStack->GetCount(), 1);
        auto* prompt = dynamic_cast<OkayPrompt*>(app->mScreenStack->GetTop());
        ASSERT_NE(prompt, nullptr);
        EXPECT_STREQ(prompt->GetText(), GetString("prompt_nosound"));
        EXPECT_FALSE(prompt->IsModal());
        // The menu is hidden while the prompt is open and comes back once it is answered, as
        // checked below.
        EXPECT_FALSE(app->mMenuController->IsVisible());
        Frame();
        const WindowRect r = prompt->GetRect();
        EXPECT_EQ(Screen()->GetPixel(r.left + 60, r.top + 110), SpritePixel("Okay_prompt", 60, 110));
        // The prompt covers 245 to 555 by 215 to 385, so these points show its backdrop and not
        // its picture.
        const WindowPoint outside[] = {{100, 100}, {700, 550}, {r.left - 10, r.top + 10}};
        std::vector<uint32_t> behind;
        for (WindowPoint p : outside)
            behind.push_back(Screen()->GetPixel(p.x, p.y));
        // Goes through the application, which passes the key to the prompt on top of the stack.
        app->OnKeyDown(kPromptKey_Enter, 0);
        Frame();
        EXPECT_EQ(app->mScreenStack->GetCount(), 0);
        EXPECT_TRUE(app->mMenuController->IsVisible());
        // The frame before drew first and dispatched afterwards, so the menu came back too late to
        // be drawn in it. This one draws the menu itself, for comparison with the backdrop.
        Frame();
        for (size_t i = 0; i < behind.size(); ++i)
            EXPECT_EQ(Screen()->GetPixel(outside[i].x, outside[i].y), behind[i]) << "the menu was behind the prompt";
        app->GoToScreen(GameApp::kScreen_Launch);
    }
}

} // namespace
