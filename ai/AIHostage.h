#pragma once

#include <cstdint>

#include "ai/AICharacter.h"
#include "ai/navigation/AIPoint.h"

class AIPositionList;

// A hostage or civilian: each think it draws one of eight behaviours by weights taken from what
// it knows, heard and feels, then runs it, which gives move orders, sets where it looks, its
// status text and its lines.
class AIHostage : public AICharacter {
public:
    enum : uint8_t {
        kBehaviour_Comply = 0,
        kBehaviour_Flee = 1,
        kBehaviour_SeekHidingPlace = 2,
        kBehaviour_Wait = 3,
        kBehaviour_Wander = 4,
        kBehaviour_TakeCover = 5,
        kBehaviour_Hunt = 6,
        kBehaviour_MoveToCaptor = 7,
    };
    static constexpr int kBehaviourCount = 8;
    // Boldness drawn from the Char never goes above this.
    static constexpr int16_t kMaxBoldness = 80;
    static constexpr int8_t kPersistence = 4;
    // The least time between two draws, unless it must react now.
    static constexpr float kDrawInterval = 2.0f;
    // A waiting character with no progress for this long picks another waypoint.
    static constexpr float kWaitRestTime = 3.0f;
    // A warning this recent makes a character in cover refuse out loud.
    static constexpr float kRefusalWindow = 5.0f;
    // Start modes that keep a character where it starts (1 hides, 5 is a hostage held).
    static constexpr uint8_t kStartMode_Hiding = 1;
    static constexpr uint8_t kStartMode_Held = 5;

    // Waiting, persistence 4, no points, no captor.
    AIHostage();

    bool IsPoliceSide() override;
    bool HasCaptor() override;
    AICharacter* GetCaptor() override;
    // Taken by the captor: goes to it.
    void SetCaptor(AICharacter* captor) override;
    AIPoint* GetLookPoint() override;
    void SetLookPoint(const AIPoint& point) override;
    bool IsFleeing() override;
    bool IsMovingToCover() override;
    bool IsWaiting() override;
    bool IsHunting() override;

    // Boldness and steadiness drawn from the Char, the friendly flag, the first behaviour from
    // its start mode (a hostage complies at once), then the binding as class 1.
    void InitFromCharacter(int index, Char* character, int mobile);
    // One think of the director's civilian pass: a running route search, the stun, then by
    // posture the draw and the walk, the evacuation of the secured and downed, the hider's
    // coming out; stress rises while enemies are known or a gunshot is heard.
    void Think(float now) override;
    // The persistence count, the officer close enough to make it comply, the weighted draw every
    // kDrawInterval (at once when it must react), the behaviour, then its encounter lines.
    void SelectBehaviour(float now);
    // The eight weights of the draw as they stand at now, with `exits` the room-has-exits flag.
    void ComputeWeights(float now, bool exits, int32_t (&weights)[kBehaviourCount]);
    // A shot of the attacker (may be null) hit this character: engaged with it, the stress of a
    // shot at that distance, and a shooter off the police side says "HOST_DOWN" or "CIVI_DOWN"
    // once this one is down or dead.
    void OnDown(AICharacter* attacker, float now);

    // --- The behaviours; each leaves mBehaviour at the one that ran last.
    void Comply(float now, bool isNew);
    void Flee(float now, bool isNew);
    void SeekHidingPlace(bool isNew, float now, bool forced);
    void Wait(bool isNew, float now);
    void Wander(bool isNew, float now);
    void TakeCover(bool isNew, float now);
    void Hunt(float now, bool isNew);
    void MoveToHostageTaker(float now);

    // Fields in order, behind the base's.
    uint8_t mBehaviour = kBehaviour_Wait;
    AIPoint mDestination;
    AIPoint mLookPoint;
    float mBehaviourTime = 0.0f;
    int8_t mPersistence = kPersistence;
    float mDrawTime = 0.0f;
    uint8_t mFriendly = 0;
    uint8_t mEncounterSaid = 0;
    AICharacter* mCaptor = nullptr;

private:
    // The present behaviour's operation.
    void RunBehaviour(float now, bool isNew);
    // The encounter lines after the behaviour.
    void SayEncounterLines(float now);
    // The engagement lasts StressDelay and while its character stands or complies.
    void KeepEngagement(float now);
    bool GunshotHeard(float now) const;
    bool SeenRecently(float now) const;
    // The best known character of the class as the perception scores it; null when none.
    AICharacter* NearestKnown(int aiClass);
    // That character when it is seen now and nearer than `range` (plain distance); else null.
    AICharacter* VisibleWithin(int aiClass, int32_t range);
    int32_t Known(int aiClass) const { return mPerception.CountOfClass(aiClass, false); }
    uint8_t StartMode() const;
    // The route is walked or still searched: the walk has not ended.
    bool IsOnTheWay() const;
    // A move order; false when no route can be made.
    bool MoveTo(const AIPoint& target, float now, const AIPoint& look, const AIPoint& threat, int crouch,
                int run, const AIPositionList* candidates);
    // The best cover from the threat within range, the other characters' goals kept clear: the
    // destination and a running move there, crouched when the place rates below Threat. False
    // when the search finds none.
    bool MoveToCover(const AIPoint& threat, int32_t range, float now);
    void SetStatus(const char* text) { SetText(mStatus, text); }
};
