// The portal walk over the demo map with the real scene classes, watched through a rasteriser
// that records every draw: which rooms' polygons reach it, in which blend modes and order.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/Texture.h"
#include "support/RecordingRasterizer.h"
#include "world/Decal.h"
#include "world/Scene.h"
#include "world/Solid.h"
#include "world/WorldFixture.h"
#include "world/WorldSolid.h"

namespace {

class PortalWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"lobby_wall", "lobby_floor", "ceiling_panel", "hall_wall", "hall_floor",
                                 "backoffice_wall", "backoffice_floor", "dock_wall", "dock_floor", "yard_wall",
                                 "yard_ground", "door_wood", "glass_blue", "grille", "default", "store0_wall",
                                 "store1_wall", "store2_wall", "store3_wall", "store4_wall", "store5_wall",
                                 "store6_wall", "store_floor"}) {
            RgbaImage image(8, 8);
            mWorld.Dir().Write(std::string("data/") + name + ".bmp", EncodeBmp24(image));
        }
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        SceneEngine& engine = mWorld.Engine();
        engine.mViewport = {0, 0, 160, 120};
        engine.mCamera = new Camera;
        engine.mCamera->SetProjection(6.0f, 8000.0f, Camera::kDefaultFieldOfView);
        engine.mAlphaBlending = 1;
        EngineGlobals::mRasterizer = &mRaster;
        mWorld.WriteScene("office", WriteScene(CompileDemoMap()));
        mScene = mWorld.Load("office");
        mSolid = mScene->GetWorldSolid();
        ASSERT_NE(mSolid, nullptr);
        for (uint32_t i = 0; i < mSolid->GetPolygonCount(); ++i) {
            Texture* t = mSolid->GetPolygon(i).texture;
            for (int level = 0; t && level < t->GetLevelCount(); ++level)
                mNames[t->GetLevel(level)] = t->GetName();
        }
    }
    void TearDown() override { EngineGlobals::mRasterizer = nullptr; }

    void Draw(const Vector3& eye, const Vector3& focus)
    {
        Camera* camera = mWorld.Engine().mCamera;
        camera->SetFocus(focus, 0);
        camera->SetEye(eye);
        mRaster.mDraws.clear();
        mScene->Render(nullptr, 0, nullptr, 0);
    }
    std::string NameOf(const RecordingRasterizer::Draw& d) const
    {
        auto it = mNames.find(d.stage0);
        return it == mNames.end() ? "" : it->second;
    }
    // Draws per texture name.
    std::map<std::string, int> Census() const
    {
        std::map<std::string, int> counts;
        for (const RecordingRasterizer::Draw& d : mRaster.mDraws)
            ++counts[NameOf(d)];
        return counts;
    }
    static int Room(const std::map<std::string, int>& counts, const std::string& room)
    {
        return (counts.count(room + "_wall") ? counts.at(room + "_wall") : 0) +
               (counts.count(room + "_floor") ? counts.at(room + "_floor") : 0);
    }
    Portal* PortalBetween(const char* from, const char* to) const
    {
        for (int c = 1; c <= mSolid->GetCellCount(); ++c) {
            WorldCell* cell = mSolid->GetCell(c);
            for (int i = 0; std::string(cell->mName) == from && i < cell->GetPortalCount(); ++i) {
                Portal* p = cell->GetPortal(i);
                if ((to && p->mTarget && std::string(p->mTarget->mName) == to) || (!to && !p->mTarget))
                    return p;
            }
        }
        return nullptr;
    }

    // Draws with the texture, and the polygons of that texture that face the eye.
    int DrawsOf(const std::string& texture) const
    {
        const auto counts = Census();
        return counts.count(texture) ? counts.at(texture) : 0;
    }
    int FacingPolygonsOf(const std::string& texture, const Vector3& eye) const
    {
        int facing = 0;
        for (uint32_t i = 0; i < mSolid->GetPolygonCount(); ++i) {
            const SolidPolygon& polygon = mSolid->GetPolygon(i);
            facing += polygon.texture && texture == polygon.texture->GetName() &&
                      mSolid->GetPolygonPlane(polygon).Distance(eye) > 0.01f;
        }
        return facing;
    }

    WorldFixture mWorld;
    Scene* mScene = nullptr;
    WorldSolid* mSolid = nullptr;
    RecordingRasterizer mRaster;
    std::map<TextureSurfaceBase*, std::string> mNames;
};

TEST_F(PortalWalkTest, FromTheLobbyTheHallShowsOnlyThroughAnOpenDoorway)
{
    const Vector3 eye{100, 48, 160}, ahead{700, 48, 160};
    Draw(eye, ahead);
    auto counts = Census();
    EXPECT_GT(Room(counts, "lobby"), 0);
    EXPECT_GT(Room(counts, "hall"), 0);
    EXPECT_EQ(Room(counts, "yard"), 0);
    for (const RecordingRasterizer::Draw& d : mRaster.mDraws) {
        EXPECT_EQ(d.type, kPrimitive_TriangleFan);
        EXPECT_EQ(d.blend, 1);
    }

    Portal* there = PortalBetween("lobby", "hall");
    ASSERT_NE(there, nullptr);
    there->mOpenCount = 0;
    Draw(eye, ahead);
    counts = Census();
    EXPECT_EQ(Room(counts, "hall"), 0) << "open count 0";
    EXPECT_GT(Room(counts, "lobby"), 0);
    there->mOpenCount = 1;
}

TEST_F(PortalWalkTest, AnEyeAtTheDoorwaySeesTheNextRoomThroughTheWholeView)
{
    // The doorway lies in the lobby's wall at x = 384; the eye stands 0.3 units before it, where
    // the portal's outline is behind the near plane.
    Draw({383.7f, 48, 160}, {700, 48, 160});
    const auto counts = Census();
    EXPECT_GT(Room(counts, "hall"), 0);
}

TEST_F(PortalWalkTest, AnEyeOutsideTheWorldDrawsEveryCellTinted)
{
    Draw({300, 600, 160}, {300, 0, 161});
    const auto counts = Census();
    EXPECT_GT(Room(counts, "lobby"), 0);
    EXPECT_GT(Room(counts, "hall"), 0);
    for (const RecordingRasterizer::Draw& d : mRaster.mDraws) {
        if (d.blend == 1) {
            EXPECT_EQ(d.vertices[0].diffuse & 0x00FFFFFFu, 0x00FF3F3Fu) << NameOf(d);
        }
    }
}

TEST_F(PortalWalkTest, AMirrorDrawsTheReflectedRoomItsGlassThenTheTint)
{
    Portal* mirror = PortalBetween("lobby", nullptr);
    ASSERT_NE(mirror, nullptr);
    // Facing the lobby's west wall, where the mirror hangs.
    Draw({200, 64, 160}, {0, 64, 160});
    int tint = -1, firstGlass = -1, lastGlass = -1, reflected = 0, reflectedHall = 0;
    for (int i = 0; i < int(mRaster.mDraws.size()); ++i) {
        const RecordingRasterizer::Draw& d = mRaster.mDraws[size_t(i)];
        if (d.blend == 6 && d.stage0 == nullptr && tint < 0)
            tint = i;
        if (NameOf(d) == "glass_blue") {
            firstGlass = firstGlass < 0 ? i : firstGlass;
            lastGlass = i;
        }
        if (tint < 0 && NameOf(d) == "lobby_wall")
            ++reflected;
        if (NameOf(d) == "hall_wall")
            reflectedHall += tint < 0 ? 1 : 1000;
    }
    ASSERT_GE(tint, 0) << "the mirror's overlay";
    EXPECT_GT(reflected, 0) << "the reflected lobby comes first";
    // Behind the eye the lobby's doorway to the hall shows in the mirror only.
    EXPECT_GT(reflectedHall, 0);
    EXPECT_LT(reflectedHall, 1000);
    EXPECT_GT(firstGlass, tint) << "the glass is drawn in the main view's deferred pass";
    EXPECT_EQ(mRaster.mDraws[size_t(tint)].vertices[0].diffuse, 0x08FF0000u);
    EXPECT_TRUE(mRaster.mDraws[size_t(lastGlass)].blend == 10 || mRaster.mDraws[size_t(lastGlass)].blend == 13);

    // Not tinted: no overlay.
    mirror->mNoTint = 1;
    Draw({200, 64, 160}, {0, 64, 160});
    for (const RecordingRasterizer::Draw& d : mRaster.mDraws)
        EXPECT_FALSE(d.blend == 6 && d.stage0 == nullptr);
    mirror->mNoTint = 0;
}

TEST_F(PortalWalkTest, AMarkOnTheMirrorGlassIsDrawnRightAfterTheGlass)
{
    // The glass is translucent and waits for the deferred pass; its marks go with it there.
    RgbaImage image(8, 8);
    mWorld.Dir().Write("data/decal_mark.bmp", EncodeBmp24(image));
    mWorld.Rescan();
    Texture* texture = mWorld.Engine().GetTexture(mWorld.Engine().LoadTexture("decal_mark", 1));
    ASSERT_NE(texture, nullptr);
    WorldCell* lobby = mSolid->GetCellAt({192, 64, 160});
    for (const int mode : {1, 14}) {
        SCOPED_TRACE(mode);
        const uint32_t handle = mScene->AddDecal(texture, mode, 255, 0);
        Decal decal;
        decal.Build(handle, {1, 64, 160}, {-1, 0, 0}, {0, 1, 0}, 20, 20, 4, 0, 0);
        mSolid->ApplyDecal(&decal, lobby->GetTree());
        auto drawsOfMark = [&]() {
            std::vector<int> at;
            for (int i = 0; i < int(mRaster.mDraws.size()); ++i)
                if (mRaster.mDraws[size_t(i)].stage0 == texture->GetLevel(0))
                    at.push_back(i);
            return at;
        };
        Draw({200, 64, 160}, {0, 64, 160});
        const std::vector<int> marks = drawsOfMark();
        ASSERT_EQ(marks.size(), 1u);
        const RecordingRasterizer::Draw& mark = mRaster.mDraws[size_t(marks[0])];
        ASSERT_GT(marks[0], 0);
        EXPECT_EQ(NameOf(mRaster.mDraws[size_t(marks[0] - 1)]), "glass_blue");
        EXPECT_EQ(mark.blend, mode == 1 ? 2 : 14);
        // Pulled toward the eye, so it wins against the glass it lies on.
        EXPECT_GT(mark.vertices[0].z, 0.0f);
        EXPECT_LT(mark.vertices[0].z, mRaster.mDraws[size_t(marks[0] - 1)].vertices[0].z);

        // Removed, it is drawn no more and the deferred pass frees its piece.
        mScene->RemoveDecal(handle);
        Draw({200, 64, 160}, {0, 64, 160});
        EXPECT_TRUE(drawsOfMark().empty());
        for (uint32_t i = 0; i < mSolid->GetPolygonCount(); ++i)
            EXPECT_EQ(FirstDecalPiece(mSolid->GetPolygon(i)), nullptr);
    }
}

TEST_F(PortalWalkTest, ARoomSeenThroughTwoDoorwaysIsDrawnOnceThroughOneRectangle)
{
    // store0 opens into store1 through two narrow doorways either side of a pillar; the eye
    // stands on the pillar's line, so the pillar covers the middle of the picture.
    const Vector3 eye{1580, 48, 264}, ahead{1700, 48, 264};
    WorldCell* store0 = mSolid->GetCellAt(eye);
    ASSERT_NE(store0, nullptr);
    ASSERT_EQ(store0->GetPortalCount(), 2);
    Portal* doorways[2] = {store0->GetPortal(0), store0->GetPortal(1)};
    float middle = 0.0f;
    struct Seen {
        int draws = 0;
        float lo = 1e9f, hi = -1e9f;
        bool crossesMiddle = false;
    };
    auto look = [&]() {
        Draw(eye, ahead);
        middle = mRaster.mCentreX;
        Seen seen;
        for (const RecordingRasterizer::Draw& d : mRaster.mDraws) {
            if (NameOf(d) != "store1_wall")
                continue;
            ++seen.draws;
            float lo = 1e9f, hi = -1e9f;
            for (const Vertex40& v : d.vertices)
                lo = std::min(lo, v.x), hi = std::max(hi, v.x);
            seen.lo = std::min(seen.lo, lo), seen.hi = std::max(seen.hi, hi);
            seen.crossesMiddle = seen.crossesMiddle || (lo < middle - 1.0f && hi > middle + 1.0f);
        }
        return seen;
    };
    Seen alone[2];
    for (int i = 0; i < 2; ++i) {
        doorways[1 - i]->mOpenCount = 0;
        alone[i] = look();
        doorways[1 - i]->mOpenCount = 1;
        SCOPED_TRACE(i);
        ASSERT_GT(alone[i].draws, 0);
        // Through one doorway the pillar's column stays clear of store1.
        EXPECT_TRUE(alone[i].hi <= middle + 1.0f || alone[i].lo >= middle - 1.0f) << alone[i].lo << ".." << alone[i].hi;
    }
    const Seen both = look();
    // Walls seen through both doorways are drawn once, not once per doorway.
    EXPECT_LT(both.draws, alone[0].draws + alone[1].draws);
    EXPECT_LE(both.draws, FacingPolygonsOf("store1_wall", eye));
    // One view covers both doorways and reaches behind the pillar: some wall of store1 crosses
    // the picture's middle column.
    EXPECT_TRUE(both.crossesMiddle);
}

TEST_F(PortalWalkTest, OnlyFiveRoomsBeyondTheStartAreDrawn)
{
    // Down the row of storerooms, one doorway behind the next: from store6 the sixth room beyond
    // (store0) is reached but left undrawn; one room nearer, it is the fifth and drawn.
    struct Case {
        const char* name;
        Vector3 eye;
        bool store0Drawn;
    } const cases[] = {
        {"from store6", {2050, 48, 264}, false},
        {"from store5", {1980, 48, 264}, true},
    };
    for (const Case& c : cases) {
        Draw(c.eye, {1500, 48, 264});
        for (const char* nearer : {"store1_wall", "store2_wall", "store3_wall", "store4_wall"})
            EXPECT_GT(DrawsOf(nearer), 0) << c.name << ": " << nearer;
        EXPECT_EQ(DrawsOf("store0_wall") > 0, c.store0Drawn) << c.name;
    }
}

} // namespace

