#pragma once

#include <cstdint>

#include "ai/navigation/AIPoint.h"
#include "ai/navigation/AIPositionList.h"
#include "objects/EntityHandle.h"

class AICharacter;
class AIOfficer;
class AIPositionList;
class GameEntity;
class door;

// The place of a member slot: its position, a scratch distance, its role in the last assignment
// and the side value of its stack position.
struct TeamMemberSpot {
    AIPoint mPosition;
    int32_t mDistance = 0;
    int8_t mRole = 0;
    int8_t mSide = 0;
};

// One member slot's rank in a role sort.
struct TeamRoleEntry {
    uint8_t mSlot = 0xFF;
    int32_t mDistance = 9999999;
    int32_t mGoalDistance = 0;
    uint8_t mClearing = 0;
};

// A group of AI officers that takes one order at a time: the director holds three, 0 red, 1 blue
// and 2 the whole team. It moves its officers only through their command states and reads the
// states back; a half and the whole team never both carry a live order.
class TeamElement {
public:
    static constexpr int kMaxMembers = 4;
    static constexpr uint16_t kNoCell = 0xFFFF;
    static constexpr uint8_t kAction_None = 0;
    static constexpr uint8_t kAction_MoveToClear = 1;
    static constexpr uint8_t kAction_Clear = 2;
    static constexpr uint8_t kAction_Clearing = 3;
    static constexpr uint8_t kAction_Follow = 4;
    static constexpr uint8_t kAction_Move = 5;
    static constexpr uint8_t kAction_MoveToOpen = 6;
    static constexpr uint8_t kAction_MoveToCover = 7;
    static constexpr uint8_t kAction_Open = 8;
    static constexpr uint8_t kAction_Opening = 9;
    static constexpr uint8_t kAction_OpenToClear = 10;
    static constexpr uint8_t kAction_OpeningToClear = 11;
    static constexpr uint8_t kAction_CoverExits = 12;
    static constexpr uint8_t kAction_Looking = 13;
    static constexpr uint8_t kAction_Banging = 14;
    static constexpr uint8_t kAction_InPosition = 15;
    static constexpr uint8_t kAction_MoveToPosition = 16;
    static constexpr uint8_t kAction_Pieing = 17;
    static constexpr uint8_t kAction_MovingToPie = 18;
    static constexpr uint8_t kAction_BangPositioning = 19;
    static constexpr uint8_t kAction_Flashbang = 20;
    static constexpr uint8_t kAction_Gas = 21;
    static constexpr uint8_t kAction_C2 = 22;
    static constexpr uint8_t kAction_Chemlite = 23;
    static constexpr uint8_t kAction_1oz = 24;
    static constexpr uint8_t kAction_Handcuff = 25;
    static constexpr uint8_t kAction_Disarm = 26;
    static constexpr uint8_t kAction_Optiwand = 29;
    static constexpr uint8_t kAction_OptiwandPositioning = 30;

    // Member `memberIndex` := officer record `slot`, one more member; the lead point := that
    // officer's position unless it already holds a valid point; the element's index := `element`
    // while it has none. An index outside 0..3 or an officer already a member changes nothing:
    // a map may bind a slot twice.
    void AssignOfficer(int slot, int memberIndex, int element);
    // Stacks the element at the point of the cell: "Move to Position" while a position search is
    // wanted, else "In Position". Returns 1 while it moves.
    int StartPosition(uint16_t cell, const AIPoint& point, float now);
    // Records the time; a non-zero action of red or blue ends the whole element's, one of the whole
    // element ends red's and blue's; a new action is stored. Returns 1.
    int SetAction(uint8_t action, float now);
    // The position of the first active member that stands or complies; kept without one.
    void RefreshLeadPoint();
    // The current action's name; "Unknown <code>" past the named ones.
    const char* GetActionName() const;
    static const char* ActionName(uint8_t action, char (&buffer)[16]);

    // The officer record of a member slot; null for an empty slot or one past the count.
    AIOfficer* Member(int slot) const;
    // The slot's officer has a valid position, is active and stands, complies or hides.
    bool IsAvailable(int slot) const;
    // The members' roles and passing sides from the room of the point, by its usable cubes.
    void AssignRoles(const AIPoint& point, float now);
    // The role entries of the members against the reference, seen from the heading point.
    void RankMembers(const AIPoint& reference, const AIPoint& heading);
    // Orders the members' role entries: (0, 1) and (0, 2) nearest first, (2, 0) and (2, 1)
    // clearing members first (see the sort).
    void SortRoles(int mode, int sub);

    // Opens the door and clears the cell from the point, bang 1 with a flash-bang first: in this
    // form the order's cell, point and bang are stored and the action is "Move To Clear"; the
    // steps come with the element's own work.
    void StartOpenToClear(uint16_t cell, const AIPoint& point, float now, int bang);
    // Before a new order from the player: a fall-in reminder may be spoken again, no bang, and
    // the rooms of the player's cell count as cleared.
    void ClearOrder();

    // The starters of the player's orders. The door and deploy starters in their present form
    // store the order's data where the hand-over between the halves reads it and set the action
    // the order begins with.
    // Stack, open, bang when asked, then clear, favouring the side (-1 left, 0 either, +1 right).
    void StartClear(uint16_t cell, const AIPoint& point, float now, int bang, int side);
    // Stack and open the door (try it or pick the lock), then hold.
    void StartOpen(uint16_t cell, const AIPoint& point, float now);
    // Stack, then one member looks under the door.
    void StartOptiwand(uint16_t cell, const AIPoint& point, float now);
    // "Follow": the members behind the player; with reply they halt first and one says so.
    void FallIn(float now, int keepFacing, int reply);
    // "Move": every member covers from the point; "None" once all are in position.
    void StartMove(const AIPoint& point, float now);
    // "Move To Cover": every member attacks the threat, or without one (null) takes cover
    // against the point; a repeat within 12 units of the last point changes nothing.
    void StartMoveToCover(const AIPoint& point, AICharacter* threat, float now);
    // "Cover Exits": every member covers from the target point (the player's position without
    // one).
    void StartCoverExits(float now);
    void DeployFlashbang(const AIPoint& point, float now);
    void DeployGas(const AIPoint& point, float now);
    void DeployChemlite(const AIPoint& point, float now);
    void DeployC2(const EntityHandle& door, float now);
    void Deploy1oz(const EntityHandle& door, float now);
    // The character may be null.
    void StartHandcuff(AICharacter* character, float now);
    void StartDisarm(const EntityHandle& device, const AIPoint& point, float now);
    // One thinking step (the director's officer pass).
    void Think(float now);
    // Element `index` (another than 0..2: the whole element) takes the character as a threat.
    static void Report(int index, AICharacter* threat);

    // The director's element of the index (0 red, 1 blue, 2 the whole team); null for another.
    static TeamElement* At(int index);

    // --- The officers' entry points by element index. An index outside 0..2 does nothing or
    // answers as each says.
    // A member has reached its spot.
    static void OnMemberInPosition(int index);
    // The door of the opening is no longer shut: the opening goes on.
    static void ContinueOpening(int index);
    // The officer's spot: its lead point here; the player's position for a bad index.
    static AIPoint GetMemberSpot(const AIOfficer* officer, int index);
    // The action stops (a bad index stops the whole element).
    static void CancelAction(int index);
    // An officer is down, shot by the shooter; officer null when a player's round downed it (a bad
    // index uses the whole element).
    static void OnOfficerDown(int index, AICharacter* shooter, AIOfficer* officer);
    // Two members trade their spots.
    static void SwapSpots(int index, AIOfficer* a, AIOfficer* b, float now);
    // A member acting on its own moves against or fires at the point.
    static void OnMemberMoved(int index, float now, const AIPoint& point);
    // The origin cell of the element's order; -1 for a bad index.
    static int16_t GetOriginCell(int index);
    // The action code; 0 for a bad index.
    static uint8_t GetAction(int index);
    // The element starts clearing no earlier than the time.
    static void SetClearTime(int index, float time);
    // The element's entry waits for its flash-bang: true once it may go on; with startThrow the
    // bang member is told to throw.
    bool IsBangReady(int startThrow);
    // The stand point's room lies outdoors.
    bool IsStandPointOutside() const;

    // --- Members and choice.
    // Every available member stands at the stack, opens, pies or bangs; true without any.
    bool AllInPosition() const;
    // Every available member is sent back to its own position, keeping its pending action point;
    // its in-position flag cleared and its current action stopped.
    void HaltMembers(float now);
    // The actor and the bang member for an action from `from` toward `to` by the side (-1, 0,
    // +1) with the item kind; false without an actor.
    bool ChooseMembers(const AIPoint& from, const AIPoint& to, int side, int kind);
    // The opener and the bang member at the door by its swing; without an opener as
    // ChooseMembers from the stand point.
    void ChooseDoorMembers(door* d, int kind);
    // A bang member without a path to the stand point gives the throw to the actor, passing a
    // flash-bang when only it has one.
    void CheckBangHandOver();
    // The door (or the disarm's device) of the action; null when the handle does not resolve to
    // one.
    door* GetDoor() const;
    GameEntity* GetTrigger() const;
    static void RequestRefollow(int index);
    // Another member than the officer is on its feet and clearing; false for a bad index.
    static bool IsOtherMemberClearing(int index, const AIOfficer* officer);
    // The target cell; -1 for a bad index.
    static int GetTargetCell(int index);
    // The slot of the officer in this element; -1 when it is not a member.
    int SlotOf(const AIOfficer* officer) const;

    // --- Movement and threats.
    // The think of "Follow": the formation behind the player rebuilt as the player moves, and the
    // fall-in reminder.
    void FollowThink(float now);
    // The members' formation spots around the player for the trail point and the anchor.
    void PlaceFollowers(const AIPoint& trail, const AIPoint& anchor);
    // The cover candidate (its second point) the officer takes: members matched greedily to the
    // candidates by nearness, in order; the first candidate when the officer gets none.
    void PickCoverSpot(const AIOfficer* officer, const AIPositionList& candidates, AIPoint* pointOut) const;
    // A member saw or was shot at by the threat: the alarm, then the members and the other half
    // hunt it. engage 0 only alerts the other half; force alerts a half that is taking cover.
    void EngageThreat(AICharacter* threat, int engage, int force);
    // Every available member not already attacking hunts the threat.
    void AlertMembers(const AIPoint& point, AICharacter* threat, float now);
    // A member was downed by the shooter (officer null: a player's round): fight or take cover,
    // and one "OFFICER_DOWN" per downed officer.
    void ReportOfficerDown(AICharacter* shooter, AIOfficer* officer);
    // The two members trade spots and walk to them again.
    void SwapMemberSpots(AIOfficer* a, AIOfficer* b, float now);
    // The unused candidates near where the other live officers stand or go are marked used.
    static void ExcludeOfficerSpots(const AIOfficer* officer, AIPositionList& candidates);
    // The same for the officers of other teams than this element's, a little closer in.
    void ExcludeOtherElementSpots(AIPositionList& candidates) const;
    static void GetCoverSpot(int index, const AIOfficer* officer, const AIPositionList& candidates,
                             AIPoint* pointOut);

    // --- Door actions (TeamElementDoors.cpp).
    // Stacks at the door of the cell's point; false when everyone already stands there.
    bool MoveToDoor(uint16_t cell, const AIPoint& point, float now);
    // The stand and target points of the door between the lead and the cell's point.
    void SelectDoor(uint16_t cell, const AIPoint& point);
    // Every available member's spot beside the door.
    void PlaceStack(const AIPoint& stand, const AIPoint& target);
    // The think's step of a door action (2, 8 to 11, 14, 15, 17 to 19, 29, 30); nothing for another.
    void ThinkDoorAction(float now);
    // The think's door steps: the opening (actions 8 and 10), its wait (9 and 11), the stack held
    // (15) and the pie approach (18).
    void PrepareOpenDoor(float now);
    void OpeningWait(float now);
    void InPositionStep(float now);
    void PieApproach(float now);
    // One member throws a flash-bang into the cell's room from the stack.
    void StartBang(uint16_t cell, const AIPoint& point, float now);
    // The members go in, once the clear time has passed.
    void StartClearing(float now, int side);
    // The next room position for a clearing officer; false when none is left.
    bool NextClearSpot(const AIPoint& position, AIPoint* lookOut, const AIOfficer* officer,
                       AIPositionCandidate* spotOut);
    // A member has cleared the room position at the point.
    void ReportCleared(const AIPoint& point);
    // A member has reached its spot: the stack is complete once everyone has.
    void ReportStackDone();
    // A member acting on its own heads for the point.
    void OnMemberPosition(float now, const AIPoint& point);
    // The door search of the target cell from the stand point, with its stop points rated.
    void FindDoorPositions();
    // An officer record of the director stands in the cell.
    bool IsCellEntered(uint16_t cell) const;
    // The side of the door that holds most of the target cell's positions.
    int TargetSide() const;
    // Entry points of the clear, by element index.
    static void OnSpotCleared(int index, const AIPoint& point);
    static bool GetNextClearSpot(const AIPoint& position, AIPoint* lookOut, const AIOfficer* officer,
                                 AIPositionCandidate* spotOut, int index);
    // The mission's opening stack holds the team where the map put it until a stack is ordered.
    uint8_t mOpeningStack = 0;

    // --- Deploys (TeamElementDeploys.cpp).
    // The deploys' shared start: cover the exits, the action, the halt, then the member that
    // carries the item kind, from one point toward the other. Without one the nearest member says
    // the missing item's line and none is answered (also for a point that is none).
    AIOfficer* StartDeploy(uint8_t action, const AIPoint& from, const AIPoint& to, int kind, const char* missingLine,
                           float now);

    int8_t mIndex = -1;
    AIPoint mLeadPoint;
    uint8_t mAction = kAction_None;
    int8_t mSide = 0;
    int8_t mMembers[kMaxMembers] = {-1, -1, -1, -1};
    int8_t mMemberCount = 0;
    float mActionTime = 0.0f;
    AIPoint mTargetPoint;
    uint16_t mTargetCell = kNoCell;
    AIPoint mStandPoint;
    AIPoint mCoverPoint;
    AICharacter* mCoverThreat = nullptr;
    int8_t mActorSlot = -1;
    int8_t mBangSlot = -1;
    TeamMemberSpot mSpots[kMaxMembers];
    TeamRoleEntry mRoles[kMaxMembers];
    EntityHandle mDoor;
    uint8_t mBang = 0;
    // StartPosition searches the stack's positions first.
    uint8_t mSearchPosition = 0;
    // The stack at the current door is complete.
    uint8_t mPositioned = 0;
    uint8_t mRemindArmed = 1;
    int16_t mOriginCell = -1;
    float mClearTime = 0.0f;
    float mRemindTime = 0.0f;
    AIPoint mPlayerTrailPoint;
    uint8_t mPlayerFacing = 0;
    AIPoint mFollowAnchor;
    uint8_t mRefollow = 0;
};
