#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/D3DRasterizer.h"
#include "engine/SoftRasterizer.h"
#include "engine/Texture.h"
#include "game/GameApp.h"
#include "game/tables/PresentationDataTables.h"
#include "support/HardwareView.h"
#include "tools/lib/ImageWriter.h"
#include "tools/lib/SceneCompiler.h"
#include "world/Decal.h"
#include "world/Frustum.h"
#include "world/QueuedPolygon.h"
#include "world/Scene.h"
#include "world/Skybox.h"
#include "world/Sprite3D.h"
#include "world/DemoMapPicture.h"
#include "world/WorldSolid.h"

namespace {

// Plain colours, so the picture tells what was drawn where.
constexpr Hue kHues[] = {
    {"lobby_wall", 248, 32, 32},     {"lobby_floor", 160, 16, 16},   {"ceiling_panel", 200, 200, 200},
    {"yard_wall", 32, 248, 248},     {"yard_ground", 16, 160, 160},  {"sky_dusk_lf", 248, 128, 0},
    {"sky_dusk_rt", 0, 128, 248},    {"sky_dusk_dn", 64, 64, 64},    {"sky_dusk_up", 128, 0, 248},
    {"sky_dusk_fr", 248, 248, 0},    {"sky_dusk_bk", 0, 248, 0},     {"spr_mark", 248, 120, 200},
    {"decal_mark", 0, 0, 248},
};

// The demo map, its yard's sky box and marks drawn through the software rasteriser.
class MarksDrawTest : public DemoMapPicture {
protected:
    MarksDrawTest() : DemoMapPicture(kHues) {}

    // One frame of the root view; draw runs inside it.
    template <class Fn>
    void Frame(Fn draw)
    {
        std::fill(mPixels.begin(), mPixels.end(), 0);
        mRaster.BeginFrame();
        Frustum* view = Frustum::Take();
        ASSERT_NE(view, nullptr);
        Camera* camera = mWorld.Engine().mCamera;
        ASSERT_EQ(view->Init(mScene, camera->mEye, camera->mView, nullptr, Frustum::kRootPlanes, 1, nullptr, nullptr),
                  1);
        draw(view);
        view->DrawQueuedPolygons(QueuedPolygons(), QueuedPolygonCount());
        DropQueuedPolygons(0);
        mRaster.EndFrame();
        ++EngineGlobals::mVisitStamp;
    }
    int Count(const std::string& texture) const
    {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += TextureAt(x, y) == texture ? 1 : 0;
        return n;
    }
    WorldCell* CellAt(const Vector3& p) const { return mSolid->FindCellAt(p); }
};

TEST_F(MarksDrawTest, TheYardsSkyBoxSurroundsTheEye)
{
    WorldCell* yard = CellAt({1360, 64, 276});
    ASSERT_NE(yard, nullptr);
    ASSERT_NE(yard->mSkybox, nullptr);
    EXPECT_STREQ(yard->mSkybox->GetName(), "sky_dusk");
    EXPECT_EQ(CellAt({192, 64, 160})->mSkybox, nullptr);
    const struct {
        Vector3 look;
        const char* face;
    } cases[] = {
        {{0, 0, -1}, "sky_dusk_fr"}, {{0, 0, 1}, "sky_dusk_bk"},   {{-1, 0, 0}, "sky_dusk_lf"},
        {{1, 0, 0}, "sky_dusk_rt"},  {{0, 1, 0.01f}, "sky_dusk_up"}, {{0, -1, 0.01f}, "sky_dusk_dn"},
    };
    const Vector3 eye{1360, 64, 276};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        Look(eye, {eye.x + c.look.x * 100, eye.y + c.look.y * 100, eye.z + c.look.z * 100});
        Frame([&](Frustum* view) { yard->mSkybox->Render(view, nullptr, 0); });
        EXPECT_EQ(TextureAt(W / 2, H / 2), c.face);
        EXPECT_GT(Count(c.face), W * H / 2);
    }
    // The world's view of the yard: the walls below, the sky over them where there is no ceiling.
    Look(eye, {eye.x, eye.y + 60, eye.z - 100});
    std::fill(mPixels.begin(), mPixels.end(), 0);
    mScene->Render(nullptr, 0, nullptr, 0);
    EXPECT_EQ(TextureAt(W / 2, 2).rfind("sky_dusk_", 0), 0u) << TextureAt(W / 2, 2);
    EXPECT_EQ(TextureAt(W / 2, H - 2), "yard_wall");
    // The box moves with the eye: far across the yard the front face still fills the view.
    Look({1200, 64, 500}, {1200, 64, 400});
    Frame([&](Frustum* view) { yard->mSkybox->Render(view, nullptr, 0); });
    EXPECT_EQ(TextureAt(W / 2, H / 2), "sky_dusk_fr");
}

TEST_F(MarksDrawTest, ASpriteShowsWhereItStandsInTheRoom)
{
    SpriteEntry entry;
    entry.name = "mark";
    entry.frames = {mWorld.Engine().LoadTexture("spr_mark", 1)};
    entry.firstExtent = 10.0f;
    entry.secondExtent = 10.0f;
    entry.blendMode = kSpriteBlend_Normal;
    FacingSprite sprite(0, &entry);
    sprite.SetPosition({250, 48, 160});
    sprite.PlaceInCells(mScene);
    ASSERT_TRUE(sprite.IsInCell(CellAt({250, 48, 160})));
    Look({100, 48, 160}, {300, 48, 160});
    RenderObject* objects[] = {&sprite};
    std::fill(mPixels.begin(), mPixels.end(), 0);
    mScene->Render(objects, 1, nullptr, 0);
    EXPECT_EQ(TextureAt(W / 2, H / 2), "spr_mark");
    EXPECT_NE(TextureAt(5, H / 2), "spr_mark");
    const int shown = Count("spr_mark");
    EXPECT_GT(shown, 50);
    EXPECT_LT(shown, W * H / 4);
    // Behind the eye it is not drawn.
    Look({300, 48, 160}, {390, 48, 160});
    std::fill(mPixels.begin(), mPixels.end(), 0);
    mScene->Render(objects, 1, nullptr, 0);
    EXPECT_EQ(Count("spr_mark"), 0);
}

TEST_F(MarksDrawTest, ADecalShowsOnTheFloorUntilItIsRemoved)
{
    Texture* texture = mWorld.Engine().GetTexture(mWorld.Engine().LoadTexture("decal_mark", 1));
    const uint32_t handle = mScene->AddDecal(texture, 1, 255, 0);
    Decal decal;
    decal.Build(handle, {192, 1, 160}, {0, -1, 0}, {0, 0, 1}, 40, 40, 4, 0, 0);
    WorldCell* lobby = CellAt({192, 64, 160});
    mSolid->ApplyDecal(&decal, lobby->GetTree());
    Look({192, 120, 160}, {192, 0, 161});
    // The floor's pieces are drawn with the floor.
    auto drawFloorMarks = [&](Frustum* view) { mSolid->Render(view, nullptr, 0); };
    Frame(drawFloorMarks);
    EXPECT_EQ(TextureAt(W / 2, H / 2), "decal_mark");
    EXPECT_EQ(TextureAt(2, 2), "lobby_floor");
    const int shown = Count("decal_mark");
    EXPECT_GT(shown, 100);
    // A removed decal's pieces draw nothing and leave the polygon's list.
    mScene->RemoveDecal(handle);
    Frame(drawFloorMarks);
    EXPECT_EQ(Count("decal_mark"), 0);
    for (uint32_t i = 0; i < mSolid->GetPolygonCount(); ++i)
        EXPECT_EQ(FirstDecalPiece(mSolid->GetPolygon(i)), nullptr);
}

// A corona aimed along a spot's beam, drawn by the OpenGL device (the software rasteriser draws no
// coronas): seen from the beam's axis it glows over the wall behind it, from inside its cone
// dimmer, from outside the cone not at all.
TEST_F(MarksDrawTest, ASpotsCoronaFadesTowardsTheEdgeOfItsCone)
{
    HardwareView hardware;
    if (!hardware.Open(&mWorld.Engine(), W, H))
        GTEST_SKIP() << "no OpenGL device here";
    mWorld.Engine().mRasterizerChoice = GEngine::kRasterizer_Primary;
    mWorld.Engine().mAlphaBlending = 1;
    D3DRasterizer raster;
    EngineGlobals::mRasterizer = &raster;

    SpriteEntry entry;
    entry.name = "glow";
    entry.frames = {mWorld.Engine().LoadTexture("spr_mark", 1)};
    // Half sizes: seen from 150 units the corona is a quarter of its reach away.
    entry.firstExtent = 32.0f;
    entry.secondExtent = 32.0f;
    entry.alpha = 255;
    entry.blendMode = kSpriteBlend_Corona;
    CoronaSprite corona(0, &entry);
    // Before the lobby's south wall, the beam pointing into the room; the cone is 40 degrees across.
    const Vector3 at{192, 64, 40};
    corona.SetPosition(at);
    corona.PlaceInCells(mScene);
    constexpr float kDegrees = 3.14159265f / 180.0f;
    corona.SetDirection({0, 0, 1}, std::cos(20.0f * kDegrees), 0.0f);

    const ColourFormat f = ColourFormat::Display();
    // The mean level (the channels summed) of the picture's middle.
    auto middle = [&](RenderObject** objects, int count) {
        hardware.Clear();
        mScene->Render(objects, count, nullptr, 0);
        const std::vector<uint16_t> pixels = hardware.Picture();
        int sum = 0;
        for (int y = H / 2 - 8; y < H / 2 + 8; ++y)
            for (int x = W / 2 - 8; x < W / 2 + 8; ++x) {
                const uint16_t p = pixels[size_t(y) * W + size_t(x)];
                sum += int(f.Red(p)) + int(f.Green(p)) + int(f.Blue(p));
            }
        return sum / 256;
    };
    RenderObject* objects[] = {&corona};
    // How much the corona brightens the middle, seen from that far off the beam's axis.
    auto glowFrom = [&](float degreesOff) {
        const float a = degreesOff * kDegrees;
        Look({at.x + 150.0f * std::sin(a), at.y, at.z + 150.0f * std::cos(a)}, at);
        const int wall = middle(nullptr, 0);
        // Seen a moment ago and fully faded in; the next sight test is not due.
        corona.mFade = 1.0f;
        corona.mVisible = 1;
        corona.mLastTestTime = GameApp::mGameTime;
        return middle(objects, 1) - wall;
    };
    const int onAxis = glowFrom(0.0f);
    const int inside = glowFrom(12.0f);
    const int outside = glowFrom(30.0f);
    EXPECT_GT(onAxis, 100);
    EXPECT_LT(inside, onAxis - 30);
    EXPECT_GT(inside, 15);
    EXPECT_EQ(outside, 0) << "outside the cone no glow";
    EngineGlobals::mRasterizer = nullptr;
}

} // namespace
