/*
 * Checks that the demo's menu data holds together: its screens and pages, and the strings, fonts,
 * sounds and pictures they name. The fixture scans the demo content directory into its own file
 * manager list, puts that list in the engine's global slot and loads the menu table and the string
 * table through it. Each test then selects a screen or page by name and walks its records section
 * by section, so a selection has to come before a section is read. The font and picture lists are
 * read straight from their text files, not through the file managers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/TextUtils.h"
#include "game/tables/DataTableManager.h"
#include "game/tables/StringDataTable.h"
#include "menus/ControlDataTable.h"
#include "menus/MenuNameTables.h"
#include "tools/lib/MenuArtWriter.h"
#include "objects/ClassRegistrations.h"
#include "support/FatalCapture.h"

namespace {

// The demo's menu files served from the content sources, as the game finds them.
class DemoMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the table manager is asked for tables by class name further down.
        RegisterAllClasses();
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(TROV_SOURCE_DIR "/content/demo", seen, duplicates);
        mFiles.Add(source);
        // The global is about to point at a member of this fixture, which dies with the test, so
        // the old value is kept for TearDown to put back.
        mPrevious = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = &mFiles;
        // CaptureFatal gives the text of a fatal error, so an empty string means both tables
        // loaded. A failed assert in SetUp keeps the test body from running, and the tests can use
        // mMenu without checking it.
        ASSERT_EQ(CaptureFatal([&] {
                      mMenu = static_cast<ControlDataTable*>(mTables.Get(ControlDataTable::kClassName, "Menu.dat"));
                      mStrings = static_cast<StringDataTable*>(mTables.Get("StringDataTable", "MenuStrings.dat"));
                  }),
                  "");
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the tables go while the demo's files are still the global ones.
        // mMenu and mStrings came from mTables and must not be used after this.
        mTables.ReleaseAll();
        EngineGlobals::mFileManagers = mPrevious;
    }

    // The selected entry's records of one section.
    template <class Record>
    std::vector<Record*> Section(MenuSection section)
    {
        std::vector<Record*> records;
        // A section without records has -1 as its first index, so the test on i ends the loop
        // before any record is asked for.
        for (int i = mMenu->SectionFirst(section); i >= 0 && i < mMenu->SectionEnd(section); ++i) {
            // The cast gives null for a record that is not of the class the caller expects in this
            // section, and the check below then reports its index.
            records.push_back(dynamic_cast<Record*>(mMenu->GetRecord(i)));
            EXPECT_NE(records.back(), nullptr) << i;
        }
        return records;
    }

    // Declared before mTables, so it is destroyed after it.
    FileManagerList mFiles;
    FileManagerList* mPrevious = nullptr;
    DataTableManager mTables;
    // Both tables are borrowed from mTables and stay valid until ReleaseAll.
    ControlDataTable* mMenu = nullptr;
    StringDataTable* mStrings = nullptr;
};

TEST_F(DemoMenu, MainMenuHasItsBackgroundTitleAndThreeButtons)
{
    ASSERT_EQ(mMenu->GetScreenCount(), 5);
    EXPECT_STREQ(mMenu->GetScreen(0)->mName.Text(), "MainMenu"); // the controller opens the first screen
    // The background and the sections read below are those of the selected entry; 1 means the name
    // was found.
    ASSERT_EQ(mMenu->SelectScreen("MainMenu"), 1);
    EXPECT_STREQ(mMenu->GetBackground(), "menu_main_bg");
    const auto texts = Section<MenuTextBoxRecord>(kMenuSection_TextBoxes);
    ASSERT_FALSE(texts.empty());
    EXPECT_STREQ(texts[0]->mName.Text(), "title");
    const auto buttons = Section<MenuButtonRecord>(kMenuSection_Buttons);
    // An assert, because the loop below indexes names by button and names has just three entries.
    ASSERT_EQ(buttons.size(), 3u);
    const char* names[] = {"single", "options", "quit"};
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_STREQ(buttons[i]->mName.Text(), names[i]);
    EXPECT_STREQ(buttons[0]->mClickTarget.Text(), "Mission");
}

TEST_F(DemoMenu, EachScreenHasItsPagesFirst)
{
    // The pages of each screen in the order its records must have them; the main menu has none.
    const struct {
        const char* screen;
        std::vector<std::string> pages;
    } cases[] = {
        {"MainMenu", {}},
        {"Mission", {"Mission_Main", "ElementMain"}},
        {"Debrief", {"DebriefMain"}},
        {"Options", {"OptionsMain"}},
        {"Personal", {"PIMain"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(mMenu->SelectScreen(c.screen), 1) << c.screen;
        // Wrapped in std::string to compare the characters; two plain char pointers would compare
        // as addresses.
        EXPECT_NE(std::string(mMenu->GetBackground()), "None") << c.screen;
        const int first = mMenu->SectionFirst(kMenuSection_Pages);
        const int end = mMenu->SectionEnd(kMenuSection_Pages);
        // Pages must start at record 0, or at -1 where there are none.
        EXPECT_EQ(first, c.pages.empty() ? -1 : 0) << c.screen;
        // For Mission this is 2 - 0 = 2. For MainMenu the first index is -1, so the end has to be
        // -1 as well to give 0.
        ASSERT_EQ(end - first, static_cast<int>(c.pages.size())) << c.screen;
        // As the pages start at record 0, i is both the record index and the place in the expected
        // list.
        for (int i = first; i >= 0 && i < end; ++i)
            EXPECT_STREQ(mMenu->GetRecord(i)->mName.Text(), c.pages[static_cast<size_t>(i)].c_str()) << c.screen;
    }
}

// Every text key is a menu string, every font one the program draws, every click sound one the
// demo has, every target a screen or a page of the button's own screen.
TEST_F(DemoMenu, EveryNameItUsesExists)
{
    std::set<std::string> fonts;
    std::ifstream fontList(TROV_SOURCE_DIR "/content/demo/fonts.txt");
    // Searching backwards from position 0 can only match at the start of the line, so this drops
    // comment lines and keeps a name with slashes further in.
    for (std::string line; std::getline(fontList, line);)
        if (!line.empty() && line.rfind("//", 0) != 0)
            fonts.insert(line);
    ASSERT_NE(mStrings, nullptr);
    int index = -1;
    // Get reports the entry's index through its second argument. As index 0 belongs to the dummy,
    // the checks below accept only an index above 0 as a real string.
    mStrings->Get("none", &index);
    EXPECT_EQ(index, 0); // the dummy first entry
    // All screen names are gathered before any button is looked at, since a button may lead to a
    // screen that comes later in the table.
    std::vector<std::string> screens;
    for (int s = 0; s < mMenu->GetScreenCount(); ++s)
        screens.push_back(mMenu->GetScreen(s)->mName.Text());
    for (int s = 0; s < mMenu->GetScreenCount(); ++s) {
        const std::string screen = mMenu->GetScreen(s)->mName.Text();
        std::vector<std::string> pages;
        for (int p = 0; p < mMenu->GetScreen(s)->GetCount(); ++p)
            if (mMenu->GetScreen(s)->GetRecord(p)->IsPage())
                pages.push_back(mMenu->GetScreen(s)->GetRecord(p)->mName.Text());
        // Made anew for each screen, so the pages of one screen never count as targets for the
        // buttons of another.
        std::vector<std::string> targets = screens;
        targets.insert(targets.end(), pages.begin(), pages.end());
        // The screen and each of its pages are selected in turn, because each has sections of its
        // own.
        std::vector<std::string> entries = pages;
        entries.insert(entries.begin(), screen);
        for (const std::string& entry : entries) {
            // Drops the selection left by the previous entry, so that each lookup starts from the
            // same state.
            mMenu->SetCurrent(-1);
            ASSERT_EQ(mMenu->SelectScreen(entry.c_str()), 1) << entry;
            // Both sections hold the same record type. Only the font is checked here; the keys
            // that variables compose have their own test below.
            for (auto section : {kMenuSection_VariableTextBoxes, kMenuSection_VariableScrollTextBoxes})
                for (MenuVariableTextBoxRecord* text : Section<MenuVariableTextBoxRecord>(section))
                    EXPECT_EQ(fonts.count(text->mFont.Text()), 1u) << entry << " " << text->mFont.Text();
            for (MenuTextBoxRecord* text : Section<MenuTextBoxRecord>(kMenuSection_TextBoxes)) {
                mStrings->Get(text->mTextKey.Text(), &index);
                EXPECT_GT(index, 0) << entry << " " << text->mTextKey.Text();
                EXPECT_EQ(fonts.count(text->mFont.Text()), 1u) << entry << " " << text->mFont.Text();
            }
            for (MenuButtonRecord* button : Section<MenuButtonRecord>(kMenuSection_Buttons)) {
                // The record gives the sound's name without its extension, and the file is looked
                // for in the demo's data directory, not in the content sources.
                EXPECT_TRUE(std::filesystem::exists(std::string(TROV_DEMO_DIR "/data/") + button->mClickSound.Text() + ".wav"))
                    << entry << " " << button->mClickSound.Text();
                // Both targets follow the same rule, and "None" in any case stands for no target.
                for (const String* target : {&button->mClickTarget, &button->mHoverTarget}) {
                    if (target->EqualsNoCase("None"))
                        continue;
                    // Names are compared without case, so a target may be spelled with other
                    // capitals than the screen it leads to.
                    bool named = false;
                    for (const std::string& name : targets)
                        named = named || StrEqualNoCase(name.c_str(), target->Text());
                    EXPECT_TRUE(named) << entry << " " << button->mName.Text() << " " << target->Text();
                }
            }
        }
    }
}

// Every picture the menus name is one that makemenuart draws, a button strip with the frame count
// its button gives.
TEST_F(DemoMenu, EveryPictureIsDrawnWithItsFrameCount)
{
    std::map<std::string, int> strips;
    std::set<std::string> backgrounds;
    std::ifstream art(TROV_SOURCE_DIR "/content/demo/menuart.txt");
    for (std::string line; std::getline(art, line);) {
        std::istringstream words(line);
        std::string kind, name;
        int width = 0, height = 0, frames = 0;
        // A line reads as kind, name, width and height, and a strip has its frame count after
        // them. Lines of another kind are passed over, and a strip without a readable count is not
        // entered, so a button that names it fails below.
        words >> kind >> name >> width >> height;
        if (kind == "background")
            backgrounds.insert(name);
        if (kind == "strip" && words >> frames)
            strips[name] = frames;
    }
    // A list that cannot be opened simply reads as no lines; this reports it once, before the
    // buttons are looked at.
    ASSERT_FALSE(strips.empty());
    for (int s = 0; s < mMenu->GetScreenCount(); ++s) {
        const char* screen = mMenu->GetScreen(s)->mName.Text();
        mMenu->SetCurrent(-1);
        ASSERT_EQ(mMenu->SelectScreen(screen), 1);
        EXPECT_EQ(backgrounds.count(mMenu->GetBackground()), 1u) << screen << " " << mMenu->GetBackground();
        for (MenuButtonRecord* button : Section<MenuButtonRecord>(kMenuSection_Buttons)) {
            // The name is checked before it is used as a key, because indexing the map with an
            // unknown name would add it with a count of 0.
            ASSERT_EQ(strips.count(button->mSprite.Text()), 1u) << screen << " " << button->mSprite.Text();
            EXPECT_EQ(strips[button->mSprite.Text()], button->mFrames) << screen << " " << button->mSprite.Text();
        }
    }
}

// The keys the menu variables compose are all in the demo's menu strings.
TEST_F(DemoMenu, EveryKeyTheVariablesComposeIsAMenuString)
{
    // The fixed keys; the names of races and personalities are added from the program's own
    // tables, so a name added there is checked without a change here.
    std::vector<std::string> keys = {"Ofcr", "AR-15", "MP-5", "Benelli", "MP-5SD", "LastWeapon", "223cal", "9mmHP",
                                     "12guage", "LessLethal", "9mmFMJ", "BREACHING", "30Mag", "5Mag", "8Mag",
                                     "StealthOn", "StealthOff", "office0", "office1", "Suspects", "Hostages",
                                     "Civilians", "Officers", "lSHOTSFIRED", "lDETAINED", "lARRESTED", "lINJURED",
                                     "lFATALITY", "lSAVED", "lRESCUED", "lSECURED", "lDOWNED", "CL_Survival",
                                     "CL_Force", "CL_Respect", "CL_Rescue", "CL_Success", "CL_Cumulative", "PERCENT"};
    for (const char* race : kMenuRaceNames)
        keys.push_back(race);
    for (const char* personality : kMenuPersonalityNames) {
        keys.push_back(personality);
        // A personality needs two strings, its name and the name with "Text" in front;
        // LastPersonality needs only the first.
        if (std::string(personality) != "LastPersonality")
            keys.push_back(std::string("Text") + personality);
    }
    for (const std::string& key : keys) {
        // Set to 0 for each key, so that a key for which Get wrote nothing would fail too instead
        // of passing on the previous index.
        int index = 0;
        mStrings->Get(key.c_str(), &index);
        EXPECT_GT(index, 0) << key;
    }
}

// The pictures the variables name and the strips of the variable frame sprites, pages included,
// are all drawn by makemenuart, the strips with the frame counts the records give.
TEST_F(DemoMenu, EveryVariablePictureIsDrawn)
{
    std::ifstream art(TROV_SOURCE_DIR "/content/demo/menuart.txt");
    std::string error;
    std::map<std::string, int> pictures;
    // The same reader that belongs to the art tool parses the list, and any trouble it meets comes
    // back in error, which is checked right after the loop.
    for (const menu_art::Item& item : menu_art::ReadList(art, &error))
        pictures[item.name] = item.frames;
    ASSERT_EQ(error, "");
    std::vector<std::string> names = {"Face20", "Star", "Scroll_arrow_up", "Scroll_arrow_down", "Toptab_Red1_hilite",
                                      "Toptab_Red2_hilite", "Toptab_Blue1_hilite", "Toptab_Blue2_hilite", "Sq_hilite",
                                      "Top_gray_hilite", "Botttab_Red", "Botttab_Red_hilite", "Botttab_Blue",
                                      "Botttab_Blue_hilite"};
    // The number is padded to two digits, so the names run from face_officer01 to face_officer66.
    for (int n = 1; n <= 66; ++n) {
        char face[32];
        std::snprintf(face, sizeof face, "face_officer%02d", n);
        names.push_back(face);
    }
    for (const std::string& name : names)
        EXPECT_EQ(pictures.count(name), 1u) << name;
    // No record is read for the arrows here, so their frame count is spelled out.
    EXPECT_EQ(pictures["Scroll_arrow_up"], 3);
    EXPECT_EQ(pictures["Scroll_arrow_down"], 3);

    for (int s = 0; s < mMenu->GetScreenCount(); ++s) {
        // Pages are entries of their own, so a screen's variable sprites are only complete when
        // its pages are selected too.
        std::vector<std::string> entries = {mMenu->GetScreen(s)->mName.Text()};
        for (int p = 0; p < mMenu->GetScreen(s)->GetCount(); ++p)
            if (mMenu->GetScreen(s)->GetRecord(p)->IsPage())
                entries.push_back(mMenu->GetScreen(s)->GetRecord(p)->mName.Text());
        for (const std::string& entry : entries) {
            mMenu->SetCurrent(-1);
            ASSERT_EQ(mMenu->SelectScreen(entry.c_str()), 1) << entry;
            for (auto* sprite : Section<MenuVariableFrameSpriteRecord>(kMenuSection_VariableFrameSprites)) {
                // Asserted first, because looking up an unknown name in the map would insert it
                // with 0 frames.
                ASSERT_EQ(pictures.count(sprite->mSprite.Text()), 1u) << entry << " " << sprite->mSprite.Text();
                EXPECT_EQ(pictures[sprite->mSprite.Text()], sprite->mFrames) << entry << " " << sprite->mSprite.Text();
            }
        }
    }
}

} // namespace
