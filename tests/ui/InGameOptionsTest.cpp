// The in-mission options over the application on the fake display: each arrow steps its own
// preference, the value drawn in its row follows, and the preferences file is rewritten after
// every message.

#include "ui/InGameOptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "ui/PromptFixture.h"

namespace {

// Starts every numeric preference at 50, so that a step either way has room to show, and the mouse
// inversion at 0, so that its right arrow can raise it.
class InGameOptionsTest : public PromptTest {
protected:
    void SetUp() override
    {
        PromptTest::SetUp();
        // The temporary stream closes at the end of this statement, so the file exists with its
        // one newline before Read opens it.
        std::ofstream(path).put('\n');
        app->mPreferences.Read(path.c_str(), 1); // the file the preferences write to
        Preferences& p = app->mPreferences;
        // Set after Read, so the starting values don't depend on what reading the nearly empty
        // file leaves behind.
        p.mSoundVolume = p.mDialogVolume = p.mMusicVolume = 50;
        p.mBrightness = 50;
        p.mInvertMouse = 0;
    }
    std::string File()
    {
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }
    // The screen's pixels of a row's value rectangle.
    std::vector<uint32_t> Value(const PromptScreen& prompt, int row)
    {
        // Pixels go in row by row, so two snapshots of the same row are equal only if every pixel
        // is.
        std::vector<uint32_t> pixels;
        const int top = InGameOptions::kRowTops[row];
        for (int y = top; y < top + InGameOptions::kValueHeight; ++y)
            for (int x = InGameOptions::kValueLeft; x < InGameOptions::kValueRight; ++x)
                pixels.push_back(PromptPixel(prompt, x, y));
        return pixels;
    }

    // The pixels of a row's value rectangle that differ from the background picture.
    int Inked(const PromptScreen& prompt, int row)
    {
        int inked = 0;
        const int top = InGameOptions::kRowTops[row];
        for (int y = top; y < top + InGameOptions::kValueHeight; ++y)
            for (int x = InGameOptions::kValueLeft; x < InGameOptions::kValueRight; ++x)
                inked += PromptPixel(prompt, x, y) != SpritePixel(InGameOptions::kBackground, x, y);
        return inked;
    }

    TempDir dir;
    std::string path = dir / "prefs.cfg";
};

TEST_F(InGameOptionsTest, EachArrowStepsItsRowsPreferenceAndTheFileIsWrittenAtOnce)
{
    Preferences& p = app->mPreferences;
    // The value pointers lead into the live preferences, so reading through them after a click
    // gives the new value. The direction is the sign the change must have.
    const struct {
        int row;
        bool right;
        int32_t* value;
        const char* key;
        int direction;
    } cases[] = {
        {0, true, &p.mSoundVolume, "sound", +1},     {1, false, &p.mDialogVolume, "dialog", -1},
        {2, true, &p.mMusicVolume, "music", +1},     {3, false, &p.mBrightness, "brightness", -1},
        {4, true, &p.mInvertMouse, "invertmouse", +1},
    };
    auto* options = new InGameOptions(target);
    app->OpenScreen(options);
    Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const int before = *c.value;
        // Every row is captured before the click, so that the other four can be shown to stay as
        // they were.
        std::vector<std::vector<uint32_t>> drawn;
        for (int row = 0; row < InGameOptions::kRowCount; ++row)
            drawn.push_back(Value(*options, row));
        EXPECT_GT(Inked(*options, c.row), 10) << "the value is drawn";
        ClickOn(*options, (c.right ? 377 : 354) + 10, InGameOptions::kRowTops[c.row] + 10);
        Frame();
        // Checks the sign and not the size of the step: from 50 down to any lower value with
        // direction -1 gives a positive product.
        EXPECT_EQ((*c.value - before) * c.direction > 0, true) << before << " -> " << *c.value;
        // The newline in the searched text keeps a short value from matching the start of a longer
        // one, as 5 would in 55.
        EXPECT_NE(File().find(std::string(c.key) + "=" + std::to_string(*c.value) + "\n"), std::string::npos) << File();
        Frame();
        for (int row = 0; row < InGameOptions::kRowCount; ++row)
            EXPECT_EQ(Value(*options, row) != drawn[row], row == c.row) << "row " << row;
    }
    // The arrows leave the options open and answer nothing; only the button clicked next does.
    EXPECT_TRUE(target->codes.empty());
    ClickOn(*options, 317 + 41, 221 + 13);
    Frame();
    EXPECT_EQ(target->codes, std::vector<int>{0});
    EXPECT_EQ(app->mScreenStack->GetCount(), 0);
}

TEST_F(InGameOptionsTest, TheKeysReturnAndEvenAnUnknownMessageWritesTheFile)
{
    auto* options = new InGameOptions(target);
    app->OpenScreen(options);
    // Changed behind the screen's back, so the 35 can reach the file only through the write that
    // follows the unknown message.
    app->mPreferences.mSoundVolume = 35;
    options->HandleMessage(4242, nullptr, 0);
    EXPECT_NE(File().find("sound=35\n"), std::string::npos);
    for (int key : {kPromptKey_Enter, kPromptKey_Space, kPromptKey_Escape}) {
        SCOPED_TRACE(key);
        target->Clear();
        if (!options) {
            options = new InGameOptions(target);
            app->OpenScreen(options);
        }
        app->OnKeyDown(key, 0);
        Frame();
        EXPECT_EQ(target->codes, std::vector<int>{0});
        EXPECT_EQ(app->mScreenStack->GetCount(), 0);
        // The screen has closed and must not be used again; the next key opens a new one. The
        // first key uses the screen opened above the loop.
        options = nullptr;
    }
}

} // namespace
