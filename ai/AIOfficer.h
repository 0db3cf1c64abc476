#pragma once

#include <cstddef>
#include <cstdint>

#include "ai/AIArmedCharacter.h"
#include "ai/navigation/AIPoint.h"
#include "ai/navigation/AIPositionList.h"
#include "objects/EntityHandle.h"

class AIPositionList;
class GameEntity;

// The command an officer carries out for its element; the element sets it through the setters,
// the think runs its handler.
enum OfficerCommandState : uint8_t {
    kOfficerCmd_None = 0,
    kOfficerCmd_Wait = 1,
    kOfficerCmd_MoveTo = 2,
    kOfficerCmd_Covering = 3,
    kOfficerCmd_Clear = 4,
    kOfficerCmd_InPosition = 5,
    kOfficerCmd_MoveCover = 6,
    kOfficerCmd_OpeningDoor = 7,
    kOfficerCmd_MovingToOpen = 8,
    kOfficerCmd_MovingToPosition = 9,
    kOfficerCmd_MovingToCover = 10,
    kOfficerCmd_UseFlashbang = 11,
    kOfficerCmd_PieRoom1 = 12,
    kOfficerCmd_MoveToCover = 13,
    kOfficerCmd_Following = 14,
    kOfficerCmd_PieRoom2 = 15,
    kOfficerCmd_PieRoom3 = 16,
    kOfficerCmd_BangRoom = 17,
    kOfficerCmd_Gas = 18,
    kOfficerCmd_C2 = 19,
    kOfficerCmd_Chemlite = 20,
    kOfficerCmd_ReadyToBlow = 21,
    kOfficerCmd_Handcuffing = 22,
    kOfficerCmd_Picking = 23,
    kOfficerCmd_Breach = 24,
    kOfficerCmd_Optiwand = 25,
    kOfficerCmd_Disarm = 26,
    kOfficerCmd_WaitAndCover = 27,
};

// An officer: record n of the director is the Char whose mCharID is n; 0 to 7 are the players'
// (0 the local player's), 8 to 11 the element's red and blue officers. The element steers it
// through the setters; its think either carries out the command state or, in one of the
// autonomous modes, fights, handles people or hunts on its own.
class AIOfficer : public AIArmedCharacter {
public:
    static constexpr int kFirstTeamSlot = 8;
    static constexpr int kLastTeamSlot = 11;
    static constexpr int kRadioNameSize = 8;
    static constexpr int kStateNameSize = 64;
    static constexpr uint8_t kClearFacing_None = 31;
    static constexpr int kStateCount = 28;
    // The item kinds CanUseItemKind answers.
    enum : int {
        kItemKind_Semtex = 4,
        kItemKind_CSGas = 5,
        kItemKind_Flashbang = 6,
        kItemKind_Breaching = 7,
    };
    // The flashlight stays wanted this long after the last dark think.
    static constexpr float kFlashlightHold = 5.0f;

    // Every point no point, team -1, clear facing 31, state "None", flags 0, no slot word.
    AIOfficer();

    // --- The operations of the bases' slots.
    int8_t GetElement() override { return mTeam; }
    int8_t GetTeam() const { return mTeam; }
    // Speaks the key with its team word ("RED_TEAM", "BLUE_TEAM", else "ELEMENT") and the mode
    // word (null: "DYNAMIC" with the alarm up, else "STEALTH"). Refused (false, nothing done)
    // while the speech timer is held or the line before still plays. A yell is heard by the
    // suspects, hostages and civilians; at a time above 0 the line plays and the timer runs until
    // its end + 0.3 s. The target's Char is the line's subject.
    bool Say(float now, const char* key, int yell, const char* modeWord, AICharacter* target) override;
    bool HasLightOn() override { return WantsFlashlight(); }
    bool WantsFlashlight() const { return mFlashlightWanted != 0; }
    bool GetGoalFlag() override { return IsClearing(); }
    bool IsClearing() const { return mCommandState == kOfficerCmd_Clear; }
    bool DefersWeaponUpkeep() override { return IsBusyAtDoor(); }
    bool IsBusyAtDoor() const;
    void Think(float now) override;

    // Binds the record to the Char as class 3: home and stop-check point its position, friendly,
    // experience 60 + 2 × mAIExperience; the team officers 8 to 11 get their slot words "RED_1",
    // "RED_2", "BLUE_1" and "BLUE_2". aiControlled 0 marks an officer a person plays: its record
    // never moves the Char.
    void InitFromCharacter(int index, Char* character, int aiControlled);
    // A shot of the attacker hit this officer: the alarm, the attacker's memory and the sighting
    // shared, the element's threat or the officer's loss, and at once a think of the first hit.
    void ReportAttack(AICharacter* attacker, float now);
    // "RED_TEAM" for slots 8 and 9, "BLUE_TEAM" for 10 and 11, else "ELEMENT": the word of the
    // hit officer's own radio line.
    const char* TeamWord() const;
    // The team word of the current order's element.
    const char* TeamWordOfElement() const;
    // Looks under a door: the line for the armed and unarmed suspects, hostages and civilians
    // seen from the look point; 1 when anyone was seen.
    int ReportOptiwand(float now, const AIPoint& lookPoint);
    // The optiwand line for the counts of armed and unarmed suspects, hostages and civilians.
    static const char* MirrorKey(int armed, int unarmed, int hostages, int civilians);

    // --- Command states (AIOfficerStates.cpp).
    bool IsAtRest() const { return IsRestState(mCommandState); }
    static bool IsRestState(uint8_t state);
    // Stores state and team unless both already hold them; a state at rest takes the position
    // as home. A team of kKeepTeam keeps the team byte.
    static constexpr int kKeepTeam = 127;
    void SetCommandState(uint8_t state, int team);
    // The state's name, point states with the action target point; "Unknown %d" for 26 and any
    // value outside the table. Always terminated within size.
    void GetCommandStateName(char* buffer, size_t size) const;
    // The handler of the current state (the think's commanded step). False when the think is to
    // end before its closing steps.
    bool RunCommandState(float now);

    // The setters. Each enters its state by the rule of SetCommandState.
    bool SetMoveTo(const AIPoint& point, float now, int team, const AIPoint* look, const AIPoint& threat1,
                   const AIPoint& threat2, int crouch, int run, const AIPositionList* candidates);
    bool SetMovingToPosition(const AIPoint& point, float now, int team, const AIPoint* look, const AIPoint& threat1,
                             const AIPoint& threat2, int crouch, int run, const AIPositionList* candidates);
    void StartFollowing(const AIPoint& destination, const AIPoint& look, float now, int team, int run);
    void ReachPosition(float now);
    // The crowding check of a stacking officer: a neighbour in "In Position" standing on this
    // officer's home while this one stands on its home swaps spots with it.
    void ResolveCrowding(float now);

    // Room clearing, cover and following; in this form each enters its state and does no more.
    void StartClear(const AIPoint& point, float now, int team, int side);
    void Clear(float now);
    void Cover(float now);
    void WaitAndCover(const AIPoint& point, float now, int team);
    void MoveCover(const AIPoint& point, int distance, float now);
    void PieRoom(const AIPoint& point, const AIPoint& second, int side, float now);
    void Follow(float now);

    // Item and door actions; in this form each enters its state and does no more.
    void StartOpenDoor(const EntityHandle& door, float now, int team);
    void MoveToOpen(float now);
    void UseFlashbang(const AIPoint& point, float now, int team);
    void BangRoom(const AIPoint& point, float now, int team);
    void UseGas(const AIPoint& point, float now, int team);
    void Chemlite(const AIPoint& point, float now, int team);
    void PlaceC2(const EntityHandle& door, float now, int team);
    void Breach(const EntityHandle& door, float now, int team);
    void PickLock(const EntityHandle& door, float now, int team);
    void UseOptiwand(const AIPoint& lookPoint, const AIPoint& roomPoint, float now, int team);
    void Disarm(const EntityHandle& device, const AIPoint& point, float now, int team);
    void Handcuff(AICharacter* character, float now, int team);
    // Kinds 0 to 3 and 8 always; 4 C2, 5 CS gas, 6 flash-bangs in the inventory; 7 a gun with
    // breaching rounds left. False for a record that is not placed, bound and on its feet.
    bool CanUseItemKind(int kind);

    // Handling of the nearest suspect, or of the most relevant hostage or civilian: reports,
    // orders to comply, approach, cuffing, gas and cover. 0 when that person is not this
    // officer's business (the think tries its next mode), 1 when handled.
    int ReportSuspect(float now);
    int ReportCivilian(float now);

    // --- Handling of suspects and civilians (AIOfficerHandling.cpp).
    // Shouts the order to comply at the character, when it is within CoverDistance: the key
    // "SUS_COMPLY_n", "HOST_COMPLY_n" or "CIVI_COMPLY_n" by its warnings, or "HOST_RELEASE" at a
    // stubborn suspect holding a hostage. A spoken order warns the people around and stresses
    // the character.
    void OrderCompliance(AICharacter* character, float now);
    // Whether the officer may close in on the character: always from a state other than
    // covering and in its own cell, else only when it sees the character now in its own cell or
    // the element's target cell.
    bool IsInReach(AICharacter& character);
    // The other AI-driven officer of the pair (8 with 9, 10 with 11); null for another slot.
    AIOfficer* Partner();
    // The gun in hand has rounds, and a full magazine unless experience is below
    // MinReloadExperience.
    bool IsReadyToFire();

    // Fields in order, behind the armed base's.
    int8_t mTeam = -1;
    uint8_t mCommandState = kOfficerCmd_None;
    uint8_t mFlashlightWanted = 0;
    float mFlashlightUntil = 0.0f;
    AIPoint mStopCheckPoint;
    EntityHandle mActionDevice;
    AICharacter* mActionCharacter = nullptr;
    uint8_t mClearFacing = kClearFacing_None;
    AIPoint mHome;
    AIPositionCandidate mClearCandidate;
    AIPoint mClearOrigin;
    int8_t mPieSide = 0;
    AIPoint mOfficerActionPoint;
    AIPoint mSecondPoint;
    uint8_t mInPosition = 0;
    uint8_t mStopPointMade = 0;
    uint8_t mHuntPending = 0;
    // Its element has reported it down: nobody perceives it any more.
    uint8_t mReportedDown = 0;
    // The slot word; empty for an officer outside the team slots.
    char mRadioName[kRadioNameSize] = "";

    // --- Door actions and room clearing steps.
    // A throwing position toward the target: the five flags go to the firing search as its shot
    // mode and its arguments s3 to s6.
    void MoveToThrowPosition(const AIPoint& target, float now, const int (&flags)[5]);
    // In throwing range of the target with a straight line to it.
    bool CanThrowFromHere(const AIPoint& target);
    // Sent to bang a room whose door his team has not opened yet.
    bool WaitsOnTeamDoor() const;
    // Already there, or the last order there found no route.
    bool ThrowSpotLeadsNowhere(const AIPoint& spot);
    // The clear's next point: walks to the candidate, or takes the element's next one.
    void ClearNextPoint(float now, int team);
    // Home becomes the approach point to the candidate; answers the passing side.
    int ComputeApproachPoint(const AIPositionCandidate& candidate, int useDistance);
    // Where to look on the way: the candidate pushed far out along the turned approach direction.
    void ComputeLookPoint(const AIPoint& from, const AIPoint& approach, const AIPoint& candidate,
                          AIPoint* out) const;
    // The door the clear meets on its way to the candidate: true when it took the think.
    bool HandleDoorOnTheWay(float now);
    // Opens the door and orders whoever hides by it to comply, dated orderTime.
    void OpenDoorOnHider(const EntityHandle& handle, const AIPoint& doorPoint, float now, float orderTime);

private:
    // The think's autonomous modes in order: true when one took the think.
    bool RunAutonomousMode(float now);
    bool HuntRoguePlayer(float now);
    bool CoverShooter(float now);
    bool HuntGunfire(float now);
    // The player's record: presence stress on the people it sees.
    void StressSeenPeople(float now);
    void UpdateFlashlight(float now);
    void ForgetAttacker(float now);
    // The movement is idle: no destination or not moving.
    bool IsIdle() const;
    void CancelItemAction();
    // The handler of "Moving To Position".
    void MoveToPositionStep(float now);
    void InPositionStep(float now, bool* endThink);
    // A move order to home with a position list of 20.
    void OrderHome(float now);
    void EnterRestHere(uint8_t state);
    void ReportInPosition();

    // --- Handling (AIOfficerHandling.cpp).
    // A complying character: its report once (the key), cuffing when due, else the approach,
    // and its first warning.
    void HandleComplying(AICharacter& character, bool inReach, const char* compliedKey, float now);
    // A stubborn character this officer handles, at the warnings' top, near and free of gas,
    // gets CS gas thrown in front of it: true when the throw began.
    bool GasIfStubborn(AICharacter& character, float now);
    // The item action dropped, then closing in on the character without firing.
    void Approach(AICharacter& character, bool inReach, float now);
    // Cover from an armed character when stress beats experience or the gun is not ready.
    bool CoverIfShaken(AICharacter& character, float now);
    // Fire back at a threatening character: the running fight goes on, else an engagement.
    void FightThreat(AICharacter& character, bool inReach, float now);
    // A partner on its feet that sees no suspect now goes hunting the character.
    void SendPartner(AICharacter& character);
};
