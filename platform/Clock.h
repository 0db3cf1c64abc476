#pragma once

#include <cstdint>

// Time: the multimedia timer and the tick counter, both monotonic milliseconds in 32 bits that
// wrap around (compare times by unsigned difference), and sleeping. The current clock is reached
// through GetClock(); tests install a FakeClock.
class Clock {
public:
    virtual ~Clock() = default;

    // The multimedia timer in milliseconds.
    virtual uint32_t GetTime() = 0;
    // The tick counter in milliseconds.
    virtual uint32_t GetTickCount() = 0;
    // Gives up the thread for at least the given milliseconds.
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// The current clock: the one installed last, else the system's monotonic clock.
Clock& GetClock();

// Installs a clock (tests); null returns to the system clock. Returns the previous one.
Clock* SetClock(Clock* clock);
