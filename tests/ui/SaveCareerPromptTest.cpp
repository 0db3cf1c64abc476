// The save prompt over the application on the fake display: the typed name, the save that the
// career store refuses, the empty name, cancelling, and the empty list of saved careers.

#include "ui/SaveCareerPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameServices.h"
#include "ui/PromptFixture.h"
#include "ui/TextEntryBox.h"

namespace {

// Characters, keys and clicks go to a save prompt, and the tests read back its entry text, the
// codes posted to the target, the screens on the stack and the drawn pixels. No save succeeds
// here, so kSaved is handed to the prompt but never expected among the codes, while kCancelled is.
// A prompt stays usable after a refused save or an empty name and is gone after a cancel, which
// decides when a test may go on using its pointer.
constexpr int kSaved = 31;
constexpr int kCancelled = 32;
// Both click points lie (60, 15) inside their button's corner, giving (517, 541) here and (662,
// 541) for cancelling.
constexpr WindowPoint kSaveButton{457 + 60, 526 + 15};
constexpr WindowPoint kCancelButton{602 + 60, 526 + 15};

class SaveCareerPromptTest : public PromptTest {
protected:
    SaveCareerPrompt* OpenSave()
    {
        auto* prompt = new SaveCareerPrompt(target, kSaved, kCancelled);
        app->OpenScreen(prompt);
        return prompt;
    }
    void Type(const char* text)
    {
        // Each character enters through the application, so it reaches the entry box only by way
        // of the open prompt.
        for (const char* c = text; *c; ++c)
            app->OnChar(*c, 0);
    }
};

TEST_F(SaveCareerPromptTest, ASaveThatTheStoreRefusesShowsTheErrorOverThePromptWhichStays)
{
    for (bool button : {false, true}) {
        SCOPED_TRACE(button ? "button" : "Enter");
        SaveCareerPrompt* save = OpenSave();
        Type("Alpha 7!");
        EXPECT_STREQ(save->GetEntry()->GetText(), "Alpha 7") << "letters, digits and blanks";
        if (button)
            ClickOn(*save, kSaveButton.x, kSaveButton.y);
        else
            app->OnChar(kPromptKey_Enter, 0);
        Frame();
        auto* error = Top<OkayPrompt>();
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error->GetText(), GetString("prompt_SaveCareerError"));
        EXPECT_FALSE(error->IsModal());
        EXPECT_FALSE(save->IsSaved());
        // This Enter goes to the error on top. It closes that prompt alone, and the same save
        // prompt is the top screen again.
        app->OnKeyDown(kPromptKey_Enter, 0);
        Frame();
        EXPECT_EQ(app->mScreenStack->GetTop(), save) << "the save prompt stays";
        EXPECT_TRUE(target->codes.empty());
        // The round ends by closing the prompt, so the next one types into a fresh, empty entry.
        app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
    }
}

TEST_F(SaveCareerPromptTest, AnEmptyNameSavesNothingAndCancelAnswersTheCancelCode)
{
    SaveCareerPrompt* save = OpenSave();
    ClickOn(*save, kSaveButton.x, kSaveButton.y);
    app->OnChar(kPromptKey_Enter, 0);
    Frame();
    // A count of 1 tells an empty name from a refused save, which would have put an error prompt
    // on top.
    EXPECT_EQ(app->mScreenStack->GetCount(), 1);
    EXPECT_TRUE(target->codes.empty());
    for (bool button : {false, true}) {
        SCOPED_TRACE(button ? "button" : "Escape");
        target->Clear();
        // The first round cancels the prompt that has just ignored the empty name; the second
        // needs a new one, because cancelling removed the first.
        if (!save)
            save = OpenSave();
        if (button)
            ClickOn(*save, kCancelButton.x, kCancelButton.y);
        else
            app->OnKeyDown(kPromptKey_Escape, 0);
        Frame();
        EXPECT_EQ(target->codes, std::vector<int>{kCancelled});
        EXPECT_EQ(app->mScreenStack->GetCount(), 0);
        save = nullptr;
    }
}

TEST_F(SaveCareerPromptTest, TheListIsEmptySoItsRowsShowTheBackgroundAndTheArrowsStay)
{
    SaveCareerPrompt* save = OpenSave();
    EXPECT_EQ(save->GetCareerCount(), 0);
    ClickOn(*save, 590 + 10, 430 + 8);
    ClickOn(*save, 590 + 10, 448 + 8);
    // The message goes straight to the handler, so scrolling down is tried even apart from where
    // the arrows lie.
    save->HandleMessage(SaveCareerPrompt::kDownCode, nullptr, 0);
    Frame();
    EXPECT_EQ(save->GetFirstRow(), 0);
    ClickOn(*save, 300, 150); // the first row: no career to take
    // Mouse moves take screen coordinates, so the prompt's corner is added to the same point that
    // ClickOn received relative to the prompt.
    app->OnMouseMove({save->GetRect().left + 300, save->GetRect().top + 150});
    Frame();
    EXPECT_STREQ(save->GetEntry()->GetText(), "");
    int differing = 0;
    for (int y = 147; y < 147 + 16 * 20; ++y)
        for (int x = 226; x < 584; x += 3)
            differing += PromptPixel(*save, x, y) != SpritePixel("save_background", x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(SaveCareerPromptTest, TheTypedNameIsDrawnInTheEntryBox)
{
    SaveCareerPrompt* save = OpenSave();
    Frame();
    const WindowRect box = SaveCareerPrompt::kEntryRect;
    auto drawn = [&] {
        // The loops stay one pixel inside the box, so a change in the outline cannot pass for
        // drawn text.
        std::vector<uint32_t> pixels;
        for (int y = box.top + 1; y < box.bottom - 1; ++y)
            for (int x = box.left + 1; x < box.right - 1; ++x)
                pixels.push_back(PromptPixel(*save, x, y));
        return pixels;
    };
    const std::vector<uint32_t> empty = drawn();
    Type("Rook");
    Frame();
    EXPECT_NE(drawn(), empty);
    // The mask keeps the top 5, 6 and 5 bits of the three colour bytes, the precision left on a
    // 16-bit screen: 0xFF would read back as 0xF8, 0xFC and 0xF8.
    EXPECT_EQ(PromptPixel(*save, box.left, box.top + 5), SaveCareerPrompt::kHoverColour & 0xF8FCF8)
        << "the active box's outline";
}

} // namespace
