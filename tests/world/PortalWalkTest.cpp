// The portal walk over the demo map with the real scene classes, watched through a rasteriser
// that records every draw: which rooms' polygons reach it, in which blend modes and order.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/Texture.h"
#include "support/RecordingRasterizer.h"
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
                                 "yard_ground", "door_wood", "glass_blue", "grille", "default"}) {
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

} // namespace

