/*
 * Checks how an IniFile settles on its path and how it reads values back. The constructor turns
 * the name into a path or leaves the object invalid; ReadString then looks up a section and key
 * and fills the caller's buffer. A rejected name, an absent file and an absent key all end the
 * same way, with the caller's default text in the buffer.
 */
#include "engine/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string CurrentDirectory() { return std::filesystem::current_path().string(); }

TEST(IniFile, PathRules)
{
    struct Case {
        const char* name;
        std::string expected;
    };
    // Only a bare name gets the current directory put before it. A name with a slash, a backslash
    // or a drive prefix is kept as given, even when it is relative.
    const Case cases[] = {
        {"vedidadu.ini", CurrentDirectory() + "/vedidadu.ini"},
        {"/opt/game/vedidadu.ini", "/opt/game/vedidadu.ini"},
        {"data/game.ini", "data/game.ini"},
        {"c:\\games\\trov\\vedidadu.ini", "c:\\games\\trov\\vedidadu.ini"},
        {"c:game.ini", "c:game.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(IniFile(c.name).GetPath()), c.expected) << c.name;
}

TEST(IniFile, NullNamesTheProgramsOwnIniFile)
{
    std::string path = IniFile(nullptr).GetPath();
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The test program has no extension: ".ini" is appended.
    EXPECT_EQ(path, program + ".ini");
}

TEST(IniFile, PathsThatDoNotFitAreRejected)
{
    std::string longName(300, 'a');
    IniFile ini(("/" + longName).c_str());
    EXPECT_FALSE(ini.IsValid());
    char out[16];
    // An invalid object still answers with the default; 8 is the length of "fallback" without its
    // terminator.
    EXPECT_EQ(ini.ReadString("s", "k", "fallback", out, sizeof out), 8);
    EXPECT_STREQ(out, "fallback");
    // 259 characters with the slash still fit, while the 301 above do not.
    std::string fits = "/" + std::string(258, 'b');
    EXPECT_TRUE(IniFile(fits.c_str()).IsValid());
}

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase)
{
    TempDir dir;
    // Mixes CRLF, LF and lone CR line ends, and the last line has none. The second "Paths" in the
    // section must lose to the first.
    std::string path = dir.Write("Game/VEDIDADU.INI",
                                 "; comment\r\n"
                                 "[Other]\r\n"
                                 "Paths=wrong\r\n"
                                 "[Trov3 Demo]\n"
                                 "  paths =  data;pack.res*  \n"
                                 "Empty=\n"
                                 "Paths=second\n"
                                 "[Last]\r"
                                 "key=last value");
    // The file was written as Game/VEDIDADU.INI, so opening it needs a path search that ignores
    // case.
    IniFile ini((dir / "game/vedidadu.ini").c_str());
    char out[64];
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"TROV3 demo", "PATHS", "data;pack.res*"},
        {"other", "paths", "wrong"},
        {"Trov3 Demo", "empty", ""},
        {"last", "KEY", "last value"},
        {"Trov3 Demo", "missing", "default"},
        {"Missing", "Paths", "default"},
    };
    for (const Case& c : cases) {
        ini.ReadString(c.section, c.key, "default", out, sizeof out);
        EXPECT_STREQ(out, c.expected) << c.section << "/" << c.key;
    }
    // Five bytes hold four characters and the terminator, so the value is cut to "data" and 4 is
    // returned.
    EXPECT_EQ(ini.ReadString("Trov3 Demo", "Paths", "", out, 5), 4);
    EXPECT_STREQ(out, "data");
    IniFile missing((dir / "none.ini").c_str());
    missing.ReadString("a", "b", "text", out, sizeof out);
    EXPECT_STREQ(out, "text");
}

}
