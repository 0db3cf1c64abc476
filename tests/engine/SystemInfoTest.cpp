/*
 * Checks how a platform and version map to a kind of system, what the machine description holds,
 * and the fixed CPU clock.
 */
#include "engine/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SystemInfo, KindOfVersion)
{
    struct Case {
        uint32_t platform, major, minor, kind;
    };
    // The platform matters as much as the version: 4.0 is Windows 95 on one and Windows NT on the
    // other. A version outside the known ones, such as NT 6.0, gives the unknown kind.
    const Case cases[] = {
        {kOsPlatform_Windows, 4, 0, kOsKind_Windows95}, {kOsPlatform_Windows, 4, 10, kOsKind_Windows98},
        {kOsPlatform_NT, 3, 51, kOsKind_WindowsNT},     {kOsPlatform_NT, 4, 0, kOsKind_WindowsNT},
        {kOsPlatform_NT, 5, 0, kOsKind_Windows2000},    {kOsPlatform_NT, 6, 0, kOsKind_Unknown},
        {kOsPlatform_Other, 5, 0, kOsKind_Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::KindOfVersion(c.platform, c.major, c.minor), c.kind) << c.platform << " " << c.major;
}

TEST(SystemInfo, DescribesThisMachine)
{
    SystemInfo info;
    EXPECT_GT(std::strlen(info.mMachineName), 0u);
    // A length below the buffer size means the terminator fitted.
    EXPECT_LT(std::strlen(info.mMachineName), static_cast<size_t>(SystemInfo::kNameSize));
    EXPECT_GT(std::strlen(info.mUserName), 0u);
    EXPECT_GT(info.mPhysicalMemory, 0u);
    EXPECT_GE(info.mProcessor.mNumberOfProcessors, 1u);
    EXPECT_GT(info.mProcessor.mPageSize, 0u);
    EXPECT_EQ(info.mProcessor.mAllocationGranularity % info.mProcessor.mPageSize, 0u);
    EXPECT_EQ(info.mOsKind, kOsKind_Unknown);
}

TEST(MeasureCpuClock, AFixedClockIsReturnedAtOnce)
{
    SetFixedCpuClock(300);
    EXPECT_EQ(MeasureCpuClock(), 300u);
    // Setting a clock returns the one it replaces, here 300. The setting outlives the test, so it
    // is put back to 0.
    EXPECT_EQ(SetFixedCpuClock(0), 300u);
}

}
