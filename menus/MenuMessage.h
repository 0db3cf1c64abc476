#pragma once

#include <cstdint>

#include "engine/String.h"
#include "engine/UIEvent.h"

class UIObject;

// The one record the menus talk through: posted by pointer (payload size 4, not owned by the
// envelope) or handed straight to a receiver's HandleMessage. What each field means depends on
// the type; "None" stands for no value.
struct MenuMessage {
    enum {
        kType_GoTo = 1,
        kType_ShowTransient = 2,
        kType_Select = 3,
        kType_ToSlot = 4,
        kType_Refresh = 5,
        kType_ShowButton = 6,
        kType_HideButton = 7,
        kType_Normal = 8,
        kType_HidePages = 9,
        kType_Music = 10,
        kType_VoiceOver = 11,
        kType_StopVoiceOver = 12,
        kType_ChooseMovie = 13,
        kType_SelectEntry = 14,
    };
    // The state field a receiving button takes; kState_Keep changes nothing.
    enum { kState_Activate = 2, kState_Keep = 5 };
    // The payload size that travels with a posted or handed message.
    static constexpr int kPayloadSize = 4;

    MenuMessage() = default;
    // The state is kState_Keep and the three voice-over words are empty.
    MenuMessage(const char* context, const char* action, int type, intptr_t argument = 0, int deleteAfter = 0);

    String mContext;
    String mAction;
    int32_t mType = 0;
    // A free word; in the messages to the action handler it carries the menu controller.
    intptr_t mArgument = 0;
    int32_t mState = kState_Keep;
    // When 1, the receiver deletes the message once it has handled it.
    uint8_t mDeleteAfter = 0;
    // The noun, verb and case of a voice-over line (type 11).
    String mNoun;
    String mVerb;
    String mCase;
    // Type 11: whether the line stops when the screen changes, and how long after the message it
    // starts (milliseconds).
    uint8_t mStopOnChange = 0;
    int32_t mDelay = 0;
};

// The envelope of a new menu message that nobody else keeps: it owns the message and frees it
// with itself, after delivery or when the receiver is gone before it (a dropped envelope would
// otherwise lose the message). The message travels with delete flag 0, so receivers leave it.
class MenuMessageEvent : public UIEvent {
public:
    MenuMessageEvent(const UIObject& target, int code, MenuMessage* message);
    ~MenuMessageEvent() override;

private:
    MenuMessage* mMessage;
};

// Queues the new message for the receiver in its own envelope; without a registry or a receiver
// the message is freed at once.
void PostMenuMessage(UIObject* receiver, int code, MenuMessage* message);
