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

TeamElement* TeamElement::At(int index)
{
    return gAIEntity && index >= 0 && index <= AI_Entity::kWholeElement ? &gAIEntity->mElements[index] : nullptr;
}

namespace {

// A bad index stands for the whole element.
TeamElement* ElementOrWhole(int index)
{
    return gAIEntity ? TeamElement::At(TeamElement::At(index) ? index : AI_Entity::kWholeElement) : nullptr;
}

}  // namespace

AIPoint TeamElement::GetMemberSpot(const AIOfficer*, int index)
{
    if (const TeamElement* e = At(index))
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
    if (!At(index) || !a || !b)
        return;
    const AIPoint home = a->mHome;
    a->mHome.AssignClear(b->mHome);
    b->mHome.AssignClear(home);
}

void TeamElement::OnMemberMoved(int, float, const AIPoint&) {}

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
