#include <gtest/gtest.h>

#include "game/tables/MapDataTable.h"
#include "tests/game/tables/GameTableFixture.h"

namespace {

class MapTables : public GameTableFixture {};

// Five loadouts that must pass together: rifle names match without regard to case, the same rifle
// may appear twice, and counts of 0 are allowed.
const char* const kLoadouts = "(MP5,1,2,3) (M4,1,1,1) (mp5s,0,0,0) (BenElli,2,2,2) (M4,0,0,0)";

std::string Maps(const std::string& lines) { return "Maps\n{\n" + lines + "}\n"; }
std::string Loads(const std::string& lines) { return "MapLoadData\n{\n" + lines + "}\n"; }

TEST_F(MapTables, MapLinesAreCheckedFieldByField)
{
    const std::string medals = " (1,0,0,0)\n";
    ExpectFatals<MapDataTable>({
        {"accepted rifles", Maps(std::string("a 1 ") + kLoadouts + medals), ""},
        {"seven fields", Maps(std::string("a 1 ") + kLoadouts + "\n"), "Error reading 't.dat', line 3  "},
        {"timeframe 2", Maps(std::string("a 2 ") + kLoadouts + medals), "Error reading 't.dat', line 3  invalid timeframe"},
        {"unknown rifle", Maps("a 0 (AK47,1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1)" + medals),
         "Error reading 't.dat', line 3  invalid rifle type"},
        {"no bracket", Maps("a 0 M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1)" + medals),
         "Error reading 't.dat', line 3  invalid officer item format"},
        {"three words", Maps("a 0 (M4,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1)" + medals),
         "Error reading 't.dat', line 3  invalid officer item format"},
        {"blanks in a loadout", Maps("a 0 (M4, 1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1)" + medals),
         "Error reading 't.dat', line 3  invalid officer item format"},
        {"medals without bracket", Maps(std::string("a 1 ") + kLoadouts + " 1,0,0,0)\n"),
         "Error reading 't.dat', line 3  invalid medal format"},
        {"three medals", Maps(std::string("a 1 ") + kLoadouts + " (1,0,0)\n"),
         "Error reading 't.dat', line 3  invalid medal format"},
        {"unknown section", "Map\n{\n}\n", "Section 'Maps' not found"},
        {"no closing brace", "Maps\n{\n// comment\n\n", "Error reading 't.dat', line 4  "},
    });
}

TEST_F(MapTables, CountsAreNeverNegativeAndMedalsAreFlags)
{
    MapDataTable maps;
    // Negative loadout counts are raised to 0, so -3 is stored as 0. Medals become 0 or 1: 5 is
    // stored as 1 and -1 as 0.
    ASSERT_EQ(LoadText(maps, Maps("a 1 (M4,-3,2,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (M4,1,1,1) (5,0,-1,1)\n")), "");
    MapEntry* map = maps.LookupByName("A");
    EXPECT_EQ(map->timeframe, 1);
    EXPECT_EQ(map->loadouts[0].counts[0], 0);
    EXPECT_EQ(map->loadouts[0].counts[2], 1);
    EXPECT_EQ(map->medals[0], 1);
    EXPECT_EQ(map->medals[2], 0);
    // An unknown name yields entry 0, so callers can't detect a miss by testing for null.
    EXPECT_EQ(maps.FindByName("missing"), maps.GetEntry(0));
}

TEST_F(MapTables, LoadLinesAndTheirPictureLists)
{
    // The last field may be a list in brackets, an empty list or a plain word such as "none". Once
    // a bracket opens, the list must be closed and its items must not be empty.
    ExpectFatals<MapLoadDataTable>({
        {"full line", Loads("m 0 1 pic text s1 s2 (a,b)\n"), ""},
        {"only the name 0", Loads("m 0 1 pic text s1 s2 (0)\n"), ""},
        {"no list", Loads("m 0 1 pic text s1 s2 none\n"), ""},
        {"empty list", Loads("m 0 1 pic text s1 s2 ()\n"), ""},
        {"lone bracket", Loads("m 0 1 pic text s1 s2 (\n"), "Error reading 't.dat', line 3  invalid map format"},
        {"empty item", Loads("m 0 1 pic text s1 s2 (a,,b)\n"), "Error reading 't.dat', line 3  invalid map format"},
        {"seven fields", Loads("m 0 1 pic text s1 s2\n"), "Error reading 't.dat', line 3  "},
        {"number not a number", Loads("m x 1 pic text s1 s2 (a)\n"), "Error reading 't.dat', line 3  "},
        {"missing section", "Maps\n{\n}\n", "Section 'MapLoadData' not found"},
    });

    MapLoadDataTable loads;
    // A field of 0 stands for nothing: no picture handle, an empty text or sound, and no item in
    // the list, so (a,0,b) keeps two pictures. The map flag is set by 1, while 7 is stored as 0.
    ASSERT_EQ(LoadText(loads, Loads("m 0 1 pic 0 0 s2 (a,0,b)\nm 1 7 0 t 0 0 (0)\n")), "");
    MapLoadEntry* first = loads.GetEntry("M", 0);
    EXPECT_EQ(first->mapFlag, 1);
    EXPECT_EQ(first->picture, mResources.Handle("pic"));
    EXPECT_TRUE(first->text.IsEmpty());
    EXPECT_TRUE(first->firstSound.IsEmpty());
    EXPECT_STREQ(first->secondSound.Text(), "s2");
    EXPECT_EQ(first->pictures, (std::vector<ResourceHandle>{mResources.Handle("a"), mResources.Handle("b")}));
    MapLoadEntry* second = loads.GetEntry("m", 1);
    EXPECT_EQ(second->mapFlag, 0);
    EXPECT_EQ(second->picture, 0u);
    EXPECT_TRUE(second->pictures.empty());
}

TEST_F(MapTables, LoadEntriesAreKeyedByMapAndNumber)
{
    MapLoadDataTable loads;
    // Five lines make four entries, because the last one has the key of "office 1" in other case.
    // It replaces that entry in place, so index 2 now holds text "d". The x line comes first so
    // that a fallback to entry 0 can be told from a real office entry.
    ASSERT_EQ(LoadText(loads, Loads("x 0 0 0 first 0 0 ()\n"
                                    "office 0 0 0 a 0 0 ()\n"
                                    "office 1 0 0 b 0 0 ()\n"
                                    "office 3 0 0 c 0 0 ()\n"
                                    "OFFICE 1 0 0 d 0 0 ()\n")),
              "");
    EXPECT_EQ(loads.Count(), 4);
    int index = -1;
    EXPECT_STREQ(loads.GetEntry("Office", 1, &index)->text.Text(), "d");
    EXPECT_EQ(index, 2);
    // Office has the numbers 0, 1 and 3, yet the count is 2: number 3 lies behind the gap at 2 and
    // is left out.
    EXPECT_EQ(loads.CountEntries("office"), 2);
    EXPECT_EQ(loads.CountEntries("nowhere"), 0);
    // Index 0 is both the answer for a miss and the place of a real entry, here x with the text
    // "first".
    EXPECT_EQ(loads.Lookup("office", 2), 0);
    EXPECT_STREQ(loads.GetEntry("office", 2)->text.Text(), "first");
}

} // namespace
