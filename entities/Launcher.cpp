/*
 * Fires the "missile" effect from a marked triangle of a fixed model. The command and the trigger
 * both end in Launch, which reads the muzzle's place and direction at that moment and passes
 * mHitTarget along as text.
 */
#include "entities/Launcher.h"

#include <cstdio>
#include <cstdlib>

#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"

EntityClass Launcher::kClass = EntityClass::Of<Launcher>(kClassName, kClassId, {
    ENTITY_MEMBER(mHitTarget, kPropertyMode_Local),
});

const EntityCommand Launcher::kCommands[1] = {
    {"Launch", &Launcher::CommandLaunch},
};

Launcher::Launcher() = default;

void Launcher::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    // Any positive number becomes 1, zero and negatives become 0.
    mHitTarget = static_cast<uint8_t>(params.GetInt("hit_target") > 0 ? 1 : 0);
    // These follow the base Spawn so that they replace whatever it set for the same members.
    mMass = kImmovableMass;
    mBoundHeightA = kBound;
    mBoundHeightB = kBound;
    mBoundBoxHeight = kBound;
    mBoundRadius = kBound;
    mCollideWorld = 0;
    mCollideActors = 0;
    mMoveAxes.Set(0.0f, 0.0f, 0.0f);
    mVisible = 1;
}

int Launcher::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 1, this, argv, argc, notice))
        return 1;
    return actor::HandleCommand(argv, argc, notice);
}

void Launcher::CommandLaunch(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    Launcher* launcher = static_cast<Launcher*>(self);
    // An argument is kept in the member, so it also decides later launches by trigger or by a bare
    // "Launch".
    if (argc > 0)
        launcher->mHitTarget = static_cast<uint8_t>(std::atoi(argv[0]) > 0 ? 1 : 0);
    launcher->Launch();
}

void Launcher::Trigger()
{
    Launch();
}

void Launcher::Launch()
{
    SkinProperty& skin = mSkins[0];
    const int muzzle = skin.FindMaterial("TUBE_START");
    // Material 0 is a valid find; only a negative result means the model has no muzzle.
    if (muzzle < 0) {
        DebugTrace("Launcher %s has no TUBE_START", GetName());
        return;
    }
    Vector3 point;
    Vector3 direction;
    skin.GetPolygon(muzzle, &point, &direction);
    char text[32];
    std::snprintf(text, sizeof text, "hit_target=%d", mHitTarget.Get());
    SendEffect("missile", &point, &direction, text);
}

void Launcher::CreateSceneObjects()
{
    actor::CreateSceneObjects();
    // The triangle only marks the muzzle for Launch, so it is hidden from view.
    mSkins[0].SetPartVisible("tube_start", 0);
}
