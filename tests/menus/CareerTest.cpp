/*
 * Pins down the rules of a career over the demo's tables: its roster, roles, names, loadouts,
 * entry ports, end and earlier missions. The tests set public fields to reach a state, call the
 * method in question and read the result back through fields or getters. Officers are addressed by
 * a single number that can mean a roster entry, the sergeant, a role or a position in the squad,
 * and ResolveOfficerNumber turns it into a record number. The squad follows from the sergeant, so
 * changing the sergeant or the leader also changes whom the role and position numbers reach.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/GameServices.h"
#include "menus/Career.h"
#include "support/FatalCapture.h"
#include "tests/game/GameAppFixture.h"

namespace {

// The application over the demo's tables (Maps.dat, Officers.dat, characters.dat, guns.dat) and a
// career made from them.
class CareerTest : public GameAppFixture {
protected:
    Career& career() { return *app->mCareer; }
};

TEST_F(CareerTest, StartsWithTheFirstMissionAndSquadOne)
{
    Career& c = career();
    EXPECT_EQ(c.mRunning, 0);
    EXPECT_EQ(c.mStealth, 1);
    EXPECT_STREQ(c.GetMissionName(), "office");
    EXPECT_EQ(c.mMissionIndex, 0);
    EXPECT_EQ(c.mSergeant, 1);
    EXPECT_EQ(c.GetEntryPort(), 0);
    // Squad 1 starts with leader 7 and the first four of its officers, 19 to 22.
    const int roles[] = {7, 19, 20, 21, 22};
    for (int r = 0; r < kRoleCount; ++r)
        EXPECT_EQ(c.ResolveOfficerNumber(kRole_Leader + r), roles[r]) << r;

    // Each value is moved off its default first, so that InitMission has something to restore.
    c.SetSergeant(4);
    c.mStealth = 0;
    c.mRunning = 1;
    c.mEntryPort = 1;
    c.InitMission();
    EXPECT_EQ(c.mRunning, 0);
    EXPECT_EQ(c.mStealth, 1);
    EXPECT_EQ(c.mSergeant, 1);
    EXPECT_EQ(c.mRoles[0], 7);
    EXPECT_EQ(c.GetEntryPort(), 0);
}

TEST_F(CareerTest, TheRosterComesFromTheOfficersAndCharactersTables)
{
    // Officer 1: "Hispanic" (5), medals (1,0,0,0), "Officer1 5 9 3 10 0".
    const OfficerRecord* first = career().GetOfficerRecord(1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->mFirstName.Text(), "Dana");
    EXPECT_STREQ(first->mLastName.Text(), "Calloway");
    EXPECT_EQ(first->mRace, 5);
    EXPECT_EQ(first->mMedals[0], 1);
    EXPECT_EQ(first->mMedals[1], 0);
    // The five numbers of the characters line go in order to stress, marksmanship, aggression,
    // years and hostility. Leadership, health and personality are not among them.
    EXPECT_EQ(first->mStress, 5);
    EXPECT_EQ(first->mMarksmanship, 9);
    EXPECT_EQ(first->mAggression, 3);
    EXPECT_EQ(first->mYears, 10);
    EXPECT_EQ(first->mHostility, 0);
    EXPECT_EQ(first->mLeadership, 100);
    EXPECT_EQ(first->mHealth, 100);
    EXPECT_EQ(first->mPersonality, 0);
    // The leader is officer 7 ("Hispanic", 24 years); red 1 is officer 19.
    EXPECT_EQ(career().GetOfficerWord3(kRole_Leader), 5);
    EXPECT_EQ(career().GetYears(kRole_Leader), 24);
    // A role number reaches the very record of the officer holding the role, so an edit made
    // through either number shows in both.
    EXPECT_EQ(career().GetOfficerRecord(kRole_Red1), career().GetOfficerRecord(19));
    EXPECT_STREQ(career().GetOfficerLastName(kRole_Red1), career().GetOfficerRecord(19)->mLastName.Text());
    // Numbers outside 0 to 80 resolve to nothing: the record is null and the name is empty,
    // without a fatal error.
    EXPECT_EQ(career().GetOfficerRecord(81), nullptr);
    EXPECT_STREQ(career().GetOfficerLastName(-1), "");
}

TEST_F(CareerTest, OfficerNumbersResolveToRecords)
{
    // Numbers 0 to 66 stand for themselves, 67 is the sergeant, 68 to 72 are the five roles and 73
    // to 80 the eight positions of the squad. A squad's officers start at 19 + 8 * (sergeant - 1).
    // For sergeant 3 that is 35, so 73 gives 35 and 80 gives 42; for sergeant 6 it is 59, so 80
    // gives 66, the last officer.
    struct Case {
        int sergeant;
        int number;
        int record;
    } cases[] = {
        {3, 0, 0},   {3, 66, 66},  {3, 67, 3},   {3, 68, 11},  {3, 69, 35}, {3, 72, 38},
        {3, 73, 35}, {3, 80, 42},  {1, 73, 19},  {6, 80, 66},  {3, 81, -1}, {3, -1, -1},
    };
    for (const Case& k : cases) {
        career().SetSergeant(k.sergeant);
        EXPECT_EQ(career().ResolveOfficerNumber(k.number), k.record) << k.sergeant << " " << k.number;
    }
}

TEST_F(CareerTest, LeadersStepThroughTheTwelveAndTakeTheirSquad)
{
    // Leaders run from 7 to 18, two to a squad, and wrap at both ends. Leader 13 belongs to squad
    // (13 - 7) / 2 + 1 = 4, whose first officer is 19 + 8 * 3 = 43. The step from 10 to 9 stays
    // within squad 2.
    struct Case {
        int from;
        int step;
        int leader;
        int sergeant;
        int red1;
    } cases[] = {
        {8, +1, 9, 2, 27}, {18, +1, 7, 1, 19}, {7, -1, 18, 6, 59}, {10, -1, 9, 2, 27}, {12, +1, 13, 4, 43},
    };
    for (const Case& k : cases) {
        // Only the role is set here and mSergeant keeps the value of the previous case, so the
        // squad has to be worked out from the new leader and not stepped from the old squad.
        career().mRoles[0] = k.from;
        if (k.step > 0)
            career().IncLeader();
        else
            career().DecLeader();
        EXPECT_EQ(career().mRoles[0], k.leader) << k.from;
        EXPECT_EQ(career().mSergeant, k.sergeant) << k.from;
        for (int i = 1; i < kRoleCount; ++i)
            EXPECT_EQ(career().mRoles[i], k.red1 + i - 1) << k.from;
    }
}

TEST_F(CareerTest, AssigningAnOfficerHeldElsewhereSwapsTheTwo)
{
    Career& c = career();
    // Position 2 of squad 1 is officer 20, red 2 by default: into blue 2 first.
    c.AssignRole(kRole_Blue2, 74);
    // Officer 22, who was in blue 2, takes the place officer 20 left in red 2, so nobody holds two
    // roles and no role is empty.
    EXPECT_EQ(c.mRoles[4], 20);
    EXPECT_EQ(c.mRoles[2], 22);
    // Now into red 1 while sitting in blue 2: red 1's officer 19 moves to blue 2.
    c.AssignRole(kRole_Red1, 74);
    EXPECT_EQ(c.mRoles[1], 20);
    EXPECT_EQ(c.mRoles[4], 19);
    EXPECT_EQ(c.mRoles[2], 22);
    EXPECT_EQ(c.mRoles[3], 21);
    EXPECT_EQ(c.FindRoleOfPosition(74), kRole_Red1);
    EXPECT_EQ(c.FindRoleOfPosition(73), kRole_Blue2);
    // Position 80 of squad 1 is officer 26, who holds no role. 72 is a role number and not a
    // position, so it finds nothing either.
    EXPECT_EQ(c.FindRoleOfPosition(80), -1);
    EXPECT_EQ(c.FindRoleOfPosition(72), -1);
}

TEST_F(CareerTest, NicknamesAreQuotedOnce)
{
    // The cut at 127 characters counts only the text between the quotes, so the longest stored
    // nickname has 129.
    const std::string long200(200, 'x');
    struct Case {
        std::string text;
        std::string stored;
    } cases[] = {
        {"Ace", "\"Ace\""},
        {"\"Ace\"", "\"Ace\""},
        {"\"Ace", "\"Ace\""},
        {"Ace\"", "\"Ace\""},
        {"", ""},
        {long200, "\"" + std::string(127, 'x') + "\""},
    };
    for (const Case& k : cases) {
        career().SetNickName(30, k.text.c_str());
        EXPECT_STREQ(career().GetOfficerNickname(30), k.stored.c_str()) << k.text;
    }
}

TEST_F(CareerTest, DefaultNamesFillOnlyTheEmptyNames)
{
    Career& c = career();
    c.SetFirstName(30, "");
    c.SetLastName(30, "Kept");
    c.SetNickName(30, "");
    c.SetDefaultNames(30);
    const OfficerRecord& r = *c.GetOfficerRecord(30);
    EXPECT_TRUE(r.mFirstName == "Sam" || r.mFirstName == "Alex" || r.mFirstName == "Jordan") << r.mFirstName.Text();
    EXPECT_STREQ(r.mLastName.Text(), "Kept");
    // Two quotes and at least one character between them make three, so a default made of quotes
    // alone would fail.
    ASSERT_GE(r.mNickName.Length(), 3);
    EXPECT_EQ(r.mNickName.Text()[0], '"');
    EXPECT_EQ(r.mNickName.Text()[r.mNickName.Length() - 1], '"');
    EXPECT_EQ(std::string(r.mNickName.Text()).find("not found"), std::string::npos);
}

TEST_F(CareerTest, RaceYearsAndRibbonsStayInTheirRanges)
{
    Career& c = career();
    // Race goes round between 5 and 0, while years stop at 0 and at 40.
    c.GetOfficerRecord(30)->mRace = 5;
    c.IncRace(30);
    EXPECT_EQ(c.GetOfficerWord3(30), 0);
    c.DecRace(30);
    EXPECT_EQ(c.GetOfficerWord3(30), 5);
    c.GetOfficerRecord(30)->mYears = 40;
    c.IncYears(30);
    EXPECT_EQ(c.GetYears(30), 40);
    c.GetOfficerRecord(30)->mYears = 0;
    c.DecYears(30);
    EXPECT_EQ(c.GetYears(30), 0);
    c.GetOfficerRecord(30)->mYears = 17;
    // At 17 years ribbons 2 and 4 are held but 1 and 5 are not, so holding one ribbon does not
    // imply the ones with lower numbers.
    EXPECT_EQ(c.HasRibbon(30, 1), 0);
    EXPECT_EQ(c.HasRibbon(30, 2), 1);
    EXPECT_EQ(c.HasRibbon(30, 4), 1);
    EXPECT_EQ(c.HasRibbon(30, 5), 0);
}

TEST_F(CareerTest, SerialAndYearsAreFormattedWithTheirLabels)
{
    String text;
    career().FormatSerial(text, 1);
    EXPECT_STREQ(text.Text(), "Serial TPD-4113");
    career().FormatYears(text, 1);
    EXPECT_STREQ(text.Text(), "Years of service 10");
    // Number 0 resolves to 0, but the table has no such officer, so asking for the serial is fatal
    // where a number out of range gives an empty last name.
    EXPECT_EQ(CaptureFatal([&] { career().GetOfficerSerial(0); }), "Attempt to access non-existent officer (number=0)");
}

// The demo's loadouts: (MP5,4,2,1) (M4,3,2,0) (Benelli,2,3,1) (MP5,3,2,0) (MP5S,3,0,0); its guns: M4
// (223,4,30) and (); MP5 and MP5S (..,4,30) (..,2,30); Benelli (buckshot,7,28) (breaching,7,14); 1911
// (45FMJ,3,7) and ().
TEST_F(CareerTest, LoadoutsComeFromTheFirstMissionAndTheGuns)
{
    Career& c = career();
    const int weapons[] = {kLoadoutWeapon_MP5, kLoadoutWeapon_M4, kLoadoutWeapon_Benelli, kLoadoutWeapon_MP5,
                           kLoadoutWeapon_MP5S};
    for (int r = 0; r < kRoleCount; ++r)
        EXPECT_EQ(c.GetLoadoutWord(kRole_Leader + r), weapons[r]) << r;
    // Kinds 6 to 8 are the leader's flashbangs, gas and C2 from the map. Kinds 9 to 18 come from
    // the guns, a primary and a secondary load for each, with 0 for an empty (). The Benelli at 11
    // and 12 takes its last numbers, 28 and 14, while the M4 at 9 takes its middle one, 4. Kinds 5
    // and 19 lie just outside and give 0.
    struct Case {
        int kind;
        int value;
    } leader[] = {{6, 4}, {7, 2}, {8, 1}, {9, 4}, {10, 0}, {11, 28}, {12, 14}, {13, 4},
                  {14, 2}, {15, 3}, {16, 0}, {17, 4}, {18, 2}, {5, 0}, {19, 0}};
    for (const Case& k : leader)
        EXPECT_EQ(c.GetLoadoutItem(kRole_Leader, k.kind), k.value) << k.kind;
    EXPECT_EQ(c.GetLoadoutItem(kRole_Red2, kLoadoutKind_CSGas), 3);
    EXPECT_EQ(c.GetLoadoutItem(kRole_Blue2, kLoadoutKind_CSGas), 0);
    // 67 and 73 lie on either side of the five role numbers and have no loadout.
    EXPECT_EQ(c.GetLoadoutWord(67), 0);
    EXPECT_EQ(c.GetLoadoutItem(73, 6), 0);

    // Read once a run: neither a new mission nor the defaults read them again.
    c.mLoadouts[0].mWords[1] = 9;
    c.InitMission();
    c.SetMission("office");
    EXPECT_EQ(c.GetLoadoutItem(kRole_Leader, kLoadoutKind_Flashbang), 9);
}

TEST_F(CareerTest, MapWeaponNamesSelectThePrimaryWord)
{
    // The Benelli is known by its first three letters, so benX matches and BE does not, while MP5
    // must match as a whole, so MP55 does not. An unknown name gives 0, which is also the word of
    // the M4, so a caller cannot tell the two apart.
    struct Case {
        const char* name;
        int word;
    } cases[] = {{"MP5S", 3}, {"mp5s", 3}, {"Benelli", 2}, {"BEN", 2}, {"benX", 2}, {"mp5", 1},
                 {"M4", 0},   {"X", 0},    {"MP55", 0},   {"BE", 0},  {"", 0}};
    for (const Case& k : cases)
        EXPECT_EQ(Career::WeaponWord(k.name), k.word) << k.name;
}

TEST_F(CareerTest, LoadoutItemsKeepTheirLimits)
{
    // Words: 1 flashbangs, 2 CS gas, 3 C2, 6 and 11 the Benelli loads (together at most 2 x its
    // second number 28), 4 and 9 the M4 loads (2 x its first number 4), as the demo's guns have them.
    struct Case {
        const char* name;
        int kind;
        int word;
        int partner;
        int start;
        int partnerStart;
        int step;
        int value;
        int partnerValue;
    } cases[] = {
        {"flashbang gives up a gas", 6, 1, 2, 15, 5, +1, 16, 4},
        {"gas at one is kept", 6, 1, 2, 19, 1, +1, 19, 1},
        {"gas under the limit", 7, 2, 1, 3, 3, +1, 4, 3},
        {"C2 capped", 8, 3, 3, 10, 10, +1, 10, 10},
        {"C2 stops at 1", 8, 3, 3, 1, 1, -1, 1, 1},
        {"decrease", 6, 1, 2, 5, 5, -1, 4, 5},
        {"flashbang stops at 1", 6, 1, 2, 1, 0, -1, 1, 0},
        {"benelli secondary gives up a primary", 12, 11, 6, 28, 28, +1, 29, 27},
        {"benelli primary at one", 12, 11, 6, 55, 1, +1, 55, 1},
        {"m4 primary under its limit", 9, 4, 9, 4, 0, +1, 5, 0},
        {"m4 secondary at the limit", 10, 9, 4, 4, 4, +1, 5, 3},
    };
    // An item shares its limit with a partner. At 15 flashbangs and 5 gas, 20 together, one more
    // flashbang costs a gas and leaves 16 and 4. At 19 and 1 the step does nothing, because the
    // partner keeps its last one. The Benelli loads behave alike at 56 together: 28 and 28 become
    // 29 and 27.
    for (const Case& k : cases) {
        Loadout& loadout = career().mLoadouts[1];
        loadout = Loadout{};
        // C2 has no partner, so its cases name word 3 in both columns. The second write then lands
        // on the first, and both start values must be equal.
        loadout.mWords[k.word] = k.start;
        loadout.mWords[k.partner] = k.partnerStart;
        if (k.step > 0)
            career().IncLoadoutItem(kRole_Red1, k.kind);
        else
            career().DecLoadoutItem(kRole_Red1, k.kind);
        EXPECT_EQ(loadout.mWords[k.word], k.value) << k.name;
        EXPECT_EQ(loadout.mWords[k.partner], k.partnerValue) << k.name;
        EXPECT_EQ(career().GetLoadoutItem(kRole_Red1, k.kind), k.value) << k.name;
    }
    Loadout before = career().mLoadouts[1];
    // Kinds 19 and 5 and role 66 lie outside their ranges, so these steps must leave the loadout
    // as it was.
    career().IncLoadoutItem(kRole_Red1, 19);
    career().DecLoadoutItem(kRole_Red1, 5);
    career().IncLoadoutItem(66, 6);
    for (int w = 0; w < kLoadoutWordCount; ++w)
        EXPECT_EQ(career().mLoadouts[1].mWords[w], before.mWords[w]) << w;
}

TEST_F(CareerTest, PrimaryWeaponsCycleAndCopyToEveryRole)
{
    Career& c = career();
    // The primary word runs from 0 to 3 and wraps both ways.
    c.mLoadouts[3].mWords[0] = 3;
    c.IncPrimary(kRole_Blue1);
    EXPECT_EQ(c.GetLoadoutWord(kRole_Blue1), 0);
    c.DecPrimary(kRole_Blue1);
    EXPECT_EQ(c.GetLoadoutWord(kRole_Blue1), 3);
    // The whole loadout is copied and not only the gun: the leader began with one C2 and ends with
    // the 0 of blue 1.
    c.AssignAll(kRole_Blue1);
    for (int r = kRole_Leader; r <= kRole_Blue2; ++r) {
        EXPECT_EQ(c.GetLoadoutWord(r), 3) << r;
        EXPECT_EQ(c.GetLoadoutItem(r, kLoadoutKind_C2), 0) << r;
    }
}

TEST_F(CareerTest, EntryPortsWrapOverTheMapsEntryPoints)
{
    Career& c = career();
    c.DecPortal(); // office has entry points 0 and 1
    EXPECT_EQ(c.GetEntryPort(), 1);
    c.IncPortal();
    EXPECT_EQ(c.GetEntryPort(), 0);
    c.IncPortal();
    EXPECT_EQ(c.GetEntryPort(), 1);
    c.SetMission("office");
    EXPECT_EQ(c.GetEntryPort(), 0);
    // The name is set directly to get a mission without entry points. There is nothing to wrap
    // over then, and both steps must leave the port at 0.
    c.mMissionName = "nowhere";
    c.DecPortal();
    EXPECT_EQ(c.GetEntryPort(), 0);
    c.IncPortal();
    EXPECT_EQ(c.GetEntryPort(), 0);
}

TEST_F(CareerTest, NoCareerNeverEndsAndNothingIsGone)
{
    int won = 7;
    EXPECT_EQ(career().CheckCareerEnd(&won), 0);
    EXPECT_EQ(won, 0);
    career().mRunning = 1;
    won = 7;
    EXPECT_EQ(career().CheckCareerEnd(&won), 0); // the first mission is "office"
    EXPECT_EQ(won, 0);
    EXPECT_EQ(career().IsCharacterGone("guard0"), 0);
}

TEST_F(CareerTest, AKilledCharacterOfAnEarlierMissionIsGoneOnlyInACareer)
{
    auto* earlier = new MissionRecord;
    earlier->mMissionName = "office";
    earlier->AddCharacter("guard0", 12, kCharType_Suspect, 60);
    earlier->AddCharacter("host0", 13, kCharType_Hostage, 100);
    // The upper half of the event word carries the character's number, which must be the one given
    // to AddCharacter: 12 for guard0, 13 for host0.
    earlier->OnGameEvent(kEvent_KilledThreat | 0u << 8 | 12u << 16);
    earlier->OnGameEvent(kEvent_DownedNonThreat | 0u << 8 | 13u << 16);
    career().mEarlierRecords.Add(earlier);
    // The record alone is not enough: the same question gives 0 here and 1 once mRunning is set.
    // The name is compared without regard to case.
    EXPECT_EQ(career().IsCharacterGone("guard0"), 0);
    career().mRunning = 1;
    EXPECT_EQ(career().IsCharacterGone("GUARD0"), 1);
    EXPECT_EQ(career().IsCharacterGone("host0"), 0);
    EXPECT_EQ(career().IsCharacterGone("nobody"), 0);
    career().InitMission();
    EXPECT_EQ(career().mEarlierRecords.GetCount(), 0);
}

} // namespace
