/*
 * Checks how a group word and a variable word are turned into a text, a frame number, a sprite, a
 * film or a voice key, and how the menu selections step. The table tests need no game; the others
 * run on a loaded career, set fields of its records and loadouts, and then ask a MenuVariables
 * object. That object keeps the string table it has read, so a test that wants other strings must
 * write the file before the first lookup or make a new object. The last-name depth and the last
 * main menu film are static, hence shared by all such objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "game/tables/StringDataTable.h"
#include "menus/MenuVariables.h"
#include "tests/menus/MissionFixture.h"

namespace {

// The demo's application and career, with a menu string file of the test's own in front of the
// demo's and a menu variables object of its own, so every test reads its strings afresh.
class MenuVariablesTest : public MissionFixture {
protected:
    void SetUp() override
    {
        MissionFixture::SetUp();
        app->mPreferences.Attach(app->mConsole, app->mButtonNames);
        WriteMenuStrings(kMenuStrings);
        // Officer 12 is the player, the number that the roster word "PLAYER" gives. This is the
        // name that replaces <LASTNAME> in menu strings.
        career().mOfficers[12].mLastName = "Petrov";
    }

    void WriteMenuStrings(const std::string& body)
    {
        // Opening the stream empties the old file, and the temporary closes at the end of the
        // statement, so the next reader finds the complete new body.
        std::ofstream(std::filesystem::path(mDir.Path()) / "MenuStrings.dat") << body;
    }

    std::string Text(const char* group, const char* variable) { return vars.GetVariableText(group, variable).Text(); }
    std::string MS(const char* key) { return vars.GetMenuString(key).Text(); }
    // The record is dereferenced without a check, so n must be a number for which the career has a
    // record.
    OfficerRecord& Officer(int n) { return *career().GetOfficerRecord(n); }

    // The first word of a line is the key and the rest of the line is its text, spaces included:
    // "30Mag mags of 30" supplies the end of "4 mags of 30". Many texts differ from their keys, so
    // a test notices when a key is shown in place of its text.
    static inline const std::string kMenuStrings =
        "Strings\n{\nnone x\n"
        "Ofcr Officer\nAR-15 AR-15 rifle\nMP-5 MP-5 gun\nBenelli Benelli shotgun\nMP-5SD MP-5SD gun\n"
        "LastWeapon no weapon\n223cal .223\n9mmHP 9mm HP\n12guage 12 gauge\nLessLethal less lethal\n"
        "9mmFMJ 9mm FMJ\nBREACHING breaching\n30Mag mags of 30\n5Mag mags of 5\n8Mag mags of 8\n"
        "StealthOn stealthy\nStealthOff dynamic\nWhiteBlueEyes blue-eyed\nHispanic hispanic\nBlack black\n"
        "Personality0 calm\nPersonality2 bold\nTextPersonality2 A bold officer.\n"
        "office0 the front door\noffice1 the back door\n"
        "Suspects SUSPECTS\nHostages HOSTAGES\nCivilians CIVILIANS\nOfficers OFFICERS\n"
        "lSHOTSFIRED shots\nlDETAINED detained\nlARRESTED arrested\nlINJURED injured\nlFATALITY dead\n"
        "lSAVED saved\nlRESCUED rescued\nlSECURED secured\nlDOWNED downed\n"
        "CL_Survival Survival\nCL_Force Force\nCL_Respect Respect\nCL_Rescue Rescue\nCL_Success Success\n"
        "CL_Cumulative Total\nPERCENT %\n"
        "twice <LASTNAME> and <LASTNAME>\nlower <lastname> stays\n"
        "VoiceofficeNoun VAN_NOUN\nMainHelloVerb HELLO_VERB\n}\n";

    // GoogleTest builds a new fixture for every test, so the selection indexes, the film state and
    // the string table start afresh here. Only the static members carry over.
    MenuVariables vars;
};

TEST(MenuVariableTable, HoldsNinetyUniqueRowsEndingWithEnd)
{
    // Names are compared in lower case because lookups ignore case: two rows differing only in
    // case could not be told apart.
    std::set<std::string> names;
    for (const MenuVariableRow& row : kMenuVariableRows) {
        std::string lower(row.mName);
        // std::tolower is defined for unsigned char values and EOF only, hence the cast before the
        // call.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(lower).second) << row.mName;
    }
    // The last row doubles as the answer for a word that is not in the table: "NoSuchVariable"
    // below gives the same 46 and 19.
    const MenuVariableRow& last = kMenuVariableRows[kMenuVariableRowCount - 1];
    EXPECT_STREQ(last.mName, "End");
    EXPECT_EQ(last.mFieldId, 46);
    EXPECT_EQ(last.mSubIndex, 19);
}

TEST(MenuVariableTable, RowsGiveFieldIdsAndSubIndexes)
{
    struct Case {
        const char* name;
        int field;
        int subIndex;
    };
    // Several names can share a field and differ in the sub index: FlashBangCount, BEN_PLCount and
    // MP5S_SLCount are all field 36, with 6, 11 and 18. An unknown or empty name also gives 19, so
    // a sub index of 19 does not show that a name was found.
    const Case cases[] = {
        {"Years", 0, 19},          {"medal5", 13, 19},         {"Medal6", 13, 19},
        {"MedalEarned2", 17, 19},  {"Ribbon3", 21, 19},        {"MissionSuccess", 18, 19},
        {"1911_PLCount", 32, 15},  {"1911_SLCount", 33, 16},   {"FlashBangCount", 36, 6},
        {"MP5S_SLCount", 36, 18},  {"BEN_PLCount", 36, 11},    {"ShotsFired", 41, 18},
        {"WeaponSeized", 41, 19},  {"OfficersRescued", 41, 14}, {"TotalSuspectsArrested", 42, 2},
        {"StealthMode", 45, 19},   {"NoSuchVariable", 46, 19}, {"", 46, 19},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindMenuVariable(c.name).mFieldId, c.field) << c.name;
        EXPECT_EQ(MenuVariables::GetVariableSubIndex(c.name), c.subIndex) << c.name;
    }
    EXPECT_EQ(MenuVariables::GetVariableSubIndex(nullptr), 19);
}

TEST(MenuNameTables, WordsGiveTheirNumbers)
{
    // The number is an officer's index in the career, with position3 at 75. "Van" is a group the
    // menus use but names no officer, and the closing "End" must not count as a slot either, so
    // both give -1.
    EXPECT_EQ(FindRosterSlot("position3"), 75);
    EXPECT_EQ(FindRosterSlot("PLAYER"), 12);
    EXPECT_EQ(FindRosterSlot("Leader12"), 18);
    EXPECT_EQ(FindRosterSlot("Van"), -1);
    EXPECT_EQ(FindRosterSlot("Nobody"), -1);
    EXPECT_EQ(FindRosterSlot("End"), -1);
    // These numbers index the control keys of the preferences: the key for Reload is stored at
    // mControlKeys[13].
    EXPECT_EQ(FindKeyCommand("reload"), 13);
    EXPECT_EQ(FindKeyCommand("DecViewSize"), 51);
    EXPECT_EQ(FindKeyCommand("Fire"), -1);
    EXPECT_EQ(FindMenuOption("Dialog"), 5);
    EXPECT_EQ(FindMenuOption("Music"), 4);
    EXPECT_EQ(FindMenuOption("Brightness"), 0);
    // A null option gives 0, not -1 as the two lookups above do for an unknown word. In the same
    // way an unknown option has a text, the screen size, where an unknown command has an empty
    // one.
    EXPECT_EQ(FindMenuOption(nullptr), 0);
}

TEST_F(MenuVariablesTest, SelectionsWrapAtBothEnds)
{
    // A new object starts at the first entry, so one step back must land on the last, and the step
    // forward returns to "Toolkit".
    vars.DecTactical();
    EXPECT_STREQ(vars.GetSelectedTactical().mName, "Optiwand");
    vars.IncTactical();
    EXPECT_STREQ(vars.GetSelectedTactical().mName, "Toolkit");
    vars.mTacticalIndex = 2;
    EXPECT_EQ(vars.GetSelectedTactical().mValue, 7); // CS gas
    vars.DecGear();
    EXPECT_STREQ(vars.GetSelectedGear(), "Belacalava");
    vars.IncGear();
    EXPECT_STREQ(vars.GetSelectedGear(), "Shoes");

    // Stepping the personality writes into the player's own record, not into an index of the menu.
    // The range is 0 to 4: up from 4 gives 0, down from 0 gives 4 again.
    Officer(12).mPersonality = 4;
    vars.IncPerson();
    EXPECT_EQ(Officer(12).mPersonality, 0);
    vars.DecPerson();
    EXPECT_EQ(Officer(12).mPersonality, 4);
    vars.DecPerson();
    EXPECT_EQ(Officer(12).mPersonality, 3);
}

TEST_F(MenuVariablesTest, LastNameTokensAreReplacedTwentyDeep)
{
    EXPECT_EQ(MS("twice"), "Petrov and Petrov");
    EXPECT_EQ(MS("lower"), "<lastname> stays");
    // A missing key is no failure. The text returned names the key, which the voice test uses to
    // see which key was built.
    EXPECT_EQ(MS("missing"), "<string 'missing' not found>");

    std::string many;
    std::string expected;
    // One expansion replaces at most twenty tokens. Of these twenty-five the last five stay as
    // they are, and the text around them is kept.
    for (int i = 0; i < 25; ++i) {
        many += "<LASTNAME>.";
        expected += i < 20 ? "Petrov." : "<LASTNAME>.";
    }
    EXPECT_EQ(vars.ExpandLastName(many.c_str()).Text(), expected);
    // The depth is static, so it has to be back at 0 after each expansion. A count left behind
    // would carry over into the next call.
    EXPECT_EQ(MenuVariables::sLastNameDepth, 0);
    // An inserted name is not searched again.
    career().mOfficers[12].mLastName = "<LASTNAME>";
    EXPECT_STREQ(vars.ExpandLastName("a <LASTNAME> b").Text(), "a <LASTNAME> b");
    EXPECT_STREQ(vars.ExpandLastName("").Text(), "");
    EXPECT_STREQ(vars.ExpandLastName(nullptr).Text(), "");
}

TEST_F(MenuVariablesTest, ServicesOfTheirOwnGroups)
{
    Preferences& prefs = app->mPreferences;
    // A key code of 0 means that no key is bound: the control still has its CommandName, but its
    // KeyName is empty.
    prefs.mControlKeys[3] = 0;
    prefs.mControlKeys[13] = 'R';
    EXPECT_EQ(Text("CommandName", "crouch"), app->mButtonNames->GetEntry(3)->displayName.Text());
    EXPECT_NE(Text("CommandName", "Reload"), Text("CommandName", "Crouch"));
    EXPECT_EQ(Text("KeyName", "Crouch"), "");
    EXPECT_EQ(Text("KeyName", "Reload"), app->mKeyNames->GetEntry('R')->displayName.Text());
    prefs.mWidth = 1024;
    prefs.mHeight = 768;
    prefs.mMusicVolume = 40;
    EXPECT_EQ(Text("Options", "Music"), "40%");
    EXPECT_EQ(Text("Options", "NoSuchOption"), "1024 X 768");
}

TEST_F(MenuVariablesTest, AWordNamingNoControlOrOfficerGivesTheEmptyText)
{
    // Control 0 gets a key on purpose. If the unknown word "Fire" fell back to the first control,
    // the key's name would show up where the empty text is expected.
    app->mPreferences.mControlKeys[0] = 'A';
    const char* officerRows[] = {"Years", "Personality", "FullName", "FirstName", "LastName", "NickName",
                                 "SerialNumber", "Biography", "Medal1", "Medal4", "Ribbon2", "Race",
                                 "Description1", "Description2", "1911_PLCount", "C2Count", "Primary_PLCount"};
    // "Van" is a known group without an officer and "Nobody" is no group at all. Both have to end
    // in the empty text before any record is read.
    for (const char* variable : officerRows) {
        EXPECT_EQ(Text("Van", variable), "") << variable;
        EXPECT_EQ(Text("Nobody", variable), "") << variable;
        EXPECT_EQ(vars.GetVariableFrame("Van", variable), 0) << variable;
    }
    EXPECT_EQ(Text("CommandName", "Fire"), "");
    EXPECT_EQ(Text("KeyName", "Fire"), "");
    EXPECT_EQ(vars.GetVariableFrame("Van", "Health"), 0);
}

TEST_F(MenuVariablesTest, OfficerTextsOfAFakeCareer)
{
    Career& c = career();
    vars.mCurrentOfficer = kRole_Leader;
    OfficerRecord& leader = Officer(kRole_Leader);
    leader.mFirstName = "Ann";
    leader.mLastName = "Lee";
    // Medal names count from 1 and the array from 0, so Medal2 reads mMedals[1]. A count of 0
    // reads "None", while Red1's 3 reads "3".
    leader.mMedals[1] = 0;
    // Medal4, Medal5 and Medal6 all show this one count, as the cases expect "2" for each of them.
    leader.mMedals[3] = 2;
    leader.mRace = 5;
    leader.mPersonality = 2;
    leader.mYears = 13;
    Officer(kRole_Red1).mMedals[1] = 3;
    // The leader and Red1 carry different weapons to show whose loadout is read. With the leader
    // current, "Red1 Primary" still gives the Benelli: the weapon text follows the current
    // officer, not the group. The count in "Red1 M4_PLCount" does come from Red1's own loadout.
    c.mLoadouts[0].mWords[0] = kLoadoutWeapon_Benelli;
    c.mLoadouts[1].mWords[0] = kLoadoutWeapon_MP5;
    c.mLoadouts[1].mWords[4] = 7; // Red1's M4 primary loads
    c.mLoadouts[0].mWords[6] = 5; // the leader's Benelli shells
    c.mEntryPort = 1;
    c.mStealth = 0;

    struct Case {
        const char* group;
        const char* variable;
        std::string text;
    };
    // Group and variable words match in any case. Secondary, Tactical, Gear and MugShot have no
    // text here and give the same fixed sentence as an unknown variable, so that sentence does not
    // prove a misspelt name.
    const Case cases[] = {
        {"Current", "FullName", "Officer Ann Lee"},
        {"current", "YEARS", "13"},
        {"Leader", "Personality", "bold"},
        {"Leader", "Medal2", "None"},
        {"Red1", "Medal2", "3"},
        {"Leader", "Medal4", "2"},
        {"Leader", "Medal5", "2"},
        {"Leader", "Medal6", "2"},
        {"Leader", "Ribbon3", "hispanic"},
        {"Leader", "Race", "hispanic"},
        {"Red1", "Primary", "Benelli shotgun"},
        {"Red1", "Mission", "Benelli shotgun"},
        {"Red1", "Primary_SL", "breaching"},
        {"Red1", "M4_PLCount", "7"},
        {"Leader", "Primary_PLCount", "5"},
        {"Player", "Biography", "A bold officer."},
        {"Leader", "TotalSuspectsArrested", "0"},
        {"Leader", "SuspectsArrested", "0"},
        {"Mission", "EntryPort", "the back door"},
        {"Mission", "StealthMode", "dynamic"},
        {"Leader", "Secondary", "Houston. We have a problem."},
        {"Leader", "Tactical", "Houston. We have a problem."},
        {"Leader", "Gear", "Houston. We have a problem."},
        {"Leader", "MugShot", "Houston. We have a problem."},
        {"Leader", "NoSuchThing", "Houston. We have a problem."},
        {"Leader", "End", "Houston. We have a problem."},
    };
    Officer(12).mPersonality = 2;
    for (const Case& k : cases)
        EXPECT_EQ(Text(k.group, k.variable), k.text) << k.group << " " << k.variable;

    // The weapon decides which word holds the count. The Benelli took its shells from word 6 and
    // showed a bare "5"; the M4 takes word 4 and adds the magazine string, giving "4 mags of 30".
    c.mLoadouts[0].mWords[0] = kLoadoutWeapon_M4;
    c.mLoadouts[0].mWords[4] = 4;
    EXPECT_EQ(Text("Leader", "Primary_PLCount"), "4 mags of 30");
    EXPECT_EQ(Text("Leader", "Primary_PL"), ".223");
    vars.mCurrentOfficer = 12; // no loadout outside the roles
    EXPECT_EQ(Text("Leader", "Primary"), "no weapon");
    // The text service replaces the missing weapon with the LastWeapon string, while the name
    // itself stays empty.
    EXPECT_STREQ(vars.GetCurrentWeaponName(), "");
}

TEST_F(MenuVariablesTest, DebriefTableEndsWithALineBreakAndLeadershipWithout)
{
    const std::string stats = vars.FormatDebriefStats("office").Text();
    // Each heading stands at the start of a line and each count is indented and set off by a tab.
    // A blank line parts the sections, and the last line keeps its break.
    EXPECT_EQ(stats, "SUSPECTS\n     shots\t0\n     detained\t0\n     arrested\t0\n     injured\t0\n     dead\t0\n"
                     "\nHOSTAGES\n     saved\t0\n     rescued\t0\n     injured\t0\n     dead\t0\n"
                     "\nCIVILIANS\n     secured\t0\n     saved\t0\n     injured\t0\n     dead\t0\n"
                     "\nOFFICERS\n     downed\t0\n     rescued\t0\n");
    EXPECT_EQ(Text("office", "MissionReport"), stats);

    const std::string lines = vars.FormatLeadership().Text();
    EXPECT_EQ(lines.back(), '%');
    // Six lines are joined by five breaks: the five ratings and, under the key CL_Cumulative, the
    // total.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 5);
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // beginning of the text without scanning the rest.
    EXPECT_EQ(lines.rfind("Survival\t\t", 0), 0u);
    EXPECT_NE(lines.find("\nTotal\t\t"), std::string::npos);
    EXPECT_EQ(Text("None", "FullLeaderShip"), lines);
}

TEST_F(MenuVariablesTest, MalformedStringFilesGiveTheirFatalOrTheText)
{
    std::string tokens;
    for (int i = 0; i < 250; ++i)
        tokens += "<LASTNAME>";
    WriteMenuStrings("Strings\n{\nnone x\ntokens " + tokens + "\n}\n");
    // The lookup is made for its side effect: the string file is read on a request, and
    // mMenuStrings can be inspected only after that.
    MS("none");
    ASSERT_NE(vars.mMenuStrings, nullptr);
    const std::string stored = vars.mMenuStrings->Get("tokens");
    // The table holds the 2,500 characters with their tokens untouched. Expansion happens when a
    // string is asked for, so the limit of twenty is not a matter of how the file was read.
    ASSERT_EQ(stored, tokens);
    std::string petrovs;
    for (int i = 0; i < 20; ++i)
        petrovs += "Petrov";
    // A token is ten characters long, so twenty replaced tokens use up the first 200 characters
    // and the remaining 230 tokens follow unchanged.
    EXPECT_EQ(MS("tokens"), petrovs + stored.substr(200));

    // A thousand tokens handed in directly.
    std::string thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += "<LASTNAME>";
    // Handed in directly, the 10,000 characters meet no line limit. The same text in a file is the
    // first fatal case below.
    EXPECT_EQ(vars.ExpandLastName(thousand.c_str()).Text(), petrovs + thousand.substr(200));
    EXPECT_EQ(MenuVariables::sLastNameDepth, 0);

    struct Case {
        std::string file;
        std::string fatal;
    };
    // The tokens stand on the fourth line, after the section name, the brace and "none x", which
    // is the line the message has to name.
    const Case cases[] = {
        {"Strings\n{\nnone x\ntokens " + thousand + "\n}\n",
         "Error reading 'MenuStrings.dat', line 4  line too long"},
        {"Nothing\n{\nnone x\n}\n", "Section 'Strings' not found"},
    };
    for (const Case& c : cases) {
        WriteMenuStrings(c.file);
        // A new object is needed for every file, because vars already holds the table it read
        // above. The key asked for does not matter, as the fatal comes from reading the file.
        MenuVariables fresh;
        EXPECT_EQ(CaptureFatal([&] { fresh.GetMenuString("long"); }), c.fatal);
    }

    // A 3,000-character text on a line of its own.
    WriteMenuStrings("Strings\n{\nnone x\nlong " + std::string(3000, 'x') + "\n}\n");
    MenuVariables longer;
    std::string text;
    EXPECT_EQ(CaptureFatal([&] { text = longer.GetMenuString("long").Text(); }), "");
    EXPECT_EQ(text, std::string(3000, 'x'));
}

TEST_F(MenuVariablesTest, MainMenuFilmsNeverRepeatAndNeverStartWithTheFirst)
{
    // The film can differ from visit to visit, so one pass would prove little. Many runs of ten
    // visits each make a repeat likely to show.
    for (int run = 0; run < 50; ++run) {
        // The last film is remembered in a static member. With 0 in it, the first pick must not be
        // MM_ui_anim01.avi.
        MenuVariables::sLastMainMovie = 0;
        std::string last = vars.GetVariableMovie("Main", "Movie").Text();
        EXPECT_NE(last, "MM_ui_anim01.avi");
        for (int visit = 0; visit < 10; ++visit) {
            const std::string next = vars.GetVariableMovie("main", "Movie").Text();
            EXPECT_NE(next, last);
            EXPECT_EQ(next.rfind("MM_ui_anim0", 0), 0u);
            last = next;
        }
    }
    // For these groups the variable word plays no part; the group alone picks the film or "None".
    EXPECT_STREQ(vars.GetVariableMovie("Van", "x").Text(), "PreMovie.avi");
    EXPECT_STREQ(vars.GetVariableMovie("Options", "x").Text(), "None");
}

TEST_F(MenuVariablesTest, WithoutMedalsTheDebriefFilmsEndAtStateThree)
{
    // The second medal's film has to wait for the first: asked for in state 0, it gives "None" and
    // leaves the state alone.
    EXPECT_STREQ(vars.GetVariableMovie("DebriefMain", "MedalEarned2").Text(), "None");
    EXPECT_EQ(vars.mMedalMovieState, 0);
    EXPECT_STREQ(vars.GetVariableMovie("DebriefMain", "MedalEarned1").Text(), "None");
    // With no medal to show, the state goes from 0 straight to 2, past state 1, in which the first
    // film is waited for. The second request then closes the sequence at 3.
    EXPECT_EQ(vars.mMedalMovieState, 2);
    EXPECT_STREQ(vars.GetVariableMovie("DebriefMain", "MedalEarned2").Text(), "None");
    EXPECT_EQ(vars.mMedalMovieState, 3);
    EXPECT_EQ(vars.GetVariableFrame("Leader", "MedalEarned1"), 0);
    EXPECT_EQ(vars.GetVariableFrame("Leader", "MedalEarned2"), 0);

    vars.mMedalMovieState = 1;
    // A film that ends in another group must not move the debriefing on. The group word is matched
    // in any case, as the next call shows, and each finished film then moves the state one step: 1
    // to 2, 2 to 3.
    vars.OnMovieFinished("Main", "MedalEarned1");
    EXPECT_EQ(vars.mMedalMovieState, 1);
    vars.OnMovieFinished("debriefmain", "MedalEarned1");
    EXPECT_EQ(vars.mMedalMovieState, 2);
    vars.OnMovieFinished("DebriefMain", "MedalEarned2");
    EXPECT_EQ(vars.mMedalMovieState, 3);
}

TEST_F(MenuVariablesTest, FramesOfAFakeCareer)
{
    Career& c = career();
    OfficerRecord& red = Officer(kRole_Red1);
    struct Medal {
        int count;
        int frame;
    };
    // Each medal has two frames in the strip, one for a single award and one for two or more. For
    // index 2 they are 2 * 2 + 1 = 5 and 2 * 2 + 2 = 6, so four awards still give 6. No award
    // gives frame 0.
    for (const Medal m : {Medal{0, 0}, Medal{1, 5}, Medal{2, 6}, Medal{4, 6}}) {
        red.mMedals[2] = static_cast<uint8_t>(m.count);
        EXPECT_EQ(vars.GetVariableFrame("Red1", "Medal3"), m.frame) << m.count;
    }
    red.mMedals[3] = 1;
    // Medal6 reads index 3 here as well, so one award gives 2 * 3 + 1 = 7.
    EXPECT_EQ(vars.GetVariableFrame("Red1", "Medal6"), 7);
    red.mYears = 17;
    EXPECT_EQ(vars.GetVariableFrame("Red1", "Ribbon1"), 0);
    EXPECT_EQ(vars.GetVariableFrame("Red1", "Ribbon2"), 1);
    red.mRace = 3;
    EXPECT_EQ(vars.GetVariableFrame("Red1", "Race"), 3);
    c.mLoadouts[1].mWords[0] = kLoadoutWeapon_MP5S;
    EXPECT_EQ(vars.GetVariableFrame("Red1", "Primary"), 3);
    EXPECT_EQ(vars.GetVariableFrame("Red1", "BodyShot"), 3);
    red.mHealth = 99;
    EXPECT_EQ(vars.GetVariableFrame("Red1", "Health"), 1);
    // The two selection indexes are handed through as frame numbers, with no officer needed: "Van"
    // names none.
    vars.mTacticalIndex = 4;
    vars.mGearIndex = 2;
    EXPECT_EQ(vars.GetVariableFrame("Van", "Tactical"), 4);
    EXPECT_EQ(vars.GetVariableFrame("Van", "Gear"), 2);
    EXPECT_EQ(vars.GetVariableFrame("Van", "Alive"), 1);
    EXPECT_EQ(vars.GetVariableFrame("Van", "MissionSuccess"), 0);
    EXPECT_EQ(vars.GetVariableFrame("Van", "Unknown"), 0);
    vars.mMedalMovieState = 1;
    EXPECT_EQ(vars.GetVariableFrame("Leader", "MedalEarned2"), 0);
    EXPECT_EQ(vars.GetVariableFrame("Player", "MedalEarned2"), 0);
}

TEST_F(MenuVariablesTest, VoiceWordsJoinTheirKeys)
{
    // For "Van" the key begins with "Voiceoffice", without the group's name, while "Main" and
    // "Hello" are joined as they stand. The method adds the ending Noun, Verb or Case.
    EXPECT_STREQ(vars.GetVoiceNoun("Van", "Voice").Text(), "VAN_NOUN");
    EXPECT_STREQ(vars.GetVoiceVerb("Main", "Hello").Text(), "HELLO_VERB");
    // No such string is in the file, so the error text shows the complete key that was looked up.
    EXPECT_STREQ(vars.GetVoiceCase("Main", "Hello").Text(), "<string 'MainHelloCase' not found>");
    EXPECT_STREQ(vars.GetVoiceVerb("Van", "Voice").Text(), "<string 'VoiceofficeVerb' not found>");
}

TEST_F(MenuVariablesTest, SpritesNameTheFacesTabsAndStar)
{
    UseDisplay();
    // The return type is spelled out because the two returns have different types, a literal and a
    // char array, and both must become a std::string before the array goes out of scope.
    auto name = [&](ResourceHandle sprite) -> std::string {
        if (!sprite)
            return "(none)";
        char text[64] = "";
        app->GetSpriteName(sprite, text, sizeof text);
        return text;
    };
    career().AssignRole(kRole_Blue1, 74); // position 2's officer takes the Blue1 slot
    // The Position2 cases depend on this role. Without it that tab would have no colour to show,
    // like Position8, which gives no sprite.
    ASSERT_EQ(career().FindRoleOfPosition(74), kRole_Blue1);
    struct Case {
        int current;
        const char* group;
        const char* variable;
        std::string sprite;
    };
    // A highlighted tab means that its officer is the current one. A position with a role keeps a
    // plain tab when another officer is current, but Red1's own tab then has no sprite. Rank
    // depends on the current officer alone, MugShot on the group, and a variable with no sprite of
    // its own falls back to Face20.
    const Case cases[] = {
        {kRole_Red1, "Red1", "SelectStat", "Toptab_Red1_hilite"},
        {kRole_Leader, "Red1", "SelectStat", "(none)"},
        {kRole_Blue1, "Position2", "SelectStat", "Botttab_Blue_hilite"},
        {kRole_Leader, "position2", "SelectStat", "Botttab_Blue"},
        {kRole_Leader, "Position8", "SelectStat", "(none)"},
        {3, "Sergeant3", "SelectStat", "Sq_hilite"},
        {12, "Player", "SelectStat", "Top_gray_hilite"},
        {kRole_Leader, "Van", "Rank", "Star"},
        {kRole_Red1, "Van", "Rank", "(none)"},
        {kRole_Leader, "Current", "MugShot", "face_officer07"},
        {kRole_Red1, "Leader", "MugShot", "face_officer07"},
        {kRole_Leader, "Van", "MugShot", "Face20"},
        {kRole_Leader, "Current", "Primary", "Face20"},
        {kRole_Leader, "Current", "NoSuchThing", "Face20"},
    };
    for (const Case& c : cases) {
        // The same words are asked with different current officers, so this has to be set again
        // for each case.
        vars.mCurrentOfficer = c.current;
        EXPECT_EQ(name(vars.GetVariableSprite(c.group, c.variable)), c.sprite) << c.group << " " << c.variable;
    }
    const std::string van = name(vars.GetVariableSprite("Van", "DayNight"));
    // Which of the two it is depends on the loaded mission's time of day, so either name is
    // accepted.
    EXPECT_TRUE(van == "trov_van_DAY" || van == "trov_van_NIGHT") << van;
    EXPECT_EQ(vars.GetVariableSpriteFrames("Van", "MugShot"), 1);
}

} // namespace
