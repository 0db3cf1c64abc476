/*
 * Handles the engine's shutdown, end-of-frame work, sound start-up, window placement, error texts,
 * display pausing and statistics overlay. Pausing is counted in mPauseCount, so nested pauses act
 * only on the outermost pair, and mInError keeps sounds, movies and the pause callbacks still once
 * it is set. InitSound builds the sound manager and output that FrameTail then drives and the
 * destructor takes down. The file managers and rasteriser live in EngineGlobals but are deleted
 * here, so they must outlive the resources unloaded before them.
 */
#include "engine/GEngine.h"

#include "engine/Camera.h"
#include "engine/MultitextureShader.h"
#include "engine/Rasterizer.h"

#include <cstdio>
#include <cstring>

#include "engine/DebugLog.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Device3D.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/WindowSystem.h"

namespace {

constexpr int kFullPathSize = 300;

// Returns a new[] copy that the caller must free with delete[]; null stays null, which is how an
// adapter name is cleared.
char* CopyText(const char* text)
{
    if (!text)
        return nullptr;
    std::size_t length = std::strlen(text) + 1;
    char* copy = new char[length];
    std::memcpy(copy, text, length);
    return copy;
}

}  // namespace

// The managers and the display-mode list are built as members, in member order; COM needs no
// initialisation here.
GEngine::GEngine() = default;

GEngine::~GEngine()
{
    uint32_t start = GetClock().GetTime();
    mInError = 1;
    if (mDirectDraw)
        mDirectDraw->RestoreDisplayMode();
    delete mCamera;
    mCamera = nullptr;
    delete mShader;
    mShader = nullptr;
    delete[] mRowOffsets;
    mRowOffsets = nullptr;
    // The overlay is held as a void pointer, so it needs the byte type back before delete[] can be
    // applied.
    delete[] static_cast<uint8_t*>(mDebugLines);
    mDebugLines = nullptr;
    delete[] mPrimaryAdapterName;
    delete[] mSecondaryAdapterName;
    mPrimaryAdapterName = nullptr;
    mSecondaryAdapterName = nullptr;
    mDisplayModes.DeleteAll(1);
    DebugLog("After deleting misc.: %8dms", static_cast<int>(GetClock().GetTime() - start));

    // Sounds go before the sound manager, their data after it.
    ResourceManager* const managers[] = {&mSkins, &mSkinDefs, &mSkeletons, &mAnims, &mScenes,
                                         &mSprites, &mTextures, &mSounds, &mMovies};
    for (ResourceManager* manager : managers)
        manager->DeleteAll();
    delete mSoundManager;
    mSoundManager = nullptr;
    mSoundData.DeleteAll();
    delete mAudioDevice;
    mAudioDevice = nullptr;
    // mDirectSound is a second pointer to the device just deleted, so it is only cleared.
    mDirectSound = nullptr;
    // The global is cleared only when it names this object; from then on MessageBox returns at
    // once.
    if (EngineGlobals::mApplication == this)
        EngineGlobals::mApplication = nullptr;

    // The device goes first, then the surfaces, then the 3D interfaces, and the display object
    // last, since the others were made through it.
    ReleaseDevice3D();
    // Takes the pointer by reference so that the member itself becomes null after its reference is
    // given up.
    auto release = [](DisplaySurface*& surface) {
        if (surface)
            surface->Release();
        surface = nullptr;
    };
    release(mZBufferSurface);
    release(mBackSurface);
    release(mPrimarySurface);
    Release3DInterfaces();
    if (mDirectDraw)
        mDirectDraw->Release();
    mDirectDraw = nullptr;
    DebugLog("After deleting DirectX objects: %8dms", static_cast<int>(GetClock().GetTime() - start));
    DebugLog("After CoUninitialize: %8dms", static_cast<int>(GetClock().GetTime() - start));

    delete EngineGlobals::mFileManagers;
    EngineGlobals::mFileManagers = nullptr;
    delete EngineGlobals::mRasterizer;
    EngineGlobals::mRasterizer = nullptr;
    DebugLog("Total shutdown time: %8dms", static_cast<int>(GetClock().GetTime() - start));
}

uint32_t GEngine::GetTime() { return GetClock().GetTime(); }

void GEngine::MessageBox(const char* text)
{
    if (!EngineGlobals::mApplication)
        return;
    // The pause is counted, so a box opened while the display is already paused leaves it paused
    // when it closes.
    PauseDisplay();
    GetMessageBoxes().Show(mWindow, text, "");
    ResumeDisplay();
}

int GEngine::OnWindowMessage(uint32_t, WParam, LParam) { return 0; }

void GEngine::OnLoadProgress(int, int) {}

void GEngine::SpawnEntity(ResourceHandle, ParamList*, int, int) {}

void GEngine::FrameTail()
{
    Tick(GetClock().GetTime());
    Present();
    if (mSoundManager)
        mSoundManager->Update();
    if (EngineGlobals::mObjectRegistry)
        EngineGlobals::mObjectRegistry->DispatchMessages();
}

void GEngine::InitSound()
{
    if (!mSoundManager)
        mSoundManager = new SoundManager;
    GetQuantTable();
    // Sound stays disabled unless an output is open by the end; on failure the manager remains, so
    // callers can still use it silently.
    mSoundManager->SetEnabled(0);
    // A second start keeps the open output and its sound on.
    if (mAudioDevice) {
        mSoundManager->SetEnabled(1);
        return;
    }
    auto* device = new AudioDevice;
    if (!device->OpenOutput()) {
        DebugLog("DirectSound initialized failed.  rc = %X", 1u);
        delete device;
        return;
    }
    mAudioDevice = device;
    mDirectSound = device;
    mSoundManager->SetDevice(device);
    mSoundManager->SetEnabled(1);
}

bool GEngine::IsReady() const { return mDirectDraw && mWindow; }

void GEngine::OnWindowMoved()
{
    if (EngineGlobals::mFullScreen || !mWindow)
        return;
    WindowSystem& windows = GetWindowSystem();
    mClientRect = windows.GetClientRect(mWindow);
    mClientOrigin = windows.ClientToScreen(mWindow, WindowPoint{0, 0});
}

void GEngine::KeepWindowOnScreen(WindowRect* rect)
{
    WindowSystem& windows = GetWindowSystem();
    if (EngineGlobals::mFullScreen) {
        if (mWindow)
            *rect = windows.GetWindowRect(mWindow);
        return;
    }
    ScreenSize screen = windows.GetScreenSize();
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    // Width and height were measured beforehand, so moving an edge keeps the size. On a 1024-wide
    // screen, a rectangle from 900 to 1100 becomes 824 to 1024.
    if (rect->left < 0) {
        rect->left = 0;
        rect->right = width;
    }
    if (rect->top < 0) {
        rect->top = 0;
        rect->bottom = height;
    }
    if (rect->right > screen.width) {
        rect->right = screen.width;
        rect->left = screen.width - width;
    }
    if (rect->bottom > screen.height) {
        rect->bottom = screen.height;
        rect->top = screen.height - height;
    }
}

int GEngine::ErrorOpening(const char* name)
{
    FatalErrorf("Error opening %s", name);
    return 0;
}

int GEngine::ErrorReading(const char* name)
{
    char path[kFullPathSize] = {};
    FileManagerList* files = EngineGlobals::mFileManagers;
    // An empty path counts as not found, so the message falls back to the bare name instead of
    // ending in nothing.
    bool found = files && files->Exists(name, path, kFullPathSize) && path[0];
    FatalErrorf("Error reading %s", found ? path : name);
    return 0;
}

void GEngine::AddDisplayMode(int width, int height, int adapter, int is3D)
{
    DisplayMode* mode = new DisplayMode;
    mode->mFormat = Rgb565Format();
    mode->mWidth = width;
    mode->mHeight = height;
    // The flag is kept as given: a mode reloaded from the preferences as 2D-only must stay so.
    mode->mIs3D = is3D;
    mode->mAdapter = adapter;
    mDisplayModes.Add(mode);
}

void GEngine::SetPrimaryAdapterName(const char* text)
{
    // The old text is freed before the new one is copied, so the argument must not point into the
    // stored name.
    delete[] mPrimaryAdapterName;
    mPrimaryAdapterName = CopyText(text);
}

void GEngine::SetSecondaryAdapterName(const char* text)
{
    delete[] mSecondaryAdapterName;
    mSecondaryAdapterName = CopyText(text);
}

void GEngine::SetFileSystem(FileManagerList* list) { EngineGlobals::mFileManagers = list; }

void ShowMouseCursor(int show)
{
    InputSystem& input = GetInput();
    if (show) {
        // Each call moves the system's display count by one and returns the new value. From -2,
        // showing takes two calls, returning -1 and 0; from 1, hiding also takes two, returning 0
        // and -1.
        while (input.ShowCursor(true) < 0) {
        }
    } else {
        while (input.ShowCursor(false) >= 0) {
        }
    }
}

void GEngine::PauseDisplay()
{
    // The order of the tests matters: without a display or window the count is not raised, and
    // ResumeDisplay mirrors this so the two stay balanced.
    if (!mDirectDraw || !mWindow || ++mPauseCount != 1)
        return;
    if (!mInError) {
        PauseSounds();
        PauseMovies();
    }
    ShowMouseCursor(1);
    // In full screen a hardware rasteriser flips between surfaces, so the one GDI draws on must be
    // brought to the front for a dialog to be visible.
    if (EngineGlobals::mFullScreen && mRasterizerChoice != kRasterizer_Software)
        mDirectDraw->FlipToGDISurface();
    if (!mInError)
        OnDisplayPaused();
}

void GEngine::ResumeDisplay()
{
    if (!mDirectDraw || !mWindow || mPauseCount < 1 || --mPauseCount != 0)
        return;
    ShowMouseCursor(0);
    // The count has already dropped to 0 here; Present does nothing while it is above 0.
    Present();
    if (!mInError) {
        ResumeSounds();
        ResumeMovies();
        OnDisplayResumed();
    }
}

void GEngine::DrawStats(const char* extra)
{
    uint32_t now = GetClock().GetTime();
    ++mStatsFrames;
    if (!mStatsStarted) {
        mStatsStarted = 1;
        mStatsStart = now;
    }
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to
    // 0x00000100 gives 512.
    if (now - mStatsStart > kStatsIntervalMs)
        RefreshStats(now, extra);
    // No sprite exists until the first refresh, so nothing is drawn for roughly the first two
    // seconds. Afterwards only the rows holding text are copied.
    if (mStatsSprite) {
        WindowPoint origin{0, 0};
        WindowRect used{0, 0, EngineGlobals::mClientWidth, mStatsHeight};
        BlitSprite(mScreenSprite, mStatsSprite, &origin, &used);
    }
}

void GEngine::RefreshStats(uint32_t now, const char* extra)
{
    uint32_t elapsed = now - mStatsStart;
    // DrawStats calls this only after more than 2000 ms, so elapsed is never 0. For example, 121
    // frames in 2010 ms give about 60.2.
    mStatsFps = static_cast<float>(mStatsFrames) * 1000.0f / static_cast<float>(elapsed);
    mStatsFrames = 0;
    mStatsStart = now;
    // Created once and reused by later refreshes; its width stays the client width of that moment.
    if (!mStatsSprite) {
        mStatsSprite = CreateSprite("__stats__", EngineGlobals::mClientWidth, kStatsSpriteHeight);
        LockSprite(mStatsSprite);
    }
    int lightmapsRebuilt = 0;
    int polysInPvs = 0;
    int renderedClipped = 0;
    int renderedUnclipped = 0;
    int totalMapPolys = 0;
    // Without a rasteriser the counters keep their zeros and the overlay still appears.
    if (const Rasterizer* r = EngineGlobals::mRasterizer) {
        lightmapsRebuilt = r->mLightmapsRebuilt;
        polysInPvs = r->mMapPolysInPvs;
        renderedClipped = r->mRenderedClipped;
        renderedUnclipped = r->mRenderedUnclipped;
        totalMapPolys = r->mTotalMapPolys;
    }
    char line[kStatsLineSize];
    std::snprintf(line, sizeof line,
                  "fps=%.1f, lmaps rebuilt=%d, map polys in pvs=%d, rendered clipped=%d, rendered unclipped=%d, "
                  "total rendered=%d",
                  static_cast<double>(mStatsFps), lightmapsRebuilt, polysInPvs, renderedClipped, renderedUnclipped,
                  renderedClipped + renderedUnclipped);
    // Clears the previous text, which would otherwise show behind a shorter new line.
    FillSprite(mStatsSprite, 0, nullptr, 1.0f);
    constexpr uint32_t kWhite = 0xFFFFFF;
    constexpr uint32_t kBlack = 0;
    DrawSpriteText(mStatsSprite, line, WindowPoint{0, 0}, kWhite, kBlack);
    std::snprintf(line, sizeof line, "Total map polys=%d", totalMapPolys);
    DrawSpriteText(mStatsSprite, line, WindowPoint{0, kStatsLineHeight}, kWhite, kBlack);
    // Two lines of 13 pixels make 26 rows; the extra line raises this to 39. DrawStats uses the
    // height to limit its copy.
    mStatsHeight = 2 * kStatsLineHeight;
    if (extra) {
        DrawSpriteText(mStatsSprite, extra, WindowPoint{0, 2 * kStatsLineHeight}, kWhite, kBlack);
        mStatsHeight += kStatsLineHeight;
    }
}
