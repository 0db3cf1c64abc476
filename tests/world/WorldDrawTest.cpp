/*
 * Draws the demo map with the software rasteriser and judges the picture by which texture's colour
 * each pixel carries. A test places the camera, changes portals or solids if it needs to, draws,
 * and then counts pixels by texture or by room. The portal tests show that open counts decide
 * which rooms appear, and the movable solid appears only when it is handed to the scene. The later
 * tests follow translucent mirror glass into the deferred polygon table and through blending, and
 * check the depths at which smaller texture levels are chosen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/SoftRasterizer.h"
#include "engine/TextureSurface.h"
#include "tools/lib/ImageWriter.h"
#include "tools/lib/SceneCompiler.h"
#include "world/Frustum.h"
#include "world/QueuedPolygon.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"
#include "world/DemoMapPicture.h"
#include "world/DynamicSolid.h"
#include "world/TextureUse.h"

namespace {

// One plain colour per texture of the demo map, so the picture tells the rooms apart.
constexpr Hue kHues[] = {
    {"lobby_wall", 248, 32, 32},      {"lobby_floor", 160, 16, 16},     {"ceiling_panel", 200, 200, 200},
    {"hall_wall", 32, 248, 32},       {"hall_floor", 16, 160, 16},      {"backoffice_wall", 32, 32, 248},
    {"backoffice_floor", 16, 16, 160}, {"dock_wall", 248, 248, 32},      {"dock_floor", 160, 160, 16},
    {"yard_wall", 32, 248, 248},      {"yard_ground", 16, 160, 160},    {"door_wood", 128, 64, 16},
    {"glass_blue", 96, 96, 255},      {"grille", 80, 80, 80},           {"default", 248, 0, 248},
};

// The demo map drawn by the scene from a camera through the software rasteriser.
class WorldDrawTest : public DemoMapPicture {
protected:
    WorldDrawTest() : DemoMapPicture(kHues) {}

    // The buffer is cleared first, so a pixel the scene leaves unpainted cannot show the last
    // picture. Movable solids are drawn only when they are passed in.
    void Draw(RenderObject** objects = nullptr, int count = 0)
    {
        std::fill(mPixels.begin(), mPixels.end(), 0);
        mScene->Render(objects, count, nullptr, 0);
    }
    int Count(const std::string& texture) const
    {
        const auto counts = Census();
        const auto it = counts.find(texture);
        // A texture with no pixel in the picture has no entry at all, which counts as 0.
        return it == counts.end() ? 0 : it->second;
    }
    // Each pixel is counted once, so the counts add up to W * H. Unpainted pixels are counted
    // under the empty name.
    std::map<std::string, int> Census() const
    {
        std::map<std::string, int> counts;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ++counts[TextureAt(x, y)];
        return counts;
    }
    // A texture belongs to a room when its name begins with the room's name and an underscore:
    // "hall" takes in hall_wall and hall_floor. The ceiling texture carries no room name and is
    // left out.
    int RoomPixels(const std::map<std::string, int>& counts, const std::string& room) const
    {
        int n = 0;
        for (const auto& [texture, count] : counts)
            if (texture.rfind(room + "_", 0) == 0)
                n += count;
        return n;
    }
    // A portal leads one way, so a doorway has one in each of its two cells and the order of the
    // names matters. Answers null when there is none.
    Portal* PortalBetween(const char* from, const char* to) const
    {
        // Cells are numbered from 1, but a cell's portals from 0. A portal may have no target, so
        // that is checked before the name is read.
        for (int c = 1; c <= mSolid->GetCellCount(); ++c) {
            WorldCell* cell = mSolid->GetCell(c);
            if (std::string(cell->mName) != from)
                continue;
            for (int i = 0; i < cell->GetPortalCount(); ++i)
                if (cell->GetPortal(i)->mTarget && std::string(cell->GetPortal(i)->mTarget->mName) == to)
                    return cell->GetPortal(i);
        }
        return nullptr;
    }
};

TEST_F(WorldDrawTest, TheLobbyShowsTheHallThroughItsDoorway)
{
    // The eye stands in the lobby and looks level along +x, through the doorway into the hall.
    Look({100, 48, 160}, {700, 48, 160});
    Draw();
    const auto counts = Census();
    // The doorway fills the middle of the picture with the hall; the lobby's walls, floor and
    // ceiling frame it, and nothing of the picture is left unpainted.
    EXPECT_EQ(TextureAt(W / 2, H / 2).rfind("hall_", 0), 0u) << TextureAt(W / 2, H / 2);
    EXPECT_GT(RoomPixels(counts, "hall"), 50);
    EXPECT_GT(RoomPixels(counts, "lobby"), 1000);
    EXPECT_EQ(counts.count(""), 0u);
    // The yard lies beyond the hall's far end and no doorway in view leads to it.
    EXPECT_EQ(RoomPixels(counts, "yard"), 0);
}

TEST_F(WorldDrawTest, AShutDoorHidesTheRoomBehindIt)
{
    Portal* there = PortalBetween("lobby", "hall");
    Portal* back = PortalBetween("hall", "lobby");
    ASSERT_NE(there, nullptr);
    ASSERT_NE(back, nullptr);
    // Each direction has its own count, and 0 means shut. Both are closed, as a door would do it.
    there->mOpenCount = back->mOpenCount = 0;
    Look({100, 48, 160}, {700, 48, 160});
    Draw();
    const auto counts = Census();
    EXPECT_EQ(RoomPixels(counts, "hall"), 0);
    EXPECT_GT(RoomPixels(counts, "lobby"), 1000);
}

// The front door's leaf, shut in its doorway and tied to the cells on both sides as its door ties it.
TEST_F(WorldDrawTest, AMovableSolidDrawsWhereItsTransformPutsIt)
{
    Portal* there = PortalBetween("lobby", "hall");
    Portal* back = PortalBetween("hall", "lobby");
    ASSERT_NE(there, nullptr);
    ASSERT_NE(back, nullptr);
    there->mOpenCount = back->mOpenCount = 0;
    // Solid 0 is the world itself, so the movable ones begin at 1. The cast is unchecked and
    // relies on that.
    auto* leaf = static_cast<DynamicSolid*>(mScene->GetSolid(1));
    ASSERT_NE(leaf, nullptr);
    // The two targets are the rooms on either side, hall and lobby.
    WorldCell* cells[] = {there->mTarget, back->mTarget};
    leaf->SetCells(cells, 2);
    RenderObject* objects[] = {leaf};
    Look({100, 48, 160}, {700, 48, 160});

    // Drawn once without the leaf, to show that being tied to cells is not enough to appear.
    Draw();
    EXPECT_EQ(Count("door_wood"), 0) << "not handed to the scene";
    Draw(objects, 1);
    // The size in the closed position is the measure for the cases below.
    const int shut = Count("door_wood");
    EXPECT_EQ(TextureAt(W / 2, H / 2), "door_wood");
    EXPECT_GT(shut, 100);

    // The leaf is between 150 and 300 in front of the eye, since a move of 150 leaves it in view
    // and one of 300 does not. The first move therefore at least halves the distance, which makes
    // the area fourfold or more; asking only for twofold leaves room for parts cut off at the
    // picture's edge.
    struct Case {
        const char* what;
        Vector3 move;
        bool atCentre;
        int least, most;
    } cases[] = {
        {"brought 150 units nearer, it looks larger", {-150, 0, 0}, true, 2 * shut, W * H},
        {"moved 100 units aside, it leaves the middle", {-150, 0, -100}, false, 1, W * H},
        {"moved behind the eye, nothing", {-300, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform moved;
        // Starting from the identity each time, every move is measured from the leaf's place in
        // the map and not from the case before.
        moved.SetIdentity();
        moved.Translate(c.move.x, c.move.y, c.move.z);
        leaf->SetTransform(moved);
        // The moved leaf keeps the cells its door gave it.
        leaf->SetCells(cells, 2);
        Draw(objects, 1);
        EXPECT_EQ(TextureAt(W / 2, H / 2) == "door_wood", c.atCentre);
        EXPECT_GE(Count("door_wood"), c.least);
        EXPECT_LE(Count("door_wood"), c.most);
    }
}

// The target is 1 unit off in z, which keeps the view direction from being exactly vertical.
TEST_F(WorldDrawTest, AnEyeOutsideTheWorldDrawsEveryRoomWithoutThePortals)
{
    // From above the building the roofs face away; every cell's floor is drawn, the lobby's and
    // the hall's side by side, though no doorway leads from the eye to either.
    Look({300, 600, 160}, {300, 0, 161});
    Draw();
    const auto counts = Census();
    EXPECT_GT(RoomPixels(counts, "lobby"), 100);
    EXPECT_GT(RoomPixels(counts, "hall"), 100);
}

} // namespace

namespace {

TEST_F(WorldDrawTest, TranslucentPolygonsBelowAlphaFiveAreDroppedOthersDeferred)
{
    SolidPolygon* glass = nullptr;
    // The mirror pane is found by its flag; if several polygons had it, the last would be taken.
    for (uint32_t i = 0; i < mSolid->GetPolygonCount(); ++i)
        if (mSolid->GetPolygon(i).flags & kPolygon_Mirror)
            glass = &mSolid->GetPolygon(i);
    ASSERT_NE(glass, nullptr);
    ASSERT_TRUE(glass->flags & kPolygon_Translucent);
    Look({300, 64, 160}, {0, 64, 160});
    // This test calls DrawPolygons itself instead of rendering the scene, so it has to open and
    // close the frame and set up a view of its own.
    mRaster.BeginFrame();
    Frustum* view = Frustum::Take();
    ASSERT_NE(view, nullptr);
    Camera* camera = mWorld.Engine().mCamera;
    ASSERT_EQ(view->Init(mScene, camera->mEye, camera->mView, nullptr, Frustum::kRootPlanes, 1, nullptr, nullptr), 1);
    // The border lies between 4 and 5. At 255 the glass is still deferred, because its translucent
    // flag decides that and not its alpha.
    const struct {
        uint16_t alpha;
        int queued;
    } cases[] = {{4, 0}, {5, 1}, {255, 1}};
    for (const auto& c : cases) {
        glass->alpha = c.alpha;
        const int before = QueuedPolygonCount();
        // The index is the distance from polygon 0, which works because the polygons lie in one
        // array.
        const uint16_t index = uint16_t(glass - &mSolid->GetPolygon(0));
        // The same polygon is drawn three times, so the stamp moves on to make each pass a view of
        // its own.
        mSolid->AdvanceViewStamp();
        mSolid->DrawPolygons(view, &index, 1, 1);
        EXPECT_EQ(QueuedPolygonCount() - before, c.queued) << c.alpha;
    }
    // Without an entry the index below would be -1.
    ASSERT_GT(QueuedPolygonCount(), 0);
    const QueuedPolygon& q = QueuedPolygons()[QueuedPolygonCount() - 1];
    EXPECT_EQ(q.polygon, glass);
    EXPECT_TRUE(q.mode == 10 || q.mode == 13);
    EXPECT_GT(q.depth, 100.0f);
    mRaster.EndFrame();
}

TEST_F(WorldDrawTest, WhileBlendingTheMirrorShowsItsReflectionHalfBlendedWithTheGlass)
{
    // The glass is translucent: deferred, and drawn only while the device blends. Its plain
    // texture takes the half blend, so each pixel of the pane is the mean of the glass's texel
    // and the reflection behind it.
    Look({300, 64, 160}, {0, 64, 160});
    // With blending off the pane is left out, so this first picture holds the plain reflection. It
    // is copied because the next Draw clears the buffer.
    mWorld.Engine().mAlphaBlending = 0;
    Draw();
    const std::vector<uint16_t> reflection = mPixels;
    mWorld.Engine().mAlphaBlending = 1;
    Draw();
    // The box starts inside out, so the first corner sets all four sides.
    int x0 = W, y0 = H, x1 = 0, y1 = 0;
    for (const Vector3& corner : {Vector3{0, 32, 120}, Vector3{0, 96, 120}, Vector3{0, 32, 200}, Vector3{0, 96, 200}}) {
        Vector3 p;
        mWorld.Engine().mCamera->mView.TransformPoint(corner, p);
        // A corner at or behind the eye could not be divided by its depth.
        ASSERT_GT(p.z, 0.0f);
        const int x = int(mRaster.mCentreX + mRaster.mScaleX * p.x / p.z);
        // Subtracted, since y points up in the view but down on screen.
        const int y = int(mRaster.mCentreY - mRaster.mScaleY * p.y / p.z);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    const SolidPolygon* pane = nullptr;
    for (uint32_t i = 0; i < mSolid->GetPolygonCount(); ++i)
        if (mSolid->GetPolygon(i).flags & kPolygon_Mirror)
            pane = &mSolid->GetPolygon(i);
    ASSERT_NE(pane, nullptr);
    // The texture is one plain colour, so its first texel stands for all of them.
    const uint16_t glass = GetTextureFrame(pane->texture, 0)->Texels()[0];
    // 0xF7DE clears the lowest bit of each channel of a 5-6-5 pixel, so halving the sum pushes no
    // bit into the neighbouring channel. For channel values 31 and 16 this gives (30 + 16) / 2 =
    // 23.
    const uint16_t half = GetSoftTables().mHalfBlendMask;
    int blended = 0, reflected = 0, total = 0;
    // Two pixels are left out on each side, where rounding may put a pixel outside the pane.
    for (int y = y0 + 2; y <= y1 - 2; ++y)
        for (int x = x0 + 2; x <= x1 - 2; ++x, ++total) {
            const uint16_t behind = reflection[size_t(y) * W + size_t(x)];
            reflected += TextureAt(x, y) != "glass_blue" && behind != 0;
            blended += mPixels[size_t(y) * W + size_t(x)] == uint16_t(((glass & half) + (behind & half)) >> 1);
        }
    // With an empty area both shares below would hold without showing anything.
    ASSERT_GT(total, 100);
    EXPECT_EQ(half, 0xF7DE);
    EXPECT_GE(blended, total * 95 / 100) << blended << " of " << total;
    EXPECT_GE(reflected, total * 95 / 100) << "the pane is not one colour";
}

// A border depth belongs to the farther level: 319 is still level 0, 320 already 1. Low resolution
// switches sooner, at 160 for level 1, and neither column goes past 3 however great the depth.
TEST(MipLevelTest, DepthsPickTheFrameNormallyAndWithLowResolutionTextures)
{
    const struct {
        float depth;
        int normal, lowRes;
    } cases[] = {{0, 0, 0}, {159, 0, 0}, {160, 0, 1}, {319, 0, 2}, {320, 1, 2}, {559, 1, 2},
                 {560, 2, 2}, {600, 2, 3}, {799, 2, 3}, {800, 3, 3}, {1e8f, 3, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(MipLevelForDepth(c.depth, 0), c.normal) << c.depth;
        EXPECT_EQ(MipLevelForDepth(c.depth, 1), c.lowRes) << c.depth;
    }
}

} // namespace
