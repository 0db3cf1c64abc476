#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/Vector3.h"
#include "platform/WindowMessages.h"
#include "ui/UIWindow.h"
#include "ui/hud/VoiceQueue.h"

class CameraView;
class CellSoundMixer;
class Char;
class CommandMenu;
class GameEntity;
class HeartMonitor;
class HudElement;
class HudExitButton;
class HudSpriteStrip;
class PlayerView;
class RemoteView;
class RenderObject;
class TutorialText;
class UIOptiwand;

// The in-game heads-up display of the local player, one window of the application's window list
// made by the client once the player's character exists there. It owns every in-game display
// element and hands the player's pending actions to the character each frame; it turns the
// client's game events into view effects and dialogue, watches the mission outcome and, once the
// mission is decided, plays the closing line and opens the briefing screen. Raw mouse buttons and
// keys run the console key bindings; the game buttons come back through the client.
class HUD : public UIWindow {
public:
    static constexpr int kGaugeCount = 24;
    static constexpr int kNoGauge = 24;
    static constexpr int kPanelCount = 4;
    static constexpr int kOfficerCount = 4;
    static constexpr int kFirstOfficerId = 8;
    // A character at this health or below counts as down.
    static constexpr int kDownHealth = 15;
    static constexpr int kFullHealth = 100;
    static constexpr int kSecondaryItem = 7;
    static constexpr int kOptiwandItem = 11;
    static constexpr int kMaxTutorialMessage = 1024;
    static constexpr uint32_t kSelectItemBit = 0x8000000;
    static constexpr float kDefaultBriefingPromptDelay = 15.0f;
    static constexpr uint32_t kDebugFlag_NoShotLine = 0x1;
    static constexpr uint32_t kDebugFlag_CheckMissionEnd = 0x1000;

    enum Panel { kPanel_Gauge = 0, kPanel_CommandMenu = 1, kPanel_Small = 2, kPanel_Main = 3 };
    enum EndStage { kEnd_None = 0, kEnd_Waiting = 1, kEnd_Closing = 2, kEnd_Briefing = 3 };
    // The game buttons the HUD itself handles.
    enum { kButton_WeaponStatus = 31, kButton_IncViewSize = 50, kButton_DecViewSize = 51 };
    // The player view's effects that the game events start.
    enum { kEffect_Flashbang = 1, kEffect_Downed = 2, kEffect_Explosion = 3, kEffect_Shot = 4 };

    // Builds every element for the player's character, which must outlive the HUD (the client
    // deletes the HUD before its entities). The client then lays it out, shows it and adds it to
    // the window list.
    explicit HUD(Char* player);
    // Stops the gas warning and deletes every element.
    ~HUD() override;

    // While visible: mouse buttons run the bindings of the keys 1 (left), 4 (middle) and 2
    // (right), keys their own; the mouse move is taken. Hidden, nothing is taken.
    int OnLButtonDown(WindowPoint point) override;
    int OnMButtonDown(WindowPoint point) override;
    int OnRButtonDown(WindowPoint point) override;
    int OnMouseMove(WindowPoint point) override;
    int OnLButtonUp(WindowPoint point) override;
    int OnMButtonUp(WindowPoint point) override;
    int OnRButtonUp(WindowPoint point) override;
    int OnKeyDown(int key, int keyData) override;
    int OnKeyUp(int key, int keyData) override;
    int OnChar(int, int) override { return 0; }

    // Once per frame while visible.
    void Update() override;
    // Once per frame while visible.
    void Draw() override;

    // Lays out every element that the HUD shows for the current window size.
    virtual void OnWindowResize();
    // Appends at most `capacity` render objects of the main view (and the weapon status) to
    // `out` while the main view renders; answers how many, 0 outside a main-view render.
    virtual int CollectDrawables(RenderObject** out, int capacity);

    // One game-button change (codes 0 to 51, 1 pressed, 0 released); 1 when the HUD took it.
    int HandleCommand(int button, int pressed);
    void ToggleRemoteView();
    // Officer slot 0 to 3 (red 1, red 2, blue 1, blue 2).
    void SelectRemoteOfficer(int slot, int pressed);
    // The mission-end stages: the outcome, the delay, the closing line, the briefing screen.
    void OnMissionEnd();
    // Drains the client's game events; answers how many of them count for the mission end.
    int DrainGameEvents();
    // One game event word: the career hears it, then the HUD reacts by its code. 1 when it counts
    // for the mission end.
    int OnGameEvent(uint32_t word);

    // The gauges of the item table and the shown item's gauge in panel 0.
    void CreateItemGauge(int number);
    void UpdateItemState();

    // The HUD's share of the player view: its view effects, its mode and where its eye is.
    void SetViewEffect(int mode);
    int IsDynamicMode() const;
    Vector3 GetEyePoint() const;

    Char* GetPlayer() const { return mPlayer; }
    HudElement* GetPanel(int panel) const { return panel >= 0 && panel < kPanelCount ? mPanels[panel] : nullptr; }
    PlayerView* GetPlayerView() const { return mPlayerView; }
    CameraView* GetCameraView() const { return mCameraView; }
    RemoteView* GetRemoteView() const { return mRemoteView; }
    UIOptiwand* GetOptiwandView() const { return mOptiwandView; }
    CommandMenu* GetCommandMenu() const { return mCommandMenu; }
    CellSoundMixer* GetSoundMixer() const { return mSoundMixer; }
    HeartMonitor* GetHeartMonitor() const { return mHeartMonitor; }
    HudExitButton* GetExitButton() const { return mExitButton; }
    HudSpriteStrip* GetGasStrip() const { return mGasStrip; }
    TutorialText* GetTutorialText() const { return mTutorialText; }
    Char* GetOfficer(int slot) const { return slot >= 0 && slot < kOfficerCount ? mOfficers[slot] : nullptr; }
    VoiceQueue& GetVoiceQueue() { return mVoiceQueue; }
    int GetRemoteOfficer() const { return mRemoteOfficer; }
    int IsRemoteViewOn() const { return mRemoteViewOn; }
    int IsOptiwandOn() const { return mOptiwandOn; }
    int IsWeaponStatusShown() const { return mWeaponStatusShown; }
    int GetLastResult() const { return mLastResult; }
    int GetEndStage() const { return mEndStage; }
    float GetEndDeadline() const { return mEndDeadline; }
    int GetCurrentGauge() const { return mCurrentGauge; }
    int GetShownItem() const { return mShownItem; }
    WindowPoint GetModePosition() const { return mModePosition; }
    WindowPoint GetBracketPosition(int side) const { return mBracketPositions[side ? 1 : 0]; }
    ResourceHandle GetGasWarningSound() const { return mGasWarningSound; }
    // Set by the main view while the client renders the world through it.
    void SetRenderingMainView(int on) { mRenderingMainView = on; }

    // Item gauges.
    HudElement* GetGauge(int number) const { return number >= 0 && number < kGaugeCount ? mGauges[number] : nullptr; }
    int GetWeaponGroup() const { return mWeaponGroup; }
    // The gauge of inventory index 1 to 12, else -1.
    static int GaugeOfItem(int item);

private:
    // Panel 3: the player view, or once the player is down the camera view.
    void DrawMainView();
    void PlaceModeAndBrackets();
    int IsPlayerDown() const;
    void OfferMouseStep();
    void UpdatePanels();
    void PlaceListenerAndLook(GameEntity* cell);
    void TakeTutorialMessage();
    void ChooseSmallPanel();
    void DrawModeIndicator();
    void CheckGas();
    void DrawUseProgress();
    void FindOfficers();
    int RunBinding(int key, int keyData, int down);

    int32_t mShownItem = 0;
    HudElement* mGauges[kGaugeCount] = {};
    int32_t mCurrentGauge = kNoGauge;
    int32_t mWeaponGroup = 0;
    HudElement* mPanels[kPanelCount] = {};
    Char* mPlayer = nullptr;
    PlayerView* mPlayerView = nullptr;
    CameraView* mCameraView = nullptr;
    RemoteView* mRemoteView = nullptr;
    UIOptiwand* mOptiwandView = nullptr;
    CommandMenu* mCommandMenu = nullptr;
    CellSoundMixer* mSoundMixer = nullptr;
    Char* mOfficers[kOfficerCount] = {};
    int32_t mRemoteOfficer = 0;
    int32_t mWeaponStatusShown = 0;
    ResourceHandle mBracketSprites[2] = {};
    WindowPoint mBracketPositions[2] = {};
    ResourceHandle mModeSprite = 0;
    WindowPoint mModePosition{};
    int32_t mModeFrameWidth = 0;
    int32_t mModeFrameHeight = 0;
    HudSpriteStrip* mGasStrip = nullptr;
    HeartMonitor* mHeartMonitor = nullptr;
    int32_t mRenderingMainView = 0;
    int32_t mPrimaryItem = 0;
    int32_t mSecondaryItem = kSecondaryItem;
    HudExitButton* mExitButton = nullptr;
    VoiceQueue mVoiceQueue;
    TutorialText* mTutorialText = nullptr;
    int32_t mRemoteViewOn = 0;
    int32_t mOptiwandOn = 0;
    int32_t mLastResult = 0;
    int32_t mEndStage = kEnd_None;
    float mEndDeadline = 0.0f;
    ResourceHandle mGasWarningSound = 0;
    // Scratch for the tutorial message, so that the frame allocates nothing.
    char mTutorialMessage[kMaxTutorialMessage] = {};

    // Item gauges: the weapon-status display's icons, each answering how many objects it wrote.
    int CollectWeaponStatus(RenderObject** out, int capacity);
    int WriteIcon(int gauge, RenderObject** out, int capacity);
    int WriteAmmoIcons(int gun, RenderObject** out, int capacity);
    // The icons' pictures and the brackets of the last collection again, after the world render:
    // a hardware frame's picture covers what was blitted during it.
    void DrawWeaponStatusPictures();
    int8_t mStatusIcons[kGaugeCount] = {};
    int32_t mStatusIconCount = 0;
};
