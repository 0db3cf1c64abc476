/*
 * Turns the device's count of mixed frames into milliseconds from a start frame, and sleeps by
 * polling that count until it reaches a target.
 */
#include "support/MixerClock.h"

#include <chrono>
#include <thread>

namespace {

// Longer than any pause a loaded machine gives the audio thread.
constexpr auto kStalled = std::chrono::seconds(10);

} // namespace

MixerClock::MixerClock(const AudioDevice& device) : mDevice(device), mStart(device.GetMixedFrames()) {}

uint32_t MixerClock::GetTime()
{
    return static_cast<uint32_t>((mDevice.GetMixedFrames() - mStart) * 1000 / AudioDevice::kRate);
}

void MixerClock::Sleep(uint32_t milliseconds) { WaitUntil(GetTime() + milliseconds); }

bool MixerClock::WaitUntil(uint32_t milliseconds)
{
    // Rounds up, as GetTime rounds down: at 44100 frames a second, 1 ms waits for 45 frames, since
    // after 44 GetTime would still say 0.
    const uint64_t target = mStart + (uint64_t{milliseconds} * AudioDevice::kRate + 999) / 1000;
    uint64_t seen = mDevice.GetMixedFrames();
    auto lastProgress = std::chrono::steady_clock::now();
    while (seen < target) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const uint64_t now = mDevice.GetMixedFrames();
        // Each new frame restarts the stall limit, so slow mixing never fails.
        if (now != seen)
            lastProgress = std::chrono::steady_clock::now();
        else if (std::chrono::steady_clock::now() - lastProgress > kStalled)
            return false;
        seen = now;
    }
    return true;
}
