#pragma once

#include <cstdint>

#include "ai/navigation/AIPoint.h"

class AICharacter;

// What one AI character knows of one other: the target (null when empty) and when it was last
// seen on the AI clock.
struct AIPerceptionEntry {
    static constexpr float kNeverSeen = -9999.9f;
    AICharacter* mTarget = nullptr;
    float mTime = kNeverSeen;
};

// What an AI character knows of the others: one entry per record of each AI class (hostages and
// civilians, suspects, officers) in the director's arrays, with the counts the behaviours read.
// Owns its arrays.
class AIPerception {
public:
    static constexpr int kClassCount = 3;
    static constexpr float kNotSeenYet = -1000.0f;

    AIPerception() = default;
    ~AIPerception();
    AIPerception(const AIPerception&) = delete;
    AIPerception& operator=(const AIPerception&) = delete;

    // The three arrays, as many entries as the director holds records of each class, every entry
    // empty. The sight passes come with the perception; until then the arrays stay null.
    void Allocate();

    AIPerceptionEntry* mHostages = nullptr;
    AIPerceptionEntry* mSuspects = nullptr;
    AIPerceptionEntry* mOfficers = nullptr;
    AIPoint mPointOfInterest;
    uint8_t mNewlyKnown[kClassCount] = {};
    int8_t mKnownCount[kClassCount] = {};
    int8_t mVisibleCount[kClassCount] = {};
    // When another AI character last saw the owner of this record.
    float mLastSeenTime = kNotSeenYet;
    float mLastUpdateTime = 0.0f;
};
