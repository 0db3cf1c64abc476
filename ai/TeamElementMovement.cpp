// The element's movement: falling in, following, moving and covering, and its answers to threats.

#include <cstdlib>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/CubeCell.h"

namespace {

constexpr int kListCapacity = 20;
// The player moves farther than this (12 AI units) before the formation follows.
constexpr int64_t kFollowMoveSq = 12 * 12;
// The longest the formation goes without being placed anew, even while the player stands still.
constexpr float kFollowRefresh = 3.0f;
// Measured from mRemindTime, which both a spoken fall-in reply and a reminder set.
constexpr float kRemindDelay = 15.0f;
// A repeated cover order nearer than this (12 AI units) to the last one changes nothing.
constexpr int64_t kCoverRepeatSq = 12 * 12;
// A threat this far (1,000 AI units, height-weighted squared) from a lead does not alert it.
constexpr int64_t kAlertRangeSq = 1000000;
// The other-team exclusion keeps a little closer in than CharacterClearance.
constexpr int32_t kOtherTeamMargin = 3;

// The lists of the element steps: one each, reused, so that a think allocates nothing.
AIPositionList& ExitList()
{
    static AIPositionList list(kListCapacity);
    return list;
}

AIPositionList& FormationList()
{
    // Kept apart from ExitList because FallIn still reads its doorways after PlaceFollowers has
    // refilled this list.
    static AIPositionList list(kListCapacity);
    return list;
}

void StartList(AIPositionList& list, const AIPoint& anchor)
{
    // Old entries stay in memory, but a count of zero puts them out of reach.
    list.mCount = 0;
    list.mAnchor.AssignClear(anchor);
}

// The cell of the point, null when it lies in none.
CubeCell* CellAt(const AIPoint& p)
{
    return gAIEntity && p.IsValid() ? gAIEntity->mMap.GetCell(gAIEntity->mMap.CellOfPoint(p)) : nullptr;
}

void FlagRoomsAt(const AIPoint& p)
{
    if (CubeCell* cell = CellAt(p))
        cell->FlagRooms();
}

AIDirection PlayerFacing()
{
    AIDirection d;
    if (gAIEntity)
        gAIEntity->GetPlayerDirection(&d);
    return d;
}

// The unused candidates within r of where the officer goes, or stands when it goes nowhere.
void MarkNearOfficer(const AIOfficer& officer, AIPositionList& candidates, int32_t r)
{
    const AIPoint& goal = officer.mMovement.mNavigator.mGoal;
    candidates.MarkNear(goal.IsValid() ? goal : officer.mPosition, r);
}

}  // namespace

// Serves both the order (reply set) and the refresh from FollowThink (reply 0), which leaves out
// the halt so that walking members are not stopped each time. keepFacing preserves the facing that
// FollowThink has just reversed.
void TeamElement::FallIn(float now, int keepFacing, int reply)
{
    SetAction(kAction_Follow, now);
    if (reply)
        HaltMembers(now);
    if (!gAIEntity)
        return;
    mFollowAnchor.Assign(gAIEntity->GetPlayerPosition());
    mPlayerTrailPoint.Assign(gAIEntity->GetPlayerPreviousPoint());
    if (!keepFacing)
        mPlayerFacing = uint8_t(PlayerFacing().mValue);

    AIPositionList& exits = ExitList();
    StartList(exits, mFollowAnchor);
    AIPoint nearest;
    if (mFollowAnchor.IsValid())
        gAIEntity->mMap.ScanDoorways(1, exits, mFollowAnchor, &nearest, 1);
    // Must come before the loop, which sends each member to the spot this stores.
    PlaceFollowers(mPlayerTrailPoint, mFollowAnchor);

    bool replied = false;
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (!IsAvailable(slot))
            continue;
        AIOfficer& officer = *Member(slot);
        AIPoint look;
        // Each doorway is watched by one member until they run out, and the rest look at the
        // first: with two doorways, four members look at 0, 1, 0, 0. With no doorway the look
        // point stays unset.
        const int8_t unused = exits.FirstUnused();
        if (unused >= 0) {
            look = exits.mEntries[unused].mPoint;
            exits.mEntries[unused].mUsed = 1;
        } else if (exits.mCount > 0) {
            look = exits.mEntries[0].mPoint;
        }
        officer.StartFollowing(mSpots[slot].mPosition, look, now, mIndex, gAIEntity->mAlarm);
        // One member answers for the element, and the answer also restarts the wait for the
        // reminder.
        if (reply && !replied && officer.mSpeech.IsRunning(now)) {
            replied = true;
            mRemindTime = now;
            officer.Say(now, "FALL_IN_REPLY", 0, nullptr, nullptr);
        }
    }
    // RankMembers reads the officers' current goals, so the ranking follows the new orders.
    AssignRoles(gAIEntity->GetPlayerPosition(), now);
    mPositioned = 0;
    // Cleared last, so that the next think does not fall in again.
    mRefollow = 0;
}

void TeamElement::PlaceFollowers(const AIPoint& trail, const AIPoint& anchor)
{
    if (!gAIEntity)
        return;
    AIPositionList& places = FormationList();
    AIPoint p = trail;
    AIPoint q = anchor;
    StartList(places, p);
    if (p.IsValid() && q.IsValid())
        gAIEntity->mMap.FindElementPosition(p, q, places);
    ExcludeOtherElementSpots(places);
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (!IsAvailable(slot))
            continue;
        // Each member takes the first free place, then the places within the clearance of it are
        // marked so that the next member stands apart. When none is left the member's own position
        // becomes its spot.
        const int8_t unused = places.FirstUnused();
        const AIPoint spot = unused >= 0 ? places.mEntries[unused].mPoint : Member(slot)->mPosition;
        mSpots[slot].mPosition.AssignClear(spot);
        places.MarkNear(spot, gAIParams.mCharacterClearance);
    }
}

// Decides on each think whether the formation is placed anew. Moving into another cell asks for it
// at once and the refresh time asks for it otherwise, both through mRefollow; only when nothing is
// due can a reminder be spoken.
void TeamElement::FollowThink(float now)
{
    if (!gAIEntity)
        return;
    AI_Entity& director = *gAIEntity;
    AIPoint player = director.GetPlayerPosition();
    int keepFacing = 0;
    if (player.IsValid())
        mFollowAnchor.MeasureSq(player);
    if (mFollowAnchor.mDistSq > kFollowMoveSq) {
        const int16_t playerCell = director.mMap.CellOfPoint(player);
        const bool changedCell = playerCell != director.mMap.CellOfPoint(mFollowAnchor);
        // A move within the same cell waits for the refresh time, which keeps small steps from
        // sending everyone off again.
        if ((changedCell || now > mActionTime + kFollowRefresh) && director.mMap.GetCell(playerCell)) {
            mRefollow = 1;
            mActionTime = now;
            director.mMap.GetCell(playerCell)->FlagRooms();
        }
        // Holds the reverse of the way walked. If it lies within one step of the facing stored
        // earlier, the player is backing away, so the new facing is turned round: stored facing 0
        // and a walk toward 4 give a reversed 0, a match.
        AIDirection walked;
        walked.FromPoints(mPlayerTrailPoint, player, nullptr, nullptr);
        walked.Opposite();
        AIDirection facing = PlayerFacing();
        if (AIDirection(mPlayerFacing).IsSameOrAdjacent(walked)) {
            facing.Opposite();
            keepFacing = 1;
        }
        mPlayerFacing = uint8_t(facing.mValue);
        mFollowAnchor.Assign(player);
        mPlayerTrailPoint.Assign(director.GetPlayerPreviousPoint());
    }
    // Covers a player who has not moved far; after a request above mActionTime equals now and this
    // is false.
    if (now > mActionTime + kFollowRefresh) {
        mRefollow = 1;
        mActionTime = now;
    }
    // While the player keeps hitting his own officers they stop following his lead.
    const int16_t hits = director.mFriendlyFireCount;
    // With a leadership of 100 the limit is 5, so the sixth hit stops them; at 40 or less the
    // third does. mRefollow stays set, so they fall in once the count is back within the limit.
    if (hits > director.mLeadership / 20 && hits > 2)
        return;
    if (mRefollow) {
        FallIn(now, keepFacing, 0);
        mRemindArmed = 1;
        return;
    }
    // A reminder is armed by each fall-in from here and spoken once at most until the next.
    if (now <= mRemindTime + kRemindDelay || mRemindArmed != 1)
        return;
    if (player.IsValid())
        mLeadPoint.MeasureSq(player);
    const int64_t range = gAIParams.mMaxFollowRange;
    // Too far from the player to speak, but the reminder stays armed for a later think.
    if (mLeadPoint.mDistSq >= range * range)
        return;
    mRemindArmed = 0;
    mRemindTime = now;
    // Used to find a speaker near the player's trail, but it also overwrites mActorSlot and
    // mBangSlot and can hand over a flashbang. A true result makes Member(mActorSlot) valid.
    if (ChooseMembers(mPlayerTrailPoint, mFollowAnchor, 0, 0))
        Member(mActorSlot)->Say(now, "FALL_IN_REMIND", 0, (std::rand() & 1) ? "RANDOM_2" : "RANDOM_1", nullptr);
}

void TeamElement::StartMove(const AIPoint& point, float now)
{
    // Set before the loop, as each member's WaitAndCover takes it.
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Move, now);
    HaltMembers(now);
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot)
        if (IsAvailable(slot))
            Member(slot)->WaitAndCover(mTargetPoint, now, mIndex);
    AssignRoles(point, now);
    mPositioned = 0;
}

void TeamElement::StartMoveToCover(const AIPoint& point, AICharacter* threat, float now)
{
    AIPoint target = point;
    if (gAIEntity)
        target.MeasureSq(gAIEntity->GetPlayerPosition());
    // Compares squares, so 143 is ignored and 144 is a new order. The threat plays no part in the
    // comparison.
    if (mAction == kAction_MoveToCover && mCoverPoint.MeasureSq(target) < kCoverRepeatSq)
        return;
    SetAction(kAction_MoveToCover, now);
    mCoverPoint = target;
    mCoverThreat = threat;
    HaltMembers(now);
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (!IsAvailable(slot))
            continue;
        AIOfficer& officer = *Member(slot);
        // With a threat the members engage it; without one they look for cover around the point.
        // Either way the goal they hold afterwards is recorded as their spot.
        if (threat)
            officer.Engage(threat, threat->mPosition, now, 1, 1);
        else
            officer.MoveCover(mCoverPoint, gAIParams.mCoverDistance, now);
        mSpots[slot].mPosition.AssignClear(officer.mMovement.mNavigator.mGoal);
    }
    mPositioned = 0;
}

void TeamElement::StartCoverExits(float now)
{
    SetAction(kAction_CoverExits, now);
    mRemindArmed = 1;
    mBang = 0;
    if (!gAIEntity)
        return;
    FlagRoomsAt(gAIEntity->GetPlayerPosition());
    HaltMembers(now);
    // An earlier valid target is kept; the player's position only fills in for a missing one.
    if (!mTargetPoint.IsValid())
        mTargetPoint.AssignClear(gAIEntity->GetPlayerPosition());
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (!IsAvailable(slot))
            continue;
        AIOfficer& officer = *Member(slot);
        officer.WaitAndCover(mTargetPoint, now, mIndex);
        mSpots[slot].mPosition.AssignClear(officer.mMovement.mNavigator.mGoal);
    }
}

// Repeats the same matching for whichever officer asks: each candidate in turn goes to the nearest
// member still unmatched. Since nothing is stored, members get different spots only while the list
// and their positions stay the same between calls.
void TeamElement::PickCoverSpot(const AIOfficer* officer, const AIPositionList& candidates, AIPoint* pointOut) const
{
    if (!pointOut)
        return;
    bool matched[kMaxMembers] = {};
    for (int k = 0; k < candidates.mCount && k < mMemberCount; ++k) {
        const AIPoint& second = candidates.mEntries[k].mSecondPoint;
        int best = -1;
        int64_t bestSq = 256447233;
        for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
            if (matched[slot] || !IsAvailable(slot))
                continue;
            const int64_t d2 = AIDistanceSq(Member(slot)->mPosition, second);
            if (d2 < bestSq) {
                best = slot;
                bestSq = d2;
            }
        }
        // Nobody is left to match, or nobody is within the starting limit, so later candidates are
        // not tried.
        if (best < 0)
            break;
        matched[best] = true;
        if (officer && Member(best)->mIndex == officer->mIndex) {
            *pointOut = second;
            return;
        }
    }
    // For an officer that was not matched. With an empty list pointOut keeps the caller's value.
    if (candidates.mCount > 0)
        *pointOut = candidates.mEntries[0].mSecondPoint;
}

void TeamElement::GetCoverSpot(int index, const AIOfficer* officer, const AIPositionList& candidates,
                               AIPoint* pointOut)
{
    if (const TeamElement* e = At(index))
        e->PickCoverSpot(officer, candidates, pointOut);
}

void TeamElement::AlertMembers(const AIPoint&, AICharacter* threat, float)
{
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (!IsAvailable(slot))
            continue;
        AIOfficer& officer = *Member(slot);
        // A member already engaging keeps its present target.
        if (officer.mAction == AIArmedCharacter::kAction_Engage)
            continue;
        officer.mActionCharacter = threat;
        officer.mHuntPending = 1;
    }
}

// Raises the alarm before looking at the threat, so even a null one has that effect. The first two
// elements count as each other's partner; for any other element other is null.
void TeamElement::EngageThreat(AICharacter* threat, int engage, int force)
{
    if (!gAIEntity)
        return;
    AI_Entity& director = *gAIEntity;
    director.RaiseAlarm();
    if (!threat || threat->IsOfficer())
        return;
    TeamElement* elements = director.mElements;
    TeamElement* other = this == &elements[0] ? &elements[1] : this == &elements[1] ? &elements[0] : nullptr;
    // An element is alerted only when its lead is less than 1,000 units from the threat, and one
    // moving to cover only when forced.
    auto alert = [&](TeamElement* e) {
        if (!e || AILevelWeightedDistanceSq(threat->mPosition, e->mLeadPoint) >= kAlertRangeSq)
            return;
        if (e->mAction == kAction_MoveToCover && !force)
            return;
        e->AlertMembers(threat->mPosition, threat, director.mClock);
    };
    // Without an engage order, or when already covering from this very threat, this element is
    // left alone and only its partner hears of it.
    if (!engage || (mAction == kAction_MoveToCover && mCoverThreat == threat)) {
        alert(other);
        return;
    }
    // An element outside the pair passes the threat on to the nearer of the two when it has no
    // action of its own; a tie goes to the second.
    if (!other) {
        if (mAction != kAction_None) {
            alert(this);
            return;
        }
        const int64_t red = AILevelWeightedDistanceSq(threat->mPosition, elements[0].mLeadPoint);
        const int64_t blue = AILevelWeightedDistanceSq(threat->mPosition, elements[1].mLeadPoint);
        alert(red < blue ? &elements[0] : &elements[1]);
        return;
    }
    // The element itself is alerted at any distance; the range applies to its partner.
    AlertMembers(threat->mPosition, threat, director.mClock);
    alert(other);
}

void TeamElement::ReportOfficerDown(AICharacter* shooter, AIOfficer* officer)
{
    if (!gAIEntity)
        return;
    AI_Entity& director = *gAIEntity;
    bool enemySeen = false;
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers && !enemySeen; ++slot)
        enemySeen = IsAvailable(slot) && Member(slot)->GetEnemyCount(true) > 0;
    // Forced, so a partner moving to cover is alerted too. If nobody sees an enemy, the element
    // takes cover around the fallen officer instead.
    if (enemySeen)
        EngageThreat(shooter, 1, 1);
    else if (officer)
        StartMoveToCover(officer->mPosition, nullptr, director.mClock);
    if (!shooter || !officer || officer->mReportedDown)
        return;
    // The speaker is the one nearest to the shooter, not to the fallen officer.
    AIPoint at = shooter->mPosition;
    AIOfficer* speaker = director.FindNearestTeamOfficer(at);
    if (!speaker)
        return;
    speaker->Say(director.mClock, "OFFICER_DOWN", 0, nullptr, nullptr);
    // Set only once someone has spoken, so a call that finds no speaker leaves the report open.
    officer->mReportedDown = 1;
}

void TeamElement::SwapMemberSpots(AIOfficer* a, AIOfficer* b, float now)
{
    const int slotA = SlotOf(a);
    const int slotB = SlotOf(b);
    if (slotA < 0 || slotB < 0)
        return;
    // Copied before the first assignment overwrites it.
    const AIPoint spotA = mSpots[slotA].mPosition;
    mSpots[slotA].mPosition.AssignClear(mSpots[slotB].mPosition);
    mSpots[slotB].mPosition.AssignClear(spotA);
    for (int slot : {slotA, slotB}) {
        AIOfficer& officer = *Member(slot);
        // Drops the old route before the order to the exchanged spot.
        officer.mMovement.mNavigator.Clear();
        const AIPoint pending = *officer.GetLookPoint();
        officer.SetMovingToPosition(mSpots[slot].mPosition, now, mIndex, &pending, AIPoint(), AIPoint(), 0, 0,
                                    nullptr);
    }
}

void TeamElement::ExcludeOfficerSpots(const AIOfficer* officer, AIPositionList& candidates)
{
    if (!gAIEntity)
        return;
    // A null officer excludes the surroundings of every live officer.
    for (const AIOfficer& other : gAIEntity->mOfficers)
        if (&other != officer && (!officer || other.mIndex != officer->mIndex) && AI_Entity::IsLive(other))
            MarkNearOfficer(other, candidates, gAIParams.mCharacterClearance);
}

void TeamElement::ExcludeOtherElementSpots(AIPositionList& candidates) const
{
    if (!gAIEntity)
        return;
    for (const AIOfficer& other : gAIEntity->mOfficers)
        if (other.mTeam != mIndex && AI_Entity::IsLive(other))
            MarkNearOfficer(other, candidates, gAIParams.mCharacterClearance - kOtherTeamMargin);
}
