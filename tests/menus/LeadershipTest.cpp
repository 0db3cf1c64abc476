/*
 * Checks how mission events become leadership: good and bad counts for five categories, a
 * percentage for each and a weighted total. A mission test sets the weights with UseConfig, starts
 * a mission, sends events and then calls UpdateMissionCounters, after which the record's block is
 * read. The test of the total skips the mission and hands blocks straight to
 * ComputeLeadershipBlock, and the last test checks the mission time booked by the same update.
 */
#include <gtest/gtest.h>

#include <string>

#include "menus/Leadership.h"
#include "tests/menus/MissionFixture.h"

namespace {

using Leadership = MissionFixture;

// With 20 for each category the total is a fifth of the sum of the five percentages.
const char* const kEqualWeights =
    "Leadership_Surv_Weight 20\nLeadership_Force_Weight 20\nLeadership_Respect_Weight 20\n"
    "Leadership_Rescue_Weight 20\nLeadership_Mission_Weight 20\n";

// The block's five category percentages and the total.
std::vector<int> Percents(const LeadershipBlock& block)
{
    // The order of the expected vectors: survival, force, respect, rescue, mission, total.
    return {block.mWords[kLead_SurvivalPercent], block.mWords[kLead_ForcePercent], block.mWords[kLead_RespectPercent],
            block.mWords[kLead_RescuePercent], block.mWords[kLead_MissionPercent], block.mWords[kLead_TotalPercent]};
}

TEST_F(Leadership, APerfectMissionScoresEverythingButHalfTheRespect)
{
    UseConfig(kEqualWeights);
    // Start gives back an error text, so an empty one means the mission is running.
    ASSERT_EQ(Start("hostage Rescue 1\n"), "");
    Send(kEvent_Evacuated, kNoCharId, kHostage1);
    career().UpdateMissionCounters();
    // Query 22 answers with the total, the same 90 that the record's block and the leader's own
    // record must show.
    EXPECT_EQ(career().Query(22, 0, nullptr), 90);
    // The total is (100 + 100 + 50 + 100 + 100) * 20 / 100 = 90. Respect stays at 50 although
    // nothing bad happened, as the rest has to come from a bonus.
    EXPECT_EQ(Percents(record().mLeadership), (std::vector<int>{100, 100, 50, 100, 100, 90}));
    EXPECT_EQ(career().GetOfficerRecord(kRole_Leader)->mLeadership, 90);
    const int32_t* w = record().mLeadership.mWords;
    EXPECT_EQ(w[kLead_SurvivalGood], 1);
    EXPECT_EQ(w[kLead_ForceGood], 1);
    EXPECT_EQ(w[kLead_RespectGood], 1);
    EXPECT_EQ(w[kLead_RescueGood], 1);
    EXPECT_EQ(w[kLead_MissionGood], 1);
}

TEST_F(Leadership, ShootingANonThreatIsBadForce)
{
    UseConfig(kEqualWeights);
    ASSERT_EQ(Start(""), "");
    Send(kEvent_ShotNonThreat, kPlayer, kCivilian);
    Send(kEvent_ShotNonThreat, kSuspect1, kCivilian); // not the player's
    career().UpdateMissionCounters();
    const int32_t* w = record().mLeadership.mWords;
    EXPECT_EQ(w[kLead_ForceGood], 0);
    EXPECT_EQ(w[kLead_ForceBad], 1);
    // No good against one bad: 0 / (0 + 1).
    EXPECT_EQ(w[kLead_ForcePercent], 0);
    // The civilian was shot, not downed or killed: rescue has nothing either way.
    EXPECT_EQ(w[kLead_RescueGood], 0);
    EXPECT_EQ(w[kLead_RescueBad], 0);
}

TEST_F(Leadership, ADownedOfficerBroughtOutCountsOnceInSurvivalAndIsGoodInRescue)
{
    UseConfig(kEqualWeights);
    ASSERT_EQ(Start(""), "");
    // Two events about the same officer: being downed gives the one bad mark in survival, and
    // being brought out gives the good mark in rescue without a second mark in survival.
    Send(kEvent_DownedNonThreat, kSuspect1, kRed1);
    Send(kEvent_Evacuated, kNoCharId, kRed1);
    Send(kEvent_DumbOrder, kNoCharId, kPlayer);
    career().UpdateMissionCounters();
    const int32_t* w = record().mLeadership.mWords;
    EXPECT_EQ(w[kLead_SurvivalGood], 0);
    EXPECT_EQ(w[kLead_SurvivalBad], 1);
    EXPECT_EQ(w[kLead_RespectBad], 1);
    EXPECT_EQ(w[kLead_RescueGood], 1);
    EXPECT_EQ(w[kLead_RescueBad], 0);
}

TEST_F(Leadership, TheTotalIsWeightedAndCapped)
{
    struct Case {
        const char* name;
        // The first number is the survival category's start value, and the last five are the
        // weights in the order survival, force, respect, rescue, mission.
        LeadershipSettings settings;
        int total;
    } cases[] = {
        {"equal weights", {0, 0, 0, 0, 20, 20, 20, 20, 20}, 90},
        {"above a hundred", {0, 0, 0, 0, 50, 50, 50, 50, 50}, 100},
        {"no weights", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"mission only", {0, 0, 0, 0, 0, 0, 0, 0, 100}, 100},
        {"respect only", {0, 0, 0, 0, 0, 0, 100, 0, 0}, 50},
    };
    for (const Case& k : cases) {
        // One good in each category gives 100, 100, 50, 100 and 100. Weights of 20 make 90 of
        // that, weights of 50 would make 225 and are capped at 100, and a weight on respect alone
        // leaves its 50.
        LeadershipBlock block;
        for (int word : {kLead_SurvivalGood, kLead_ForceGood, kLead_RespectGood, kLead_RescueGood, kLead_MissionGood})
            block.mWords[word] = 1;
        EXPECT_EQ(ComputeLeadershipBlock(block, k.settings), k.total) << k.name;
        EXPECT_EQ(block.mWords[kLead_TotalPercent], k.total) << k.name;
    }
    // A respect bonus raises the respect ratio, never above one.
    LeadershipBlock bonus;
    bonus.mWords[kLead_RespectGood] = 1;
    // Without a bonus one good gives 50; 30 lifts it to 80, and the 90 set further down would make
    // 140, so it stops at 100.
    bonus.mWords[kLead_RespectBonus] = 30;
    // A counted mission keeps the block from being reset to its start values, which would wipe the
    // respect counts set above.
    bonus.mWords[kLead_MissionBad] = 1;
    ComputeLeadershipBlock(bonus, {});
    EXPECT_EQ(bonus.mWords[kLead_RespectPercent], 80);
    bonus.mWords[kLead_RespectBonus] = 90;
    ComputeLeadershipBlock(bonus, {});
    EXPECT_EQ(bonus.mWords[kLead_RespectPercent], 100);
    // Before any mission is counted the block is first reset to its start values.
    LeadershipBlock fresh;
    fresh.mWords[kLead_SurvivalBad] = 5;
    // The 5 bad are wiped and survival starts from 3 good, so the percentage is 3 / (3 + 0) = 100.
    ComputeLeadershipBlock(fresh, {3, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(fresh.mWords[kLead_SurvivalBad], 0);
    EXPECT_EQ(fresh.mWords[kLead_SurvivalPercent], 100);
}

TEST_F(Leadership, TheCareersTotalAddsOnlyWhatTheMissionCounted)
{
    // Only survival weighs; it starts at 1 good and the mission adds one officer down (bad).
    UseConfig("Leadership_Surv_Weight 100\nLeadership_Init_Surv 1\n");
    // A copy taken before any mission, when the career's total must equal what its own block
    // gives.
    LeadershipBlock alone = career().GetLeadershipBlock();
    EXPECT_EQ(career().GetTotalLeadership(), career().ComputeLeadership(alone));
    ASSERT_EQ(Start(""), "");
    Send(kEvent_DownedNonThreat, kSuspect1, kRed1);
    career().UpdateMissionCounters();
    // The good one is the start value, which the mission's block carries as well; that is why the
    // career must not add it again.
    EXPECT_EQ(record().mLeadership.mWords[kLead_SurvivalGood], 1);
    EXPECT_EQ(record().mLeadership.mWords[kLead_SurvivalBad], 1);
    EXPECT_EQ(career().Query(22, 0, nullptr), 50);
    // 1 good to 1 bad; counting the start value twice would make it 2 to 1 (66).
    EXPECT_EQ(career().GetTotalLeadership(), 50);
}

TEST_F(Leadership, TheStopBooksTheElapsedTime)
{
    // The clock is set before Start, which takes it as the beginning: 70 - 12.5 = 57.5.
    GameApp::mGameTime = 12.5f;
    ASSERT_EQ(Start(""), "");
    GameApp::mGameTime = 70.0f;
    career().UpdateMissionCounters();
    EXPECT_FLOAT_EQ(record().mTime, 57.5f);
    // The game time is static and would carry over into the next test.
    GameApp::mGameTime = 0.0f;
}

} // namespace
