#pragma once

#include "characters/BodyController.h"

// Moves angle toward target at rate radians per second for dt seconds, over the shorter way
// round. The angle snaps onto the target when within one degree or when the step would pass
// it; answers 1 then, else 0. Within 0.001 nothing changes and the answer is 1.
int TurnAngleToward(float& angle, float target, float rate, float dt);

// Turns the shown body (mPitch, mBank and the actor's heading) toward where the character wants
// it (mCharPitch, mCharBank, mCharHeading). Both sides turn their own copy: the server does not
// send the heading it turned.
class CharTurn : public BodyController {
public:
    static constexpr float kPitchRate = 0.69813170f;    // 40 degrees per second
    static constexpr float kHeadingRate = 3.4906585f;   // 200 degrees per second

    using BodyController::BodyController;

    // Turns; a held notice is answered with 0 once the heading is reached.
    void ServerUpdate(float dt) override;
    void Update(float dt) override;

private:
    // Answers 1 when the heading was reached.
    int Turn(float dt);
};
