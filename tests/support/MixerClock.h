#pragma once

#include <cstdint>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"

// Time as the sound output plays it: the milliseconds of frames the device has mixed since the
// clock was made. SDL's disk driver mixes at its own pace, behind the wall clock on a busy
// machine; a game or a sound timed by this clock is captured at the length it was meant to have.
class MixerClock final : public Clock {
public:
    explicit MixerClock(const AudioDevice& device);

    uint32_t GetTime() override;
    uint32_t GetTickCount() override { return GetTime(); }
    // Waits until the device has mixed the milliseconds more.
    void Sleep(uint32_t milliseconds) override;

    // Waits until the device has mixed the milliseconds since the clock was made. False when the
    // output stalls (mixes nothing for seconds) first.
    bool WaitUntil(uint32_t milliseconds);
    // The device's frame (and so the capture's sample) where the clock's time 0 is.
    uint64_t GetStartFrame() const { return mStart; }

private:
    const AudioDevice& mDevice;
    uint64_t mStart;
};
