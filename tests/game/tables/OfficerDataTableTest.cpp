/*
 * Loads officer rosters from text and checks the message for each malformed field, then the values
 * stored for valid lines. An officer comes from two sections: the roster line gives number, rank,
 * squad, race, portrait and medals, while names and biography are taken from Strings under keys
 * built from the number. Both sections must therefore be present, and the roster has to precede
 * the strings.
 */
#include <gtest/gtest.h>

#include "game/tables/OfficerDataTable.h"
#include "tests/game/tables/GameTableFixture.h"

namespace {

class OfficerTable : public GameTableFixture {};

// Officer 5 has all four strings and officer 6 has just a last name, which shows what a missing
// key yields. The two last names differ in the blanks before the bracket.
const std::string kStrings = "Strings\n{\nnone x\n"
                             "Officer5_FirstName Ada\nOfficer5_LastName Brandt  (acting)\n"
                             "Officer5_NickName Hinge\nOfficer5_Bio Keeps calm.\n"
                             "Officer6_LastName Ortega(retired)\n}\n";

std::string Officers(const std::string& lines) { return "Officers\n{\n" + lines + "}\n" + kStrings; }

TEST_F(OfficerTable, LinesAreCheckedFieldByField)
{
    // Squads run from 1 to 6 in the file, so 0 and 7 are refused. Any header that begins with
    // "Officer" opens the roster, as "OfficerRoster" shows.
    ExpectFatals<OfficerDataTable>({
        {"squad 6", Officers("5 Sgt 6 S1 White face ()\n"), ""},
        {"squad 0", Officers("5 Sgt 0 S1 White face ()\n"), "Error reading 't.dat', line 3  invalid squad"},
        {"squad 7", Officers("5 Sgt 7 S1 White face ()\n"), "Error reading 't.dat', line 3  invalid squad"},
        {"rank letter", Officers("5 Lt 1 S1 White face ()\n"), "Error reading 't.dat', line 3  invalid rank"},
        {"race letter", Officers("5 sgt 1 S1 Zed face ()\n"), "Error reading 't.dat', line 3  invalid race"},
        {"six fields", Officers("5 sgt 1 S1 White face\n"), "Error reading 't.dat', line 3  "},
        {"medal not a number", Officers("5 sgt 1 S1 White face (1,x)\n"),
         "Error reading 't.dat', line 3  invalid medal format"},
        {"lone bracket", Officers("5 sgt 1 S1 White face (\n"), "Error reading 't.dat', line 3  invalid medal format"},
        {"header with more text", "OfficerRoster\n{\n5 sgt 1 S1 White face ()\n}\n" + kStrings, ""},
        {"no strings section", "Officers\n{\n}\n", "Section 'Strings' not found"},
        {"no officers section", "Strings\n{\nnone x\n}\n", "Section 'Officers' not found"},
        // A strings key beginning with "Officer" opens the section; its next line is no officer.
        {"strings before the roster", kStrings, "Error reading 't.dat', line 5  "},
    });
}

TEST_F(OfficerTable, FieldsAndNamesFromTheStrings)
{
    OfficerDataTable officers;
    // Rank goes by its first letter in either case: s is 0, e is 1, a is 2. Race needs a second
    // letter for some values: W is 0, Wb is 1 and wGrey is 2, followed by B as 3, a as 4 and h as
    // 5.
    ASSERT_EQ(LoadText(officers, Officers("9 A 1 S0 Wb x ()\n"
                                          "5 sarge 6 S1 wGrey face (1,2,3,4,5)\n"
                                          "6 E 2 S2 W x 7)\n"
                                          "7 e 2 S3 B x ()\n"
                                          "8 a 2 S4 h x ()\n"
                                          "10 s 2 S5 a x ()\n")),
              "");
    OfficerEntry* five = officers.Lookup(5);
    // Squads are stored from 0, so 6 in the file becomes 5.
    EXPECT_EQ(five->squad, 5);
    EXPECT_EQ(five->rank, 0);
    EXPECT_EQ(five->race, 2);
    EXPECT_STREQ(five->text.Text(), "S1");
    EXPECT_EQ(five->portrait, mResources.Handle("face"));
    EXPECT_STREQ(five->firstName.Text(), "Ada");
    // A bracketed remark is cut off together with the blanks before it. "Ortega(retired)" below
    // has no blank there and stays whole.
    EXPECT_STREQ(five->lastName.Text(), "Brandt");
    EXPECT_STREQ(five->nickName.Text(), "Hinge");
    EXPECT_STREQ(five->bio.Text(), "Keeps calm.");
    // Four medals are compared; the fifth number in the line is accepted and causes no error.
    EXPECT_EQ(std::vector<int>(five->medals, five->medals + 4), (std::vector<int>{1, 2, 3, 4}));

    OfficerEntry* six = officers.Lookup(6);
    EXPECT_EQ(six->rank, 1);
    EXPECT_EQ(six->race, 0);
    EXPECT_STREQ(six->lastName.Text(), "Ortega(retired)");
    // A missing string doesn't stop the load: a placeholder naming the key takes its place.
    EXPECT_STREQ(six->firstName.Text(), "<string 'Officer6_FirstName' not found>");
    // The field "7)" has no opening bracket, so it is not read as a list and the medal stays 0.
    EXPECT_EQ(six->medals[0], 0);
    EXPECT_EQ(officers.Lookup(9)->race, 1);
    EXPECT_EQ(officers.Lookup(9)->rank, 2);
    EXPECT_EQ(officers.Lookup(7)->race, 3);
    EXPECT_EQ(officers.Lookup(8)->race, 5);
    EXPECT_EQ(officers.Lookup(10)->race, 4);

    int index = -1;
    // An unknown number returns entry 0 and overwrites index with 0, so the -1 set before doesn't
    // survive as a sign of a miss.
    EXPECT_EQ(officers.Lookup(42, &index), officers.GetEntry(0));
    EXPECT_EQ(index, 0);
}

} // namespace
