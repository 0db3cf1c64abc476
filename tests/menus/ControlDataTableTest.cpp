/*
 * Checks how a menu file becomes a tree of screens, pages and sections of records, how a name
 * selects one entry of that tree, and which fatal text a faulty file ends in. After a load no
 * screen is current and the table answers for its list of screens. Once SelectScreen has found a
 * screen or page, the count, index, section and background calls answer for that entry instead.
 * The last group of tests goes through DataTableManager, which hands out one loaded table per
 * file, and then feeds the reader damaged and very large input.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/tables/DataTableManager.h"
#include "menus/ControlDataTable.h"
#include "objects/ClassRegistrations.h"
#include "support/FatalCapture.h"
#include "tests/game/tables/DataFileFixture.h"

namespace {

// A screen list with a background, pages two deep and records in every kind of section.
const char kMenu[] =
    "// lines before the first brace are not read\n"
    "Buttons\n"
    "{\n"
    "MainMenu\n"
    "{\n"
    "  Background\n"
    "  {\n"
    "    main_bg   extra words\n"
    "  }\n"
    "  Buttons of the main menu\n"
    "  {\n"
    "    single  btn_single 4 100 200 Click None Mission\n"
    "    quit    btn_quit   4 100 260 Click None None   Quit\n"
    "  }\n"
    "  TextBoxes\n"
    "  {\n"
    "    title Hel_11pt_Blue 10 20 30 40 0 0 Center   menu_title   text  // a comment\n"
    "  }\n"
    "}\n"
    "Mission\n"
    "{\n"
    "  Mission_Main\n"
    "  {\n"
    "    Element\n"
    "    {\n"
    "      Background\n"
    "      {\n"
    "        element_bg\n"
    "      }\n"
    "      Buttons\n"
    "      {\n"
    "        single btn_single 4 0 0 Click None None\n"
    "      }\n"
    "    }\n"
    "    Sprites\n"
    "    {\n"
    "      logo logo_strip 4 1 1\n"
    "    }\n"
    "  }\n"
    "  Mission_Main\n"
    "  {\n"
    "  }\n"
    "  ButtonsX\n"
    "  {\n"
    "    back btn_back 4 0 0 Click None MainMenu\n"
    "  }\n"
    "  VoiceOvers\n"
    "  {\n"
    "    welcome menu welcome true 100\n"
    "  }\n"
    "}\n"
    "MainMenu\n"
    "{\n"
    "}\n"
    "}\n"
    "after the end: not read {\n";

class ControlDataTableTest : public DataFileFixture {
protected:
    // Loads the text as fileName into the table; the fatal text, or "".
    std::string Load(const std::string& text, const char* fileName = "Menu.dat")
    {
        Write(fileName, text);
        // The check on the result runs only when Load returns; a fatal error is reported through
        // the returned text instead, so callers compare that text with "".
        return CaptureFatal([&] { EXPECT_EQ(mTable.Load(fileName, 0), 1); });
    }

    ControlDataTable mTable;
};

// One screen around a body of lines.
std::string Screen(const std::string& name, const std::string& body) { return name + "\n{\n" + body + "}\n"; }
std::string Menu(const std::string& screens) { return "{\n" + screens + "}\n"; }

TEST_F(ControlDataTableTest, ReadsScreensPagesAndSectionsInFileOrder)
{
    ASSERT_EQ(Load(kMenu), "");
    // Nothing is selected yet, so this counts the screens, including the second MainMenu.
    ASSERT_EQ(mTable.GetCount(), 3);
    EXPECT_STREQ(mTable.GetRecord(0)->mName.Text(), "MainMenu");
    EXPECT_STREQ(mTable.GetRecord(1)->mName.Text(), "Mission");
    EXPECT_TRUE(mTable.GetRecord(2)->IsPage());
    EXPECT_EQ(mTable.GetRecord(3), nullptr);
    EXPECT_EQ(mTable.FindIndex("MISSION"), 1);
    EXPECT_EQ(mTable.FindIndex("mainmenu"), 0); // the earlier of two equal screen names
    EXPECT_EQ(mTable.FindIndex("Element"), -1);
    // Sections belong to an entry, so without a current screen there are none to find, and the
    // background is empty.
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Buttons), -1);
    EXPECT_STREQ(mTable.GetBackground(), "");

    ASSERT_EQ(mTable.SelectScreen("mainmenu"), 1);
    EXPECT_EQ(mTable.GetCurrent(), 0);
    EXPECT_STREQ(mTable.GetBackground(), "main_bg");
    // The count is 3 again for another reason: MainMenu holds two buttons and a text box. Records
    // are numbered through all sections in file order, and SectionEnd is one past the last, so the
    // buttons are 0 and 1 and the text box is 2. A section the screen lacks gives -1 for both
    // ends.
    EXPECT_EQ(mTable.GetCount(), 3);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Buttons), 0);
    EXPECT_EQ(mTable.SectionEnd(kMenuSection_Buttons), 2);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_TextBoxes), 2);
    EXPECT_EQ(mTable.SectionEnd(kMenuSection_TextBoxes), 3);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Pages), -1);
    EXPECT_EQ(mTable.SectionEnd(kMenuSection_Sprites), -1);
    EXPECT_EQ(mTable.FindIndex("QUIT"), 1);

    // The words after Click are the hover target, the click target and the action. This line ends
    // after the second, so its action falls back to "None", while the quit line spells out its
    // own.
    auto* single = dynamic_cast<MenuButtonRecord*>(mTable.GetRecord(0));
    ASSERT_NE(single, nullptr);
    EXPECT_STREQ(single->mSprite.Text(), "btn_single");
    EXPECT_EQ(single->mX, 100);
    EXPECT_EQ(single->mY, 200);
    EXPECT_STREQ(single->mHoverTarget.Text(), "None");
    EXPECT_STREQ(single->mClickTarget.Text(), "Mission");
    EXPECT_STREQ(single->mAction.Text(), "None");
    auto* quit = dynamic_cast<MenuButtonRecord*>(mTable.GetRecord(1));
    ASSERT_NE(quit, nullptr);
    EXPECT_STREQ(quit->mAction.Text(), "Quit");
    // The text key is the rest of the line without its comment and the blanks around it.
    auto* title = dynamic_cast<MenuTextBoxRecord*>(mTable.GetRecord(2));
    ASSERT_NE(title, nullptr);
    // Only the first letter of the word Center is kept.
    EXPECT_EQ(title->mAlignment, 'C');
    EXPECT_STREQ(title->mTextKey.Text(), "menu_title   text");
}

TEST_F(ControlDataTableTest, PagesChainDownToTheOneHoldingTheName)
{
    ASSERT_EQ(Load(kMenu), "");
    // Mission: pages 0 and 1 ("Mission_Main" twice), the "ButtonsX" section is Buttons, not a page.
    ASSERT_EQ(mTable.SelectScreen("Mission"), 1);
    // A screen without a background of its own gives "None", unlike the empty text given when no
    // screen is current.
    EXPECT_STREQ(mTable.GetBackground(), "None");
    // Two pages, one button and one voice-over: pages share the numbering with the records and
    // come first.
    EXPECT_EQ(mTable.GetCount(), 4);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Pages), 0);
    EXPECT_EQ(mTable.SectionEnd(kMenuSection_Pages), 2);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Buttons), 2);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_VoiceOvers), 3);
    // The heading of a section is not a record, so it cannot be found by name, though the button
    // under it can.
    EXPECT_EQ(mTable.FindIndex("buttonsx"), -1);
    EXPECT_EQ(mTable.FindIndex("back"), 2);
    EXPECT_EQ(mTable.FindIndex("mission_main"), 0);
    auto* welcome = dynamic_cast<MenuVoiceOverRecord*>(mTable.GetRecord(3));
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->mStop, 1);

    // Two levels down: the screen is current with a chain of two pages, the deeper one answers.
    mTable.SetCurrent(-1);
    // The search goes down into the pages, so the name of a page inside a page is enough. The
    // screen above it becomes current and each level remembers the page that leads on.
    ASSERT_EQ(mTable.SelectScreen("element"), 1);
    EXPECT_EQ(mTable.GetCurrent(), 1);
    EXPECT_EQ(mTable.GetScreen(1)->mCurrentPage, 0); // the first of the two equal pages
    EXPECT_STREQ(mTable.GetSelectedEntry()->mName.Text(), "Element");
    EXPECT_STREQ(mTable.GetBackground(), "element_bg");
    // Only the button of Element counts here. The logo sprite belongs to the page above, which is
    // why no sprite section is found.
    EXPECT_EQ(mTable.GetCount(), 1);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Buttons), 0);
    EXPECT_EQ(mTable.SectionEnd(kMenuSection_Buttons), 1);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Sprites), -1);

    // The middle page answers once it is selected by its own name.
    ASSERT_EQ(mTable.SelectScreen("Mission_Main"), 1);
    // The chain now ends one level higher, so Element is no longer the entry that answers but a
    // page within it, at index 0, followed by the logo at 1.
    EXPECT_EQ(mTable.GetSelectedEntry(), mTable.GetScreen(1)->GetRecord(0));
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Pages), 0);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Sprites), 1);

    // Selecting the screen clears its chain; an unknown name leaves no screen current.
    ASSERT_EQ(mTable.SelectScreen("Mission"), 1);
    EXPECT_EQ(mTable.GetSelectedEntry(), mTable.GetScreen(1));
    // A failed selection does not keep the previous screen: the table goes back to answering for
    // its three screens.
    EXPECT_EQ(mTable.SelectScreen("nowhere"), 0);
    EXPECT_EQ(mTable.GetCurrent(), -1);
    EXPECT_EQ(mTable.GetCount(), 3);
}

TEST_F(ControlDataTableTest, NamesNeedOnlyBeUniqueWithinTheirEntry)
{
    // The name b1 occurs in screen A and in both pages of B, which is allowed because each is an
    // entry of its own. FindIndex looks only at the selected entry, so b1 is found in P2 but not
    // in B itself, where b2 follows the two pages at index 2.
    const std::string across = Menu(Screen("A", "Buttons\n{\nb1 s 4 0 0 c\n}\n") +
                                    Screen("B", "P1\n{\nButtons\n{\nb1 s 4 0 0 c\n}\n}\n"
                                                "P2\n{\nButtons\n{\nb1 s 4 0 0 c\n}\n}\nButtons\n{\nb2 s 4 0 0 c\n}\n"));
    ASSERT_EQ(Load(across), "");
    ASSERT_EQ(mTable.SelectScreen("P2"), 1);
    EXPECT_EQ(mTable.FindIndex("b1"), 0);
    ASSERT_EQ(mTable.SelectScreen("B"), 1);
    EXPECT_EQ(mTable.FindIndex("b1"), -1);
    EXPECT_EQ(mTable.FindIndex("b2"), 2);
}

TEST_F(ControlDataTableTest, TheMisspelledEntryBoxKeywordIsTheOnlyOne)
{
    // The correct spelling has to come first in the text, because it is read as a page and pages
    // may not follow a section.
    ASSERT_EQ(Load(Menu(Screen("S", "MenuTextEntryBoxes\n{\n}\nMenuTextEnteryBoxes\n{\n"
                                    "e f1 f2 f3 0 0 0 0 0 0 L g v 0 0 0 0 0 0 True\n}\n"))),
              "");
    ASSERT_EQ(mTable.SelectScreen("S"), 1);
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_Pages), 0); // the correct spelling is a page
    EXPECT_EQ(mTable.SectionFirst(kMenuSection_TextEntryBoxes), 1);
    EXPECT_EQ(mTable.SectionEnd(kMenuSection_TextEntryBoxes), 2);
}

TEST_F(ControlDataTableTest, MalformedFilesEndWithTheReadingErrorAtTheFirstFault)
{
    const std::string good = "ok s 4 0 0 c\n";
    // The line in the text is the one being read when the fault shows; for an unclosed block that
    // is the last line of the file. A fault without a reason of its own still ends in the two
    // blanks that would stand before one, so they belong to the expected text.
    const struct {
        const char* what;
        std::string text;
        const char* fatal;
    } cases[] = {
        {"no opening brace", "Main\nButtons\n", "Error reading 'front.dat', line 2  "},
        {"unclosed screen list", "{\nMain\n{\n}\n", "Error reading 'front.dat', line 4  "},
        {"unclosed screen", "{\nMain\n{\nButtons\n{\n}\n", "Error reading 'front.dat', line 6  "},
        {"unclosed section", "{\nMain\n{\nButtons\n{\nb s 4 0 0 c\n", "Error reading 'front.dat', line 6  "},
        {"section closed before it opens", Menu(Screen("Main", "Buttons\n}\n")), "Error reading 'front.dat', line 5  "},
        {"background closed first", Menu(Screen("Main", "Background\n}\n")), "Error reading 'front.dat', line 5  "},
        {"background opened twice", Menu(Screen("Main", "Background\n{\nbg\n{\n}\n")),
         "Error reading 'front.dat', line 7  "},
        {"background name opens", Menu(Screen("Main", "Background\n{\n{\n")), "Error reading 'front.dat', line 6  "},
        {"unclosed background", "{\nMain\n{\nBackground\n{\nbg\n", "Error reading 'front.dat', line 6  "},
        // The first bad record's line and reason, even with good records after it.
        {"bad middle record", Menu(Screen("Main", "Buttons\n{\n" + good + "b " + std::string(30, 's') +
                                                      " 4 0 0 c\nlast s 4 0 0 c\n}\n")),
         "Error reading 'front.dat', line 7  Sprite name is too long"},
        {"bad record without a message", Menu(Screen("Main", "Sprites\n{\nlonely\n" + good + "}\n")),
         "Error reading 'front.dat', line 6  "},
        {"name of 30", Menu(Screen("Main", "Sprites\n{\n" + std::string(30, 'n') + " s 1 0 0\n}\n")),
         "Error reading 'front.dat', line 6  name is too long"},
        {"frames 0", Menu(Screen("Main", "Buttons\n{\nb s 0 0 0 c\n}\n")),
         "Error reading 'front.dat', line 6  frames must be at least 1"},
        {"section repeated", Menu(Screen("Main", "Buttons\n{\n" + good + "}\nSprites\n{\n}\nbuttons again\n{\n}\n")),
         "Error reading 'front.dat', line 11  section repeated"},
        {"empty section repeated", Menu(Screen("Main", "Sprites\n{\n}\nSprites\n{\n}\n")),
         "Error reading 'front.dat', line 7  section repeated"},
        {"page after a section", Menu(Screen("Main", "Sprites\n{\n}\nLate\n{\n}\n")),
         "Error reading 'front.dat', line 7  pages must precede sections"},
        {"screen name over the field limit", Menu(Screen(std::string(300, 'm'), "")),
         "Error reading 'front.dat', line 2  field is too long"},
        {"bad record in a deep page", Menu(Screen("Main", "P\n{\nQ\n{\nSprites\n{\nx\n}\n}\n}\n")),
         "Error reading 'front.dat', line 10  "},
    };
    for (const auto& c : cases) {
        // A new table for each case keeps whatever a failed load left behind out of the next one.
        ControlDataTable table;
        Write("front.dat", c.text);
        EXPECT_EQ(CaptureFatal([&] { table.Load("front.dat", 1); }), c.fatal) << c.what;
    }
}

TEST_F(ControlDataTableTest, ARecordNamedLikeAnEarlierOneOfItsEntryIsFatalNamingTheFile)
{
    // Names are compared without regard to case, and the later record is the one reported, spelled
    // as in the file: B1 after b1. Pages and all sections of an entry share one set of names, so a
    // button may not be called like a page, although two pages may have equal names.
    const struct {
        const char* what;
        std::string body;
        const char* fatal;
    } cases[] = {
        {"two buttons", "Buttons\n{\nb1 s 4 0 0 c\nB1 t 4 0 0 c\n}\n", "File 'front.dat': entry B1 already exists"},
        {"across sections", "Sprites\n{\nb1 s 1 0 0\n}\nButtons\n{\nb1 s 4 0 0 c\n}\n",
         "File 'front.dat': entry b1 already exists"},
        {"a record named like a page", "b1\n{\n}\nButtons\n{\nb1 s 4 0 0 c\n}\n",
         "File 'front.dat': entry b1 already exists"},
    };
    for (const auto& c : cases) {
        ControlDataTable table;
        Write("front.dat", Menu(Screen("Main", c.body)));
        EXPECT_EQ(CaptureFatal([&] { table.Load("front.dat", 1); }), c.fatal) << c.what;
    }
}

TEST_F(ControlDataTableTest, AMissingFileIsTheOpenError)
{
    // A file that cannot be opened has its own text, with no line number and no quotes around the
    // name.
    EXPECT_EQ(CaptureFatal([&] { mTable.Load("absent.dat", 0); }), "Error opening absent.dat");
}

TEST_F(ControlDataTableTest, TheManagerSharesOneLoadedTablePerFile)
{
    // The manager makes the table from the name of its class, so the classes must be registered
    // before the first Get.
    RegisterAllClasses();
    Write("Menu.dat", kMenu);
    DataTableManager tables;
    DataTable* first = tables.Get("controldatatable", "Menu.dat");
    ASSERT_NE(first, nullptr);
    // The class was asked for in lower case, but the table reports its registered spelling.
    EXPECT_STREQ(first->GetClassName(), "ControlDataTable");
    EXPECT_STREQ(first->GetFileName(), "Menu.dat");
    // Case matters in neither the class nor the file name, so this must be the same table and not
    // a second copy.
    EXPECT_EQ(tables.Get("ControlDataTable", "menu.dat"), first);
    auto* menu = dynamic_cast<ControlDataTable*>(first);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetCount(), 3);
    // Get returns plain pointers that do not keep a table alive, so first and menu must not be
    // used after this call.
    tables.Unload("ControlDataTable", "menu.dat");
    EXPECT_EQ(tables.Find("ControlDataTable", "Menu.dat"), nullptr);
    // The next visit reads the file again.
    Write("Menu.dat", Menu(Screen("Only", "")));
    // One screen in place of three shows that the changed file was read and no old table was
    // returned.
    auto* again = dynamic_cast<ControlDataTable*>(tables.Get("ControlDataTable", "Menu.dat"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCount(), 1);
}

// The menus hold their table through a game stop, which empties the manager.
TEST_F(ControlDataTableTest, ASharedTableOutlivesTheManagersRelease)
{
    RegisterAllClasses();
    Write("Menu.dat", kMenu);
    DataTableManager tables;
    // Share gives joint ownership, and the table it returns is the one Get finds, not a private
    // copy.
    std::shared_ptr<DataTable> held = tables.Share("ControlDataTable", "Menu.dat");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(tables.Get("ControlDataTable", "menu.dat"), held.get());
    // The manager forgets the table, but the share held here keeps it alive with its records and
    // file name.
    tables.ReleaseAll();
    EXPECT_EQ(tables.Find("ControlDataTable", "Menu.dat"), nullptr);
    auto* menu = dynamic_cast<ControlDataTable*>(held.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetCount(), 3);
    EXPECT_STREQ(menu->GetFileName(), "Menu.dat");
}

// What a damaged or hostile file holds ends in the reading error, never in a crash or an
// unbounded recursion.
TEST_F(ControlDataTableTest, DamagedFilesEndInTheReadingErrorWithoutACrash)
{
    std::string nested = "{\nS\n{\n";
    for (int i = 0; i < 10000; ++i)
        nested += "P\n{\n";
    std::string binary = "{\nS\n{\nButtons\n{\n";
    // Since 37 is odd, the values run through all 256 bytes before repeating, so 4096 of them hold
    // each byte 16 times, zero bytes and line breaks included.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 37 + 11) & 0xFF);
    const struct {
        const char* what;
        std::string text;
        const char* fatal; // null: any reading error
    } cases[] = {
        {"line of 3000 characters", Menu(Screen("S", "TextBoxes\n{\nt f 0 0 0 0 0 0 L " + std::string(2982, 'k') + "\n}\n")),
         "Error reading 'Menu.dat', line 6  field is too long"},
        // The record takes its five words; the rest past ReadDataLine's 5999 characters is a line of its own.
        {"line of 10000 characters", Menu(Screen("S", "Sprites\n{\ns spr 1 0 0 " + std::string(9988, 'x') + "\n}\n")),
         "Error reading 'Menu.dat', line 7  field is too long"},
        {"word of 5000 characters", Menu(Screen(std::string(5000, 'w'), "")),
         "Error reading 'Menu.dat', line 2  field is too long"},
        {"page name of 5000 characters", Menu(Screen("S", std::string(5000, 'p') + "\n{\n}\n")),
         "Error reading 'Menu.dat', line 4  field is too long"},
        {"10000 nested pages", nested, "Error reading 'Menu.dat', line 68  pages are nested too deeply"},
        {"no closing brace at all", "{\nS\n{\nButtons\n{\nb s 4 0 0 c\n", "Error reading 'Menu.dat', line 6  "},
        {"frames 0", Menu(Screen("S", "Sprites\n{\ns spr 0 0 0\n}\n")),
         "Error reading 'Menu.dat', line 6  frames must be at least 1"},
        {"frames -3", Menu(Screen("S", "VariableFrameSprites\n{\ns spr -3 g v 0 0\n}\n")),
         "Error reading 'Menu.dat', line 6  frames must be at least 1"},
        {"binary bytes", binary, nullptr},
    };
    for (const auto& c : cases) {
        ControlDataTable table;
        Write("Menu.dat", c.text);
        const std::string fatal = CaptureFatal([&] { table.Load("Menu.dat", 1); });
        // Where the faulty line is not fixed in advance, the text need only begin like a reading
        // error; rfind with position 0 matches at the start alone.
        if (c.fatal)
            EXPECT_EQ(fatal, c.fatal) << c.what;
        else
            EXPECT_EQ(fatal.rfind("Error reading 'Menu.dat', line ", 0), 0u) << c.what << ": " << fatal;
    }
}

TEST_F(ControlDataTableTest, TenThousandPagesSideBySideAreRead)
{
    // The limit on pages holds for depth and not for number, so this many on one level must load.
    std::string body;
    for (int i = 0; i < 10000; ++i)
        body += "page" + std::to_string(i) + "\n{\n}\n";
    ASSERT_EQ(Load(Menu(Screen("S", body + "Buttons\n{\nb s 4 0 0 c None page9999\n}\n"))), "");
    // The last page is selected by name, which leaves page index 9999 in the screen.
    ASSERT_EQ(mTable.SelectScreen("page9999"), 1);
    EXPECT_EQ(mTable.GetScreen(0)->mCurrentPage, 9999);
    // Selecting the screen itself drops that page again, so the calls below see the whole of S:
    // pages 0 to 9999, then the button at 10000.
    ASSERT_EQ(mTable.SelectScreen("S"), 1);
    EXPECT_EQ(mTable.SectionEnd(kMenuSection_Pages), 10000);
    EXPECT_EQ(mTable.FindIndex("b"), 10000);
}

} // namespace
