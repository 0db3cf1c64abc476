#include "ai/TeamElement.h"

#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"

void TeamElement::AssignOfficer(int slot, int memberIndex, int element)
{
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

int TeamElement::StartPosition(uint16_t cell, const AIPoint& point, float now)
{
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    SetAction(mSearchPosition ? kAction_MoveToPosition : kAction_InPosition, now);
    return mAction == kAction_MoveToPosition ? 1 : 0;
}

int TeamElement::SetAction(uint8_t action, float now)
{
    mActionTime = now;
    if (action != kAction_None && gAIEntity) {
        TeamElement* elements = gAIEntity->mElements;
        auto end = [now](TeamElement& other) {
            if (other.mAction == kAction_None)
                return;
            other.mActionTime = now;
            other.mAction = kAction_None;
            other.mPositioned = 0;
        };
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

void TeamElement::StartOpenToClear(uint16_t cell, const AIPoint& point, float now, int bang)
{
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    mBang = uint8_t(bang ? 1 : 0);
    SetAction(kAction_MoveToClear, now);
}

void TeamElement::Think(float)
{
    if (mMemberCount <= 0)
        return;
    RefreshLeadPoint();
}

void TeamElement::RefreshLeadPoint()
{
    for (int slot = 0; slot < mMemberCount && slot < kMaxMembers; ++slot) {
        if (const AIOfficer* officer = Member(slot); officer && officer->IsAlive()) {
            mLeadPoint.Assign(officer->mPosition);
            return;
        }
    }
}

void TeamElement::Report(int, AICharacter*) {}

void TeamElement::ClearOrder()
{
    mRemindArmed = 1;
    mBang = 0;
    if (!gAIEntity)
        return;
    if (CubeCell* here = gAIEntity->mMap.GetCell(gAIEntity->mMap.CellOfPoint(gAIEntity->GetPlayerPosition())))
        here->FlagRooms();
}

void TeamElement::StartClear(uint16_t cell, const AIPoint& point, float now, int bang, int side)
{
    mSide = int8_t(side);
    mBang = uint8_t(bang ? 1 : 0);
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    SetAction(kAction_MoveToClear, now);
}

void TeamElement::StartOpen(uint16_t cell, const AIPoint& point, float now)
{
    mSide = 0;
    mBang = 0;
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    SetAction(kAction_MoveToOpen, now);
}

void TeamElement::StartOptiwand(uint16_t cell, const AIPoint& point, float now)
{
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    SetAction(kAction_OptiwandPositioning, now);
}

void TeamElement::FallIn(float now, int, int) { SetAction(kAction_Follow, now); }

void TeamElement::StartMove(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Move, now);
}

void TeamElement::StartMoveToCover(const AIPoint& point, AICharacter* threat, float now)
{
    mCoverPoint.AssignClear(point);
    mCoverThreat = threat;
    SetAction(kAction_MoveToCover, now);
}

void TeamElement::StartCoverExits(float now)
{
    mRemindArmed = 1;
    mBang = 0;
    SetAction(kAction_CoverExits, now);
}

void TeamElement::DeployFlashbang(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Flashbang, now);
}

void TeamElement::DeployGas(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Gas, now);
}

void TeamElement::DeployChemlite(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Chemlite, now);
}

void TeamElement::DeployC2(const EntityHandle& door, float now)
{
    mDoor = door;
    SetAction(kAction_C2, now);
}

void TeamElement::Deploy1oz(const EntityHandle& door, float now)
{
    mDoor = door;
    SetAction(kAction_1oz, now);
}

void TeamElement::StartHandcuff(AICharacter* character, float now)
{
    mCoverThreat = character;
    SetAction(kAction_Handcuff, now);
}

void TeamElement::StartDisarm(const EntityHandle& device, const AIPoint& point, float now)
{
    mDoor = device;
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Disarm, now);
}

namespace {

TeamElement* ElementAt(int index)
{
    return gAIEntity && index >= 0 && index <= AI_Entity::kWholeElement ? &gAIEntity->mElements[index] : nullptr;
}

// A bad index stands for the whole element.
TeamElement* ElementOrWhole(int index)
{
    return gAIEntity ? ElementAt(ElementAt(index) ? index : AI_Entity::kWholeElement) : nullptr;
}

}  // namespace

void TeamElement::OnMemberInPosition(int) {}

void TeamElement::ContinueOpening(int) {}

AIPoint TeamElement::GetMemberSpot(const AIOfficer*, int index)
{
    if (const TeamElement* e = ElementAt(index))
        return e->mLeadPoint;
    return gAIEntity ? gAIEntity->GetPlayerPosition() : AIPoint();
}

void TeamElement::CancelAction(int index)
{
    if (TeamElement* e = ElementOrWhole(index))
        e->SetAction(kAction_None, gAIEntity->mClock);
}

void TeamElement::OnOfficerDown(int, AICharacter*, AIOfficer*) {}

void TeamElement::SwapSpots(int index, AIOfficer* a, AIOfficer* b, float)
{
    if (!ElementAt(index) || !a || !b)
        return;
    const AIPoint home = a->mHome;
    a->mHome.AssignClear(b->mHome);
    b->mHome.AssignClear(home);
}

void TeamElement::OnMemberMoved(int, float, const AIPoint&) {}

int16_t TeamElement::GetOriginCell(int index)
{
    const TeamElement* e = ElementAt(index);
    return e ? e->mOriginCell : int16_t(-1);
}

uint8_t TeamElement::GetAction(int index)
{
    const TeamElement* e = ElementAt(index);
    return e ? e->mAction : kAction_None;
}

void TeamElement::SetClearTime(int index, float time)
{
    if (TeamElement* e = ElementAt(index))
        e->mClearTime = time;
}

bool TeamElement::IsBangReady(int) { return true; }

bool TeamElement::IsStandPointOutside() const { return false; }
