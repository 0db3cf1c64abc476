#include "entities/PathNode.h"

#include "entities/TargetPoint.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/tables/ParamList.h"

EntityClass pathnode::kClass = EntityClass::Of<pathnode, GameEntity>("pathnode", 3020);

pathnode::pathnode()
{
    kClass.Publish(this, {{mPos, "mPos", kPropertyMode_Local},
                          {mNextNode, "mNextNode", kPropertyMode_Local},
                          {mSpeed, "mSpeed", kPropertyMode_Local},
                          {mStance, "mStance", kPropertyMode_Local},
                          {mAimTargetName, "mAimTargetName", kPropertyMode_Local},
                          {mAimTarget, "mAimTarget", kPropertyMode_Local},
                          {mAimType, "mAimType", kPropertyMode_Local},
                          {mUseAimTarget, "mUseAimTarget", kPropertyMode_Local},
                          {mLeaning, "mLeaning", kPropertyMode_Local}});
}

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
    if (!*mAimTargetName.Get())
        return;
    EntityIterator it;
    auto* aim = static_cast<Target*>(it.NextOfClassNamed("target", mAimTargetName.Get()));
    if (!aim) {
        DebugTrace("Aim target '%s' not found", mAimTargetName.Get());
        return;
    }
    mAimTarget = aim->mPos.Get();
    mUseAimTarget = 1;
}
