#pragma once

#include <cstdint>

#include "ai/AIWaitState.h"
#include "ai/navigation/AINavigator.h"
#include "ai/navigation/AIPoint.h"

class AICharacter;
class AIPositionList;

// How an AI character walks: the movement state, its route, the styles of the current order, the
// side it leans to and the point it last faced. The character's movement update feeds the route
// to its Char's move goal one waypoint at a time.
class AIMovement {
public:
    enum : int32_t { kLean_None = 0, kLean_Left = 1, kLean_Right = 2 };
    // The movement states (mState.mState): idle, route ready, walking toward the current
    // waypoint, stopped for a door, waiting until a time.
    enum : uint8_t {
        kMove_Idle = AIWaitState::kState_Idle,
        kMove_Ready = AIWaitState::kState_Running,
        kMove_Walking = AIWaitState::kState_WaitingForNotice,
        kMove_Stopped = AIWaitState::kState_Stopped,
        kMove_Waiting = AIWaitState::kState_WaitingUntil,
    };

    // The move status texts of the character.
    static constexpr const char* kStatus_NoMove = "No Move";
    static constexpr const char* kStatus_NewOrder = "New Move Order";
    static constexpr const char* kStatus_NoPath = "No Path";
    static constexpr const char* kStatus_Moving = "Moving";
    static constexpr const char* kStatus_Delaying = "Delaying";
    static constexpr const char* kStatus_MovingAway = "Moving Away";
    static constexpr const char* kStatus_MovingAround = "Moving Around";
    static constexpr const char* kStatus_OpeningAway = "Opening Away Door";
    static constexpr const char* kStatus_OpeningTowards = "Opening Towards Door";
    static constexpr const char* kStatus_ClosingDoor = "Closing Door";

    AIMovement() = default;
    AIMovement(const AIMovement&) = delete;
    AIMovement& operator=(const AIMovement&) = delete;

    // A route from start to goal: the same request while a route stands keeps it; on level 2 a
    // start near the current waypoint starts from that waypoint. Below MinMoveDistance no route
    // is needed (true, mode 0). False for an invalid goal or when no search could start.
    // `candidates` may be null (none).
    bool Plan(const AIPoint& start, const AIPoint& goal, float now, const AIPoint& threat1, const AIPoint& threat2,
              uint8_t crouch, uint8_t run, const AIPositionList* candidates, uint8_t nodeFlag);
    // True when a new waypoint is to be walked to: `current` and `next` (may be no point) are
    // set. Takes the next waypoint when the route is ready or the current one is reached, and
    // ends a timed wait; false while walking, waiting or idle.
    bool NextWaypoint(float now, const AIPoint& position, AIPoint* current, AIPoint* next);
    // Sets the Char's move goal to the target (nothing for no point). With a notice the movement
    // walks (state 2) and awaits the goal's completion; without, it is idle (idle set) or walks.
    // `look` may be null.
    void IssueGoal(AICharacter& character, const AIPoint& target, const AIPoint* look, float now, int withNotice,
                   int stopAtTarget, int idle, int forced);
    // Whether the walk is ending near p: not walking or stopped, else on the last level at its
    // goal (flag 0 also needs the current waypoint within 24 of p).
    bool IsSettlingNear(const AIPoint& p, int flag) const;

    // A goal this near needs no route: within MinMoveDistance, height-weighted.
    static bool IsWithinMinMove(const AIPoint& a, const AIPoint& b);

    // -2..2: a negative side leans left, a positive one right, 0 none; other values change
    // nothing.
    void SetLeanSide(int side);
    // The navigator walks a path (modes 1 to 3).
    bool IsWalkingPath() const;
    // A path search runs (modes 4 to 6).
    bool IsSearching() const;
    // Walking a path and neither stopped nor waiting.
    bool IsFollowingPath() const;
    // The navigator's current point; false (out untouched) while a search runs or no route
    // stands.
    bool GetCurrentPoint(AIPoint* out) const;

    AIWaitState mState;
    AINavigator mNavigator;
    uint8_t mOrderCrouch = 0;
    uint8_t mOrderRun = 0;
    int32_t mLeanSide = kLean_None;
    AIPoint mLastFacing;
    uint8_t mGoalIssued = 0;
};
