/*
 * Checks how a DirectX result code becomes the text of a fatal error, and checks the table its
 * names come from. The fixture sets EngineGlobals::mApplication to a stub, since without an
 * application nothing is reported. CaptureFatal runs the call and hands back the fatal text, or an
 * empty string if the call returned normally.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/DXError.h"
#include "engine/EngineGlobals.h"
#include "support/EngineStub.h"
#include "support/FatalCapture.h"

namespace {

class DXErrorTest : public ::testing::Test {
protected:
    void SetUp() override { EngineGlobals::mApplication = &mApplication; }
    // The global points at a fixture member, so it must be cleared before the fixture is
    // destroyed.
    void TearDown() override { EngineGlobals::mApplication = nullptr; }

    EngineStub mApplication;
};

struct ReportCase {
    uint32_t code;
    const char* file;
    int line;
    const char* text;  // "" when nothing is reported
};

TEST_F(DXErrorTest, ReportsFailureCodesByNameOrInHexadecimal)
{
    // Failure codes have the top bit set: 0x08760005 is silent, 0x887600AA is reported. The lost
    // surface code is silent too, although the table names it. A code without a name, such as
    // 0x80abcdef, is printed as bare hexadecimal digits. File and line are added when a file is
    // given.
    const ReportCase cases[] = {
        {0, nullptr, 0, ""},
        {kDDErr_SurfaceLost, nullptr, 0, ""},
        // Success codes, also those with a facility, do not end the program.
        {0x00000001u, nullptr, 0, ""},
        {0x08760005u, nullptr, 0, ""},
        {0x80004005u, nullptr, 0, "DirectX error DDERR_GENERIC"},
        {0x80004002u, nullptr, 0, "DirectX error This program requires DirectX 6.1 or higher"},
        {0x887600AAu, nullptr, 0, "DirectX error DDERR_NO3D"},
        {0x88780096u, nullptr, 0, "DirectX error DSERR_BUFFERLOST"},
        {0x88780046u, nullptr, 0, "DirectX error DSERR_PRIOLEVELNEEDED"},
        {0x8007000Eu, nullptr, 0, "DirectX error DDERR_OUTOFMEMORY"},
        {0x80070057u, nullptr, 0, "DirectX error DDERR_INVALIDPARAMS"},
        {0x80004001u, nullptr, 0, "DirectX error DDERR_UNSUPPORTED"},
        {0x80abcdefu, nullptr, 0, "DirectX error 80abcdef"},
        {0x80004005u, "surface.cpp", 12, "DirectX error DDERR_GENERIC, file=surface.cpp, line=12"},
        {0x80abcdefu, "surface.cpp", 12, "DirectX error 80abcdef, file=surface.cpp, line=12"},
    };
    for (const ReportCase& c : cases)
        EXPECT_EQ(CaptureFatal([&] { ReportDXError(c.code, c.file, c.line); }), c.text) << std::hex << c.code;
}

TEST_F(DXErrorTest, NothingIsReportedWithoutAnApplication)
{
    EngineGlobals::mApplication = nullptr;
    EXPECT_EQ(CaptureFatal([] { ReportDXError(0x80004005u, nullptr, 0); }), "");
}

TEST(DXErrorTable, Holds103NamedRecordsAndAnEndRecord)
{
    std::set<std::string> names;
    int count = 0;
    // Ends at the record with a null name, so count is also that record's index.
    for (const DXErrorRecord* record = DXErrorTable; record->mName; ++record, ++count) {
        EXPECT_NE(record->mCode, 0u);
        EXPECT_TRUE(names.insert(record->mName).second) << record->mName;
    }
    EXPECT_EQ(count, kDXErrorCount);
    EXPECT_EQ(DXErrorTable[kDXErrorCount].mCode, 0u);
    EXPECT_STREQ(FindDXErrorName(kDDErr_SurfaceLost), "DDERR_SURFACELOST");
    EXPECT_STREQ(DXErrorTable[0].mName, "DDERR_ALREADYINITIALIZED");
    EXPECT_STREQ(DXErrorTable[89].mName, "DSERR_ALLOCATED");
    EXPECT_EQ(FindDXErrorName(0x12345678u), nullptr);
}

}  // namespace
