#pragma once

#include <cstdint>

#include "ui/hud/HudElement.h"
#include "ui/hud/HudViewport.h"
#include "ui/hud/VoiceQueue.h"

class Char;

// The world through the local player's eyes: the HUD element that turns the game buttons and the
// mouse into the character's actions and aim, selects items, switches between stealth and
// dynamic mode with a spoken line and opens the in-game screens. Its picture is drawn by an
// embedded full-screen HudViewport.
class PlayerView : public HudElement {
public:
    // Game buttons (the button name table's codes).
    enum Button : int {
        kButton_RMouse = 0,
        kButton_Crouch = 3,
        kButton_Stand = 4,
        kButton_LLean = 5,
        kButton_RLean = 6,
        kButton_NoLean = 7,
        kButton_Up = 8,
        kButton_Down = 9,
        kButton_Right = 10,
        kButton_Left = 11,
        kButton_UseGeneric = 12,
        kButton_Reload = 13,
        kButton_Flashlight = 14,
        kButton_Gun1 = 15,
        kButton_Gun2 = 16,
        kButton_Ammo1 = 17,
        kButton_Ammo2 = 18,
        kButton_Flashbang = 19,
        kButton_Optiwand = 25,
        kButton_Dynamic = 28,
        kButton_Stealth = 29,
        kButton_RemoteView = 30,
        kButton_RemoteRed1 = 44,
        kButton_RemoteBlue2 = 47,
        kButton_MissionStatus = 48,
        kButton_QuitPrompt = 49,
    };
    // The character's action bits the view sets.
    enum Action : uint32_t {
        kAction_Up = 0x1,
        kAction_Down = 0x2,
        kAction_Left = 0x4,
        kAction_Right = 0x8,
        kAction_Dynamic = 0x10,
        kAction_RightButton = 0x20,
        kAction_Stand = 0x10000,
        kAction_Crouch = 0x20000,
        kAction_Stop = 0x40000,
        kAction_GenericUse = 0x400000,
        kAction_Reload = 0x800000,
        kAction_LLean = 0x1000000,
        kAction_RLean = 0x2000000,
        kAction_NoLean = 0x4000000,
        kAction_SelectItem = 0x8000000,
        kAction_Flashlight = 0x20000000,
    };
    // The movement keys held.
    enum MoveKey : uint32_t {
        kMove_Up = 1,
        kMove_Down = 2,
        kMove_Left = 4,
        kMove_Right = 8,
    };
    static constexpr const char* kHeadingScaleVariable = "UIAimHeadingScale";
    static constexpr const char* kPitchScaleVariable = "UIAimPitchScale";
    static constexpr const char* kDefaultScale = "0.005";
    static constexpr float kTwoPi = 6.2831855f;
    // 89 degrees.
    static constexpr float kMaxPitch = 1.553343f;

    // For the local player's character (the client's copy; it must outlive the view), which
    // becomes the HUD-wide player. The viewport covers the client area; dynamic mode unless the
    // career plays in stealth; the mouse is held for looking and the cursor goes to the
    // viewport's centre.
    explicit PlayerView(Char* character);
    // Lets the mouse go.
    ~PlayerView() override;

    // The character's eye at the local aim, rendered through the viewport.
    void Draw() override;
    // The scales, the effect step, the mode lines while the player is up, the movement, right
    // button and dynamic bits of the pending action word.
    void Update() override;
    // Always 0, so that every other element sees the button too.
    int HandleCommand(int button, int pressed) override;
    // Turns the local aim by the cursor's way from the viewport's centre, sends it to the
    // character and puts the cursor back; answers 1.
    int MouseStep() override;
    int CollectDrawables(RenderObject** out, int capacity) override;

    // Called by the AI director through the HUD: a changed mode is taken and announced.
    void SetDynamicMode(int dynamic);

    int IsDynamic() const { return mDynamic; }
    // The mode indicator's frame: 0 stealth, 1 dynamic, 2 and 3 the same with the right button held.
    int GetModeFrame() const { return (mDynamic ? 1 : 0) + (mRightButton ? 2 : 0); }
    int IsRightButtonHeld() const { return mRightButton; }
    uint32_t GetMoveKeys() const { return mMoveKeys; }
    float GetHeadingScale() const { return mHeadingScale; }
    float GetPitchScale() const { return mPitchScale; }
    HudViewport& GetViewport() { return mViewport; }
    const VoiceQueue& GetVoiceQueue() const { return mVoice; }

    // The angle brought into -2 pi to 2 pi by whole turns.
    static float WrapTwoTurns(float angle);

private:
    void ReadScales();
    // The mode and its line "PLAYER" <to> <from>.
    void SwitchMode(int dynamic);
    // Next item for an item-selection button; the select bit.
    void SelectItem(int index);
    void RequestAmmo(int kind);
    int PrimaryItem() const;
    // The viewport's centre in screen coordinates (client coordinates when full screen).
    WindowPoint ScreenCentre() const;

    float mHeadingScale = 0.005f;
    float mPitchScale = 0.005f;
    HudViewport mViewport;
    int32_t mDynamic = 0;
    int32_t mRightButton = 0;
    uint32_t mMoveKeys = 0;
    VoiceQueue mVoice;
    Char* mCharacter = nullptr;
};
