/*
 * Reads a skeletal animation from a ".gsa" stream and answers questions about its frames. Load
 * opens the stream, ReadGSA takes the header, the bone lists and the frame count in file order,
 * and ReadFrame fills one frame at a time. GetFrameMotion and GetFrameEvents load on demand; the
 * const getters read what is in memory and fall back to an empty frame or zeros. An empty
 * driven-bone list means that every bone is driven, and the readers of mDrivenCount depend on
 * that.
 */
#include "engine/SkeletalAnim.h"

#include <cstring>
#include <memory>

#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/EngineGlobals.h"
#include "engine/Stream.h"
#include "engine/StreamReader.h"
#include "engine/TextUtils.h"

const uint8_t SkeletalAnim::kTag[16] = {0xcf, 0xd0, 0x09, 0xa8, 0x2a, 0x1f, 0xd2, 0x11,
                                        0x87, 0x49, 0x00, 0x20, 0xaf, 0xe6, 0x36, 0xee};

namespace {
// Lets GetFrame return a valid reference when there are no frames.
const SkeletalAnimFrame kNoFrame;
// Root position and rotation.
constexpr uint32_t kFrameFixedBytes = 28;
}

SkeletalAnim::SkeletalAnim(const char* name) : Resource(name) {}

// Frees directly, because Unload would refuse while a lock is held.
SkeletalAnim::~SkeletalAnim()
{
    mLockCount = 0;
    Free();
}

// Safe to repeat. ReadGSA starts with it, so reading twice doesn't mix two files, and Load uses it
// to drop a half-read one.
void SkeletalAnim::Free()
{
    mFrames.clear();
    mFrames.shrink_to_fit();
    mDrivenBones.clear();
    mBoneMap.clear();
    mBoneTable.clear();
    mFrameCount = 0;
    mDrivenCount = 0;
    mSkeletonBoneCount = 0;
}

void SkeletalAnim::Load()
{
    if (IsLoaded())
        return;
    Resource::Load();
    char fileName[kNameSize + 8];
    std::snprintf(fileName, sizeof(fileName), "%s.gsa", mName);
    FileManagerList* files = EngineGlobals::mFileManagers;
    // A missing file manager list is treated like a missing file. The unique_ptr closes the stream
    // on all paths out.
    std::unique_ptr<Stream> stream(files ? files->Open(fileName) : nullptr);
    if (!stream) {
        FatalErrorOpening(fileName);
        return;
    }
    if (!ReadGSA(stream.get())) {
        Free();
        FatalErrorReading(fileName);
    }
}

void SkeletalAnim::Unload()
{
    if (!IsLoaded() || mLockCount > 0)
        return;
    Free();
    Resource::Unload();
}

// An estimate with fixed costs per item. A frame of 20 bones, all driven and without events,
// counts 4 + 44 + 320 + 240 = 608 bytes; an event "step" adds 4 + 1 + 4 = 9.
uint32_t SkeletalAnim::MemoryUsage(uint32_t* second) const
{
    if (second)
        *second = 0;
    uint32_t size = sizeof(*this);
    if (!IsLoaded())
        return size;
    size += 4 * mFrameCount;
    for (const SkeletalAnimFrame& frame : mFrames) {
        size += 44 + 16u * frame.mRotationCount + 12u * frame.mPositionCount;
        for (const std::string& text : frame.mEvents)
            size += static_cast<uint32_t>(text.size()) + 1 + 4;
    }
    size += 2 * static_cast<uint32_t>(mDrivenBones.size() + mBoneMap.size() + mBoneTable.size());
    return size;
}

int SkeletalAnim::ReadGSA(Stream* stream)
{
    Free();
    StreamReader in(stream);
    uint8_t tag[16];
    if (!in.Bytes(tag, 16) || std::memcmp(tag, kTag, 16) != 0)
        return 0;
    uint16_t version = 0;
    if (!in.U16(version))
        return 0;
    if (version < kOldestVersion)
        FatalErrorf("Error during load of GSA file %s.  Version is older than required version.", mName);
    if (version > kNewestVersion) {
        MessageBoxf("GSA file %s is more recent than the executable.  You probably need a more recent build of the game.",
                    mName);
        return 0;
    }
    if (!in.Skip(6))
        return 0;

    uint16_t boneCount = 0;
    if (!ReadSkeletonBlock(stream, &boneCount))
        return 0;
    mSkeletonBoneCount = boneCount;

    mBoneTable.assign(boneCount, 0);
    for (uint16_t& entry : mBoneTable)
        if (!in.U16(entry))
            return 0;
    // Fits checks the count against the stream before anything is allocated for it.
    if (!in.U16(mDrivenCount) || !in.Fits(mDrivenCount, 2))
        return 0;
    if (mDrivenCount > 0) {
        mDrivenBones.assign(mDrivenCount, 0);
        mBoneMap.assign(boneCount, kNotDriven);
        for (uint16_t i = 0; i < mDrivenCount; ++i) {
            // The bone number indexes mBoneMap just below, so one outside the skeleton rejects the
            // file.
            if (!in.U16(mDrivenBones[i]) || mDrivenBones[i] >= boneCount)
                return 0;
            // The map is the inverse of the driven list: with bones 4 and 7 driven, entry 4 holds
            // 0, entry 7 holds 1 and the others stay kNotDriven.
            mBoneMap[mDrivenBones[i]] = i;
        }
    }

    uint16_t frameCount = 0;
    // A stream that ends before the frame count is accepted as an animation without frames.
    if (!in.U16(frameCount))
        return 1;
    const uint32_t rotations = mDrivenCount > 0 ? mDrivenCount : boneCount;
    // The least a frame can take, as events are not counted. With 20 bones and 5 driven it is 28 +
    // 240 + 80 = 348 bytes, and a frame count that can't fit is refused before the allocation.
    const uint32_t frameBytes = kFrameFixedBytes + 12u * boneCount + 16u * rotations;
    if (!in.Fits(frameCount, frameBytes))
        return 0;
    mFrames.assign(frameCount, SkeletalAnimFrame());
    mFrameCount = frameCount;
    for (SkeletalAnimFrame& frame : mFrames)
        if (!ReadFrame(stream, frame, version))
            return 0;
    return 1;
}

// Positions are stored for all skeleton bones but rotations only for driven ones, so the two
// arrays can differ in length and are indexed differently.
bool SkeletalAnim::ReadFrame(Stream* stream, SkeletalAnimFrame& frame, uint16_t version)
{
    StreamReader in(stream);
    float root[3];
    if (!in.Floats(root, 3) || !in.Floats(frame.mRootRotation, 4))
        return false;
    frame.mRootPosition.Set(root[0], root[1], root[2]);
    frame.mPositionCount = mSkeletonBoneCount;
    frame.mRotationCount = mDrivenCount > 0 ? mDrivenCount : mSkeletonBoneCount;
    frame.mPositions.resize(frame.mPositionCount);
    for (Vector3& position : frame.mPositions)
        if (!in.Floats(&position.x, 3))
            return false;
    frame.mRotations.resize(4u * frame.mRotationCount);
    if (!in.Floats(frame.mRotations.data(), 4 * frame.mRotationCount))
        return false;
    if (version < kEventsVersion)
        return true;
    uint16_t eventCount = 0;
    if (!in.U16(eventCount) || !in.Fits(eventCount, 2))
        return false;
    char text[kMaxEventLength + 1];
    for (uint16_t e = 0; e < eventCount; ++e) {
        uint16_t length = 0;
        // The limit keeps the longest text at 298 bytes, which leaves room in the buffer for the
        // terminator.
        if (!in.U16(length) || length >= kMaxEventLength || !in.Bytes(text, length))
            return false;
        text[length] = 0;
        frame.mEvents.emplace_back(text);
    }
    return true;
}

const SkeletalAnimFrame& SkeletalAnim::GetFrame(uint32_t frame) const
{
    if (mFrames.empty())
        return kNoFrame;
    return mFrames[frame < mFrames.size() ? frame : mFrames.size() - 1];
}

const float* SkeletalAnim::GetFrameRotations(uint32_t frame) const
{
    const SkeletalAnimFrame& f = GetFrame(frame);
    return f.mRotations.empty() ? nullptr : f.mRotations.data();
}

// Answers from the driven-bone map, although frames hold a position for each skeleton bone.
// Without a driven list the bone number isn't examined.
bool SkeletalAnim::HasBonePosition(int bone) const
{
    if (mDrivenCount == 0)
        return true;
    return bone >= 0 && bone < static_cast<int>(mBoneMap.size()) && mBoneMap[static_cast<size_t>(bone)] < kNotDriven;
}

void SkeletalAnim::GetBonePosition(uint32_t frame, int bone, Vector3& out) const
{
    const SkeletalAnimFrame& f = GetFrame(frame);
    if (bone >= 0 && bone < static_cast<int>(f.mPositions.size()))
        out = f.mPositions[static_cast<size_t>(bone)];
    else
        out.Set(0, 0, 0);
}

void SkeletalAnim::GetFrameMotion(uint32_t frame, int, Vector3& out)
{
    Load();
    Touch();
    out = GetFrame(frame).mRootPosition;
}

void SkeletalAnim::GetFrameEvents(uint32_t first, uint32_t last, char (*names)[kEventNameSize], int* count,
                                  int capacity)
{
    Load();
    Touch();
    if (mFrames.empty())
        return;
    // With 10 frames, a request for 8 to 12 reads frames 8 and 9. A first frame beyond the clamped
    // last one yields nothing.
    if (last >= mFrames.size())
        last = static_cast<uint32_t>(mFrames.size()) - 1;
    for (uint32_t k = first; k <= last; ++k)
        for (const std::string& text : mFrames[k].mEvents)
            if (*count < capacity)
                StrCopyN(names[(*count)++], text.c_str(), kEventNameSize);
}
