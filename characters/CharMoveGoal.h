#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "objects/NotifyProperty.h"

class Char;

// A character's walk-to-point goal on the server: every frame of the owner it writes the
// owner's action word as a player's input would, and once the character has arrived (turned and
// leaned as asked) it answers the notice that set it with 0 and adds the stop bit. Owned by the
// character. All its members are local.
class CharMoveGoal {
public:
    enum : int16_t {
        kState_Idle = 0,
        kState_Moving = 1,
        kState_Waiting = 2,
    };
    // How the body is turned against the way to go.
    enum : int16_t {
        kSide_Forward = 0,
        kSide_Backward = 1,
        kSide_TurnedRight = 2,  // body +90 degrees, moves with bit 0x4
        kSide_TurnedLeft = 3,   // body -90 degrees, moves with bit 0x8
    };

    explicit CharMoveGoal(Char* owner);
    ~CharMoveGoal();
    CharMoveGoal(const CharMoveGoal&) = delete;
    CharMoveGoal& operator=(const CharMoveGoal&) = delete;

    // Starts a goal to the target (speed code 0 none, 1 slow, 2 fast; posture code 1 crouched,
    // else standing), facing or aiming at `facing` while it goes when that is not null, the
    // notice (copied; null for none) answered when it ends, the lean side (0 none, 1 left,
    // 2 right). `alert` (1 from the AI while its alarm is up and the way ahead is not in sight)
    // changes nothing here. Replaces a running goal without answering its notice. While the owner is secured, downed, dead or hiding the goal is
    // refused: the notice is answered with -1 at once and -1 returned; otherwise 0, after the
    // first steer.
    int Set(const Vector3& target, int speed, int posture, const Vector3* facing, int aimWhileMoving,
            NotifyProperty* notice, int lean, int alert);
    // Drops the goal; its notice is not answered.
    void Clear();
    // Server, every frame of the owner: steers while moving, finishes a wait that has passed.
    void Update(float dt);

    int GetState() const { return mState; }
    int GetSideCode() const { return mSideCode; }
    Char* GetOwner() const { return mOwner; }

private:
    // One frame of moving: the action word toward the target, or the arrival.
    void Steer();
    void Arrive();
    // Answers the held notice, if any, and lets it go.
    void Answer(int code);

    Char* mOwner;
    int16_t mState = kState_Idle;
    Vector3 mStartPoint;
    Vector3 mDirection;
    Vector3 mTarget;
    int16_t mSpeedCode = 0;
    int16_t mPostureCode = 0;
    int16_t mSideCode = kSide_Forward;
    uint8_t mLeanSide = 0;
    Vector3 mFacingPoint;
    uint8_t mHasFacing = 0;
    uint8_t mAimWhileMoving = 0;
    NotifyProperty mNotice;
    uint8_t mLeanChanged = 0;
    float mWaitEnd = 0.0f;
    float mStartTime = 0.0f;
    uint8_t mNoAimAnim = 0;
    uint8_t mAlreadyThere = 0;
};
