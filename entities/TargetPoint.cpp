#include "entities/TargetPoint.h"

#include "game/tables/ParamList.h"

EntityClass Target::kClass = EntityClass::Of<Target, GameEntity>("Target", 1005);

Target::Target()
{
    kClass.Publish(this, {{mPos, "mPos", kPropertyMode_Local}, {mTarget, "mTarget", kPropertyMode_Local}});
}

void Target::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("Origin");
    mTarget.Set(params.GetString("Target"));
}
