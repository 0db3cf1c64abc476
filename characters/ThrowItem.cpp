/*
 * A throw runs in two steps. Use stores the strength and starts the animation; Trigger, at the
 * release, takes the item out of the hand, lowers the count and turns the owner's aim into a
 * velocity. It then calls the virtual CreateThrown, which each item class forwards to the static
 * function for its template. Those functions need no item, so a thrown entity can be made without
 * one, and they share CreateFromTemplate for arming, placing and launching.
 */
#include "characters/ThrowItem.h"

#include <cmath>

#include "characters/Char.h"
#include "characters/HandItems.h"
#include "entities/Grenade.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"

CHAR_ITEM_RECORD(Flashbang, "Flashbang", 1120);
CHAR_ITEM_RECORD(CSGas, "CSGas", 1122);
CHAR_ITEM_RECORD(Chemlite, "Chemlite", 1121);

int ThrowItem::Use(int strength, const EntityHandleProperty*)
{
    if (GetCount() == 0)
        return 0;
    // Stored before the animation starts, because Trigger gets no strength of its own and reads
    // this one at the release.
    mStrength = strength;
    return mOwner && mOwner->PlayAnim(GetUseAnim(kUseHeight_Level)) ? 1 : 0;
}

void ThrowItem::Trigger()
{
    DebugTrace("%s: item trigger", GetName());
    Unlink();
    // Lowered before the owner test, so an item without an owner still loses one although nothing
    // is thrown.
    mCount = static_cast<int16_t>(mCount.Get() - 1);
    if (!mOwner)
        return;
    const Vector3 eye = mOwner->GetEyePosition();
    const float heading = mOwner->mAimHeading.Get();
    const float pitch = mOwner->mAimPitch.Get();
    const float speed = kAimSpeedPerStrength * static_cast<float>(mStrength);
    // Heading 0 points along +z, y is up, and a positive pitch aims downward, hence the minus
    // sign.
    Vector3 velocity{speed * std::cos(pitch) * std::sin(heading), -speed * std::sin(pitch),
                     speed * std::cos(pitch) * std::cos(heading)};
    // The lift is added whatever the pitch, so a level throw still rises first: strength 10 at
    // heading 0 and pitch 0 gives a velocity of (0, 20, 40).
    velocity.y += kLiftPerStrength * static_cast<float>(mStrength);
    CreateThrown(eye, velocity, mOwner);
}

void ThrowItem::UseDone() { SelectLastWeapon(mOwner); }

void ThrowItem::Link() { LinkInHand(*this); }

void ThrowItem::Unlink() { UnlinkFromHand(*this); }

void ThrowItem::ReloadLink() { ShowInHand(*this); }

int ThrowItem::FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    return FindTargetedUseTarget(heading, pitch, genericAnswer, flags, 0);
}

throwable* ThrowItem::CreateFromTemplate(const char* templateName, bool arm, const Vector3& position,
                                         const Vector3& velocity, Char* thrower)
{
    throwable* thrown = AsThrowable(CreateTemplateEntity(templateName, kTemplateFile, nullptr));
    if (!thrown)
        return nullptr;
    // The class test makes the cast to grenade valid. Chemlites come with arm false and skip this,
    // and a grenade that is no longer idle keeps its state.
    if (arm && thrown->IsKindOf("grenade")) {
        auto* held = static_cast<grenade*>(thrown);
        if (held->mState.Get() == grenade::kGrenade_Idle)
            held->mState = grenade::kGrenade_Armed;
    }
    // Launch is given no position, so the entity has to be in place before the call.
    thrown->mPos = position;
    EntityHandleProperty by;
    by.SetFromRecord(thrower);
    thrown->Launch(velocity, by);
    return thrown;
}

throwable* ThrowItem::CreateFlashbang(const Vector3& position, const Vector3& velocity, Char* thrower)
{
    return CreateFromTemplate("Flashbang", true, position, velocity, thrower);
}

throwable* ThrowItem::CreateCSGrenade(const Vector3& position, const Vector3& velocity, Char* thrower)
{
    return CreateFromTemplate("CSGrenade", true, position, velocity, thrower);
}

throwable* ThrowItem::CreateChemlite(const Vector3& position, const Vector3& velocity, Char* thrower)
{
    return CreateFromTemplate("Chemlite", false, position, velocity, thrower);
}

throwable* Flashbang::CreateThrown(const Vector3& position, const Vector3& velocity, Char* thrower)
{
    return CreateFlashbang(position, velocity, thrower);
}

// The item and its template have different names: a CSGas item throws a "CSGrenade".
throwable* CSGas::CreateThrown(const Vector3& position, const Vector3& velocity, Char* thrower)
{
    return CreateCSGrenade(position, velocity, thrower);
}

throwable* Chemlite::CreateThrown(const Vector3& position, const Vector3& velocity, Char* thrower)
{
    return CreateChemlite(position, velocity, thrower);
}
