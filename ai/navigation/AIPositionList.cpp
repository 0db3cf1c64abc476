/*
 * Keeps a bounded array of candidate positions, best first. Insert finds each place with Beats,
 * which follows mMode; nothing sorts the array again, so the mode must be chosen before the first
 * insertion. The marking methods take entries out of play by setting mUsed without removing them,
 * and FirstUnused then gives the best one left. Several distance tests write into the slots of the
 * stored points or of the caller's point.
 */
#include "ai/navigation/AIPositionList.h"

#include <cmath>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"

namespace {

// AddAround refuses a point this near the anchor unless forced (twice kAIDist18).
constexpr int32_t kAroundMinScore = 2 * kAIDist18;
constexpr int kSeenFromMaxFailures = 4;

}  // namespace

void AIPositionCandidate::Set(const AIPoint& point, const AIPoint& secondPoint, double rating,
                              int32_t score, uint8_t flag)
{
    mPoint = point;
    mSecondPoint = secondPoint;
    mRating = rating;
    mScore = score;
    mUsed = 0;
    mFlag = flag;
}

// Count and capacity are int8_t, hence the limit of 127: a request for 200 gets 127 and a negative
// one gets 0.
AIPositionList::AIPositionList(int capacity)
    : mCapacity(int8_t(capacity < 0 ? 0 : capacity > kMaxCapacity ? kMaxCapacity : capacity))
{
    mEntries = new AIPositionCandidate[mCapacity];
}

AIPositionList::~AIPositionList() { Free(); }

// With the capacity at 0 a later Insert returns false before touching the null array, and a second
// call does no harm.
void AIPositionList::Free()
{
    delete[] mEntries;
    mEntries = nullptr;
    mCount = 0;
    mCapacity = 0;
}

// Strict on both keys, so of two candidates with equal rating and score neither beats the other.
bool AIPositionList::Beats(const AIPositionCandidate& a, const AIPositionCandidate& b) const
{
    if (mMode == kMode_Rating)
        return a.mRating > b.mRating || (a.mRating == b.mRating && a.mScore < b.mScore);
    return a.mScore < b.mScore || (a.mScore == b.mScore && a.mRating > b.mRating);
}

bool AIPositionList::Insert(const AIPositionCandidate& candidate)
{
    int at = 0;
    // Ties are walked past, so an equal candidate lands behind the ones already there.
    while (at < mCount && !Beats(candidate, mEntries[at]))
        ++at;
    if (at >= mCapacity)
        return false;
    // In a full list of 20 with at = 5, last is 19: entries 5 to 18 move to 6 to 19 and the old
    // entry 19 is overwritten.
    const int last = mCount < mCapacity ? mCount : mCapacity - 1;
    for (int i = last; i > at; --i)
        mEntries[i] = mEntries[i - 1];
    mEntries[at] = candidate;
    if (mCount < mCapacity)
        ++mCount;
    return true;
}

// Used marks come along, but the mode does not. The source is ordered, so a smaller list receives
// its leading entries.
void AIPositionList::CopyEntriesFrom(const AIPositionList& other)
{
    mCount = other.mCount < mCapacity ? other.mCount : mCapacity;
    for (int i = 0; i < mCount; ++i)
        mEntries[i] = other.mEntries[i];
}

void AIPositionList::CopyFrom(const AIPositionList& other)
{
    mAnchor = other.mAnchor;
    CopyEntriesFrom(other);
}

bool AIPositionList::AddAround(AIPoint& point, double rating, int force)
{
    const int64_t sq = AIDistanceSq(mAnchor, point);
    if (mAnchor.IsValid())
        point.SetDistanceSq(mAnchor);
    const double root = std::sqrt(double(sq));
    // A saturated square has a root of about 3.04e9, beyond int32, so the score is capped before
    // the cast.
    const int32_t score = root >= double(INT32_MAX) ? INT32_MAX : int32_t(root);
    // The score is already truncated, so a distance of 24.9 counts as 24 and is refused.
    if (score <= kAroundMinScore && !force)
        return false;
    AIPositionCandidate c;
    c.Set(point, point, rating, score, 0);
    return Insert(c);
}

void AIPositionList::MarkSeenFrom(AIPoint& point, int flag, const AIPoint& except)
{
    const int64_t range = gAIParams.mClearingDistance;
    int failures = 0;
    for (int i = 0; i < mCount && failures < kSeenFromMaxFailures; ++i) {
        AIPositionCandidate& c = mEntries[i];
        // Skipped entries do not count as failures.
        if (c.mUsed || c.mPoint.IsSameLoose(except) || c.mRating == AIParameters::FixedThreatWeight)
            continue;
        if (c.mPoint.IsValid())
            point.SetDistanceSq(c.mPoint);
        AIDirection bearing;
        // IsVisibleInSameCell works out this same bearing again, so its direction test compares
        // equal values and the shared cell and clear line decide.
        bearing.FromPoints(c.mPoint, point, nullptr, nullptr);
        // The range test comes first and saves the trace for distant entries.
        if (AIDistanceSq(c.mPoint, point) > range * range ||
            !AIPoint::IsVisibleInSameCell(point, c.mPoint, bearing, flag)) {
            ++failures;
            continue;
        }
        // A seen entry with this rating stays unused, yet is no failure either.
        if (c.mRating != gAIParams.mThreatOpenDoor)
            c.mUsed = 1;
    }
}

void AIPositionList::MarkFirstUnused()
{
    const int8_t i = FirstUnused();
    if (i >= 0)
        mEntries[i].mUsed = 1;
}

int8_t AIPositionList::FirstUnused() const
{
    for (int i = 0; i < mCount; ++i)
        if (!mEntries[i].mUsed)
            return int8_t(i);
    return -1;
}

bool AIPositionList::AllUsed() const { return FirstUnused() < 0; }

int8_t AIPositionList::FindPoint(const AIPoint& p) const
{
    for (int i = 0; i < mCount; ++i)
        if (mEntries[i].mPoint.IsSame(p))
            return int8_t(i);
    return -1;
}

int8_t AIPositionList::FindVisibleNear(const AIPoint& p, int r)
{
    for (int i = 0; i < mCount; ++i) {
        AIPoint& entry = mEntries[i].mPoint;
        entry.SetLevelWeightedDistanceSq(p);
        // The distance is inclusive here but not in MarkNear: with r = 10, an entry at squared
        // distance 100 is found but not marked. The trace runs only for entries in range.
        if (entry.mDistSq <= int64_t(r) * r && AI_Entity::LineOfSight(entry, p, 0))
            return int8_t(i);
    }
    return -1;
}

bool AIPositionList::MarkNear(const AIPoint& p, int r)
{
    bool any = false;
    for (int i = 0; i < mCount; ++i) {
        AIPositionCandidate& c = mEntries[i];
        if (c.mUsed)
            continue;
        c.mPoint.SetLevelWeightedDistanceSq(p);
        if (c.mPoint.mDistSq < int64_t(r) * r) {
            c.mUsed = 1;
            any = true;
        }
    }
    return any;
}

// For p at -2 or -1, entries at 0, 1 or 2 are marked; how far out an entry lies makes no
// difference. Earlier marks stay.
void AIPositionList::MarkBySide(const AIPoint& p, const AIPoint& from, const AIPoint& toward)
{
    const int side = p.SideOf(from, toward);
    for (int i = 0; i < mCount; ++i) {
        const int s = mEntries[i].mPoint.SideOf(from, toward);
        if ((side < 0 && s >= 0) || (side > 0 && s <= 0))
            mEntries[i].mUsed = 1;
    }
}

// Order matters, while ratings, scores and used marks are not compared.
bool AIPositionList::Equals(const AIPositionList& other) const
{
    if (mCount != other.mCount)
        return false;
    for (int i = 0; i < mCount; ++i)
        if (!mEntries[i].mPoint.IsSameLoose(other.mEntries[i].mPoint))
            return false;
    return true;
}
