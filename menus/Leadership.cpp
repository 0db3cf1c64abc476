/*
 * Turns counts of good and bad conduct into percentages and one weighted total. FromConfig
 * supplies start values and weights, ResetLeadershipBlock puts the start values into a block, and
 * ComputeLeadershipBlock reads the counts and writes the results into the same block, resetting it
 * first while no mission is counted.
 */
#include "menus/Leadership.h"

#include "engine/EngineGlobals.h"
#include "game/GameServices.h"

LeadershipSettings LeadershipSettings::FromConfig()
{
    LeadershipSettings settings;
    if (!EngineGlobals::mFileManagers) // no configuration: the defaults
        return settings;
    settings.initSurvival = GetConfigInt("Leadership_Init_Surv", 0);
    settings.initForce = GetConfigInt("Leadership_Init_Force", 0);
    settings.initRespect = GetConfigInt("Leadership_Init_Respect", 0);
    settings.initRescue = GetConfigInt("Leadership_Init_Rescue", 0);
    settings.survivalWeight = GetConfigFloat("Leadership_Surv_Weight", 0.0f);
    settings.forceWeight = GetConfigFloat("Leadership_Force_Weight", 0.0f);
    settings.respectWeight = GetConfigFloat("Leadership_Respect_Weight", 0.0f);
    settings.rescueWeight = GetConfigFloat("Leadership_Rescue_Weight", 0.0f);
    settings.missionWeight = GetConfigFloat("Leadership_Mission_Weight", 0.0f);
    return settings;
}

// The bad counts, the respect bonus and the mission counts become 0, while the result words keep
// their old values until the next computation. A start value of 3 therefore gives a ratio of 3 /
// (3 + 0) = 1.
void ResetLeadershipBlock(LeadershipBlock& block, const LeadershipSettings& settings)
{
    for (int i = 0; i < kLeadershipCountWords; ++i)
        block.mWords[i] = 0;
    block.mWords[kLead_SurvivalGood] = settings.initSurvival;
    block.mWords[kLead_ForceGood] = settings.initForce;
    block.mWords[kLead_RespectGood] = settings.initRespect;
    block.mWords[kLead_RescueGood] = settings.initRescue;
}

namespace {

// good / (good + bad), 0 while good is 0.
float Ratio(const LeadershipBlock& block, int goodWord)
{
    float good = static_cast<float>(block.mWords[goodWord]);
    if (block.mWords[goodWord] == 0)
        return 0.0f;
    return good / (good + static_cast<float>(block.mWords[goodWord + 1]));
}

// A percentage as a fraction. Divided rather than multiplied by 0.01f, whose rounding takes
// five weights of 20 on full ratios to 0.8999999 and the total to 89.
float Hundredths(float percent) { return percent / 100.0f; }

// The cast drops the fraction: 2 good and 1 bad give 66, not 67.
int32_t Percent(float ratio) { return static_cast<int32_t>(ratio * 100.0f); }

} // namespace

int ComputeLeadershipBlock(LeadershipBlock& block, const LeadershipSettings& settings)
{
    int32_t* w = block.mWords;
    if (w[kLead_MissionGood] + w[kLead_MissionBad] == 0)
        ResetLeadershipBlock(block, settings);
    float s = Ratio(block, kLead_SurvivalGood);
    float f = Ratio(block, kLead_ForceGood);
    // The ratio earns at most half of the respect score and the bonus adds the rest. With 3 good,
    // 1 bad and a bonus of 30 this is 0.375 + 0.3 = 0.675, stored as 67.
    float r = 0.5f * Ratio(block, kLead_RespectGood) + Hundredths(static_cast<float>(w[kLead_RespectBonus]));
    if (r > 1.0f)
        r = 1.0f;
    float q = Ratio(block, kLead_RescueGood);
    float m = Ratio(block, kLead_MissionGood);
    w[kLead_SurvivalPercent] = Percent(s);
    w[kLead_ForcePercent] = Percent(f);
    w[kLead_RespectPercent] = Percent(r);
    w[kLead_RescuePercent] = Percent(q);
    w[kLead_MissionPercent] = Percent(m);
    // Uses the unrounded ratios, not the truncated percentages. The order of the terms matters
    // too: another order can round differently, and truncation can turn that into a whole percent.
    float total = Hundredths(settings.missionWeight) * m + Hundredths(settings.rescueWeight) * q +
                  Hundredths(settings.respectWeight) * r + Hundredths(settings.forceWeight) * f +
                  Hundredths(settings.survivalWeight) * s;
    // Weights that add up to more than 100 would otherwise take the total past 100.
    if (total > 1.0f)
        total = 1.0f;
    w[kLead_TotalPercent] = Percent(total);
    return w[kLead_TotalPercent];
}
