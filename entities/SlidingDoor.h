#pragma once

#include "entities/Door.h"

// A door whose leaf slides along its width between a closed and an open position. It keeps the
// door's lock, commands, charge, portal and breaching shot, and moves on a timer: a full move
// takes TotalMoveTime at normal speed, half at fast speed and a quarter when breached.
class slidingdoor : public door {
public:
    static constexpr float kDefaultLip = 2.0f;
    static constexpr float kDefaultSpeed = 60.0f;
    static constexpr float kNormalDivisor = 1.0f;
    static constexpr float kFastDivisor = 2.0f;
    static constexpr float kBreachDivisor = 4.0f;

    ENTITY_CLASS(slidingdoor, door);
    slidingdoor();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    void Update(float dt) override;
    void Open(int dynamic) override;
    void Close(int dynamic) override;
    void Breach() override;
    void SetOpenState(int state) override;
    int GetSide(const Vector3& point, Vector3* standPoint) override;
    int GetOpenDirection(const Vector3& point) override;

    // Seconds of a full move at the current speed.
    float MoveTime() const { return mTotalMoveTime.Get() / mMoveTimeDivisor.Get(); }

    VectorProperty mClosedPos;
    VectorProperty mOpenPos;
    FloatProperty mTotalMoveTime;
    FloatProperty mCurMoveTime;
    FloatProperty mMoveTimeDivisor;

    // How far open the leaf stands, 0 (closed) to 1 (open), by the state and the move so far.
    float OpenFraction() const;

private:
    // Enters the moving state at the divisor given (0: the state's own) and keeps the leaf where
    // it is: the part of the move done so far carries over to the new speed, and a reversal
    // starts from the part still to go.
    void StartMove(int state, float divisor = 0.0f);
};
