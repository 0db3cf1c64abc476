/*
 * Collects machine facts once into a SystemInfo record and measures the processor clock.
 * GetAllocationGranularity prefers the value in the engine's record and falls back to asking the
 * platform. MeasureCpuClock spins for a fixed time unless SetFixedCpuClock has stored a non-zero
 * value.
 */
#include "engine/SystemInfo.h"

#include "engine/EngineGlobals.h"
#include "engine/TextUtils.h"
#include "platform/MappedFile.h"

#include <chrono>

namespace {

constexpr int kClockWaitMs = 500;
constexpr double kClockUnit = 1048576.0;

uint64_t gFixedCpuClock = 0;

void FillName(char* out, bool (*query)(char*, int), const char* unknown)
{
    // The buffer is examined only after a successful query; an empty name counts as no name.
    if (!query(out, SystemInfo::kNameSize) || out[0] == '\0')
        StrCopyN(out, unknown, SystemInfo::kNameSize);
}

}

SystemInfo::SystemInfo()
{
    FillName(mMachineName, &PlatformGetMachineName, "(unknown machine)");
    FillName(mUserName, &PlatformGetUserName, "(unknown user)");
    PlatformGetProcessorInfo(&mProcessor);
    mOsKind = KindOfVersion(kOsPlatform_Other, 0, 0);
    uint64_t memory = PlatformGetPhysicalMemory();
    // Clamped because a plain cast keeps the low 32 bits, and 8 GiB would read as 0.
    mPhysicalMemory = memory > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(memory);
}

uint32_t SystemInfo::KindOfVersion(uint32_t platform, uint32_t major, uint32_t minor)
{
    if (platform == kOsPlatform_Windows)
        return minor > 0 ? kOsKind_Windows98 : kOsKind_Windows95;
    if (platform == kOsPlatform_NT) {
        if (major == 3 || major == 4)
            return kOsKind_WindowsNT;
        if (major == 5)
            return kOsKind_Windows2000;
    }
    return kOsKind_Unknown;
}

uint32_t GetAllocationGranularity()
{
    uint32_t page = PlatformAllocationGranularity();
    if (const SystemInfo* info = EngineGlobals::mSystemInfo) {
        uint32_t granularity = info->mProcessor.mAllocationGranularity;
        // The recorded value is used only as a multiple of the platform's: 65536 passes against
        // 4096, while 6000 does not.
        if (granularity >= page && granularity % page == 0)
            return granularity;
    }
    return page;
}

uint64_t SetFixedCpuClock(uint64_t units)
{
    uint64_t previous = gFixedCpuClock;
    gFixedCpuClock = units;
    return previous;
}

uint64_t MeasureCpuClock()
{
    if (gFixedCpuClock != 0)
        return gFixedCpuClock;
    using Clock = std::chrono::steady_clock;
    PlatformRaisePriority(true);
    uint64_t first = PlatformReadCycleCounter();
    Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(kClockWaitMs)) {
    }
    uint64_t second = PlatformReadCycleCounter();
    PlatformRaisePriority(false);
    // The 500 ms wait gives a factor of 2 to reach one second: 1,048,576,000 cycles counted become
    // 2,097,152,000, which is 2000 units.
    return static_cast<uint64_t>(static_cast<double>(second - first) * (1000.0 / kClockWaitMs) / kClockUnit);
}
