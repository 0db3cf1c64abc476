/*
 * Runs timed work on a target and sends it a command when the work ends. Use checks the target,
 * then StartWork plays the animation and stores target, duration and start time. OnUseTime turns
 * elapsed time into mProgress and cancels through the inventory when the owner leaves or turns
 * away; UseDone or UseCanceled closes the work. Semtex reads progress 100 as a placed charge, so
 * its next Use blows the door kept in mBlowTarget, while Toolkit varies the duration with the
 * target.
 */
#include "characters/ItemTrigger.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/Char.h"
#include "characters/HandItems.h"
#include "entities/Door.h"
#include "entities/Trigger.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"

CHAR_ITEM_RECORD(Semtex, "Semtex", 1030);
CHAR_ITEM_RECORD(Toolkit, "Toolkit", 1031);

namespace {

constexpr uint8_t kProgress_Started = 1;
constexpr uint8_t kProgress_LastRunning = 99;
// The progress byte holds no more; a work timed far shorter than its animation stays here.
constexpr float kProgressCeiling = 255.0f;

door* AsClosedDoor(GameEntity* entity)
{
    // The casts below check nothing, so the kind test has to come first.
    if (!entity || !entity->IsKindOf("door"))
        return nullptr;
    auto* d = static_cast<door*>(static_cast<actor*>(entity));
    return d->mState.Get() == door::kDoorState_Closed ? d : nullptr;
}

bool HasTarget(const EntityHandleProperty* target) { return target && target->Get().mMagic != 0; }

}  // namespace

// --- ItemTrigger

ItemTrigger::ItemTrigger() : mProgress(kPropertyMode_ServerToClient) {}

const char* ItemTrigger::GetUseCommand() { return "trigger"; }

int ItemTrigger::CanUseOn(GameEntity*) { return 0; }

int ItemTrigger::CanReload() { return 1; }

int ItemTrigger::IsLinked() { return mLinked.Get(); }

int ItemTrigger::Use(int, const EntityHandleProperty* target)
{
    const uint8_t progress = mProgress.Get();
    if (!HasTarget(target) || (progress >= kProgress_Started && progress <= kProgress_LastRunning) ||
        GetCount() == 0 || !CanUseOn(target->ResolveServer()))
        return 0;
    return StartWork(target);
}

int ItemTrigger::StartWork(const EntityHandleProperty* target)
{
    const float seconds = GetUseTime(target);
    // Nothing is stored until PlayAnim succeeds, so a refused animation leaves the progress and
    // the target as they were.
    if (!mOwner || !mOwner->PlayAnim(GetUseAnim(UseHeight(target))))
        return 0;
    mUseTarget.Set(target->Get());
    mUseTime = seconds;
    mStartTime = GameApp::mGameTime;
    mProgress = kProgress_Started;
    return 1;
}

void ItemTrigger::OnUseTime()
{
    // Work without a duration has no percentage; returning here also keeps zero out of the
    // division.
    if (mUseTime <= 0.0f) {
        mProgress = 0;
        return;
    }
    // Capped because converting a float too large for a byte is undefined in C++.
    const float share = std::fmin((GameApp::mGameTime - mStartTime) / mUseTime * 100.0f, kProgressCeiling);
    const uint8_t p = share > 0.0f ? static_cast<uint8_t>(share) : 0;
    // Two values are moved aside, as 0 would read as idle and 100 as a placed charge. With a use
    // time of 2.5, 0.02 seconds give 0.8, cut to 0 and stored as 1; 2.5 seconds give 100, stored
    // as 99; 3 seconds give 120, stored unchanged, and the reach test below is then skipped.
    mProgress = p == 0 ? kProgress_Started : p == kProgress_Placed ? kProgress_LastRunning : p;
    if (mProgress.Get() < kProgress_Placed && !WorkTargetHolds() && mOwner)
        mOwner->mInventory.OnItemCanceled();
}

bool ItemTrigger::WorkTargetHolds() const
{
    const actor* target = AsActor(mUseTarget.ResolveServer());
    if (!target || !mOwner)
        return false;
    Vector3 ahead;
    target->mPos.Get().Sub(ahead, mOwner->mPos.Get());
    // The negated less-than makes a NaN distance fail too. A zero length means owner and target
    // share a position, which leaves no direction to test.
    if (!(ahead.Length() < kWorkReach) || ahead.Normalize() == 0.0f)
        return false;
    const float heading = mOwner->mAimHeading.Get();
    // Dot product with the heading in the x-z plane, positive when the target is less than 90
    // degrees to either side. At heading 0 the owner faces +z, so a target 50 ahead in z holds and
    // one 50 behind does not.
    return ahead.x * std::sin(heading) + ahead.z * std::cos(heading) > 0.0f;
}

void ItemTrigger::UseDone()
{
    mProgress = 0;
    mUseTime = 0.0f;
    const char* command = GetUseCommand();
    if (GameEntity* target = mUseTarget.ResolveServer()) {
        DebugTrace("Item trigger: sending %s to %s", command, target->GetName());
        char text[GameEntity::kMaxCommandChars + 1];
        std::snprintf(text, sizeof text, "%s", command);
        target->HandleMessage(kEntityMsg_Command, text, static_cast<int>(std::strlen(text)) + 1);
    } else {
        DebugTrace("Item trigger: (no entity set)");
    }
    ClearUseTarget();
    EndUpperAnim();
    SelectLastWeapon(mOwner);
}

void ItemTrigger::UseCanceled()
{
    mProgress = 0;
    mUseTime = 0.0f;
    ClearUseTarget();
    EndUpperAnim();
}

int ItemTrigger::GetUseProgress() { return mProgress.Get(); }

void ItemTrigger::EndUpperAnim()
{
    if (mOwner)
        mOwner->mBody.PostToUpper(0);
}

// --- Semtex

Semtex::Semtex() { sApplyTime = GetConfigFloat("C2ApplyTime", kDefaultApplyTime); }

const char* Semtex::GetUseCommand() { return "PlaceSemtex"; }

int Semtex::CanUseOn(GameEntity* entity)
{
    const door* d = AsClosedDoor(entity);
    return d && (d->mFlags.Get() & door::kFlag_NoSemtex) == 0 ? 1 : 0;
}

// UseDone clears mLinked through Unlink while the charge waits, so progress 100 has to count as
// linked too.
int Semtex::IsLinked() { return mLinked.Get() || mProgress.Get() == kProgress_Placed ? 1 : 0; }

int Semtex::Use(int strength, const EntityHandleProperty* target)
{
    if (mProgress.Get() != kProgress_Placed)
        return ItemTrigger::Use(strength, target);
    Blow();
    return 0;
}

void Semtex::Blow()
{
    if (GameEntity* d = mBlowTarget.ResolveServer()) {
        DebugTrace("Blowing semtex: sending BlowSemtex to %s", d->GetName());
        d->ExecuteCommandString("BlowSemtex", nullptr);
        SendGameEvent(GetGameEventId("UsedSemtex"), mOwner, nullptr);
    } else {
        DebugTrace("Blowing semtex: (entity not found)");
    }
    // Done with or without a door: the charge is spent even when the target no longer resolves,
    // and progress 0 makes the next Use start new work instead of blowing again.
    mBlowTarget.Set(EntityHandle{});
    mProgress = 0;
    mCount = static_cast<int16_t>(mCount.Get() - 1);
    SelectLastWeapon(mOwner);
}

void Semtex::UseDone()
{
    mUseTime = 0.0f;
    Unlink();
    if (GameEntity* d = mUseTarget.ResolveServer()) {
        char text[GameEntity::kMaxCommandChars + 1];
        const Vector3 at = mOwner ? mOwner->mPos.Get() : Vector3{};
        std::snprintf(text, sizeof text, "%s %.2f %.2f %.2f", GetUseCommand(), at.x, at.y, at.z);
        DebugTrace("Item trigger: sending %s to %s", text, d->GetName());
        d->ExecuteCommandString(text, nullptr);
    } else {
        DebugTrace("Item trigger: (no entity set)");
    }
    EndUpperAnim();
    // Progress 100 sends the next Use to Blow whatever target it is given, so the door has to be
    // remembered separately in mBlowTarget.
    mProgress = kProgress_Placed;
    mBlowTarget.Set(mUseTarget.Get());
}

void Semtex::Link() { LinkInHand(*this); }

void Semtex::Unlink() { UnlinkFromHand(*this); }

int Semtex::FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    return FindTargetedUseTarget(heading, pitch, genericAnswer, flags, 0);
}

float Semtex::GetUseTime(const EntityHandleProperty*) { return sApplyTime; }

// --- Toolkit

const char* Toolkit::GetUseCommand() { return "UseToolkit"; }

int Toolkit::CanUseOn(GameEntity* entity)
{
    if (AsClosedDoor(entity))
        return 1;
    const trigger* t = AsTrigger(entity);
    return t && t->CanUseToolkit(nullptr) ? 1 : 0;
}

int Toolkit::Use(int strength, const EntityHandleProperty* target)
{
    GameEntity* entity = target ? target->ResolveServer() : nullptr;
    if (!entity || mProgress.Get() != 0)
        return 0;
    if (entity->IsKindOf("door")) {
        if (!ItemTrigger::Use(strength, target))
            return 0;
        SendSound("PickLock", nullptr);
        return 1;
    }
    const trigger* t = AsTrigger(entity);
    if (!t || !t->CanUseToolkit(nullptr) || !ItemTrigger::Use(strength, target))
        return 0;
    mUseTime = sToolkitTime;
    return 1;
}

void Toolkit::Link()
{
    LinkInHand(*this);
    // Shared by all toolkits, so a new value reaches any work started later; work already running
    // keeps its mUseTime.
    sToolkitTime = GetConfigFloat("ToolkitTime", kDefaultToolkitTime);
}

void Toolkit::Unlink() { UnlinkFromHand(*this); }

int Toolkit::FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    return FindTargetedUseTarget(heading, pitch, genericAnswer, flags, 0);
}

float Toolkit::GetUseTime(const EntityHandleProperty* target)
{
    GameEntity* entity = target ? target->ResolveServer() : nullptr;
    if (entity && entity->IsKindOf("door")) {
        const auto* d = static_cast<door*>(static_cast<actor*>(entity));
        // With the default 5 seconds an unlocked door takes 0.5; among doors, only a closed and
        // locked one takes the full time.
        if (d->mState.Get() != door::kDoorState_Closed || !d->mLocked.Get())
            return sToolkitTime * kUnlockedDoorShare;
    }
    return sToolkitTime;
}
