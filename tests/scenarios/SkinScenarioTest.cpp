#include <gtest/gtest.h>

#include <algorithm>

#include "support/ScenarioHarness.h"

namespace {

bool Lists(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

TEST(SkinScenario, CheckSkinsComparesTheCharactersDefinitions)
{
    ScenarioHarness game;
    game.RunScript("dumpobjs before.txt\ncheckskins\ndumpobjs after.txt\nquit\n");
    std::vector<std::string> before = game.ReadLines("before.txt");
    std::vector<std::string> after = game.ReadLines("after.txt");
    EXPECT_FALSE(Lists(before, "skinres"));
    for (const char* name : {"officer", "officer_low", "suspect", "suspect_low"})
        EXPECT_TRUE(Lists(after, std::string("skinres '") + name + "', lock count=0")) << name;
    // Only the characters' classes are compared: the hostage has one entry, the gun none.
    EXPECT_FALSE(Lists(after, "skinres 'hostage'"));
    EXPECT_FALSE(Lists(after, "skinres 'gun'"));
}

}
