#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/String.h"
#include "ui/UIWindow.h"

class LaunchSequence;
struct MapLoadEntry;

// The launch's first stage: the screen black for kDurationMs, or until the user hurries.
class BlankStage : public UIWindow {
public:
    static constexpr uint32_t kDurationMs = 500;

    explicit BlankStage(LaunchSequence* owner) : mOwner(owner) {}

    void Show() override;
    void Update() override;
    void Draw() override;

private:
    LaunchSequence* mOwner;
    uint32_t mEndTime = 0;
};

// The establishing shot: the site's picture with its briefing line typed out a character at a
// time over a typing sound, the mission's voice-over, then the tutorial prompt or a short pause.
class EstabScreen : public UIWindow {
public:
    enum State { kState_Done = 0, kState_Typing = 1, kState_Voice = 2, kState_Tutorial = 3, kState_Pause = 4 };
    static constexpr uint32_t kTypingDelayMs = 1000;
    static constexpr uint32_t kCharacterMs = 100;
    static constexpr uint32_t kPauseMs = 500;
    static constexpr int kMaxDrawnCharacters = 299;
    // The establishing font draws this character as the typing cursor.
    static constexpr char kCursorCharacter = '@';
    static constexpr WindowPoint kTextPosition{50, 535};
    static constexpr int kSoundGroup_Dialogue = 2;
    static constexpr const char* kFontName = "Baz_20pt_Lt_BLUE_Estab";

    explicit EstabScreen(LaunchSequence* owner) : mOwner(owner) {}
    ~EstabScreen() override;

    // Any message (the tutorial prompt's answer) ends the shot.
    int HandleMessage(int code, void* data, int size) override;
    void Show() override;
    void Update() override;
    void Draw() override;

    int GetState() const { return mState; }
    int GetTypedCount() const { return mTyped; }
    const String& GetText() const { return mText; }

private:
    void UpdateTyping(uint32_t now);
    void UpdateVoice(uint32_t now);
    void Finish();
    void StopSounds();

    int32_t mState = kState_Typing;
    LaunchSequence* mOwner;
    ResourceHandle mPicture = 0;
    String mText;
    int32_t mTyped = 0;
    uint32_t mTimer = 0;
    ResourceHandle mTypingSound = 0;
    ResourceHandle mVoice = 0;
    uint32_t mPauseEnd = 0;
};

// The loading stage: the background with the mission's slides shown in turn at random places,
// the caption of the current step and a ring of ticks that fills with the percentage.
class LoadingScreen : public UIWindow {
public:
    static constexpr uint32_t kSlideGapMs = 750;
    static constexpr uint32_t kSlideShowMs = 3000;
    static constexpr int kSlidesOver = -2;
    static constexpr WindowPoint kCaptionPosition{130, 390};
    static constexpr WindowPoint kRingCentre{553, 396};
    static constexpr int kRingRadius = 61;
    static constexpr int kTickStepDegrees = 18;
    static constexpr WindowPoint kSlideLow{10, 10};
    static constexpr WindowPoint kSlideHigh{480, 330};
    static constexpr const char* kFontName = "Hel_12pt_GOLD-Slides";
    static constexpr const char* kBackgroundName = "slide_background";
    static constexpr const char* kTickName = "slide_tick";

    explicit LoadingScreen(LaunchSequence* owner) : mOwner(owner) {}

    // Sets the caption (when not null), base and span (when not -1), then shows
    // span * done / total + base. Answers the value.
    int SetProgress(const char* caption, int base, int span, int done, int total);

    void Show() override;
    void Update() override;
    int OnLButtonDown(WindowPoint point) override;
    int OnKeyDown(int key, int keyData) override;
    void Draw() override;

    int GetBase() const { return mBase; }
    int GetSpan() const { return mSpan; }
    int GetShown() const { return mShown; }
    void SetShown(int value) { mShown = value; }
    const String& GetCaption() const { return mCaption; }
    int GetSlideIndex() const { return mSlideIndex; }
    int IsSlideShowing() const { return mSlideShowing; }
    WindowPoint GetSlidePosition() const { return mSlidePosition; }
    int IsFinished() const { return mFinished; }
    void SetFinished() { mFinished = 1; }

private:
    void DrawSlide(ResourceHandle screen, WindowPoint offset);
    void DrawRing(ResourceHandle screen, WindowPoint offset);

    LaunchSequence* mOwner;
    int32_t mBase = 0;
    int32_t mSpan = 0;
    String mCaption;
    int32_t mShown = -1;
    int32_t mSlideIndex = -1;
    uint32_t mSlideTimer = 0;
    WindowPoint mSlidePosition;
    int32_t mFinished = 0;
    int32_t mSlideShowing = 0;
};

// The window between the menus and the first frame of a mission: the black screen, the
// establishing shot and the loading screen in turn, then the application screen in mNextScreen.
// It also carries the per-game data loading that the server and the client call as they start.
// The game clock stands still from its construction to its destruction.
class LaunchSequence : public UIWindow {
public:
    enum Stage { kStage_Blank = 1, kStage_Establishing = 2, kStage_Loading = 3 };
    enum Code { kCode_Blank = 0, kCode_Establishing = 1, kCode_Loading = 2, kCode_End = 3 };
    enum Key { kKey_Enter = 13, kKey_Escape = 27, kKey_Space = 32 };
    static constexpr int kSoundGroup_Ambient = 1;

    // Builds the stage windows, posts kCode_Blank to itself and pauses the game.
    LaunchSequence();
    // Deletes the stage windows and resumes the game.
    ~LaunchSequence() override;

    // The stage codes; kCode_End shows the cursor, unloads the unlocked sprites and goes to
    // mNextScreen, which deletes this window: nothing may follow it.
    int HandleMessage(int code, void* data, int size) override;
    int OnLButtonDown(WindowPoint point) override;
    int OnKeyDown(int key, int keyData) override;
    // Looks up the map-load entry, gives the career the map as its mission when it has another,
    // hides the console and the cursor.
    void Show() override;
    void Update() override;
    void Draw() override;

    // The per-game loading: the tables (when `full`) each only when not yet loaded, the dialog,
    // the scene and (with `ai`) the AI step, moving the loading bar through their shares.
    void LoadGameData(int full, int ai);
    // The scene loader's progress within the current step; a new value is drawn and presented
    // at once.
    void SetProgress(int done, int total);
    // Loads the sound tables when they are not loaded and starts the mission's ambient loop.
    void LoadSoundTables();

    int GetStage() const { return mStage; }
    UIWindow* GetCurrent() const { return mCurrent; }
    const MapLoadEntry* GetMapLoad() const { return mMapLoad; }
    LoadingScreen* GetLoadingScreen() const { return mLoading; }
    EstabScreen* GetEstablishing() const { return mEstablishing; }

    // The application screen to go to at the end.
    int32_t mNextScreen = 0;
    // Set when the user hurries, when there is no establishing picture, when the slides are
    // over, and when the loading begins.
    int32_t mSkip = 0;

protected:
    // Draws the loading screen and presents the frame.
    virtual void PresentLoading();

private:
    void SetStage(int stage);
    // One loading step: its caption, base and span, and the value shown at its start.
    void BeginStep(const char* key, int base, int span, int shown);
    // Loads the table of that class from the file and then from the mission's own file of the
    // same name (prefix + file name) when that exists.
    void LoadTable(const char* className, const char* fileName, const String& prefix);
    void LoadScene();

    const MapLoadEntry* mMapLoad = nullptr;
    int32_t mStage = 0;
    UIWindow* mCurrent = nullptr;
    BlankStage* mBlank = nullptr;
    LoadingScreen* mLoading = nullptr;
    EstabScreen* mEstablishing = nullptr;
};

// The mission's file prefix: the last character of the map name followed by "_" ("_" alone for
// an empty name).
String MissionPrefix(const char* mapName);
