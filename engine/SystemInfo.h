#pragma once

#include <cstdint>

#include "platform/SystemQuery.h"

// Operating-system kinds.
enum OsKind : uint32_t {
    kOsKind_Unknown = 0,
    kOsKind_Windows95 = 1,
    kOsKind_Windows98 = 2,
    kOsKind_WindowsNT = 3,
    kOsKind_Windows2000 = 4,
};

// Platform ids of a version report.
enum OsPlatform : uint32_t {
    kOsPlatform_Other = 0,
    kOsPlatform_Windows = 1,
    kOsPlatform_NT = 2,
};

// What the machine is: names, processor and memory layout, system kind and physical memory.
class SystemInfo {
public:
    static constexpr int kNameSize = 32;

    // Fills the record from the system. A name the system does not give reads
    // "(unknown machine)" or "(unknown user)"; memory above 4 GiB - 1 is reported as 0xFFFFFFFF.
    SystemInfo();

    // The kind of a system version: Windows platform minor 0 is 95, above 0 is 98; NT platform
    // major 3 or 4 is NT, major 5 is 2000; anything else unknown (this build's systems).
    static uint32_t KindOfVersion(uint32_t platform, uint32_t major, uint32_t minor);

    char mMachineName[kNameSize];
    char mUserName[kNameSize];
    PlatformProcessorInfo mProcessor;
    uint32_t mOsKind = kOsKind_Unknown;
    uint32_t mPhysicalMemory = 0;
};

// The granularity of mapped-view offsets: the engine's system information when it exists (a
// multiple of the page size), else the system's own.
uint32_t GetAllocationGranularity();

// The processor clock in units of 1,048,576 cycles per second, measured over 500 ms of a steady
// clock at raised priority. Blocks the calling thread for that time unless a fixed value is set.
uint64_t MeasureCpuClock();

// Makes MeasureCpuClock return `units` at once (0 measures again). Returns the previous value.
uint64_t SetFixedCpuClock(uint64_t units);
