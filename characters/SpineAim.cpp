/*
 * Keeps three spine angles, twist, lean and recoil, and poses one skin bone with them.
 * ServerUpdate advances just the twist and answers a waiting notice when it arrives; Update
 * advances all three and writes the pose. Both go through Twist, so the two sides follow the same
 * limit and rate. The bone number has to be found by Spawn or CreateSceneObjects before a pose can
 * reach the right bone.
 */
#include "characters/SpineAim.h"

#include <algorithm>
#include <cmath>

#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharTurn.h"
#include "engine/MathUtils.h"
#include "game/GameServices.h"

SpineAim::SpineAim(CharBody* body, Char* owner) : BodyController(body, owner)
{
    // Starts at kLean_None, unchanged.
    mLeanSide.Register(kPropertyMode_ServerToClient, 0);
}

void SpineAim::FindSpineBone()
{
    if (mChar)
        mSpineBone = mChar->mSkins[0].FindBone(kSpineBone);
}

void SpineAim::Spawn() { FindSpineBone(); }
void SpineAim::CreateSceneObjects() { FindSpineBone(); }

int SpineAim::Twist(float aimHeading, float dt)
{
    // Wrapped before clamping, so headings on both sides of north take the short way: body 350 and
    // aim 10 degrees give -20, where the raw 340 would be clamped to +50.
    const float target = std::clamp(WrapHalfTurn(mChar->mCharHeading.Get() - aimHeading), -kTwistLimit, kTwistLimit);
    return TurnAngleToward(mTwist, target, kTwistRate, dt);
}

void SpineAim::ServerUpdate(float dt)
{
    if (!mChar)
        return;
    // Twist stands first in the condition because it has to advance on ticks without a waiting
    // notice too.
    if (Twist(mChar->mAimHeading.Get(), dt) && mNotify.mTarget.mMagic) {
        AddTimedEntityPair(&mNotify, 0, 0.0f);
        // Cleared after the answer, so one notice is answered once.
        mNotify.Assign(nullptr);
    }
}

void SpineAim::Update(float dt)
{
    if (!mChar)
        return;
    const bool aiming = mBody && mBody->IsAimAllowed();
    Twist(aiming ? mChar->mAimHeading.Get() : mChar->mCharHeading.Get(), dt);
    if (!aiming)
        mLeanSide = kLean_None;
    // Posed before recoil and lean advance, so a fresh recoil shows at full height for one frame.
    mChar->mSkins[0].PoseBone(mSpineBone, Vector3{mTwist, mLeanAngle, -mRecoil}, 1);
    mRecoil = std::max(0.0f, mRecoil - kRecoilRate * dt);
    FollowLean(dt);
}

void SpineAim::FollowLean(float dt)
{
    const float step = kLeanRate * dt;
    switch (mLeanSide.Get()) {
    case kLean_Left:
        mLeanAngle = std::max(-kLeanLimit, mLeanAngle - step);
        break;
    case kLean_Right:
        mLeanAngle = std::min(kLeanLimit, mLeanAngle + step);
        break;
    default:
        // The inner max and min stop the return at 0: a lean of 2 degrees with a step of 3.2 ends
        // at 0, not at -1.2.
        if (std::fabs(mLeanAngle) >= 0.001f)
            mLeanAngle = mLeanAngle > 0.0f ? std::max(0.0f, mLeanAngle - step) : std::min(0.0f, mLeanAngle + step);
        break;
    }
}

int SpineAim::CanTurnTo(float tolerance) const
{
    if (!mChar)
        return 0;
    // Not clamped, unlike the target in Twist: an aim 60 degrees off is refused even with the
    // twist resting at its 50 degree limit.
    const float d = WrapHalfTurn(mChar->mAngle.Get() - mChar->mAimHeading.Get());
    return std::fabs(d) <= kTwistLimit && std::fabs(mTwist - d) < tolerance ? 1 : 0;
}
