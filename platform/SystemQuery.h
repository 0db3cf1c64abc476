#pragma once

#include <cstdint>

// The processor and memory layout of the machine.
struct PlatformProcessorInfo {
    uint16_t mProcessorArchitecture = 0; // 0 x86, 9 x64, 12 ARM64, 0xFFFF unknown
    uint32_t mPageSize = 0;
    uint64_t mMinimumApplicationAddress = 0;
    uint64_t mMaximumApplicationAddress = 0;
    uint64_t mActiveProcessorMask = 0;
    uint32_t mNumberOfProcessors = 0;
    uint32_t mProcessorType = 0;
    uint32_t mAllocationGranularity = 0;
    uint16_t mProcessorLevel = 0;
    uint16_t mProcessorRevision = 0;
};

// The machine's and the user's name; false when the system gives none (out is then empty).
bool PlatformGetMachineName(char* out, int size);
bool PlatformGetUserName(char* out, int size);

void PlatformGetProcessorInfo(PlatformProcessorInfo* info);

// Total physical memory in bytes, 0 when unknown.
uint64_t PlatformGetPhysicalMemory();

// The processor's cycle counter, or a nanosecond count where there is none.
uint64_t PlatformReadCycleCounter();

// Raises the process's scheduling priority as far as the system allows, or restores it.
void PlatformRaisePriority(bool raise);
