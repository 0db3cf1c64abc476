/*
 * Checks the reading of dialog exports: page headers, messages made of a header, a verb and
 * numbered lines with their sounds, and references from one message to another. The tests load
 * text through the fixture and compare either the fatal text or the resulting messages. Sounds are
 * compared as handles of the fake resource provider, which gives one name the same handle each
 * time.
 */
#include <gtest/gtest.h>

#include "game/tables/DialogDataTable.h"
#include "tests/game/tables/GameTableFixture.h"

namespace {

class DialogTable : public GameTableFixture {
protected:
    // The file name is fixed because the expected fatal texts contain it.
    std::string Load(DialogDataTable& dialog, const std::string& text) { return LoadText(dialog, text, "Dialog.dat"); }
};

const std::string kPageHeader = "KOL Message Editor   export\nProject\n-----\n";

TEST_F(DialogTable, ExportsAndTheirFatalLines)
{
    const std::string message = "DOOR  OPEN\n  SAY\n   1 RED_TEAM  Door open.\n   A 1001\n";
    struct Case {
        const char* name;
        std::string text;
        std::string fatal;
    };
    const Case cases[] = {
        {"page headers only", kPageHeader + "\f\nx\ny\n", ""},
        {"one message", kPageHeader + message, ""},
        {"header with one word", kPageHeader + "DOOR\n  SAY\n", "Error reading 'Dialog.dat', line 4 "},
        {"line before the verb", kPageHeader + "DOOR OPEN\n   1 LT  Go.\n", "Error reading 'Dialog.dat', line 5 "},
        {"no sound line", kPageHeader + "DOOR OPEN\n  SAY\n   1 LT  Go.\n\nNEXT ONE\n",
         "Error reading 'Dialog.dat', line 8 "},
        {"reference without bracket", kPageHeader + message + std::string(16, ' ') + "[A B C\n",
         "Error reading 'Dialog.dat', line 8 "},
        {"number 0 ends the file", message + "   0 LT  ignored\nnot read at all\n", ""},
        {"number 22 ends the file", message + "   22 LT  ignored\n", ""},
    };
    for (const Case& c : cases) {
        DialogDataTable dialog;
        EXPECT_EQ(Load(dialog, c.text), c.fatal) << c.name;
    }
}

TEST_F(DialogTable, MessagesLinesAndReferences)
{
    DialogDataTable dialog;
    ASSERT_EQ(Load(dialog, kPageHeader +
                               "DOOR  OPEN  extra words\n  SAY\n"
                               "   2 PLAYER  Before any line 1.\n   A 0900\n"
                               "   1 red_team    Both [S] and [A] here.   \n   A.1001\n"
                               "   2 Dispatcher  Copy.\n   A 1002\n" +
                               std::string(16, ' ') + "[GATE SHUT NOW]\n"
                               "   3 KESSLER     Who's there?\n   A 1003\n" +
                               std::string(16, ' ') + "[NO SUCH MESSAGE]\n"
                               "GATE NOW\n  SHUT\n   1 LT  Closing.\n   A 2001\n"),
              "");
    DialogMessage* fallback = dialog.Lookup("x", "y", "z");
    EXPECT_STREQ(fallback->key.Text(), "default.default.default");
    ASSERT_EQ(fallback->lines.size(), 2u);
    EXPECT_STREQ(fallback->lines[0]->soundName.Text(), "default");
    EXPECT_STREQ(fallback->lines[1]->talker.Text(), "PLAYER");

    // The key order is first header word, verb, second header word, so "DOOR OPEN" with the verb
    // "SAY" is asked for as door, say, open. Further header words are ignored.
    DialogMessage* door = dialog.Lookup("door", "say", "open");
    ASSERT_EQ(door->lines.size(), 3u);
    const DialogLine& first = *door->lines[0];
    EXPECT_EQ(first.talkerClass, kDialogTalker_Team);
    EXPECT_EQ(first.marker, 1);
    // The blanks around the text are trimmed while the bracketed marks stay in it.
    EXPECT_STREQ(first.text.Text(), "Both [S] and [A] here.");
    EXPECT_STREQ(first.soundName.Text(), "A1001");
    EXPECT_EQ(door->lines[1]->talkerClass, kDialogTalker_Command);
    EXPECT_EQ(door->lines[2]->talkerClass, kDialogTalker_Other);
    // A reference takes the sound of the first line of the message it names, or of the default.
    EXPECT_EQ(door->lines[1]->soundData, mResources.Handle("A2001"));
    EXPECT_EQ(door->lines[2]->soundData, mResources.Handle("default"));
}

// The expression a face shows while the line plays, from "[E1]" or "[E2]" in the text.
TEST_F(DialogTable, TheExpressionOfALineComesFromItsText)
{
    // "[E1]" wins over "[E2]" wherever it stands, the letter case matters, and other numbers count
    // as no expression.
    const struct {
        const char* text;
        int expression;
    } cases[] = {
        {"Plain.", 0}, {"Angry [E1]", 1}, {"[E2] Scared", 2}, {"Both [E2] [E1]", 1}, {"[E3] none", 0}, {"[e1]", 0},
    };
    for (const auto& c : cases) {
        DialogDataTable dialog;
        ASSERT_EQ(Load(dialog, std::string("DOOR OPEN\n  SAY\n   1 LT  ") + c.text + "\n   A 1001\n"), "");
        EXPECT_EQ(dialog.Lookup("door", "say", "open")->lines[0]->expression, c.expression) << c.text;
    }
}

// A message replaced later in the file takes its lines with it; references made from those lines
// are dropped, and the sound of a reference made from the replacing message still resolves.
TEST_F(DialogTable, ReferencesFromAReplacedMessageAreDropped)
{
    DialogDataTable dialog;
    ASSERT_EQ(Load(dialog, "DOOR OPEN\n  SAY\n   1 LT  Old.\n   A 1001\n" + std::string(16, ' ') +
                               "[GATE SHUT NOW]\n"
                               "GATE NOW\n  SHUT\n   1 LT  Closing.\n   A 2001\n"
                               "door open\n  say\n   1 LT  New.\n   A 3001\n" +
                               std::string(16, ' ') + "[GATE SHUT NOW]\n"),
              "");
    // The default message, DOOR and GATE; the second "door open" replaced the first despite its
    // case.
    EXPECT_EQ(dialog.Count(), 3);
    DialogMessage* door = dialog.Lookup("DOOR", "SAY", "OPEN");
    ASSERT_EQ(door->lines.size(), 1u);
    EXPECT_STREQ(door->lines[0]->text.Text(), "New.");
    EXPECT_EQ(door->lines[0]->soundData, mResources.Handle("A2001"));
}

TEST_F(DialogTable, LockedMessagesReleaseTheirSounds)
{
    {
        // The inner scope ends the table's life before the recorded calls are compared.
        DialogDataTable dialog;
        ASSERT_EQ(Load(dialog, "A B\n  C\n   1 LT  x\n   A 1\n   2 LT  y\n   A 2\n"), "");
        DialogMessage* message = dialog.Lookup("A", "C", "B");
        message->locked = 1;
        message->ReleaseSounds();
        message->ReleaseSounds();
        // Set again so that destroying the table has something to release. The four unlocks
        // expected are one pair from the first ReleaseSounds and one from the destruction; the
        // second ReleaseSounds adds none.
        message->locked = 1;
    }
    EXPECT_EQ(mResources.calls,
              (std::vector<std::string>{"unlocksound A1", "unlocksound A2", "unlocksound A1", "unlocksound A2"}));
}

} // namespace
