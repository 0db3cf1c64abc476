/*
 * Tests decals at three levels. A scene's record table is filled through AddDecal and read back by
 * handle; a Decal is built alone to check its transforms and its box; and on the demo map a
 * record's handle goes into a Decal, which the world solid turns into pieces on its polygons,
 * found again by that handle. The table tests share a static counter that has to be reset before
 * each one, because they compare whole handles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Texture.h"
#include "world/Decal.h"
#include "world/Scene.h"
#include "world/Solid.h"
#include "world/WorldFixture.h"
#include "world/WorldSolid.h"

namespace {

Vector3 V(float x, float y, float z) { return {x, y, z}; }

// The decal table of a scene that holds nothing else.
class DecalTable : public ::testing::Test {
protected:
    // The counter is static and outlives each scene. Starting from 0 gives the first record
    // generation 1, on which the literal handles below rely.
    void SetUp() override { Scene::mDecalsMade = 0; }
    Scene scene{"decals"};
    Texture texture{"mark"};
};

TEST_F(DecalTable, HandlesCarryTheGenerationAndStaleOnesDoNothing)
{
    // The high 16 bits are the generation, the low 16 the slot counted from 1. The generation runs
    // on over the whole table, so the second record is 0x00020002 and not 0x00010002.
    const uint32_t first = scene.AddDecal(&texture, 2, 255, 0);
    EXPECT_EQ(first, 0x00010001u);
    EXPECT_EQ(scene.AddDecal(&texture, 2, 255, 0), 0x00020002u);
    EXPECT_EQ(scene.GetDecal(0x00010000u), nullptr); // slot part 0
    EXPECT_EQ(scene.GetDecal(0x00010003u), nullptr); // past the table

    scene.RemoveDecal(0x00050001u); // other generation
    ASSERT_NE(scene.GetDecal(first), nullptr);
    scene.RemoveDecal(first);
    EXPECT_EQ(scene.GetDecal(first), nullptr);
    // The emptied slot is taken first, with the next generation.
    EXPECT_EQ(scene.AddDecal(&texture, 2, 255, 0), 0x00030001u);
    EXPECT_EQ(scene.GetDecal(first), nullptr);
}

TEST_F(DecalTable, ModesAreNormalisedToTheClampedOnes)
{
    // 9, 12 and 15 become 11, 14 and 16, those three stay as they are, and the other values tried
    // become 2. The alpha of 300 is cut to 255.
    const struct {
        int given, stored;
    } cases[] = {{9, 11}, {11, 11}, {12, 14}, {14, 14}, {15, 16}, {16, 16}, {1, 2}, {10, 2}, {17, 2}, {-3, 2}};
    for (const auto& c : cases) {
        const DecalRecord* record = scene.GetDecal(scene.AddDecal(&texture, c.given, 300, 0));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mode, c.stored) << c.given;
        EXPECT_EQ(record->alpha, 255);
    }
}

TEST_F(DecalTable, PastOneThousandAndOneTheOldestUnkeptRecordIsRecycled)
{
    std::vector<uint32_t> handles;
    handles.push_back(scene.AddDecal(&texture, 2, 255, 1)); // kept
    for (int i = 1; i < 1001; ++i)
        handles.push_back(scene.AddDecal(&texture, 2, 255, 0));
    ASSERT_EQ(scene.GetDecalSlotCount(), 1001);
    const uint32_t next = scene.AddDecal(&texture, 2, 255, 0);
    EXPECT_EQ(scene.GetDecalSlotCount(), 1001);
    EXPECT_EQ(next & 0xFFFF, 2u); // the second record was the oldest without keep
    EXPECT_NE(scene.GetDecal(handles[0]), nullptr);
    EXPECT_EQ(scene.GetDecal(handles[1]), nullptr);
    EXPECT_NE(scene.GetDecal(handles[2]), nullptr);
}

TEST_F(DecalTable, WhenEveryRecordIsKeptTheTableGrows)
{
    // 1001 is where recycling starts, not a hard limit: with no unkept record to give up, the new
    // one gets slot 1002 and no kept mark is lost.
    for (int i = 0; i < 1001; ++i)
        scene.AddDecal(&texture, 2, 255, 1);
    const uint32_t next = scene.AddDecal(&texture, 2, 255, 0);
    EXPECT_EQ(scene.GetDecalSlotCount(), 1002);
    EXPECT_EQ(next & 0xFFFF, 1002u);
}

TEST_F(DecalTable, AfterTheGenerationWrapsTheOldestIsStillTheOneRecycled)
{
    // Index i holds record i + 1, in slot i % 1001 + 1. At the last call the live generations are
    // 64536 to 65535 and 0, so a search for the smallest number would throw out the newest record.
    // The oldest is index 64535; it and index 65536 both fall in slot 472.
    std::vector<uint32_t> handles;
    for (int i = 0; i < 65537; ++i)
        handles.push_back(scene.AddDecal(&texture, 2, 255, 0));
    // The 65,536th record has generation 0 and the 65,537th generation 1 again.
    EXPECT_EQ(handles[65535] >> 16, 0u);
    EXPECT_EQ(handles[65536] >> 16, 1u);
    // The newest survive; the 65,537th took the slot of the oldest live record (the 64,536th).
    for (int i = 64537; i < 65537; ++i)
        ASSERT_NE(scene.GetDecal(handles[size_t(i)]), nullptr) << i;
    EXPECT_EQ(scene.GetDecal(handles[64535]), nullptr);
    EXPECT_EQ(handles[65536] & 0xFFFF, handles[64535] & 0xFFFF);
}

TEST(DecalProjector, AFloorDecalFallsBackToTheOtherHint)
{
    Decal decal;
    // The up hint is parallel to the projection direction and so cannot fix the mark's rotation.
    // Decal coordinates start at a corner of the 8 by 4 mark, which puts the given position at (4,
    // 2) with depth 0.
    decal.Build(7, V(10, 5, 20), V(0, -1, 0), V(0, 1, 0), 8, 4, 2, 0, 0);
    EXPECT_EQ(decal.mAlongSurfaces, 0u);
    Vector3 p;
    decal.mWorldToDecal.TransformPoint(V(10, 5, 20), p);
    EXPECT_NEAR(p.x, 4.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    // One unit down is one unit deep; the axes stay unit length.
    decal.mWorldToDecal.TransformPoint(V(10, 4, 20), p);
    EXPECT_NEAR(p.z, 1.0f, 1e-4f);
    // Which way the fallback turns the mark is left open, so only the length of a one-unit step is
    // checked.
    decal.mWorldToDecal.TransformPoint(V(11, 5, 20), p);
    EXPECT_NEAR(std::hypot(p.x - 4.0f, p.y - 2.0f), 1.0f, 1e-4f);
    decal.mWorldToDecal.TransformPoint(V(10, 5, 21), p);
    EXPECT_NEAR(std::hypot(p.x - 4.0f, p.y - 2.0f), 1.0f, 1e-4f);
    // The inverse takes the decal's corner back to the world.
    Vector3 back;
    decal.mDecalToWorld.TransformPoint(V(4, 2, 1), back);
    EXPECT_NEAR(back.y, 4.0f, 1e-4f);
}

TEST(DecalProjector, NoDirectionFollowsSurfacesAndTheWorldBoxUsesTheLargestSize)
{
    Decal decal;
    // A vector of length 0.0005 counts as no direction. The box reaches 10, the largest size, from
    // the position: 1 - 10 = -9 and 3 + 10 = 13.
    decal.Build(7, V(1, 2, 3), V(0, 0.0005f, 0), V(0, 1, 0), 10, 4, 2, 0, 0);
    EXPECT_EQ(decal.mAlongSurfaces, 1u);
    EXPECT_FLOAT_EQ(decal.mWorldBox.min.x, -9.0f);
    EXPECT_FLOAT_EQ(decal.mWorldBox.max.z, 13.0f);
}

// Decals laid on the demo map's lobby floor.
class DecalOnTheLobbyFloor : public ::testing::Test {
protected:
    void SetUp() override
    {
        mWorld.WriteScene("office", WriteScene(CompileDemoMap()));
        mScene = mWorld.Load("office");
        mSolid = mScene->GetWorldSolid();
        ASSERT_NE(mSolid, nullptr);
        mCell = mSolid->FindCellAt(V(192, 64, 160));
        ASSERT_NE(mCell, nullptr);
    }
    // A 16 by 16 mark straight down onto the floor at (x, z).
    uint32_t Mark(Texture* texture, float x, float z, uint32_t target = 0)
    {
        // Mode 14 is stored unchanged. The projector starts at height 1 and is 4 deep, so the
        // floor at 0 lies inside it. The Decal is a local; tests look at the pieces it leaves
        // behind.
        const uint32_t handle = mScene->AddDecal(texture, 14, 255, 0);
        Decal decal;
        decal.Build(handle, V(x, 1, z), V(0, -1, 0), V(0, 0, 1), 16, 16, 4, 0, target);
        mSolid->ApplyDecal(&decal, mCell->GetTree());
        return handle;
    }
    // The floor polygon under the lobby's centre and its pieces' handles, oldest first.
    SolidPolygon* Floor()
    {
        for (uint32_t i = 0; i < mSolid->GetPolygonCount(); ++i) {
            SolidPolygon& p = mSolid->GetPolygon(i);
            const Plane& plane = mSolid->GetPolygonPlane(p);
            Vector3 corners[256];
            const int n = mSolid->GetCorners(p, corners);
            if (plane.normal.y > 0.99f && std::fabs(plane.Distance(V(192, 0, 160))) < 0.01f &&
                PolygonContainsPoint(V(192, 0, 160), corners, n, plane))
                return &p;
        }
        return nullptr;
    }
    // Floor() is dereferenced unchecked, so a test has to assert that it is not null before
    // calling this.
    std::vector<uint32_t> Pieces()
    {
        std::vector<uint32_t> handles;
        for (DecalPiece* piece = FirstDecalPiece(*Floor()); piece; piece = piece->mNext)
            handles.push_back(piece->mHandle);
        return handles;
    }

    WorldFixture mWorld;
    Scene* mScene = nullptr;
    WorldSolid* mSolid = nullptr;
    WorldCell* mCell = nullptr;
    Texture mHole{"hole"};
    Texture mBlood{"blood"};
};

TEST_F(DecalOnTheLobbyFloor, APieceCarriesTheDecalsCoordinatesAndTheFloorsOnes)
{
    ASSERT_NE(Floor(), nullptr);
    const uint32_t handle = Mark(&mHole, 192, 160);
    const DecalPiece* piece = FirstDecalPiece(*Floor());
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->mHandle, handle);
    ASSERT_GE(piece->mCount, 3u);
    for (uint32_t i = 0; i < piece->mCount; ++i) {
        const Vertex32& v = piece->mVertices[i];
        EXPECT_NEAR(v.y, 0.0f, 1e-3f);
        EXPECT_GE(v.x, 184.0f - 1e-3f);
        EXPECT_LE(v.x, 200.0f + 1e-3f);
        EXPECT_GE(v.u, -1e-4f);
        EXPECT_LE(v.u, 1.0f + 1e-4f);
    }
}

TEST_F(DecalOnTheLobbyFloor, TheSameMarkTwiceLeavesOnePieceAndOtherTexturesStack)
{
    ASSERT_NE(Floor(), nullptr);
    Mark(&mHole, 192, 160);
    const uint32_t second = Mark(&mHole, 193, 160);
    EXPECT_EQ(Pieces(), std::vector<uint32_t>{second});
    const uint32_t blood = Mark(&mBlood, 192, 160);
    EXPECT_EQ(Pieces(), (std::vector<uint32_t>{second, blood}));
    // Far enough apart both stay.
    const uint32_t aside = Mark(&mHole, 205, 160);
    EXPECT_EQ(Pieces(), (std::vector<uint32_t>{second, blood, aside}));
}

TEST_F(DecalOnTheLobbyFloor, ScrollingSurfacesTakeNoOrdinaryMarkAndSpecialMarksNeedTheirFlag)
{
    SolidPolygon* floor = Floor();
    ASSERT_NE(floor, nullptr);
    const uint16_t flags = floor->flags;
    floor->flags = uint16_t(flags | kPolygon_Scrolling);
    Mark(&mHole, 192, 160);
    EXPECT_TRUE(Pieces().empty());
    // Scrolling is taken off again first, so that the special mark is refused for lack of
    // kPolygon_SpecialDecals and for no other reason.
    floor->flags = flags;
    Mark(&mHole, 192, 160, 1);
    EXPECT_TRUE(Pieces().empty());
    floor->flags = uint16_t(flags | kPolygon_SpecialDecals);
    Mark(&mHole, 192, 160);
    EXPECT_TRUE(Pieces().empty());
    const uint32_t special = Mark(&mHole, 192, 160, 1);
    EXPECT_EQ(Pieces(), std::vector<uint32_t>{special});
    floor->flags = flags;
}

TEST_F(DecalOnTheLobbyFloor, ADecalWithoutDirectionLiesOnEverySurfaceWithinItsDepth)
{
    // In the lobby's corner by the floor and two walls.
    const uint32_t handle = mScene->AddDecal(&mHole, 14, 255, 0);
    Decal decal;
    // The point is 2 units from the floor and from each wall, within the depth of 4. More than
    // three pieces are allowed, as a surface may consist of several polygons.
    decal.Build(handle, V(2, 2, 2), V(0, 0, 0), V(0, 1, 0), 8, 8, 4, 0, 0);
    mSolid->ApplyDecal(&decal, mCell->GetTree());
    int surfaces = 0;
    for (uint32_t i = 0; i < mSolid->GetPolygonCount(); ++i)
        for (DecalPiece* p = FirstDecalPiece(mSolid->GetPolygon(i)); p; p = p->mNext)
            surfaces += p->mHandle == handle ? 1 : 0;
    EXPECT_GE(surfaces, 3);
}

} // namespace
