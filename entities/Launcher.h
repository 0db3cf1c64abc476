#pragma once

#include <cstdint>

#include "entities/Actor.h"

// A map entity that launches the "missile" effect from the "TUBE_START" triangle of its model,
// on its command "Launch" [hit] or when triggered; "hit_target" says whether missiles hit.
class Launcher : public actor {
public:
    static constexpr uint32_t kClassId = 3025;
    static constexpr const char* kClassName = "Launcher";
    static constexpr float kBound = 36.0f;

    ENTITY_CLASS(Launcher, actor);
    Launcher();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Launches.
    void Trigger() override;
    void CreateSceneObjects() override;
    // Sends "missile" from the muzzle with "hit_target=%d"; nothing when the model has no muzzle.
    void Launch();

    ByteProperty mHitTarget;

private:
    static void CommandLaunch(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[1];
};
