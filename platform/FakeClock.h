#pragma once

#include <cstdint>
#include <functional>

#include "platform/Clock.h"

// A clock for tests: time stands still until the test sets or advances it; sleeping advances it
// by the time slept. The tick counter may also creep ahead of it at every read (`tickStep`), as
// a busy caller's would: loops that run until the counter moves then end.
class FakeClock final : public Clock {
public:
    uint32_t now = 0;          // milliseconds; wraps like the real timers
    uint32_t totalSlept = 0;
    // Milliseconds the tick counter gains at every read; 0 keeps it at `now`.
    uint32_t tickStep = 1;
    // Called after each sleep with the new time.
    std::function<void(uint32_t now)> onSleep;

    void Advance(uint32_t milliseconds) { now += milliseconds; }

    uint32_t GetTime() override { return now; }
    uint32_t GetTickCount() override
    {
        tickDrift += tickStep;
        return now + tickDrift;
    }
    void Sleep(uint32_t milliseconds) override
    {
        now += milliseconds;
        totalSlept += milliseconds;
        if (onSleep)
            onSleep(now);
    }

private:
    uint32_t tickDrift = 0;
};
