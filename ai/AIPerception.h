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

    // The three arrays, as many entries as the director holds records of each class (a class
    // without records keeps a null array), every entry empty. Without a director all stay null.
    void Allocate();
    // Refreshes what the observer knows of one class (1 hostages and civilians, 2 suspects, 3
    // officers) at AI time now: who is seen, who is kept for SeenDelay after, the counts, and the
    // flags it sets on the observer and the observed. A suspect newly seen by an officer, or an
    // officer newly seen by a suspect, makes the observer think at once after the loop.
    void Update(AICharacter& observer, int aiClass, float now);
    // The entry of c has a target; with seenNowOnly it was also seen in the latest update.
    bool Knows(const AICharacter* c, bool seenNowOnly) const;
    // The visible (seenNowOnly) or known count of a class; 0 outside 1..3.
    int32_t CountOfClass(int aiClass, bool seenNowOnly) const;
    // SelectTarget over the class's entries; null outside 1..3.
    AICharacter* FindVisible(AICharacter& observer, AIPoint& point, int aiClass) const;
    // The most relevant target of the entries from the point: the nearest after the penalties for
    // posture and threat, a standing one before any complying one. The point's distance slot
    // takes each squared distance measured. Null when no entry has a target.
    AICharacter* SelectTarget(AICharacter& observer, AIPoint& point, const AIPerceptionEntry* entries,
                              int count) const;
    // c's entry := {c, time}; nothing for null c or one without a slot.
    void SetEntry(AICharacter* c, float time);
    // Every character with an entry of the class is marked reported.
    void MarkAllReported(int aiClass);
    // The officer's point of interest: the nearest flagged, untriggered "trigger" it sees while
    // it knows no suspect and no civilian; no point otherwise.
    void FindTriggerPoint(AICharacter& officer);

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
    // The entries of each array, so that no slot is read past its end.
    int16_t mEntryCount[kClassCount] = {};

private:
    // The array and entry count of a class; null and 0 outside 1..3.
    AIPerceptionEntry* Entries(int aiClass, int* count) const;
    // c's entry; null when c has no slot.
    AIPerceptionEntry* Slot(const AICharacter* c) const;
};
