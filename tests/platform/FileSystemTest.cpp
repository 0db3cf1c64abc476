/*
 * Checks INI reading, file opening and directory identity against real files. Each test builds its
 * files in a temporary directory of its own and then asks for them by names whose case mostly
 * differs from what was written, so the lookups have to ignore case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/FileSystem.h"
#include "platform/IniReader.h"
#include "support/TempDir.h"

namespace {

// Blanks around the value go first, then one pair of equal quotes at its two ends. Blanks inside
// the quotes stay, and so does a lone or unmatched quote.
TEST(IniReaderTest, OnePairOfEnclosingQuotesIsDropped)
{
    struct Case {
        const char* line;
        const char* value;
    };
    const Case cases[] = {
        {"Paths=a.res;data", "a.res;data"},
        {"Paths=\"a.res;data\"", "a.res;data"},
        {"Paths='a.res;data'", "a.res;data"},
        {"Paths =  \"a.res;data\"  ", "a.res;data"},
        {"Paths=\"\"", ""},
        {"Paths=\"\"x\"\"", "\"x\""},
        {"Paths=\"a.res;data'", "\"a.res;data'"},
        {"Paths=\"a.res", "\"a.res"},
        {"Paths=\"", "\""},
        {"Paths=a \"b\"", "a \"b\""},
        {"Paths=\" a \"", " a "},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string path = dir.Write("test.ini", std::string("[Game]\n") + c.line + "\n");
        char out[64];
        // The result is the length of the value without its terminator.
        int n = PlatformReadIniString(path.c_str(), "game", "paths", "<default>", out, sizeof out);
        EXPECT_STREQ(out, c.value) << c.line;
        EXPECT_EQ(n, static_cast<int>(std::string(c.value).size())) << c.line;
    }
}

TEST(FileSystemTest, ADirectoryDoesNotOpenAsAFile)
{
    TempDir dir;
    dir.Write("Data/file.txt", "text");
    // On Linux fopen can open a directory for reading and only the later read fails, so the
    // refusal must come from PlatformOpenFile.
    for (const char* mode : {"r", "rb", "r+"})
        EXPECT_EQ(PlatformOpenFile((dir / "data").c_str(), mode), nullptr) << mode;
    std::FILE* file = PlatformOpenFile((dir / "data/FILE.txt").c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST(FileSystemTest, DirectoryIdentityIsTheSameThroughALink)
{
    TempDir dir;
    dir.Write("Real/x.txt", "x");
    std::filesystem::create_directory_symlink("Real", dir.Path() / "link");
    PlatformDirectoryId real;
    PlatformDirectoryId linked;
    PlatformDirectoryId parent;
    ASSERT_TRUE(PlatformGetDirectoryId((dir / "real").c_str(), real));
    ASSERT_TRUE(PlatformGetDirectoryId((dir / "link").c_str(), linked));
    ASSERT_TRUE(PlatformGetDirectoryId(dir.Path().c_str(), parent));
    EXPECT_EQ(real, linked);
    EXPECT_NE(real, parent);
    // A plain file and a missing name both have no directory identity.
    EXPECT_FALSE(PlatformGetDirectoryId((dir / "real/x.txt").c_str(), real));
    EXPECT_FALSE(PlatformGetDirectoryId((dir / "none").c_str(), real));
}

}
