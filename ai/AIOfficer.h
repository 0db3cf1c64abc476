#pragma once

#include <cstdint>

#include "ai/AIArmedCharacter.h"
#include "ai/navigation/AIPoint.h"

// An officer: record n of the director is the Char whose mCharID is n; 0 to 7 are the players'
// (0 the local player's), 8 to 11 the element's red and blue officers.
class AIOfficer : public AIArmedCharacter {
public:
    static constexpr int kFirstTeamSlot = 8;
    static constexpr int kLastTeamSlot = 11;
    static constexpr int kRadioNameSize = 8;

    AIOfficer() = default;

    // Binds the record to the Char as class 3 with its position as the start point; the team
    // officers 8 to 11 get their radio names "RED_1", "RED_2", "BLUE_1" and "BLUE_2". aiDriven 0
    // marks an officer a person plays.
    void InitFromCharacter(int slot, Char* character, int aiDriven);
    // One think of the director's officer pass; the behaviour comes with the officer's own work.
    void Think(float now) override;
    // The team line: nothing while the speech timer is busy or not yet due (false); a yell is
    // heard by suspects, hostages and civilians; at a time above 0 the line (team word, key, the
    // mode word or "DYNAMIC" with the alarm up, else "STEALTH") plays and the timer runs until
    // its end + 0.3 s. The target's Char is the line's subject.
    bool Say(float now, const char* key, int yell, const char* modeWord, AICharacter* target) override;
    // A shot of the attacker hit this officer: the alarm rises; the answer comes with the
    // officer's own work.
    void ReportAttack(AICharacter* attacker, float now);
    // "RED_TEAM" for slots 8 and 9, "BLUE_TEAM" for 10 and 11, else "ELEMENT".
    const char* TeamWord() const;

    // Fields behind the armed base's.
    AIPoint mStartPoint;
    uint8_t mAIDriven = 0;
    char mRadioName[kRadioNameSize] = "";
    // Its element has reported it down: nobody perceives it any more.
    uint8_t mReportedDown = 0;
};
