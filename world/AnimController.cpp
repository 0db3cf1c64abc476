/*
 * Plays queued animations on one skeleton. An add builds a track in memory taken from the store,
 * checks its animation against the skeleton and appends it to the queue. AnimController::Evaluate
 * starts and evaluates the first track and moves on, within the same call, past tracks that have
 * ended. Tracks write straight into the shared skeleton, so a blend copies the pose it departs
 * from when it starts, not when it is queued. Ended tracks hand their poses and memory back to the
 * store.
 */
#include "world/AnimController.h"

#include <algorithm>
#include <memory>
#include <new>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"

namespace {
constexpr uint32_t kFrameMs = SkeletalAnim::kFrameMs;

// The frame's rotation of the j-th animated bone (four floats), or null without frames.
const float* RotationOf(const SkeletalAnim* anim, uint32_t frame, int j)
{
    // Rotations lie packed in the order of the animation's bone entries, so j is not a skeleton
    // bone: entry 2 starts at float 8.
    const float* rotations = anim->GetFrameRotations(frame);
    return rotations ? rotations + 4 * j : nullptr;
}
}

// ---- AnimTrack

AnimTrack::AnimTrack(Skeleton* skeleton, SkeletalAnim* anim, uint32_t group)
    : mGroup(group), mSkeleton(skeleton), mAnim(anim)
{
    mAnim->Lock();
}

AnimTrack::~AnimTrack() { mAnim->Unlock(); }

const char* AnimTrack::AnimName() const { return mAnim->GetName(); }

bool AnimTrack::Admits(int bone) const { return mGroup == 0 || mSkeleton->GetBone(bone).mGroup == mGroup; }

int AnimTrack::AnimatedCount() const
{
    // An empty bone list means the whole skeleton; AnimatedBone must keep the same test, as it
    // then maps entry j to bone j.
    return mAnim->GetBoneCount() == 0 ? mSkeleton->GetBoneCount() : mAnim->GetBoneCount();
}

int AnimTrack::AnimatedBone(int j) const { return mAnim->GetBoneCount() == 0 ? j : mAnim->GetBoneList()[j]; }

float AnimTrack::BlendWeight(uint32_t t, uint32_t duration) const
{
    if (duration == 0)
        return 1.0f;
    // 250 ms into a blend of 1000 ms gives 0.25. t must not lie before mStart: the unsigned
    // difference would wrap and the weight would clamp to 1.
    float w = static_cast<float>(t - mStart) / static_cast<float>(duration);
    return w > 1.0f ? 1.0f : w;
}

// Called after the pose for t is written, so the end pose is reached even when t overshoots. mEnd
// stays intact because the controller starts the next track from it.
int AnimTrack::Finish(uint32_t t)
{
    if (t >= mEnd) {
        mStart = 0;
        return 0;
    }
    return 1;
}

// ---- AnimPlayTrack

AnimPlayTrack::AnimPlayTrack(Skeleton* skeleton, SkeletalAnim* anim, int first, int last, uint32_t group)
    : AnimTrack(skeleton, anim, group)
{
    const int lastFrame = static_cast<int>(anim->GetFrameCount()) - 1;
    // Out-of-range frames are clamped: with 30 frames a last of 50 and a first of 40 both become
    // 29. Without frames lastFrame is -1 and the final clamps lift both to 0.
    if (last < 0 || last > lastFrame)
        last = lastFrame;
    if (first > lastFrame)
        first = lastFrame;
    mFirst = first < 0 ? 0 : first;
    mLast = last < 0 ? 0 : last;
}

void AnimPlayTrack::Start(uint32_t t)
{
    mStart = t;
    // The length counts steps between frames, not frames: 0 to 10 takes 1000 ms, and a single
    // frame ends the moment it starts.
    mEnd = mAnim->GetFrameCount() == 0 ? t : t + static_cast<uint32_t>(mLast - mFirst) * kFrameMs;
    // One before the first frame, so that the first Evaluate passes the event test.
    mLastEventFrame = mFirst - 1;
    // The first frame's root is the baseline; otherwise its offset would be reported as movement.
    mAnim->GetFrameMotion(static_cast<uint32_t>(mFirst), 0, mPreviousRoot);
}

int AnimPlayTrack::Evaluate(uint32_t t, AnimEventNames* names, int* count, int maximum, Vector3* rootMotion)
{
    if (mAnim->GetFrameCount() == 0) {
        mStart = 0;
        return 0;
    }
    // With mFirst 5 and t 250 ms after the start, frame is 5 + 2 = 7, next is 8 and w below
    // becomes (250 - 200) / 100 = 0.5. Past the end both stay at mLast.
    uint32_t frame = static_cast<uint32_t>(mFirst) + (t - mStart) / kFrameMs;
    const uint32_t last = static_cast<uint32_t>(mLast);
    if (frame > last)
        frame = last;
    uint32_t next = frame + 1 > last ? last : frame + 1;

    // Events are asked for by pairs of frames and next is remembered as done: after 7 and 8 the
    // test fails on frame 8 and passes again on 9, so frequent evaluation repeats none.
    if (static_cast<int32_t>(frame) > mLastEventFrame) {
        mAnim->GetFrameEvents(frame, next, names, count, maximum);
        mLastEventFrame = static_cast<int32_t>(next);
    }

    // Stays 0 once frame and next are both the last frame, where the divisor would be 0.
    float w = 0.0f;
    if (next > frame)
        w = static_cast<float>(t - mStart - (frame - static_cast<uint32_t>(mFirst)) * kFrameMs) /
            static_cast<float>((next - frame) * kFrameMs);

    const int animated = AnimatedCount();
    for (int j = 0; j < animated; ++j) {
        int bone = AnimatedBone(j);
        if (!Admits(bone))
            continue;
        float q[4];
        QuatSlerp(RotationOf(mAnim, frame, j), RotationOf(mAnim, next, j), w, q);
        mSkeleton->SetBoneRotation(bone, q);
    }
    mSkeleton->mDirty = 1;

    Vector3 p0;
    Vector3 p1;
    mAnim->GetFrameMotion(frame, 0, p0);
    mAnim->GetFrameMotion(next, 0, p1);
    Vector3 root = Lerp(p0, p1, w);
    Vector3 motion;
    // A root going from x 2.0 to 2.5 adds 0.5. The group filter applies neither here nor to the
    // channel positions below.
    rootMotion->AddTo(root.Sub(motion, mPreviousRoot));
    mPreviousRoot = root;

    for (int i = 0; i < mSkeleton->GetChannelCount(); ++i) {
        int bone = mSkeleton->GetChannelBone(i);
        if (bone >= mSkeleton->GetBoneCount() || !mAnim->HasBonePosition(bone))
            continue;
        Vector3 a;
        Vector3 b;
        // The frames hold one position per skeleton bone: the channel's bone is read.
        mAnim->GetBonePosition(frame, bone, a);
        mAnim->GetBonePosition(next, bone, b);
        mSkeleton->GetBone(bone).mPosition = Lerp(a, b, w);
        mSkeleton->ResetBone(bone);
    }
    return Finish(t);
}

// ---- AnimBilinearTrack

AnimBilinearTrack::AnimBilinearTrack(Skeleton* skeleton, SkeletalAnim* anim, AnimTrackStore* store,
                                     const uint32_t frames[4], float u, float v, uint32_t duration, uint32_t group)
    : AnimTrack(skeleton, anim, group), mStore(store), mStartPose(*store->TakePose()),
      mTargetPose(*store->TakePose()), mFrames{frames[0], frames[1], frames[2], frames[3]}, mU(u), mV(v),
      mDuration(duration)
{
}

AnimBilinearTrack::~AnimBilinearTrack()
{
    mStartPose.Unlock();
    mTargetPose.Unlock();
    mStore->GivePose(&mStartPose);
    mStore->GivePose(&mTargetPose);
}

void AnimBilinearTrack::Start(uint32_t t)
{
    mStart = t;
    mEnd = t + mDuration;
    // Copied now because earlier tracks move the skeleton until this one starts. The target begins
    // as the same pose, so bones that are not driven or not admitted keep their rotation in it.
    // Without frames it stays that copy, and the track holds the pose for its duration.
    mStartPose.CopyFrom(*mSkeleton);
    mStartPose.Lock();
    mTargetPose.CopyFrom(*mSkeleton);
    mTargetPose.Lock();
    if (mAnim->GetFrameCount() == 0)
        return;
    const int animated = AnimatedCount();
    for (int j = 0; j < animated; ++j) {
        int bone = AnimatedBone(j);
        if (!Admits(bone))
            continue;
        float q01[4];
        float q32[4];
        float target[4];
        // The frames are corners of a square in circular order: u runs from 0 to 1 and from 3 to
        // 2, v between the two results. With u 0.5 and v 0 the target lies halfway between
        // mFrames[0] and mFrames[1].
        QuatSlerp(RotationOf(mAnim, mFrames[0], j), RotationOf(mAnim, mFrames[1], j), mU, q01);
        QuatSlerp(RotationOf(mAnim, mFrames[3], j), RotationOf(mAnim, mFrames[2], j), mU, q32);
        QuatSlerp(q01, q32, mV, target);
        mTargetPose.SetBoneRotation(bone, target);
    }
}

int AnimBilinearTrack::Evaluate(uint32_t t, AnimEventNames*, int*, int, Vector3*)
{
    const float w = BlendWeight(t, mDuration);
    const int animated = AnimatedCount();
    for (int j = 0; j < animated; ++j) {
        int bone = AnimatedBone(j);
        if (!Admits(bone))
            continue;
        float q[4];
        QuatSlerp(mStartPose.GetBone(bone).mRotation, mTargetPose.GetBone(bone).mRotation, w, q);
        mSkeleton->SetBoneRotation(bone, q);
    }
    mSkeleton->mDirty = 1;
    return Finish(t);
}

// ---- AnimBlendTrack

AnimBlendTrack::AnimBlendTrack(Skeleton* skeleton, SkeletalAnim* anim, AnimTrackStore* store, uint32_t frame,
                               uint32_t duration, uint32_t group)
    : AnimTrack(skeleton, anim, group), mStore(store), mStartPose(*store->TakePose()), mFrame(frame),
      mDuration(duration)
{
}

AnimBlendTrack::~AnimBlendTrack()
{
    mStartPose.Unlock();
    mStore->GivePose(&mStartPose);
}

void AnimBlendTrack::Start(uint32_t t)
{
    mStart = t;
    mEnd = t + mDuration;
    mStartPose.CopyFrom(*mSkeleton);
    mStartPose.Lock();
}

int AnimBlendTrack::Evaluate(uint32_t t, AnimEventNames*, int*, int, Vector3* rootMotion)
{
    if (mAnim->GetFrameCount() == 0) {
        mStart = 0;
        return 0;
    }
    const float w = BlendWeight(t, mDuration);
    Vector3 root;
    mAnim->GetFrameMotion(mFrame, 0, root);
    // Scaling by the weight spreads the frame's root motion over the blend: with a root x of 4,
    // going from weight 0.25 to 0.75 adds 2.
    root.Scale(root, w);
    Vector3 motion;
    rootMotion->AddTo(root.Sub(motion, mPreviousRoot));
    mPreviousRoot = root;

    const int animated = AnimatedCount();
    for (int j = 0; j < animated; ++j) {
        int bone = AnimatedBone(j);
        if (!Admits(bone))
            continue;
        float q[4];
        QuatSlerp(mStartPose.GetBone(bone).mRotation, RotationOf(mAnim, mFrame, j), w, q);
        mSkeleton->SetBoneRotation(bone, q);
    }
    for (int i = 0; i < mSkeleton->GetChannelCount(); ++i) {
        int bone = mSkeleton->GetChannelBone(i);
        if (bone >= mSkeleton->GetBoneCount() || !mAnim->HasBonePosition(bone))
            continue;
        Vector3 b;
        mAnim->GetBonePosition(mFrame, bone, b);
        // Starts from the stored position, not the skeleton's own, which this loop overwrites;
        // otherwise the weights would compound from one evaluation to the next.
        mSkeleton->GetBone(bone).mPosition = Lerp(mStartPose.GetBone(bone).mPosition, b, w);
        mSkeleton->ResetBone(bone);
    }
    mSkeleton->mDirty = 1;
    return Finish(t);
}

// ---- AnimTrackStore

namespace {
// Blocks are sized for the largest track, so one given back by any kind can hold another.
constexpr size_t kTrackSize = std::max({sizeof(AnimPlayTrack), sizeof(AnimBilinearTrack), sizeof(AnimBlendTrack)});
static_assert(std::max({alignof(AnimPlayTrack), alignof(AnimBilinearTrack), alignof(AnimBlendTrack)}) <=
              __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}

AnimTrackStore::~AnimTrackStore()
{
    // Give already ran the destructors, so these are raw memory; the poses below are live
    // skeletons and need delete.
    for (void* block : mFree)
        ::operator delete(block);
    for (Skeleton* pose : mFreePoses)
        delete pose;
}

void* AnimTrackStore::Take()
{
    if (mFree.empty())
        return ::operator new(kTrackSize);
    void* block = mFree.back();
    mFree.pop_back();
    return block;
}

void AnimTrackStore::Give(AnimTrack* track)
{
    // The virtual destructor lets a blend track return its poses first; then the bare block is
    // kept for Take.
    track->~AnimTrack();
    mFree.push_back(track);
}

Skeleton* AnimTrackStore::TakePose()
{
    // A reused pose still carries its former bones, so the taker must copy a skeleton into it
    // before reading it, as the Start methods do.
    if (mFreePoses.empty())
        return new Skeleton(nullptr, "");
    Skeleton* pose = mFreePoses.back();
    mFreePoses.pop_back();
    return pose;
}

void AnimTrackStore::GivePose(Skeleton* pose) { mFreePoses.push_back(pose); }

// ---- AnimController

AnimController* AnimController::Create(GEngine* engine, ResourceHandle skeleton)
{
    return new AnimController(engine->GetSkeleton(skeleton));
}

void AnimController::Destroy(AnimController* controller) { delete controller; }

AnimController::AnimController(Skeleton* skeleton) : mSkeleton(skeleton)
{
    mTracks.SetOwnsElements(1);
    mSkeleton->Lock();
}

AnimController::~AnimController()
{
    mTracks.DeleteAll(1);
    mSkeleton->Unlock();
}

void AnimController::Clear()
{
    mTracks.DeleteAll(0);
    mEventCount = 0;
}

SkeletalAnim* AnimController::AnimOf(ResourceHandle anim) { return EngineGlobals::mApplication->GetAnim(anim); }

template <class T, class... Args>
int AnimController::Append(SkeletalAnim* anim, Args... args)
{
    auto giveBack = [this](AnimTrack* t) { mStore.Give(t); };
    // Until release() the guard owns the track, so an exception from CheckSkeleton would give it
    // back to the store.
    std::unique_ptr<AnimTrack, decltype(giveBack)> track(new (mStore.Take()) T(mSkeleton, anim, args...), giveBack);
    anim->CheckSkeleton(*mSkeleton);
    return mTracks.Add(track.release());
}

int AnimController::AddTrack(ResourceHandle anim, int first, int last, uint32_t group)
{
    return AddTrack(AnimOf(anim), first, last, group);
}

int AnimController::AddBilinearTrack(ResourceHandle anim, const uint32_t frames[4], float u, float v,
                                     uint32_t durationMs, uint32_t group)
{
    return AddBilinearTrack(AnimOf(anim), frames, u, v, durationMs, group);
}

int AnimController::AddBlendTrack(ResourceHandle anim, uint32_t frame, uint32_t durationMs, uint32_t group)
{
    return AddBlendTrack(AnimOf(anim), frame, durationMs, group);
}

int AnimController::AddTrack(SkeletalAnim* anim, int first, int last, uint32_t group)
{
    return Append<AnimPlayTrack>(anim, first, last, group);
}

int AnimController::AddBilinearTrack(SkeletalAnim* anim, const uint32_t frames[4], float u, float v,
                                     uint32_t durationMs, uint32_t group)
{
    // The frames travel as a bare pointer and the track's constructor copies them, so the caller's
    // array need not outlive this call.
    return Append<AnimBilinearTrack>(anim, &mStore, frames, u, v, durationMs, group);
}

int AnimController::AddBlendTrack(SkeletalAnim* anim, uint32_t frame, uint32_t durationMs, uint32_t group)
{
    return Append<AnimBlendTrack>(anim, &mStore, frame, durationMs, group);
}

int AnimController::Evaluate(uint32_t t, Vector3* rootMotion)
{
    rootMotion->Set(0, 0, 0);
    mEventCount = 0;
    if (mTracks.GetCount() == 0)
        return 0;
    AnimTrack* track = mTracks.Get(0);
    if (track->mStart == 0)
        track->Start(t);
    int playing = track->Evaluate(t, mEventNames, &mEventCount, kMaxEvents, rootMotion);
    // Every finished track leaves; the next starts at its end, until one still plays.
    while (!playing) {
        // Read before Give destroys the track.
        uint32_t end = track->mEnd;
        mTracks.RemoveAt(0);
        mStore.Give(track);
        if (mTracks.GetCount() == 0)
            break;
        track = mTracks.Get(0);
        // Starting at the former end, not at t, carries the overshoot along: a track ending at
        // 1000 and evaluated at 1030 leaves the next one 30 ms in. A short track can thus start
        // and end within one call.
        track->Start(end);
        Vector3 motion;
        playing = track->Evaluate(t, mEventNames, &mEventCount, kMaxEvents, &motion);
        rootMotion->AddTo(motion);
    }
    return mTracks.GetCount() > 0 ? 1 : 0;
}
