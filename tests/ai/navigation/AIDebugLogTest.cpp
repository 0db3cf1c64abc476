#include "ai/navigation/AIDebugLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ai/navigation/AIPoint.h"
#include "support/TempDir.h"

namespace {

// The log is written in the current directory: each test runs in a fresh one.
class AIDebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
    }
    void TearDown() override
    {
        AIDebugLog::Close();
        std::filesystem::current_path(mPrevious);
    }
    std::string Text() const
    {
        std::ifstream in(mDir.Path() / "AIDebug.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempDir mDir;
    std::filesystem::path mPrevious;
};

TEST_F(AIDebugLogTest, WritesOnlyWhileOpenAndFlushesEachText)
{
    AIDebugLog::Write("before\n");
    AIPoint::DumpToDebugLog(AIPoint(1, 2, 3));
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() / "AIDebug.txt"));

    AIDebugLog::Open();
    AIDebugLog::Write("cell hall\n");
    AIPoint::DumpToDebugLog(AIPoint(-4, 0, 66666666));
    // Flushed: readable while the file is still open.
    EXPECT_EQ(Text(), "cell hall\n-4\t0\t66666666\n");
    // Opening again keeps the open file and what it holds.
    AIDebugLog::Open();
    AIDebugLog::Write("more\n");
    EXPECT_EQ(Text(), "cell hall\n-4\t0\t66666666\nmore\n");
    AIDebugLog::Close();
    AIDebugLog::Write("after\n");
    EXPECT_FALSE(AIDebugLog::IsOpen());
    EXPECT_EQ(Text(), "cell hall\n-4\t0\t66666666\nmore\n");
}

TEST_F(AIDebugLogTest, EachOpeningAfterACloseTruncates)
{
    std::ofstream(mDir.Path() / "AIDebug.txt") << "old content\n";
    AIDebugLog::Open();
    AIDebugLog::Write("new\n");
    AIDebugLog::Close();
    EXPECT_EQ(Text(), "new\n");
}

}  // namespace
