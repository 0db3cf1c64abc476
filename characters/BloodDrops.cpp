/*
 * Times and places the blood that drips from a wounded character. Each server update notes when
 * health falls to a new low and, while that wound is recent, spaces the drops by the current
 * health. A due drop starts at a random offset from the spine bone, is traced downward and becomes
 * an effect where it lands.
 */
#include "characters/BloodDrops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/SpineAim.h"
#include "engine/MathUtils.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"

namespace {

constexpr float kDegree = 0.017453292f;

}  // namespace

void BloodDrops::ServerUpdate(float)
{
    if (!mChar || !gGameApp || !gGameApp->IsBloodShown())
        return;
    const int health = mChar->mHealth.Get();
    if (health >= kWoundedHealth || mChar->IsKindOf("KID"))
        return;
    const float now = GameApp::mGameTime;
    if (health < mLastHealth) {
        mWoundTime = now;
        mLastHealth = health;
    }
    if (now - mWoundTime > kBleedSeconds)
        return;
    // Health 80 gives 8 seconds between drops and health 20 gives 2; below 5 the 0.5 second floor
    // takes over.
    const float interval = std::max(health * kIntervalPerHealth, kMinInterval);
    if (now - mLastDropTime > interval) {
        mLastDropTime = now;
        Drop(health);
    }
}

void BloodDrops::Drop(int health)
{
    const int bone = mBody ? mBody->GetSpine().mSpineBone : 0;
    // Without a spine bone the drop falls from the character's position. The server's skin is
    // placed only when asked, so it is placed where the character stands before its bone is read.
    Vector3 from = mChar->mPos.Get();
    if (bone) {
        mChar->UpdateSkins();
        from = mChar->mSkins[0].GetBoneWorldPosition(bone);
    }
    const float heading = RandomFloat(0.0f, 360.0f) * kDegree;
    const float distance = RandomFloat(1.0f, 10.0f);
    from.x += distance * std::sin(heading);
    from.z += distance * std::cos(heading);
    const Vector3 to{from.x, from.y - kDropFall, from.z};
    const TraceResult hit = WorldTrace(from, to, mChar, kDropMask, 0);
    // With nothing to land on within kDropFall, no effect is sent. The caller has already stamped
    // mLastDropTime, so the next try still waits a full interval.
    if (!(hit.mDistance < kTraceNoHit))
        return;
    char name[32];
    std::snprintf(name, sizeof name, "blood_drop_%s%d", health < kLargeDropHealth ? "lg" : "sm", RandomInt(0, 2));
    const Vector3 at{hit.mPoint.x, hit.mPoint.y + 1.0f, hit.mPoint.z};
    SendEffect(name, &at, nullptr, nullptr);
}
