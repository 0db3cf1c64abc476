#pragma once

#include <cstdint>

#include "entities/Actor.h"
#include "objects/LightProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/SpriteProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

// A spinning prop: its heading turns the solid or skin about the pivot. It spins up to its running
// speed over a time, runs, and spins down to rest, by command or trigger.
class fan : public actor {
public:
    static constexpr uint32_t kClassId = 1015;
    enum : uint8_t { kFan_Stopped = 0, kFan_SpinningUp = 1, kFan_Running = 2, kFan_SpinningDown = 3 };
    static constexpr float kDefaultRunAngleVel = 6.28f;
    static constexpr float kDefaultSpinUp = 3.0f;
    static constexpr float kDefaultSpinDown = 6.0f;

    ENTITY_CLASS(fan, actor);
    fan();

    // "State", "RunAngleVel" (degrees per second), "SpinUp", "SpinDown"; starts in its state.
    void Spawn(int solidId, int lightId, ParamList& params) override;
    // Ends a spin-up at running speed and a spin-down at rest, then turns.
    void Update(float dt) override;
    // "Run", "Stop", "SpinUp"/"On", "SpinDown"/"Off", then the common commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Spinning up or running: spin down; else spin up.
    void Trigger() override;

    void Run();
    void Stop();
    // A spin time of 0 or less (or not a number) acts at once.
    void SpinUp();
    void SpinDown();

    ByteProperty mState;
    FloatProperty mRunAngleVel;
    FloatProperty mSpinUpTime;
    FloatProperty mSpinDownTime;

private:
    static void CommandRun(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStop(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandSpinUp(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandSpinDown(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[6];
};

// A fan whose mirror facets reflect the room's spot lights: the server picks the lights at
// spawn; each client throws their reflections onto the walls as dynamic lights while it turns
// and flickers four coronas on its surface. Traces pass through it.
class discoball : public fan {
public:
    static constexpr uint32_t kClassId = 1023;
    static constexpr int kMaxRefLights = 8;
    static constexpr int kLights = 10;
    static constexpr int kFacets = 50;
    static constexpr int kCoronas = 4;
    static constexpr int kShuffles = 150;
    static constexpr uint16_t kUnassigned = 0xFFFF;
    static constexpr int kLightListChars = 79;
    static constexpr float kMaxTilt = 0.62831855f;
    static constexpr float kFacetStep = 0.12566371f;
    static constexpr float kMinFacing = 0.35355f;
    static constexpr float kHalfCone = 0.7071059f;
    static constexpr float kBeamReach = 10000.0f;
    static constexpr float kShortOfHit = 2.0f;
    static constexpr float kMaxFlickerDelay = 0.125f;
    static constexpr uint32_t kSightFilter = 0x80;
    static constexpr uint32_t kBeamMask = 0x210080;
    static constexpr uint32_t kBeamMaskWithSkins = 0x1310094;

    ENTITY_CLASS(discoball, fan);
    discoball();

    // "lights" and "coronaname" (1 small, 2 medium, 3 large, else none).
    void Spawn(int solidId, int lightId, ParamList& params) override;
    // Takes up to 8 spot lights that may be used, face the ball and see it.
    void PostSpawn() override;
    void CreateSceneObjects() override;
    void UpdateSceneObjects(float dt) override;
    // The coronas while turning, then the actor's objects; nothing while invisible.
    int GetRenderObjects(RenderObject** out, int capacity) override;
    void TraceRay(const Vector3&, const Vector3&, uint32_t, TraceResult&, uint32_t) override {}
    int TraceBoundingSphere(const Vector3&, const Vector3&, uint32_t, uint32_t, float*, float*) override { return 0; }
    uint32_t GetTraceBounds(BBox*) override { return 0; }

    // The share of a reflected light for a facet facing it by c (the cosine): 1 head-on, 0 at 45°.
    static float FacetShare(float c);
    // Reflected lights placed in the last client frame.
    int GetPlacedLights() const { return mPlaced; }

    VectorProperty mRefLightPos[kMaxRefLights];
    VectorProperty mRefLightColor[kMaxRefLights];
    LightProperty mRefLights[kLights];
    VectorProperty mFacets[kFacets];
    ShortProperty mFacetLight[kFacets];
    SpriteProperty mCoronas[kCoronas];
    ShortProperty mCoronaIndex;
    ByteProperty mNumRefLights;
    StringPairProperty mUseLights;
    FloatProperty mCoronaUpdateTime;
    ByteProperty mCoronaUpdateIndex;

private:
    bool MayUse(const char* lightName) const;
    int RefLightCount() const;
    void SwitchOffFrom(int first, int last);
    void FlickerCorona();
    void Reflect();

    int mPlaced = 0;
};
