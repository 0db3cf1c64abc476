#include <gtest/gtest.h>

#include <cmath>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "support/FatalCapture.h"
#include "support/ModelFixture.h"
#include "world/Skeleton.h"
#include "world/Skin.h"
#include "world/SkinRes.h"

namespace {

using V3f = std::array<float, 3>;

class SkinTest : public ModelFixture {
protected:
    void TearDown() override
    {
        GameApp::mGameTime = 0.0f;
        ModelFixture::TearDown();
    }
    // A locked instance over a working skeleton copied from the definition.
    Skin* Instance(const std::string& name, const GsmModel& model)
    {
        Write(name + ".gsm", BuildGsm(model));
        ResourceHandle res = mEngine->LoadSkinRes(name.c_str(), 1);
        mEngine->LockSkinRes(res);
        ResourceHandle skeleton = mEngine->LoadSkeleton(res, (name + "_bones").c_str());
        mEngine->LockSkeleton(skeleton);
        ResourceHandle skin = mEngine->LoadSkin(0, res, skeleton, (name + "_skin").c_str());
        mEngine->LockSkin(skin);
        return mEngine->GetSkin(skin);
    }
    struct Face {
        std::array<V3f, 3> p;
        std::array<uint16_t, 3> colours;
    };
    // Triangles on one root bone, corners at the given points, colours 5-5-5.
    static GsmModel Faces(const std::vector<Face>& faces)
    {
        GsmModel model;
        model.skeleton = Chain(1);
        model.texCoords = {{0, 0}};
        for (const Face& face : faces) {
            for (size_t k = 0; k < 3; ++k) {
                const auto index = static_cast<uint16_t>(model.vertices.size());
                model.vertices.push_back({-face.p[k][0], face.p[k][1], face.p[k][2]});
                model.corners.push_back({0, index, index, face.colours[k]});
                model.normalGroups.push_back({0});
            }
            const auto first = static_cast<uint16_t>(model.corners.size() - 3);
            model.triangles.push_back({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
        }
        model.spans = {{0, 0, static_cast<uint16_t>(model.vertices.size()), 0}};
        model.groups = {{0, 0, static_cast<uint16_t>(model.triangles.size()), 0}};
        model.materials = {{"tri", {}, 1, {1, 1, 1}, 0}};
        return model;
    }
    static GsmModel Triangle(std::array<V3f, 3> p, std::array<uint16_t, 3> colours)
    {
        return Faces({{p, colours}});
    }
    static Vector3 V(float x, float y, float z)
    {
        Vector3 v;
        v.Set(x, y, z);
        return v;
    }
};

TEST_F(SkinTest, VerticesFollowTheBonesAndBlends)
{
    GsmModel model = Boxes(Chain(2));
    model.spans[1][0] = SkinBoneSpan::kNoBone;
    // Blended vertices: the midpoint of box 0's corners 0 and 7; weights summing to 0; none.
    model.blended = {{{{0, 1.0f}, {7, 1.0f}}}, {{{0, 1.0f}, {7, -1.0f}}}, {}};
    model.corners[0][1] = 16;
    Skin* skin = Instance("boxes", model);
    ASSERT_TRUE(skin->IsLoaded());
    const std::vector<Vector3>& buffer = skin->GetVertexBuffer();
    ASSERT_EQ(buffer.size(), 19u);
    // Bone 0 at the origin: the mirror puts the stored -x back to x.
    EXPECT_FLOAT_EQ(buffer[1].x, 0.5f);
    // The span without a bone keeps the bind pose as stored.
    EXPECT_FLOAT_EQ(buffer[9].x, -0.5f);
    EXPECT_FLOAT_EQ(buffer[9].y, -0.5f);
    // Centroid of corners 0 and 7 is the origin; the sum of weights 2 normalises the offsets.
    EXPECT_NEAR(buffer[16].x, 0.0f, 1e-6);
    // Weights 1 and -1 sum to 0: centroid plus the unnormalised sum (corner 0 - corner 7).
    EXPECT_NEAR(buffer[17].x, -1.0f, 1e-6);
    EXPECT_NEAR(buffer[17].y, -1.0f, 1e-6);
    // No sources: the origin.
    EXPECT_EQ(buffer[18].x, 0.0f);
    EXPECT_FLOAT_EQ(skin->mBounds.max.y, 0.5f);

    Skeleton* bones = skin->GetSkeleton();
    bones->mPlacement.Translate(0, 10, 0);
    bones->mDirty = 1;
    // Poses are stamped with the frame: the skin follows a new pose in a later frame.
    skin->TransformVertices(0);
    EXPECT_FLOAT_EQ(buffer[1].y, -0.5f);
    ++EngineGlobals::mFrameCounter;
    bones->mDirty = 1;
    skin->TransformVertices(0);
    EXPECT_FLOAT_EQ(buffer[1].y, 9.5f);
    // The span without a bone stays where it was.
    EXPECT_FLOAT_EQ(skin->mBounds.min.y, -0.5f);
    EXPECT_FLOAT_EQ(skin->mBounds.max.y, 10.5f);
}

TEST_F(SkinTest, AnUndrawnSkinFreezesAndBoundsComeFromItsBones)
{
    Skin* skin = Instance("frozen", Boxes(Chain(3)));
    EXPECT_FALSE(skin->IsFrozen());
    GameApp::mGameTime = 1.0f;
    Skeleton* bones = skin->GetSkeleton();
    bones->mDirty = 1;
    ++EngineGlobals::mFrameCounter;
    skin->TransformVertices(0);
    EXPECT_TRUE(skin->IsFrozen());
    // Frozen: the vertices stay, the box is the bones' (y 0 to 2) widened by 10% of its size.
    bones->mPlacement.Translate(0, 100, 0);
    bones->mDirty = 1;
    ++EngineGlobals::mFrameCounter;
    skin->TransformVertices(0);
    EXPECT_FLOAT_EQ(skin->GetVertexBuffer()[0].y, -0.5f);
    EXPECT_FLOAT_EQ(skin->mBounds.min.y, 99.8f);
    EXPECT_FLOAT_EQ(skin->mBounds.max.y, 102.2f);
    // A forced update recomputes; still undrawn, the skin freezes again.
    skin->TransformVertices(1);
    EXPECT_FLOAT_EQ(skin->GetVertexBuffer()[0].y, 99.5f);
    EXPECT_TRUE(skin->IsFrozen());
    // Drawn recently, it stays thawed.
    skin->mLastDrawnTime = 1.0f;
    skin->TransformVertices(1);
    EXPECT_FALSE(skin->IsFrozen());
}

TEST_F(SkinTest, RaysHitFrontFacesWithTheNearestCornersColour)
{
    std::vector<uint16_t> colours = {SurfaceColourOf(0x0000C0), SurfaceColourOf(0x000040)};
    Skin* skin = Instance("ray", Boxes(Chain(2), colours));
    // From above onto the top box (bone 1, y 0.5 to 1.5) near the corner (0.5, 1.5, 0.5).
    SkinHit hit = skin->TraceRay(V(0.4f, 10, 0.4f), V(0.4f, -10, 0.4f), 1e8f);
    EXPECT_FLOAT_EQ(hit.mPoint.y, 1.5f);
    EXPECT_FLOAT_EQ(hit.mDistanceSquared, 8.5f * 8.5f);
    EXPECT_FLOAT_EQ(hit.mNormal.y, 1.0f);
    EXPECT_EQ(hit.mColour, 0x000040u);
    // Beyond the limit: no hit.
    EXPECT_EQ(skin->TraceRay(V(0.4f, 10, 0.4f), V(0.4f, -10, 0.4f), 8.0f * 8.0f).mDistanceSquared, kAbsentValue);
    // From inside the top box its faces are seen from behind: the ray passes.
    EXPECT_EQ(skin->TraceRay(V(0, 1.0f, 0), V(0, 10, 0), 1e8f).mDistanceSquared, kAbsentValue);
    // From inside the lower box the upper box's floor faces the start.
    EXPECT_NEAR(skin->TraceRay(V(0, 0.2f, 0), V(0, 10, 0), 1e8f).mDistanceSquared, 0.09f, 1e-6);
    // Up from below through the lower box's floor.
    hit = skin->TraceRay(V(0, -10, 0), V(0, 10, 0), 1e8f);
    EXPECT_FLOAT_EQ(hit.mPoint.y, -0.5f);
    EXPECT_EQ(hit.mColour, 0x0000C0u);
    // A miss of the bounds.
    EXPECT_EQ(skin->TraceRay(V(5, -10, 0), V(5, 10, 0), 1e8f).mDistanceSquared, kAbsentValue);
}

TEST_F(SkinTest, ColourTiesGoToTheLaterCorner)
{
    // A right triangle in z = 0 facing +z: p0 (0,0), p1 (4,0), p2 (0,4).
    const uint16_t c0 = 0x7C00, c1 = 0x03E0, c2 = 0x001F;
    Skin* skin = Instance("tie", Triangle({V3f{0, 0, 0}, V3f{4, 0, 0}, V3f{0, 4, 0}}, {c0, c1, c2}));
    struct Case {
        const char* name;
        float x, y;
        uint32_t colour;
    } cases[] = {
        {"nearest p0", 0.5f, 0.5f, 0xF8},
        {"nearest p1", 3.0f, 0.5f, 0xF800},
        {"nearest p2", 0.5f, 3.0f, 0xF80000},
        {"p0 ties p1", 2.0f, 0.5f, 0xF800},
        {"p1 ties p2", 2.0f, 2.0f, 0xF80000},
        {"p0 ties p2", 0.5f, 2.0f, 0xF80000},
    };
    for (const Case& c : cases) {
        SkinHit hit = skin->TraceRay(V(c.x, c.y, 5), V(c.x, c.y, -5), 1e8f);
        EXPECT_EQ(hit.mColour, c.colour) << c.name;
    }
    EXPECT_EQ(skin->TraceRay(V(1, 1, -5), V(1, 1, 5), 1e8f).mDistanceSquared, kAbsentValue) << "back side";
}

TEST_F(SkinTest, RaysFindTheNearestFaceAmongManyTriangles)
{
    // Eight boxes stacked at y 0 to 7, 96 triangles; each box has its own colour.
    std::vector<uint16_t> colours;
    for (int k = 0; k < 8; ++k)
        colours.push_back(SurfaceColourOf(uint32_t(8 * (k + 1))));
    Skin* skin = Instance("tower", Boxes(Chain(8), colours));
    const struct {
        const char* name;
        Vector3 start;
        Vector3 end;
        int box;
        Vector3 point;
    } cases[] = {
        {"down onto the top", V(0.2f, 20, 0.3f), V(0.2f, -20, 0.3f), 7, V(0.2f, 7.5f, 0.3f)},
        {"up into the bottom", V(0.2f, -20, 0.3f), V(0.2f, 20, 0.3f), 0, V(0.2f, -0.5f, 0.3f)},
        {"across x, into box 5", V(10, 5.2f, 0.1f), V(-10, 5.2f, 0.1f), 5, V(0.5f, 5.2f, 0.1f)},
        {"across x the other way", V(-10, 5.2f, 0.1f), V(10, 5.2f, 0.1f), 5, V(-0.5f, 5.2f, 0.1f)},
        {"across z, into box 5", V(0.1f, 5.2f, 10), V(0.1f, 5.2f, -10), 5, V(0.1f, 5.2f, 0.5f)},
        {"across z, into box 6", V(0.1f, 6.2f, -10), V(0.1f, 6.2f, 10), 6, V(0.1f, 6.2f, -0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SkinHit hit = skin->TraceRay(c.start, c.end, 1e8f);
        ASSERT_NE(hit.mDistanceSquared, kAbsentValue);
        EXPECT_EQ(hit.mColour, uint32_t(8 * (c.box + 1)));
        EXPECT_NEAR(hit.mPoint.x, c.point.x, 1e-5);
        EXPECT_NEAR(hit.mPoint.y, c.point.y, 1e-5);
        EXPECT_NEAR(hit.mPoint.z, c.point.z, 1e-5);
    }
}

TEST_F(SkinTest, RaysThatBarelyReachAFaceStillHitIt)
{
    // The triangle p0 (0,0), p1 (4,0), p2 (0,4) in z = 0 facing +z, moved to x = `offset`.
    Skin* skin = Instance("reach", Triangle({V3f{0, 0, 0}, V3f{4, 0, 0}, V3f{0, 4, 0}}, {0, 0, 0}));
    Skeleton* bones = skin->GetSkeleton();
    for (const float offset : {0.0f, 3000.0f}) {
        SCOPED_TRACE(offset);
        bones->mPlacement.Translate(offset, 0, 0);
        bones->mDirty = 1;
        ++EngineGlobals::mFrameCounter;
        skin->TransformVertices(1);
        const struct {
            const char* name;
            Vector3 start;
            Vector3 end;
            bool hit;
        } cases[] = {
            {"ends just behind the face", V(1, 1, 5), V(1, 1, -0.002f), true},
            {"ends just in front of it", V(1, 1, 5), V(1, 1, 0.002f), false},
            {"starts just in front", V(1, 1, 0.02f), V(1, 1, -5), true},
            {"starts just behind", V(1, 1, -0.002f), V(1, 1, -5), false},
            {"grazing and long", V(-1999, 1, 0.5f), V(2001, 1, -0.5f), true},
            {"grazing, ending short of the face", V(-1999, 1, 0.5f), V(0.9f, 1, 0.0005f), false},
            {"back side", V(1, 1, -5), V(1, 1, 5), false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const Vector3 start = Plus(c.start, V(offset, 0, 0));
            const Vector3 end = Plus(c.end, V(offset, 0, 0));
            const SkinHit hit = skin->TraceRay(start, end, 1e8f);
            ASSERT_EQ(hit.mDistanceSquared != kAbsentValue, c.hit);
            if (c.hit) {
                EXPECT_NEAR(hit.mPoint.z, 0.0f, 1e-3);
                EXPECT_FLOAT_EQ(hit.mNormal.z, 1.0f);
            }
        }
        bones->mPlacement.Translate(-offset, 0, 0);
    }
}

TEST_F(SkinTest, RaysJustOutsideAFaceWithinThePointTestsToleranceHitIt)
{
    // The triangle p0 (0,0), p1 (4,0), p2 (0,4) in z = 0 facing +z, with two rows of faces behind it
    // (z = -20, beyond the rays' ends) that widen the skin's box and take their own parts of it.
    const auto at = [](float x, float y, float z) {
        return std::array<V3f, 3>{V3f{x, y, z}, V3f{x + 4, y, z}, V3f{x, y + 4, z}};
    };
    std::vector<Face> faces = {{at(0, 0, 0), {0x7C00, 0x7C00, 0x7C00}}};
    for (float x : {-30.0f, 30.0f})
        for (int k = 0; k < 4; ++k)
            faces.push_back({at(x, x / 3.0f + float(k), -20.0f), {0, 0, 0}});
    Skin* skin = Instance("edges", Faces(faces));
    const struct {
        const char* name;
        float x, y;
        bool hit;
    } cases[] = {
        {"inside", 1.0f, 1.0f, true},
        {"just outside the edge p0 p2", -0.002f, 1.0f, true},
        {"outside it beyond the tolerance", -0.01f, 1.0f, false},
        {"just past the corner p1", 4.003f, -0.001f, true},
        {"just below the edge p0 p1", 1.0f, -0.003f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SkinHit hit = skin->TraceRay(V(c.x, c.y, 5), V(c.x, c.y, -5), 1e8f);
        ASSERT_EQ(hit.mDistanceSquared != kAbsentValue, c.hit);
        if (c.hit) {
            EXPECT_EQ(hit.mColour, 0xF8u);
        }
    }
}

TEST_F(SkinTest, OfEquallyNearFacesTheFirstInTheDefinitionWins)
{
    // Faces 0 and 1 lie on each other in z = 0; four faces far to -x below z = 0 and four far to +x
    // above it, out of the rays' way, put the two in different parts of the skin.
    const std::array<V3f, 3> shape = {V3f{0, 0, 0}, V3f{4, 0, 0}, V3f{0, 4, 0}};
    const auto moved = [&](float x, float y, float z) {
        std::array<V3f, 3> p = shape;
        for (V3f& v : p)
            v = {v[0] + x, v[1] + y, v[2] + z};
        return p;
    };
    std::vector<Face> faces = {{shape, {0x7C00, 0x7C00, 0x7C00}}, {shape, {0x001F, 0x001F, 0x001F}}};
    for (float side : {-100.0f, 100.0f})
        for (int k = 0; k < 4; ++k)
            faces.push_back({moved(side, 50.0f + float(k), side / 5.0f), {0, 0, 0}});
    Skin* skin = Instance("twins", Faces(faces));
    const struct {
        const char* name;
        Vector3 start;
        Vector3 end;
    } cases[] = {
        {"from +x", V(61, 1, 6), V(-59, 1, -6)},
        {"from -x", V(-59, 1, 6), V(61, 1, -6)},
        {"straight down z", V(1, 1, 6), V(1, 1, -6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SkinHit hit = skin->TraceRay(c.start, c.end, 1e8f);
        ASSERT_NE(hit.mDistanceSquared, kAbsentValue);
        EXPECT_EQ(hit.mColour, 0xF8u);
        EXPECT_NEAR(hit.mPoint.z, 0.0f, 1e-4);
    }
}

TEST_F(SkinTest, RaysFollowTheBonesToANewPose)
{
    std::vector<uint16_t> colours;
    for (int k = 0; k < 8; ++k)
        colours.push_back(SurfaceColourOf(uint32_t(8 * (k + 1))));
    Skin* skin = Instance("bent", Boxes(Chain(8), colours));
    const auto down = [&](float x) { return skin->TraceRay(V(x, 20, 0.1f), V(x, -20, 0.1f), 1e8f); };
    SkinHit hit = down(0.2f);
    EXPECT_EQ(hit.mColour, 8u * 8u);
    EXPECT_FLOAT_EQ(hit.mPoint.y, 7.5f);
    // A quarter turn about z at bone 4 lays boxes 5 to 7 along x at the height of box 4.
    Skeleton* bones = skin->GetSkeleton();
    const float quarter[4] = {0, 0, 0.70710678f, 0.70710678f};
    bones->SetBoneRotation(4, quarter);
    bones->mDirty = 1;
    ++EngineGlobals::mFrameCounter;
    const float side = skin->TraceRay(V(3.2f, 20, 0.1f), V(3.2f, -20, 0.1f), 1e8f).mDistanceSquared != kAbsentValue
                           ? 1.0f
                           : -1.0f;
    const struct {
        float x;
        uint32_t box;
    } cases[] = {{0.2f, 4}, {1.2f, 5}, {2.2f, 6}, {3.2f, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        hit = down(side * c.x);
        ASSERT_NE(hit.mDistanceSquared, kAbsentValue);
        EXPECT_EQ(hit.mColour, 8u * (c.box + 1));
        EXPECT_NEAR(hit.mPoint.y, 4.5f, 1e-5);
    }
    EXPECT_EQ(down(-side * 3.2f).mDistanceSquared, kAbsentValue) << "the other side stays empty";
}

TEST_F(SkinTest, PolygonsAndParts)
{
    Skin* skin = Instance("poly", Triangle({V3f{0, 0, 0}, V3f{3, 0, 0}, V3f{0, 3, 0}}, {0, 0, 0}));
    Vector3 centre;
    Vector3 normal;
    skin->GetPolygon(0, &centre, &normal);
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(normal.z, 1.0f);
    skin->GetPolygon(0, nullptr, &normal);
    EXPECT_EQ(CaptureFatal([&] { skin->GetPolygon(1, &centre, nullptr); }),
              "Attempt to access invalid polygon: skin=poly_skin, index=1, #tris = 1");
    ASSERT_NE(skin->FindPart("TRI"), nullptr);
    EXPECT_EQ(skin->FindPart("none"), nullptr);
    // The instance's material is a copy: hiding it leaves the definition's.
    skin->FindPart("tri")->mFlags = 0;
    EXPECT_EQ(skin->GetDefinition()->mMaterials[0].mFlags, 1u);

    Skin unloaded(nullptr, skin->GetDefinition(), nullptr, "cold");
    EXPECT_EQ(CaptureFatal([&] { unloaded.GetPolygon(0, &centre, nullptr); }), "Attempt to access unloaded skin cold");
}

TEST_F(SkinTest, AttachingAtAnUnchangedGripKeepsTheHeldSkeletonClean)
{
    GsmModel holder = Boxes(Chain(2));
    holder.grippers = {GsmGrip{"grip1", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0}, 1}};
    GsmModel held = Boxes(Chain(1));
    held.grips = {GsmGrip{"grip1", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 0}};
    Skin* body = Instance("holder", holder);
    Skin* gun = Instance("held", held);
    const GripRecord* gripper = body->GetDefinition()->FindGripper("grip1");
    const GripRecord* grip = gun->GetDefinition()->FindGrip("grip1");
    ResourceHandle bodyBones = mEngine->LoadSkeleton(0, "holder_bones");
    ResourceHandle gunBones = mEngine->LoadSkeleton(0, "held_bones");
    Skeleton* gunSkeleton = mEngine->GetSkeleton(gunBones);
    gunSkeleton->mDirty = 0;
    mEngine->AttachToGripper(gunBones, grip, bodyBones, gripper);
    EXPECT_EQ(gunSkeleton->mDirty, 1u);
    EXPECT_EQ(gunSkeleton->mRootMirrored, 1u);
    // Bone 1 at y 1, the gripper 2 above it.
    EXPECT_FLOAT_EQ(gunSkeleton->mPlacement.m[10], 3.0f);
    gunSkeleton->BuildPose();
    mEngine->AttachToGripper(gunBones, grip, bodyBones, gripper);
    EXPECT_EQ(gunSkeleton->mDirty, 0u);
    EXPECT_FLOAT_EQ(gunSkeleton->GetBone(0).mLocal.m[0], -1.0f);
}

}
