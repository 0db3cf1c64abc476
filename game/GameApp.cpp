/*
 * Runs the game application from start-up to shutdown. The constructor reads the switches that
 * start-up itself needs, and OnInit then builds display, file system, windows and tables in an
 * order where later steps use earlier ones. After that, Tick advances game time and draws the
 * windows, while app events and the launch sequence drive GoToScreen, which tears down the old
 * screen and sets up the new one. StartGame builds a server, a client and the two transports
 * between them, and StopGame takes them apart. The window list, the pause count and the current
 * screen are the state these paths share.
 */
#include "game/GameApp.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/DebugLog.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/SoundManager.h"
#include "engine/SystemInfo.h"
#include "engine/TextUtils.h"
#include "game/tables/ParamList.h"
#include "game/tables/CharacterDataTables.h"
#include "game/Console.h"
#include "game/tables/DataTable.h"
#include "game/DebugTrace.h"
#include "game/tables/DialogDataTable.h"
#include "game/GameServices.h"
#include "game/LogWindow.h"
#include "game/tables/MapDataTable.h"
#include "engine/MathUtils.h"
#include "game/NameTable.h"
#include "game/tables/OfficerDataTable.h"
#include "game/tables/StringDataTable.h"
#include "game/tables/WeaponDataTables.h"
#include "menus/Career.h"
#include "menus/MenuController.h"
#include "menus/MenuMessage.h"
#include "objects/ClassRegistrations.h"
#include "objects/Client.h"
#include "objects/MessageTransport.h"
#include "objects/PluginRegistry.h"
#include "objects/Server.h"
#include "platform/Clock.h"
#include "platform/Sockets.h"
#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/WindowMessages.h"
#include "platform/WindowSystem.h"
#include "ui/LaunchSequence.h"
#include "ui/MovieWindow.h"
#include "ui/MouseCursor.h"
#include "ui/PromptScreen.h"
#include "ui/ScreenStack.h"

namespace {

constexpr const char* kBuildDate = "Dec  1 1999";
constexpr uint32_t kFileExitCommand = 40016;
constexpr uint32_t kSeedMask = 0x7FFF;
constexpr uint32_t kMinLightmapCache = 2097152;

// Both sources go through gGameApp at each call, so the tables load on first use and a lookup
// without an application yields null.
StringDataTable* StringsSource() { return gGameApp ? gGameApp->GetStringTable() : nullptr; }
StringDataTable* ConfigSource() { return gGameApp ? gGameApp->GetConfigTable() : nullptr; }

// The value after a switch, or null when the switch is the last argument.
const char* NextArgument(char** arguments, int count, int* i)
{
    if (*i + 1 >= count)
        return nullptr;
    // Stepping the caller's index past the value keeps the switch loop from reading that value as
    // a switch of its own.
    return arguments[++*i];
}

} // namespace

// Scales the configured budgets by the machine's memory. With 67108864 bytes the first test
// passes, so a sprite2D of 24000000 becomes 96000000 and the lightmap cache gets 16777216. The
// products are 32-bit and would wrap for a base above about 1073 million at the factor 4.
MemoryLimits ChooseMemoryLimits(uint32_t physicalMemory, uint32_t sprite2D, uint32_t sprite3D,
                                uint32_t skelAnim, uint32_t lightmapCacheSize)
{
    uint32_t multiplier = 1;
    uint32_t lightmapByMemory = kMinLightmapCache;
    // Both bounds are round decimal millions and the tests are strict, so a machine with exactly
    // 64000000 bytes still falls into the middle tier.
    if (physicalMemory > 64000000u) {
        multiplier = 4;
        lightmapByMemory = 16777216;
    } else if (physicalMemory > 32000000u) {
        multiplier = 2;
        lightmapByMemory = 8388608;
    }
    MemoryLimits limits;
    limits.sprite2D = sprite2D * multiplier;
    limits.sprite3D = sprite3D * multiplier;
    limits.skelAnim = skelAnim * multiplier;
    // Zero means "choose by memory". A configured size is never scaled, only raised to the
    // minimum: 1000000 becomes 2097152, while 3000000 stays as it is.
    if (lightmapCacheSize == 0)
        limits.lightmapCache = lightmapByMemory;
    else
        limits.lightmapCache = lightmapCacheSize < kMinLightmapCache ? kMinLightmapCache : lightmapCacheSize;
    return limits;
}

// Only switches that must be known before the display is set up are read here; ApplySwitches goes
// over the same words again for the rest. The argument array is kept by pointer, so it must
// outlive OnInit.
GameApp::GameApp(char** arguments, int count)
{
    // Set first, because the table sources registered below find the application through this
    // global.
    gGameApp = this;
    RegisterAllClasses();
    SetStringTableSources(&StringsSource, &ConfigSource);
    AcquireSocketLibrary();
    mLastTickTime = GetClock().GetTime();
    mTimeDivisor = 1.0f;
    mViewSize = kMaxViewSize;
    mAIEnabled = 1;
    // -1 stands for "no seed given"; OnInit and StartGame both test for it, so -1 cannot be asked
    // for as a real seed.
    mSeed = -1;
    mArguments = arguments;
    mArgumentCount = count;
    // The list deletes its transports, which is why StopGame can drop them all with one DeleteAll.
    mTransports.SetOwnsElements(1);
    mDataTables.ReleaseAll();
    mPreferences.mWidth = mDefault3DWidth;
    mPreferences.mHeight = mDefault3DHeight;
    // When several adapter switches are given, the last one wins, since each simply overwrites the
    // choice.
    for (int i = 0; i < count; ++i) {
        const char* word = arguments[i];
        if (StrEqualNoCase(word, "-secondary"))
            mAdapterSwitch = Preferences::kAdapter_Secondary;
        else if (StrEqualNoCase(word, "-software"))
            mAdapterSwitch = Preferences::kAdapter_Software;
        else if (StrEqualNoCase(word, "-primary"))
            mAdapterSwitch = Preferences::kAdapter_Primary;
        else if (StrEqualNoCase(word, "-nomultitex"))
            mMultiTexture = 0;
        else if (StrEqualNoCase(word, "-noai"))
            mAIEnabled = 0;
    }
    // The adapter is needed by OnInit before the console and button names exist, so the
    // preferences are read once here for it. An adapter switch overrides the stored choice and
    // makes this early read needless.
    if (mAdapterSwitch == 0)
        mPreferences.Read(GetPreferencesFileName().Text(), 1);
}

// Windows, server and client go before the tables. Deleting a null pointer does nothing, so
// members that were never created need no test.
GameApp::~GameApp()
{
    delete mScreenStack;
    delete mMenuController;
    delete mClient;
    delete mServer;
    delete mConsole;
    delete mCursor;
    delete mLogWindow;
    delete mStringTable;
    delete mConfigTable;
    delete mMapTable;
    delete mMapLoadTable;
    delete mOfficerTable;
    delete mGunTable;
    delete mCharTable;
    delete mCareer;
    delete mKeyNames;
    delete mButtonNames;
    delete mLaunchSequence;
    delete mDialogTable;
    // The console and button names given to the preferences in OnInit have just been deleted, so
    // the preferences must let go of them.
    mPreferences.Attach(nullptr, nullptr);
    SetStringTableSources(nullptr, nullptr);
    ReleaseSocketLibrary();
    // The global is cleared only if it still names this object, so a newer application that has
    // replaced it keeps its place.
    if (gGameApp == this)
        gGameApp = nullptr;
}

// Builds the name from the window title, so changing the title also changes which settings file is
// read: a title of "Game" gives "Game.cfg".
String GameApp::GetPreferencesFileName() const
{
    return String::Concat(String(EngineGlobals::mWindowTitle), ".cfg");
}

// The order matters: the windows take their size from the video mode, the console must exist
// before scripts and switches run through it, and the file system must be in place before
// console.con and the tables are opened.
void GameApp::OnInit()
{
    // A zero switch falls back to the adapter from the preferences that the constructor read.
    SelectRasterizer(mAdapterSwitch ? mAdapterSwitch : mPreferences.mAdapter);
    SetVideoMode(kScreenWidth2D, kScreenHeight2D, kVideoMode_2D, 1);
    auto* files = new FileManagerList;
    if (!files->AddPaths(kIniFileName)) {
        delete files;
        // Without data files nothing can run: say so and end with a failure code.
        GetMessageBoxes().Show(mWindow, kNoFileManagersText, "");
        EndProcess(kExitNoFileManagers);
    }
    SetFileSystem(files);
    mKeyNames = new KeyNameTable;
    mButtonNames = new ButtonNameTable;
    CreateWindows();
    mPreferences.Attach(mConsole, mButtonNames);
    // This second read comes after Attach, when the console and the button names are available to
    // the preferences.
    mPreferences.Read(GetPreferencesFileName().Text(), 0);
    if (EngineGlobals::mFullScreen && mPreferences.mAdapter != Preferences::kAdapter_Software)
        mPresentByFlip = 1;
    mTextureMode = 4;
    mDebugFlags = kDebugFlag_MissingFileFallback;
    mConsole->Execute("run console.con");
    // Runs after console.con, so a command-line switch has the last word over what the script did.
    bool mapStarted = ApplySwitches();
    SetMemoryLimits();
    // A -map switch has already begun a game; going to the main menu now would tear into its
    // launch.
    if (!mapStarted)
        GoToScreen(kScreen_MainMenu);
    mPreferences.Write();
    // Without a given seed the low 15 bits of the clock are used, so the result lies in 0 to
    // 32767: a time of 100000 gives 1696. A given seed is applied again by StartGame.
    SeedRandom(mSeed != -1 ? static_cast<uint32_t>(mSeed) : (GetClock().GetTime() & kSeedMask));
}

// Needs the client size that SetVideoMode leaves in EngineGlobals, and the key names, which the
// console takes.
void GameApp::CreateWindows()
{
    int w = EngineGlobals::mClientWidth;
    int h = EngineGlobals::mClientHeight;
    // The console covers the bottom strip of the client area, kConsoleHeight high; UpdateViewport
    // cuts the view to match.
    mConsole = new Console(WindowRect{0, h - kConsoleHeight, w, h}, mKeyNames);
    mConsole->Printf("*** Welcome to TROV:RZB build %s ***", kBuildDate);
    mLogWindow = new LogWindow(LogWindow::kDefaultFileName);
    mCursor = new MouseCursor;
    mCursor->Show();
    GetInput().ShowCursor(false); // one step of the display count: the game draws its own
    mScreenStack = new ScreenStack;
    // The stack stays hidden until OpenScreen has something to put on it.
    mScreenStack->Hide();
    mCareer = new Career;
    mWindows.AddWindow(mCursor);
    mWindows.AddWindow(mScreenStack);
    mWindows.AddWindow(mConsole);
}

// Goes over the words in order, turning some into console commands and others into flags. Returns
// true once a -map switch came with a value, which tells OnInit not to open the main menu.
// Switches already handled by the constructor fall through to the trace at the end.
bool GameApp::ApplySwitches()
{
    bool mapStarted = false;
    bool screenSizeGiven = false;
    char command[kCommandSize];
    for (int i = 0; i < mArgumentCount; ++i) {
        const char* word = mArguments[i];
        const char* value = nullptr;
        if (StrEqualNoCase(word, "-map")) {
            if ((value = NextArgument(mArguments, mArgumentCount, &i))) {
                // snprintf cuts a long value to fit the buffer and always ends the text, so an
                // overlong map name yields a shorter command, not an overrun.
                std::snprintf(command, sizeof command, "start single %s", value);
                mConsole->Execute(command);
                mapStarted = true;
            }
        } else if (StrEqualNoCase(word, "-script")) {
            if ((value = NextArgument(mArguments, mArgumentCount, &i))) {
                std::snprintf(command, sizeof command, "run %s", value);
                mConsole->Execute(command);
            }
        } else if (StrEqualNoCase(word, "-ptfile")) {
            if ((value = NextArgument(mArguments, mArgumentCount, &i))) {
                std::snprintf(command, sizeof command, "ptfile %s", value);
                mConsole->Execute(command);
            }
        } else if (StrEqualNoCase(word, "-blmaps")) {
            mBuildLightmaps = 1;
        } else if (StrEqualNoCase(word, "-lowrestex")) {
            mLowResTextures = 1;
        } else if (StrEqualNoCase(word, "-hirestex")) {
            mLowResTextures = 0;
        } else if (StrEqualNoCase(word, "-lineskip")) {
            // Line skipping applies to the software rasterizer alone, so the switch has no effect
            // with another; SelectRasterizer must therefore have run already.
            if (mRasterizerChoice == kRasterizer_Software)
                EngineGlobals::mLineSkip = 1;
        } else if (StrEqualNoCase(word, "-nomirrors")) {
            mMirrors = 0;
        } else if (StrEqualNoCase(word, "-monolmaps")) {
            mMonoLightmaps = 1;
        } else if (StrEqualNoCase(word, "-seed")) {
            if ((value = NextArgument(mArguments, mArgumentCount, &i)))
                mSeed = std::atoi(value);
        } else if (StrEqualNoCase(word, "-verifyanims")) {
            mVerifyAnims = 1;
        } else if (StrEqualNoCase(word, "-screensize")) {
            // Both numbers must follow: with three words and the switch at index 0, 0 + 2 < 3
            // holds. Otherwise the switch is passed over and any single number after it is traced
            // as an unknown word.
            if (i + 2 < mArgumentCount) {
                int w = std::atoi(mArguments[i + 1]);
                int h = std::atoi(mArguments[i + 2]);
                i += 2;
                // atoi gives 0 for a word that is no number, so such a pair does not count. A
                // valid pair is remembered even if a later one is bad.
                screenSizeGiven = screenSizeGiven || (w > 0 && h > 0);
            }
        } else {
            DebugTrace("%s", word);
        }
    }
    if (screenSizeGiven) {
        mPreferences.mWidth = mDefault3DWidth;
        mPreferences.mHeight = mDefault3DHeight;
    }
    return mapStarted;
}

// Fills the budgets that TrimCaches works to. Needs the file system, since the numbers come from
// the configuration, with the defaults here used for entries that are not set.
void GameApp::SetMemoryLimits()
{
    // Without system information the memory counts as 0, which selects the smallest tier.
    uint32_t physical = EngineGlobals::mSystemInfo ? EngineGlobals::mSystemInfo->mPhysicalMemory : 0;
    MemoryLimits limits = ChooseMemoryLimits(
        physical, static_cast<uint32_t>(GetConfigInt("SpriteMemLimit2D", 24000000)),
        static_cast<uint32_t>(GetConfigInt("SpriteMemLimit3D", 4000000)),
        static_cast<uint32_t>(GetConfigInt("SkelAnimMemLimit", 4000000)),
        static_cast<uint32_t>(GetConfigInt("LightmapCacheSize", 0)));
    mSpriteMemLimit2D = limits.sprite2D;
    mSpriteMemLimit3D = limits.sprite3D;
    mSkelAnimMemLimit = limits.skelAnim;
    mLightmapCacheSize = limits.lightmapCache;
}

// Creates a table by class name on first request and keeps it in the slot; later calls just return
// it. The cast is unchecked, so className must name the slot's own type. If creation fails the
// slot stays null, and the next call tries again.
template <class Table>
Table* GameApp::LoadTable(Table** slot, const char* className, const char* fileName)
{
    if (!*slot) {
        // The slot is filled before Load runs, so a request for the same table made during loading
        // gets this object and does not create another.
        auto* table = PluginRegistry::Global().CreateAs<DataTable>(kPluginType_DataTable, className, 0);
        *slot = static_cast<Table*>(table);
        if (table) {
            table->SetFileName(fileName);
            table->Load(fileName, 1);
        }
    }
    return *slot;
}

StringDataTable* GameApp::GetStringTable() { return LoadTable(&mStringTable, "StringDataTable", "strings.dat"); }
StringDataTable* GameApp::GetConfigTable() { return LoadTable(&mConfigTable, "StringDataTable", "config.dat"); }
// Unlike its neighbours this table lasts for one game only: UnloadGameResources deletes it and
// clears the slot, and the next call here loads it afresh.
DialogDataTable* GameApp::GetDialogTable() { return LoadTable(&mDialogTable, "DialogDataTable", "Dialog.dat"); }
MapDataTable* GameApp::GetMapTable() { return LoadTable(&mMapTable, "MapDataTable", "Maps.dat"); }
// Reads the same file as GetMapTable but through another class, so the two keep separate tables
// and slots.
MapLoadDataTable* GameApp::GetMapLoadTable() { return LoadTable(&mMapLoadTable, "MapLoadDataTable", "Maps.dat"); }
OfficerDataTable* GameApp::GetOfficerTable() { return LoadTable(&mOfficerTable, "OfficerDataTable", "Officers.dat"); }
GunDataTable* GameApp::GetGunTable() { return LoadTable(&mGunTable, "GunDataTable", "guns.dat"); }
CharDataTable* GameApp::GetCharTable() { return LoadTable(&mCharTable, "CharDataTable", "characters.dat"); }

// Tries the wanted size, then smaller ones, and treats running out of choices as fatal, so callers
// need not test the result. A forced call skips the check of the available modes.
int GameApp::SetVideoMode(int width, int height, int kind, int force)
{
    // Without a display object (no display set-up ran) there is no mode to set.
    if (!mDirectDraw)
        return 1;
    // An unlisted size is replaced before the attempt: 2D drops to 640x480, 3D to the standard 2D
    // screen size.
    if (!force && !HasDisplayMode(width, height, kind == kVideoMode_3D, mRasterizerChoice)) {
        width = kind == kVideoMode_2D ? 640 : kScreenWidth2D;
        height = kind == kVideoMode_2D ? 480 : kScreenHeight2D;
    }
    int ok = GEngine::SetVideoMode(width, height, kind, force);
    // A listed 3D mode can still fail to be set, so 640x480 gets one more try. 2D has no such
    // second attempt.
    if (!ok && kind == kVideoMode_3D) {
        width = 640;
        height = 480;
        ok = GEngine::SetVideoMode(width, height, kind, force);
    }
    if (!ok)
        FatalErrorf("Unable to set %s video mode (%dx%d)", kind == kVideoMode_2D ? "2D" : "3D", width, height);
    if (mPreferences.mDetail == 0)
        mLowResTextures = 1;
    // The client size may have changed with the mode, and the view rectangle is derived from it.
    UpdateViewport();
    return 1;
}

// One frame: advance the clock, update and draw the windows, then do the housekeeping. Updating
// and drawing go on while the game is paused, so menus and prompts stay alive; only game time
// stands still.
void GameApp::Tick(uint32_t now)
{
    // Unsigned subtraction gives the right gap even when the millisecond counter has wrapped past
    // zero between two ticks.
    uint32_t elapsed = now - mLastTickTime;
    if (mGamePauseCount == 0) {
        float step = elapsed * 0.001f;
        // mLastTickTime is not moved during a pause, so the first tick afterwards sees the whole
        // gap. This cap keeps it, like any long stall, from making game time leap.
        if (step > kMaxFrameStep)
            step = kMaxFrameStep;
        mPrevGameTime = mGameTime;
        // A divisor of 2 runs the game at half speed; zero stops game time and would otherwise be
        // a division by zero.
        step = mTimeDivisor != 0.0f ? step / mTimeDivisor : 0.0f;
        mGameTime += step;
        // Taken from the two clock values rather than from step, so the frame step agrees exactly
        // with what was added to the rounded float.
        mFrameStep = mGameTime - mPrevGameTime;
        mLastTickTime = now;
        float phase = mCyclePhase + mFrameStep * mCycleRate;
        // Keeps only the fraction, so a positive phase stays below 1: 0.9 advanced by 0.25 gives
        // 1.15 and is stored as 0.15.
        mCyclePhase = phase - static_cast<float>(static_cast<int>(phase));
    } else {
        mFrameStep = 0.0f;
    }
    mWindows.UpdateAll();
    mWindows.DrawAll();
    AnnouncePlay();
    if (mStats)
        DrawTraceStats(now);
    // A long gap since the last game tick is taken as the moment to trim. During a pause the gap
    // keeps growing, so trimming then happens on each tick past the limit.
    if (elapsed > kCacheTrimGapMs)
        TrimCaches();
}

void GameApp::AnnouncePlay()
{
    // Said once per game on standard error, so whoever drives the program knows the mission
    // runs (the launch before it takes seconds).
    if (mCurrentScreen != kScreen_GameRunning || mPlayAnnounced)
        return;
    mPlayAnnounced = 1;
    std::fprintf(stderr, "Mission in play: %s\n", mMapName.Text());
    std::fflush(stderr);
}

// Shows averages since the last reset and the highest count in any one frame. 1200 traces over 300
// frames print as an average of 4, since the division drops the remainder.
void GameApp::DrawTraceStats(uint32_t now)
{
    uint32_t frames = EngineGlobals::mFrameCounter - mStatsResetFrame;
    char line[kStatsLineSize];
    if (frames) {
        // The fixed indexes follow the order of TraceStatKind, which CountTrace uses to index the
        // same array; reordering one side would mislabel the figures.
        const TraceStat* t = mTraceStats;
        std::snprintf(line, sizeof line,
                      "Avg/peak stats: TraceRay=(%d/%d), ClientTraceRay=(%d/%d), PointInCell=(%d/%d), "
                      "ClientPointInCell=(%d/%d)",
                      static_cast<int>(t[0].total / frames), static_cast<int>(t[0].peak),
                      static_cast<int>(t[1].total / frames), static_cast<int>(t[1].peak),
                      static_cast<int>(t[2].total / frames), static_cast<int>(t[2].peak),
                      static_cast<int>(t[3].total / frames), static_cast<int>(t[3].peak));
    }
    // Straight after a reset no frame has passed and line was never written, so null is handed
    // over instead.
    DrawStats(frames ? line : nullptr);
    // The per-frame counts restart here, which is what makes the peak in CountTrace a figure for
    // one frame.
    for (TraceStat& stat : mTraceStats)
        stat.frameCount = 0;
    if (now - mStatsResetTime > kTraceStatsResetMs) {
        for (TraceStat& stat : mTraceStats)
            stat = TraceStat();
        mStatsResetTime = now;
        mStatsResetFrame = EngineGlobals::mFrameCounter;
    }
}

// Adds to both the running total and the current frame's count, raising the peak as soon as the
// frame passes it.
void GameApp::CountTrace(TraceStatKind kind)
{
    TraceStat& stat = mTraceStats[kind];
    ++stat.frameCount;
    ++stat.total;
    if (stat.frameCount > stat.peak)
        stat.peak = stat.frameCount;
}

// Only the sprite budget changes between 2D and 3D; animations are trimmed in 3D mode alone.
void GameApp::TrimCaches()
{
    if (mVideoModeKind == kVideoMode_3D) {
        TrimResourceCache(mSprites, mSpriteMemLimit3D);
        TrimResourceCache(mAnims, mSkelAnimMemLimit);
    } else {
        TrimResourceCache(mSprites, mSpriteMemLimit2D);
    }
}

// Pauses nest: only the first stops sounds and movies, and each call needs its own Resume. After
// two pauses and one resume the count is 1 and the game still stands.
void GameApp::Pause()
{
    if (++mGamePauseCount != 1)
        return;
    PauseSounds();
    PauseMovies();
    if (mClient) {
        // Buttons held at this moment are let go, so that none is still down when play continues,
        // even if its key was released meanwhile.
        for (int button = 0; button < Client::kButtonCount; ++button) {
            if (mClient->GetButton(button))
                mClient->SetButton(button, 0);
        }
    }
}

void GameApp::Resume()
{
    // A resume without a pause would freeze game time until the next pause.
    if (mGamePauseCount <= 0)
        return;
    if (--mGamePauseCount == 0) {
        ResumeSounds();
        ResumeMovies();
    }
}

// Only posts the request, so the caller's remaining code still runs before the message loop sees
// it.
void GameApp::Quit() { GetWindowSystem().PostQuitMessage(0); }

int GameApp::HandleMessage(int code, void* data, int size) { return OnAppEvent(code, data, size); }

// Turns events from windows, movies and the console into screen changes. An unknown code is
// ignored, and the result is 0 in every case.
int GameApp::OnAppEvent(int code, void* data, int)
{
    switch (code) {
    case kAppEvent_MissionEnd: OnMissionEnd(); break;
    case kAppEvent_Quit: Quit(); break;
    case kAppEvent_Restart: RestartGame(); break;
    case kAppEvent_StartMap:
        mPreferences.mDebugWord &= ~kDebugWord_ClearedAtStart;
        StopGame();
        // The event's data is the map name as text; null becomes an empty name.
        StartGame(data ? static_cast<const char*>(data) : "");
        break;
    case kAppEvent_LostConnection:
        MessageBoxf("Lost server connection");
        OnMissionEnd();
        break;
    case kAppEvent_CloseScreen: CloseTopScreen(); break;
    case kAppEvent_LogoMovieEnd: GoToScreen(kScreen_IntroMovie); break;
    case kAppEvent_IntroMovieEnd:
    // Skipping the logo goes straight to the main menu and so passes over the intro as well, while
    // letting it end plays the intro.
    case kAppEvent_LogoMovieSkipped:
    case kAppEvent_IntroMovieSkipped: GoToScreen(kScreen_MainMenu); break;
    case kAppEvent_ExplosionMovieEnd:
    case kAppEvent_MissionLostMovieEnd: GoToScreen(kScreen_Debriefing); break;
    case kAppEvent_CareerWonMovieEnd: GoToScreen(kScreen_AfterCareerWon); break;
    case kAppEvent_CareerLostMovieEnd: GoToScreen(kScreen_AfterCareerLost); break;
    default: break;
    }
    return 0;
}

namespace {

// The movie screens: the file each plays and the events it posts when it ends or is skipped.
struct MovieScreen {
    int screen;
    const char* file;
    int endEvent;
    int skipEvent;
    bool lowRes; // played in a 640x480 2D mode
};

// The last four movies post the same event whether they end or are skipped. Two of them share one
// file and differ only in where their event leads: debriefing or the end of the career.
constexpr MovieScreen kMovieScreens[] = {
    {GameApp::kScreen_LogoMovie, "halvik.avi", GameApp::kAppEvent_LogoMovieEnd, GameApp::kAppEvent_LogoMovieSkipped, false},
    {GameApp::kScreen_IntroMovie, "trov_intro.avi", GameApp::kAppEvent_IntroMovieEnd, GameApp::kAppEvent_IntroMovieSkipped, false},
    {GameApp::kScreen_ExplosionMovie, "explosion.avi", GameApp::kAppEvent_ExplosionMovieEnd, GameApp::kAppEvent_ExplosionMovieEnd, true},
    {GameApp::kScreen_MissionLostMovie, "career_lost.avi", GameApp::kAppEvent_MissionLostMovieEnd, GameApp::kAppEvent_MissionLostMovieEnd, true},
    {GameApp::kScreen_CareerWonMovie, "career_won.avi", GameApp::kAppEvent_CareerWonMovieEnd, GameApp::kAppEvent_CareerWonMovieEnd, true},
    {GameApp::kScreen_CareerLostMovie, "career_lost.avi", GameApp::kAppEvent_CareerLostMovieEnd, GameApp::kAppEvent_CareerLostMovieEnd, true},
};

constexpr int kMovieWidth = 640;
constexpr int kMovieHeight = 480;

} // namespace

void GameApp::GoToScreen(int screen)
{
    // Asking again for the running game would stop it and leave the screen without a game.
    if (screen == mCurrentScreen)
        return;
    // LeaveScreen looks at mCurrentScreen to know what to tear down, so it must run before the
    // change. EnterScreen runs after it, because some screens replace the value with the main
    // menu.
    LeaveScreen(screen);
    mCurrentScreen = screen;
    EnterScreen(screen);
}

void GameApp::LeaveScreen(int next)
{
    // Relies on the numeric order of the screen constants: the menu controller is kept for every
    // value in this range, as those screens are shown through it.
    bool toMenuScreen = next >= kScreen_Debriefing && next <= kScreen_AfterCareerWon;
    if (mCurrentScreen == kScreen_MainMenu && !toMenuScreen && mMenuController) {
        // The window list must forget the controller before it is deleted, or the next update or
        // draw would reach a dead window.
        mWindows.RemoveWindow(mMenuController);
        delete mMenuController;
        mMenuController = nullptr;
        mDataTables.Unload("ControlDataTable", "menu.dat");
    } else if (mCurrentScreen == kScreen_GameRunning) {
        StopGame();
    } else if (mCurrentScreen == kScreen_Launch) {
        // Moving on from the launch to the running game removes only the sequence; the server and
        // client it prepared stay.
        DeleteLaunchSequence();
    }
}

// Debriefing and mission are pages of the main menu, so they end up recorded as kScreen_MainMenu
// and can be asked for again later.
void GameApp::EnterScreen(int screen)
{
    switch (screen) {
    case kScreen_MainMenu: ShowMainMenu(); break;
    case kScreen_Debriefing:
    case kScreen_Mission:
        ShowMainMenu();
        // While a career is running the debriefing opens no page of its own, just the menu.
        if (screen == kScreen_Mission || !(mCareer && mCareer->mRunning))
            OpenMenuScreen(screen == kScreen_Mission ? "Mission" : "Debrief");
        mCurrentScreen = kScreen_MainMenu;
        break;
    case kScreen_AfterCareerLost:
    case kScreen_AfterCareerWon: mCurrentScreen = kScreen_MainMenu; break;
    case kScreen_GameRunning:
        // The world is drawn through the 3D device, which only the 3D mode creates.
        SetVideoMode(mPreferences.mWidth, mPreferences.mHeight, kVideoMode_3D, 0);
        // Being in the window list is what gives server and client their updates. StopGame also
        // reads it as the sign that they were really running.
        if (mServer)
            mWindows.AddWindow(mServer);
        if (mClient)
            mWindows.AddWindow(mClient);
        break;
    // The launch screen has no case and arrives here too; no movie matches it, so nothing opens
    // and StartGame adds the sequence itself.
    default: OpenMovie(screen); break;
    }
}

void GameApp::OpenMovie(int screen)
{
    for (const MovieScreen& movie : kMovieScreens) {
        if (movie.screen != screen)
            continue;
        if (movie.lowRes)
            SetVideoMode(kMovieWidth, kMovieHeight, kVideoMode_2D, 0);
        // The window's end or skip event moves the application on.
        DebugTrace("Movie %s", movie.file);
        OpenScreen(new MovieWindow(movie.file, this, movie.endEvent, movie.skipEvent));
    }
}

void GameApp::OpenMenuScreen(const char* name)
{
    if (!mMenuController)
        return;
    // Handed over directly, not posted: the message lives only for the call.
    MenuMessage request("App", name, MenuMessage::kType_GoTo);
    mMenuController->HandleMessage(0, &request, MenuMessage::kPayloadSize);
}

// Does nothing if the menu already exists, so going from the menu to one of its pages keeps the
// controller and the video mode.
void GameApp::ShowMainMenu()
{
    if (mMenuController)
        return;
    SetVideoMode(kScreenWidth2D, kScreenHeight2D, kVideoMode_2D, 0);
    mMenuController = new MenuController("Menu.dat");
    mMenuController->Show();
    mWindows.AddWindow(mMenuController);
    // The prompt appears once per run, however often the menu is built anew.
    if (mSoundManager && !mSoundManager->IsEnabled() && !mNoSoundPromptShown) {
        mNoSoundPromptShown = 1;
        // Nothing has been drawn yet: the menus are drawn once so that the prompt's frozen
        // backdrop is the main menu.
        mMenuController->Draw();
        OpenScreen(new OkayPrompt(nullptr, GetString("prompt_nosound"), 0, OkayPrompt::kOkayCode));
    }
}

// Puts a screen on top of the game or menu. The order serves the picture behind it: stack and
// cursor are hidden, the game is drawn with its HUD, and only then is the new screen pushed.
// Returns what the screen's OnOpened reports, or 0 if there is no screen or stack.
int GameApp::OpenScreen(StackScreen* screen)
{
    if (!screen || !mScreenStack)
        return 0;
    // A modal screen holds one pause of its own, which CloseTopScreen gives back.
    if (screen->IsModal())
        Pause();
    if (mScreenStack->IsVisible())
        mScreenStack->Hide();
    if (mCursor)
        mCursor->Hide();
    if (mClient) {
        // The current game view stays behind the new screen.
        mClient->ShowHud();
        mWindows.DrawAll();
        mClient->HideHud();
    }
    mScreenStack->Push(screen);
    mScreenStack->Show();
    if (mCursor) {
        // One Show answers the Hide above, the other the Hide that CloseTopScreen makes, so the
        // calls balance over the life of a screen.
        mCursor->Show();
        mCursor->Show();
    }
    if (mMenuController)
        mMenuController->Hide();
    return screen->OnOpened();
}

// Undoes OpenScreen for the top screen. The HUD and the menu come back only once the stack is
// empty; with another screen beneath, that one stays in view.
void GameApp::CloseTopScreen()
{
    StackScreen* top = mScreenStack ? mScreenStack->GetTop() : nullptr;
    if (!top)
        return;
    if (mCursor)
        mCursor->Hide();
    // Asked before Pop, since top must not be used once it has left the stack.
    if (top->IsModal())
        Resume();
    mScreenStack->Pop();
    if (mScreenStack->GetCount() > 0)
        return;
    mScreenStack->Hide();
    if (mClient)
        mClient->ShowHud();
    if (mMenuController)
        mMenuController->Show();
}

// Works out which screen follows a mission: a career that is over goes to its own movie, a failed
// special mission to a movie first, and the others to the debriefing or, for flagged maps, the
// mission page. Without a career the name is empty and nothing is recorded, so only the map flag
// decides.
void GameApp::OnMissionEnd()
{
    constexpr int kBombExploded = 19;
    constexpr int kBlownUpSelf = 20;
    constexpr int kQuerySuccess = 21;
    String mission(mCareer ? mCareer->GetMissionName() : "");
    bool success = mCareer && mCareer->Query(kQuerySuccess, -1, nullptr) == 1;
    auto recorded = [&](int kind) { return mCareer && mCareer->CountMissionEvents(nullptr, kind, nullptr) > 0; };
    bool missionR = StrEqualNoCase(mission.Text(), "MissionR");
    bool missionSY = StrEqualNoCase(mission.Text(), "MissionS") || StrEqualNoCase(mission.Text(), "MissionY");
    // A failed MissionR counts as an explosion even when none was recorded. The event is added
    // before CheckCareerEnd, so the career is judged with it included.
    if (missionR && !success && !recorded(kBombExploded) && mCareer)
        mCareer->OnGameEvent(kBombExploded);
    int won = 0;
    if (mCareer && mCareer->mRunning && mCareer->CheckCareerEnd(&won)) {
        GoToScreen(won ? kScreen_CareerWonMovie : kScreen_CareerLostMovie);
        return;
    }
    int next = kScreen_Debriefing;
    // An explosion in any other mission leaves next at the debriefing and, because this branch was
    // taken, the map flag is not looked at.
    if (recorded(kBombExploded) || recorded(kBlownUpSelf)) {
        if (missionR)
            next = kScreen_ExplosionMovie;
        else if (missionSY)
            next = kScreen_MissionLostMovie;
    } else if (missionSY && !success) {
        // For example, MissionS lost without an explosion plays career_lost.avi, whose end event
        // then leads to the debriefing.
        next = kScreen_MissionLostMovie;
    } else if (missionR && !success) {
        next = kScreen_ExplosionMovie;
    } else if (mMapFlags & 1) {
        // Bit 0 is set by StartGame from the map's load entry, and StopGame clears it, so it must
        // be read before GoToScreen.
        next = kScreen_Mission;
    }
    GoToScreen(next);
}

// Builds a new game and hands it to a launch sequence; play begins only when that sequence moves
// on to kScreen_GameRunning. A missing map is reported before anything is torn down here.
void GameApp::StartGame(const char* mapName)
{
    // Seeding again for each game makes a given seed start every one from the same random
    // sequence.
    if (mSeed != -1)
        SeedRandom(static_cast<uint32_t>(mSeed));
    std::string scene = std::string(mapName) + ".scn";
    FileManagerList* files = EngineGlobals::mFileManagers;
    if (!files || !files->Exists(scene.c_str(), nullptr, 0)) {
        MessageBoxf("Map '%s' not found", scene.c_str());
        return;
    }
    // The name may be the running game's, which leaving its screen resets.
    String map(mapName);
    // Leaving a running game deletes its server, client and transports, so the new ones must be
    // created after this.
    GoToScreen(kScreen_Launch);
    mViewStart = {};
    mServer = new Server;
    mClient = new Client;
    auto* toServer = new MessageCollector;
    auto* toClient = new MessageCollector;
    // From here the list owns both transports; server and client only use them, and StopGame
    // deletes them after both are gone.
    mTransports.Add(toServer);
    mTransports.Add(toClient);
    toServer->Connect(mServer);
    toClient->Connect(mClient);
    MapLoadDataTable* loads = GetMapLoadTable();
    // The entry depends on the career's entry port as well as the map; without a career port 0 is
    // used.
    const MapLoadEntry* load = loads ? loads->GetEntry(map.Text(), mCareer ? mCareer->GetEntryPort() : 0) : nullptr;
    // Comes before the local player's slot is filled, which it would otherwise wipe.
    ResetClientSlots();
    mMapName = map;
    mMapFlags = load && load->mapFlag ? 1 : 0;
    ClientSlot& local = mClientSlots[0];
    local.mName = "player0";
    local.mClientId = 0;
    local.mActive = 1;
    local.mStarted = 1;
    local.mEntityIndex = 0;
    local.mTransport = toClient;
    mLaunchSequence = new LaunchSequence;
    mLaunchSequence->Show();
    mWindows.AddWindow(mLaunchSequence);
    mLaunchSequence->mNextScreen = kScreen_GameRunning;
    mServer->SetInboundTransport(toServer);
    mClient->SetTransports(toServer, toClient, 0);
}

void GameApp::DeleteLaunchSequence()
{
    if (!mLaunchSequence)
        return;
    mWindows.RemoveWindow(mLaunchSequence);
    delete mLaunchSequence;
    mLaunchSequence = nullptr;
}

// Ends the game in dependency order: launch, client, server, resources, then transports.
// Everything is tested or may be null, so a second call, as when StartGame leaves a game already
// stopped, finds nothing more to delete.
void GameApp::StopGame()
{
    DebugTrace("Stopping game");
    // A game stopped during its launch takes the launch with it, which resumes the clock.
    DeleteLaunchSequence();
    // A client that never reached the window list was still launching, so it has no mission
    // counters to update and is deleted without Stop.
    if (mClient && mWindows.Find(mClient) >= 0) {
        if (mCareer)
            mCareer->UpdateMissionCounters();
        mClient->Stop();
        mWindows.RemoveWindow(mClient);
    }
    if (mServer && mWindows.Find(mServer) >= 0) {
        mServer->Stop();
        mWindows.RemoveWindow(mServer);
    }
    delete mClient;
    mClient = nullptr;
    delete mServer;
    mServer = nullptr;
    UnloadGameResources();
    mTransports.DeleteAll(1);
    mMapName = "";
    mMapFlags = 0;
    mAmbientSound = 0;
    mPlayAnnounced = 0;
    ResetClientSlots();
}

void GameApp::UnloadGameResources()
{
    if (mScene) {
        // The scene is unlocked before it is unloaded, and its handle is cleared below so that a
        // second call skips both steps.
        UnlockScene(mScene);
        UnloadScene(mScene);
    }
    mWorld = nullptr;
    mScene = 0;
    mDataTables.ReleaseAll();
    delete mDialogTable;
    mDialogTable = nullptr;
    UnloadAllTextures();
    UnloadAllSprites();
    UnloadAllSounds();
    // Skins and skeletons are named after the entity that made them, so every game makes new
    // ones: the managers are emptied, not only unloaded.
    UnloadAllSkins(1);
    UnloadAllSkinRes();
    UnloadAllSkeletons(1);
    UnloadAllAnims();
    UnloadAllScenes();
    UnloadAllSoundRes();
}

// Puts each slot back to its defaults except mStarted, which survives from game to game, and
// restarts its last-heard time from now.
void GameApp::ResetClientSlots()
{
    uint32_t now = GetClock().GetTime();
    for (ClientSlot& slot : mClientSlots) {
        int32_t started = slot.mStarted;
        slot = ClientSlot();
        slot.mStarted = started;
        slot.mLastHeard = static_cast<int32_t>(now);
    }
}

void GameApp::RestartGame()
{
    // Copied first, because StartGame leads to StopGame, which empties mMapName.
    String map = mMapName;
    StartGame(map.Text());
}

// Finds a place for a joining client. An address already known gets its old slot back if the
// session matches; otherwise the first open slot is taken. Returns the slot's index, kJoinRefused
// for a wrong session, or -1 when no slot is open. The request must hold at least 50 readable
// bytes: 30 of name, then 20 of address.
int GameApp::FindOrAddClientSlot(const void* request, MessageTransport* transport, uint32_t session)
{
    constexpr int kNameSize = 30;
    constexpr int kAddressSize = 20;
    const char* bytes = static_cast<const char*>(request);
    // The request's texts are fixed fields; a peer need not end them.
    std::string name(bytes, strnlen(bytes, kNameSize));
    std::string address(bytes + kNameSize, strnlen(bytes + kNameSize, kAddressSize));
    // Rewrites a slot for the new client but carries over mEntityIndex and mStarted, which belong
    // to the place in the game and not to who fills it.
    auto fill = [&](int index, int id) {
        ClientSlot& slot = mClientSlots[index];
        int32_t started = slot.mStarted;
        int32_t entityIndex = slot.mEntityIndex;
        slot = ClientSlot();
        slot.mName = name.c_str();
        slot.mActive = 1;
        slot.mClientId = id;
        slot.mEntityIndex = entityIndex;
        slot.mTransport = transport;
        slot.mStarted = started;
        slot.mLastHeard = static_cast<int32_t>(GetClock().GetTime());
        mTransports.Add(transport);
        return id;
    };
    for (int i = 0; i < kClientSlotCount; ++i) {
        MessageTransport* known = mClientSlots[i].mTransport;
        int id = mClientSlots[i].mClientId;
        // The id read from the slot is used as an index below, so anything outside the table is
        // passed over.
        if (!known || !StrEqualNoCase(known->GetName(), address.c_str()) || id < 0 || id >= kClientSlotCount)
            continue;
        // Only the client that holds the slot may take it again.
        if (mClientSlots[id].mSession != session)
            return kJoinRefused;
        // Remembered before fill overwrites it. It is deleted only if it differs from the new
        // transport and is still in the list, so the one just installed is not lost.
        MessageTransport* replaced = mClientSlots[id].mTransport;
        fill(id, id);
        if (replaced && replaced != transport && mTransports.Find(replaced) >= 0) {
            mTransports.Remove(replaced);
            delete replaced;
        }
        return id;
    }
    // An open slot has an entity to play and no transport yet; an index of -1 marks one with no
    // entity.
    for (int i = 0; i < kClientSlotCount; ++i)
        if (mClientSlots[i].mEntityIndex != -1 && !mClientSlots[i].mTransport)
            return fill(i, i);
    return -1;
}

int GameApp::AddWindow(UIWindow* window) { return mWindows.AddWindow(window); }

// Takes the window over and deletes it, so it must come from new and the caller must not use it
// afterwards.
void GameApp::RemoveWindow(UIWindow* window)
{
    mWindows.RemoveWindow(window);
    delete window;
}

void GameApp::ShowConsole()
{
    if (!mConsole || mConsole->IsVisible())
        return;
    // Placed anew each time, since the client height may have changed with the video mode while
    // the console was hidden.
    mConsole->SetPosition(WindowPoint{0, EngineGlobals::mClientHeight - kConsoleHeight});
    mConsole->Show();
    UpdateViewport();
}

void GameApp::HideConsole()
{
    if (!mConsole || !mConsole->IsVisible())
        return;
    mConsole->Hide();
    UpdateViewport();
}

// Centres a view of mViewSize percent in the client area. At 640x480 and 80 percent it is 512x384
// with its corner at 64,48, so it ends at 576,432. A visible console then cuts the bottom edge,
// without moving the view up.
void GameApp::UpdateViewport()
{
    int w = EngineGlobals::mClientWidth;
    int h = EngineGlobals::mClientHeight;
    int width = w * mViewSize / 100;
    int height = h * mViewSize / 100;
    WindowRect view{(w - width) / 2, (h - height) / 2, 0, 0};
    view.right = view.left + width;
    view.bottom = view.top + height;
    if (mConsole && mConsole->IsVisible() && view.bottom > h - kConsoleHeight)
        view.bottom = h - kConsoleHeight;
    // The engine's viewport set-up (near 2.0, far 1400.0, 60 degrees) comes with the display.
    mViewport = view;
}

// The limit is tested before the step, so sizes must lie whole steps away from kMaxViewSize, where
// the constructor starts; otherwise a step would pass the limit.
void GameApp::GrowView()
{
    // Clearing the old view comes with the display's viewport clear.
    if (mViewSize < kMaxViewSize)
        mViewSize += kViewSizeStep;
    UpdateViewport();
}

void GameApp::ShrinkView()
{
    if (mViewSize > kMinViewSize)
        mViewSize -= kViewSizeStep;
    UpdateViewport();
}

void GameApp::LaunchStep(int a, int b)
{
    if (mLaunchSequence)
        mLaunchSequence->LoadGameData(a, b);
}

// Progress that arrives when no launch is on, such as loading outside a game, is simply dropped.
void GameApp::OnLoadProgress(int done, int total)
{
    if (mLaunchSequence)
        mLaunchSequence->SetProgress(done, total);
}

// Passes each entity of the map to the server and, on the way, notes the view's start from the
// first trv_start with a non-zero Position. Later ones change nothing until StartGame clears
// mViewStart.
void GameApp::SpawnEntity(ResourceHandle, ParamList* params, int entityNumber, int lightNumber)
{
    int position = 0;
    if (params && !mViewStart.found && StrEqualNoCase(params->GetString("classname"), "trv_start") &&
        params->GetInt("Position", &position) == 0 && position) {
        mViewStart.found = 1;
        mViewStart.origin = params->GetVector("Origin");
        mViewStart.heading = params->GetAngle("Angle");
    }
    if (mServer && params)
        mServer->SpawnEntity(entityNumber, lightNumber, *params);
}

void GameApp::OnOutOfMemory() { FatalErrorf("out of memory"); }

int GameApp::OnWindowMessage(uint32_t message, WParam wParam, LParam)
{
    if (message != kWindowMessage_Command)
        return 0;
    // The command id is in the low 16 bits of wParam; the high half carries other data and must be
    // masked off. Any command counts as handled, known or not.
    if ((wParam & 0xFFFF) == kFileExitCommand)
        Quit();
    return 1;
}

void GameApp::OnMouseMove(WindowPoint point) { mWindows.DispatchFirst(point, &UIWindow::OnMouseMove); }
// The numbers passed on are the Windows virtual-key codes of the buttons, 1 left, 2 right and 4
// middle, so a button can be bound like a key.
void GameApp::OnLButtonDown(WindowPoint point) { MouseButton(point, &UIWindow::OnLButtonDown, 1, 1); }
void GameApp::OnLButtonUp(WindowPoint point) { MouseButton(point, &UIWindow::OnLButtonUp, 1, 0); }
void GameApp::OnMButtonDown(WindowPoint point) { MouseButton(point, &UIWindow::OnMButtonDown, 4, 1); }
void GameApp::OnMButtonUp(WindowPoint point) { MouseButton(point, &UIWindow::OnMButtonUp, 4, 0); }
void GameApp::OnRButtonDown(WindowPoint point) { MouseButton(point, &UIWindow::OnRButtonDown, 2, 1); }
void GameApp::OnRButtonUp(WindowPoint point) { MouseButton(point, &UIWindow::OnRButtonUp, 2, 0); }

namespace {

bool HasHud()
{
    const Client* client = GetClient();
    return client && client->GetHud();
}

// The keypad digits reach the windows and the bindings as the plain digits.
int PlainDigit(int key)
{
    constexpr int kKeypad0 = 96;
    constexpr int kKeypad9 = 105;
    // Key 99, keypad 3, becomes 99 - 96 + 48 = 51, the code of the plain digit 3.
    return key >= kKeypad0 && key <= kKeypad9 ? key - kKeypad0 + '0' : key;
}

} // namespace

void GameApp::OnKeyDown(int key, int keyData)
{
    key = PlainDigit(key);
    // During a game the HUD runs the bindings of the keys it takes; a game without one (its
    // player's character is gone) leaves them to the console, so it can still be reached.
    if (!mWindows.DispatchKeyDown(key, keyData) && mConsole && !HasHud())
        mConsole->RunKeyBinding(key, keyData, 1);
}

// Must mirror OnKeyDown, digit mapping included, so that the release reaches the same binding as
// the press.
void GameApp::OnKeyUp(int key, int keyData)
{
    key = PlainDigit(key);
    if (!mWindows.DispatchKeyUp(key, keyData) && mConsole && !HasHud())
        mConsole->RunKeyBinding(key, keyData, 0);
}

// Offers the click to the windows under the point first and falls back to the console binding on
// the same terms as the keys.
void GameApp::MouseButton(WindowPoint point, MouseOperation operation, int key, int down)
{
    if (!mWindows.DispatchFirst(point, operation) && mConsole && !HasHud())
        mConsole->RunKeyBinding(key, 0, down);
}

void GameApp::OnChar(int character, int keyData) { mWindows.DispatchChar(character, keyData); }

// Returns the font of that name, ignoring case, and creates it on first request. The list keeps
// ownership, so callers must not delete it. Without a display the result is null, which callers
// must expect.
Font* GameApp::GetFont(const char* name)
{
    if (!mDirectDraw)
        return nullptr;
    for (int i = 0; i < mFonts.GetCount(); ++i)
        if (StrEqualNoCase(mFonts.Get(i)->GetName(), name))
            return mFonts.Get(i);
    mFonts.SetOwnsElements(1);
    auto* font = new Font(name);
    mFonts.Add(font);
    return font;
}
