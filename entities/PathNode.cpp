/*
 * Holds one route node, filled from its map keys. Spawn copies the keys and clears mUseAimTarget;
 * PostSpawn then looks up the aim target by name and sets the flag only when it has found one, so
 * mAimTarget means something only while the flag is set.
 */
#include "entities/PathNode.h"

#include "entities/TargetPoint.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/tables/ParamList.h"

EntityClass pathnode::kClass = EntityClass::Of<pathnode>("pathnode", 3020, {
    ENTITY_MEMBER(mPos, kPropertyMode_Local),
    ENTITY_MEMBER(mNextNode, kPropertyMode_Local),
    ENTITY_MEMBER(mSpeed, kPropertyMode_Local),
    ENTITY_MEMBER(mStance, kPropertyMode_Local),
    ENTITY_MEMBER(mAimTargetName, kPropertyMode_Local),
    ENTITY_MEMBER(mAimTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mAimType, kPropertyMode_Local),
    ENTITY_MEMBER(mUseAimTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mLeaning, kPropertyMode_Local),
});

pathnode::pathnode() = default;

void pathnode::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("Origin");
    mNextNode.Set(params.GetString("target"));
    mSpeed = static_cast<uint8_t>(params.GetInt("speed"));
    mStance = static_cast<uint8_t>(params.GetInt("stance"));
    mAimTargetName.Set(params.GetString("aimtarget"));
    int found = 0;
    const int aimType = params.GetInt("aimtype", &found);
    mAimType = static_cast<uint8_t>(found ? aimType : kDefaultAimType);
    mUseAimTarget = 0;
    mLeaning = static_cast<uint8_t>(params.GetInt("leaning"));
}

void pathnode::PostSpawn()
{
    // A node without an aim target is normal, so it leaves quietly; only a name that matches
    // nothing is traced.
    if (!*mAimTargetName.Get())
        return;
    EntityIterator it;
    auto* aim = static_cast<Target*>(it.NextOfClassNamed("target", mAimTargetName.Get()));
    if (!aim) {
        DebugTrace("Aim target '%s' not found", mAimTargetName.Get());
        return;
    }
    // The position is copied once, so the node does not follow a target that moves later.
    mAimTarget = aim->mPos.Get();
    mUseAimTarget = 1;
}
