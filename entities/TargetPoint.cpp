/*
 * Registers the map point class and, at spawn, fills its position and the next point's name from
 * the level's parameters.
 */
#include "entities/TargetPoint.h"

#include "game/tables/ParamList.h"

EntityClass Target::kClass = EntityClass::Of<Target>("Target", 1005, {
    ENTITY_MEMBER(mPos, kPropertyMode_Local),
    ENTITY_MEMBER(mTarget, kPropertyMode_Local),
});

Target::Target() = default;

void Target::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("Origin");
    mTarget.Set(params.GetString("Target"));
}
