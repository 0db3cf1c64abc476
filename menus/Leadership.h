#pragma once

#include <cstdint>

// The leadership counters: the career's running block and every mission's own.
enum LeadershipWord : int {
    kLead_SurvivalGood = 0,
    kLead_SurvivalBad = 1,
    kLead_ForceGood = 2,
    kLead_ForceBad = 3,
    kLead_RespectGood = 4,
    kLead_RespectBad = 5,
    kLead_RespectBonus = 6, // hundredths
    kLead_RescueGood = 7,
    kLead_RescueBad = 8,
    kLead_MissionGood = 9,
    kLead_MissionBad = 10,
    kLead_SurvivalPercent = 11,
    kLead_ForcePercent = 12,
    kLead_RespectPercent = 13,
    kLead_RescuePercent = 14,
    kLead_MissionPercent = 15,
    kLead_TotalPercent = 16,
    kLeadershipWordCount = 17,
};
// Words 0 to 10 are counts; the rest are results.
constexpr int kLeadershipCountWords = 11;

struct LeadershipBlock {
    int32_t mWords[kLeadershipWordCount] = {};
};

// The configuration's start values and weights.
struct LeadershipSettings {
    int32_t initSurvival = 0;
    int32_t initForce = 0;
    int32_t initRespect = 0;
    int32_t initRescue = 0;
    float survivalWeight = 0.0f;
    float forceWeight = 0.0f;
    float respectWeight = 0.0f;
    float rescueWeight = 0.0f;
    float missionWeight = 0.0f;

    // From "Leadership_Init_*" and "Leadership_*_Weight" of the configuration table.
    static LeadershipSettings FromConfig();
};

// Words 0 to 10 at the start values.
void ResetLeadershipBlock(LeadershipBlock& block, const LeadershipSettings& settings);
// Writes words 11 to 16 (single precision, truncated) and answers the total percent; a block
// with no mission counted is first reset.
int ComputeLeadershipBlock(LeadershipBlock& block, const LeadershipSettings& settings);
