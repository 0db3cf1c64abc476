/*
 * Carries actors along a fixed velocity. OnTouch collects them in mTouching and mNumActors, and
 * the next Update shifts each one by the velocity times dt and empties the list, so an actor has
 * to touch the mover again to be carried further. Commands and Trigger change nothing but mState,
 * which Update reads for the direction and which stops both the collecting and the carrying.
 */
#include "entities/Mover.h"

#include <cmath>

#include "game/DebugTrace.h"
#include "game/tables/ParamList.h"

EntityClass Mover::kClass = EntityClass::Of<Mover>("Mover", 1002, {
    ENTITY_UNNAMED(mTouching, kPropertyMode_Local),
    ENTITY_MEMBER(mMoveDir, kPropertyMode_Local),
    ENTITY_MEMBER(mState, kPropertyMode_Local),
    ENTITY_MEMBER(mNumActors, kPropertyMode_Local),
    ENTITY_MEMBER(mFlags, kPropertyMode_Local),
});

// HandleCommand passes the length as a literal 7 and the header declares it too, so adding a word
// means changing all three places.
const EntityCommand Mover::kCommands[7] = {
    {"Forward", &Mover::CommandForward}, {"Fwd", &Mover::CommandForward},
    {"On", &Mover::CommandForward},      {"Reverse", &Mover::CommandReverse},
    {"Rev", &Mover::CommandReverse},     {"Stop", &Mover::CommandStop},
    {"Off", &Mover::CommandStop},
};

Mover::Mover() = default;

void Mover::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);

    int found = 0;
    const Vector3 target = params.GetVector("Origin2", &found);
    // Without "Origin2" this stays +x, so the mover still runs, only along a default direction.
    Vector3 direction{1.0f, 0.0f, 0.0f};
    if (found)
        target.Sub(direction, mOrigin.Get());
    else
        DebugTrace("Origin2 not found -- mover will not work properly.");
    direction.Normalize();

    const float given = params.GetFloat("Speed", &found);
    float speed = found ? given : kDefaultSpeed;
    mFlags = static_cast<int16_t>(params.GetInt("spawnflags"));
    // Dividing by the horizontal share makes the horizontal speed equal the given one. For
    // direction (0.6, 0.8, 0) and speed 64, the speed becomes 106.7 and mMoveDir (64, 85.3, 0).
    const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // A vertical direction has no horizontal speed to keep; it keeps the given one.
    if ((mFlags.Get() & kFlag_HorizontalSpeed) && horizontal >= kMinHorizontal)
        speed /= horizontal;
    mMoveDir = direction.Scale(direction, speed);

    const int state = params.GetInt("State", &found);
    // The value is not range-checked; Update runs forward for anything other than stopped and
    // reverse.
    mState = static_cast<uint8_t>(found ? state : kState_Forward);

    mNumActors = 0;
    mCollideWorld = 0;
    mCollideActors = 1;
    mBoundRadius = 0.0f;
    mBoundHeightA = 0.0f;
    mBoundHeightB = 0.0f;
    mBoundBoxHeight = 0.0f;
    mMoveAxes.Set(0.0f, 0.0f, 0.0f);
}

void Mover::Update(float dt)
{
    actor::Update(dt);
    // Clearing the list here keeps actors recorded before the stop from being moved when the mover
    // starts again.
    if (mState.Get() == kState_Stopped) {
        mNumActors = 0;
        return;
    }
    const int count = mNumActors.Get();
    if (count < 1)
        return;
    EntityHandle riders[kMaxRiders];
    for (int i = 0; i < count && i < kMaxRiders; ++i)
        riders[i] = mTouching[i].Get();
    // The handles are copied and the count is reset before any rider moves, so a touch recorded
    // during the loop below would count for the next update and leave this pass unchanged.
    mNumActors = 0;
    const float sign = mState.Get() == kState_Reverse ? -1.0f : 1.0f;
    Vector3 step;
    // A mMoveDir of 64 along x and a dt of 0.05 give a step of 3.2, or -3.2 in reverse.
    mMoveDir.Get().Scale(step, sign * dt);
    for (int i = 0; i < count && i < kMaxRiders; ++i) {
        actor* rider = AsActor(riders[i].ResolveServer());
        if (!rider)
            continue;
        Vector3 to;
        rider->SetPosition(rider->mPos.Get().Add(to, step));
    }
}

void Mover::OnTouch(actor* other)
{
    const int count = mNumActors.Get();
    if (mState.Get() == kState_Stopped || count >= kMaxRiders)
        return;
    mTouching[count].SetFromRecord(other);
    mNumActors = static_cast<int16_t>(count + 1);
}

int Mover::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 7, this, argv, argc, notice))
        return 1;
    return actor::HandleCommand(argv, argc, notice);
}

void Mover::CommandForward(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<Mover*>(self)->mState = kState_Forward;
}

void Mover::CommandReverse(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<Mover*>(self)->mState = kState_Reverse;
}

void Mover::CommandStop(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<Mover*>(self)->mState = kState_Stopped;
}

void Mover::Trigger()
{
    // With the flag, forward turns to reverse, and reverse or stopped to forward. Without it, the
    // direction is not remembered: a reversing mover stops, and the next trigger starts it
    // forward.
    const uint8_t state = mState.Get();
    if (mFlags.Get() & kFlag_TriggerReverses)
        mState = state == kState_Forward ? kState_Reverse : kState_Forward;
    else
        mState = state == kState_Stopped ? kState_Forward : kState_Stopped;
}

void Mover::UpdateSceneObjects(float) {}

int Mover::GetRenderObjects(RenderObject**, int)
{
    return 0;
}

void Mover::TraceRay(const Vector3&, const Vector3&, uint32_t, TraceResult&, uint32_t) {}
