// The demo office's team with its real content: Petrov's rounds into the team officers turn
// them on him once the friendly fire passes the allowance ("SHOT_OFFICER" with "OFF_HIM"), and
// a red officer he downs yells "DOWN" with its slot word to the red team.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"

namespace {

std::vector<std::string> gLines;

void RecordLine(const char* noun, const char* verb, const char* dialogCase, GameEntity*, GameEntity*)
{
    gLines.push_back(std::string(noun) + " " + verb + " " + (dialogCase ? dialogCase : ""));
}

class DemoOfficers : public OfficeGameFixture {
protected:
    void AfterStart() override
    {
        gLines.clear();
        mBefore = SetDialogObserver(RecordLine);
    }
    void TearDown() override
    {
        SetDialogObserver(mBefore);
        OfficeGameFixture::TearDown();
    }
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : gLines)
            n += l == line ? 1 : 0;
        return n;
    }
    static std::string Heard()
    {
        std::string all;
        for (const std::string& l : gLines)
            all += l + "; ";
        return all;
    }
    DialogObserver mBefore = nullptr;
};

TEST_F(DemoOfficers, FriendlyFirePastTheAllowanceTurnsTheTeamOnPetrov)
{
    ASSERT_NE(gAIEntity, nullptr);
    AI_Entity& ai = *gAIEntity;
    GameEntity* petrov = FindEntity("Char", "Petrov");
    ASSERT_EQ(ai.FindCharacter(petrov), &ai.mOfficers[0]);
    ai.mLeadership = 50;
    for (int hit = 0; hit < 4; ++hit) {
        AIOfficer& victim = ai.mOfficers[8 + hit];
        ASSERT_TRUE(victim.mActive) << 8 + hit;
        victim.mChar->mHealth = 90;
        NotifyAIShot(petrov, victim.mChar, 0, 100);
        Seconds(0.2f);
    }
    EXPECT_GT(ai.mFriendlyFireCount, ai.mLeadership / 20);
    EXPECT_GE(Count("ELEMENT SHOT_OFFICER OFF_HIM"), 1);
    Seconds(2.0f);
    for (int slot = 8; slot <= 11; ++slot) {
        const AIOfficer& o = ai.mOfficers[slot];
        EXPECT_STREQ(o.mStatus, "Hunting Player") << slot;
        EXPECT_EQ(o.mTarget, &ai.mOfficers[0]) << slot;
    }
    EXPECT_EQ(ai.mAlarm, 1);
}

TEST_F(DemoOfficers, ARedOfficerDownedByPetrovYellsDownToTheRedTeam)
{
    ASSERT_NE(gAIEntity, nullptr);
    AI_Entity& ai = *gAIEntity;
    AIOfficer& red1 = ai.mOfficers[8];
    // Past OftenSpeach since the timer began, a downed officer's line is due at once.
    ai.mClock = gAIParams.mOftenSpeach + 10.0f;
    red1.mChar->mHealth = 10;
    red1.mChar->mState = AICharacter::kPosture_Downed;
    NotifyAIShot(FindEntity("Char", "Petrov"), red1.mChar, 0, 100);
    EXPECT_EQ(red1.mTeam, 0) << "a downed red officer leaves the element for the red team";
    // The line of its hit is said first.
    Seconds(4.0f);
    EXPECT_GE(Count("RED_TEAM DOWN RED_1"), 1) << Heard();
}

}  // namespace
