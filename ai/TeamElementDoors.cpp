// The element's door actions: stacking, opening, banging and clearing the room beyond.

#include <cmath>
#include <initializer_list>
#include <strings.h>

#include "ai/TeamElement.h"

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "characters/CharItem.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"

namespace {

constexpr int kListCapacity = 20;
// How long after mActionTime a repeated order for the same door still counts as done in
// MoveToDoor.
constexpr float kSameDoorTime = 2.0f;
// ReportStackDone stays silent until the clock has passed this value, so a stack formed at the
// very start is not announced.
constexpr float kStackLineDelay = 2.0f;
constexpr int kPushApart = 6;
// Both penalties are added to a distance in NextClearSpot. A wrong-side spot 300 away scores 5300,
// while a right-side stop point 1200 away scores 2200, so side weighs more than nearness.
constexpr int kWrongSidePenalty = 5000;
constexpr int kStopPointPenalty = 1000;
// A stack keeps to its own side of a door with this flag.
constexpr int kDoorFlag_StackSide = 1 << 16;
constexpr int32_t kSamePointHeight = 18;

// The argument widens to 64 bits before the multiplication: 50000 squared is 2500000000, which a
// 32-bit int cannot hold.
int64_t Sq(int64_t v) { return v * v; }
// Rounds down, so 50 gives 7; zero and negative input give 0 and never reach the square root.
int64_t IntRoot(int64_t v) { return v > 0 ? int64_t(std::sqrt(double(v))) : 0; }

// A handle with no magic gives null without a lookup. Callers read null as "no door here", which
// is a normal case and not a failure.
door* DoorAt(const EntityHandle& handle) { return handle.mMagic ? AsDoor(handle.ResolveServer()) : nullptr; }

bool IsOpenOrOpening(int state)
{
    return state == door::kDoorState_Open || state == door::kDoorState_Opening ||
           state == door::kDoorState_OpeningFast;
}

// Exact equality, so it recognises only a rating that was set to this constant, not one that came
// out near it.
bool IsStopRating(double rating) { return rating == AIParameters::FixedThreatWeight; }

// x and z equal and the heights less than 18 apart.
bool SamePoint(const AIPoint& a, const AIPoint& b)
{
    return a.IsValid() && b.IsValid() && a.x == b.x && a.z == b.z && std::abs(a.y - b.y) < kSamePointHeight;
}

// Gives -1 without an AI entity. CellAt turns a negative index into null, so the two can be
// chained with a single null test at the end.
int16_t CellOf(const AIPoint& p) { return gAIEntity ? gAIEntity->mMap.CellOfPoint(p) : int16_t(-1); }

// An unsigned 16-bit cell number arrives here as a non-negative int, so this test does not catch
// kNoCell; callers compare with it first.
CubeCell* CellAt(int index) { return gAIEntity && index >= 0 ? gAIEntity->mMap.GetCell(index) : nullptr; }

// Speaking or held: state 2, or a timed wait not yet due.
bool SpeechBusy(const AISpeechTimer& t, float now)
{
    return t.mState == AIWaitState::kState_WaitingForNotice ||
           (t.mState == AIWaitState::kState_WaitingUntil && now <= t.mUntil);
}

// The opener's states while the door is being worked on.
bool IsOpeningState(uint8_t state)
{
    return state == kOfficerCmd_OpeningDoor || state == kOfficerCmd_MovingToOpen || state == kOfficerCmd_Breach ||
           state == kOfficerCmd_Picking || state == kOfficerCmd_C2 || state == kOfficerCmd_ReadyToBlow;
}

}  // namespace

// --- The starters.

int TeamElement::StartPosition(uint16_t cell, const AIPoint& point, float now)
{
    // The mission's opening stack (clock 0) keeps the team where the map puts it unless a
    // position search is asked for.
    if (now <= 0.0f && !mSearchPosition) {
        mTargetCell = cell;
        // Target and stand become the same point, which describes no doorway. mOpeningStack
        // records that, so MoveToDoor selects a real door at the next order instead of taking
        // these points for one.
        mTargetPoint.AssignClear(point);
        mStandPoint.AssignClear(point);
        for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot)
            if (const AIOfficer* officer = Member(slot))
                mSpots[slot].mPosition.AssignClear(officer->mPosition);
        mPositioned = 1;
        mOpeningStack = 1;
        SetAction(kAction_InPosition, now);
        return 0;
    }
    SetAction(kAction_MoveToPosition, now);
    // True means the members were sent off and the action stays at MoveToPosition; false means
    // they already stand there, so the position is reported as reached at once.
    if (MoveToDoor(cell, point, now))
        return 1;
    SetAction(kAction_InPosition, now);
    return 0;
}

void TeamElement::StartOpen(uint16_t cell, const AIPoint& point, float now)
{
    // When the team must still move, the action stays MoveToOpen. Otherwise it becomes Open, and
    // the next ThinkDoorAction goes on to PrepareOpenDoor.
    SetAction(kAction_MoveToOpen, now);
    mSide = 0;
    // Cleared so that a flashbang asked for by an earlier clear is not thrown at a plain opening.
    mBang = 0;
    if (!MoveToDoor(cell, point, now))
        SetAction(kAction_Open, now);
}

// Ends in one of three ways: with a live officer already in the cell the clear starts directly,
// with a stack still to form the members are sent to the door, and with the stack in place the
// door is prepared in this same call.
void TeamElement::StartClear(uint16_t cell, const AIPoint& point, float now, int bang, int side)
{
    mSide = int8_t(side);
    mBang = uint8_t(bang ? 1 : 0);
    if (mBang) {
        // The carrier is looked for before anything moves, so a bang order without a flashbang is
        // refused while the team is still where it was.
        const bool carrier = ChooseMembers(mLeadPoint, point, mSide, AIOfficer::kItemKind_Flashbang) &&
                             mActorSlot >= 0;
        if (!carrier) {
            // Chosen without an item, only to have someone say that there is no flashbang.
            if (ChooseMembers(mLeadPoint, point, mSide, 0) && mActorSlot >= 0)
                if (AIOfficer* actor = Member(mActorSlot))
                    actor->Say(now, "DEPLOY_NO_BANG", 0, nullptr, nullptr);
            SetAction(kAction_None, gAIEntity ? gAIEntity->mClock : now);
            return;
        }
    }
    SetAction(kAction_MoveToClear, now);
    if (IsCellEntered(cell)) {
        SelectDoor(cell, point);
        FindDoorPositions();
        // StartClearing refuses to run unless the element is positioned. Nobody needs to stack at
        // a door the team has already passed, so the flag is set by hand.
        mPositioned = 1;
        StartClearing(now, side);
        return;
    }
    if (MoveToDoor(cell, point, now)) {
        FindDoorPositions();
        return;
    }
    FindDoorPositions();
    mSide = int8_t(side);
    PrepareOpenDoor(now);
}

// Works like StartClear without a preferred side, but leaves the door to the next think:
// OpenToClear makes ThinkDoorAction call PrepareOpenDoor.
void TeamElement::StartOpenToClear(uint16_t cell, const AIPoint& point, float now, int bang)
{
    mSide = 0;
    mBang = uint8_t(bang ? 1 : 0);
    if (mBang) {
        const bool carrier = ChooseMembers(mLeadPoint, point, 0, AIOfficer::kItemKind_Flashbang) && mActorSlot >= 0;
        if (!carrier) {
            if (ChooseMembers(mLeadPoint, point, 0, 0) && mActorSlot >= 0)
                if (AIOfficer* actor = Member(mActorSlot))
                    actor->Say(now, "DEPLOY_NO_BANG", 0, nullptr, nullptr);
            SetAction(kAction_None, gAIEntity ? gAIEntity->mClock : now);
            return;
        }
    }
    SetAction(kAction_MoveToClear, now);
    if (IsCellEntered(cell)) {
        SelectDoor(cell, point);
        FindDoorPositions();
        mPositioned = 1;
        StartClearing(now, 0);
        return;
    }
    // The result is kept so that the room positions are found in both cases; NextClearSpot has
    // nothing to hand out without them.
    const bool moved = MoveToDoor(cell, point, now);
    FindDoorPositions();
    if (!moved)
        SetAction(kAction_OpenToClear, now);
}

// Also called from ThinkDoorAction while the action is OptiwandPositioning. Each call asks
// MoveToDoor again, and only when that answers false does an officer get the wand order.
void TeamElement::StartOptiwand(uint16_t cell, const AIPoint& point, float now)
{
    SetAction(kAction_OptiwandPositioning, now);
    if (MoveToDoor(cell, point, now))
        return;
    SetAction(kAction_Optiwand, now);
    const int side = TargetSide();
    if (!ChooseMembers(mStandPoint, mTargetPoint, side, 0) || mActorSlot < 0)
        return;
    if (AIOfficer* actor = Member(mActorSlot)) {
        // He leaves his place in the stack for this job. The reset comes before the new order so
        // that it cannot undo it.
        actor->mInPosition = 0;
        actor->Reset();
        actor->UseOptiwand(mTargetPoint, mStandPoint, now, mIndex);
    }
}

void TeamElement::StartBang(uint16_t cell, const AIPoint& point, float now)
{
    SetAction(kAction_BangPositioning, now);
    if (MoveToDoor(cell, point, now))
        return;
    // If no thrower is found below, the action stays Banging. ThinkDoorAction then sees nobody in
    // the BangRoom state and goes on to the clear, so a missing flashbang does not stall the
    // element.
    SetAction(kAction_Banging, now);
    const int side = TargetSide();
    // A thrower picked earlier, for instance by PrepareOpenDoor, is kept; a new choice is made
    // only when there is none.
    if (mBangSlot < 0 && (!ChooseMembers(mStandPoint, mTargetPoint, side, AIOfficer::kItemKind_Flashbang) ||
                          mBangSlot < 0))
        return;
    AIOfficer* bang = Member(mBangSlot);
    // Already on his way to throw, so a second order would reset him in the middle of it.
    if (!bang || bang->mCommandState == kOfficerCmd_BangRoom)
        return;
    bang->mInPosition = 0;
    bang->Reset();
    bang->BangRoom(mTargetPoint, now, mIndex);
}

// --- The shared steps.

bool TeamElement::IsCellEntered(uint16_t cell) const
{
    if (!gAIEntity || cell == kNoCell)
        return false;
    // Looks at every officer the AI entity holds, not only at this element's members, so another
    // team in the room counts too.
    for (const AIOfficer& o : gAIEntity->mOfficers)
        if (AI_Entity::IsLive(o) && CellOf(o.mPosition) == int16_t(cell))
            return true;
    return false;
}

// Tells on which side of the doorway the target lies as seen from the stand point; 0 when there is
// no target cell, which later code treats as no preference.
int TeamElement::TargetSide() const
{
    const CubeCell* target = mTargetCell == kNoCell ? nullptr : CellAt(mTargetCell);
    return target ? target->SideOfPositions(mStandPoint, mTargetPoint) : 0;
}

// Returns true when the members were given orders and false when there is nothing to wait for, so
// callers take the next step only on false. Called again for the same door, it repeats the orders
// but keeps the spots.
bool TeamElement::MoveToDoor(uint16_t cell, const AIPoint& point, float now)
{
    if (!gAIEntity)
        return false;
    // The opening stack's points are where the map put the team, not a door's.
    const bool openingStack = mOpeningStack != 0;
    mOpeningStack = 0;
    // Nothing is sent when the stack was formed moments ago for the same doorway. The points may
    // differ by twice the character proximity: with a proximity of 30, a new point up to 60 away
    // still counts as the same.
    if (mPositioned && now <= mActionTime + kSameDoorTime && mTargetPoint.IsValid() && cell == mTargetCell &&
        AILevelWeightedDistanceSq(point, mTargetPoint) <= Sq(2 * int64_t(gAIParams.mCharacterProximity)) &&
        AllInPosition())
        return false;
    mActionTime = now;
    const bool sameDoor = !openingStack && mTargetPoint.IsValid() && mStandPoint.IsValid() && cell == mTargetCell &&
                          AIDistanceSq(mTargetPoint, point) <= Sq(2 * int64_t(gAIParams.mCharacterProximity));
    // A new door halts the members, picks the points and shares out spots, in that order, because
    // PlaceStack works from the stand and target points that SelectDoor writes. Clearing
    // mPositioned makes ReportStackDone announce the new stack.
    if (!sameDoor) {
        HaltMembers(now);
        SelectDoor(cell, point);
        PlaceStack(mStandPoint, mTargetPoint);
        mPositioned = 0;
    }
    // Called for the door handle it fills in; whether the point can be reached does not matter
    // here.
    gAIEntity->CanReach(mStandPoint, mTargetPoint, &mDoor);
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (!IsAvailable(slot))
            continue;
        AIOfficer* officer = Member(slot);
        officer->mSecondPoint.AssignClear(mStandPoint);
        // A member without a spot is ordered to where he already stands, so he still gets the look
        // point and the element index.
        const AIPoint spot = mSpots[slot].mPosition.IsValid() ? mSpots[slot].mPosition : officer->mPosition;
        // An officer who is not set moving has nowhere to go and is marked as in position right
        // away.
        if (!officer->SetMovingToPosition(spot, now, mIndex, &mTargetPoint, AIPoint(), AIPoint(), 0,
                                          gAIEntity->mAlarm, nullptr))
            officer->SetCommandState(kOfficerCmd_InPosition, mIndex);
    }
    AssignRoles(mStandPoint, now);
    return true;
}

// Turns an order for a cell into a pair of points on either side of the doorway. It routes from
// the lead to the cell, takes the last two route points, draws them toward the opening and then
// spreads them a little. When no route or cell is found, the target stays at the ordered point and
// the stand point keeps its old value.
void TeamElement::SelectDoor(uint16_t cell, const AIPoint& point)
{
    if (!gAIEntity)
        return;
    int16_t originCell = CellOf(mLeadPoint);
    AIPoint origin = mLeadPoint;
    mTargetCell = cell;
    mOriginCell = originCell;
    mTargetPoint.AssignClear(point);
    const AIPoint player = gAIEntity->GetPlayerPosition();
    // With the lead already inside the target cell a route would cross no doorway, so it starts
    // from the player instead, provided his position lies in a cell.
    if (originCell >= 0 && originCell == int16_t(cell) && CellOf(player) >= 0) {
        originCell = CellOf(player);
        origin.AssignClear(player);
    }
    if (originCell < 0 || cell == kNoCell || !CellAt(cell))
        return;
    // The player is in the same cell as well: there is no doorway to find, and the lead's own
    // place serves as the stand point.
    if (originCell == int16_t(cell)) {
        mStandPoint.AssignClear(mLeadPoint);
        return;
    }
    AINodeSearch search;
    if (!gAIEntity->FindNodeRoute(originCell, int16_t(cell), origin, point, search))
        return;
    AIPoint before;
    AIPoint last;
    // The last route point lies on the target's side and the one before it on the near side, which
    // makes them the two sides of the final doorway.
    search.mPath.LastTwoPoints(&before, &last);
    if (!before.IsValid() || !last.IsValid())
        return;
    mTargetPoint.AssignClear(last);
    mStandPoint.AssignClear(before);
    const int16_t standCell = CellOf(mStandPoint);
    CubeCell* stand = CellAt(standCell);
    CubeCell* target = CellAt(cell);
    if (!stand)
        return;
    // Moves a point half of its distance toward the waypoint, rounded down: 101 units away means a
    // move of 50. Without a waypoint the point stays put.
    auto halfway = [](AIPoint& p, const AIPoint& toward) {
        if (!toward.IsValid())
            return;
        const int half = int(IntRoot(AIDistanceSq(p, toward)) / 2);
        AIPoint moved;
        AIPoint::PointToward(p, toward, half, &moved);
        p.AssignClear(moved);
    };
    AIPoint waypoint;
    stand->FindDoorwayWaypoint(mStandPoint, int16_t(cell), &waypoint);
    halfway(mStandPoint, waypoint);
    AIPoint other;
    target->FindDoorwayWaypoint(mTargetPoint, standCell, &other);
    halfway(mTargetPoint, other);
    AIPoint pushed;
    // Each point is pushed 6 units past its old place, away from the other. On level ground,
    // points 40 apart become 46 when the target moves, and the second push starts from that new
    // target and makes it 52. The order matters, since the second distance is measured after the
    // first move.
    AIPoint::PointToward(mStandPoint, mTargetPoint,
                         int(IntRoot(AILevelWeightedDistanceSq(mStandPoint, mTargetPoint)) + kPushApart), &pushed);
    mTargetPoint.AssignClear(pushed);
    AIPoint::PointToward(mTargetPoint, mStandPoint,
                         int(IntRoot(AILevelWeightedDistanceSq(mStandPoint, mTargetPoint)) + kPushApart), &pushed);
    mStandPoint.AssignClear(pushed);
    // A pushed point can land where nobody can stand, so both are moved to a usable cube.
    stand->FindNearestUsableCube(mStandPoint);
    // The cell is looked up again because the push may have carried the target point over a cell
    // border.
    if (CubeCell* targetNow = CellAt(CellOf(mTargetPoint)))
        targetNow->FindNearestUsableCube(mTargetPoint);
    stand->FlagRooms();
    // From here on the origin is the cell at the doorway, not the one the lead stood in when the
    // order came.
    mOriginCell = standCell;
}

// Gives each available member a stack spot. All candidates sit in one shared list; each member
// ranks the free ones for himself, takes the first and marks the ones near it as used. Lower slots
// therefore choose first, and the later ones get what is left.
void TeamElement::PlaceStack(const AIPoint& standIn, const AIPoint& targetIn)
{
    if (!gAIEntity)
        return;
    AIPoint stand = standIn;
    AIPoint target = targetIn;
    AIPositionList all(kListCapacity);
    gAIEntity->mMap.FindStackPosition(stand, target, all);
    ExcludeOtherElementSpots(all);
    EntityHandle doorHandle;
    const door* d = nullptr;
    // For a plain move the door is not looked up, so the side rule cannot apply to it.
    if (mAction != kAction_Move && gAIEntity->CanReach(stand, target, &doorHandle))
        d = DoorAt(doorHandle);
    const bool sideRule = d && (d->mFlags.Get() & kDoorFlag_StackSide);
    AIPoint entry;
    const int16_t leadCell = CellOf(mLeadPoint);
    const int16_t standCell = CellOf(stand);
    if (leadCell >= 0 && standCell >= 0 && leadCell != standCell) {
        AINodeSearch search;
        // The route's current point shows from which direction the team arrives. It decides the
        // side for all members alike; without it each member's own position is used.
        if (gAIEntity->FindNodeRoute(leadCell, standCell, mLeadPoint, stand, search))
            search.mPath.GetCurrent(&entry);
    }
    AIPositionList mine(kListCapacity);
    AIPositionList sided(kListCapacity);
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (!IsAvailable(slot))
            continue;
        const AIOfficer* officer = Member(slot);
        // The list is reused, so the previous member's ranking must be emptied first.
        mine.mCount = 0;
        mine.mMode = AIPositionList::kMode_Score;
        for (int i = 0; i < all.mCount; ++i) {
            const AIPositionCandidate& c = all.mEntries[i];
            if (c.mUsed)
                continue;
            AIPositionCandidate m;
            // Half the member's own distance is added to the spot's score. A spot scored 100 that
            // is 80 away comes to 140, while one scored 120 only 20 away comes to 130.
            m.Set(c.mPoint, c.mSecondPoint, c.mRating,
                  int32_t(c.mScore + IntRoot(AIDistanceSq(officer->mPosition, c.mPoint)) / 2), c.mFlag);
            mine.Insert(m);
        }
        AIPositionList* chosen = &mine;
        if (sideRule) {
            sided.CopyFrom(mine);
            sided.MarkBySide(entry.IsValid() ? entry : officer->mPosition, stand, target);
            // The side rule is a preference: if it leaves no free spot, the member falls back to
            // the unfiltered list instead of going without.
            if (sided.FirstUnused() >= 0)
                chosen = &sided;
        }
        TeamMemberSpot& spot = mSpots[slot];
        const int8_t first = chosen->FirstUnused();
        if (first >= 0) {
            spot.mPosition.AssignClear(chosen->mEntries[first].mPoint);
            spot.mSide = int8_t(chosen->mEntries[first].mFlag);
        } else {
            // No spot is left for him, so he holds where he is. That place is marked below as
            // well, which keeps later members from being sent on top of him.
            spot.mPosition.AssignClear(officer->mPosition);
            spot.mSide = 0;
        }
        // The radius is 4 below the clearance, so a clearance of 24 blocks spots within 20 and
        // lets neighbours stand slightly closer.
        all.MarkNear(spot.mPosition, gAIParams.mCharacterClearance - 4);
    }
}

void TeamElement::FindDoorPositions()
{
    CubeCell* target = mTargetCell == kNoCell ? nullptr : CellAt(mTargetCell);
    if (!target || !mStandPoint.IsValid() || !mTargetPoint.IsValid())
        return;
    // Copies are passed on, so whatever the search does with its arguments leaves the element's
    // own points untouched.
    AIPoint stand = mStandPoint;
    AIPoint point = mTargetPoint;
    target->FindDoorPosition(stand, point);
    target->CheckStopNodesNearOfficers();
}

// --- The think's steps.

void TeamElement::ThinkDoorAction(float now)
{
    auto inState = [this](int slot, std::initializer_list<uint8_t> states) {
        // An empty slot counts as "not in this state". The steps below take that as finished, so
        // an action whose officer is gone moves on.
        const AIOfficer* o = slot >= 0 ? Member(slot) : nullptr;
        if (!o)
            return false;
        for (uint8_t s : states)
            if (o->mCommandState == s)
                return true;
        return false;
    };
    // A plain opening runs from Open through Opening to InPosition. A clear runs from OpenToClear
    // to OpeningToClear; from there an alarm leads to Banging or straight to Clearing, and without
    // one the element goes through MovingToPie and Pieing to Clearing. The positioning actions
    // call their starter again at each think until MoveToDoor has nothing left to send.
    switch (mAction) {
    case kAction_Clear: StartClearing(now, mSide); break;
    case kAction_Open:
    case kAction_OpenToClear: PrepareOpenDoor(now); break;
    case kAction_Opening:
    case kAction_OpeningToClear: OpeningWait(now); break;
    case kAction_Banging:
        if (!inState(mBangSlot, {kOfficerCmd_BangRoom}))
            StartClearing(now, mSide);
        break;
    case kAction_InPosition: InPositionStep(now); break;
    case kAction_Pieing:
        if (!inState(mActorSlot, {kOfficerCmd_PieRoom1, kOfficerCmd_PieRoom2, kOfficerCmd_PieRoom3}))
            StartClearing(now, mSide);
        break;
    case kAction_MovingToPie: PieApproach(now); break;
    case kAction_BangPositioning: StartBang(mTargetCell, mTargetPoint, now); break;
    case kAction_Optiwand:
        if (inState(mActorSlot, {kOfficerCmd_Optiwand}))
            break;
        // When the wand is put away the element stacks again, which brings the officer who used it
        // back to his spot.
        SetAction(kAction_MoveToPosition, now);
        mSide = 0;
        mBang = 0;
        if (!MoveToDoor(mTargetCell, mTargetPoint, now))
            SetAction(kAction_InPosition, now);
        break;
    case kAction_OptiwandPositioning: StartOptiwand(mTargetCell, mTargetPoint, now); break;
    default: break;
    }
}

// Decides who opens the door and how, then moves the action on to the waiting step. It does
// nothing until the stack is in position.
void TeamElement::PrepareOpenDoor(float now)
{
    if (!mPositioned || !gAIEntity)
        return;
    const bool alarm = gAIEntity->mAlarm != 0;
    // Emptied before the query so that an earlier door cannot remain when none lies between the
    // points.
    mDoor = EntityHandle{};
    const bool reach = gAIEntity->CanReach(mStandPoint, mTargetPoint, &mDoor);
    door* d = reach ? DoorAt(mDoor) : nullptr;
    const int bangKind = mBang ? AIOfficer::kItemKind_Flashbang : 0;
    auto stopped = [this]() -> AIOfficer* {
        AIOfficer* actor = mActorSlot >= 0 ? Member(mActorSlot) : nullptr;
        if (actor) {
            actor->mInPosition = 0;
            actor->Reset();
        }
        return actor;
    };
    const int state = d ? d->mState.Get() : 0;
    if (!d || IsOpenOrOpening(state)) {
        // Only the thrower matters when the way is already open; without an alarm any earlier
        // thrower is dropped.
        if (alarm)
            ChooseMembers(mStandPoint, mTargetPoint, 0, AIOfficer::kItemKind_Flashbang);
        else
            mBangSlot = -1;
        // No door to open: nobody opens it, so the wait that follows ends at once.
        mActorSlot = -1;
    } else if (state == door::kDoorState_Closed && d->mLocked.Get() && alarm) {
        // Under alarm a locked door is opened by the fastest means at hand: breaching first, then
        // the charge, and picking the lock only when neither has a carrier. Each attempt chooses
        // the members anew.
        if (ChooseMembers(mStandPoint, mTargetPoint, 0, AIOfficer::kItemKind_Breaching) && mActorSlot >= 0) {
            if (AIOfficer* actor = stopped())
                actor->Breach(mDoor, now, mIndex);
        } else if (ChooseMembers(mStandPoint, mTargetPoint, 0, AIOfficer::kItemKind_Semtex) && mActorSlot >= 0) {
            if (AIOfficer* actor = stopped())
                actor->PlaceC2(mDoor, now, mIndex);
        } else {
            ChooseDoorMembers(d, bangKind);
            if (AIOfficer* actor = stopped())
                actor->PickLock(mDoor, now, mIndex);
        }
    } else {
        ChooseDoorMembers(d, bangKind);
        AIOfficer* actor = mActorSlot >= 0 ? Member(mActorSlot) : nullptr;
        if (actor) {
            // The lock is picked only when it is already known. Otherwise the officer simply tries
            // the door, even if it is in fact locked.
            if (d->mKnownLocked.Get() && state == door::kDoorState_Closed && d->mLocked.Get()) {
                stopped();
                actor->PickLock(mDoor, now, mIndex);
            } else {
                actor->StartOpenDoor(mDoor, now, mIndex);
            }
        }
    }
    // If one man is both opener and thrower he gets no throw order here, because it would displace
    // the opening he has just begun. Under alarm, OpeningWait calls StartBang for him once the
    // door is dealt with.
    if (mBang && mBangSlot >= 0 && mBangSlot != mActorSlot) {
        AIOfficer* bang = Member(mBangSlot);
        const int posture = bang ? bang->Posture() : -1;
        if (bang && bang->mActive && (posture == AICharacter::kPosture_Standing ||
                                      posture == AICharacter::kPosture_Complying))
            bang->BangRoom(mTargetPoint, now, mIndex);
    }
    // MoveToClear is accepted too, since StartClear comes here directly without passing through
    // OpenToClear. Other actions are left alone, so a repeated call while opening does not restart
    // the step.
    if (mAction == kAction_MoveToClear || mAction == kAction_OpenToClear)
        SetAction(kAction_OpeningToClear, now);
    else if (mAction == kAction_Open)
        SetAction(kAction_Opening, now);
}

void TeamElement::OpeningWait(float now)
{
    const AIOfficer* actor = mActorSlot >= 0 ? Member(mActorSlot) : nullptr;
    // Without an opener nothing is waited for, which is how an already open doorway passes
    // straight through.
    if (actor && IsOpeningState(actor->mCommandState))
        return;
    if (mAction == kAction_Opening) {
        if (const door* d = DoorAt(mDoor)) {
            // The officer may be done while the door is still swinging, so a plain opening also
            // waits for the fully open state.
            if (d->mState.Get() != door::kDoorState_Open)
                return;
            mDoor = EntityHandle{};
        }
        SetAction(kAction_InPosition, now);
        return;
    }
    if (mAction != kAction_OpeningToClear)
        return;
    // Speed decides under alarm: throw if a bang was ordered, otherwise go in. Without an alarm
    // the doorway is first looked through in PieApproach.
    if (gAIEntity && gAIEntity->mAlarm) {
        if (!mBang)
            StartClearing(now, mSide);
        else
            StartBang(mTargetCell, mTargetPoint, now);
        return;
    }
    PieApproach(now);
}

void TeamElement::PieApproach(float now)
{
    SetAction(kAction_MovingToPie, now);
    if (MoveToDoor(mTargetCell, mTargetPoint, now))
        return;
    // If nobody can be chosen below, the action remains Pieing with no officer in a PieRoom state,
    // and the next think starts the clear.
    SetAction(kAction_Pieing, now);
    const int side = TargetSide();
    if (!ChooseMembers(mStandPoint, mTargetPoint, side, 0) || mActorSlot < 0)
        return;
    if (AIOfficer* actor = Member(mActorSlot))
        actor->PieRoom(mTargetPoint, mStandPoint, side, now);
}

void TeamElement::InPositionStep(float now)
{
    // Repeated at each think so that members who drifted off are sent back. The opening stack is
    // exempt, because it has no door to be sent to.
    if (!mOpeningStack)
        MoveToDoor(mTargetCell, mTargetPoint, now);
    const door* d = DoorAt(mDoor);
    // The step goes further only when a charge sits on a door that is still closed; any other
    // stack just holds.
    if (!mPositioned || !d || !d->mSemtexPlaced.Get() || d->mState.Get() != door::kDoorState_Closed)
        return;
    if (!ChooseMembers(mStandPoint, mTargetPoint, 0, AIOfficer::kItemKind_Flashbang) || mBangSlot < 0)
        return;
    // A stack holds no room positions yet; without them the clear after the bang finds nothing.
    FindDoorPositions();
    StartBang(mTargetCell, mTargetPoint, now);
}

void TeamElement::StartClearing(float now, int side)
{
    // The action is left unchanged on these returns, so a think in Clear, Banging or Pieing tries
    // again later. A time set through SetClearTime holds the entry back until the clock is past
    // it.
    if (!mPositioned || !(now > mClearTime) || !mTargetPoint.IsValid() || !mStandPoint.IsValid())
        return;
    SetAction(kAction_Clearing, now);
    RankMembers(mTargetPoint, mStandPoint);
    SortRoles(0, 1);
    const int count = mMemberCount < kMaxMembers ? mMemberCount : kMaxMembers;
    for (int i = 0; i < count; ++i) {
        // Members are sent in the order of mRoles, not by slot, so the ranking above has to be
        // complete before the loop.
        const int slot = mRoles[i].mSlot;
        if (IsAvailable(slot))
            Member(slot)->StartClear(mTargetPoint, now, mIndex, side);
    }
    AssignRoles(mTargetPoint, now);
    // The stack is used up. Clearing the flag blocks a second start and keeps MoveToDoor from
    // treating the old stack as still standing.
    mPositioned = 0;
}

// --- What the members report.

bool TeamElement::NextClearSpot(const AIPoint& position, AIPoint* lookOut, const AIOfficer* officer,
                                AIPositionCandidate* spotOut)
{
    // Picks the next room position for one officer. Free candidates are filtered against what the
    // teammates are doing, scored by distance plus penalties, and the first of the ranked list is
    // handed out. False means nothing is left for him.
    const CubeCell* target = mTargetCell == kNoCell ? nullptr : CellAt(mTargetCell);
    if (!mTargetPoint.IsValid() || !target || !officer || !spotOut || !lookOut)
        return false;
    *spotOut = AIPositionCandidate{};
    lookOut->AssignClear(mTargetPoint);
    int partnerSlot = -1;
    // Only officers 9 and 11 are tied to a partner: 9 to slot 0, and 11 to slot 2, or to slot 0
    // when the element has two members or fewer. The others may take a spot at any distance.
    if (officer->mIndex == 9)
        partnerSlot = 0;
    else if (officer->mIndex == 11)
        partnerSlot = mMemberCount <= 2 ? 0 : 2;
    const AIOfficer* partner = partnerSlot >= 0 && IsAvailable(partnerSlot) ? Member(partnerSlot) : nullptr;
    if (partner == officer)
        partner = nullptr;
    const bool partnerClearing =
        partner && partner->mCommandState == kOfficerCmd_Clear && partner->mClearCandidate.mPoint.IsValid();
    // Squared once, to compare with squared distances: a follow range of 300 allows 600 between
    // the spots, or 360000 squared.
    const int64_t partnerRange2 = Sq(2 * int64_t(gAIParams.mMaxFollowRange));
    AIPositionList ranked(kListCapacity);
    bool tooFar = false;
    const int16_t positionCell = CellOf(position);
    // The free candidates in list order, as GetFreePosition hands them out one by one.
    for (int i = 0; i < target->mPositions.mCount; ++i) {
        const AIPositionCandidate& free = target->mPositions.mEntries[i];
        if (free.mUsed)
            continue;
        const AIPoint& p = free.mPoint;
        // An invalid point ends the scan, whereas a used one is merely skipped.
        if (!p.IsValid())
            break;
        const double rating = free.mRating;
        bool stopBusy = false;
        bool taken = false;
        for (int slot = 0; slot < mMemberCount && slot < kMaxMembers && !taken; ++slot) {
            const AIOfficer* other = IsAvailable(slot) ? Member(slot) : nullptr;
            if (!other || other == officer)
                continue;
            const AIPositionCandidate& dest = other->mClearCandidate;
            // Counts in whatever state the teammate is, so no second stop point is handed out
            // while one is held.
            if (IsStopRating(dest.mRating))
                stopBusy = true;
            // A spot is left to a teammate only if he is clearing and strictly nearer. If he is
            // 100 away and this officer 140, it is his; if he is 200 away, this officer may still
            // take it.
            if (SamePoint(dest.mPoint, p) && other->mCommandState == kOfficerCmd_Clear &&
                AILevelWeightedDistanceSq(other->mPosition, p) < Sq(IntRoot(AIDistanceSq(officer->mPosition, p))))
                taken = true;
        }
        if (taken)
            continue;
        // Remembered, because "too far from the partner" must be told apart from "nothing left"
        // once the loop is over.
        if (partnerClearing && AILevelWeightedDistanceSq(p, partner->mClearCandidate.mPoint) > partnerRange2) {
            tooFar = true;
            continue;
        }
        if (IsStopRating(rating) && stopBusy)
            continue;
        // Within the same cell the distance counts from the officer; from another cell he has to
        // come through the doorway, so it counts from the target point.
        const AIPoint& from = positionCell >= 0 && positionCell == CellOf(p) ? position : mTargetPoint;
        int64_t score = IntRoot(AILevelWeightedDistanceSq(from, p));
        const int side = p.SideOf(mStandPoint, mTargetPoint);
        // Applies only when both sides are known and opposite; a side of 0 on either part costs
        // nothing.
        if ((side < 0 && mSide > 0) || (side > 0 && mSide < 0))
            score += kWrongSidePenalty;
        if (IsStopRating(rating))
            score += kStopPointPenalty;
        AIPositionCandidate c;
        c.Set(p, p, rating, int32_t(score), 0);
        ranked.Insert(c);
    }
    const int8_t first = ranked.FirstUnused();
    if (first < 0) {
        // tooFar is set only while the partner is clearing toward a valid point, so the partner is
        // not null below. The officer then shares his partner's spot instead of stopping.
        if (!tooFar)
            return false;
        *spotOut = partner->mClearCandidate;
        return true;
    }
    *spotOut = ranked.mEntries[first];
    return true;
}

// Marks a spot as done. When it was the last one, a single member announces the room, and in a
// dead end he also drops a chemlight.
void TeamElement::ReportCleared(const AIPoint& point)
{
    CubeCell* target = mTargetCell == kNoCell ? nullptr : CellAt(mTargetCell);
    if (!target || !gAIEntity)
        return;
    target->TakePosition(point);
    if (target->mPositions.AllUsed()) {
        CubeCell* here = CellAt(CellOf(point));
        const int16_t standCell = CellOf(mStandPoint);
        if (!here || standCell < 0)
            return;
        AIPoint at = mTargetPoint;
        here->FlagRooms();
        const bool deadEnd = !here->HasOtherExit(standCell);
        // With no other way out the light goes to the stand point, on the near side of the
        // doorway, instead of into the room.
        if (deadEnd)
            at = mStandPoint;
        const float now = gAIEntity->mClock;
        for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
            AIOfficer* officer = IsAvailable(slot) ? Member(slot) : nullptr;
            // Busy speakers are passed over and the first free member does it all. If everyone is
            // busy there is neither line nor light, and mChemlightPlaced stays unset.
            if (!officer || SpeechBusy(officer->mSpeech, now))
                continue;
            if (deadEnd && !here->mChemlightPlaced) {
                officer->Chemlite(at, now, mIndex);
                // Kept on the cell, so a later report from it does not drop a second light.
                here->mChemlightPlaced = 1;
            }
            officer->Say(now, "CLEARED", 0, nullptr, nullptr);
            break;
        }
    }
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        AIOfficer* officer = IsAvailable(slot) ? Member(slot) : nullptr;
        if (officer && officer->mCommandState == kOfficerCmd_Clear && officer->mClearCandidate.mPoint.IsValid() &&
            !gAIEntity->mMap.IsPositionTaken(officer->mClearCandidate.mPoint))
            officer->mClearCandidate = AIPositionCandidate{};
    }
}

void TeamElement::ReportStackDone()
{
    // mPositioned doubles as the "already reported" mark: every member reports his arrival, but
    // only the one who completes the stack gets past this test.
    if (!AllInPosition() || mPositioned || !gAIEntity)
        return;
    const float now = gAIEntity->mClock;
    if (mAction == kAction_MoveToPosition && now > kStackLineDelay) {
        const char* line = IsStandPointOutside() ? "STK_EXT_DONE" : "STK_INT_DONE";
        for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot)
            if (IsAvailable(slot) && Member(slot)->Say(now, line, 0, nullptr, nullptr))
                break;
    }
    mPositioned = 1;
}

void TeamElement::OnMemberPosition(float now, const AIPoint& point)
{
    // An element that is clearing, or opening in order to clear, already has its own way into the
    // room and must not be restarted here.
    if (!point.IsValid() || mAction == kAction_Clear || mAction == kAction_Clearing ||
        mAction == kAction_OpenToClear || mAction == kAction_OpeningToClear)
        return;
    if (mTargetCell == kNoCell || CellOf(point) != int16_t(mTargetCell))
        return;
    const CubeCell* target = CellAt(mTargetCell);
    const cell* room = target && target->mRoomCount > 0 ? target->mRooms[0] : nullptr;
    // A member is standing in a target cell whose first room is not cleared yet, so the stack has
    // been overtaken: the points are taken anew and the clear begins without stacking.
    if (mStandPoint.IsValid() && CellOf(mTargetPoint) == int16_t(mTargetCell) && room && !room->mCleared.Get()) {
        SelectDoor(mTargetCell, point);
        FindDoorPositions();
        mPositioned = 1;
        StartClearing(now, mSide);
    }
    // A clear that did start has changed the action to Clearing, so this ends only a stack for
    // which none began.
    if (mAction == kAction_InPosition)
        SetAction(kAction_None, now);
}

// Answers whether the door may be opened as far as the flashbang is concerned. Every case without
// a usable thrower answers true, so a missing officer or item cannot hold up the opening.
bool TeamElement::IsBangReady(int startThrow)
{
    AIOfficer* bang = mBangSlot >= 0 ? Member(mBangSlot) : nullptr;
    if (!bang || !mBang)
        return true;
    Char* character = bang->mChar;
    if (!character)
        return true;
    CharInv& inventory = character->mInventory;
    if (mBangSlot == mActorSlot) {
        const CharItem* item = inventory.GetItem(bang->ItemInHand());
        if (item && strcasecmp(const_cast<CharItem*>(item)->GetName(), "flashbang") == 0)
            return inventory.GetState() == kItemState_Ready;
        const int index = inventory.FindItemIndex("flashbang");
        // None left to throw, so waiting would have no end.
        if (index < 0 || inventory.GetItemCount(index) <= 0)
            return true;
        // The switch to the flashbang takes time: false makes the caller ask again, and a later
        // call finds it in his hand and checks that it is ready.
        character->PostItemTrans("flashbang", nullptr);
        return false;
    }
    // A separate thrower counts as ready only when he has stopped walking and his item is ready.
    if (bang->mAction == AIArmedCharacter::kAction_Flashbang && !bang->mMovement.IsWalkingPath())
        return inventory.GetState() == kItemState_Ready;
    if (!startThrow)
        return false;
    // The answer is inverted: a throw that was taken up means "not ready yet", while one that was
    // not taken up answers true and holds nothing up.
    if (mStandPoint.IsValid() && mTargetPoint.IsValid() && bang->mAction != AIArmedCharacter::kAction_Flashbang)
        return !bang->ThrowFlashbang(mTargetPoint, 1, 1);
    return false;
}

bool TeamElement::IsStandPointOutside() const
{
    const CubeCell* stand = CellAt(CellOf(mStandPoint));
    // The first room stands for the whole cell. Without one the result is false, and
    // ReportStackDone uses the interior line.
    const cell* room = stand && stand->mRoomCount > 0 ? stand->mRooms[0] : nullptr;
    return room && room->mIsOutside.Get();
}

// --- The entry points by element index.

void TeamElement::OnMemberInPosition(int index)
{
    if (TeamElement* e = At(index))
        e->ReportStackDone();
}

void TeamElement::ContinueOpening(int index)
{
    // Runs on the AI entity's clock, since the caller passes no time; an index without an element
    // is ignored.
    if (TeamElement* e = At(index); e && gAIEntity)
        e->PrepareOpenDoor(gAIEntity->mClock);
}

void TeamElement::SetClearTime(int index, float time)
{
    if (TeamElement* e = At(index))
        e->mClearTime = time;
}

void TeamElement::OnSpotCleared(int index, const AIPoint& point)
{
    if (TeamElement* e = At(index))
        e->ReportCleared(point);
}

bool TeamElement::GetNextClearSpot(const AIPoint& position, AIPoint* lookOut, const AIOfficer* officer,
                                   AIPositionCandidate* spotOut, int index)
{
    // With no element for the index the answer is false and the outputs keep the caller's values.
    TeamElement* e = At(index);
    return e && e->NextClearSpot(position, lookOut, officer, spotOut);
}
