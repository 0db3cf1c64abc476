/*
 * Checks how one text line of the menu data becomes a typed record. The word readers for integers,
 * decimals and colours are tested alone first, then the records that take a line apart with Read.
 * Read returns 1 or 0 and sets the caller's error pointer, to an empty string on success or when a
 * required word is simply missing. Fields are found by position, so the order of the words in each
 * test line is itself part of what is checked. The closing table holds the length limits and the
 * order in which faults are found.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "menus/MenuRecords.h"

namespace {

TEST(MenuRecords, IntegersAreReadFromTheStartOfTheWord)
{
    // Blanks before the sign are skipped, but a blank after it ends the number, so "- 4" is 0.
    // Reading stops at the first character that is not a digit, and a value too large for 32 bits
    // is held at the nearest limit instead of wrapping.
    const struct {
        const char* word;
        int32_t value;
    } cases[] = {
        {"12", 12},           {"12abc", 12},       {"  -7", -7},        {"+3", 3},
        {"x5", 0},            {"", 0},             {"-", 0},            {"- 4", 0},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"2147483647", INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuWordInteger(c.word), c.value) << c.word;
}

TEST(MenuRecords, TheBlendIsADecimalNumberFromTheStartOfTheWord)
{
    // An exponent counts only when digits follow it, so "1e" is 1 and "3e+x" is 3. Hexadecimal,
    // "inf" and "nan" are not numbers here, unlike in strtod: "0x10" stops at the x and gives 0.
    const struct {
        const char* word;
        float value;
    } cases[] = {
        {"0.5", 0.5f}, {".25", 0.25f}, {"5.", 5.0f},  {"-1.5e1", -15.0f}, {"1e-1", 0.1f},
        {"2.5x", 2.5f}, {"1e", 1.0f},  {"3e+x", 3.0f}, {"0x10", 0.0f},     {"inf", 0.0f},
        {"nan", 0.0f}, {".", 0.0f},    {"", 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MenuWordNumber(c.word), c.value) << c.word;
}

TEST(MenuRecords, ColoursPackTheFirstComponentIntoTheLowByte)
{
    // 1 | 2 << 8 | 3 << 16 is 0x030201.
    EXPECT_EQ(MenuPackColor(1, 2, 3), 0x030201u);
    EXPECT_EQ(MenuPackColor(255, 0, 128), 0x8000FFu);
    // Each component is cut to its low byte, not limited to 255: 256 becomes 0x00, 257 becomes
    // 0x01 and 511 becomes 0xFF. A component therefore cannot spill into its neighbour, and -1
    // below gives 0xFF.
    EXPECT_EQ(MenuPackColor(256, 257, 511), 0xFF0100u);
    EXPECT_EQ(MenuPackColor(-1, 0, 0), 0x0000FFu);
}

TEST(MenuRecords, EachSectionReadsItsFieldsInOrder)
{
    MenuTextEntryBoxRecord entry;
    // A value Read has to replace, so the check for an empty string proves that success writes the
    // pointer too.
    const char* error = "stale";
    ASSERT_EQ(entry.Read("name FontA FontB FontC 10 20 30 40 5 6 Right grp var 1 2 3 256 0 -1 TRUE", &error), 1);
    EXPECT_STREQ(error, "");
    EXPECT_STREQ(entry.mName.Text(), "name");
    EXPECT_STREQ(entry.mFont3.Text(), "FontC");
    // The file gives a rectangle as top, left, bottom, right. The four values differ, so two
    // swapped fields would be noticed.
    EXPECT_EQ(entry.mRect.mTop, 10);
    EXPECT_EQ(entry.mRect.mLeft, 20);
    EXPECT_EQ(entry.mRect.mBottom, 30);
    EXPECT_EQ(entry.mRect.mRight, 40);
    EXPECT_EQ(entry.mX, 5);
    EXPECT_EQ(entry.mY, 6);
    // Just the first letter of the word "Right" is kept, the form in which a text box takes its
    // alignment.
    EXPECT_EQ(entry.mAlignment, 'R');
    EXPECT_STREQ(entry.mGroup.Text(), "grp");
    EXPECT_STREQ(entry.mVariable.Text(), "var");
    EXPECT_EQ(entry.mColor1, 0x030201u);
    // 256, 0 and -1 are cut to 0x00, 0x00 and 0xFF, and the last lands in the high byte: 0xFF0000.
    EXPECT_EQ(entry.mColor2, 0xFF0000u);
    EXPECT_EQ(entry.mKeyCapture, 1);

    MenuTransparentBoxRecord box;
    // The blend is the last field, and words after it are ignored. The colour 10 20 30 is 0x0A,
    // 0x14, 0x1E, with the first lowest.
    ASSERT_EQ(box.Read("shade 10 20 30 1 2 3 4 0.75 extra words", &error), 1);
    EXPECT_EQ(box.mColor, 0x1E140Au);
    EXPECT_EQ(box.mRect.mTop, 1);
    EXPECT_EQ(box.mRect.mRight, 4);
    EXPECT_FLOAT_EQ(box.mBlend, 0.75f);

    MenuVariableFrameSpriteRecord frames;
    // The frame count stands between the strip's name and the variable's group, and the position
    // comes last.
    ASSERT_EQ(frames.Read("rank rank_strip 5 career rank 7 8", &error), 1);
    EXPECT_STREQ(frames.mSprite.Text(), "rank_strip");
    EXPECT_EQ(frames.mFrames, 5);
    EXPECT_STREQ(frames.mVariable.Text(), "rank");
    EXPECT_EQ(frames.mX, 7);
    EXPECT_EQ(frames.mY, 8);

    MenuVoiceOverRecord voice;
    ASSERT_EQ(voice.Read("intro menu welcome t 250", &error), 1);
    EXPECT_EQ(voice.mStop, 1);
    EXPECT_EQ(voice.mDelay, 250);
}

TEST(MenuRecords, FlagsFollowTheirFirstLetterOrTheWholeWord)
{
    // The two flags follow different rules. The stop flag needs only a first letter t or T, while
    // key capture needs the whole word "true" in either case, so "Truely" stops but does not
    // capture.
    const struct {
        const char* word;
        uint8_t stop;
        uint8_t capture;
    } cases[] = {
        {"True", 1, 1}, {"true", 1, 1}, {"TRUE", 1, 1}, {"Truely", 1, 0}, {"t", 1, 0},
        {"Tx", 1, 0},   {"false", 0, 0}, {"yes", 0, 0},  {"1", 0, 0},
    };
    for (const auto& c : cases) {
        const char* error = "";
        MenuVoiceOverRecord voice;
        ASSERT_EQ(voice.Read(("v g x " + std::string(c.word) + " 0").c_str(), &error), 1);
        EXPECT_EQ(voice.mStop, c.stop) << c.word;
        MenuTextEntryBoxRecord entry;
        // Twenty words come before the flag; one fewer here would make Read take the flag for a
        // colour component.
        ASSERT_EQ(entry.Read(("e f f f 0 0 0 0 0 0 L g v 0 0 0 0 0 0 " + std::string(c.word)).c_str(), &error), 1);
        EXPECT_EQ(entry.mKeyCapture, c.capture) << c.word;
    }
}

TEST(MenuRecords, ButtonsTakeTheNinthFieldAsTheActionAndNoneForWhatIsMissing)
{
    // The words are name, sprite, frames, x, y, click sound, hover target, click target and
    // action. The sound is the last required one; each target or action after it falls back to
    // "None", and a tenth word is not read.
    const struct {
        const char* line;
        const char* hover;
        const char* click;
        const char* action;
    } cases[] = {
        {"b spr 4 1 2 snd hov clk act", "hov", "clk", "act"},
        {"b spr 4 1 2 snd hov clk", "hov", "clk", "None"},
        {"b spr 4 1 2 snd hov", "hov", "None", "None"},
        {"b spr 4 1 2 snd", "None", "None", "None"},
        {"b spr 4 1 2 snd hov clk act tenth", "hov", "clk", "act"},
    };
    for (const auto& c : cases) {
        MenuButtonRecord button;
        const char* error = "stale";
        ASSERT_EQ(button.Read(c.line, &error), 1) << c.line;
        EXPECT_STREQ(button.mSprite.Text(), "spr");
        EXPECT_EQ(button.mFrames, 4);
        EXPECT_STREQ(button.mClickSound.Text(), "snd");
        EXPECT_STREQ(button.mHoverTarget.Text(), c.hover) << c.line;
        EXPECT_STREQ(button.mClickTarget.Text(), c.click) << c.line;
        EXPECT_STREQ(button.mAction.Text(), c.action) << c.line;
    }
}

// Each bad line fails its record with the text of its first fault.
TEST(MenuRecords, BadLinesFailWithTheirReason)
{
    // The pairs sit on either side of a limit: a name holds 29 characters and a general word 299,
    // and one more fails. The text keys in the table have a larger limit of 999.
    const std::string n29(29, 'n');
    const std::string n30(30, 'n');
    const std::string w299(299, 'w');
    const std::string w300(300, 'w');
    // Result 0 with an empty error means a required word was missing. A missing number reads as 0
    // instead, so "s spr" fails on its frame count. "button name first" has two names too long and
    // must report the earlier one. The group of a variable sprite may pass 29 characters, while
    // that of a variable movie may not.
    const struct {
        const char* what;
        std::string section;
        std::string line;
        int result;
        const char* error;
    } cases[] = {
        {"name of 29", "Sprites", n29 + " spr 1 0 0", 1, ""},
        {"name of 30", "Sprites", n30 + " spr 1 0 0", 0, "name is too long"},
        {"sprite of 30", "Sprites", "s " + n30 + " 1 0 0", 0, "name is too long"},
        {"no sprite", "Sprites", "s", 0, ""},
        {"sprite frames 0", "Sprites", "s spr 0 0 0", 0, "frames must be at least 1"},
        {"sprite frames -3", "Sprites", "s spr -3 0 0", 0, "frames must be at least 1"},
        {"sprite frames missing", "Sprites", "s spr", 0, "frames must be at least 1"},
        {"frame sprite frames 0", "VariableFrameSprites", "s spr 0 g v 0 0", 0, "frames must be at least 1"},
        {"button frames -3", "Buttons", "b spr -3 0 0 snd", 0, "frames must be at least 1"},
        {"button sprite of 30", "Buttons", "b " + n30 + " 4 0 0 snd", 0, "Sprite name is too long"},
        {"button sound of 30", "Buttons", "b spr 4 0 0 " + n30, 0, "Sound name is too long"},
        {"button without sound", "Buttons", "b spr 4 0 0", 0, ""},
        {"button name first", "Buttons", n30 + " " + n30 + " 4 0 0 snd", 0, "name is too long"},
        {"entry font 1", "MenuTextEnteryBoxes", "e " + n30 + " f f", 0, "name1 is too long"},
        {"entry font 2", "MenuTextEnteryBoxes", "e f " + n30 + " f", 0, "name2 is too long"},
        {"entry font 3", "MenuTextEnteryBoxes", "e f f " + n30, 0, "name3 is too long"},
        {"entry without font 3", "MenuTextEnteryBoxes", "e f f", 0, ""},
        {"movie file of 30", "Movies", "m " + n30 + " 0 0", 0, "name is too long"},
        {"variable movie group", "VariableMovies", "m " + n30 + " v 0 0", 0, "name is too long"},
        {"variable movie variable", "VariableMovies", "m g " + n30 + " 0 0", 0, "name is too long"},
        {"variable movie no variable", "VariableMovies", "m g", 0, ""},
        {"text box font", "TextBoxes", "t " + n30 + " 0 0 0 0 0 0 L key", 0, "name is too long"},
        {"variable sprite long group", "VariableSprites", "v " + n30 + " x 0 0", 1, ""},
        {"word of 299", "VariableSprites", "v " + w299 + " x 0 0", 1, ""},
        {"word of 300", "VariableSprites", "v " + w300 + " x 0 0", 0, "field is too long"},
        {"word of 5000", "Buttons", "b spr 4 0 0 snd " + std::string(5000, 'h'), 0, "field is too long"},
        {"word past the fields", "TransparentBoxes", "x 0 0 0 0 0 0 0 0.5 " + w300, 1, ""},
        {"text key of 999", "TextBoxes", "t f 0 0 0 0 0 0 L " + std::string(999, 'k'), 1, ""},
        {"text key of 1000", "TextBoxes", "t f 0 0 0 0 0 0 L " + std::string(1000, 'k'), 0, "field is too long"},
        {"scroll text key of 1000", "ScrollTextBoxes", "t f 0 0 0 0 0 0 L " + std::string(1000, 'k'), 0,
         "field is too long"},
        {"empty line", "VoiceOvers", "", 0, ""},
    };
    for (const auto& c : cases) {
        // The section word picks the record type, and one comparison at most matches. A table row
        // with a section not listed here leaves the pointer null and stops at the assertion below,
        // before Read is called.
        std::unique_ptr<MenuDataRecord> record;
        if (c.section == "Sprites") record = std::make_unique<MenuSpriteRecord>();
        if (c.section == "VariableFrameSprites") record = std::make_unique<MenuVariableFrameSpriteRecord>();
        if (c.section == "VariableSprites") record = std::make_unique<MenuVariableSpriteRecord>();
        if (c.section == "Buttons") record = std::make_unique<MenuButtonRecord>();
        if (c.section == "MenuTextEnteryBoxes") record = std::make_unique<MenuTextEntryBoxRecord>();
        if (c.section == "Movies") record = std::make_unique<MenuMovieRecord>();
        if (c.section == "VariableMovies") record = std::make_unique<MenuVariableMovieRecord>();
        if (c.section == "TextBoxes") record = std::make_unique<MenuTextBoxRecord>();
        if (c.section == "ScrollTextBoxes") record = std::make_unique<MenuScrollTextBoxRecord>();
        if (c.section == "TransparentBoxes") record = std::make_unique<MenuTransparentBoxRecord>();
        if (c.section == "VoiceOvers") record = std::make_unique<MenuVoiceOverRecord>();
        ASSERT_TRUE(record) << c.what;
        // Reset for each row, so a message from the row before cannot pass for this one's.
        const char* error = "stale";
        EXPECT_EQ(record->Read(c.line.c_str(), &error), c.result) << c.what;
        EXPECT_STREQ(error, c.error) << c.what;
    }
}

} // namespace
