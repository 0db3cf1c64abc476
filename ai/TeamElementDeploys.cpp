// The element's deploys of its items, cuffing and disarming.

#include "ai/TeamElement.h"

#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "entities/Actor.h"
#include "objects/EntityHandle.h"

namespace {

// The item kinds of the member choice that CanUseItemKind answers true for every officer.
constexpr int kKind_Toolkit = 1;
constexpr int kKind_Chemlite = 2;
constexpr int kKind_Handcuffs = 8;

// The door's origin in AI units; no point when the handle is stale.
AIPoint DoorPoint(const EntityHandle& door)
{
    // Left at its default when the handle gives no actor; the IsValid check in StartDeploy then
    // ends the deploy before anyone is chosen.
    AIPoint p;
    if (const actor* a = AsActor(door.ResolveServer())) {
        const Vector3 at = a->mPos.Get();
        p.FromWorld(at.x, at.y, at.z);
    }
    return p;
}

}  // namespace

// Returns the member who is to use the item, or null when nobody can. The cover exits, the new
// action and the halt come first and stay in force even when null is returned, so callers only
// have to add the item's own command.
AIOfficer* TeamElement::StartDeploy(uint8_t action, const AIPoint& from, const AIPoint& to, int kind,
                                    const char* missingLine, float now)
{
    StartCoverExits(now);
    SetAction(action, now);
    HaltMembers(now);
    if (!from.IsValid())
        return nullptr;
    // A successful choice leaves its result in mActorSlot. Member may still give null, so each
    // caller tests the pointer before it gives the order.
    if (ChooseMembers(from, to, 0, kind))
        return Member(mActorSlot);
    // Chosen again with kind 0, so that somebody can say the missing line. He is not returned,
    // because the caller would then order him to use an item he was not picked for.
    if (ChooseMembers(from, to, 0, 0))
        if (AIOfficer* nearest = Member(mActorSlot))
            nearest->Say(now, missingLine, 0, nullptr, nullptr);
    return nullptr;
}

void TeamElement::DeployFlashbang(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    if (AIOfficer* actor = StartDeploy(kAction_Flashbang, point, point, AIOfficer::kItemKind_Flashbang,
                                       "DEPLOY_NO_BANG", now))
        actor->UseFlashbang(point, now, mIndex);
}

void TeamElement::DeployGas(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    if (AIOfficer* actor = StartDeploy(kAction_Gas, point, point, AIOfficer::kItemKind_CSGas, "DEPLOY_NO_GAS", now))
        actor->UseGas(point, now, mIndex);
}

void TeamElement::DeployChemlite(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    if (AIOfficer* actor = StartDeploy(kAction_Chemlite, point, point, kKind_Chemlite,
                                       "DEPLOY_NO_CHEM", now))
        actor->Chemlite(point, now, mIndex);
}

void TeamElement::DeployC2(const EntityHandle& door, float now)
{
    // Stored before the choice, so the element refers to this door even when no one carries the
    // charge.
    mDoor = door;
    if (AIOfficer* actor =
            StartDeploy(kAction_C2, DoorPoint(door), AIPoint(), AIOfficer::kItemKind_Semtex, "DEPLOY_NO_C2", now))
        actor->PlaceC2(door, now, mIndex);
}

void TeamElement::Deploy1oz(const EntityHandle& door, float now)
{
    mDoor = door;
    if (AIOfficer* actor = StartDeploy(kAction_1oz, DoorPoint(door), AIPoint(), AIOfficer::kItemKind_Breaching,
                                       "DEPLOY_NO_1OZ", now))
        actor->Breach(door, now, mIndex);
}

void TeamElement::StartHandcuff(AICharacter* character, float now)
{
    // Unlike the other starts here, this one neither halts the members nor starts the cover exits;
    // the others keep their orders.
    SetAction(kAction_Handcuff, now);
    // Set before the null test, so a null character also clears the previous threat.
    mCoverThreat = character;
    // A target without a record: nobody is sent.
    if (!character)
        return;
    if (ChooseMembers(character->mPosition, character->mPosition, 0, kKind_Handcuffs))
        if (AIOfficer* actor = Member(mActorSlot))
            actor->Handcuff(character, now, mIndex);
}

void TeamElement::StartDisarm(const EntityHandle& device, const AIPoint& point, float now)
{
    StartCoverExits(now);
    SetAction(kAction_Disarm, now);
    HaltMembers(now);
    mDoor = device;
    mTargetPoint.AssignClear(point);
    // No second choice follows as in StartDeploy: when this one fails, nobody moves or speaks and
    // the action stays kAction_Disarm.
    if (ChooseMembers(point, point, 0, kKind_Toolkit))
        if (AIOfficer* actor = Member(mActorSlot))
            actor->Disarm(device, point, now, mIndex);
}
