#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Resource.h"
#include "engine/Vector3.h"

class Skeleton;
class Stream;

// One frame of a skeletal animation.
struct SkeletalAnimFrame {
    // Four floats (x, y, z, w) per driven bone, or per skeleton bone when the animation drives all.
    std::vector<float> mRotations;
    // One per skeleton bone.
    std::vector<Vector3> mPositions;
    float mRootRotation[4] = {0, 0, 0, 1};
    Vector3 mRootPosition;
    std::vector<std::string> mEvents;
    uint16_t mRotationCount = 0;
    uint16_t mPositionCount = 0;
};

// A ".gsa" animation: frames 100 ms apart, each with a root motion, bone positions, the rotations
// of the bones it drives and, from version 0x402, named events.
class SkeletalAnim : public Resource {
public:
    static constexpr uint16_t kOldestVersion = 0x401;
    static constexpr uint16_t kEventsVersion = 0x402;
    static constexpr uint16_t kNewestVersion = 0x402;
    static constexpr uint16_t kNotDriven = 65535;
    // An event text read from a file holds fewer bytes than this, its terminator included.
    static constexpr uint16_t kMaxEventLength = 299;
    static constexpr int kEventNameSize = 64;
    static constexpr uint32_t kFrameMs = 100;
    static const uint8_t kTag[16];

    explicit SkeletalAnim(const char* name);
    ~SkeletalAnim() override;

    // Reads name + ".gsa"; a missing file is "Error opening %s", a bad one "Error reading %s".
    void Load() override;
    void Unload() override;
    const char* TypeName() const override { return "skeletal anim"; }
    uint32_t MemoryUsage(uint32_t* second) const override;

    // Reads the file; 1 on success, 0 when it is not a valid animation. A version below
    // kOldestVersion is fatal; a newer one shows a message first and answers 0.
    int ReadGSA(Stream* stream);

    // The frame's rotations (frame numbers past the last read the last frame); null without frames.
    const float* GetFrameRotations(uint32_t frame) const;
    // The driven-bone count N; 0 means every bone.
    int GetBoneCount() const { return mDrivenCount; }
    // Skeleton bone of each driven bone; null when N is 0.
    const uint16_t* GetBoneList() const { return mDrivenBones.empty() ? nullptr : mDrivenBones.data(); }
    bool HasBonePosition(int bone) const;
    // The position of a skeleton bone in a frame; (0, 0, 0) without frames.
    void GetBonePosition(uint32_t frame, int bone, Vector3& out) const;
    // Loads when needed, stamps the last use and gives the frame's root position.
    void GetFrameMotion(uint32_t frame, int unused, Vector3& out);
    uint32_t GetFrameCount() const { return mFrameCount; }
    int GetSkeletonBoneCount() const { return mSkeletonBoneCount; }
    // Loads when needed, stamps the last use and appends the events of the frames first to last
    // into 64-character slots (63 characters each) while *count is below capacity.
    void GetFrameEvents(uint32_t first, uint32_t last, char (*names)[kEventNameSize], int* count, int capacity);
    // Fatal when the skeleton's bone count differs from the animation's. Defined with Skeleton.
    void CheckSkeleton(const Skeleton& skeleton) const;

    const std::vector<uint16_t>& GetBoneTable() const { return mBoneTable; }
    const std::vector<uint16_t>& GetBoneMap() const { return mBoneMap; }
    const SkeletalAnimFrame& GetFrame(uint32_t frame) const;

private:
    void Free();
    bool ReadFrame(Stream* stream, SkeletalAnimFrame& frame, uint16_t version);
    // Reads the file's skeleton block into a temporary skeleton "temp" and gives its bone count;
    // 0 when the block does not read. Defined with Skeleton (world/), whose format the block is.
    static int ReadSkeletonBlock(Stream* stream, uint16_t* boneCount);

    uint32_t mFrameCount = 0;
    std::vector<SkeletalAnimFrame> mFrames;
    uint16_t mDrivenCount = 0;
    uint16_t mSkeletonBoneCount = 0;
    std::vector<uint16_t> mDrivenBones;
    std::vector<uint16_t> mBoneMap;
    std::vector<uint16_t> mBoneTable;
};
