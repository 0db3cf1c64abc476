#pragma once

#include <cstdint>

#include "engine/String.h"
#include "objects/EntityHandle.h"
#include "objects/PropertyValue.h"

class GameEntity;

// A one-shot timer: when the game time reaches its expiry it goes idle and hands its message,
// with its text, to the target entity on the side that runs it. Never replicated.
class TimerProperty : public PropertyValue {
public:
    explicit TimerProperty(int mode = 0, int reliable = 0);

    // Starts (or restarts) the timer: it fires `duration` seconds of game time from now, sending
    // `message` with a copy of `text` (null for none) to `target`. Marks nothing changed.
    void Start(float duration, const GameEntity* target, uint32_t message, const char* text);
    // Idle without a message; the text is kept.
    void Stop();
    int IsRunning() const { return mRunning ? 1 : 0; }

    // Start, expiry and message id, then the target handle; the text is not saved.
    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_Timer; }
    // Fires once the game time reaches the expiry: idle first, then the message, so the target
    // may start the timer again from its handler. A target that is gone gets nothing.
    void FrameUpdate(float elapsed, int onServer) override;
    int FromString(const char* text) override;
    // "expires in %f sec" with the seconds left, or "idle".
    void ToString(char* buffer, int size) override;
    int NeedsFrameUpdate() override { return 1; }
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

    float mStartTime = 0.0f;
    float mExpiryTime = 0.0f;
    EntityHandle mTarget;
    uint32_t mMessage = 0;
    String mEventName;
    // The text being sent when the timer fires; a handler that restarts the timer replaces
    // mEventName. Kept between firings so its array is reused.
    String mFiredName;
    // Kept apart from the expiry, which is 0 for a timer of no length started at time 0.
    bool mRunning = false;
};
