/*
 * Keeps track of an element's members: which officer record fills a slot, how the members rank,
 * and who acts and who throws the flashbang. Slots are resolved through Member and IsAvailable, so
 * an empty or dead slot is skipped. AssignRoles ranks the members into mRoles, sorts them and
 * copies each one's place back to mSpots. ChooseMembers and ChooseDoorMembers leave their choice
 * in mActorSlot and mBangSlot, then CheckBangHandOver tests whether the thrower can reach
 * mStandPoint, which has to be set beforehand. If it can't, the actor takes over the throw.
 */
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/AINavigator.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "characters/CharItem.h"
#include "entities/Door.h"

namespace {

int32_t IntRoot(int64_t squared)
{
    if (squared <= 0)
        return 0;
    // A double holds 53 significant bits, so the root of a large square may come out one off. The
    // two loops settle it on the largest r with r * r <= squared: 120 gives 10 and 121 gives 11.
    int64_t r = int64_t(std::sqrt(double(squared)));
    while (r * r > squared)
        --r;
    while ((r + 1) * (r + 1) <= squared)
        ++r;
    return int32_t(r);
}

// The first best of every choice; each is compared as the square of its integer root.
constexpr int64_t kNoBest = 256447233;

bool Beats(int64_t score, int64_t best)
{
    // Rounding the best down means a win needs a smaller whole root, so near ties stay with the
    // earlier slot: against 110 the root is 10, so 105 loses and 99 wins. From kNoBest the root is
    // 16013, so a score of 16013 squared or more never wins.
    const int64_t root = IntRoot(best);
    return score < root * root;
}

// A result of 0 with a non-null item means the officer has the item at a count of zero.
// CheckBangHandOver needs that difference, since it raises the count of an existing item and
// creates none.
int FlashbangCount(AIOfficer& officer, CharItem** itemOut)
{
    *itemOut = nullptr;
    if (!officer.mChar)
        return 0;
    CharInv& inventory = officer.mChar->mInventory;
    const int index = inventory.FindItemIndex("Flashbang");
    *itemOut = index >= 0 ? inventory.GetItem(index) : nullptr;
    return *itemOut ? int((*itemOut)->GetCount()) : 0;
}

bool InDoorState(uint8_t state)
{
    // AllInPosition waits on a live member in a state that is not listed here, so a new door
    // command that counts as ready must be added.
    switch (state) {
    case kOfficerCmd_InPosition:
    case kOfficerCmd_OpeningDoor:
    case kOfficerCmd_MovingToOpen:
    case kOfficerCmd_PieRoom1:
    case kOfficerCmd_PieRoom2:
    case kOfficerCmd_PieRoom3:
    case kOfficerCmd_BangRoom: return true;
    default: return false;
    }
}

}  // namespace

const char* TeamElement::ActionName(uint8_t action, char (&buffer)[16])
{
    // Indexed by the action's value, so the order must follow the action constants; 0 to 18 have
    // names.
    static const char* const kNames[] = {
        "None",         "Move To Clear",    "Clear",       "Clearing", "Follow",   "Move",
        "Move To Open", "Move To Cover",    "Open",        "Opening",  "Open To Clear",
        "Opening To Clear", "Cover Exits",  "Looking",     "Banging",  "In Position",
        "Move to Position", "Pieing",       "Moving to Pie",
    };
    if (action < std::size(kNames))
        return kNames[action];
    // The longest text, "Unknown 255", takes 12 bytes with its terminator and fits the 16.
    std::snprintf(buffer, sizeof buffer, "Unknown %d", int(action));
    return buffer;
}

const char* TeamElement::GetActionName() const
{
    // Shared by every element, so the text of an unknown action lasts only until the next unknown
    // one is named.
    static char buffer[16];
    return ActionName(mAction, buffer);
}

// A slot stores an index into gAIEntity->mOfficers, checked here against both the member count and
// the record range. The officer returned may be dead; IsAvailable adds that test.
AIOfficer* TeamElement::Member(int slot) const
{
    if (!gAIEntity || slot < 0 || slot >= mMemberCount || slot >= kMaxMembers)
        return nullptr;
    const int record = mMembers[slot];
    return record >= 0 && record < AI_Entity::kMaxOfficers ? &gAIEntity->mOfficers[record] : nullptr;
}

bool TeamElement::IsAvailable(int slot) const
{
    // A true result promises that Member(slot) is not null, which the loops rely on when they
    // dereference it unchecked.
    const AIOfficer* officer = Member(slot);
    return officer && AI_Entity::IsLive(*officer);
}

void TeamElement::RankMembers(const AIPoint& reference, const AIPoint& heading)
{
    // Entry k starts as slot k again, which discards the order of an earlier sort, so SortRoles
    // has to run after this.
    for (int k = 0; k < kMaxMembers; ++k) {
        TeamRoleEntry& entry = mRoles[k];
        entry.mSlot = uint8_t(k);
        entry.mClearing = 0;
        AIOfficer* officer = IsAvailable(k) ? Member(k) : nullptr;
        if (!officer) {
            // Large enough to put an empty slot behind the live members wherever distance decides.
            entry.mDistance = 9999999;
            entry.mGoalDistance = 0;
            continue;
        }
        int32_t distance = IntRoot(AILevelWeightedDistanceSq(officer->mPosition, reference));
        // A member on the negative side of the line from heading to reference counts as nearer by
        // the proximity.
        if (officer->mPosition.SideOf(heading, reference) < 0)
            distance -= int32_t(gAIParams.mCharacterProximity);
        entry.mDistance = distance;
        const AIPoint& goal = officer->mMovement.mNavigator.mGoal;
        if (goal.IsValid())
            entry.mGoalDistance = IntRoot(AILevelWeightedDistanceSq(officer->mPosition, goal));
        entry.mClearing = officer->GetGoalFlag() ? 1 : 0;
    }
}

void TeamElement::SortRoles(int mode, int sub)
{
    // True when a stands before b but belongs after it. Mode 0 puts the nearest first and breaks
    // ties by the longer way to the goal (sub 1) or by clearing. Other modes put clearing members
    // first, then the nearest (sub 0) or the one with the longest way to its goal. Equal entries
    // answer false, so they are not exchanged.
    auto swapWanted = [mode, sub](const TeamRoleEntry& a, const TeamRoleEntry& b) {
        if (mode == 0) {
            if (a.mDistance != b.mDistance)
                return a.mDistance > b.mDistance;
            return sub == 1 ? a.mGoalDistance < b.mGoalDistance : (!a.mClearing && b.mClearing);
        }
        if (a.mClearing != b.mClearing)
            return !a.mClearing && b.mClearing;
        return sub == 0 ? a.mDistance > b.mDistance : a.mGoalDistance < b.mGoalDistance;
    };
    const int count = mMemberCount < kMaxMembers ? mMemberCount : kMaxMembers;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (swapWanted(mRoles[i], mRoles[j]))
                std::swap(mRoles[i], mRoles[j]);
}

void TeamElement::AssignRoles(const AIPoint& point, float)
{
    // Reset before the early returns, so a point outside the map leaves role 0 and side 0 here
    // while the officers keep their old stack order.
    for (TeamMemberSpot& spot : mSpots) {
        spot.mRole = 0;
        spot.mSide = 0;
    }
    if (!gAIEntity)
        return;
    const CubeCell* cell = gAIEntity->mMap.GetCell(gAIEntity->mMap.CellOfPoint(point));
    if (!cell)
        return;
    RankMembers(point, point);
    // The cell's usable count picks the order: from 75 up distance leads, from 30 to 74 clearing
    // members lead and then the nearest, and below 30 clearing members lead and then those
    // farthest from their goal.
    if (cell->mUsableCount >= 75)
        SortRoles(0, 2);
    else if (cell->mUsableCount >= 30)
        SortRoles(2, 0);
    else
        SortRoles(2, 1);
    const int count = mMemberCount < kMaxMembers ? mMemberCount : kMaxMembers;
    // Turns the sorted list round, from place-to-slot into slot-to-place: with slots 2, 0, 1 in
    // mRoles, slot 0 gets role 1, slot 1 gets role 2 and slot 2 gets role 0.
    for (int i = 0; i < count; ++i) {
        int role = 0;
        while (role < kMaxMembers && mRoles[role].mSlot != i)
            ++role;
        if (role == kMaxMembers)
            break;
        mSpots[i].mRole = int8_t(role);
    }
    for (int i = 0; i < count; ++i) {
        if (!IsAvailable(i))
            continue;
        AIOfficer* officer = Member(i);
        officer->mStackOrder = uint8_t(mSpots[i].mRole);
        officer->SetSidePreference(mSpots[i].mSide);
    }
}

bool TeamElement::AllInPosition() const
{
    // Dead and empty slots do not hold the element up, so an element with nobody left counts as in
    // position.
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot)
        if (IsAvailable(slot) && !InDoorState(Member(slot)->mCommandState))
            return false;
    return true;
}

void TeamElement::HaltMembers(float now)
{
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (!IsAvailable(slot))
            continue;
        AIOfficer& officer = *Member(slot);
        // Copied by value, as GetLookPoint points at the officer's own data and SetMoveTo is about
        // to change that officer. Ordering it to where it stands is what stops it.
        const AIPoint pending = *officer.GetLookPoint();
        const AIPoint here = officer.mPosition;
        officer.SetMoveTo(here, now, mIndex, &pending, AIPoint(), AIPoint(), 0, 0, nullptr);
        officer.mInPosition = 0;
        officer.Reset();
    }
}

int TeamElement::SlotOf(const AIOfficer* officer) const
{
    if (!officer)
        return -1;
    // Compares record indices, not pointers, and does not ask whether the member is alive.
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot)
        if (Member(slot) && mMembers[slot] == officer->mIndex)
            return slot;
    return -1;
}

namespace {

// Where a member counts from for a choice measured against `from`: its spot while it holds it
// in "In Position" and the spot is no farther away, else its own position.
AIPoint ChoicePosition(const AIOfficer& officer, const TeamMemberSpot& spot, const AIPoint& from)
{
    if (officer.mCommandState == kOfficerCmd_InPosition && spot.mPosition.IsValid()) {
        // The root is rounded down, so the spot must lie within the whole-unit distance: with the
        // officer at a squared 110 the limit is 100, and a spot at 105 is not used.
        const int32_t own = IntRoot(AIDistanceSq(officer.mPosition, from));
        if (AIDistanceSq(spot.mPosition, from) <= int64_t(own) * own)
            return spot.mPosition;
    }
    return officer.mPosition;
}

}  // namespace

// One pass finds the nearest member able to use the item kind as actor and the two nearest able to
// use a flashbang. On false, mActorSlot is -1 but mBangSlot may still name a member.
bool TeamElement::ChooseMembers(const AIPoint& from, const AIPoint& to, int side, int kind)
{
    mActorSlot = mBangSlot = -1;
    int8_t second = -1;
    int64_t actorBest = kNoBest, bangBest = kNoBest, secondBest = kNoBest;
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (!IsAvailable(slot))
            continue;
        AIOfficer& officer = *Member(slot);
        const AIPoint at = ChoicePosition(officer, mSpots[slot], from);
        int64_t score = AILevelWeightedDistanceSq(at, from);
        const int s = at.SideOf(from, to);
        // Being on the side not asked for costs 100 units, added to the root and not the square: a
        // score of 400 is 20 units and becomes 120 squared, 14400. Side 0 costs nobody anything.
        if ((s < 0 && side >= 1) || (s >= 1 && side < 0)) {
            const int64_t root = IntRoot(score) + 100;
            score = root * root;
        }
        if (Beats(score, actorBest) && officer.CanUseItemKind(kind)) {
            mActorSlot = int8_t(slot);
            actorBest = score;
        }
        if (!officer.CanUseItemKind(AIOfficer::kItemKind_Flashbang))
            continue;
        // The former best moves down to second, which keeps a runner-up at hand in case the best
        // thrower is also the actor.
        if (Beats(score, bangBest)) {
            second = mBangSlot;
            secondBest = bangBest;
            mBangSlot = int8_t(slot);
            bangBest = score;
        } else if (Beats(score, secondBest)) {
            second = int8_t(slot);
            secondBest = score;
        }
    }
    if (mActorSlot < 0)
        return false;
    // With no runner-up the same member does both jobs.
    if (mBangSlot == mActorSlot && second >= 0)
        mBangSlot = second;
    if (mActorSlot != mBangSlot)
        CheckBangHandOver();
    return true;
}

void TeamElement::ChooseDoorMembers(door* d, int kind)
{
    mActorSlot = -1;
    // Provisional values: a thrower found below replaces mBangSlot, and the fallback to
    // ChooseMembers resets both slots.
    mBangSlot = int8_t(gAIEntity && gAIEntity->mAlarm ? 1 : -1);
    if (mMemberCount == 1) {
        mActorSlot = mBangSlot = 0;
        return;
    }
    if (d) {
        AIPoint doorPoint;
        const Vector3 at = d->mPos.Get();
        doorPoint.FromWorld(at.x, at.y, at.z);
        const Vector3 lead = mLeadPoint.ToWorldPoint();
        Vector3 across = at;
        const bool onSwingSide = d->GetSide(lead, &across) == 1;
        AIPoint acrossPoint;
        acrossPoint.FromWorld(across.x, across.y, across.z);
        // The opening direction flips the sign of SideOf, so one test of s serves doors that open
        // either way.
        const int sign = d->GetOpenDirection(lead) == 2 ? -1 : 1;
        int64_t openerBest = kNoBest, bangBest = kNoBest;
        for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
            if (!IsAvailable(slot))
                continue;
            AIOfficer& officer = *Member(slot);
            const AIPoint p = ChoicePosition(officer, mSpots[slot], doorPoint);
            const int64_t score = AILevelWeightedDistanceSq(p, doorPoint);
            const int s = sign * p.SideOf(doorPoint, acrossPoint);
            // Members on the opener's side compete for the door and are not asked for the item
            // kind. The others, including one exactly on the line where s is 0, compete for the
            // throw and must be able to use it.
            const bool opener = (!onSwingSide && s < 0) || (onSwingSide && s > 0);
            if (opener) {
                if (Beats(score, openerBest)) {
                    mActorSlot = int8_t(slot);
                    openerBest = score;
                }
            } else if (Beats(score, bangBest) && officer.CanUseItemKind(kind)) {
                mBangSlot = int8_t(slot);
                bangBest = score;
            }
        }
    }
    // Reached without a door, or with nobody on the opener's side; distance to the stand point
    // then decides.
    if (mActorSlot < 0) {
        ChooseMembers(mStandPoint, mTargetPoint, 0, kind);
        return;
    }
    if (mActorSlot != mBangSlot)
        CheckBangHandOver();
}

namespace {

// The hand-over's search: run to its end, so one navigator serves every element.
AINavigator& HandOverSearch()
{
    static AINavigator navigator;
    return navigator;
}

AIPositionList& HandOverAvoid()
{
    static AIPositionList list(1);
    return list;
}

// The search's pricing of a position to avoid: twice 12 units, as a threat.
constexpr int32_t kAvoidScore = 2 * 12;
// More steps than any search of the map's size takes; a search that runs on past them fails.
constexpr int kMaxSearchSteps = 100000;

bool PathExists(const AIPoint& from, const AIPoint& to, const AIPoint& avoid)
{
    AIPositionList& list = HandOverAvoid();
    list.mCount = 0;
    if (avoid.IsValid()) {
        AIPositionCandidate candidate;
        candidate.Set(avoid, avoid, 0.0, kAvoidScore, 0);
        list.Insert(candidate);
    }
    AINavigator& search = HandOverSearch();
    search.Clear();
    if (!search.FindPath(from, to, AIPoint(), AIPoint(), &list, 0))
        return false;
    // Runs the whole search within this call. The step limit bounds the time spent, and a search
    // cut off by it is still in a search mode and so counts as no path.
    for (int step = 0; step < kMaxSearchSteps && search.mMode >= AINavigator::kMode_SearchStart; ++step)
        if (!search.Step())
            break;
    // Read before Clear, which resets the shared navigator for the next caller.
    const bool found = search.mMode >= AINavigator::kMode_WalkStart && search.mMode <= AINavigator::kMode_WalkGoal;
    search.Clear();
    return found;
}

}  // namespace

void TeamElement::CheckBangHandOver()
{
    AIOfficer* actor = mActorSlot >= 0 ? Member(mActorSlot) : nullptr;
    AIOfficer* bang = mBangSlot >= 0 ? Member(mBangSlot) : nullptr;
    if (!actor || !bang || !mStandPoint.IsValid())
        return;
    // The thrower keeps the job if it can reach the stand point, with the actor's goal as the
    // position to avoid.
    if (PathExists(bang->mPosition, mStandPoint, actor->mMovement.mNavigator.mGoal))
        return;
    CharItem* bangItem = nullptr;
    CharItem* actorItem = nullptr;
    // FlashbangCount fills actorItem, so the null test must come last. Counts of 3 and 0 become 2
    // and 1. Both mChar pointers are set here, as a count or an item cannot come from an officer
    // without one.
    if (FlashbangCount(*bang, &bangItem) > 0 && FlashbangCount(*actor, &actorItem) <= 0 && actorItem) {
        actorItem->SetCount(1);
        bangItem->SetCount(bangItem->GetCount() - 1);
        EntityHandleProperty target;
        target.SetFromRecord(actor->mChar);
        bang->mChar->PostGenericUse(0, &target, nullptr);
    }
    // Done even when no flashbang changed hands.
    mBangSlot = mActorSlot;
}
