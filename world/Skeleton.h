#pragma once

#include <cstdint>
#include <vector>

#include "engine/Resource.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

class SkinRes;
class Stream;

// One bone of a skeleton: its place in the hierarchy, its animated rotation and offset, and the
// transforms built from them.
struct SkeletonBone {
    static constexpr int kNameSize = 20;
    static constexpr uint16_t kNoParent = 0xFFFF;

    char mName[kNameSize] = {};
    uint16_t mParent = kNoParent;
    // Animation tracks with a group filter move only the bones of their group.
    uint16_t mGroup = 0;
    // Bone to world, from the last BuildPose; unset until then.
    Transform mWorld;
    // Bone to parent: the rotation of mRotation, translated by mPosition.
    Transform mLocal;
    // Unit quaternion x, y, z, w.
    float mRotation[4] = {0, 0, 0, 1};
    Vector3 mPosition;
};

// A bone whose translation animations may move.
struct SkeletonChannel {
    static constexpr int kNameSize = 128;
    static constexpr uint16_t kNoBone = 0xFFFF;

    char mName[kNameSize] = {};
    uint16_t mBone = kNoBone;
};

// The posable bone hierarchy of one skinned model: a skin definition's template ("default"), an
// entity's working copy, or the temporary skeleton an animation reads to learn its bone count.
// Bones are kept in depth-first order, which BuildPose relies on.
class Skeleton : public Resource {
public:
    static constexpr int kSourceNameSize = 32;
    // Levels of a hierarchy, the root level included.
    static constexpr int kMaxDepth = 50;
    static constexpr int kAccumulatedStackSize = 100;

    // An empty, unloaded skeleton; with a source definition it takes the definition's name as its
    // source name and becomes a copy of the definition's template skeleton (when it has one).
    Skeleton(SkinRes* source, const char* name);
    ~Skeleton() override;

    using Resource::Load;
    // Reads the skeleton block. Returns 1, or 0 when a read comes short or the hierarchy is out
    // of depth-first order or deeper than kMaxDepth. Marks the skeleton loaded on success.
    int Load(Stream* stream);
    // A skeleton keeps its bones until it is destroyed.
    void Unload() override {}
    const char* TypeName() const override { return "skeleton"; }
    uint32_t MemoryUsage(uint32_t* extra) const override;

    // Copies the bones (every field) and channels of other; the placement stays. Marks the
    // skeleton loaded and dirty.
    void CopyFrom(const Skeleton& other);
    // Index of the first bone of that name (without regard to case), or -1.
    int FindBone(const char* name) const;
    int GetBoneCount() const { return static_cast<int>(mBones.size()); }
    int GetChannelCount() const { return static_cast<int>(mChannels.size()); }
    // The bone channel i moves; channel 0 always moves bone 0.
    int GetChannelBone(int i) const;
    // Sets the rotation and rebuilds the bone's local transform; the caller sets mDirty.
    void SetBoneRotation(int bone, const float q[4]);
    // Rebuilds the bone's local transform from its rotation and position; the caller sets mDirty.
    void ResetBone(int bone);
    // Computes every bone's world transform: its local transform, its ancestors' up to the root,
    // a mirror of the first axis, then the placement. Clears mDirty and stamps mPoseStamp with
    // the engine frame counter.
    void BuildPose();
    // 1 when both have the same bone names, position by position (without regard to case).
    int CheckCompatible(const Skeleton& other) const;
    // The first call negates the first element of bone 0's local transform; later calls do nothing.
    void MirrorRoot();

    SkeletonBone& GetBone(int i) { return mBones[static_cast<size_t>(i)]; }
    const SkeletonBone& GetBone(int i) const { return mBones[static_cast<size_t>(i)]; }
    const char* GetSourceName() const { return mSourceName; }

    char mSourceName[kSourceNameSize] = {};
    std::vector<SkeletonBone> mBones;
    // Where the whole skeleton stands in the world.
    Transform mPlacement;
    // Set by whoever changes rotations, positions or the placement; cleared by BuildPose.
    uint32_t mDirty = 1;
    uint32_t mRootMirrored = 0;
    uint32_t mPoseStamp = 0;
    std::vector<SkeletonChannel> mChannels;
};

// Spherical interpolation from a to b by t along the shorter arc, in double precision, without
// renormalising. out may be a or b.
void QuatSlerp(const float a[4], const float b[4], float t, float out[4]);
// The rotation of a unit quaternion, with zero translation.
void QuatToMatrix(const float q[4], Transform& out);
