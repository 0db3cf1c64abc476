/*
 * Answers questions about the machine and user from POSIX calls, with a fallback where the system
 * gives no answer, and changes the process's priority. The two name queries share CopyName, which
 * bounds and terminates the result. The priority call keeps the earlier nice level in a global
 * between raising and restoring, so those calls belong in pairs.
 */
#include "platform/SystemQuery.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

bool CopyName(const char* name, char* out, int size)
{
    if (size <= 0)
        return false;
    out[0] = '\0';
    if (!name || !*name)
        return false;
    // strncpy adds no terminator when the name fills the space, hence the explicit one below.
    // Longer names are cut and still return true: "server" with size 4 becomes "ser".
    std::strncpy(out, name, static_cast<size_t>(size - 1));
    out[size - 1] = '\0';
    return true;
}

int gSavedNice = 0;

}

bool PlatformGetMachineName(char* out, int size)
{
    // Zero-filled and offered one byte short, so the name stays terminated even if gethostname
    // cuts it.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return CopyName(nullptr, out, size);
    return CopyName(name, out, size);
}

bool PlatformGetUserName(char* out, int size)
{
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return CopyName(entry->pw_name, out, size);
    return CopyName(std::getenv("USER"), out, size);
}

void PlatformGetProcessorInfo(PlatformProcessorInfo* info)
{
    *info = PlatformProcessorInfo{};
    long page = ::sysconf(_SC_PAGESIZE);
    long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    info->mPageSize = page > 0 ? static_cast<uint32_t>(page) : 4096u;
    info->mAllocationGranularity = info->mPageSize;
    info->mNumberOfProcessors = processors > 0 ? static_cast<uint32_t>(processors) : 1u;
    // One bit per processor: 4 give (1 << 4) - 1 = 0xF. Shifting a 64-bit value by 64 is
    // undefined, so 64 or more take the all-ones branch.
    info->mActiveProcessorMask =
        info->mNumberOfProcessors >= 64 ? ~0ull : (1ull << info->mNumberOfProcessors) - 1;
    info->mMinimumApplicationAddress = info->mPageSize;
    info->mMaximumApplicationAddress = sizeof(void*) == 8 ? 0x00007FFFFFFFFFFFull : 0xBFFFFFFFull;
#if defined(__x86_64__)
    info->mProcessorArchitecture = 9;
    info->mProcessorType = 8664;
    info->mProcessorLevel = 6;
#elif defined(__i386__)
    info->mProcessorArchitecture = 0;
    info->mProcessorType = 586;
    info->mProcessorLevel = 6;
#elif defined(__aarch64__)
    info->mProcessorArchitecture = 12;
#else
    info->mProcessorArchitecture = 0xFFFF;
#endif
}

uint64_t PlatformGetPhysicalMemory()
{
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long page = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it cannot tell, which the unsigned casts below would turn into an
    // enormous size.
    if (pages <= 0 || page <= 0)
        return 0;
    // Widening before multiplying avoids overflow where long has 32 bits.
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
}

uint64_t PlatformReadCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    // The unit differs by processor, ticks here and nanoseconds below, so only differences between
    // readings on one machine compare.
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
#endif
}

void PlatformRaisePriority(bool raise)
{
    // Real-time scheduling would starve the rest of the machine during a busy wait; the
    // strongest nice level the process may take is enough for a steady measurement.
    if (raise) {
        // Read before the change; a second raise without a restore would save the raised level
        // instead.
        gSavedNice = ::getpriority(PRIO_PROCESS, 0);
        ::setpriority(PRIO_PROCESS, 0, -20);
    } else {
        ::setpriority(PRIO_PROCESS, 0, gSavedNice);
    }
}
