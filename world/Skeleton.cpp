/*
 * Reads a bone hierarchy from a stream or copies it from a skin's template, and composes the
 * bones' world transforms for a frame. Rotation and position make up a bone's local matrix, and
 * BuildPose chains the local matrices from the root down and applies the placement. Both Load and
 * BuildPose depend on depth-first bone order, with each parent before its children; Load rejects
 * anything else, which lets BuildPose work with a small stack. The last functions let an animation
 * read a skeleton block and check its bone count against a skeleton.
 */
#include "world/Skeleton.h"

#include <cmath>

#include "engine/DebugLog.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/SkeletalAnim.h"
#include "engine/StreamReader.h"
#include "engine/TextUtils.h"
#include "world/SkinRes.h"

namespace {
// u16 bone, u16 name length: the least a channel record takes on disk.
constexpr uint32_t kChannelRecordMin = 4;
// u16, u16 name length, u16 parent, 3 + 4 floats.
constexpr uint32_t kBoneRecordMin = 6 + 7 * 4;
}

// Without a source the skeleton stays empty until Load; with one it takes over the template's
// bones, if there is a template.
Skeleton::Skeleton(SkinRes* source, const char* name) : Resource(name)
{
    if (!source)
        return;
    StrCopyN(mSourceName, source->GetName(), kSourceNameSize);
    if (const Skeleton* model = source->GetTemplate())
        CopyFrom(*model);
}

Skeleton::~Skeleton() = default;

int Skeleton::Load(Stream* stream)
{
    StreamReader in(stream);
    uint16_t channelCount = 0;
    // The count is checked against the smallest record size before the array is sized from it.
    if (!in.U16(channelCount) || !in.Fits(channelCount, kChannelRecordMin))
        return 0;
    mChannels.assign(channelCount, SkeletonChannel());
    for (SkeletonChannel& channel : mChannels)
        if (!in.U16(channel.mBone) || !in.Name(channel.mName, SkeletonChannel::kNameSize))
            return 0;
    if (channelCount > 0)
        StrCopyN(mSourceName, mChannels[0].mName, kSourceNameSize);

    uint16_t boneCount = 0;
    if (!in.U16(boneCount) || !in.Fits(boneCount, kBoneRecordMin))
        return 0;
    mBones.assign(boneCount, SkeletonBone());
    // Ancestors of the bone just read, root first: a new bone's parent must be one of them.
    uint16_t chain[kMaxDepth];
    int depth = 0;
    for (int i = 0; i < boneCount; ++i) {
        SkeletonBone& bone = mBones[static_cast<size_t>(i)];
        uint16_t ignored = 0;
        float position[3];
        if (!in.U16(ignored) || !in.Name(bone.mName, SkeletonBone::kNameSize) || !in.U16(bone.mParent) ||
            !in.Floats(position, 3) || !in.Floats(bone.mRotation, 4))
            return 0;
        // A root restarts the chain, so several roots are possible. Its stored position is read
        // but replaced by zero.
        if (bone.mParent == SkeletonBone::kNoParent) {
            depth = 0;
            position[0] = position[1] = position[2] = 0.0f;
        } else {
            // Drops finished branches until the parent is on top. With bones 0, 1 (parent 0) and 2
            // (parent 1) read, a bone 3 with parent 0 cuts the chain from 0,1,2 to 0 and then
            // extends it to 0,3. An empty chain means the parent is no ancestor, and the load
            // fails.
            while (depth > 0 && chain[depth - 1] != bone.mParent)
                --depth;
            if (depth == 0 || depth >= kMaxDepth)
                return 0;
        }
        chain[depth++] = static_cast<uint16_t>(i);
        bone.mPosition.Set(position[0], position[1], position[2]);
        bone.mWorld.SetUnset();
        ResetBone(i);
    }
    mDirty = 1;
    // Reached only when every record was read; a failed load can leave partly filled arrays
    // behind.
    Resource::Load();
    return 1;
}

uint32_t Skeleton::MemoryUsage(uint32_t* extra) const
{
    if (extra)
        *extra = 0;
    uint32_t size = sizeof(*this);
    if (IsLoaded())
        size += static_cast<uint32_t>(mBones.size() * sizeof(SkeletonBone) + mChannels.size() * sizeof(SkeletonChannel));
    return size;
}

void Skeleton::CopyFrom(const Skeleton& other)
{
    mChannels = other.mChannels;
    mBones = other.mBones;
    mDirty = 1;
    Resource::Load();
}

int Skeleton::FindBone(const char* name) const
{
    for (size_t i = 0; i < mBones.size(); ++i)
        if (StrEqualNoCase(mBones[i].mName, name))
            return static_cast<int>(i);
    return -1;
}

// Channel 0 maps to bone 0 whatever index it stores; i is not range-checked.
int Skeleton::GetChannelBone(int i) const
{
    return i == 0 ? 0 : mChannels[static_cast<size_t>(i)].mBone;
}

// Changes the local matrix only; the world transform follows at the next BuildPose.
void Skeleton::SetBoneRotation(int bone, const float q[4])
{
    float* rotation = mBones[static_cast<size_t>(bone)].mRotation;
    for (int k = 0; k < 4; ++k)
        rotation[k] = q[k];
    ResetBone(bone);
}

void Skeleton::ResetBone(int bone)
{
    SkeletonBone& b = mBones[static_cast<size_t>(bone)];
    QuatToMatrix(b.mRotation, b.mLocal);
    // Set after QuatToMatrix, which zeroes the translation.
    b.mLocal.m[9] = b.mPosition.x;
    b.mLocal.m[10] = b.mPosition.y;
    b.mLocal.m[11] = b.mPosition.z;
}

// At the start of each pass top equals depth, and accumulated[top] is the matrix of the coming
// bone's parent. For parents none, 0, 1, 0, bone 2 sits at top 3; the next parent 0 pops one level
// and the bone's own entry goes too, leaving bone 0's matrix at top 1 for bone 3.
void Skeleton::BuildPose()
{
    Transform accumulated[kAccumulatedStackSize];
    uint16_t parents[kMaxDepth];
    // The entry below all roots negates x, so the whole skeleton inherits the flip.
    accumulated[0].m[0] = -1.0f;
    parents[0] = SkeletonBone::kNoParent;
    int top = 0;
    int depth = 0;
    int pending = 0;
    const int count = GetBoneCount();
    for (int i = 0; i < count; ++i) {
        SkeletonBone& bone = mBones[static_cast<size_t>(i)];
        ++top;
        accumulated[top] = accumulated[top - 1];
        accumulated[top].PreMultiply(bone.mLocal);
        bone.mWorld = accumulated[top];
        // The placement goes into the bone's copy only; on the stack it would be applied again at
        // every level.
        bone.mWorld.PostMultiply(mPlacement);
        if (i + 1 < count) {
            uint16_t nextParent = mBones[static_cast<size_t>(i + 1)].mParent;
            if (nextParent == i) {
                // Keeps the bone's entry on the stack for its child: the check below spends this
                // instead of popping.
                ++pending;
                parents[++depth] = static_cast<uint16_t>(i);
            } else {
                while (depth > 0 && parents[depth] != nextParent) {
                    --top;
                    --depth;
                }
            }
        }
        if (pending > 0)
            --pending;
        else
            --top;
    }
    mDirty = 0;
    mPoseStamp = EngineGlobals::mFrameCounter;
}

// Bones must agree in number, order and name, ignoring case; parents and positions are not
// compared.
int Skeleton::CheckCompatible(const Skeleton& other) const
{
    if (GetBoneCount() != other.GetBoneCount()) {
        DebugLog("%s has %d bones, and %s has %d bones", GetName(), GetBoneCount(), other.GetName(),
                 other.GetBoneCount());
        return 0;
    }
    for (int i = 0; i < GetBoneCount(); ++i) {
        if (!StrEqualNoCase(GetBone(i).mName, other.GetBone(i).mName)) {
            DebugLog("Bone mismatch: %s bone %d = '%s', %s bone %d = '%s'", GetName(), i, GetBone(i).mName,
                     other.GetName(), i, other.GetBone(i).mName);
            return 0;
        }
    }
    return 1;
}

void Skeleton::MirrorRoot()
{
    // The flag makes this a one-time change, as a second negation would undo the first.
    if (mRootMirrored || mBones.empty())
        return;
    mBones[0].mLocal.m[0] = -mBones[0].mLocal.m[0];
    mRootMirrored = 1;
}

void QuatSlerp(const float a[4], const float b[4], float t, float out[4])
{
    double c = 0.0;
    for (int k = 0; k < 4; ++k)
        c += static_cast<double>(a[k]) * b[k];
    double sign = 1.0;
    // q and -q are the same rotation, so a negative dot product is flipped to take the shorter
    // way. From (0,0,0,1) to (0,0,0,-1) at t = 0.5 the weights are 0.5 and -0.5, and w stays 1.
    if (c < 0.0) {
        c = -c;
        sign = -1.0;
    }
    double s0;
    double s1;
    // For nearly equal rotations sinTheta approaches zero, so plain linear weights replace the
    // division.
    if (1.0 - c > 1e-6) {
        double theta = std::acos(c);
        double sinTheta = std::sin(theta);
        s0 = std::sin((1.0 - t) * theta) / sinTheta;
        s1 = std::sin(t * theta) / sinTheta;
    } else {
        s0 = 1.0 - t;
        s1 = t;
    }
    s1 *= sign;
    // Collected separately so that out may be the same array as a or b.
    double result[4];
    for (int k = 0; k < 4; ++k)
        result[k] = s0 * a[k] + s1 * b[k];
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<float>(result[k]);
}

// Expects a unit quaternion in x, y, z, w order. A quarter turn about z, (0, 0, 0.7071, 0.7071),
// gives m[0] = 0, m[1] = -1, m[3] = 1 and m[8] = 1.
void QuatToMatrix(const float q[4], Transform& out)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    float* m = out.m;
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y - w * z);
    m[2] = 2 * (x * z + w * y);
    m[3] = 2 * (x * y + w * z);
    m[4] = 1 - 2 * (x * x + z * z);
    m[5] = 2 * (y * z - w * x);
    m[6] = 2 * (x * z - w * y);
    m[7] = 2 * (y * z + w * x);
    m[8] = 1 - 2 * (x * x + y * y);
    m[9] = m[10] = m[11] = 0.0f;
}

// ---- The animation's side of the skeleton

int SkeletalAnim::ReadSkeletonBlock(Stream* stream, uint16_t* boneCount)
{
    // The block is parsed in full by a temporary skeleton, but only the bone count is kept; on
    // failure *boneCount is left alone.
    Skeleton temp(nullptr, "temp");
    if (!temp.Load(stream))
        return 0;
    temp.Lock();
    *boneCount = static_cast<uint16_t>(temp.GetBoneCount());
    return 1;
}

// Compares bone counts only, and a mismatch is fatal, whereas CheckCompatible logs and returns 0.
void SkeletalAnim::CheckSkeleton(const Skeleton& skeleton) const
{
    if (mSkeletonBoneCount != skeleton.GetBoneCount())
        FatalErrorf("Animation %s skeleton (%d bones) is not compatible with %s (%d bones)", mName,
                    mSkeletonBoneCount, skeleton.GetSourceName(), skeleton.GetBoneCount());
}
