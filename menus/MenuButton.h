#pragma once

#include <cstdint>

#include "engine/PtrArray.h"
#include "engine/Resource.h"
#include "engine/String.h"
#include "menus/MenuMessage.h"
#include "ui/UIWindow.h"

class GEngine;
class UIObject;

// The engine once its display exists, else null: the menus' pictures are surfaces of the display,
// so before it (programs and tests that build the menus without one) widgets load and draw none.
GEngine* GetMenuDisplay();

// One message a widget posts again and again: the receiver, the code (the sender's slot) and the
// message, which the entry owns. Posting queues an envelope with the message by pointer
// (payload size 4, not owned), so the message lives until the entry is destroyed.
struct ButtonEntry {
    ButtonEntry(UIObject* receiver, int code, const MenuMessage& message)
        : mReceiver(receiver), mCode(code), mMessage(message)
    {
    }
    // Queues the message on the object registry; nothing without a registry or a receiver.
    void Post();

    UIObject* mReceiver = nullptr;
    int32_t mCode = 0;
    MenuMessage mMessage;
};

using ButtonEntryList = PtrArrayOf<ButtonEntry>;

// The clickable widget of the menus and prompts: a horizontal strip of frames of equal width
// (normal, rollover, pressed, locked, then the animation) with a click sound, the rollover sound
// and three lists of messages: the click entries (entry 0 is the selection, posted on the press;
// the rest on activation), the hover entries (posted on every move over it) and the action
// entries (posted on activation).
class MenuButton : public UIWindow {
public:
    enum { kState_Normal = 0, kState_Rollover = 1, kState_Pressed = 2, kState_Locked = 3, kState_Animating = 4 };
    enum { kArrow_Yes = 1, kArrow_FromName = 2 };
    // The first animation frame; a strip of more frames animates when activated.
    static constexpr int kFirstAnimFrame = 4;
    static constexpr int kAnimFlag = 2;
    static constexpr uint32_t kAnimStepMs = 200;
    static constexpr uint32_t kArrowRepeatMs = 151;
    // The sound data and playable sound of the rollover.
    static constexpr const char* kRolloverData = "Rollover";
    static constexpr const char* kRolloverSound = "Flyby_Sound";

    // Loads the strip with its colour key on and the sounds; arrowMode kArrow_FromName makes an
    // arrow of a sprite whose name holds "arrow" or "_arr" in any case (an arrow has no click
    // sound). A width that is not frames times the frame width shows a message and goes on with
    // the cut frame width; fewer than 1 frame counts as 1.
    MenuButton(const char* spriteName, WindowPoint position, int frames, const char* clickSound, int arrowMode);
    ~MenuButton() override;

    // The entry lists take ownership of the entries.
    void AddButtonEntry(ButtonEntry* entry) { mClickEntries.Add(entry); }
    void AddHoverEntry(ButtonEntry* entry) { mHoverEntries.Add(entry); }
    void AddActionEntry(ButtonEntry* entry) { mActionEntries.Add(entry); }

    // A MenuMessage: its state field sets the state (2 activates, 5 keeps); type 6 makes the button
    // available and visible, 7 unavailable and hidden, 8 normal unless locked. Answers 0.
    int HandleMessage(int code, void* data, int size) override;
    // Posts the click entries after the selection and the action entries, then shows the pressed
    // frame or starts (without restarting) the animation.
    void Activate();
    int OnLButtonDown(WindowPoint point) override;
    int OnLButtonUp(WindowPoint point) override;
    // Always 0, so every widget of the screen sees every move.
    int OnMouseMove(WindowPoint point) override;
    void Update() override;
    void Draw() override;
    // Shows only while available; hiding keeps the button available.
    void Show() override;
    void Hide() override;

    int GetState() const { return mState; }
    int GetFrameWidth() const { return mFrameWidth; }
    int GetFrameHeight() const { return mFrameHeight; }
    int GetAnimFrame() const { return mAnimFrame; }
    bool IsArrow() const { return mArrow != 0; }
    bool IsAvailable() const { return mAvailable != 0; }
    ResourceHandle GetClickSound() const { return mClickSound; }
    ResourceHandle GetRolloverSound() const { return mRolloverSound; }
    void SetActivateOnPress(int on) { mActivateOnPress = on; }

private:
    bool Hits(WindowPoint point) const;
    void PlayClick();
    // The strip's frame that the state shows.
    int FrameOfState() const;

    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    int32_t mState = kState_Normal;
    int32_t mAnimation = 0;
    ResourceHandle mSprite = 0;
    ButtonEntryList mClickEntries{4};
    ButtonEntryList mHoverEntries{4};
    ButtonEntryList mActionEntries{4};
    int32_t mAnimFrame = 0;
    int32_t mAnimFrameCount = 0;
    uint32_t mAnimTime = 0;
    uint32_t mPressTime = 0;
    int32_t mAvailable = 1;
    String mClickSoundName;
    ResourceHandle mClickSoundData = 0;
    ResourceHandle mClickSound = 0;
    ResourceHandle mRolloverData = 0;
    ResourceHandle mRolloverSound = 0;
    int32_t mArrow = 0;
    uint8_t mPressed = 0;
    int32_t mActivateOnPress = 0;
};
