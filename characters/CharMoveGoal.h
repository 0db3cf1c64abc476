#pragma once

#include <cstdint>

#include "engine/Vector3.h"

class Char;
class NotifyProperty;

// A character's walk-to-point goal, which writes the owner's action word every server frame.
// Owned by the character. Until the goal's own work it holds no goal: Set keeps nothing.
class CharMoveGoal {
public:
    explicit CharMoveGoal(Char* owner);
    ~CharMoveGoal();
    CharMoveGoal(const CharMoveGoal&) = delete;
    CharMoveGoal& operator=(const CharMoveGoal&) = delete;

    // Starts a goal: the point, speed and posture codes, a facing point or null, aiming while
    // moving, a notice answered when the goal ends (or null) and the lean side.
    void Set(const Vector3& target, int speed, int posture, const Vector3* facing, int aimWhileMoving,
             NotifyProperty* notice, int lean);
    // Drops the goal; its notice is not answered.
    void Clear();
    // Server, every frame of the owner.
    void Update(float dt);

    // 0 without a goal.
    int GetState() const { return mState; }
    Char* GetOwner() const { return mOwner; }

private:
    Char* mOwner;
    int32_t mState = 0;
};
