// The menus' action handler on the demo's application, career and preferences: what each (context,
// action) pair changes and which messages it posts back to the controller, the answers of its
// prompts, the mission start and the screens it opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/UIEvent.h"
#include "engine/UIObject.h"
#include "game/tables/StringDataTable.h"
#include "menus/Career.h"
#include "menus/MenuActionHandler.h"
#include "menus/MenuController.h"
#include "menus/MenuMessage.h"
#include "menus/MenuScreen.h"
#include "menus/MenuTextEntryBox.h"
#include "menus/MenuVariables.h"
#include "support/DirectorySource.h"
#include "tests/menus/PostedLog.h"
#include "support/TempDir.h"
#include "tests/game/GameAppFixture.h"
#include "ui/CreditsScreen.h"
#include "ui/PromptScreen.h"
#include "ui/SaveCareerPrompt.h"

namespace {

// Runs the handler inside the game application with a PostedLog in the controller's place. A test
// sends a context and an action, and then looks at the replies in the log or at the state of the
// career, the preferences or the screen stack.
class MenuActionHandlerTest : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        // Both register with the registry, which the first set-up makes.
        logOwner = std::make_unique<PostedLog>();
        handlerOwner = std::make_unique<MenuActionHandler>();
        // Prompts and menus are pictures of the 800 x 600 display.
        EngineGlobals::mClientWidth = 800;
        EngineGlobals::mClientHeight = 600;
        UseDisplay();
        app->mPreferences.Attach(app->mConsole, app->mButtonNames);
        career().InitMission();
        // The menu variables are global, so each test puts the officer and both indices back to a
        // known start.
        gMenuVariables.mCurrentOfficer = kRole_Leader;
        gMenuVariables.mTacticalIndex = 0;
        gMenuVariables.mGearIndex = 0;
    }
    void TearDown() override
    {
        // Strings a test loaded over the demo's are forgotten.
        delete gMenuVariables.mMenuStrings;
        // Set to null so that nobody keeps the deleted table and the next test starts without one.
        gMenuVariables.mMenuStrings = nullptr;
        // Both are registered with the registry, so they go before the base fixture is torn down.
        handlerOwner.reset();
        logOwner.reset();
        GameAppFixture::TearDown();
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }

    Career& career() { return *app->mCareer; }
    // PostMessage only queues; no receiver sees a message until this runs.
    void Deliver() { EngineGlobals::mObjectRegistry->DispatchMessages(); }

    // Posts {context, action} as a button does (its controller the log) and delivers the frame.
    std::string Send(const char* context, const char* action, int code = 0)
    {
        // Emptied first, so the returned text holds only the replies to this one message.
        Log().lines.clear();
        // The address of the log travels as an integer. It is cast to UIObject first, because the
        // receiver can only turn the integer back into the type it was made from, and a base may
        // lie at another address than the whole object.
        auto* message = new MenuMessage(context, action, MenuMessage::kType_GoTo,
                                        reinterpret_cast<intptr_t>(static_cast<UIObject*>(&Log())), 1);
        // The code goes into the event and not into the message; the key capture case uses it to
        // pass the key.
        EngineGlobals::mObjectRegistry->PostMessage(
            new UIEvent(Handler(), code, message, MenuMessage::kPayloadSize, 0));
        Deliver();
        return Log().Joined();
    }

    template <typename Screen>
    Screen* Top()
    {
        // Null when the top screen is of another class, which the tests read as "not opened".
        return dynamic_cast<Screen*>(app->mScreenStack->GetTop());
    }

    // Held by pointer because they can only be made after the base set-up; Log and Handler are
    // therefore valid only between SetUp and TearDown.
    std::unique_ptr<PostedLog> logOwner;
    std::unique_ptr<MenuActionHandler> handlerOwner;
    PostedLog& Log() { return *logOwner; }
    MenuActionHandler& Handler() { return *handlerOwner; }
};

TEST_F(MenuActionHandlerTest, EachRuleRepliesAndPostsItsMessagesByContextAndAction)
{
    // Asked of the variables rather than spelled out, while the leader set by SetUp is still
    // current.
    const std::string leaderWeapon = gMenuVariables.GetCurrentWeaponName();
    // The expected text lists the messages in the order they were posted, with " | " between them.
    struct Case {
        const char* context;
        const char* action;
        std::string posted;
    };
    // Each reply ends with message 5 naming the context, even for a context or action no rule
    // knows; only the context None posts nothing to the log. The rows run on one fixture without a
    // reset, so a change such as the step to Handcuffs stays in force for the rows after it.
    const Case cases[] = {
        {"MainMenu", "Show", "10:MainMenu:Heat_Cue | 5:None:MainMenu"},
        {"mainmenu", "Nothing", "5:None:mainmenu"},
        {"Mission_Main", "Show", "4:None:Mission_Main@6!2 | 10:Mission_Main:Heat_Cue | 5:None:Mission_Main"},
        {"ElementMain", "Show", "1:ElementMain:BioText | 10:ElementMain:Heat_Cue | 5:None:ElementMain"},
        {"WeaponMain", "Show", "1:WeaponMain:" + leaderWeapon + " | 5:None:WeaponMain"},
        {"CareerWeaponMain", "Secondary", "1:CareerWeaponMain:1911 | 5:None:CareerWeaponMain"},
        {"Flashbang", "IncTactical", "1:Flashbang:Handcuffs | 5:None:Flashbang"},
        {"Shoes", "IncGear", "1:Shoes:Helmet | 5:None:Shoes"},
        {"Shoes", "Other", "5:None:Shoes"},
        {"DebriefMain", "Show", "10:DebriefMain:Heat_Cue | 5:None:DebriefMain"},
        // The career's own debriefings come before the "Career" prefix of the options.
        {"CareerDebrief", "Show", "10:CareerDebrief:Heat_Cue | 5:None:CareerDebrief"},
        {"CareerDebriefMain", "SaveMission", "1:CareerDebriefMain:CareerMission | 5:None:CareerDebriefMain"},
        {"PIMain", "Show", "14:None:PIMain@52 | 5:None:PIMain"},
        {"ConfirmMain", "Show", "9:None:ConfirmMain | 5:None:ConfirmMain"},
        {"EducationMain", "Show", "1:EducationMain:DPlatoonHistoryText | 5:None:EducationMain"},
        {"VanMain", "Show", "5:None:VanMain"},
        {"Somewhere", "Else", "5:None:Somewhere"},
        {"None", "GoMain", ""},
    };
    for (const Case& c : cases) {
        // Adds the pair to any failure message, since all rows fail at the same line.
        SCOPED_TRACE(std::string(c.context) + " " + c.action);
        EXPECT_EQ(Send(c.context, c.action), c.posted);
    }
}

TEST_F(MenuActionHandlerTest, EffectsOnTheCareerVariablesAndPreferences)
{
    Preferences& prefs = app->mPreferences;
    // Takes the copy of the roles that the first case makes before its message and compares with
    // afterwards.
    int roles[kRoleCount] = {};
    // For each case, before runs after the common reset, then the message is sent and delivered,
    // and holds looks at the result.
    struct Case {
        const char* name;
        std::function<void()> before;
        const char* context;
        const char* action;
        int code;
        std::function<bool()> holds;
    };
    // The lambdas refer to roles and prefs of this test. The AdvantageMenu pair marks the edge of
    // the prefix: one more text after it still matches, one letter fewer does not. The
    // ResetCurrent case sends SetCurrent from its before step, and as each Send empties the log,
    // its check sees only the replies to the second message.
    const Case cases[] = {
        {"Position3 with the leader current changes no role", [&] { std::copy_n(career().mRoles, kRoleCount, roles); },
         "ElementMain", "Position3", 0, [&] { return std::equal(roles, roles + kRoleCount, career().mRoles); }},
        {"Position3 gives the current role that position", [] { gMenuVariables.mCurrentOfficer = kRole_Red1; },
         "ElementMain", "Position3", 0, [&] { return career().FindRoleOfPosition(75) == kRole_Red1; }},
        {"a role button makes it current", [] {}, "ElementMain", "Blue1", 0,
         [] { return gMenuVariables.mCurrentOfficer == kRole_Blue1; }},
        {"PIMain Show makes the player current", [] {}, "PIMain", "Show", 0,
         [] { return gMenuVariables.mCurrentOfficer == 12; }},
        {"Sergeant4 is current and the squad's sergeant", [] {}, "SquadMain", "Sergeant4", 0,
         [&] { return gMenuVariables.mCurrentOfficer == 4 && career().mSergeant == 4; }},
        {"an options context steps the sound down", [] {}, "OptionsMain", "DecSound", 0,
         [&] { return prefs.mSoundVolume < 100; }},
        {"any Career context is an options screen", [] {}, "CareerOptions", "DecMusic", 0,
         [&] { return prefs.mMusicVolume < 100; }},
        {"an action the option table lacks changes no option", [] {}, "OptionsMain", "Whatever", 0,
         [&] { return prefs.mSoundVolume == 100 && prefs.mWidth == Preferences::kDefaultWidth; }},
        {"AdvantageMenu and more toggles the stealth", [] {}, "AdvantageMenu_Van", "ToggleStealth", 0,
         [&] { return career().mStealth == 0; }},
        {"a context shorter than AdvantageMenu does not", [] {}, "AdvantageMen", "ToggleStealth", 0,
         [&] { return career().mStealth == 1; }},
        {"a committed last name is the player's", [] {}, "LastName", "Kowalski", 0,
         [&] { return std::string(career().GetOfficerLastName(12)) == "Kowalski"; }},
        {"a committed first name", [] {}, "FirstName", "Ada", 0,
         [&] { return std::string(career().GetOfficerRecord(12)->mFirstName.Text()) == "Ada"; }},
        {"a captured key is bound to the command", [] {}, "KeyName", "Crouch", 'K',
         [&] { return prefs.mControlKeys[3] == 'K'; }},
        {"SetCurrent then ResetCurrent goes back", [&] { Send("MainMenu", "SetCurrent"); }, "Any", "ResetCurrent", 0,
         [&] { return Log().Joined() == "1:Any:MainMenu | 5:None:Any"; }},
        {"a mission button chooses its map", [&] { career().mMissionName = ""; }, "Mission_Main", "office", 0,
         [&] { return std::string(career().GetMissionName()) == "office"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        career().InitMission();
        // Both volumes start at 100, so one step down is enough to show as less than 100, and the
        // case with an unknown action can expect exactly 100.
        prefs.mSoundVolume = prefs.mMusicVolume = 100;
        gMenuVariables.mCurrentOfficer = kRole_Leader;
        // Comes after the reset, which would otherwise undo what the case prepares, such as Red1
        // as the current role.
        c.before();
        Send(c.context, c.action, c.code);
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(MenuActionHandlerTest, APickedRoleShowsItsPrimaryPageOnlyAfterPrimary)
{
    // Secondary clears the flag for the primary page, so picking Red2 next changes the current
    // officer but posts no weapon message.
    Send("WeaponMain", "Secondary");
    EXPECT_EQ(Send("WeaponMain", "Red2"), "5:None:WeaponMain");
    EXPECT_EQ(gMenuVariables.mCurrentOfficer, kRole_Red2);
    // Sets the flag again, which stays set while roles are picked.
    Send("WeaponMain", "Primary");
    EXPECT_EQ(Handler().GetPrimaryPageFlag(), 1);
    Send("WeaponMain", "Leader");
    // The weapon name is that of the current officer, so Red2 is set directly in the variables to
    // read it, without a message that would post anything.
    const std::string red2Weapon = [&] {
        gMenuVariables.mCurrentOfficer = kRole_Red2;
        return std::string(gMenuVariables.GetCurrentWeaponName());
    }();
    // The same message as the first pick of Red2, now with the flag set: the weapon's page comes
    // before the closing message.
    EXPECT_EQ(Send("WeaponMain", "Red2"), "1:WeaponMain:" + red2Weapon + " | 5:None:WeaponMain");
}

TEST_F(MenuActionHandlerTest, TheMissionScreenSelectsTheButtonOfTheChosenMission)
{
    struct Case {
        const char* mission;
        int index;
        int slot;
    };
    // MissionW and MissionA share index 3 and still give slots 7 and 9, so the index alone does
    // not choose the button.
    const Case cases[] = {{"office", 0, 6}, {"MissionW", 3, 7}, {"MissionA", 3, 9}};
    for (const Case& c : cases) {
        career().mMissionName = c.mission;
        career().mMissionIndex = c.index;
        Send("Mission_Main", "Show");
        // An assert, because the next line reads the first entry; the music and closing messages
        // behind it are left to the rule table test.
        ASSERT_FALSE(Log().lines.empty());
        EXPECT_EQ(Log().lines[0], "4:None:Mission_Main@" + std::to_string(c.slot) + "!2") << c.mission;
    }
}

// The medal counts come from the personality's menu string, digit by digit; a personality past 4
// reads the last one, and a character that is no digit counts as no medal.
TEST_F(MenuActionHandlerTest, SetPlayerTakesTheMedalsOfThePersonalityString)
{
    // Asking for any string makes the variables load their table, which the Load below then fills
    // from the test file.
    gMenuVariables.GetMenuString("none");
    TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before it is read.
    std::ofstream(std::filesystem::path(dir.Path()) / "TestMedalStrings.dat")
        << "Strings\n{\nMedalPersonality4 3x9-\nMedalPersonality1 12\nMedalPersonality2 2504\n}\n";
    FileManagerList files;
    files.Add(new DirectorySource(std::filesystem::path(dir.Path())));
    FileManagerList* demo = EngineGlobals::mFileManagers;
    // The test's list is global only for the one Load. It is a local object, so the demo's list
    // has to be back before the test goes on.
    EngineGlobals::mFileManagers = &files;
    gMenuVariables.mMenuStrings->Load("TestMedalStrings.dat", 1);
    EngineGlobals::mFileManagers = demo;
    struct Case {
        int personality;
        std::vector<int> medals;
    };
    // Personality 7 reads the string of 4, "3x9-", as 3, 0, 9, 0. Personality 2 reads "2504" digit
    // by digit. The string of personality 1 has just two characters, and all four medals keep
    // their old value.
    const Case cases[] = {{7, {3, 0, 9, 0}}, {2, {2, 5, 0, 4}}, {1, {6, 6, 6, 6}}};
    for (const Case& c : cases) {
        OfficerRecord& player = *career().GetOfficerRecord(12);
        player.mPersonality = static_cast<uint8_t>(c.personality);
        // A start value of 6 tells a medal that was left alone from one that was set to 0.
        for (uint8_t& medal : player.mMedals)
            medal = 6;
        Send("ConfirmMain", "SetPlayer");
        EXPECT_EQ(std::vector<int>(player.mMedals, player.mMedals + 4), c.medals) << c.personality;
    }
}

TEST_F(MenuActionHandlerTest, StartGameAndRestartPostTheMissionNameToTheApplication)
{
    for (const char* context : {"Mission_Main", "DebriefMain"}) {
        // Stopping empties the map name, so the "office" found below was set in this round and not
        // left by the one before.
        app->StopGame();
        ASSERT_STREQ(app->GetMapName(), "");
        // The log sees only the closing message; the start itself goes to the application and
        // shows in its map name and current screen.
        EXPECT_EQ(Send(context, std::string(context) == "DebriefMain" ? "Restart" : "StartGame"),
                  std::string("5:None:") + context);
        EXPECT_STREQ(app->GetMapName(), "office") << context;
        EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_Launch) << context;
    }
}

TEST_F(MenuActionHandlerTest, PromptsAndScreensItOpens)
{
    // The context None posts nothing to the log, so the prompt on top of the screen stack is the
    // evidence.
    Send("None", "GoMain");
    auto* quit = Top<YesNoPrompt>();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(std::string(quit->GetText()), gMenuVariables.GetMenuString("QuitCareer").Text());
    // Looks for a word of the real sentence, so that two equal but empty texts could not pass the
    // check above.
    EXPECT_NE(std::string(quit->GetText()).find("career"), std::string::npos);
    // Closes the prompt, so that the next check cannot find it still on top.
    app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);

    EXPECT_EQ(Send("CareerDebriefMain", "SaveGame"), "5:None:CareerDebriefMain");
    EXPECT_NE(Top<SaveCareerPrompt>(), nullptr);
    app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);

    EXPECT_EQ(Send("MainMenu", "Credits"), "5:None:MainMenu");
    EXPECT_EQ(Top<CreditsScreen>(), nullptr) << "the main menu itself opens no credits";
    EXPECT_EQ(Send("OptionsMain", "Credits"), "5:None:OptionsMain");
    EXPECT_NE(Top<CreditsScreen>(), nullptr);
}

// Without a message: the quit-career prompt's yes goes back to the main menu, code 5 drops the
// mission record first; the other answers change nothing.
TEST_F(MenuActionHandlerTest, AnswersWithoutAMessageGoToTheMenuRoot)
{
    app->ShowMainMenu();
    MenuController* menus = app->mMenuController;
    ASSERT_NE(menus, nullptr);
    // Noted while the main menu is showing, before the cases move to another screen.
    const int mainMenu = menus->GetCurrentIndex();
    // EnsureScreen gives the index of the screen, and a negative one is treated as a failure.
    const int debrief = menus->EnsureScreen("Debrief");
    ASSERT_GE(debrief, 0);
    struct Case {
        int code;
        int screenAfter;
    };
    const Case cases[] = {{MenuActionHandler::kCode_QuitCareerNo, debrief},
                          {MenuActionHandler::kCode_SaveDone, debrief},
                          {MenuActionHandler::kCode_QuitCareerYes, mainMenu}};
    for (const Case& c : cases) {
        // Each case starts from the debriefing, so staying there and going back to the main menu
        // can be told apart.
        menus->SwitchToScreen(debrief);
        // With no message and a size of 0, the code is all the handler has to go by.
        EngineGlobals::mObjectRegistry->PostMessage(new UIEvent(Handler(), c.code, nullptr, 0, 0));
        Deliver();
        EXPECT_EQ(menus->GetCurrentIndex(), c.screenAfter) << c.code;
    }
    career().StartMissionRecord();
    // Without a record to begin with, finding null at the end would prove nothing.
    ASSERT_NE(career().mRecord, nullptr);
    EngineGlobals::mObjectRegistry->PostMessage(new UIEvent(Handler(), MenuActionHandler::kCode_DiscardRecord, nullptr, 0, 0));
    Deliver();
    EXPECT_EQ(career().mRecord, nullptr);
}

// The end of a mission from the main menu's application screen: the menus show the debriefing,
// whose page announces itself to the handler (the medal music for a success) and reports the
// mission's people.
TEST_F(MenuActionHandlerTest, TheMissionEndShowsTheDebriefingWithTheMissionReport)
{
    app->GoToScreen(GameApp::kScreen_MainMenu);
    MenuController* menus = app->mMenuController;
    ASSERT_NE(menus, nullptr);
    // One officer, one suspect and one hostage, so the report has somebody to list under both
    // headings looked for below.
    MissionRecord& record = career().StartMissionRecord();
    record.AddCharacter("Petrov", 0, kCharType_Officer, 100);
    record.AddCharacter("guard0", 12, kCharType_Suspect, 60);
    record.AddCharacter("host0", 15, kCharType_Hostage, 100);
    app->OnMissionEnd();
    // The page announces itself through a posted message, so the music is only chosen once this
    // has run.
    Deliver();
    ASSERT_NE(menus->GetCurrentScreen(), nullptr);
    EXPECT_STREQ(menus->GetCurrentScreen()->GetName(), "Debrief");
    // The outcome is asked of the career instead of assumed, and the expected music follows it:
    // Heat_Cue is the one the debriefing page plays without a success.
    const bool success = career().Query(21, -1, nullptr) == 1;
    EXPECT_STREQ(menus->GetMusicName(), success ? "MedalMusic" : "Heat_Cue") << "the page's Show reached the handler";
    const std::string report = gMenuVariables.GetVariableText("office", "MissionReport").Text();
    EXPECT_NE(report.find("SUSPECTS"), std::string::npos) << report;
    EXPECT_NE(report.find("HOSTAGES"), std::string::npos) << report;
}

// A map that fails to start stops the game first, which empties the game's tables while the main
// menu stays up: the menus keep their own table, so screens made and messages handled afterwards
// still read it.
TEST_F(MenuActionHandlerTest, TheMenusGoOnAfterAMapThatFailsToStart)
{
    app->GoToScreen(GameApp::kScreen_MainMenu);
    MenuController* menus = app->mMenuController;
    ASSERT_NE(menus, nullptr);
    // The event takes a pointer to data that is not const, hence the cast on the literal.
    app->OnAppEvent(GameApp::kAppEvent_StartMap, const_cast<char*>("nowhere"), 0);
    // The same controller as before, not a new one made after the failure.
    ASSERT_EQ(app->mMenuController, menus);
    ASSERT_EQ(app->mCurrentScreen, GameApp::kScreen_MainMenu);
    // The debriefing comes first because showing it after the failed start needs the menu table;
    // the main menu then shows that going back works as well.
    for (const char* screen : {"Debrief", "MainMenu"}) {
        // Posted straight to the controller, without passing through the handler.
        EngineGlobals::mObjectRegistry->PostMessage(
            new UIEvent(*menus, 0, new MenuMessage("App", screen, MenuMessage::kType_GoTo, 0, 1), 4, 0));
        Deliver();
        ASSERT_NE(menus->GetCurrentScreen(), nullptr) << screen;
        EXPECT_STREQ(menus->GetCurrentScreen()->GetName(), screen);
    }
    EXPECT_EQ(Send("DebriefMain", "Restart"), "5:None:DebriefMain") << "the next start still works";
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_Launch);
}

// The demo's "Personal" screen: its showing asks slot 52 of its page to edit, which holds no
// widget and is ignored; typing a name and Tab commits it to the player and moves to the next box.
TEST_F(MenuActionHandlerTest, TheNameBoxesOfThePersonalPageTakeTheNamesInTurn)
{
    app->GoToScreen(GameApp::kScreen_MainMenu);
    MenuController* menus = app->mMenuController;
    ASSERT_NE(menus, nullptr);
    const int personal = menus->EnsureScreen("Personal");
    ASSERT_GE(personal, 0);
    menus->SwitchToScreen(personal);
    // Showing the page posts messages, and only their delivery makes the player the current
    // officer.
    Deliver();
    // Widget 0 of the screen is its page, as the pages are a screen's first records.
    auto* page = dynamic_cast<MenuScreen*>(menus->GetCurrentScreen()->GetWidget(0));
    ASSERT_NE(page, nullptr);
    ASSERT_STREQ(page->GetName(), "PIMain");
    // Makes sure that slot 52, which the page's showing asks to edit, lies past its last widget;
    // with more slots the request could start a box and the checks below would mean something
    // else.
    ASSERT_LT(page->GetSlotCount(), 52);
    // Gives null for a slot that holds no text entry box.
    const auto box = [&](int slot) { return dynamic_cast<MenuTextEntryBox*>(page->GetWidget(slot)); };
    ASSERT_NE(box(0), nullptr);
    ASSERT_NE(box(1), nullptr);
    EXPECT_EQ(gMenuVariables.mCurrentOfficer, 12) << "the page's showing made the player current";
    EXPECT_FALSE(box(0)->IsEditing());
    // The slot travels as the event's code. Two of these lie past the end and one below 0, and
    // none may start editing or break the page.
    for (int slot : {52, 99, -1}) {
        EngineGlobals::mObjectRegistry->PostMessage(new UIEvent(
            *menus, slot, new MenuMessage("None", "PIMain", MenuMessage::kType_SelectEntry, 0, 1), 4, 0));
        Deliver();
    }
    EXPECT_FALSE(box(0)->IsEditing());
    // The same message with slot 0, which does hold a box, so editing starts.
    EngineGlobals::mObjectRegistry->PostMessage(
        new UIEvent(*menus, 0, new MenuMessage("None", "PIMain", MenuMessage::kType_SelectEntry, 0, 1), 4, 0));
    Deliver();
    ASSERT_TRUE(box(0)->IsEditing());
    // Fed one character at a time, as from the keyboard; the Tab at the end commits the name.
    for (char c : std::string("Zoe\t"))
        menus->OnChar(c, 0);
    // The committed name reaches the player's record by way of the handler, so it is checked only
    // after delivery.
    Deliver();
    EXPECT_STREQ(career().GetOfficerRecord(12)->mFirstName.Text(), "Zoe");
    EXPECT_FALSE(box(0)->IsEditing());
    EXPECT_TRUE(box(1)->IsEditing()) << "Tab moved to the last name";
    EXPECT_STREQ(box(0)->GetCommitted(), "Zoe");
}

} // namespace
