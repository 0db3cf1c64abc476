/*
 * Keeps the bookkeeping of one officer group: its members, its current order and the lead point
 * that stands for its place. Think advances the order once per step, moving a finished walk on to
 * its follow-up action or handing over to the follow and door steps, then refreshes the lead
 * point. Changes of action here go through SetAction, which also keeps a half and the whole team
 * from holding live orders together. The static functions let officers reach an element by index
 * through the director's global pointer, and cope with that pointer being null.
 */
#include "ai/TeamElement.h"

#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "entities/Door.h"
#include "entities/Trigger.h"

void TeamElement::AssignOfficer(int slot, int memberIndex, int element)
{
    // Think and the member loops visit slots 0 to mMemberCount - 1, so indexes must be filled from
    // 0 without gaps: binding only 0 and 2 gives a count of 2, and slot 2 is not visited.
    if (memberIndex < 0 || memberIndex >= kMaxMembers)
        return;
    for (int8_t member : mMembers)
        if (member == slot)
            return;
    mMembers[memberIndex] = int8_t(slot);
    ++mMemberCount;
    if (!mLeadPoint.IsValid() && gAIEntity)
        mLeadPoint.AssignClear(gAIEntity->OfficerPosition(slot));
    if (mIndex == -1)
        mIndex = int8_t(element);
}

int TeamElement::SetAction(uint8_t action, float now)
{
    // The time restarts even when the same action is set again.
    mActionTime = now;
    if (action != kAction_None && gAIEntity) {
        TeamElement* elements = gAIEntity->mElements;
        // Ends the other element's order by writing its fields directly; an idle element keeps its
        // old time.
        auto end = [now](TeamElement& other) {
            if (other.mAction == kAction_None)
                return;
            other.mActionTime = now;
            other.mAction = kAction_None;
            other.mPositioned = 0;
        };
        // The element is recognised by its address in the director's array, not by mIndex, which
        // stays -1 until an officer is assigned. An order to red (0) ends the whole team's (2) but
        // leaves blue's (1) running.
        if (this == &elements[AI_Entity::kWholeElement]) {
            end(elements[0]);
            end(elements[1]);
        } else if (this == &elements[0] || this == &elements[1]) {
            end(elements[AI_Entity::kWholeElement]);
        }
    }
    if (action != mAction)
        mAction = action;
    return 1;
}

namespace {

}  // namespace

void TeamElement::Think(float now)
{
    if (mMemberCount <= 0)
        return;
    switch (mAction) {
    case kAction_MoveToClear:
    case kAction_Move:
    case kAction_MoveToOpen:
    case kAction_MoveToPosition:
        // This also holds when no member is available, so such an order moves on at once. From
        // Move To Clear (1) the action becomes Open To Clear (10), which the next Think passes to
        // ThinkDoorAction.
        if (AllInPosition()) {
            const uint8_t next = mAction == kAction_MoveToClear ? kAction_OpenToClear
                                 : mAction == kAction_Move      ? kAction_None
                                 : mAction == kAction_MoveToOpen ? kAction_Open
                                                                 : kAction_InPosition;
            SetAction(next, now);
        }
        break;
    case kAction_Follow: FollowThink(now); break;
    default: ThinkDoorAction(now); break;
    }
    RefreshLeadPoint();
}

void TeamElement::RefreshLeadPoint()
{
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        // Dead members are passed over, so the lead moves to the next living one; with none left
        // the old point stays.
        if (const AIOfficer* officer = Member(slot); officer && officer->IsAlive()) {
            mLeadPoint.Assign(officer->mPosition);
            return;
        }
    }
}


void TeamElement::ClearOrder()
{
    // These two resets come before the director check, so they happen even without one.
    mRemindArmed = 1;
    mBang = 0;
    if (!gAIEntity)
        return;
    if (CubeCell* here = gAIEntity->mMap.GetCell(gAIEntity->mMap.CellOfPoint(gAIEntity->GetPlayerPosition())))
        here->FlagRooms();
}

TeamElement* TeamElement::At(int index)
{
    return gAIEntity && index >= 0 && index <= AI_Entity::kWholeElement ? &gAIEntity->mElements[index] : nullptr;
}

namespace {

// A bad index stands for the whole element.
TeamElement* ElementOrWhole(int index)
{
    // Index 7 or -1 yields element 2; the result is null only without a director, which is why
    // callers may use gAIEntity once they hold an element.
    return gAIEntity ? TeamElement::At(TeamElement::At(index) ? index : AI_Entity::kWholeElement) : nullptr;
}

}  // namespace

AIPoint TeamElement::GetMemberSpot(const AIOfficer* officer, int index)
{
    const TeamElement* e = At(index);
    if (!e)
        return gAIEntity ? gAIEntity->GetPlayerPosition() : AIPoint();
    const int slot = e->SlotOf(officer);
    return slot >= 0 ? e->mSpots[slot].mPosition : e->mLeadPoint;
}

void TeamElement::RequestRefollow(int index)
{
    if (TeamElement* e = At(index))
        e->mRefollow = 1;
}

bool TeamElement::IsOtherMemberClearing(int index, const AIOfficer* officer)
{
    const TeamElement* e = At(index);
    if (!e)
        return false;
    for (int slot = 0; slot < e->mMemberCount && slot < kMaxMembers; ++slot) {
        const AIOfficer* other = e->Member(slot);
        // With a null officer any living member that is clearing counts.
        if (other && (!officer || other->mIndex != officer->mIndex) && other->IsAlive() && other->mCommandState == kOfficerCmd_Clear)
            return true;
    }
    return false;
}

int TeamElement::GetTargetCell(int index)
{
    const TeamElement* e = At(index);
    // kNoCell (65535) becomes -1, so a missing target and a bad index look the same to the caller.
    return e && e->mTargetCell != kNoCell ? int(e->mTargetCell) : -1;
}

door* TeamElement::GetDoor() const { return AsDoor(mDoor.ResolveServer()); }

GameEntity* TeamElement::GetTrigger() const { return AsTrigger(mDoor.ResolveServer()); }

void TeamElement::CancelAction(int index)
{
    if (TeamElement* e = ElementOrWhole(index))
        e->SetAction(kAction_None, gAIEntity->mClock);
}

void TeamElement::Report(int index, AICharacter* threat)
{
    if (TeamElement* e = ElementOrWhole(index))
        e->EngageThreat(threat, 1, 0);
}

void TeamElement::OnOfficerDown(int index, AICharacter* shooter, AIOfficer* officer)
{
    if (TeamElement* e = ElementOrWhole(index))
        e->ReportOfficerDown(shooter, officer);
}

void TeamElement::SwapSpots(int index, AIOfficer* a, AIOfficer* b, float now)
{
    // Unlike Report and CancelAction, a bad index is ignored here instead of falling back to the
    // whole team.
    if (TeamElement* e = At(index))
        e->SwapMemberSpots(a, b, now);
}

void TeamElement::OnMemberMoved(int index, float now, const AIPoint& point)
{
    if (TeamElement* e = At(index))
        e->OnMemberPosition(now, point);
}

int16_t TeamElement::GetOriginCell(int index)
{
    const TeamElement* e = At(index);
    return e ? e->mOriginCell : int16_t(-1);
}

uint8_t TeamElement::GetAction(int index)
{
    const TeamElement* e = At(index);
    return e ? e->mAction : kAction_None;
}
