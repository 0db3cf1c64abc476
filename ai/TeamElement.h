#pragma once

#include <cstdint>

#include "ai/navigation/AIPoint.h"
#include "objects/EntityHandle.h"

class AICharacter;

// A group of AI officers that takes one order at a time: the director holds three, 0 red, 1 blue
// and 2 the whole team. This least form holds the members, the lead point and the action of the
// current order; the orders' steps come with the element's own work.
class TeamElement {
public:
    static constexpr int kMaxMembers = 4;
    static constexpr uint16_t kNoCell = 0xFFFF;
    static constexpr uint8_t kAction_None = 0;
    static constexpr uint8_t kAction_MoveToClear = 1;
    static constexpr uint8_t kAction_InPosition = 15;
    static constexpr uint8_t kAction_MoveToPosition = 16;

    // Member `memberIndex` (0..3; another index changes nothing) := officer record `slot`, one more
    // member; the lead point := that officer's position unless it already holds a valid point;
    // the element's index := `element` while it has none.
    void AssignOfficer(int slot, int memberIndex, int element);
    // Stacks the element at the point of the cell: "Move to Position" while a position search is
    // wanted, else "In Position". Returns 1 while it moves.
    int StartPosition(uint16_t cell, const AIPoint& point, float now);
    // Records the time; a non-zero action of red or blue ends the whole element's, one of the whole
    // element ends red's and blue's; a new action is stored. Returns 1.
    int SetAction(uint8_t action, float now);
    // Opens the door and clears the cell from the point, bang 1 with a flash-bang first: in this
    // form the order's cell, point and bang are stored and the action is "Move To Clear"; the
    // steps come with the element's own work.
    void StartOpenToClear(uint16_t cell, const AIPoint& point, float now, int bang);
    // One thinking step (the director's officer pass).
    void Think(float now);
    // Element `index` (another than 0..2: the whole element) takes the character as a threat. In
    // this form nothing follows; the engagement comes with the element's own work.
    static void Report(int index, AICharacter* threat);

    int8_t mIndex = -1;
    AIPoint mLeadPoint;
    uint8_t mAction = kAction_None;
    int8_t mSide = 0;
    int8_t mMembers[kMaxMembers] = {-1, -1, -1, -1};
    int8_t mMemberCount = 0;
    float mActionTime = 0.0f;
    AIPoint mTargetPoint;
    uint16_t mTargetCell = kNoCell;
    AIPoint mCoverPoint;
    AICharacter* mCoverThreat = nullptr;
    EntityHandle mDoor;
    uint8_t mBang = 0;
    // StartPosition searches the stack's positions first.
    uint8_t mSearchPosition = 0;
};
