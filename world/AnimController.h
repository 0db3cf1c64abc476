#pragma once

#include <cstdint>
#include <vector>

#include "engine/PtrArray.h"
#include "engine/Resource.h"
#include "engine/SkeletalAnim.h"
#include "engine/Vector3.h"
#include "world/Skeleton.h"

class AnimTrackStore;
class GEngine;

using AnimEventNames = char[SkeletalAnim::kEventNameSize];

// A queued piece of animation on one skeleton. Times are milliseconds of game time.
class AnimTrack {
public:
    enum Kind { kKind_Play = 1, kKind_Bilinear = 3, kKind_Blend = 4 };

    AnimTrack(Skeleton* skeleton, SkeletalAnim* anim, uint32_t group);
    virtual ~AnimTrack();
    AnimTrack(const AnimTrack&) = delete;
    AnimTrack& operator=(const AnimTrack&) = delete;

    virtual void Start(uint32_t t) = 0;
    // Poses the skeleton for time t, appends reached events (at most maximum) and adds the root
    // motion since the last evaluation to *rootMotion. 1 while playing, 0 when finished at t.
    virtual int Evaluate(uint32_t t, AnimEventNames* names, int* count, int maximum, Vector3* rootMotion) = 0;
    virtual int Kind() const = 0;
    virtual const char* AnimName() const;

    // 0 while not started; reset to 0 when the track finishes.
    uint32_t mStart = 0;
    uint32_t mEnd = 0;
    // 0 moves every bone, otherwise only the bones of that group.
    uint32_t mGroup;
    Skeleton* mSkeleton;
    Vector3 mPreviousRoot;
    void* mCompletionMessage = nullptr;

protected:
    bool Admits(int bone) const;
    // Number of bones the animation drives and the skeleton bone of entry j.
    int AnimatedCount() const;
    int AnimatedBone(int j) const;
    // 0 for a duration of 0, else (t - start) / duration, at most 1.
    float BlendWeight(uint32_t t, uint32_t duration) const;
    int Finish(uint32_t t);

    // Locked for the track's lifetime.
    SkeletalAnim* mAnim;
};

// Plays a range of frames at 100 ms per frame.
class AnimPlayTrack : public AnimTrack {
public:
    AnimPlayTrack(Skeleton* skeleton, SkeletalAnim* anim, int first, int last, uint32_t group);
    void Start(uint32_t t) override;
    int Evaluate(uint32_t t, AnimEventNames* names, int* count, int maximum, Vector3* rootMotion) override;
    int Kind() const override { return kKind_Play; }

    int32_t mFirst;
    int32_t mLast;
    int32_t mLastEventFrame = -1;
};

// Blends from the current pose to a pose mixed from four frames by two weights. Its two poses
// come from the store and go back to it with the track.
class AnimBilinearTrack : public AnimTrack {
public:
    AnimBilinearTrack(Skeleton* skeleton, SkeletalAnim* anim, AnimTrackStore* store, const uint32_t frames[4],
                      float u, float v, uint32_t duration, uint32_t group);
    ~AnimBilinearTrack() override;
    void Start(uint32_t t) override;
    int Evaluate(uint32_t t, AnimEventNames* names, int* count, int maximum, Vector3* rootMotion) override;
    int Kind() const override { return kKind_Bilinear; }

    AnimTrackStore* mStore;
    Skeleton& mStartPose;
    Skeleton& mTargetPose;
    uint32_t mFrames[4];
    float mU;
    float mV;
    uint32_t mDuration;
};

// Blends from the current pose to one frame; its start pose comes from the store as above.
class AnimBlendTrack : public AnimTrack {
public:
    AnimBlendTrack(Skeleton* skeleton, SkeletalAnim* anim, AnimTrackStore* store, uint32_t frame, uint32_t duration,
                   uint32_t group);
    ~AnimBlendTrack() override;
    void Start(uint32_t t) override;
    int Evaluate(uint32_t t, AnimEventNames* names, int* count, int maximum, Vector3* rootMotion) override;
    int Kind() const override { return kKind_Blend; }

    AnimTrackStore* mStore;
    Skeleton& mStartPose;
    uint32_t mFrame;
    uint32_t mDuration;
};

// The memory of a controller's retired tracks and their blend poses, handed out again for the
// next add, so a steady queue of tracks takes no heap blocks.
class AnimTrackStore {
public:
    AnimTrackStore() = default;
    ~AnimTrackStore();
    AnimTrackStore(const AnimTrackStore&) = delete;
    AnimTrackStore& operator=(const AnimTrackStore&) = delete;

    // Room for a track of any kind.
    void* Take();
    // Destroys the track and keeps its memory.
    void Give(AnimTrack* track);
    // A pose skeleton, owned by the store; a retired one keeps its bone storage, so copying a
    // skeleton of the same size into it takes no heap block.
    Skeleton* TakePose();
    void GivePose(Skeleton* pose);

private:
    std::vector<void*> mFree;
    std::vector<Skeleton*> mFreePoses;
};

// The controller's queue: disposing of a track gives it back to the store.
class AnimTrackArray : public PtrArray {
public:
    AnimTrackArray(int growBy, AnimTrackStore* store) : PtrArray(growBy), mStore(store) {}
    ~AnimTrackArray() override { DeleteOwnedElements(); }

    void DeleteElement(void* element) override { mStore->Give(static_cast<AnimTrack*>(element)); }

    AnimTrack* Get(int index) const { return static_cast<AnimTrack*>(GetAt(index)); }

private:
    AnimTrackStore* mStore;
};

// Plays skeletal animations on one skeleton: a queue of tracks of which the first plays; a
// finished track leaves the queue and the next starts at its end time.
class AnimController {
public:
    static constexpr int kMaxEvents = 10;
    static constexpr int kTrackGrowBy = 4;

    // A controller for the skeleton of the handle, which it locks.
    static AnimController* Create(GEngine* engine, ResourceHandle skeleton);
    // Deletes the tracks, unlocks the skeleton and frees the controller.
    static void Destroy(AnimController* controller);

    explicit AnimController(Skeleton* skeleton);
    ~AnimController();
    AnimController(const AnimController&) = delete;
    AnimController& operator=(const AnimController&) = delete;

    void Clear();
    // Each add locks the animation of the handle and checks its skeleton (fatal on a different
    // bone count); returns the track's index in the queue. A last frame of -1 is the last frame.
    int AddTrack(ResourceHandle anim, int first, int last, uint32_t group);
    int AddBilinearTrack(ResourceHandle anim, const uint32_t frames[4], float u, float v, uint32_t durationMs,
                         uint32_t group);
    int AddBlendTrack(ResourceHandle anim, uint32_t frame, uint32_t durationMs, uint32_t group);
    // The same with the animation object.
    int AddTrack(SkeletalAnim* anim, int first, int last, uint32_t group);
    int AddBilinearTrack(SkeletalAnim* anim, const uint32_t frames[4], float u, float v, uint32_t durationMs,
                         uint32_t group);
    int AddBlendTrack(SkeletalAnim* anim, uint32_t frame, uint32_t durationMs, uint32_t group);
    // Plays the queue at time t; writes the root motion and refills the events. 1 while a track
    // is queued afterwards, else 0.
    int Evaluate(uint32_t t, Vector3* rootMotion);

    int GetTrackCount() const { return mTracks.GetCount(); }
    AnimTrack* GetTrack(int i) const { return mTracks.Get(i); }
    Skeleton* GetSkeleton() const { return mSkeleton; }

    AnimEventNames mEventNames[kMaxEvents] = {};
    int32_t mEventCount = 0;

private:
    // Makes a track of kind T in the store's memory, checks its animation and queues it.
    template <class T, class... Args>
    int Append(SkeletalAnim* anim, Args... args);
    static SkeletalAnim* AnimOf(ResourceHandle anim);

    Skeleton* mSkeleton;
    // Declared before the queue, which gives its tracks back to it.
    AnimTrackStore mStore;
    AnimTrackArray mTracks{kTrackGrowBy, &mStore};
};
