/*
 * Eases a character's shown pitch, bank and heading toward the wanted values once per update,
 * through one shared helper. Turn runs on both sides; ServerUpdate also answers a held notice when
 * the heading arrives, then clears the heading's change marks for the peers. Only the heading
 * decides the answer, so pitch or bank may still be moving.
 */
#include "characters/CharTurn.h"

#include <cmath>

#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "game/GameServices.h"

namespace {

constexpr float kSnapAngle = 0.017453292f;  // one degree
constexpr float kSameAngle = 0.001f;
constexpr int kPeerCount = 12;

}  // namespace

int TurnAngleToward(float& angle, float target, float rate, float dt)
{
    // Compared before wrapping: an angle one full turn off the target gets past this test, wraps
    // to a difference near 0 and is set to the target.
    if (std::fabs(target - angle) < kSameAngle)
        return 1;
    const float diff = WrapHalfTurn(target - angle);
    const float step = rate * dt;
    // A step that leaves less than the same-angle margin has reached it.
    if (std::fabs(diff) <= kSnapAngle || !(std::fabs(diff) - step >= kSameAngle)) {
        angle = target;
        return 1;
    }
    angle += diff > 0.0f ? step : -step;
    return 0;
}

int CharTurn::Turn(float dt)
{
    float pitch = mChar->mPitch.Get();
    TurnAngleToward(pitch, mChar->mCharPitch.Get(), kPitchRate, dt);
    mChar->mPitch = pitch;
    float bank = mChar->mBank.Get();
    TurnAngleToward(bank, mChar->mCharBank.Get(), kPitchRate, dt);
    mChar->mBank = bank;
    float heading = mChar->mAngle.Get();
    const int reached = TurnAngleToward(heading, mChar->mCharHeading.Get(), kHeadingRate, dt);
    if (heading != mChar->mAngle.Get())
        mChar->SetHeading(heading);
    return reached;
}

void CharTurn::ServerUpdate(float dt)
{
    if (!mChar)
        return;
    if (Turn(dt) && mNotify.mTarget.mMagic) {
        AddTimedEntityPair(&mNotify, 0, 0.0f);
        mNotify.Assign(nullptr);
    }
    // The shadow takes the turned heading, so no peer is sent it.
    mChar->mAngle.CheckChanged();
    for (int peer = 0; peer < kPeerCount; ++peer)
        mChar->mAngle.ClearChangedFor(peer);
}

void CharTurn::Update(float dt)
{
    if (mChar)
        Turn(dt);
}
