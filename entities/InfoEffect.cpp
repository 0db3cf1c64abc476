/*
 * Sends a configured effect from a map point. PostSpawn works out the direction once, and each
 * later Trigger reuses it, so a Target that moves afterwards does not change the aim.
 */
#include "entities/InfoEffect.h"

#include <cmath>
#include <cstdio>

#include "engine/TextUtils.h"
#include "entities/TargetPoint.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"

EntityClass info_effect::kClass = EntityClass::Of<info_effect>("info_effect", 1027, {
    ENTITY_MEMBER(mPos, kPropertyMode_Local),
    ENTITY_MEMBER(mDir, kPropertyMode_Local),
    ENTITY_MEMBER(mEffect, kPropertyMode_Local),
    ENTITY_MEMBER(mTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mFlags, kPropertyMode_Local),
});

info_effect::info_effect() = default;

void info_effect::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("origin");
    mEffect.Set(params.GetString("effect"));
    mTarget.Set(params.GetString("target"));
    mFlags = static_cast<uint8_t>(params.GetInt("spawnflags"));
}

void info_effect::PostSpawn()
{
    Vector3 dir{0.0f, 0.0f, 0.0f};
    if (*mTarget.Get()) {
        if (auto* aim = static_cast<Target*>(FindEntity("Target", mTarget.Get()))) {
            aim->mPos.Get().Sub(dir, mPos.Get());
            dir.Normalize();
        } else {
            char text[kMaxDirectionChars + 1];
            StrCopyN(text, mTarget.Get(), sizeof text);
            Vector3 given;
            // Only a text that names no Target is read as a direction. All three numbers are
            // needed, otherwise the direction stays zero; it is used as written, without
            // normalizing.
            if (std::sscanf(text, "%f %f %f", &given.x, &given.y, &given.z) == 3)
                dir = given;
        }
    }
    mDir = dir;
    // The send comes before the removal, so an unnamed point still gets its one effect out.
    if (mFlags.Get() & kFlag_SendAtStart)
        Trigger();
    if (!*GetName())
        Remove();
}

void info_effect::Trigger()
{
    const Vector3& d = mDir.Get();
    // A direction with every component below 0.001 in size counts as none and is passed as null.
    const bool aimed = std::fabs(d.x) >= kNoDirection || std::fabs(d.y) >= kNoDirection || std::fabs(d.z) >= kNoDirection;
    const Vector3 at = mPos.Get();
    SendEffect(mEffect.Get(), &at, aimed ? &d : nullptr, nullptr);
}
