#pragma once

#include <cstdint>

#include "engine/GEngine.h"
#include "engine/PtrArray.h"
#include "game/tables/DataTableManager.h"
#include "game/Preferences.h"
#include "engine/String.h"
#include "objects/ClientSlot.h"
#include "objects/MessageTransport.h"
#include "ui/Font.h"
#include "ui/WindowList.h"

class ButtonNameTable;
class Career;
class CharDataTable;
class DialogDataTable;
class GunDataTable;
class MapDataTable;
class MapLoadDataTable;
class OfficerDataTable;
class Client;
class Console;
class DataTable;
class KeyNameTable;
class LaunchSequence;
class LogWindow;
class MenuController;
class MouseCursor;
class ScreenStack;
class StackScreen;
class Scene;
class Server;
class StringDataTable;
class UIWindow;

// The resource memory limits start-up derives from the machine's memory and "config.dat".
struct MemoryLimits {
    uint32_t sprite2D = 0;
    uint32_t sprite3D = 0;
    uint32_t skelAnim = 0;
    uint32_t lightmapCache = 0;
};

// The limits for a machine with that much physical memory: the three configured limits times 4
// (above 64,000,000 bytes), 2 (above 32,000,000) or 1, and the lightmap cache as configured but
// at least 2,097,152 bytes, or by the memory class when configured as 0.
MemoryLimits ChooseMemoryLimits(uint32_t physicalMemory, uint32_t sprite2D, uint32_t sprite3D,
                                uint32_t skelAnim, uint32_t lightmapCacheSize);

// The game's application: the one GEngine of the program. It owns the window list, the console,
// the cursor, the screen stack, the menus, the tables, the preferences, the name tables and the
// career for the whole run, and the server, client, transports and launch sequence of one game.
class GameApp : public GEngine {
public:
    static constexpr int kScreenWidth2D = 800;
    static constexpr int kScreenHeight2D = 600;
    static constexpr int kDefault3DWidth = 640;
    static constexpr int kDefault3DHeight = 480;
    static constexpr int kMinScreenWidth = 320;
    static constexpr int kMinScreenHeight = 240;
    static constexpr int kClientSlotCount = 8;
    static constexpr int kConsoleHeight = 200;
    static constexpr int kTableGrowBy = 20;
    static constexpr int kMaxViewSize = 100;
    static constexpr int kMinViewSize = 10;
    static constexpr int kViewSizeStep = 10;
    static constexpr float kMaxFrameStep = 0.1f;
    static constexpr uint32_t kCacheTrimGapMs = 5000;
    static constexpr int kCommandSize = 300;
    static constexpr int kTitleId = 1000;
    static constexpr int kIconId = 223;
    static constexpr const char* kWindowClassName = "Trov3DemoWindow";
    static constexpr const char* kIniFileName = "vedidadu.ini";
    static constexpr const char* kNoFileManagersText = "No file managers found.  Check VEDIDADU.INI";
    // The exit code when the program cannot start for want of data files.
    static constexpr int kExitNoFileManagers = 1;

    static constexpr int kTraceStatsResetMs = 60000;
    static constexpr int kStatsLineSize = 256;

    // Application screens.
    enum Screen {
        kScreen_None = 0,
        kScreen_MainMenu = 1,
        kScreen_Debriefing = 2,
        kScreen_Mission = 3,
        kScreen_AfterCareerLost = 4,
        kScreen_AfterCareerWon = 5,
        kScreen_GameRunning = 6,
        kScreen_Launch = 7,
        kScreen_LogoMovie = 8,
        kScreen_IntroMovie = 9,
        kScreen_ExplosionMovie = 10,
        kScreen_MissionLostMovie = 11,
        kScreen_CareerWonMovie = 12,
        kScreen_CareerLostMovie = 13,
    };
    // Application events (posted to the application).
    enum AppEvent {
        kAppEvent_MissionEnd = 1,
        kAppEvent_Quit = 2,
        kAppEvent_Restart = 3,
        kAppEvent_StartMap = 4,
        kAppEvent_LostConnection = 5,
        kAppEvent_CloseScreen = 6,
        kAppEvent_LogoMovieEnd = 7,
        kAppEvent_IntroMovieEnd = 8,
        kAppEvent_LogoMovieSkipped = 9,
        kAppEvent_IntroMovieSkipped = 10,
        kAppEvent_ExplosionMovieEnd = 11,
        kAppEvent_MissionLostMovieEnd = 12,
        kAppEvent_CareerWonMovieEnd = 13,
        kAppEvent_CareerLostMovieEnd = 14,
    };
    // The bit of the game's debug word (the mission-end check every frame) that starting a map
    // clears.
    static constexpr uint32_t kDebugWord_ClearedAtStart = 0x1000;
    // The counted world queries of the statistics line.
    enum TraceStatKind {
        kTraceStat_TraceRay,
        kTraceStat_ClientTraceRay,
        kTraceStat_PointInCell,
        kTraceStat_ClientPointInCell,
        kTraceStatCount,
    };
    struct TraceStat {
        uint32_t frameCount = 0;
        uint32_t total = 0;
        uint32_t peak = 0;
    };

    // Process-wide values of the game, set before the entry runs or by it.
    static inline int32_t mDefault3DWidth = kDefault3DWidth;
    static inline int32_t mDefault3DHeight = kDefault3DHeight;
    static inline int32_t mAdapterSwitch = 0;
    static inline int32_t mVerifyAnims = 0;
    static inline int32_t mBuildLightmaps = 0;
    static inline float mGameTime = 0.0f;
    static inline float mPrevGameTime = 0.0f;
    static inline float mFrameStep = 0.0f;

    // Takes the adapter switches and, without one, the adapter part of the preferences file.
    GameApp(char** arguments, int count);
    ~GameApp() override;

    int HandleMessage(int code, void* data, int size) override;
    void Reserved() override {}
    // The start-up; ends the process (kExitNoFileManagers) when "vedidadu.ini" gives no data
    // files.
    void OnInit() override;
    void OnChar(int character, int keyData) override;
    void OnKeyDown(int key, int keyData) override;
    void OnKeyUp(int key, int keyData) override;
    int OnSysChar(int, int) override { return 0; }
    int OnSysKeyDown(int, int) override { return 0; }
    int OnSysKeyUp(int, int) override { return 0; }
    void OnLButtonDown(WindowPoint point) override;
    void OnLButtonUp(WindowPoint point) override;
    void OnMButtonDown(WindowPoint point) override;
    void OnMButtonUp(WindowPoint point) override;
    void OnMouseMove(WindowPoint point) override;
    void OnOutOfMemory() override;
    void OnRButtonDown(WindowPoint point) override;
    void OnRButtonUp(WindowPoint point) override;
    void Tick(uint32_t now) override;
    int OnWindowMessage(uint32_t message, WParam wParam, LParam lParam) override;
    void OnDisplayPaused() override {}
    void OnDisplayResumed() override {}
    void OnLoadProgress(int done, int total) override;
    // Falls back to 640x480 (2D) or 800x600 (3D) when the mode list lacks the size, and a failed
    // 3D mode to 640x480 once; a mode that still fails is fatal. Returns 1.
    int SetVideoMode(int width, int height, int kind, int force) override;
    void SpawnEntity(ResourceHandle scene, ParamList* params, int entityNumber, int lightNumber) override;

    // Application events 1 to 14 (data: the map name of event 4); other codes do nothing.
    // Answers 0.
    int OnAppEvent(int code, void* data, int size);
    // Leaves the current screen (the menus, the running game or the launch) and enters the
    // given one. A request for the current screen changes nothing.
    void GoToScreen(int screen);
    // Builds the menus from "Menu.dat" and puts them into the window list, unless they exist. The
    // first time it builds them while sound output is off it opens the "prompt_nosound" prompt.
    void ShowMainMenu();
    // Hands the menus the request for their top-level screen of that name (context "App").
    void OpenMenuScreen(const char* name);
    // Pushes the screen onto the screen stack (which owns it from here on) in front of the
    // current game view: a modal screen pauses the game first; the HUD is drawn once into the back
    // buffer for the screen's backdrop; the cursor's show count rises by one while it is open and
    // the menus hide. Answers the screen's OnOpened.
    int OpenScreen(StackScreen* screen);
    // The font of the name (without regard to case), made on first use; null before the display
    // exists, since a font's glyphs are a sprite.
    Font* GetFont(const char* name);
    // The screen that follows a mission by its outcome.
    void OnMissionEnd();
    // Starts the map when its ".scn" file exists ("Map '%s' not found" otherwise): a server and a
    // client linked by two in-process transports, slot 0 the local player "player0".
    void StartGame(const char* mapName);
    // Stops the client and the server, deletes them with the transports and releases the
    // game's resources. Nothing running is fine.
    void StopGame();
    void RestartGame();
    // Releases the scene, the per-game tables and every unlocked resource.
    void UnloadGameResources();
    // The slot a joining client gets (same address first, then a free slot with a character);
    // the transport then belongs to the slot and to the transports, which own it (a slot taken
    // again deletes the transport it had). -1 when none is free; kJoinRefused when the address is
    // a connected slot's and `session` is not that slot's. The request is the 50-byte join request.
    static constexpr int kJoinRefused = -2;
    int FindOrAddClientSlot(const void* request, MessageTransport* transport, uint32_t session);
    // Posts the quit message; the runner then ends the loop.
    void Quit();

    // Pauses nest; game time runs only at a count of 0. The first pause releases the client's
    // pressed game buttons. Resume at a count of 0 does nothing.
    void Pause();
    void Resume();

    // Puts the window into the first empty slot of the window list, or appends it.
    int AddWindow(UIWindow* window);
    // Empties the window's slot and deletes the window.
    void RemoveWindow(UIWindow* window);
    void ShowConsole();
    void HideConsole();
    // The view: the client area scaled by the view size, centred, kept above a visible console.
    void UpdateViewport();
    // The view size by one step, within kMinViewSize..kMaxViewSize.
    void GrowView();
    void ShrinkView();
    void LaunchStep(int a, int b);
    // Offers a button to the windows; during a game the HUD takes it and runs its binding, and a
    // game without a HUD leaves the binding of the button's key (1 left, 2 right, 4 middle) to the
    // console, as with the keys.
    void MouseButton(WindowPoint point, MouseOperation operation, int key, int down);
    // Counts one world query for the statistics line.
    void CountTrace(TraceStatKind kind);

    // The tables loaded on first use; each stays until the application ends, the dialog table
    // until the next game stop.
    StringDataTable* GetStringTable();
    StringDataTable* GetConfigTable();
    DialogDataTable* GetDialogTable();
    MapDataTable* GetMapTable();
    MapLoadDataTable* GetMapLoadTable();
    OfficerDataTable* GetOfficerTable();
    GunDataTable* GetGunTable();
    CharDataTable* GetCharTable();

    // The preferences file: the window title with ".cfg".
    String GetPreferencesFileName() const;

    // Settings game code asks for: bits of the map flag word, the preferences, the map and seed.
    int GetMapFlagBit0() const { return mMapFlags & 1; }
    int GetMapFlagBit1() const { return (mMapFlags >> 1) & 1; }
    int GetMapFlagBit3OrNotBit0() const { return (mMapFlags & 1) ? (mMapFlags >> 3) & 1 : 1; }
    int GetMapFlagBits0And2() const { return (mMapFlags & 5) == 5; }
    int GetDetailLevel() const { return mPreferences.mDetail; }
    int DetailIs2() const { return mPreferences.mDetail == 2; }
    int GetDifficulty() const { return mPreferences.mDifficulty; }
    int GetBloodSetting() const { return mPreferences.mBlood; }
    int GetShootGoodGuys() const { return mPreferences.mShootGoodGuys; }
    int IsBloodShown() const { return mPreferences.mBlood && !(mMapFlags & 1); }
    void SetTimeRate(float rate) { mCycleRate = rate; }
    const char* GetMapName() const { return mMapName.Text(); }
    int32_t GetSeed() const { return mSeed; }

    WindowList mWindows;
    int32_t mCurrentScreen = kScreen_None;
    Console* mConsole = nullptr;
    LogWindow* mLogWindow = nullptr;
    MouseCursor* mCursor = nullptr;
    MenuController* mMenuController = nullptr;
    int32_t mStats = 0;
    Client* mClient = nullptr;
    Server* mServer = nullptr;
    ClientSlot mClientSlots[kClientSlotCount];
    String mMapName;
    int32_t mMapFlags = 0;
    int32_t mSeed = -1;
    PtrArrayOf<MessageTransport> mTransports{kTableGrowBy};
    // The fonts made so far; they stay for the run.
    PtrArrayOf<Font> mFonts{kTableGrowBy};
    float mTimeDivisor = 1.0f;
    uint32_t mLastTickTime = 0;
    char** mArguments = nullptr;
    int32_t mArgumentCount = 0;
    // The map's first officer start ("trv_start" at "Position" 0) as it spawned: where the
    // client's world view stands while there is no HUD.
    struct ViewStart {
        int found = 0;
        Vector3 origin;
        float heading = 0.0f;
    };
    ViewStart mViewStart;
    // The running game's scene (kept by the launch sequence) and its locked handle.
    Scene* mWorld = nullptr;
    ResourceHandle mScene = 0;
    uint32_t mMessageSequence = 1;
    DataTableManager mDataTables;
    // The game's pause count (the engine's mPauseCount is the display's).
    int32_t mGamePauseCount = 0;
    Preferences mPreferences{this};
    KeyNameTable* mKeyNames = nullptr;
    ButtonNameTable* mButtonNames = nullptr;
    ScreenStack* mScreenStack = nullptr;
    LaunchSequence* mLaunchSequence = nullptr;
    // The mission's ambient loop, started by the launch sequence.
    ResourceHandle mAmbientSound = 0;
    // Set once the running game's first frame has been announced.
    int32_t mPlayAnnounced = 0;
    Career* mCareer = nullptr;
    int32_t mViewSize = kMaxViewSize;
    uint32_t mSpriteMemLimit2D = 0;
    uint32_t mSpriteMemLimit3D = 0;
    uint32_t mSkelAnimMemLimit = 0;
    int32_t mNoSoundPromptShown = 0;
    int32_t mAIEnabled = 1;
    StringDataTable* mStringTable = nullptr;
    StringDataTable* mConfigTable = nullptr;
    DialogDataTable* mDialogTable = nullptr;
    MapDataTable* mMapTable = nullptr;
    MapLoadDataTable* mMapLoadTable = nullptr;
    OfficerDataTable* mOfficerTable = nullptr;
    GunDataTable* mGunTable = nullptr;
    CharDataTable* mCharTable = nullptr;
    TraceStat mTraceStats[kTraceStatCount];
    uint32_t mStatsResetTime = 0;
    uint32_t mStatsResetFrame = 0;

private:
    void CreateWindows();
    // The command-line switches of start-up; true when "-map" started a game.
    bool ApplySwitches();
    void SetMemoryLimits();
    template <class Table>
    Table* LoadTable(Table** slot, const char* className, const char* fileName);
    void ResetClientSlots();
    void LeaveScreen(int next);
    void EnterScreen(int screen);
    void OpenMovie(int screen);
    void CloseTopScreen();
    void DrawTraceStats(uint32_t now);
    void AnnouncePlay();
    void DeleteLaunchSequence();
    void TrimCaches();
};

// The one application, null until its constructor runs.
inline GameApp* gGameApp = nullptr;
