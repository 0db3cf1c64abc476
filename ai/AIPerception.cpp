/*
 * Keeps what one AI character knows of the others and picks which of them matters most. Allocate
 * sizes one entry array per class from the director's counts; Update then refreshes one class at a
 * time, testing sight record by record and writing entries, counts and alert flags. The queries
 * read that state later without new sight tests. An entry and the director's record share an
 * index, which ties Slot and RecordOf together. Sightings are compared by exact time, so the
 * classes of one pass need the same now.
 */
#include "ai/AIPerception.h"

#include <cmath>
#include <cstdint>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "entities/Trigger.h"
#include "game/EntityServices.h"

namespace {

constexpr int64_t kNoBestScore = 9999999;
// The penalties add to a plain distance, so they weight postures without ranking them absolutely:
// a downed target 500 away scores 20500 and beats a dead one beside the observer at 30000.
constexpr int64_t kDeadPenalty = 30000;
constexpr int64_t kDownedPenalty = 20000;
constexpr int64_t kSecuredPenalty = 10000;
constexpr int64_t kComplyingPenalty = 5000;
constexpr int64_t kThreatPenalty = 1000;
constexpr int64_t kUnarmedPenalty = 3000;
constexpr int64_t kLongUnseenPenalty = 2000;
constexpr float kLongUnseen = 1.0f;
constexpr int kAimingAtSomeone = 1;
// A flagged trigger is a point an officer looks into.
constexpr int kTriggerFlag_PointOfInterest = 0x40;
constexpr int64_t kFirstTriggerBound = 256447233;

// The director's record i of a class; null outside its count or without a director.
AICharacter* RecordOf(int aiClass, int i)
{
    AI_Entity* ai = gAIEntity;
    if (!ai || i < 0)
        return nullptr;
    switch (aiClass) {
    case AICharacter::kClass_Hostage: return i < ai->mHostageCount ? &ai->mHostages[i] : nullptr;
    case AICharacter::kClass_Suspect: return i < ai->mSuspectCount ? &ai->mSuspects[i] : nullptr;
    case AICharacter::kClass_Officer: return i < ai->mOfficerCount ? &ai->mOfficers[i] : nullptr;
    default: return nullptr;
    }
}

bool StandsOrComplies(const AICharacter& c)
{
    const int posture = c.Posture();
    return posture == AICharacter::kPosture_Standing || posture == AICharacter::kPosture_Complying;
}

int64_t PosturePenalty(int posture)
{
    switch (posture) {
    case AICharacter::kPosture_Dead: return kDeadPenalty;
    case AICharacter::kPosture_Downed: return kDownedPenalty;
    case AICharacter::kPosture_Secured: return kSecuredPenalty;
    case AICharacter::kPosture_Complying: return kComplyingPenalty;
    default: return 0;
    }
}

}  // namespace

AIPerception::~AIPerception()
{
    delete[] mHostages;
    delete[] mSuspects;
    delete[] mOfficers;
}

void AIPerception::Allocate()
{
    AIPerceptionEntry** arrays[kClassCount] = {&mHostages, &mSuspects, &mOfficers};
    for (int k = 0; k < kClassCount; ++k) {
        // Old arrays go first, and pointers and counts return to empty before the director test,
        // so a repeated call leaks nothing and a call without a director leaves no count for freed
        // entries.
        delete[] *arrays[k];
        *arrays[k] = nullptr;
        mEntryCount[k] = 0;
    }
    if (!gAIEntity)
        return;
    const int counts[kClassCount] = {gAIEntity->mHostageCount, gAIEntity->mSuspectCount, gAIEntity->mOfficerCount};
    for (int k = 0; k < kClassCount; ++k) {
        if (counts[k] <= 0)
            continue;
        *arrays[k] = new AIPerceptionEntry[counts[k]];
        mEntryCount[k] = int16_t(counts[k]);
    }
}

AIPerceptionEntry* AIPerception::Entries(int aiClass, int* count) const
{
    AIPerceptionEntry* const arrays[kClassCount] = {mHostages, mSuspects, mOfficers};
    // Classes run from 1 to 3 and arrays from 0 to 2, hence the subtraction below. A null array
    // reports 0 entries, so callers may loop on the count without a null test.
    if (aiClass < AICharacter::kClass_Hostage || aiClass > AICharacter::kClass_Officer) {
        *count = 0;
        return nullptr;
    }
    *count = arrays[aiClass - 1] ? mEntryCount[aiClass - 1] : 0;
    return arrays[aiClass - 1];
}

AIPerceptionEntry* AIPerception::Slot(const AICharacter* c) const
{
    if (!c)
        return nullptr;
    int count = 0;
    AIPerceptionEntry* entries = Entries(c->mClass, &count);
    return entries && c->mIndex >= 0 && c->mIndex < count ? &entries[c->mIndex] : nullptr;
}

void AIPerception::Update(AICharacter& observer, int aiClass, float now)
{
    mLastUpdateTime = now;
    int count = 0;
    AIPerceptionEntry* entries = Entries(aiClass, &count);
    if (aiClass < AICharacter::kClass_Hostage || aiClass > AICharacter::kClass_Officer)
        return;
    const int k = aiClass - 1;
    // Read before the counts are cleared: the previous update left nobody of this class known. It
    // decides below whether a new sighting calls for a reaction.
    const bool knewNone = mKnownCount[k] == 0;
    mNewlyKnown[k] = 0;
    mKnownCount[k] = 0;
    mVisibleCount[k] = 0;
    const bool byOfficer = observer.IsOfficer();
    bool thinkNow = false;
    for (int i = 0; i < count; ++i) {
        AIPerceptionEntry& entry = entries[i];
        AICharacter* record = RecordOf(aiClass, i);
        // Empties the entry and, when this officer is the one recorded as having warned the
        // character, frees that mark. Another officer's mark stays.
        auto forget = [&] {
            entry = AIPerceptionEntry{};
            if (record && byOfficer && record->mWarnedBy == uint8_t(observer.mIndex))
                record->mWarnedBy = AICharacter::kNoOfficer;
        };
        bool skip = !record || !record->mActive;
        if (aiClass == AICharacter::kClass_Officer)
            skip = skip || (byOfficer && record == &observer);
        else
            skip = skip || record->Posture() == AICharacter::kPosture_Hiding;
        if (aiClass == AICharacter::kClass_Suspect && !skip && !byOfficer)
            skip = observer.IsPoliceSide() == record->IsPoliceSide();
        if (skip) {
            forget();
            continue;
        }
        // Out of sight but seen within mSeenDelay means known, not visible. mTime is not renewed,
        // so with a delay of 5 a sighting at 10 holds up to and including 15.
        if (!observer.CheckSight(*record)) {
            if (entry.mTime != AIPerceptionEntry::kNeverSeen && entry.mTime + gAIParams.mSeenDelay >= now) {
                entry.mTarget = record;
                ++mKnownCount[k];
            } else {
                forget();
            }
            continue;
        }
        // Stamped before the tests below, so a character that is then forgotten still counts as
        // seen for InContact and the long-unseen penalty.
        record->mPerception.mLastSeenTime = now;
        // Standing or complying characters count. A downed, dead or secured hostage or suspect
        // counts just for the police side and until reported; an officer in such a state does not
        // count, nor does one already reported down.
        bool counts = StandsOrComplies(*record);
        if (aiClass == AICharacter::kClass_Officer)
            counts = counts && !static_cast<AIOfficer*>(record)->mReportedDown;
        else if (!counts)
            counts = !record->mReported && observer.IsPoliceSide();
        if (!counts) {
            forget();
            continue;
        }
        const bool newlyKnown = entry.mTarget == nullptr;
        if (newlyKnown)
            mNewlyKnown[k] = 1;
        if (aiClass == AICharacter::kClass_Officer) {
            observer.mAlerted = 1;
        } else if (byOfficer) {
            record->mAlerted = 1;
        }
        if (newlyKnown && aiClass != AICharacter::kClass_Hostage) {
            if (knewNone)
                observer.mReactNow = 1;
            // A suspect newly seen by an officer, or an officer newly seen by a suspect.
            const bool marks =
                aiClass == AICharacter::kClass_Suspect ? byOfficer : observer.mClass == AICharacter::kClass_Suspect;
            // Thinking inside the loop would read half-built counts, so the wish is noted here and
            // carried out once after the last entry.
            thinkNow = thinkNow || marks;
        }
        ++mVisibleCount[k];
        ++mKnownCount[k];
        entry.mTarget = record;
        entry.mTime = now;
    }
    if (thinkNow)
        observer.Think(now);
}

bool AIPerception::Knows(const AICharacter* c, bool seenNowOnly) const
{
    const AIPerceptionEntry* entry = Slot(c);
    // Float equality works here because Update stores the same now in both fields. A class last
    // updated at an earlier now no longer passes as seen.
    return entry && entry->mTarget && (!seenNowOnly || entry->mTime == mLastUpdateTime);
}

int32_t AIPerception::CountOfClass(int aiClass, bool seenNowOnly) const
{
    if (aiClass < AICharacter::kClass_Hostage || aiClass > AICharacter::kClass_Officer)
        return 0;
    return seenNowOnly ? mVisibleCount[aiClass - 1] : mKnownCount[aiClass - 1];
}

AICharacter* AIPerception::FindVisible(AICharacter& observer, AIPoint& point, int aiClass) const
{
    int count = 0;
    const AIPerceptionEntry* entries = Entries(aiClass, &count);
    return entries ? SelectTarget(observer, point, entries, count) : nullptr;
}

AICharacter* AIPerception::SelectTarget(AICharacter& observer, AIPoint& point, const AIPerceptionEntry* entries,
                                        int count) const
{
    const float clock = gAIEntity ? gAIEntity->mClock : 0.0f;
    AICharacter* best = nullptr;
    AICharacter* bestStanding = nullptr;
    int64_t bestScore = kNoBestScore;
    for (int i = 0; i < count; ++i) {
        AICharacter* target = entries[i].mTarget;
        if (!target)
            continue;
        const int64_t d2 = AIDistanceSq(point, target->mPosition);
        // An invalid target position leaves the slot as it was. A valid distance is capped because
        // the slot has 32 bits and the distance 64.
        if (target->mPosition.IsValid())
            point.mDistSq = int32_t(d2 > INT32_MAX ? INT32_MAX : d2);
        const int posture = target->Posture();
        int64_t score = int64_t(std::sqrt(double(d2))) + PosturePenalty(posture);
        if (posture == AICharacter::kPosture_Standing || posture == AICharacter::kPosture_Hiding) {
            if (!observer.IsOfficer()) {
                if (entries[i].mTime != mLastUpdateTime)
                    score += kThreatPenalty;
            } else {
                if (target->mWarnedBy != AICharacter::kNoOfficer && target->mWarnedBy != uint8_t(observer.mIndex))
                    score += kThreatPenalty;
                // One of three cases applies: unarmed adds 3000, armed but long unseen 2000, armed
                // and lately seen 0 to 2000. An armed suspect 400 away who targets someone else
                // and does not aim scores 400 + 1000 + 1000 = 2400 and comes before an unarmed one
                // 300 away at 3300.
                if (!target->HasWeapon())
                    score += kUnarmedPenalty;
                else if (target->mPerception.mLastSeenTime < clock - kLongUnseen)
                    score += kLongUnseenPenalty;
                else {
                    if (target->GetTarget() != &observer)
                        score += kThreatPenalty;
                    if (!target->mChar || target->mChar->mAimType.Get() != kAimingAtSomeone)
                        score += kThreatPenalty;
                }
            }
        }
        if (score < bestScore || (!bestStanding && posture == AICharacter::kPosture_Complying)) {
            best = target;
            bestScore = score;
            if (posture == AICharacter::kPosture_Standing)
                bestStanding = target;
        }
    }
    // A standing target that once led is returned even if a later one scored lower: standing at
    // 7000, then complying at 6000, gives the standing one.
    return bestStanding ? bestStanding : best;
}

void AIPerception::SetEntry(AICharacter* c, float time)
{
    if (AIPerceptionEntry* entry = Slot(c)) {
        entry->mTarget = c;
        entry->mTime = time;
    }
}

void AIPerception::MarkAllReported(int aiClass)
{
    int count = 0;
    const AIPerceptionEntry* entries = Entries(aiClass, &count);
    for (int i = 0; i < count; ++i)
        if (entries[i].mTarget)
            entries[i].mTarget->mReported = 1;
}

void AIPerception::FindTriggerPoint(AICharacter& officer)
{
    mPointOfInterest.Clear();
    if (CountOfClass(AICharacter::kClass_Suspect, false) > 0 || CountOfClass(AICharacter::kClass_Hostage, false) > 0)
        return;
    int64_t best = kFirstTriggerBound;
    EntityIterator entities;
    while (GameEntity* entity = entities.NextOfClass("trigger")) {
        const trigger* t = static_cast<const trigger*>(entity);
        if ((t->mFlags.Get() & kTriggerFlag_PointOfInterest) == 0 || t->mState.Get() != 0)
            continue;
        // A solid trigger keeps its map origin apart from its placement.
        const Vector3 origin = t->mRender.Get() == actor::kRender_Solid ? t->mOrigin.Get() : t->mPos.Get();
        AIPoint p;
        p.FromWorld(origin.x, origin.y, origin.z);
        const int64_t d2 = AIDistanceSq(officer.mPosition, p);
        // The root loses its fraction: with best at 1000 it is 31, so a trigger must come below
        // 961 to replace it. The sight test stands last and runs just for triggers close enough.
        const int64_t bound = int64_t(std::sqrt(double(best)));
        if (d2 < bound * bound && officer.CanSeeTarget(p, 0, 1, 0, 0)) {
            mPointOfInterest = p;
            best = d2;
        }
    }
}
