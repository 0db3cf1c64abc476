/*
 * Plays animation records on a character's lower and upper body. Play stores a record's index and
 * region in replicated properties and starts timers for its events; EndAnim stops them and reports
 * the outcome. Update reads those properties back and queues matching tracks on mAnim, using mLast
 * to pick the blend from the previous record. The lower body also moves the character in
 * ServerUpdate and makes footsteps, while the upper body blends aim poses by pitch. Tables must be
 * set first, since without them no index resolves to a record.
 */
#include "characters/AnimChannel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharHandlerTable.h"
#include "effects/Effect.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/WorldTrace.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/ParamList.h"
#include "objects/SoundProperty.h"

namespace {

bool NearlyZero(const Vector3& v, float epsilon)
{
    return std::fabs(v.x) < epsilon && std::fabs(v.y) < epsilon && std::fabs(v.z) < epsilon;
}

// A heading h turns (0, 0, 1) into (sin h, 0, cos h).
Vector3 TurnedBy(const Vector3& v, float heading)
{
    const float s = std::sin(heading), c = std::cos(heading);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

// Only the size of step counts; the direction comes from the target, which is never overshot. From
// 0 toward 5 with a step of -3, the value goes to 3, then 5, and stays there.
float StepToward(float value, float step, float target)
{
    const float size = std::fabs(step);
    return value < target ? std::min(value + size, target) : std::max(value - size, target);
}

// For a target of 0 or less the value stays within target..start, else within start..target.
float ClampBetween(float value, float start, float target)
{
    // The outer call applies start, so start wins if the two bounds are the wrong way round. With
    // start 1 and target 5, a value of 0 becomes 1; with start 0 and target -5, a value of 3
    // becomes 0.
    if (target <= 0.0f)
        return std::min(std::max(value, target), start);
    return std::max(std::min(value, target), start);
}

} // namespace

// ---- AnimChannel

AnimChannel::AnimChannel(CharBody* body, Char* owner)
    : BodyController(body, owner),
      mCurrent(kPropertyMode_ServerToClient),
      mLast(kPropertyMode_Local),
      mRegion(kPropertyMode_ServerToClient),
      mAnim(owner ? &owner->mSkins[0] : nullptr, kPropertyMode_Local)
{
    for (TimerProperty& timer : mTimers)
        timer.Register(kPropertyMode_Local, 0);
    mCurrent = kNoRecord;
    mLast = kNoRecord;
    mRegion = kNoRegion;
}

AnimChannel::~AnimChannel() = default;

// Null as long as no table is set, so callers have to test the result.
const AnimEntry* AnimChannel::GetRecord(int index) const
{
    return mAnimTable ? mAnimTable->GetEntry(index) : nullptr;
}

float AnimChannel::TransitionTime(const char* from, const char* to) const
{
    return mTransTable ? mTransTable->Lookup(from, to, kDefaultBlend) : kDefaultBlend;
}

void AnimChannel::PostCharEvent(const char* name) const
{
    if (!name || !*name || !mChar || !mChar->mStateMachine)
        return;
    CharHandlerTable* machine = mChar->mStateMachine;
    machine->PostEvent(machine->FindEvent(name, 1), nullptr);
}

// Without a state machine the event is -1, which the cast turns into 0xFFFFFFFF; the timer is
// started all the same.
void AnimChannel::StartTimer(int i, float seconds, const char* eventName)
{
    const int event = mChar && mChar->mStateMachine ? mChar->mStateMachine->FindEvent(eventName, 1) : -1;
    mTimers[i].Start(seconds, mChar, static_cast<uint32_t>(event), eventName);
}

// Posts the event on every call for as long as a record is current, not just once at its start.
void AnimChannel::ServerUpdate(float)
{
    if (const AnimEntry* record = GetCurrentRecord())
        PostCharEvent(record->secondExtraName.Text());
}

void AnimChannel::SetTables(AnimDataTable* animTable, TransDataTable* transTable)
{
    // The tables are kept by pointer and not copied, so they must outlive their use by this
    // channel.
    mAnimTable = animTable;
    mTransTable = transTable;
}

void AnimChannel::SetClientTables(AnimDataTable* animTable, TransDataTable* transTable)
{
    SetTables(animTable, transTable);
}

const char* AnimChannel::GetEndEvent() const { return "timer"; }

void AnimChannel::Play(const AnimEntry* record, int index, const char* endEvent, NotifyProperty* notify,
                       float minTime, int region)
{
    // Ends the old record as interrupted, which posts its fourthExtraName and answers its notify
    // with -2. A null record therefore simply stops the channel.
    EndAnim(0, 1);
    if (!record)
        return;
    // Worked out before mLast is overwritten below, since it needs the record played before.
    // Looping records get no blend here.
    float blend = 0.0f;
    if (!record->loops && mLast.Get() != kNoRecord)
        if (const AnimEntry* last = GetLastRecord())
            blend = TransitionTime(last->name.Text(), record->name.Text());

    // Marked for every client even when unchanged, so that a replay reaches them.
    mLast = static_cast<int16_t>(index);
    mCurrent = static_cast<int16_t>(index);
    mRegion = static_cast<uint8_t>(region);
    mCurrent.SetAllChangeBits();
    mRegion.SetAllChangeBits();

    float endTime = minTime;
    for (size_t i = 0; i < record->timedEvents.size(); ++i) {
        if (i >= kEventTimers)
            ParamError("Max of %d timers exceeded", kTimerCount);
        const AnimTimedEvent& timed = record->timedEvents[i];
        StartTimer(static_cast<int>(i), timed.time, timed.eventName.Text());
        endTime = std::max(endTime, timed.time);
    }
    // The end timer fires after the latest of minTime, the timed events and the animation with its
    // blend. With minTime 1.0, an event at 0.8, a duration of 1.2 and a blend of 0.25, that is
    // 1.45 seconds.
    endTime = std::max(endTime, GetAnimDuration(record->anim) + blend);
    StartTimer(kEndTimer, endTime, endEvent);
    // Assigned last, because EndAnim above clears mNotify.
    mNotify.Assign(notify);
}

// The notify is answered with 0 for a finished record and -2 for one cut short or when nothing was
// playing. Timers stop first so that no event of the old record fires later.
void AnimChannel::EndAnim(int done, int post)
{
    for (TimerProperty& timer : mTimers)
        timer.Stop();
    // The index is saved and mCurrent cleared before the event is posted, so a handler that starts
    // a new record at once would not have it wiped out here.
    const int index = mCurrent.Get();
    mCurrent = kNoRecord;
    if (index == kNoRecord) {
        AddTimedEntityPair(&mNotify, -2, 0.0f);
        mNotify.Assign(nullptr);
        return;
    }
    AddTimedEntityPair(&mNotify, done ? 0 : -2, 0.0f);
    mNotify.Assign(nullptr);
    const AnimEntry* record = GetRecord(index);
    if (post && record)
        PostCharEvent(done ? record->thirdExtraName.Text() : record->fourthExtraName.Text());
}

// A region above kAnimRegion_Upper means there is nothing to show, whatever index mCurrent holds.
const AnimEntry* AnimChannel::ReplicatedRecord() const
{
    if (mRegion.Get() > kAnimRegion_Upper)
        return nullptr;
    return GetCurrentRecord();
}

void AnimChannel::Update(float)
{
    if (mBody)
        for (int i = 0; i < mAnim.GetEventCount(); ++i)
            mBody->OnAnimEvent(mAnim.GetEventName(i));

    // Comes after the event loop, so events of tracks still playing reach the body even when no
    // record is current.
    const AnimEntry* record = ReplicatedRecord();
    if (!record)
        return;
    const int region = mRegion.Get();
    // A record that is already playing isn't restarted. If it loops, its queue is topped up to two
    // tracks so that one always follows; with one track left, one is added. Records of priority 0
    // and those posed each frame go on to QueueTransition every time.
    if (record->priority != 0 && !PosesEachFrame(record) && StrEqualNoCase(mAnim.GetAnimName(), record->name.Text())) {
        if (record->loops)
            for (int tracks = mAnim.GetTrackCount(); tracks < 2; ++tracks) {
                DebugTrace("Queuing %s", record->next.Text());
                mAnim.AddTrack(record->next.Text(), 0, -1, static_cast<uint32_t>(region));
            }
        return;
    }
    const AnimEntry* last = GetLastRecord();
    const float blend = last ? TransitionTime(last->name.Text(), record->name.Text()) : 0.0f;
    QueueTransition(record, blend, region);
}

int AnimChannel::PosesEachFrame(const AnimEntry*) const { return 0; }

// An empty next name ends the chain. A record that doesn't loop gets a blend track first if its
// transition time is above 0; a looping one goes straight to the next track.
void AnimChannel::QueueNext(const AnimEntry* record, int region)
{
    if (record->next.IsEmpty())
        return;
    if (!record->loops) {
        const float blend = TransitionTime(record->name.Text(), record->next.Text());
        if (blend > 0.0f) {
            DebugTrace("Queuing transition %s, time=%.2f", record->next.Text(), blend);
            mAnim.AddBlendTrack(record->next.Text(), 0, blend, static_cast<uint32_t>(region));
        }
    }
    DebugTrace("Queuing %s", record->next.Text());
    mAnim.AddTrack(record->next.Text(), 0, -1, static_cast<uint32_t>(region));
}

void AnimChannel::QueueTransition(const AnimEntry* record, float blendTime, int region)
{
    mAnim.ClearTracks();
    const char* name = record->name.Text();
    if (blendTime > 0.0f) {
        DebugTrace("Queuing transition %s, time=%.2f", name, blendTime);
        mAnim.AddBlendTrack(name, 0, blendTime, static_cast<uint32_t>(region));
    }
    DebugTrace("Queuing %s", name);
    mAnim.AddTrack(name, 0, -1, static_cast<uint32_t>(region));
    QueueNext(record, region);
    // mLast has to take the index before mCurrent is cleared. Clearing keeps a record that doesn't
    // loop from being queued again at the next Update, while a looping one stays current so that
    // Update can top it up.
    mLast = mCurrent.Get();
    if (!record->loops)
        mCurrent = kNoRecord;
}

// ---- LowerBodyAnim

LowerBodyAnim::LowerBodyAnim(CharBody* body, Char* owner) : AnimChannel(body, owner) {}

void LowerBodyAnim::ServerUpdate(float dt)
{
    AnimChannel::ServerUpdate(dt);
    if (!mChar)
        return;
    // Without this, a walk that ends unreplaced (an unseen body plays no idle) carries the body
    // on for good.
    if (mMotionEnded && !IsPlaying()) {
        mRootVelocity = Vector3{};
        mTargetVelocity = Vector3{};
        mMotionEnded = 0;
    }
    // Falling takes precedence over following, and following over walking. Fall and Walk leave
    // this tick's shift in mPosVel for the common step below, whereas Follow sets the position
    // itself and returns.
    if (mChar->mFalling.Get()) {
        Fall(dt);
    } else if (mFollow && mLeader) {
        Follow();
        return;
    } else {
        Walk(dt);
    }
    mChar->SetPosition(Plus(mChar->mPos.Get(), Times(mChar->mPosVel.Get(), mChar->mMoveAxes.Get())));
}

// Only y changes. x and z keep the shift that Walk last left, so a falling body carries on
// sideways.
void LowerBodyAnim::Fall(float dt)
{
    Vector3 velocity = mChar->mPosVel.Get();
    velocity.y = std::max(velocity.y - kFallStep, -kFallLimit) * dt;
    mChar->mPosVel = velocity;
}

// Takes the distance from the leader's horizontal root motion and the direction from this body's
// own target velocity and heading. A leader's shift of (3, 1, 4) gives length 5, so a target of
// (0, 0, 2) at heading 0 moves the body by (0, 0, 5). The early return also avoids normalizing a
// vector close to zero.
void LowerBodyAnim::Follow()
{
    if (NearlyZero(mTargetVelocity, kMotionEpsilon))
        return;
    const Vector3& shift = mLeader->mAnim.GetRootMotion();
    const float length = std::sqrt(shift.x * shift.x + shift.z * shift.z);
    const Vector3 move = TurnedBy(Scaled(Normalized(mTargetVelocity), length), mChar->mCharHeading.Get());
    mChar->SetPosition(Plus(mChar->mPos.Get(), move));
}

// The velocity is relative to the body and moves one mVelocityStep per call toward its target; dt
// enters only when it is turned into a shift in world space.
void LowerBodyAnim::Walk(float dt)
{
    mRootVelocity = {StepToward(mRootVelocity.x, mVelocityStep.x, mTargetVelocity.x),
                     StepToward(mRootVelocity.y, mVelocityStep.y, mTargetVelocity.y),
                     StepToward(mRootVelocity.z, mVelocityStep.z, mTargetVelocity.z)};
    if (NearlyZero(mRootVelocity, kMotionEpsilon)) {
        mChar->mPosVel = Vector3{};
        return;
    }
    Vector3 move = Scaled(TurnedBy(mRootVelocity, mChar->mCharHeading.Get()), dt);
    // A single tick moves the body by at most half its radius. With radius 16 the limit is 8, and
    // a shift of length 10 is scaled by 0.8, which keeps its direction.
    const float limit = 0.5f * mChar->mBoundRadius.Get();
    const float length = move.Length();
    if (length > limit)
        move = Scaled(move, limit / length);
    mChar->mPosVel = move;
}

// Marks the motion as ended only if a record was playing. ServerUpdate then stops the body unless
// a new record has started, and SetMotion takes the mark back.
void LowerBodyAnim::EndAnim(int done, int post)
{
    if (IsPlaying())
        mMotionEnded = 1;
    AnimChannel::EndAnim(done, post);
}

void LowerBodyAnim::SetMotion(const Vector3& startVelocity, const Vector3& step, const Vector3& target, int follow)
{
    mMotionEnded = 0;
    mFollow = follow ? 1 : 0;
    // Keeps speed already gained if it lies between start and target. For start 3 and target 6, a
    // current 2 is raised to 3 and a current 5 stays.
    mRootVelocity = {ClampBetween(mRootVelocity.x, startVelocity.x, target.x),
                     ClampBetween(mRootVelocity.y, startVelocity.y, target.y),
                     ClampBetween(mRootVelocity.z, startVelocity.z, target.z)};
    mVelocityStep = step;
    mTargetVelocity = target;
}

void LowerBodyAnim::SetClientTables(AnimDataTable* animTable, TransDataTable* transTable)
{
    AnimChannel::SetClientTables(animTable, transTable);
    if (const AnimEntry* first = GetRecord(0)) {
        mAnim.AddTrack(first->name.Text(), 0, -1, 0);
        mAnim.ClearTracks();
    }
    // Both feet begin as planted, so a foot must be lifted once before it can make a sound.
    mFootPlanted[kLeft] = mFootPlanted[kRight] = 1;
    if (!mChar)
        return;
    static const char* const kFootBones[2] = {"Biped L foot", "Biped R foot"};
    for (int foot = kLeft; foot <= kRight; ++foot) {
        // A foot whose bone isn't found keeps a null entry, and OnFootEvent makes no step for it.
        mFootBone[foot] = mChar->mSkins[0].FindBone(kFootBones[foot]);
        if (!mFootBone[foot])
            DebugTrace("Bone %s not found", kFootBones[foot]);
    }
    LoadFootsteps();
}

const char* LowerBodyAnim::FootstepPrefix() const
{
    if (!mChar)
        return "";
    const SkinEntry* skin = mChar->mSkinEntry ? mChar->mSkinEntry : GetSkinEntry(mChar->GetSkinIndex(0));
    return skin ? skin->thirdTexture.Text() : "";
}

void LowerBodyAnim::LoadFootsteps()
{
    // 0 stands for no sound. It remains everywhere if the skin gives no prefix, and is also stored
    // for each name that GetSoundData doesn't find.
    std::fill(std::begin(mFootsteps), std::end(mFootsteps), 0);
    const char* prefix = FootstepPrefix();
    if (!*prefix)
        return;
    static const char* const kGaitNames[kGaits] = {"_walk", "_run"};
    char name[128];
    for (int gait = 0; gait < kGaits; ++gait)
        for (int material = 0; material < kMaterials; ++material)
            for (int variant = 0; variant < kVariants; ++variant) {
                // Material 0 has no material part in its name: prefix_walk_0, as against
                // prefix_walk_material_0 for the others.
                if (material == 0)
                    std::snprintf(name, sizeof name, "%s%s_%d", prefix, kGaitNames[gait], variant);
                else
                    std::snprintf(name, sizeof name, "%s%s_%s_%d", prefix, kGaitNames[gait], GetMaterialName(material),
                                  variant);
                int index = 0;
                if (!GetSoundData(name, &index))
                    index = 0;
                mFootsteps[(gait * kMaterials + material) * kVariants + variant] = index;
            }
}

int LowerBodyAnim::GetFootstep(int gait, int material, int variant) const
{
    if (gait < 0 || gait >= kGaits || material < 0 || material >= kMaterials || variant < 0 || variant >= kVariants)
        return 0;
    return mFootsteps[(gait * kMaterials + material) * kVariants + variant];
}

void LowerBodyAnim::OnFootEvent(int foot, int planted)
{
    if ((foot != kLeft && foot != kRight) || !mChar)
        return;
    const uint8_t value = planted ? 1 : 0;
    // Only a change of state counts, so repeated events for a foot already down make no second
    // step.
    if (mFootPlanted[foot] == value)
        return;
    mFootPlanted[foot] = value;
    const AnimEntry* record = GetLastRecord();
    if (!value || !record || (record->kind != kAnimKind_Run && record->kind != kAnimKind_Walk) || !mFootBone[foot])
        return;
    const Vector3 footPoint = mChar->mSkins[0].GetBoneWorldPosition(mFootBone[foot]);
    // Looks for the floor from kFootTraceReach above the foot to the same distance below it.
    const TraceResult hit = ClientWorldTrace(Plus(footPoint, {0.0f, kFootTraceReach, 0.0f}),
                                             Minus(footPoint, {0.0f, kFootTraceReach, 0.0f}), mChar, kFootTraceMask, 0);
    if (hit.mDistance >= kTraceNoHit)
        return;
    if (const int step = ChooseFootstep(record->kind == kAnimKind_Run ? 1 : 0, hit.mMaterial)) {
        const Vector3 position = mChar->mPos.Get();
        PlaySoundEntry(step, &position);
    }
    // Liquid or mud refills this foot's count. Each later step on another material uses one up and
    // leaves a print, until none are left.
    if (hit.mMaterial == kMaterial_Liquid || hit.mMaterial == kMaterial_Mud) {
        mWetMaterial[foot] = hit.mMaterial;
        mWetCount[foot] = kWetSteps;
    } else if (mWetCount[foot] > 0) {
        --mWetCount[foot];
        LeaveWetPrint(foot, footPoint);
    }
}

// The first pass looks at the given material and the second, needed only if that has no sounds, at
// material 0. The sounds found are packed together, so variants 0 and 2 alone are chosen between
// evenly.
int LowerBodyAnim::ChooseFootstep(int gait, int material) const
{
    if (material < 0 || material >= kMaterials)
        material = 0;
    int present[kVariants];
    int count = 0;
    for (int pass = 0; pass < 2 && count == 0; ++pass, material = 0)
        for (int variant = 0; variant < kVariants; ++variant)
            if (const int sound = GetFootstep(gait, material, variant))
                present[count++] = sound;
    return count ? present[RandomInt(0, count - 1)] : 0;
}

void LowerBodyAnim::LeaveWetPrint(int foot, const Vector3& footPoint)
{
    char name[128];
    std::snprintf(name, sizeof name, "%s%s%s", FootstepPrefix(), foot == kLeft ? "_left" : "_right",
                  mWetMaterial[foot] == kMaterial_Mud ? "_mud" : "_liquid");
    char parameters[96];
    const float angle = mChar->mAngle.Get();
    // The print's up vector is the character's facing in the floor plane: angle 0 gives "up=0.0000
    // 0.0000 1.0000".
    std::snprintf(parameters, sizeof parameters, "up=%.4f %.4f %.4f", std::sin(angle), 0.0, std::cos(angle));
    const Vector3 position = Plus(footPoint, {0.0f, kWetPrintHeight, 0.0f});
    const Vector3 down{0.0f, -1.0f, 0.0f};
    SpawnEffect(name, &position, &down, parameters);
}

// ---- UpperBodyAnim

UpperBodyAnim::UpperBodyAnim(CharBody* body, Char* owner) : AnimChannel(body, owner) {}

const char* UpperBodyAnim::GetEndEvent() const { return "timer2"; }

// Keeps Update from returning early for an aim record, so that changes of pitch reach the pose.
int UpperBodyAnim::PosesEachFrame(const AnimEntry* record) const { return record->kind == kAnimKind_Aim ? 1 : 0; }

// Maps pitch linearly, with -0.83775806 giving 0, level 0 giving 0.5 and 0.83775806 giving 1.
// Values beyond are clamped.
float UpperBodyAnim::AimBlendOf(float aimPitch)
{
    return std::clamp((aimPitch + 0.83775806f) * 0.596831f, 0.0f, 1.0f);
}

void UpperBodyAnim::QueueTransition(const AnimEntry* record, float blendTime, int region)
{
    if (record->kind != kAnimKind_Aim) {
        AnimChannel::QueueTransition(record, blendTime, region);
        return;
    }
    // When aiming isn't allowed the tracks go but mCurrent stays, so the pose is tried again at
    // the next Update.
    if (mBody && mBody->IsAimAllowed())
        QueueAim(record, blendTime, region);
    else
        mAnim.ClearTracks();
}

void UpperBodyAnim::QueueAim(const AnimEntry* record, float blendTime, int region)
{
    const float blend = AimBlendOf(mChar ? mChar->mAimPitch.Get() : 0.0f);
    const char* name = record->name.Text();
    // Tracks are rebuilt for a new animation, or once the blend has moved by more than
    // kAimBlendStep and kAimBlendInterval has passed; otherwise those queued go on playing.
    if (!StrEqualNoCase(mAnim.GetAnimName(), name) ||
        (std::fabs(blend - mLastAimBlend) > kAimBlendStep && GameApp::mGameTime - mAnim.GetTime() >= kAimBlendInterval)) {
        static const uint32_t kUpperPair[4] = {1, 1, 0, 0};
        static const uint32_t kLowerPair[4] = {2, 2, 1, 1};
        mLastAimBlend = blend;
        mAnim.ClearTracks();
        // Each half of the range has its own pair and a weight from 0 to 1. A blend of 0.75 uses 1
        // and 0 at weight 0.5, and 0.25 uses 2 and 1 at weight 0.5; index 1 is in both pairs,
        // where the halves meet.
        const bool upper = blend >= 0.5f;
        const float weight = upper ? 2.0f * (blend - 0.5f) : 2.0f * blend;
        mAnim.AddBilinearTrack(name, upper ? kUpperPair : kLowerPair, weight, weight, blendTime,
                               static_cast<uint32_t>(region));
    }
    // Unlike the base version this leaves mCurrent set even if the record doesn't loop, because
    // the aim must be looked at again on each Update.
    mLast = mCurrent.Get();
}
