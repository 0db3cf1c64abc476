#pragma once

#include <cstdint>

#include "characters/BodyController.h"
#include "engine/Vector3.h"
#include "game/GameServices.h"
#include "objects/ScalarProperty.h"
#include "objects/SkinProperty.h"
#include "objects/TimerProperty.h"

class AnimDataTable;
class TransDataTable;
struct AnimEntry;

// One region's animation player of a character. On the server it plays one record of the kind's
// "Animation" table at a time: it schedules the record's timed events and its end event as
// state-machine events of the character and replicates the record's index and region. On the
// client it feeds the skin's animation controller with the record, its blend and its follow-up,
// and hands the controller's events to the body.
class AnimChannel : public BodyController {
public:
    // Timers 0..2 carry a record's timed events, timer 3 its end event.
    static constexpr int kEventTimers = 3;
    static constexpr int kEndTimer = 3;
    static constexpr int kTimerCount = 4;
    // Seconds of a blend the transition table does not name.
    static constexpr float kDefaultBlend = 0.2f;
    static constexpr int16_t kNoRecord = -1;
    static constexpr uint8_t kNoRegion = 255;

    // The index and region replicate to the clients; the timers and the animation member stay
    // on their side. Registers its members with the entity record under construction.
    AnimChannel(CharBody* body, Char* owner);
    ~AnimChannel() override;

    // Server: posts the playing record's repeat event.
    void ServerUpdate(float dt) override;
    // Client: hands this frame's animation events to the body, then queues the replicated
    // record. An index outside the table or a region other than 0..2 queues nothing.
    void Update(float dt) override;

    // Server: ends the current record as done (1) or cancelled (0). The timers stop and current
    // becomes -1; the notice is answered with 0 (done) or -2 (cancelled, or nothing was playing);
    // with `post` the record's done or cancel event goes to the state machine.
    virtual void EndAnim(int done, int post);
    // Server, at spawn: the kind's tables (not owned; they outlive the character).
    virtual void SetTables(AnimDataTable* animTable, TransDataTable* transTable);
    // Server: cancels what plays (its cancel event posted), then starts the record at `index`
    // as `region` (0 full, 1 lower, 2 upper): its timed events, and `endEvent` after the larger
    // of minTime, the timed events and duration + blend. The notice (null for none) is kept and
    // answered when the record ends. More than three timed events is the fatal
    // "Max of %d timers exceeded".
    virtual void Play(const AnimEntry* record, int index, const char* endEvent, NotifyProperty* notify,
                      float minTime, int region);
    // "timer" ("timer2" on the upper channel).
    virtual const char* GetEndEvent() const;
    // Client, once: the kind's tables.
    virtual void SetClientTables(AnimDataTable* animTable, TransDataTable* transTable);
    // Client: replaces the controller's tracks by the record (blended in over blendTime when
    // above 0) and its next animation.
    virtual void QueueTransition(const AnimEntry* record, float blendTime, int region);

    // EndAnim(0, 1): the record is cancelled and its cancel event posted.
    void Cancel() { EndAnim(0, 1); }

    // The playing record's index (-1 none), the index played last (-1 before the first) and the
    // region the current record plays as (255 before the first).
    int GetCurrent() const { return mCurrent.Get(); }
    int GetLast() const { return mLast.Get(); }
    int GetRegion() const { return mRegion.Get(); }
    int IsPlaying() const { return mCurrent.Get() != kNoRecord ? 1 : 0; }
    // The record at the index of the animation table; null without a table or outside it.
    const AnimEntry* GetRecord(int index) const;
    const AnimEntry* GetCurrentRecord() const { return GetRecord(mCurrent.Get()); }
    const AnimEntry* GetLastRecord() const { return GetRecord(mLast.Get()); }
    AnimDataTable* GetAnimTable() const { return mAnimTable; }
    TransDataTable* GetTransTable() const { return mTransTable; }
    // The blend from one record's name to another's: the transition table's time (its
    // ("default", "default") pair standing in for a missing one), else 0.2.
    float TransitionTime(const char* from, const char* to) const;

    AnimProperty& GetAnim() { return mAnim; }
    const TimerProperty& GetTimer(int i) const { return mTimers[i]; }

protected:
    // Looks the event up among the state machine's events and posts it; an empty name or a
    // character without a state machine posts nothing.
    void PostCharEvent(const char* name) const;
    // Starts timer i with the event of that name ("'%s' is not a valid event" in the trace when
    // the state machine lacks it; the timer runs all the same).
    void StartTimer(int i, float seconds, const char* eventName);
    // 1 when the client poses the record afresh each frame instead of keeping a playing loop
    // queued; base: never.
    virtual int PosesEachFrame(const AnimEntry* record) const;
    // Queues the record's next animation, blended when it does not loop.
    void QueueNext(const AnimEntry* record, int region);
    // The record of the replicated index on the client; null for none, an index outside the
    // table or a region outside 0..2.
    const AnimEntry* ReplicatedRecord() const;

    ShortProperty mCurrent;
    ShortProperty mLast;
    ByteProperty mRegion;
    AnimProperty mAnim;
    TimerProperty mTimers[kTimerCount];
    AnimDataTable* mAnimTable = nullptr;
    TransDataTable* mTransTable = nullptr;
};

// The lower-body channel: full-body and lower-body records, and the character's movement by its
// record's root velocity; on the client its footsteps and wet footprints.
class LowerBodyAnim : public AnimChannel {
public:
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;
    // Footstep sounds by gait (0 walk, 1 run), material and variant.
    static constexpr int kGaits = 2;
    static constexpr int kMaterials = kMaterialCount;
    static constexpr int kVariants = 3;
    static constexpr int kFootsteps = kGaits * kMaterials * kVariants;
    static constexpr int kMaterial_Liquid = 1;
    static constexpr int kMaterial_Mud = 2;
    // A foot plant traces this far above and below the foot.
    static constexpr float kFootTraceReach = 12.0f;
    static constexpr uint32_t kFootTraceMask = 0x21009e;
    // A step into liquid or mud leaves this many wet prints.
    static constexpr int kWetSteps = 3;
    static constexpr float kWetPrintHeight = 6.0f;
    // A falling body gains 384 units/s downward each frame, to at most 1536.
    static constexpr float kFallStep = 384.0f;
    static constexpr float kFallLimit = 1536.0f;
    static constexpr float kMotionEpsilon = 0.001f;

    LowerBodyAnim(CharBody* body, Char* owner);

    // The repeat event, then the character moves: by gravity while it falls, along its leader
    // in follow mode, else by the root velocity ramping toward the target (at most half the
    // bound radius a frame).
    void ServerUpdate(float dt) override;
    // Ending a record also ends its motion, once nothing plays in its place.
    void EndAnim(int done, int post) override;
    // The tables, then the controller, both feet planted, the foot bones and the footsteps of
    // the character's footstep prefix.
    void SetClientTables(AnimDataTable* animTable, TransDataTable* transTable) override;
    // Server: the follow flag, the root velocity clamped between start and target per axis, and
    // the step and target.
    virtual void SetMotion(const Vector3& startVelocity, const Vector3& step, const Vector3& target, int follow);

    // Client, from the animation events LPLANT, LLIFT, RPLANT and RLIFT: a plant during a walk
    // or run finds the ground 12 units about the foot, plays a step sound of its material
    // (material 0's for a material outside 0..11) and leaves wet prints after liquid or mud.
    void OnFootEvent(int foot, int planted);

    // The lower channel of the character this one is linked to, whose animation displacement the
    // follow mode walks by (not owned; null, the default, for none).
    void SetLeader(const LowerBodyAnim* leader) { mLeader = leader; }
    const LowerBodyAnim* GetLeader() const { return mLeader; }

    // A random one of the step sounds present for the gait and material, material 0's when it has
    // none or lies outside 0..11; 0 when neither has one.
    int ChooseFootstep(int gait, int material) const;
    // The footstep table's sound entry (0 none) and the state the foot events keep.
    int GetFootstep(int gait, int material, int variant) const;
    int IsFootPlanted(int foot) const { return mFootPlanted[foot]; }
    int GetWetCount(int foot) const { return mWetCount[foot]; }
    int GetFollow() const { return mFollow; }
    const Vector3& GetRootVelocity() const { return mRootVelocity; }
    const Vector3& GetVelocityStep() const { return mVelocityStep; }
    const Vector3& GetTargetVelocity() const { return mTargetVelocity; }

private:
    void Fall(float dt);
    void Follow();
    void Walk(float dt);
    // The third texture name of the character's skin entry; "" for none.
    const char* FootstepPrefix() const;
    void LoadFootsteps();
    void LeaveWetPrint(int foot, const Vector3& footPoint);

    uint8_t mFootPlanted[2] = {};
    int32_t mWetCount[2] = {};
    int32_t mWetMaterial[2] = {};
    int32_t mFootBone[2] = {};
    uint8_t mFollow = 0;
    Vector3 mRootVelocity;
    Vector3 mVelocityStep;
    Vector3 mTargetVelocity;
    // The record that set the motion has ended; a new motion clears it.
    uint8_t mMotionEnded = 0;
    int32_t mFootsteps[kFootsteps] = {};
    const LowerBodyAnim* mLeader = nullptr;
};

// The upper-body channel: upper-body records; an aim record poses the torso between its three
// pitch poses by the aim pitch.
class UpperBodyAnim : public AnimChannel {
public:
    // The aim pose is taken again when the blend moved more than this, at most every 0.1 s.
    static constexpr float kAimBlendStep = 0.1f;
    static constexpr float kAimBlendInterval = 0.1f;

    UpperBodyAnim(CharBody* body, Char* owner);

    const char* GetEndEvent() const override;
    // Aim records are posed by the aim blend while the body allows aiming (else the tracks are
    // only cleared); other records as the base queues them.
    void QueueTransition(const AnimEntry* record, float blendTime, int region) override;

    // The blend of the aim pitch: 0 at -48 degrees, 0.5 level, 1 at +48 degrees.
    static float AimBlendOf(float aimPitch);
    // -1 when none was posed.
    float GetLastAimBlend() const { return mLastAimBlend; }
    void SetLastAimBlend(float blend) { mLastAimBlend = blend; }

protected:
    // Aim records: their pose follows the pitch, so a playing one is never topped up with plain
    // tracks (those would play its poses as frames).
    int PosesEachFrame(const AnimEntry* record) const override;

private:
    void QueueAim(const AnimEntry* record, float blendTime, int region);

    float mLastAimBlend = -1.0f;
};
