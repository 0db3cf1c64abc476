#pragma once

#include <cstdint>

#include "engine/DisplayMode.h"
#include "engine/PtrArray.h"
#include "engine/Resource.h"
#include "engine/UIObject.h"
#include "engine/Vector3.h"
#include "platform/Display.h"
#include "platform/WindowMessages.h"

class AudioDevice;
class Camera;
class Decal;
struct DecalRecord;
class Device3D;
class FileManagerList;
class MultitextureShader;
class Frustum;
class PolygonTreeNode;
class RenderObject;
class Scene;
class SceneLight;
class Solid;
class Sprite;
class Texture;
class WorldCell;
class WorldSolid;
struct Vector3;
class ParamList;
class SkeletalAnim;
class Skeleton;
class Skin;
class SkinRes;
class Movie;
class Sound;
class SoundManager;
class SoundRes;
class UIEvent;
struct GripRecord;
struct SoundEcho;
struct Vector3;

// The engine's application base. Exactly one object of a derived class (the game's GameApp)
// exists while the program runs; EngineGlobals::mApplication holds it. It receives every window
// input and the per-frame tick, and owns the resource managers, the display and sound devices and
// the engine switches. The 28 virtual operations keep their order: the destructor and
// HandleMessage first (from UIObject).
class GEngine : public UIObject {
public:
    static constexpr int kManagerGrowBy = 20;
    static constexpr int kDisplayModeGrowBy = 20;
    static constexpr uint32_t kDefaultLightmapCacheSize = 2097152;
    // Debug-flag bit with which the texture, sprite and movie loaders fall back to "default%s".
    static constexpr uint32_t kDebugFlag_MissingFileFallback = 8;
    static constexpr int kVideoMode_None = -1;
    static constexpr int kVideoMode_2D = 0;
    static constexpr int kVideoMode_3D = 1;
    static constexpr int kRasterizer_Best = 0;
    static constexpr int kRasterizer_Secondary = 1;
    static constexpr int kRasterizer_Primary = 2;
    static constexpr int kRasterizer_Software = 3;
    // Render modes (mTextureMode).
    static constexpr int kRenderMode_Wire = 1;
    static constexpr int kRenderMode_Software = 2;
    static constexpr int kRenderMode_Flat = 3;
    static constexpr int kRenderMode_Lightmapped = 4;
    // The display modes probed, all 16-bit.
    static constexpr int kModeBits = 16;
    static constexpr int kMinModeWidth = 640;
    static constexpr int kMinModeHeight = 480;
    static constexpr int kMaxModeSide = 2048;
    // Present gives up after this many busy or lost answers.
    static constexpr int kMaxPresentTries = 10000;
    // Viewport and camera defaults of a new video mode.
    static constexpr float kDefaultNear = 6.0f;
    static constexpr float kDefaultFar = 2000.0f;
    static constexpr float kDefaultFieldOfView = 3.14159265358979f / 3.0f;
    // Texture resolution: high resolution needs this much free texture memory and more physical
    // memory than kHighResPhysicalMemory.
    static constexpr uint32_t kHighResTextureMemory = 3145728;
    static constexpr uint64_t kHighResPhysicalMemory = 64000000;
    static constexpr uint32_t kAlphaTextureMask = 0xF000;

    GEngine();
    // The timed shutdown: restores the display, unloads the managers, releases the devices and
    // deletes the file managers and the rasteriser of EngineGlobals. Sets the in-error flag first,
    // so nothing pauses, resumes or plays any more.
    ~GEngine() override;

    int HandleMessage(int code, void* data, int size) override = 0;
    // Milliseconds of the multimedia timer.
    virtual uint32_t GetTime();
    // The fatal-error path (normally reached through FatalErrorf): the first call shows the text,
    // deletes the application and ends the process with kFatalExitCode; while a fatal error is in
    // progress or the engine is being destroyed it returns at once.
    virtual void FatalError(const char* text);
    // No engine meaning; the game supplies an empty body.
    virtual void Reserved() = 0;
    // Called once, at the end of Init.
    virtual void OnInit() = 0;
    virtual void OnChar(int character, int keyData) = 0;
    virtual void OnKeyDown(int key, int keyData) = 0;
    virtual void OnKeyUp(int key, int keyData) = 0;
    // The system-key operations return non-zero when they handled the key.
    virtual int OnSysChar(int character, int keyData) = 0;
    virtual int OnSysKeyDown(int key, int keyData) = 0;
    virtual int OnSysKeyUp(int key, int keyData) = 0;
    virtual void OnLButtonDown(WindowPoint point) = 0;
    virtual void OnLButtonUp(WindowPoint point) = 0;
    virtual void OnMButtonDown(WindowPoint point) = 0;
    virtual void OnMButtonUp(WindowPoint point) = 0;
    // A modal box with the text and one OK button; the display is paused while it is open.
    // Does nothing while EngineGlobals holds no application.
    virtual void MessageBox(const char* text);
    // Once per frame from the runner with the polled cursor position.
    virtual void OnMouseMove(WindowPoint point) = 0;
    // Called by the allocator when the heap is exhausted: the fatal error "Out of memory".
    virtual void OnOutOfMemory();
    virtual void OnRButtonDown(WindowPoint point) = 0;
    virtual void OnRButtonUp(WindowPoint point) = 0;
    // Once per frame from FrameTail with the multimedia-timer time.
    virtual void Tick(uint32_t timeMs) = 0;
    // Offered every window message first; 1 means consumed. The engine consumes none.
    virtual int OnWindowMessage(uint32_t message, WParam wParam, LParam lParam);
    virtual void OnDisplayPaused() = 0;
    virtual void OnDisplayResumed() = 0;
    // Progress of a scene load; the engine ignores it.
    virtual void OnLoadProgress(int done, int total);
    // Changes the display to width x height, 2D (kind 0) or 3D (kind 1); the same mode again
    // without force does nothing. Returns 1 on success, 0 on failure.
    virtual int SetVideoMode(int width, int height, int kind, int force);
    // One entity of a loaded scene: the scene's handle, its key/value list, its entity and light
    // numbers + 1 (0 for none); the engine ignores it.
    virtual void SpawnEntity(ResourceHandle scene, ParamList* params, int entityNumber, int lightNumber);

    // The engine's part of one frame: Tick, Present, the sound update, the posted messages.
    void FrameTail();
    // Sets up the display adapters, modes and sound for the window; ends by calling OnInit.
    // Afterwards the display device exists, so with the window the engine is ready for input.
    void Init(WindowHandle window, void* instance);
    // Chooses the adapter for the rasteriser kind (kRasterizer_*, Best for the best available) and
    // creates the matching rasteriser. Returns 1 on success, 0 when the kind cannot be used.
    int SelectRasterizer(int kind);
    // True when the display-mode list holds a mode of that size on the kind's adapter (the
    // software kind uses the primary adapter's) that is 3D-capable, or want3D is 0, or the kind
    // is the software one (its device needs no 3D hardware).
    bool HasDisplayMode(int width, int height, int want3D, int kind) const;
    // Merges the adapter's display modes into the list (guid null: the primary adapter); with
    // test set, tries each new mode in 2D and 3D and keeps what works.
    void ProbeModes(int adapter, const uint8_t* guid, int test);
    // Starts the sound manager and the sound device; the last step of Init.
    void InitSound();
    // True when the display device and the window both exist; input is forwarded only then.
    bool IsReady() const;
    // Windowed: recomputes the client rectangle and its top-left corner on the screen.
    void OnWindowMoved();
    // Windowed: moves a dragged window rectangle back onto the screen; full screen: replaces it
    // with the window's current rectangle.
    void KeepWindowOnScreen(WindowRect* rect);
    // Restores lost surfaces; returns non-zero when any was restored.
    int RestoreSurfaces();
    // Shows the back buffer; does nothing during a pause, after a fatal error or during shutdown.
    void Present();

    // Increments the display pause count; the step from 0 to 1 pauses sounds and movies, shows the
    // cursor and calls OnDisplayPaused (sounds, movies and OnDisplayPaused not after a fatal error).
    // No frame runs while the count is above 0. Needs the display device and the window.
    void PauseDisplay();
    // The counterpart: the step from 1 to 0 hides the cursor, presents once and, unless in error,
    // resumes sounds and movies and calls OnDisplayResumed.
    void ResumeDisplay();

    // Fatal error "Error opening %s"; returns 0 when a test hook lets it return.
    int ErrorOpening(const char* name);
    // Fatal error "Error reading %s" with the full path the file managers give for the name, or
    // the bare name when they give none.
    int ErrorReading(const char* name);

    // Appends {width, height, 16, is3D, adapter} to the display-mode list.
    void AddDisplayMode(int width, int height, int adapter, int is3D);
    // Replaces the stored description by a copy of the text; null clears it.
    void SetPrimaryAdapterName(const char* text);
    void SetSecondaryAdapterName(const char* text);
    // Stores the file manager list in EngineGlobals; the engine deletes it on destruction.
    void SetFileSystem(FileManagerList* list);
    // The statistics overlay, called every frame while statistics are on: the numbers (and the
    // extra line when given) refresh when more than 2000 ms have passed since the last refresh
    // (the first call starts the clock); the overlay is copied to the back buffer on every call.
    void DrawStats(const char* extra);

    // The cache trim of one manager: least recently used first, never what was used within the
    // last 100 frames, until the manager's memory use is within the limit.
    void TrimResourceCache(ResourceManager& manager, uint32_t limit);
    // Writes one line per loaded resource of every kind to the file; "Cannot open %s" in a
    // message box when it cannot be written.
    void DumpResources(const char* fileName);
    // Notes that a resource file was missing (the loaders fall back to "default%s" afterwards).
    void ReportNotFound(const char* kindName, const char* resourceName);

    // The volume of group 0 (sound), 1 (music) or 2 (dialog) in percent, kept by the sound
    // manager. Returns 1 when stored, 0 without a sound manager or for another group.
    int SetGroupVolume(int group, int percent);

    // Sounds and movies by handle.
    void StopAllSounds();
    void PauseSounds();
    void ResumeSounds();
    void PauseMovies();
    void ResumeMovies();
    // Finds or creates the sound data of the name; loads it when load is set.
    ResourceHandle LoadSoundRes(const char* name, int load);
    // Finds or creates the playable sound of the name over the sound data (an existing one takes
    // that data); never loads.
    ResourceHandle LoadSound(ResourceHandle soundRes, const char* name);
    // Plays the sound, looping or once; the end message (owned from here on, may be null) is
    // posted when a non-looping sound ends. Returns non-zero on success.
    int PlaySound(ResourceHandle sound, int loop, UIEvent* endMessage);
    int LockSound(ResourceHandle sound);
    int UnlockSound(ResourceHandle sound);
    Sound* GetSound(ResourceHandle sound) const;
    void StopSound(ResourceHandle sound, int notify);
    void SetSoundPosition(ResourceHandle sound, const Vector3& position);
    void SetSoundRange(ResourceHandle sound, float nearDistance, float farDistance);
    void SetSoundVolume(ResourceHandle sound, int percent);
    int GetSoundVolume(ResourceHandle sound) const;
    void SetSoundPositional(ResourceHandle sound, int on);
    void SetSoundEcho(ResourceHandle sound, const SoundEcho& echo);
    void SetSoundGroup(ResourceHandle sound, int group);
    // True when the sound is neither playing nor paused (also when it never played).
    bool IsSoundDone(ResourceHandle sound) const;
    // The listener's position and angles (pitch, yaw, roll).
    void SetListener(const Vector3& position, const Vector3& angles);
    void UnloadAllSounds();
    int UnlockSoundRes(ResourceHandle soundRes);
    SoundRes* GetSoundRes(ResourceHandle soundRes) const;
    double GetSoundResLength(ResourceHandle soundRes);
    void PrepareSoundRes(ResourceHandle soundRes);
    void UnloadAllSoundRes();
    // The sound output (null when there is none: the game is then silent).
    AudioDevice* GetAudioDevice() const { return mAudioDevice; }

    // Movies by handle. Target 0 is the screen sprite; with `texture` set the target is a
    // texture handle, else a sprite handle.
    ResourceHandle LoadMovie(const char* name, int load, int silent);
    Movie* GetMovie(ResourceHandle movie) const;
    bool IsMovieDone(ResourceHandle movie) const;
    void PlayMovie(ResourceHandle movie, ResourceHandle target, WindowPoint point, int loop, UIEvent* endMessage,
                   int stretch, int texture);
    // Stops (posting the end message when post is set) and seeks back to frame 0.
    void StopMovie(ResourceHandle movie, int post);
    void UnloadMovie(ResourceHandle movie);
    void UpdateMovie(ResourceHandle movie);

    // Textures by handle (the slot alone finds the texture).
    ResourceHandle LoadTexture(const char* name, int load);
    // Always a new opaque texture of that size, locked once.
    ResourceHandle CreateTexture(const char* name, int width, int height);
    int LockTexture(ResourceHandle texture);
    int UnlockTexture(ResourceHandle texture);
    Texture* GetTexture(ResourceHandle texture) const;
    void GetTextureName(ResourceHandle texture, char* buffer, int bufferSize) const;
    void BlitTexture(ResourceHandle destination, ResourceHandle source, const WindowPoint* point,
                     const WindowRect* sourceRect);
    void StretchBlitTexture(ResourceHandle destination, ResourceHandle source, const WindowRect* destRect,
                            const WindowRect* sourceRect);
    void UnloadAllTextures();

    // The camera forwards; without a camera they do nothing (the getters answer the origin).
    void SetCameraYaw(float angle, int update);
    void SetCameraPitch(float angle, int update);
    void SetCameraRoll(float angle, int update);
    // Sets the focus point.
    void SetCameraPosition(const Vector3& point, int update);
    // Moves the eye to the point, looking at the focus point.
    void CameraLookAt(const Vector3& point);
    // The eye position.
    Vector3 GetCameraView() const;
    // The focus point.
    Vector3 GetCameraPosition() const;

    // Open and close the 3D frame of the current rasteriser (nothing without one). On a hardware
    // device without modulation the lightmapped render mode falls back to flat first.
    void RenderBeginFrame();
    void RenderEndFrame();
    // Draws the debug-line overlay in camera space of the frustum; nothing when it is empty.
    void DrawDebugLines(Frustum* frustum);

    // Sprites by handle (the slot alone finds the sprite; an empty slot is a caller error).
    ResourceHandle LoadSprite(const char* name, int load);
    // Always a new sprite of that size, locked once.
    ResourceHandle CreateSprite(const char* name, int width, int height);
    int LockSprite(ResourceHandle sprite);
    int UnlockSprite(ResourceHandle sprite);
    Sprite* GetSprite(ResourceHandle sprite) const;
    // size out = width, height; returns the height.
    int GetSpriteSize(ResourceHandle sprite, WindowPoint* size);
    void GetSpriteName(ResourceHandle sprite, char* buffer, int bufferSize) const;
    int SetSpriteTransparent(ResourceHandle sprite, int on);
    bool SpriteHitTest(ResourceHandle sprite, WindowPoint point);
    // Copies the source rectangle (null: all) of the source to the point (null: see DDSurface::Blit).
    void BlitSprite(ResourceHandle destination, ResourceHandle source, const WindowPoint* point, const WindowRect* sourceRect);
    int FillSprite(ResourceHandle sprite, uint32_t colour, const WindowRect* rect, float alpha);
    // A one-pixel outline of the rectangle (null: the whole sprite): top, bottom, left, right.
    int DrawSpriteFrame(ResourceHandle sprite, uint32_t colour, const WindowRect* rect);
    int DrawSpriteText(ResourceHandle sprite, const char* text, WindowPoint point, uint32_t textColour, uint32_t backColour);
    // The locked pixels (pitch out when asked), null when they cannot be locked.
    void* LockSpritePixels(ResourceHandle sprite, int* pitch);
    int UnlockSpritePixels(ResourceHandle sprite);
    // Writes the sprite as a BMP file; 0 when it cannot be written.
    int SaveSprite(ResourceHandle sprite, const char* path);
    void UnloadAllSprites();
    // Replaces the debug-line overlay by a copy of count 32-byte records (none for null or 0).
    void SetDebugLines(const void* records, int count, int strip);
    // Stores a changed texture quality, marks it dirty and picks the texture mode (100: flat).
    void SetTextureQuality(int value);

    // The display of one video mode, in the order SetVideoMode runs the steps.
    void SetDefaultViewport(int width, int height);
    bool SetCooperativeMode();
    bool CreateSurfaces();
    void CreateScreenSprites();
    bool CreateDevice();
    bool CreateZBuffer();
    void SelectMultitexture();
    // Releases the surfaces and the device; the screen sprites and their handles stay.
    void ReleaseDisplay();

    // Fills rectangles of the back buffer (null: all of it) with the colour word.
    void FillRects(uint32_t colour, const WindowRect* rects, int count);
    // Width and height of the screen rectangle.
    void GetScreenSize(WindowPoint* size) const;
    // Places the viewport; fatal "Viewport rectangle is outside screen boundaries." when it does
    // not lie inside the screen rectangle.
    void SetViewport(const WindowRect& rect, float nearZ, float farZ, float fieldOfView);
    // Every output optional.
    void GetViewport(WindowRect* rect, float* nearZ, float* farZ, float* fieldOfView) const;
    // The viewport's centre, halves rounded toward minus infinity.
    void GetViewportCenter(WindowPoint* point) const;
    // Clears the viewport's target (colour 0xAARRGGBB) and/or, with a z-buffer, its depth.
    void ClearViewport(uint32_t colour, int clearTarget, int clearZ);
    void SetTextureMode(int mode);

    // Scenes by handle. Mode 0 finds or creates the scene, 1 also loads it, 2 first unlocks an
    // existing scene fully and unloads it, then loads it again.
    ResourceHandle LoadScene(const char* name, int mode);
    int LockScene(ResourceHandle scene);
    int UnlockScene(ResourceHandle scene);
    // Unloads the scene when it is not locked.
    void UnloadScene(ResourceHandle scene);
    Scene* GetScene(ResourceHandle scene);
    void UnloadAllScenes();
    void RenderScene(ResourceHandle scene, RenderObject** objects, int objectCount, RenderObject** overlays,
                     int overlayCount);
    // A new dynamic light of the scene (switchable, on, dynamic; start range 0, end range = range),
    // owned by the caller, who deletes it while the scene is still loaded.
    SceneLight* CreateSceneLight(ResourceHandle scene, const Vector3& position, const Vector3& colour, float range,
                                 const Vector3* direction);
    // Solid i (1-based) of the scene's solids; null outside the list.
    Solid* GetSceneEntity(ResourceHandle scene, int i);
    WorldSolid* GetSceneWorld(ResourceHandle scene);
    PolygonTreeNode* GetSceneCellTree(ResourceHandle scene, int cellNumber);
    // The 1-based number of the cell holding the point, 0 for none.
    int FindSceneCell(ResourceHandle scene, const Vector3& point);
    int GetSceneCellIndex(ResourceHandle scene, const WorldCell* cell);
    void AddPortalOpenCount(ResourceHandle scene, uint32_t portal, int open);
    // The scene's decal table by decal handle (0 and stale handles find nothing).
    uint32_t AddDecal(ResourceHandle scene, ResourceHandle texture, int blendMode, int alpha, int keep);
    DecalRecord* GetDecal(ResourceHandle scene, uint32_t decal);
    void RemoveDecal(ResourceHandle scene, uint32_t decal);
    void SetDecalTexture(ResourceHandle scene, uint32_t decal, ResourceHandle texture);

    // Skeletal animations by handle.
    ResourceHandle LoadAnim(const char* name, int load);
    SkeletalAnim* GetAnim(ResourceHandle anim);
    // (frame count - 1) x 100 ms; loads the animation when needed.
    uint32_t GetAnimDuration(ResourceHandle anim);
    void UnloadAllAnims();
    // Skin definitions by handle.
    ResourceHandle LoadSkinRes(const char* name, int load);
    int LockSkinRes(ResourceHandle skinRes);
    int UnlockSkinRes(ResourceHandle skinRes);
    SkinRes* GetSkinRes(ResourceHandle skinRes);
    // Whether the two definitions can share animations and attachments.
    int CompareSkinRes(ResourceHandle a, ResourceHandle b);
    void UnloadAllSkinRes();
    // Skeletons by handle; a new one is a copy of the definition's template. Never loads.
    ResourceHandle LoadSkeleton(ResourceHandle skinRes, const char* name);
    int LockSkeleton(ResourceHandle skeleton);
    int UnlockSkeleton(ResourceHandle skeleton);
    Skeleton* GetSkeleton(ResourceHandle skeleton);
    // With deleteAll set the skeletons are deleted afterwards; their handles become invalid.
    void UnloadAllSkeletons(int deleteAll);
    // Skin instances by handle. Never loads.
    ResourceHandle LoadSkin(ResourceHandle scene, ResourceHandle skinRes, ResourceHandle skeleton, const char* name);
    int LockSkin(ResourceHandle skin);
    int UnlockSkin(ResourceHandle skin);
    Skin* GetSkin(ResourceHandle skin);
    void ApplySkinDecal(ResourceHandle skin, Decal* decal);
    void UnloadAllSkins(int deleteAll);
    // Places a held model's skeleton so that its grip sits at the holder's gripper; an unchanged
    // placement leaves the held skeleton clean.
    void AttachToGripper(ResourceHandle held, const GripRecord* grip, ResourceHandle holder, const GripRecord* gripper);

    // The window (null until the runner created it).
    WindowHandle mWindow = nullptr;
    // The ten resource managers; the engine deletes their resources on destruction.
    ResourceManager mSprites{kManagerGrowBy};
    ResourceManager mTextures{kManagerGrowBy};
    ResourceManager mSounds{kManagerGrowBy};
    ResourceManager mSoundData{kManagerGrowBy};
    ResourceManager mScenes{kManagerGrowBy};
    ResourceManager mMovies{kManagerGrowBy};
    ResourceManager mSkinDefs{kManagerGrowBy};
    ResourceManager mSkins{kManagerGrowBy};
    ResourceManager mSkeletons{kManagerGrowBy};
    ResourceManager mAnims{kManagerGrowBy};
    ResourceHandle mScreenSprite = 0;
    ResourceHandle mPrimarySprite = 0;
    ResourceHandle mZBufferSprite = 0;
    Camera* mCamera = nullptr;
    // Windowed only: the client rectangle (origin 0, 0) and its top-left corner on the screen.
    WindowRect mClientRect;
    WindowPoint mClientOrigin;
    // Set by the first fatal error and by the destructor, never cleared.
    int32_t mInError = 0;
    // The screen rectangle (the back buffer's size) and the viewport within it.
    WindowRect mScreenRect;
    WindowRect mViewport;
    int32_t mPresentByFlip = 0;
    int32_t mPauseCount = 0;
    // Cleared while the application is deactivated.
    int32_t mActive = 1;
    int32_t mTextureMode = 3;
    int32_t mRasterizerChoice = kRasterizer_Best;
    // One byte offset per scan line of the screen.
    int32_t* mRowOffsets = nullptr;
    uint32_t mDebugFlags = 1;
    // Set when a resource file was missing.
    int32_t mResourceMissing = 0;
    int32_t mTextureFormat = 0;
    int32_t mMonoLightmaps = 0;
    // Added to the u of every scrolling polygon (flag 0x0080); its lightmap stays put.
    float mTextureScrollOffset = 0.0f;
    int32_t mMultiTexture = 1;
    int32_t mMirrors = 1;
    MultitextureShader* mShader = nullptr;
    int32_t mLowResTextures = 0;
    // The device's answer whether high-resolution textures are possible; the 3D device set-up
    // decides it from the free texture memory and the machine's memory. 0 until a device said so.
    int32_t mHighResTextures = 0;
    // Set when the device takes square textures only (always with the software rasteriser).
    int32_t mSquareTextures = 0;
    // Read by the rasterisers: the view being drawn (bit 0: the player's own), the translucency
    // detail flag, the brightness factors (red, green, blue) and the device's modulation
    // capabilities (modulation, and modulation emulated with alpha).
    uint32_t mViewMask = 1;
    int32_t mTranslucency = 0;
    float mBrightness[3] = {1.0f, 1.0f, 1.0f};
    int32_t mModulation = 1;
    int32_t mModulationByAlpha = 0;
    // Alpha blending available on the device (0 or 1).
    int32_t mAlphaBlending = 0;
    DisplayPixelFormat mOpaqueTextureFormat;
    DisplayPixelFormat mAlphaTextureFormat;
    SoundManager* mSoundManager = nullptr;
    void* mSoundCodecs = nullptr;
    void* mDebugLines = nullptr;
    int32_t mDebugLineCount = 0;
    int32_t mDebugLineStrip = 1;
    // The game keeps the phase in [0, 1), advancing it by the game-time step times the rate.
    float mCyclePhase = 0.0f;
    float mCycleRate = 1.0f;
    RecordArrayOf<DisplayMode> mDisplayModes{kDisplayModeGrowBy};
    int32_t mVideoModeKind = kVideoMode_None;
    // Descriptions of the 3D-capable adapters (null when that adapter cannot render 3D).
    char* mPrimaryAdapterName = nullptr;
    char* mSecondaryAdapterName = nullptr;
    uint8_t mPrimaryAdapterGuid[16] = {};
    uint8_t mSecondaryAdapterGuid[16] = {};
    uint32_t mLightmapCacheSize = kDefaultLightmapCacheSize;
    int32_t mTextureQuality = 0;
    int32_t mTextureQualityDirty = 0;
    // The display and sound devices, null until the display set-up and the sound start-up; each
    // display pointer holds one reference. mDirect3D is the display object's 3D side (a second
    // reference on it); the windowed primary surface clips to the window itself.
    DisplayObject* mDirectDraw = nullptr;
    DisplayObject* mDirect3D = nullptr;
    void* mDirectSound = nullptr;
    DisplaySurface* mPrimarySurface = nullptr;
    DisplaySurface* mBackSurface = nullptr;
    DisplaySurface* mZBufferSurface = nullptr;
    Device3D* mDevice3D = nullptr;
    void* mPrimarySoundBuffer = nullptr;
    // The row offset table has this many entries (the back buffer's height + 1).
    int32_t mRowOffsetCount = 0;
    // The adapter state of the last enumeration.
    bool mSecondaryFound = false;
    uint8_t mFoundSecondaryGuid[16] = {};
    uint8_t mFoundPrimaryIdentity[16] = {};

private:
    static constexpr uint32_t kStatsIntervalMs = 2000;
    static constexpr int kStatsSpriteHeight = 200;
    static constexpr int kStatsLineHeight = 13;
    static constexpr int kStatsLineSize = 256;

    void RefreshStats(uint32_t now, const char* extra);
    void EnumerateAdapters();
    void ReleaseDevice3D();
    // Deletes the current rasteriser and makes one of the current kind.
    void ReplaceRasterizer();
    // Points the software rasteriser at the back buffer (at nothing without one).
    void AimSoftRasterizer();
    const DisplayMode* FindDisplayMode(int width, int height, int want3D, int kind) const;
    void Release3DInterfaces();

    // The sound output InitSound opened (mDirectSound points at it); deleted after the sounds.
    AudioDevice* mAudioDevice = nullptr;

    int32_t mStatsStarted = 0;
    uint32_t mStatsFrames = 0;
    uint32_t mStatsStart = 0;
    ResourceHandle mStatsSprite = 0;
    int32_t mStatsHeight = 0;
    float mStatsFps = 0.0f;
};

// ErrorOpening and ErrorReading of the application; without one, the same fatal texts.
void FatalErrorOpening(const char* name);
void FatalErrorReading(const char* name);

// Shows (non-zero) or hides the cursor, repeating the system's call until its display count is
// at least 0 (show) or below 0 (hide).
void ShowMouseCursor(int show);
