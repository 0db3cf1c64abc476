/*
 * Serves time through one replaceable pointer, falling back to a system clock made on first use
 * whose two timers read the same steady clock.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace {

// The monotonic clock; its count since boot, cut to 32 bits, wraps like the system's timers.
class SystemClock final : public Clock {
public:
    uint32_t GetTime() override { return Now(); }
    uint32_t GetTickCount() override { return Now(); }
    void Sleep(uint32_t milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

private:
    static uint32_t Now()
    {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        // Keeps the low 32 bits, which wrap after about 49.7 days; unsigned differences still
        // hold, as 5 - 4294967290 gives 11.
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
};

Clock* gInstalledClock = nullptr;

} // namespace

Clock& GetClock()
{
    static SystemClock real;
    return gInstalledClock ? *gInstalledClock : real;
}

// Only the pointer is kept: the caller owns the clock and keeps it alive while installed.
Clock* SetClock(Clock* clock)
{
    Clock* previous = gInstalledClock;
    gInstalledClock = clock;
    return previous;
}
