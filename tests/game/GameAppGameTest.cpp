/*
 * Runs the whole application over the demo's files with a fake clock and checks what is left after
 * maps start, stop and restart, console commands run, screens change and movies end. The fixture
 * replaces the file list first; a test then launches a map or asks for a screen and compares the
 * application's pointers, window list and counts with what it expects. Some work is only posted,
 * so its effect shows after a tick or after DeliverPosted, and a test has to ask for one of them
 * before it looks.
 */
#include <gtest/gtest.h>

#include "engine/Movie.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "game/GameAppFixture.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "menus/MenuController.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/Server.h"
#include "support/TempDir.h"
#include "ui/MovieWindow.h"

namespace {

// The list can hold empty slots, so GetCount would overstate the number of entities; only the
// slots in use are counted.
int Used(const EntityList& list)
{
    int used = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        used += list.GetAt(i) ? 1 : 0;
    return used;
}

// The application over the demo's tables and scenes, as the game serves them.
class GameAppGame : public GameAppFixture {
protected:
    // The base set-up has to run first, because it makes the application that is handed the new
    // file list at the end.
    void SetUp() override
    {
        GameAppFixture::SetUp();
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data", seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        // The demo's drawn sounds and movies.
        auto* drawn = new DirFileManager;
        // The second scan gets its own sets, so the names collected from the first source are not
        // carried into it.
        NameSet drawnSeen;
        NameSet drawnDuplicates;
        drawn->Scan(TROV_DEMO_DIR "/data", drawnSeen, drawnDuplicates);
        files->Add(drawn);
        // The global list from the base set-up is replaced, so it is deleted here before the
        // application takes the new one.
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
    }

    // The assertion inside LaunchMap returns only from LaunchMap itself. After a failed launch the
    // test goes on, so tests check the server and client pointers before relying on them.
    void Start(const char* map)
    {
        LaunchMap(map);
    }

    // The windows of the list that are not empty, in list order.
    std::vector<UIWindow*> Windows() const
    {
        std::vector<UIWindow*> windows;
        for (int i = 0; i < app->mWindows.GetCount(); ++i) {
            if (UIWindow* window = app->mWindows.Get(i))
                windows.push_back(window);
        }
        return windows;
    }

    // The console's lines from `from` on.
    std::vector<std::string> ConsoleLines(int from = 0) const
    {
        std::vector<std::string> lines;
        for (int i = from; i < app->mConsole->GetLineCount(); ++i)
            lines.push_back(app->mConsole->GetLine(i));
        return lines;
    }

    // The texts of the message boxes that the fake platform recorded, in the order they were
    // shown.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : platform.messageBoxes.boxes)
            texts.push_back(box.text);
        return texts;
    }

    // Carries out posted messages without a tick, so neither the clock nor the game moves on.
    void DeliverPosted() { EngineGlobals::mObjectRegistry->DispatchMessages(); }
};

TEST_F(GameAppGame, StartJoinsTheLocalPlayerAndTheWorldsExchangeBatches)
{
    Start("office");
    ASSERT_NE(app->mServer, nullptr);
    ASSERT_NE(app->mClient, nullptr);
    EXPECT_EQ(GetServer(), app->mServer);
    EXPECT_EQ(GetClient(), app->mClient);
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_GameRunning);
    EXPECT_EQ(app->mLaunchSequence, nullptr);
    EXPECT_STREQ(app->mMapName.Text(), "office");
    // One transport for each end: number 0 is where the server receives, number 1 belongs to the
    // local player's slot.
    EXPECT_EQ(app->mTransports.GetCount(), 2);
    const ClientSlot& local = app->mClientSlots[0];
    EXPECT_STREQ(local.mName.Text(), "player0");
    EXPECT_EQ(local.mClientId, 0);
    EXPECT_EQ(local.mActive, 1);
    EXPECT_EQ(local.mStarted, 1);
    EXPECT_EQ(local.mTransport, app->mTransports.Get(1));
    EXPECT_EQ(app->mServer->GetInboundTransport(), app->mTransports.Get(0));
    // Slot 0 is the local player's; an entity index of -1 marks the others as having no entity.
    for (int i = 1; i < GameApp::kClientSlotCount; ++i)
        EXPECT_EQ(app->mClientSlots[i].mEntityIndex, -1) << i;
    std::vector<UIWindow*> windows = Windows();
    // The cursor, the screen stack and the console from the fixture come first, so the server and
    // client take places 3 and 4.
    ASSERT_EQ(windows.size(), 5u);
    EXPECT_EQ(windows[3], app->mServer) << "the server ticks before the client";
    EXPECT_EQ(windows[4], app->mClient);

    EXPECT_EQ(app->mClient->GetState(), Client::kState_Requesting);
    // The launch ends with the client still asking to join. It takes some ticks for the two sides
    // to pass their batches back and forth before the client counts as started.
    for (int i = 0; i < 3; ++i)
        TickAfter(20);
    EXPECT_EQ(app->mClient->GetState(), Client::kState_Started);
    EXPECT_GT(Used(app->mClient->mAllEntities), 0) << "the server's entities reached the client";
}

TEST_F(GameAppGame, ConsoleCommandsReachTheRunningGame)
{
    // Without a game the command must answer with a message and not reach for a server.
    app->mConsole->Execute("listents");
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"Simulation must be running first"}));
    Start("office");
    TickAfter(20);
    int from = app->mConsole->GetLineCount();
    app->mConsole->Execute("listents");
    std::vector<std::string> lines = ConsoleLines(from);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "Server entities:");
    // The heading and the total are lines too, so the total is two less than the line count: ten
    // lines stand for eight entities.
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - 2) + " entities total");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  SoundSender: 'SoundSender'"), lines.end());

    from = app->mConsole->GetLineCount();
    app->mConsole->Execute("spawn SoundSender volume=3");
    app->mConsole->Execute("spawn SoundSender targetname=Extra");
    // Only the first spawn prints a line, as it gives no name. The second succeeds silently, and
    // the lookup below finds its entity.
    EXPECT_EQ(ConsoleLines(from), (std::vector<std::string>{"Must specify targetname"}));
    ASSERT_NE(FindEntity(nullptr, "Extra"), nullptr);

    // The code is looked up by name, so the test follows the button table and holds no number of
    // its own.
    int lmouse = app->mButtonNames->FindCode("lmouse");
    app->mConsole->Execute("btn +lmouse");
    EXPECT_EQ(app->mClient->GetButton(lmouse), 1);
    app->Pause();
    EXPECT_EQ(app->mClient->GetButton(lmouse), 0) << "a pause releases the held buttons";
    app->Resume();

    // "ent" goes to the server as a message and is carried out in its next tick.
    GameEntity* extra = FindEntity(nullptr, "Extra");
    app->mConsole->Execute("ent Extra delete");
    EXPECT_EQ(FindEntity(nullptr, "Extra"), extra);
    TickAfter(20);
    TickAfter(20);
    EXPECT_EQ(FindEntity(nullptr, "Extra"), nullptr);

    // The effect of an entity command shows in the saved console text: the entity it removed is
    // missing from the list printed afterwards.
    TempDir dir;
    // The earlier listing contains 'SoundSender' as well. Unless the console is cleared, the saved
    // file would hold that line and the last check would fail although the entity is gone.
    app->mConsole->Execute("clearcon");
    app->mConsole->Execute("ent SoundSender delete");
    TickAfter(20);
    TickAfter(20);
    app->mConsole->Execute("listents");
    app->mConsole->Execute(("savecon " + dir / "con.txt").c_str());
    std::vector<uint8_t> saved = ReadWholeFile(dir / "con.txt");
    std::string text(saved.begin(), saved.end());
    EXPECT_NE(text.find("Server entities:"), std::string::npos);
    EXPECT_NE(text.find("'DialogPlayer'"), std::string::npos);
    // The quotes matter: listents prints names in quotes and classes without, and the typed
    // command has none, so only a listed entity of that name could match.
    EXPECT_EQ(text.find("'SoundSender'"), std::string::npos);

    app->mConsole->Execute("stop");
    // The game is taken down by a posted message, so the server is checked only after the
    // delivery.
    DeliverPosted();
    EXPECT_EQ(app->mServer, nullptr);
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_MainMenu) << "the debriefing returns to the menus";
}

TEST_F(GameAppGame, StopDeletesTheGameAndLeavesNoWindowBehind)
{
    Start("office");
    app->StopGame();
    EXPECT_EQ(app->mServer, nullptr);
    EXPECT_EQ(app->mClient, nullptr);
    EXPECT_EQ(GetServer(), nullptr);
    EXPECT_EQ(GetClient(), nullptr);
    EXPECT_EQ(app->mTransports.GetCount(), 0);
    EXPECT_STREQ(app->mMapName.Text(), "");
    EXPECT_EQ(app->mClientSlots[0].mTransport, nullptr);
    EXPECT_EQ(Windows(), (std::vector<UIWindow*>{app->mCursor, app->mScreenStack, app->mConsole}));
    // With the game gone, a tick and a second stop must both get by without a server or client.
    TickAfter(20);
    app->StopGame();
}

// The resources each manager holds after a game stop, in the engine's order of the managers.
std::vector<int> LiveResources(GameApp& app)
{
    std::vector<int> live;
    // The place in this list is the index the test uses: 3 is skins and 5 is skeletons. A manager
    // added in front of them would shift both.
    for (const ResourceManager* manager : {&app.mTextures, &app.mSprites, &app.mSounds, &app.mSkins, &app.mSkinDefs,
                                           &app.mSkeletons, &app.mAnims, &app.mScenes, &app.mSoundData}) {
        int count = 0;
        // A deleted resource can leave an empty slot, so the slots in use are counted and not the
        // length of the manager's list.
        for (int i = 0; i < manager->GetCount(); ++i)
            count += manager->GetAt(i) ? 1 : 0;
        live.push_back(count);
    }
    return live;
}

// Skins and skeletons are named after the entities that made them, so each game makes new ones:
// a stop deletes them, and a second game leaves the managers as the first one did.
TEST_F(GameAppGame, AGameStopDeletesTheSkinsAndSkeletonsOfTheGame)
{
    Start("office");
    TickAfter(20);
    // Skins must exist while the game runs, or finding none after the stop would say nothing about
    // deletion.
    ASSERT_GT(LiveResources(*app)[3], 0) << "the map's rats and guns have skins";
    app->StopGame();
    const std::vector<int> afterFirst = LiveResources(*app);
    EXPECT_EQ(afterFirst[3], 0) << "skins";
    EXPECT_EQ(afterFirst[5], 0) << "skeletons";
    Start("office");
    TickAfter(20);
    app->StopGame();
    // Comparing all nine counts also catches a manager outside skins and skeletons that grows with
    // every game.
    EXPECT_EQ(LiveResources(*app), afterFirst);
}

TEST_F(GameAppGame, StartingAMapStopsTheRunningGameFirst)
{
    Start("office");
    // Counted before the first tick, as the second game is counted below. Both numbers are then
    // taken at the same moment, and entities that come or go while the game runs cannot disturb
    // the comparison.
    const int firstGame = Used(app->mServer->mAllEntities);
    TickAfter(20);
    Start("office");
    std::vector<UIWindow*> windows = Windows();
    int servers = 0;
    int clients = 0;
    // dynamic_cast gives null for a window of another class, so each server or client in the list
    // adds exactly one. A leftover from the first game would make a count 2.
    for (UIWindow* window : windows) {
        servers += dynamic_cast<Server*>(window) ? 1 : 0;
        clients += dynamic_cast<Client*>(window) ? 1 : 0;
    }
    EXPECT_EQ(servers, 1);
    EXPECT_EQ(clients, 1);
    EXPECT_EQ(app->mTransports.GetCount(), 2);
    EXPECT_EQ(app->mClient->GetState(), Client::kState_Requesting) << "a new client";
    EXPECT_EQ(Used(app->mServer->mAllEntities), firstGame) << "only the new server's own entities";
}

// The bit in question is 0x1000. From 0x1081 it leaves 0x81, from 0xFFFFFFFF it leaves 0xFFFFEFFF,
// and 0x80, which lacks it, stays as it is. After the first word, each Start also stops the game
// of the word before.
TEST_F(GameAppGame, StartingAMapClearsOnlyTheMissionEndBitOfTheDebugWord)
{
    const struct {
        uint32_t before;
        uint32_t after;
    } words[] = {{0x1000, 0}, {0x1081, 0x81}, {0x80, 0x80}, {0xFFFFFFFF, 0xFFFFEFFF}};
    for (const auto& w : words) {
        SetDebugFlagWord(w.before);
        Start("office");
        EXPECT_EQ(app->mPreferences.mDebugWord, w.after) << w.before;
    }
    // The last word had every bit but one set; the flags are cleared so that the teardown does not
    // run under them.
    SetDebugFlagWord(0);
}

TEST_F(GameAppGame, AMissingMapIsReportedAndStartsNothing)
{
    Start("office");
    Start("nowhere");
    // The box names the scene file, so the map name "nowhere" appears with ".scn" added.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Map 'nowhere.scn' not found"}));
    EXPECT_EQ(app->mServer, nullptr) << "the running game was stopped first";
    EXPECT_EQ(app->mClient, nullptr);
    EXPECT_EQ(app->mTransports.GetCount(), 0);
}

TEST_F(GameAppGame, ARequestForTheCurrentScreenChangesNothing)
{
    app->GoToScreen(GameApp::kScreen_MainMenu);
    MenuController* menus = app->mMenuController;
    ASSERT_NE(menus, nullptr);
    app->GoToScreen(GameApp::kScreen_MainMenu);
    // The same pointer shows that the menus were neither closed nor built again.
    EXPECT_EQ(app->mMenuController, menus);
    app->GoToScreen(GameApp::kScreen_Debriefing);
    EXPECT_EQ(app->mMenuController, menus) << "the debriefing keeps the menus";
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_MainMenu);

    Start("office");
    EXPECT_EQ(app->mMenuController, nullptr) << "the launch closes the menus";
    Server* server = app->mServer;
    Client* client = app->mClient;
    // Asking for the running game while it runs must not launch again; the same server and client
    // and the five windows show that it did not.
    app->GoToScreen(GameApp::kScreen_GameRunning);
    EXPECT_EQ(app->mServer, server);
    EXPECT_EQ(app->mClient, client);
    EXPECT_EQ(Windows().size(), 5u);
}

TEST_F(GameAppGame, TheMissionAndDebriefingScreensOpenTheMenusScreensAndTheLaunchUnloadsTheMenuFile)
{
    // The name is read anew at each call, because the controller's current screen changes between
    // the checks.
    const auto current = [&] { return std::string(app->mMenuController->GetCurrentScreen()->GetName()); };
    app->GoToScreen(GameApp::kScreen_Mission);
    ASSERT_NE(app->mMenuController, nullptr);
    EXPECT_EQ(current(), "Mission");
    // The mission screen is one of the menus' own screens, so the application still counts the
    // main menu as its current screen.
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_MainMenu);
    app->GoToScreen(GameApp::kScreen_Debriefing);
    EXPECT_EQ(current(), "Debrief") << "no career is running";
    // Goes back to "Mission" first. From "Debrief" the next check could not tell a screen that was
    // kept from one that was opened.
    app->GoToScreen(GameApp::kScreen_Mission);
    app->mCareer->mRunning = 1;
    app->GoToScreen(GameApp::kScreen_Debriefing);
    EXPECT_EQ(current(), "Mission") << "a running career keeps the screen";
    app->mCareer->mRunning = 0;
    // The table must be loaded at this point, or its absence after the launch would not show that
    // the launch unloaded it.
    EXPECT_NE(app->mDataTables.Find("ControlDataTable", "Menu.dat"), nullptr);
    Start("office");
    EXPECT_EQ(app->mMenuController, nullptr);
    EXPECT_EQ(app->mDataTables.Find("ControlDataTable", "Menu.dat"), nullptr) << "read again next time";
}

TEST_F(GameAppGame, ScreensOpenOnTheStackAndEventSixClosesThem)
{
    app->GoToScreen(GameApp::kScreen_MainMenu);
    auto* prompt = new StackScreen;
    EXPECT_EQ(app->OpenScreen(prompt), 1);
    EXPECT_EQ(app->mScreenStack->GetTop(), prompt);
    EXPECT_TRUE(app->mScreenStack->IsVisible());
    // The menus are hidden while a screen is open on the stack, and come back when the last one
    // closes.
    EXPECT_FALSE(app->mMenuController->IsVisible());
    app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
    EXPECT_EQ(app->mScreenStack->GetCount(), 0);
    EXPECT_FALSE(app->mScreenStack->IsVisible());
    EXPECT_TRUE(app->mMenuController->IsVisible());
    // One more close with nothing on the stack must do no harm.
    app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
}

// An application event and the screen that must be current once its posted messages are delivered.
struct EventCase {
    int event;
    int screen;
};

TEST_F(GameAppGame, MovieEventsLeadBackToTheMenus)
{
    UseDisplay(); // the movies play into the screen sprite
    const EventCase cases[] = {
        {GameApp::kAppEvent_LogoMovieEnd, GameApp::kScreen_IntroMovie},
        {GameApp::kAppEvent_LogoMovieSkipped, GameApp::kScreen_MainMenu},
        {GameApp::kAppEvent_ExplosionMovieEnd, GameApp::kScreen_MainMenu},
        {GameApp::kAppEvent_CareerWonMovieEnd, GameApp::kScreen_MainMenu},
        {GameApp::kAppEvent_CareerLostMovieEnd, GameApp::kScreen_MainMenu},
    };
    for (const EventCase& c : cases) {
        app->GoToScreen(GameApp::kScreen_MainMenu);
        // A request for the current screen changes nothing, so the screen is reset to none by
        // hand. Otherwise the cases that expect the main menu would pass without the event doing
        // anything. The menus opened just before stay in place.
        app->mCurrentScreen = GameApp::kScreen_None;
        app->OnAppEvent(c.event, nullptr, 0);
        DeliverPosted();
        EXPECT_EQ(app->mCurrentScreen, c.screen) << c.event;
    }
}

TEST_F(GameAppGame, MovieScreenPlaysItsMovieBeforeMovingOn)
{
    UseDisplay(); // the movies play into the screen sprite
    app->GoToScreen(GameApp::kScreen_ExplosionMovie);
    auto* window = dynamic_cast<MovieWindow*>(app->mScreenStack->GetTop());
    ASSERT_NE(window, nullptr) << "the movie plays in its window";
    const ResourceHandle handle = window->GetMovie();
    Movie* movie = app->GetMovie(handle);
    ASSERT_NE(movie, nullptr);
    int frames = 1;
    // The limit of 100 ends the loop if the movie never reports its end, so a failure shows as a
    // wrong count and not as a hang.
    while (!app->IsMovieDone(handle) && frames < 100) {
        EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_ExplosionMovie);
        // The tick repeats the application's own time, so the movie has to move on by ticks and
        // not by time passed.
        app->Tick(app->GetTime());
        ++frames;
    }
    // The demo's movie has twelve frames, one shown per tick.
    EXPECT_EQ(frames, 13);
    // The count starts at 1 and twelve ticks follow, which gives 13. Frames are numbered from 0,
    // so the last of twelve is 11.
    EXPECT_EQ(movie->GetFrameNumber(), 11);
    // Delivered twice, so that a message posted while the first round is handled is carried out as
    // well.
    DeliverPosted();
    DeliverPosted();
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_MainMenu);
    EXPECT_EQ(app->mScreenStack->GetCount(), 0) << "the window closed";
    EXPECT_FALSE(movie->IsLoaded());
}

} // namespace
