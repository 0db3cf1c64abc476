/*
 * Checks how a career starts, ends and moves over missions and entry ports when its tables hold
 * what the test wrote. Each test writes its data files first and then calls NewCareer, which drops
 * the loaded tables and the old career so that the new one reads those files. The outcome is read
 * from the career itself or from the fatal text NewCareer returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/tables/MapDataTable.h"
#include "game/tables/OfficerDataTable.h"
#include "tests/menus/MissionFixture.h"

// The career over maps and officers tables of the test's own, in front of the demo's.

namespace {

class CareerFiles : public MissionFixture {
protected:
    void Write(const char* name, const std::string& text)
    {
        std::ofstream(std::filesystem::path(mDir.Path()) / name) << text;
    }
    // A new career over the files written so far; the fatal text, "" when none.
    std::string NewCareer()
    {
        // Tables already loaded would hide the files just written, so they go together with the
        // career. Each pointer is cleared after its delete because a fatal error in the
        // constructor leaves mCareer unassigned, and the next call must then delete null and not
        // freed memory.
        delete app->mMapTable;
        app->mMapTable = nullptr;
        delete app->mMapLoadTable;
        app->mMapLoadTable = nullptr;
        delete app->mOfficerTable;
        app->mOfficerTable = nullptr;
        delete app->mCareer;
        app->mCareer = nullptr;
        return CaptureFatal([&] { app->mCareer = new Career; });
    }
    // Maps.dat with the missions (the first one the career's) and the entry points of "office".
    void WriteMaps(const std::string& first, int entryPoints)
    {
        // The number after the name is the day or night value of the map, 0 for the first mission
        // and 1 for office.
        std::string text = "Maps\n{\n" + first + " 0 (M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (0,0,0,0)\n" +
                           "office 1 (MP5S,1,1,1) (BEN,1,1,1) (mp5,1,1,1) (MP5,1,1,1) (M4,1,1,1) (0,0,0,0)\n}\n" +
                           "MapLoadData\n{\n";
        for (int i = 0; i < entryPoints; ++i)
            text += "office " + std::to_string(i) + " 0 load_office office_brief_front amb_office_quiet amb_office_busy ()\n";
        Write("Maps.dat", text + "}\n");
    }
};

TEST_F(CareerFiles, TheFirstMissionNamesTheEndOfARunningCareer)
{
    struct Case {
        const char* first;
        int running;
        int ended;
        int won;
    } cases[] = {
        {"victory", 1, 1, 1}, {"DEFEAT", 1, 1, 0}, {"office2", 1, 0, 0}, {"victory", 0, 0, 0}, {"defeat", 0, 0, 0},
    };
    for (const Case& k : cases) {
        WriteMaps(k.first, 1);
        ASSERT_EQ(NewCareer(), "") << k.first;
        EXPECT_STREQ(career().GetMissionName(), k.first);
        career().mRunning = k.running;
        // Starting from 7 shows that the result is written even when the career goes on: office2
        // must turn it into 0.
        int won = 7;
        EXPECT_EQ(career().CheckCareerEnd(&won), k.ended) << k.first << " " << k.running;
        EXPECT_EQ(won, k.won) << k.first << " " << k.running;
    }
}

TEST_F(CareerFiles, AMissionOfThreeEntryPointsWrapsItsPort)
{
    WriteMaps("victory", 3);
    ASSERT_EQ(NewCareer(), "");
    career().SetMission("office");
    EXPECT_STREQ(career().GetMissionName(), "office");
    EXPECT_EQ(career().mMissionIndex, 1);
    EXPECT_EQ(career().GetDayNight(), 1);
    career().DecPortal();
    // With three entry points a step back from 0 lands on 2, and the step forward from 2 returns
    // to 0.
    EXPECT_EQ(career().GetEntryPort(), 2);
    career().IncPortal();
    EXPECT_EQ(career().GetEntryPort(), 0);
    // The loadouts stay those of the first mission, read once.
    EXPECT_EQ(career().GetLoadoutWord(kRole_Leader), kLoadoutWeapon_M4);
}

TEST_F(CareerFiles, AnOfficerMissingFromTheTableStopsTheProgram)
{
    std::string officers = "Officers\n{\n";
    // One gap in the numbers 1 to 66 is enough to stop the constructor.
    for (int n = 1; n <= 66; ++n)
        if (n != 5)
            officers += std::to_string(n) + " Agent 1 TPD-" + std::to_string(n) + " White face_officer01 ()\n";
    Write("Officers.dat", officers + "}\nStrings\n{\nnone x\n}\n");
    EXPECT_EQ(NewCareer(), "Attempt to access non-existent officer (number=5)");
}

} // namespace
