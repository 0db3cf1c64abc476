#pragma once

#include <cstdint>

#include "entities/Actor.h"
#include "objects/EntityHandleProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/SolidProperty.h"
#include "objects/VectorProperty.h"

// An electric trap: an emitter point aimed along a direction that watches for the player's
// character in a cone; when the player stays in sight for the fire delay it sends an arc at the
// player that may take health, then pauses. It exists only on maps whose flag word has bits 0
// and 2.
class Zapper : public actor {
public:
    static constexpr uint32_t kClassId = 3050;
    enum : uint8_t {
        kZapper_Dead = 0,
        kZapper_Off = 1,
        kZapper_Watching = 2,
        kZapper_Aiming = 3,
        kZapper_Resetting = 4,
    };
    static constexpr float kDefaultFireDelay = 1.5f;
    static constexpr float kDefaultResetDelay = 2.0f;
    static constexpr int kDefaultHealthLoss = 10;
    static constexpr float kDefaultFov = 1.0471976f;
    static constexpr float kLookInterval = 0.1f;
    static constexpr uint32_t kSightMask = 0x1310080;
    static constexpr int kFloorHealth = 15;
    static constexpr float kArcDrop = 2.0f;
    static constexpr int kEvent_ShotNonThreat = 2;
    static constexpr int kEvent_DownedNonThreat = 4;

    ENTITY_CLASS(Zapper, actor);
    Zapper();

    // Removes itself unless the map flag word has bits 0 and 2; else reads its keys (fatal
    // without "Origin" or "Origin2") and scales them by the difficulty.
    void Spawn(int solidId, int lightId, ParamList& params) override;
    // Finds the player's character (id 0).
    void PostSpawn() override;
    void Update(float dt) override;
    // "On"/"Close", "Off"/"Open", "Die", then the common commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Off becomes watching; anything else becomes off.
    void Trigger() override;

    // The player in the cone with a clear line to its eyes.
    int CanSeeTarget();
    // The arc at the player; on an even rand (and without debug flag 1) it takes health.
    void Zap();
    // Easy 4, medium 2, hard and any other 1.
    static int DifficultyFactor(int difficulty);

    ByteProperty mState;
    FloatProperty mFov;
    FloatProperty mFireDelay;
    FloatProperty mResetDelay;
    FloatProperty mLastTime;
    IntProperty mHealthLoss;
    EntityHandleProperty mPlayer;
    VectorProperty mPos;
    VectorProperty mDir;
    SolidProperty mSolid;
    IntProperty mSolidHandle;

private:
    static void CmdOn(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CmdOff(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CmdDie(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[5];
};
