#pragma once

#include "entities/Actor.h"
#include "objects/EntityHandleProperty.h"

// A conveyor: its movable solid carries every actor that touched it in the last collision pass
// along a fixed direction, forward or backward, while it runs. The mover itself never moves,
// draws nothing of its own and lets traces pass.
class Mover : public actor {
public:
    static constexpr int kMaxRiders = 20;
    static constexpr float kDefaultSpeed = 64.0f;
    // mFlags bits: "Speed" is the horizontal speed; Trigger reverses instead of stopping.
    static constexpr int kFlag_HorizontalSpeed = 1;
    static constexpr int kFlag_TriggerReverses = 2;
    // A direction with less horizontal length than this keeps "Speed" as its speed.
    static constexpr float kMinHorizontal = 0.001f;
    enum State : uint8_t { kState_Stopped = 0, kState_Forward = 1, kState_Reverse = 2 };

    ENTITY_CLASS(Mover, actor);
    Mover();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    // Carries the riders recorded in the last pass by mMoveDir * dt (backward in reverse).
    void Update(float dt) override;
    // "Forward"/"Fwd"/"On", "Reverse"/"Rev", "Stop"/"Off", then the common commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    void Trigger() override;
    void UpdateSceneObjects(float dt) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;
    // Records a rider while running, at most kMaxRiders a frame.
    void OnTouch(actor* other) override;
    void TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                  uint32_t purpose) override;

    VectorProperty mMoveDir;
    ByteProperty mState;
    EntityHandleProperty mTouching[kMaxRiders];
    ShortProperty mNumActors;
    ShortProperty mFlags;

private:
    static void CommandForward(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandReverse(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStop(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[7];
};
