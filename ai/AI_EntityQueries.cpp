// The director's shared queries: hiding characters, waypoints and threats near a point, what the
// officers know, warnings, the position lists for avoidance and the player's record.

#include <cstdint>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/AIPositionList.h"
#include "characters/Char.h"
#include "entities/Door.h"

namespace {

// A standing character's place in an avoidance list: 12 world units in AI units.
constexpr int32_t kStandingScore = 8;
// An officer's: twice the AI-unit value of 18 world units.
constexpr int32_t kOfficerScore = 24;
// The point beyond a door's origin that tells the cell on its far side.
constexpr int kDoorFarSide = 5;
// An officer learns of what another reports as seen this long before now.
constexpr float kSharedSightingAge = 2.0f;

// The default of -1 for c means no third posture, which holds as long as no posture has that
// value.
bool HasPosture(const AICharacter& record, int a, int b, int c = -1)
{
    const int posture = record.Posture();
    return posture == a || posture == b || posture == c;
}

// Besides the answer, this leaves the squared distance in point.mDistSq, which is why the point is
// not const. The limit is exclusive: with radius 10, a squared distance of 99 is within and 100 is
// not. An invalid other point gives false and leaves mDistSq untouched.
bool Within(AIPoint& point, const AIPoint& other, int32_t radius, bool heightWeighted)
{
    if (!other.IsValid())
        return false;
    const int64_t d2 = heightWeighted ? AILevelWeightedDistanceSq(point, other) : AIDistanceSq(point, other);
    // The sum is 64 bits wide but mDistSq holds 32, so a far point is stored as INT32_MAX; the
    // comparison below uses the full value.
    point.mDistSq = int32_t(d2 < INT32_MAX ? d2 : INT32_MAX);
    return d2 < int64_t(radius) * radius;
}

void AddCandidate(AIPositionList& list, const AIPoint& point, int32_t score)
{
    AIPositionCandidate candidate;
    candidate.Set(point, point, 0.0, score, 0);
    list.Insert(candidate);
}

}  // namespace

AICharacter* AI_Entity::FindHiddenCharacterAt(AIPoint& point)
{
    const int32_t radius = gAIParams.mCharacterProximity;
    // Returns the first match in array order, not the nearest, and suspects come before hostages.
    // A suspect has to be hiding.
    for (AISuspect& suspect : mSuspects)
        if (suspect.mActive && suspect.Posture() == AICharacter::kPosture_Hiding &&
            Within(point, suspect.mPosition, radius, false))
            return &suspect;
    // For hostages IsLive is enough, so a standing or complying one is found as well as a hiding
    // one.
    for (AIHostage& hostage : mHostages)
        if (IsLive(hostage) && Within(point, hostage.mPosition, radius, false))
            return &hostage;
    return nullptr;
}

bool AI_Entity::FindWaypointNear(AIPoint& point, int32_t radius, uint8_t* cover, uint8_t* hasExit, uint8_t* escape)
{
    *cover = *hasExit = *escape = 0;
    // The first waypoint in range wins, even if a later one is closer, and point.mDistSq keeps its
    // distance. The outputs were zeroed above, so a miss reports no flags.
    for (int i = 0; i < mWaypointCount; ++i) {
        const AIWaypoint& w = mWaypoints[i];
        if (!Within(point, w.mPoint, radius, true))
            continue;
        *cover = w.mCover;
        *escape = w.mEscape;
        *hasExit = w.TwoOtherCellNeighbours(nullptr, nullptr) ? 1 : 0;
        return true;
    }
    return false;
}

bool AI_Entity::FindThreatNear(AIPoint& point, int32_t radius)
{
    for (int i = 0; i < mThreatCount; ++i)
        if (Within(point, mThreats[i].mPoint, radius, true))
            return true;
    return false;
}

bool AI_Entity::IsNearEscapeNode(AIPoint& point)
{
    // The escape flag is tested first, so other waypoints do not alter point.mDistSq.
    for (int i = 0; i < mWaypointCount; ++i)
        if (mWaypoints[i].mEscape && Within(point, mWaypoints[i].mPoint, gAIParams.mCharacterProximity, true))
            return true;
    return false;
}

// What an officer knows counts while he is live; a downed or dead one no longer contributes.
bool AI_Entity::AnyOfficerKnows(AICharacter* character, bool seenNowOnly)
{
    for (AIOfficer& officer : mOfficers)
        if (IsLive(officer) && officer.mPerception.Knows(character, seenNowOnly))
            return true;
    return false;
}

void AI_Entity::ShareSighting(AICharacter* reporter, AICharacter* target)
{
    // The news reaches the reporter and the live officers who know the reporter. At clock 100 the
    // entry is dated 98, so it does not pass for a sighting of this moment.
    for (AIOfficer& officer : mOfficers)
        if (IsLive(officer) && (&officer == reporter || officer.mPerception.Knows(reporter, false)))
            officer.mPerception.SetEntry(target, mClock - kSharedSightingAge);
}

// Raises a warning in the live suspects and hostages who know the officer or are known to him.
// Setting nearOnly adds to them rather than limiting them: characters within cover distance are
// then warned too, if they count as recent.
void AI_Entity::WarnCharacters(AICharacter* officer, bool nearOnly)
{
    if (!officer)
        return;
    const float now = mClock;
    // One factor is widened first, so the product is worked out in 64 bits.
    const int64_t cover2 = int64_t(gAIParams.mCoverDistance) * gAIParams.mCoverDistance;
    auto warn = [&](AICharacter& c) {
        if (!IsLive(c))
            return;
        bool warned = c.mPerception.Knows(officer, false) || officer->mPerception.Knows(&c, false);
        // A character counts as recent until mNotSeenDelay has passed since mLastSeenTime; a bed
        // hider in hiding counts at any time.
        const bool recent = now <= c.mPerception.mLastSeenTime + gAIParams.mNotSeenDelay ||
                            (c.Posture() == AICharacter::kPosture_Hiding && c.mBedHider);
        if (!warned && nearOnly && recent && c.mPosition.IsValid()) {
            // The result goes into the character's own mDistSq, which the next line compares.
            c.mPosition.SetLevelWeightedDistanceSq(officer->mPosition);
            warned = c.mPosition.mDistSq < cover2;
        }
        if (warned)
            c.RaiseWarning(now, uint8_t(officer->mIndex));
    };
    for (AISuspect& suspect : mSuspects)
        warn(suspect);
    for (AIHostage& hostage : mHostages)
        warn(hostage);
}

void AI_Entity::CollectStandingCharacters(AIPositionList& list, const AICharacter* exclude)
{
    // Returning from the lambda skips one record; the pass goes on with the next.
    ForEachRecord([&](AICharacter& c) {
        if (&c == exclude || !c.mActive || !HasPosture(c, AICharacter::kPosture_Standing, AICharacter::kPosture_Complying) ||
            c.mMovement.IsWalkingPath())
            return;
        // Officers are listed where they are, others where their navigator is heading, so that a
        // place about to be taken is avoided too.
        AddCandidate(list, c.IsOfficer() ? c.mPosition : c.mMovement.mNavigator.mGoal, kStandingScore);
    });
}

void AI_Entity::CollectCharacterGoals(AIPositionList& list, const AICharacter* exclude)
{
    ForEachRecord([&](AICharacter& c) {
        if (&c == exclude || !c.mActive)
            return;
        // Secured suspects and hostages still take up room and are kept in the list; a secured
        // officer is not.
        const bool standing = c.IsOfficer() ? HasPosture(c, AICharacter::kPosture_Standing, AICharacter::kPosture_Complying)
                                            : HasPosture(c, AICharacter::kPosture_Standing, AICharacter::kPosture_Complying,
                                                         AICharacter::kPosture_Secured);
        if (standing)
            AddCandidate(list, c.mMovement.mNavigator.mGoal, gAIParams.mCharacterClearance);
    });
}

void AI_Entity::CollectOfficerPositions(AIPositionList& list) { CollectPositionsNearOfficers(list, nullptr); }

// Adds the live officers' own positions, without any distance test. The officer passed in is left
// out; null leaves out nobody.
void AI_Entity::CollectPositionsNearOfficers(AIPositionList& list, const AICharacter* officer)
{
    for (AIOfficer& o : mOfficers)
        if (&o != officer && IsLive(o))
            AddCandidate(list, o.mPosition, kOfficerScore);
}

AIPoint AI_Entity::GetPlayerPosition() const { return mOfficers[0].mActive ? mOfficers[0].mPosition : AIPoint{}; }

AIPoint AI_Entity::GetPlayerPreviousPoint() const
{
    return mOfficers[0].mActive ? mOfficers[0].mPreviousRecentPoint : AIPoint{};
}

void AI_Entity::GetPlayerDirection(AIDirection* out) const
{
    const AIOfficer& player = mOfficers[0];
    // The heading is read from the Char, so an active record without one also gives the default
    // direction.
    if (!player.mActive || !player.mChar) {
        *out = AIDirection{};
        return;
    }
    out->FromAngle(player.mChar->mCharHeading.Get());
}

bool AI_Entity::DoorJoinsCells(GameEntity* entity)
{
    door* d = AsDoor(entity);
    if (!d)
        return false;
    Vector3 side;
    d->GetSide(d->mOrigin.Get(), &side);
    AIPoint s;
    s.FromWorld(side.x, side.y, side.z);
    AIPoint origin;
    const Vector3 at = d->mOrigin.Get();
    origin.FromWorld(at.x, at.y, at.z);
    AIPoint beyond;
    // The negative distance steps from the origin away from s, which puts the second point on the
    // other side of the door.
    AIPoint::PointToward(origin, s, -kDoorFarSide, &beyond);
    const int16_t a = mMap.CellOfPoint(s);
    const int16_t b = mMap.CellOfPoint(beyond);
    // Both points must lie in a cell and the cells must differ: 3 and 7 join, while 3 and 3, or 3
    // and -1, do not.
    return a >= 0 && b >= 0 && a != b;
}
