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
    // Each kind's skins after its first are compared with the first (the hostage's suit and the
    // courier's clothes are both FH1 skins); skins of no character kind, such as the gun's, are not.
    for (const char* name : {"officer", "officer_low", "suspect", "suspect_low", "hostage", "hostage_low"})
        EXPECT_TRUE(Lists(after, std::string("skinres '") + name + "', lock count=0")) << name;
    EXPECT_FALSE(Lists(after, "skinres 'gun'"));
}

}
