// The officer and character start points on the real server: every key with its default, the
// random start mode and its traces.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "characters/StartPoints.h"
#include "engine/MathUtils.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

// Vectors are compared as text, so a failed check prints the three coordinates; to_string keeps
// six decimals.
std::string Text(const Vector3& v)
{
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

class StartPointsTest : public MapLogicTest {
protected:
    char_start* MakeStart(std::initializer_list<std::string> pairs) { return Make<char_start>("char_start", pairs); }
    // Counts traces equal to the whole text, not ones containing it, so spacing matters: one
    // message below has a space before its colon and the other has none.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& t : sTraces)
            n += t == text;
        return n;
    }
};

// The key names differ from the members they fill: Position lands in mID and Origin in mPos. The
// values include a negative and two fractions, so a parse that dropped the sign or rounded would
// show.
TEST_F(StartPointsTest, OfficerStartsReadTheirFourKeysAndMissingOnesAreZero)
{
    trv_start* full = Make<trv_start>("trv_start", {"TargetName=a", "Origin=1.5 -2 300", "Position=9",
                                                    "EntryPort=2", "Angle=270.5"});
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(Text(full->mPos.Get()), Text({1.5f, -2.0f, 300.0f}));
    EXPECT_EQ(full->mID.Get(), 9);
    EXPECT_EQ(full->mEntryPort.Get(), 2);
    EXPECT_FLOAT_EQ(full->mAngle.Get(), 270.5f);
    EXPECT_STREQ(full->GetClassName(), "trv_start");
    EXPECT_EQ(full->GetTypeId(), 1111u);

    trv_start* bare = Make<trv_start>("trv_start", {"TargetName=b"});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(Text(bare->mPos.Get()), Text({0, 0, 0}));
    EXPECT_EQ(bare->mID.Get(), 0);
    EXPECT_EQ(bare->mEntryPort.Get(), 0);
    EXPECT_EQ(bare->mAngle.Get(), 0.0f);
}

TEST_F(StartPointsTest, CharacterStartKeysAndDefaults)
{
    // Each row gives at most one key and the byte member it should set. The members are bytes, so
    // weapon=265 wraps to 265 - 256 = 9. Zero is treated differently by key: an ammo percentage of
    // 0 becomes 100 just like a missing or blank one, while Health=0 stays 0 and only a missing or
    // blank Health becomes 100.
    const struct {
        std::vector<std::string> keys;
        ByteProperty char_start::*member;
        int expected;
    } cases[] = {
        {{}, &char_start::mType, 0},
        {{"Type=3"}, &char_start::mType, 3},
        {{}, &char_start::mGunType1, 0},
        {{"weapon=9"}, &char_start::mGunType1, 9},
        {{"weapon=265"}, &char_start::mGunType1, 9},
        {{"weapon2=5"}, &char_start::mGunType2, 5},
        {{}, &char_start::mAmmoPercent1, 100},
        {{"AmmoPercent=0"}, &char_start::mAmmoPercent1, 100},
        {{"AmmoPercent="}, &char_start::mAmmoPercent1, 100},
        {{"AmmoPercent=40"}, &char_start::mAmmoPercent1, 40},
        {{}, &char_start::mAmmoPercent2, 100},
        {{"AmmoPercent2=0"}, &char_start::mAmmoPercent2, 100},
        {{"AmmoPercent2=75"}, &char_start::mAmmoPercent2, 75},
        {{}, &char_start::mHealth, 100},
        {{"Health="}, &char_start::mHealth, 100},
        {{"Health=0"}, &char_start::mHealth, 0},
        {{"Health=12"}, &char_start::mHealth, 12},
        {{}, &char_start::mFriendlyToTROV, 0},
        {{"friendly=1"}, &char_start::mFriendlyToTROV, 1},
        {{}, &char_start::mImmuneToCSGas, 0},
        {{"ImmuneToCSGas=1"}, &char_start::mImmuneToCSGas, 1},
        {{"StartMode=3"}, &char_start::mStartMode, 3},
        {{"StartMode=0"}, &char_start::mStartMode, 0},
        {{}, &char_start::mUsed, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::vector<std::string> keys = c.keys;
        // Rows without a key get a harmless Origin, so keys[0] exists and the pair list has a
        // fixed length.
        keys.resize(1, "Origin=0 0 0");
        // The fixed StartMode=2 keeps the random choice out of these rows. It stands after the
        // row's own key because the first of two equal keys counts: the StartMode=3 row passes
        // both 3 and 2 and expects 3.
        char_start* start = MakeStart({"TargetName=s" + std::to_string(n++), keys[0], "StartMode=2"});
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(int((start->*c.member).Get()), c.expected) << keys[0];
    }

    // 129 is 128 + 1, flag bits outside those that exclude modes, and has to come through whole.
    char_start* full = MakeStart({"TargetName=full", "Origin=10 20 30", "Skin=bg1_jacket", "Angle=45",
                                  "Hiding=closet", "spawnflags=129", "StartMode=1"});
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(Text(full->mPos.Get()), Text({10, 20, 30}));
    EXPECT_STREQ(full->mSkin.Get(), "bg1_jacket");
    EXPECT_FLOAT_EQ(full->mAngle.Get(), 45.0f);
    EXPECT_STREQ(full->mHidingLoc.Get(), "closet");
    EXPECT_EQ(full->mFlags.Get(), 129);
    EXPECT_STREQ(full->GetClassName(), "char_start");
    EXPECT_EQ(full->GetTypeId(), 1112u);

    char_start* bare = MakeStart({"TargetName=bare", "StartMode=1"});
    ASSERT_NE(bare, nullptr);
    EXPECT_STREQ(bare->mSkin.Get(), "");
    EXPECT_STREQ(bare->mHidingLoc.Get(), "");
    EXPECT_EQ(bare->mFlags.Get(), 0);
    EXPECT_EQ(bare->mAngle.Get(), 0.0f);
}

// Bits 1 to 6 of the flags keep modes 0 to 5 from the random choice; a missing mode is traced,
// an explicit 6 is not, and all six kept out fall back to mode 0 with a second trace.
TEST_F(StartPointsTest, TheRandomStartModeKeepsToTheModesTheFlagsAllow)
{
    // Mode m is shut out by bit m + 1. 126 = 2 + 4 + 8 + 16 + 32 + 64 shuts out all six; 62 lacks
    // the 64, so only mode 5 is left; 2 | 8 | 32 shuts out 0, 2 and 4. The last row sets only bits
    // 7 and 0, which exclude nothing, and shows that a blank value is traced as missing, just like
    // an absent key.
    const struct {
        const char* startMode;  // null: the key is absent
        int flags;
        std::set<int> allowed;
        bool missingTraced;
        bool allExcludedTraced;
    } cases[] = {
        {nullptr, 126, {0}, true, true},
        {"6", 126, {0}, false, true},
        {nullptr, 62, {5}, true, false},
        {"6", 62, {5}, false, false},
        {nullptr, 0, {0, 1, 2, 3, 4, 5}, true, false},
        {"6", 2 | 8 | 32, {1, 3, 5}, false, false},
        {"", 128 | 1, {0, 1, 2, 3, 4, 5}, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::set<int> seen;
        // One start shows only one mode, so the modes of forty starts are gathered. The seeds are
        // fixed, which makes a run repeatable.
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SeedRandom(seed);
            // Cleared per start, so the counts below belong to this one alone.
            sTraces.clear();
            const std::string name = "mode" + std::to_string(n++);
            std::vector<std::string> keys = {"TargetName=" + name, "spawnflags=" + std::to_string(c.flags)};
            if (c.startMode)
                keys.push_back(std::string("StartMode=") + c.startMode);
            // MakeStart takes a braced list of fixed length, so an absent StartMode is replaced by
            // a neutral Origin.
            keys.resize(3, "Origin=0 0 0");
            char_start* start = MakeStart({keys[0], keys[1], keys[2]});
            ASSERT_NE(start, nullptr);
            seen.insert(start->mStartMode.Get());
            EXPECT_EQ(Count(name + ": startmode not found, using random"), c.missingTraced ? 1 : 0) << name;
            EXPECT_EQ(Count(name + " : random start mode selected, but all modes excluded"),
                      c.allExcludedTraced ? 1 : 0)
                << name;
        }
        // Equality checks both ways: no excluded mode turned up, and each allowed one did at least
        // once.
        EXPECT_EQ(seen, c.allowed) << "flags " << c.flags;
    }
}

} // namespace
