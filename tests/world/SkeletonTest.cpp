/*
 * Checks how a skeleton is read from its binary block, posed, copied and compared, and the
 * quaternion functions for blending and matrices. Blocks are described as ModelSkeleton values,
 * written to bytes by the model writer and read back through a memory stream, so writer and loader
 * are tested against each other. Loading leaves the bones' world matrices unset, and BuildPose
 * fills them from the parents down, which is why positions are only checked after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/EngineGlobals.h"
#include "engine/Stream.h"
#include "tools/lib/ModelWriters.h"
#include "world/Skeleton.h"

namespace {

// The stream is given a pointer into keep, so that vector must stay alive and unchanged while the
// stream is in use. The caller owns the returned stream.
MemoryStream* StreamOf(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& keep)
{
    keep = bytes;
    auto* stream = new MemoryStream;
    stream->SetBuffer(keep.data(), static_cast<uint32_t>(keep.size()), false, kStreamMode_Read);
    return stream;
}

int LoadBlock(Skeleton& skeleton, const ModelSkeleton& block)
{
    ByteSink sink;
    WriteSkeletonBlock(sink, block);
    std::vector<uint8_t> keep;
    // The stream is declared after keep and so is destroyed before the bytes it reads.
    std::unique_ptr<MemoryStream> stream(StreamOf(sink.Data(), keep));
    return skeleton.Load(stream.get());
}

// A parent of 0xFFFF marks a root. Quaternions are stored x, y, z, w, so the default rotation is
// no turn.
ModelBone Bone(const std::string& name, uint16_t parent, std::array<float, 3> position,
               std::array<float, 4> rotation = {0, 0, 0, 1})
{
    return {name, parent, position, rotation};
}

void ExpectPosition(const Skeleton& s, int bone, float x, float y, float z)
{
    // Reads the world matrix, so BuildPose must have run on the skeleton first.
    Vector3 p;
    s.GetBone(bone).mWorld.GetPosition(p);
    EXPECT_NEAR(p.x, x, 1e-5) << "bone " << bone;
    EXPECT_NEAR(p.y, y, 1e-5) << "bone " << bone;
    EXPECT_NEAR(p.z, z, 1e-5) << "bone " << bone;
}

TEST(Skeleton, ReadsTheBlockCuttingNamesAndZeroingRoots)
{
    ModelSkeleton block;
    block.channels = {{7, std::string(40, 'c')}, {3, std::string(200, 'k')}};
    block.bones = {Bone(std::string(25, 'a'), 0xFFFF, {4, 5, 6}), Bone("Child", 0, {1, 2, 3})};
    Skeleton s(nullptr, "test");
    ASSERT_EQ(LoadBlock(s, block), 1);
    EXPECT_TRUE(s.IsLoaded());
    EXPECT_EQ(s.mDirty, 1u);
    // The source name is the first channel's name, cut to 31 characters. Bone names are cut to 19
    // and channel names to 127.
    EXPECT_EQ(std::string(s.GetSourceName()), std::string(31, 'c'));
    EXPECT_EQ(std::string(s.GetBone(0).mName), std::string(19, 'a'));
    EXPECT_EQ(std::string(s.mChannels[1].mName), std::string(127, 'k'));
    // The block stores 7 for the first channel, yet it reports bone 0. The second keeps its 3.
    EXPECT_EQ(s.GetChannelBone(0), 0);
    EXPECT_EQ(s.GetChannelBone(1), 3);
    // A root's stored position is dropped, here 4 becomes 0, while the child keeps its own.
    EXPECT_FLOAT_EQ(s.GetBone(0).mPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(s.GetBone(1).mPosition.z, 3.0f);
    EXPECT_TRUE(s.GetBone(1).mWorld.IsUnset());
    EXPECT_EQ(s.FindBone("CHILD"), 1);
    EXPECT_EQ(s.FindBone("none"), -1);
}

TEST(Skeleton, RefusesShortOrDisorderedBlocks)
{
    ModelSkeleton good;
    good.channels = {{0, "c"}};
    for (int i = 0; i < 4; ++i)
        good.bones.push_back(Bone("b" + std::to_string(i), i == 0 ? 0xFFFF : static_cast<uint16_t>(i - 1), {0, 1, 0}));
    ByteSink sink;
    WriteSkeletonBlock(sink, good);
    // Every length from empty to one byte short must be refused, so a read that fails at any field
    // has to reach the result of Load.
    for (size_t length = 0; length < sink.Data().size(); ++length) {
        std::vector<uint8_t> cut(sink.Data().begin(), sink.Data().begin() + static_cast<long>(length));
        std::vector<uint8_t> keep;
        std::unique_ptr<MemoryStream> stream(StreamOf(cut, keep));
        Skeleton s(nullptr, "cut");
        EXPECT_EQ(s.Load(stream.get()), 0) << length;
    }
    // Bones must come in depth-first order: a parent is the bone just before or one of that bone's
    // ancestors. With parents root, 0, 0, 1 the last bone names bone 1, but bone 2 has already
    // closed that branch, so the block is refused. Going back to bone 0 is fine, and so is
    // starting a new root.
    struct Case {
        const char* name;
        std::vector<uint16_t> parents;
        int result;
    } cases[] = {
        {"child of an earlier sibling", {0xFFFF, 0, 0, 1}, 0},
        {"back to an ancestor", {0xFFFF, 0, 1, 0}, 1},
        {"two roots", {0xFFFF, 0, 0xFFFF, 2}, 1},
        {"forward parent", {0xFFFF, 2, 0, 0}, 0},
        {"parent past the count", {0xFFFF, 0, 9, 0}, 0},
        {"own parent", {0xFFFF, 1, 0, 0}, 0},
        {"child first", {0, 0xFFFF, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        ModelSkeleton block = good;
        for (size_t i = 0; i < 4; ++i)
            block.bones[i].parent = c.parents[i];
        Skeleton s(nullptr, "case");
        EXPECT_EQ(LoadBlock(s, block), c.result) << c.name;
    }
}

TEST(Skeleton, HierarchiesAreAtMostFiftyDeep)
{
    // The root counts as the first level, so a chain of 50 bones loads and one of 51 does not.
    // Each bone below the root adds 1 in y, which puts bone 49 at y 49.
    for (int depth : {50, 51}) {
        ModelSkeleton block;
        for (int i = 0; i < depth; ++i)
            block.bones.push_back(Bone("b", i == 0 ? 0xFFFF : static_cast<uint16_t>(i - 1), {0, 1, 0}));
        Skeleton s(nullptr, "deep");
        EXPECT_EQ(LoadBlock(s, block), depth == 50 ? 1 : 0) << depth;
        if (depth == 50) {
            s.BuildPose();
            ExpectPosition(s, 49, 0, 49, 0);
        }
    }
}

TEST(Skeleton, PoseMirrorsTheFirstAxisAndFollowsThePlacement)
{
    // root; a child at x 2 turned 90 degrees about z; its child 1 along its x; a second branch
    // of the root; then a second root.
    const float h = std::sqrt(0.5f);
    ModelSkeleton block;
    block.bones = {Bone("root", 0xFFFF, {9, 9, 9}), Bone("arm", 0, {2, 0, 0}, {0, 0, h, h}),
                   Bone("hand", 1, {1, 0, 0}), Bone("leg", 0, {0, -3, 0}), Bone("other", 0xFFFF, {0, 0, 0}),
                   Bone("tip", 4, {0, 0, 5})};
    Skeleton s(nullptr, "pose");
    ASSERT_EQ(LoadBlock(s, block), 1);
    // The placement moves the whole figure to x 10. The arm's offset of 2 is mirrored, so it ends
    // at 10 - 2 = 8, while y and z offsets keep their sign. The root's 9, 9, 9 does not show
    // because roots are zeroed on loading.
    s.mPlacement.Translate(10, 0, 0);
    EngineGlobals::mFrameCounter = 77;
    s.BuildPose();
    EXPECT_EQ(s.mDirty, 0u);
    EXPECT_EQ(s.mPoseStamp, 77u);
    ExpectPosition(s, 0, 10, 0, 0);
    ExpectPosition(s, 1, 8, 0, 0);
    // The arm's turn carries the hand's x offset onto -y (points are row vectors).
    ExpectPosition(s, 2, 8, -1, 0);
    ExpectPosition(s, 3, 10, -3, 0);
    ExpectPosition(s, 4, 10, 0, 0);
    ExpectPosition(s, 5, 10, 0, 5);

    Skeleton empty(nullptr, "empty");
    // Without bones there is nothing to pose, but the dirty flag is still cleared and the frame
    // stamped.
    empty.BuildPose();
    EXPECT_EQ(empty.mDirty, 0u);
    EXPECT_EQ(empty.mPoseStamp, 77u);
}

TEST(Skeleton, CopyCompareAndMirrorRoot)
{
    ModelSkeleton block;
    block.bones = {Bone("a", 0xFFFF, {0, 0, 0}), Bone("b", 0, {0, 1, 0})};
    Skeleton s(nullptr, "one");
    ASSERT_EQ(LoadBlock(s, block), 1);
    s.GetBone(1).mGroup = 4;
    Skeleton copy(nullptr, "two");
    // The copy gets its own placement before CopyFrom, to show that bones and groups are taken
    // over but the placement is not. m[9] is the x of the translation row.
    copy.mPlacement.Translate(1, 2, 3);
    copy.CopyFrom(s);
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_EQ(copy.GetBone(1).mGroup, 4);
    EXPECT_FLOAT_EQ(copy.mPlacement.m[9], 1.0f);
    EXPECT_EQ(s.CheckCompatible(copy), 1);
    // Names are compared without regard to case, so B still matches b while c does not. A skeleton
    // with a different number of bones is refused as well.
    strcpy(copy.GetBone(1).mName, "B");
    EXPECT_EQ(s.CheckCompatible(copy), 1);
    strcpy(copy.GetBone(1).mName, "c");
    EXPECT_EQ(s.CheckCompatible(copy), 0);
    Skeleton shorter(nullptr, "three");
    EXPECT_EQ(s.CheckCompatible(shorter), 0);

    // The second call does not undo the first: the root's x axis stays at -1 until ResetBone
    // restores it.
    s.MirrorRoot();
    s.MirrorRoot();
    EXPECT_FLOAT_EQ(s.GetBone(0).mLocal.m[0], -1.0f);
    EXPECT_EQ(s.mRootMirrored, 1u);
    s.ResetBone(0);
    EXPECT_FLOAT_EQ(s.GetBone(0).mLocal.m[0], 1.0f);
}

TEST(Skeleton, SlerpAndMatrix)
{
    const float h = std::sqrt(0.5f);
    // Blending takes the shorter way round. When the dot product is negative the second quaternion
    // is negated, so at t 1 the result is 0, 0, -h, h, the same rotation as the input 0, 0, h, -h.
    // Halfway through 90 degrees is a turn of 45, whose quaternion holds the sine and cosine of
    // 22.5 degrees, or 0.3926991. Nearly equal inputs are blended linearly.
    struct Case {
        const char* name;
        std::array<float, 4> a, b;
        float t;
        std::array<float, 4> expected;
    } cases[] = {
        {"t 0", {0, 0, 0, 1}, {0, 0, h, h}, 0.0f, {0, 0, 0, 1}},
        {"t 1", {0, 0, 0, 1}, {0, 0, h, h}, 1.0f, {0, 0, h, h}},
        {"half of 90 degrees", {0, 0, 0, 1}, {0, 0, h, h}, 0.5f, {0, 0, std::sin(0.3926991f), std::cos(0.3926991f)}},
        {"itself", {h, 0, 0, h}, {h, 0, 0, h}, 0.3f, {h, 0, 0, h}},
        {"its negation", {h, 0, 0, h}, {-h, 0, 0, -h}, 0.3f, {h, 0, 0, h}},
        {"negative dot at t 1", {0, 0, 0, 1}, {0, 0, h, -h}, 1.0f, {0, 0, -h, h}},
        {"linear branch unnormalised", {0, 0, 0, 1}, {0, 0, 0.0001f, 1}, 0.5f, {0, 0, 0.00005f, 1}},
    };
    for (const Case& c : cases) {
        float out[4];
        QuatSlerp(c.a.data(), c.b.data(), c.t, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(out[k], c.expected[k], 1e-6) << c.name << " component " << k;
    }
    Transform m;
    // The matrix starts with a translation so that the zeros expected in its last row prove that
    // QuatToMatrix overwrites that row too.
    m.Translate(5, 5, 5);
    const float q[4] = {0, 0, h, h};
    QuatToMatrix(q, m);
    // The first row sends the x axis to -y, which is the turn that carries the hand's offset in
    // the pose test.
    const float expected[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-6) << i;
}

}
