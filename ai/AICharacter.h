#pragma once

#include <cstdint>

#include "ai/AIMovement.h"
#include "ai/AIPercent.h"
#include "ai/AIPerception.h"
#include "ai/AIWaitState.h"
#include "ai/navigation/AIPoint.h"
#include "objects/EntityHandle.h"

class AIPositionList;
class Char;
class GameEntity;
class NotifyProperty;

// `from` moved 8 units to one side of the line toward `toward`, turned by `steps` (-2 for the
// left, +2 for the right): where a leaning character sees and fires from. A direction of none
// leaves the point.
AIPoint AILeanedPoint(const AIPoint& from, const AIPoint& toward, int steps);

// The base of every AI record: one per AI-driven person of the mission, held in the director's
// fixed arrays, bound to its Char at the mission's start. It drives the Char only through the
// Char's own operations and keeps what every class shares: where it is, its waits, what it heard,
// its warnings, stress and the other percentages, and its speech.
class AICharacter {
public:
    // AI classes.
    enum : int8_t { kClass_None = -1, kClass_Hostage = 1, kClass_Suspect = 2, kClass_Officer = 3 };
    // Postures: the Char's mState.
    enum : uint8_t {
        kPosture_Standing = 0,
        kPosture_Complying = 1,
        kPosture_Secured = 2,
        kPosture_Downed = 3,
        kPosture_Dead = 4,
        kPosture_Hiding = 5,
    };
    static constexpr uint8_t kNoOfficer = 255;
    static constexpr int8_t kMaxWarningLevel = 7;
    static constexpr int kStatusSize = 50;
    // The game event of a character that starts to wait for evacuation.
    static constexpr int kGameEvent_AwaitingEvac = 9;
    // The result codes of the officers' timed door notices and the lines they bring.
    static constexpr uint32_t kDoorNotice_First = 1000;
    static constexpr uint32_t kDoorNotice_Last = 1004;

    // Unbound: every point no point, the waits idle, no cell, "Invalid" in both texts.
    AICharacter();
    // Non-virtual: the records live in the director's arrays of their own classes.
    ~AICharacter() = default;
    AICharacter(const AICharacter&) = delete;
    AICharacter& operator=(const AICharacter&) = delete;

    // --- The operations every class answers, in their slot order.
    virtual bool HasWeapon();
    virtual int16_t GetBaseSkill();
    virtual AICharacter* GetTarget();
    // The Char's aim state 0 with factor 1.0.
    virtual void Reset();
    virtual void ClearAction();
    virtual bool IsPoliceSide();
    virtual bool IsBusy();
    virtual bool HasCaptor();
    virtual bool IsHoldingHostage();
    virtual AICharacter* GetCaptor();
    virtual AICharacter* GetHostage();
    virtual void SetCaptor(AICharacter* captor);
    // What the character looks at; owned by the record.
    virtual AIPoint* GetLookPoint() = 0;
    virtual void SetLookPoint(const AIPoint& point);
    // Kept in its place; false in every class and called nowhere.
    virtual bool Reserved();
    virtual bool IsReadyingWeapon();
    virtual bool IsLineOfFireBlocked();
    virtual bool CanFire();
    // The world points between which the character shoots.
    virtual void GetShotLine(Vector3* from, Vector3* to);
    virtual void CountShot();
    virtual bool Aim(int allowBlind);
    virtual bool HasSkillPenalty();
    virtual int8_t GetElement();
    // The line of the slot: the base says it as Say(now, key, 0), the mode word and the target
    // ignored.
    virtual bool Say(float now, const char* key, int interrupt, const char* modeWord, AICharacter* target);
    virtual bool HasLightOn();
    virtual bool IsFleeing();
    virtual bool IsMovingToCover();
    virtual bool IsWaiting();
    virtual bool GetGoalFlag();
    virtual bool IsHunting();
    virtual bool DefersWeaponUpkeep();
    virtual void ShowShots(int n);
    virtual void Think(float now);

    // --- Binding and upkeep.
    // Binds the record to the Char (kept, not owned): active, "Initializing", the position and
    // its cell from the Char's origin, the bed hider from its hide location, the composure drawn
    // from its mAIStress, which then becomes 0.
    void InitFromCharacter(Char* character, int mobile, int aiClass, int index);
    // Gas, flash-bang and stress upkeep, the Char's mSkill and mComplianceLevel (1 to 3, also
    // answered). Called at the start of every movement update.
    int32_t UpdateCondition(float now);
    // One more warning (at most 7, answered); the first officer to warn is kept and the others
    // that officer warned are released. An officer index of 255 (or -1) is none.
    int8_t RaiseWarning(float now, uint8_t officerIndex);
    // Unseen and unwarned for long enough: the warning level falls by one.
    void DecayWarnings(float now);
    // Active, and the Char stands, crouches or complies.
    bool IsAlive() const;

    // --- Remembered sound.
    // A remembered sound now louder than strength, or a character firing a burst.
    bool RemembersLouder(float now, int16_t strength);
    void RememberSound(const AIPoint& point, float now, int16_t strength, int16_t kind, uint8_t byOfficer);
    // The remembered sound's strength now (it is never lowered where it is stored); a sound that
    // has faded to RememberSound is forgotten and answers 0.
    int32_t DecaySoundMemory(float now);

    // --- Reactions, each to an event at the squared distance d2 (AI units).
    // The distance band b of a reaction: 10, 8, 6 or 3 from near to far.
    static int DistanceBand(int64_t d2);
    void OnShotNearby(int64_t d2, float now);
    void OnNoise(int64_t d2, float now);
    void AddStressFromShot(int64_t d2, float now);
    void OnYelledAt(int64_t d2, float now);
    // The Char's mFlashbangLevel hits a non-officer: flash level, stress, and a stun unless both
    // its rolls hold.
    void OnFlashbang(float now);

    // --- Player reports and notices.
    // The EVAC report: a secured or downed character waits for evacuation; anybody else gets the
    // nearest team officer's answer.
    void AnswerEvacuation(float now);
    // Once the wait is over and nobody saw the character for a while, it leaves the mission.
    void UpdateEvacuation(float now);
    // A completion notice of the Char offered by the director: true when this record awaited it.
    bool OnDoorState(NotifyProperty* notice, float now);

    // --- Movement (AICharacterMovement.cpp).
    // A move order to the target, looking at `look` (may be null), keeping away from the threats,
    // avoiding the candidates (may be null). "No Move" when the target is within MinMoveDistance
    // (true, no route), "New Move Order" (true), "No Path" (false).
    bool SetMoveOrder(const AIPoint& target, float now, const AIPoint* look, const AIPoint& threat1,
                      const AIPoint& threat2, int crouch, int run, const AIPositionList* candidates);
    // Once per think: follows the route, opens and closes doors, makes way, re-plans when stuck.
    // stop 1 stops at each waypoint.
    void UpdateMovement(float now, int stop);
    // direct 0: a move order to the own position with the stored styles and threats; direct 1:
    // a stand-still goal facing the look point, the movement idle.
    void StopMoving(float now, int direct);
    // Holds the character where it stands ("Delaying") until `until`, or for the pause before a
    // walk when that is not later than the AI clock; not near a doorway waypoint unless forced.
    void DelayInPlace(float until, int force);
    // One 0.2 s step toward the waypoint: a door ahead, a blocker, the stuck rule.
    void StepMovement(float now);
    // An idle character makes way for a door being opened or for a player's officer.
    bool GetOutOfTheWay(float now);
    // Moves to a place beside the way of a character going from blockerPosition to blockerTarget,
    // leaving a re-order back to the old goal (or spot) pending.
    bool StepAside(const AIPoint& blockerPosition, const AIPoint& blockerTarget, float now);
    // A new route to the same goal around the blocker's target and the standing characters.
    bool MoveAround(const AIPoint& blockerTarget, int radius, float now);
    // Asked of another: it walks away from the point.
    bool IsMovingAwayFrom(const AIPoint& point);
    // Where the character is about to be: 6 ahead of it.
    void GetLeadPoint(AIPoint* out);
    // Where a character in the way is going: its position when it stands, else its lead point.
    void GetBlockTarget(AIPoint* out);
    // The first officer, suspect or hostage record in the way within range.
    AICharacter* FindBlocker(int32_t range);
    bool IsBlockedBy(AICharacter& other, const AIPoint& lead, int64_t goalDistSq, int32_t range);
    // A door 24 units ahead (the route's heading, else with pathOnly 0 the aim heading, and one
    // step to either side); true unless it is open.
    bool FindDoorAhead(EntityHandle* door, int pathOnly);
    // Opens a shut or closing door with a generic use and waits for it; false when it is not
    // such a door or an officer meets it locked.
    bool OpenDoor(const EntityHandle& door, float now);
    // Closes the door last used behind the character when it is open and near.
    void CloseDoorBehind(float now);
    // The Char's generic use of the door with a notice; the door wait awaits it.
    void UseDoor(const EntityHandle& door, float now);
    // The character's cell has ways into other cells (no cell: cell 0 with one way enough).
    bool RoomHasExits() const;
    void SetMoveStatus(const char* text) { SetText(mMoveStatus, text); }

    // --- Speech.
    // Says a line unless one is playing; an interrupt line may cut into a line that was not one
    // itself, or into any within 0.3 s of the last granted MaySpeak. Answers whether it spoke.
    bool Say(float now, const char* key, int interrupt);

    // --- Sight (AICharacterPerception.cpp).
    // AI_Entity::CanSeeCharacterFrom from the viewer's position, else from it moved 8 units to
    // the left, then to the right, of the line to the target: `lean` -1 or +1 for the side that
    // saw, 0 for none.
    static bool CanSeeBodyLeaning(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int viewerCrouched,
                                  const AIPoint& target, int16_t targetCell, GameEntity* targetEntity,
                                  int targetCrouched, int8_t* lean, AIPoint* seen, int entityMode, int noIgnore,
                                  uint8_t* hitCharacter);
    // Whether this character sees the other, as the perception asks it: range, then beyond twice
    // CharacterProximity the dark room, the back and the officer who already sees this one, then
    // the body from the recorded lean. A character outside the navigation map is unseen and,
    // unless it is a player's officer, deactivated.
    bool CheckSight(AICharacter& other);
    // The other's body, leaning when needed; a success records the lean side.
    bool CanSeeCharacter(AICharacter& other, AIPoint* seen, int entityMode, int noIgnore);
    // The other's body from the eye at the recorded lean side.
    bool CanSeeCharacterLeaning(AICharacter& other, AIPoint* seen, int entityMode, int noIgnore);
    // AI_Entity::TestShot from this character; a clear line records the lean side.
    bool TestLineOfFire(const AIPoint& target, int doorMode, int entityMode, int extraMask, int noIgnore);
    // The point from the eye at the recorded lean side.
    bool CanSeeTarget(const AIPoint& target, int doorMode, int entityMode, int extraMask, int noIgnore);

    // --- What the perception tells.
    // The most relevant known enemy: suspects for the police side, else officers, then suspects.
    AICharacter* FindNearestEnemy();
    // Known (or, with seenNowOnly, visible) suspects, plus officers off the police side.
    int32_t GetEnemyCount(bool seenNowOnly);
    // Aware of the police: alerted, engaged, a shot heard (unless started hiding or asleep), or
    // near the player's officer or a team officer in a linked cell. Once true, it stays.
    bool IsAlerted();
    // The crouch flag the sight tests take: the crouch style of the current order.
    int Crouched() const { return mMovement.mOrderCrouch; }

    // The nearest other live record within radius (height-weighted), officers first, then
    // suspects, then hostages; null when none.
    AICharacter* FindNearestCharacter(int32_t radius);
    bool IsOfficer() const { return mClass == kClass_Officer; }
    // The Char's mState; none without a Char.
    int Posture() const;
    // The passing side: 1 for a negative side value, 2 for a positive one, 0 for 0.
    void SetSidePreference(int side) { mSidePreference = uint8_t(side < 0 ? 1 : side > 0 ? 2 : 0); }

    // Fields in order.
    Char* mChar = nullptr;
    uint8_t mActive = 0;
    int8_t mClass = kClass_None;
    int8_t mIndex = -1;
    uint8_t mFlagAfterIndex = 0;
    uint8_t mMobile = 0;
    // The lower value gets right of way when two characters block each other.
    uint8_t mStackOrder = 0;
    uint8_t mSidePreference = 0;
    AIPoint mPosition;
    AIPoint mProgressPoint;
    AIPoint mRecentPoint;
    AIPoint mPreviousRecentPoint;
    float mLastStepTime = 0.0f;
    int16_t mCell = -1;
    int16_t mPreviousCell = -1;
    AIPoint mCellChangePoint;
    AIMovement mMovement;
    AIWaitState mDoorWait;
    EntityHandle mDoor;
    AISpeechTimer mSpeech;
    uint8_t mEngageFlag = 1;
    uint8_t mOfficerFlag = 1;
    uint8_t mReorderPending = 0;
    uint8_t mReorderForced = 0;
    AIPoint mOrderTarget;
    float mDelayBase = 0.0f;
    uint8_t mFacingSent = 0;
    AIPerception mPerception;
    uint8_t mHasSound = 0;
    uint8_t mNewSound = 0;
    AIPoint mSoundPoint;
    int16_t mSoundStrength = 0;
    int16_t mSoundKind = 0;
    float mSoundTime = 0.0f;
    uint8_t mSoundByOfficer = 0;
    uint8_t mEngaged = 0;
    AICharacter* mEngagedWith = nullptr;
    float mEngagedTime = 0.0f;
    uint8_t mWarned = 0;
    uint8_t mWarnedBy = kNoOfficer;
    int8_t mWarningLevel = 0;
    float mWarningTime = 0.0f;
    float mDeadline = 0.0f;
    uint8_t mEvacuating = 0;
    AIPercent mFlashLevel;
    float mFlashTime = 0.0f;
    AIPercent mGasLevel;
    float mGasTime = 0.0f;
    AIPercent mStress;
    float mStressTime = 0.0f;
    AIPercent mComposure;
    float mStunnedUntil = 0.0f;
    AIPercent mBoldness;
    AIPercent mSteadiness;
    uint8_t mReactNow = 0;
    uint8_t mAlerted = 0;
    uint8_t mBedHider = 0;
    uint8_t mFlagAfterBedHider = 0;
    uint8_t mContact = 0;
    uint8_t mReported = 0;
    uint8_t mFlagAfterReported = 0;
    char mStatus[kStatusSize];
    char mMoveStatus[kStatusSize];

protected:
    // The text into the buffer of kStatusSize, cut to fit.
    static void SetText(char (&buffer)[kStatusSize], const char* text);

private:
    // The parts of the movement update of a mobile character: closing the door behind, the next
    // waypoint, the pending re-order, the walking step, standing and facing.
    void StepRoute(float now, int stop);
    // The re-order after a step aside, then the wait of its delay base.
    void Reorder(float now);
    // Stands where it is until t ("Delaying"), its spot kept as a detour of the route.
    void HoldUntil(float t);
    // While walking: aims at the look point and re-issues the goal when the lean or crouch
    // the Char shows is not the one ordered.
    void KeepGoalStyle(float now);
    void StandAndFace(float now);
    // The blocker rules of a walking step: true when the step ends there.
    bool MakeWayFor(AICharacter& other, float now);
};
