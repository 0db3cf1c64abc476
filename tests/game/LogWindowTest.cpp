/*
 * Checks that a LogWindow leaves an existing file in place, without logging, until ClearLogFile
 * deletes it, and that clearing twice does no harm.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/LogWindow.h"

namespace {

TEST(LogWindow, ClearLogFileRemovesTheFileAndIsSilentWithoutOne)
{
    std::filesystem::path file = std::filesystem::temp_directory_path() / "tables-logwindow-test.txt";
    std::ofstream(file) << "old log";
    LogWindow log(file.string().c_str());
    EXPECT_STREQ(log.GetFileName(), file.string().c_str());
    EXPECT_FALSE(log.IsLogging());
    log.Disable();
    EXPECT_FALSE(log.IsLogging());
    EXPECT_TRUE(std::filesystem::exists(file));
    log.ClearLogFile();
    EXPECT_FALSE(std::filesystem::exists(file));
    // The file is already gone, so this call covers clearing with nothing to delete.
    log.ClearLogFile();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(LogWindow, TheApplicationsLogIsAPlainName)
{
    LogWindow log(LogWindow::kDefaultFileName);
    EXPECT_STREQ(log.GetFileName(), "trovlog.txt");
}

} // namespace
