/*
 * Queues polygons in the table that Frustum draws from and reads back the order they come out in.
 * Each queued triangle carries a number in its first u, which FanRecorder notes together with the
 * current blend mode, and the tests compare that list. The table is shared state, so SetUp begins
 * a frame, which starts it empty.
 */
#include "world/QueuedPolygon.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/Rasterizer.h"
#include "world/Frustum.h"
#include "world/Solid.h"

namespace {

// A rasteriser that notes the blend mode and first vertex of each fan.
class FanRecorder : public Rasterizer {
public:
    FanRecorder() : Rasterizer(1 << 20) {}
    void SetBlendMode(int mode) override { mBlendMode = mode; }
    void SetTexture(TextureSurfaceBase*, int) override {}
    int DrawPrimitive(int, uint32_t, const void* vertices, int, uint32_t) override
    {
        // The draw call carries no blend mode, so a fan is noted with the one last set.
        fans.push_back({mBlendMode, static_cast<const Vertex32*>(vertices)->u});
        return 0;
    }
    int DrawIndexedPrimitive(int, uint32_t, const void*, int, const uint16_t*, int, uint32_t) override { return 0; }

    struct Fan {
        int mode;
        float tag;
    };
    std::vector<Fan> fans;
};

class QueuedPolygonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineGlobals::mRasterizer = &mRaster;
        mRaster.BeginFrame();
        // Both are translucent and differ only in the mirror bit, so the wall shows that
        // translucency alone earns no early place.
        mMirror.flags = kPolygon_Mirror | kPolygon_Translucent;
        mWall.flags = kPolygon_Translucent;
    }
    void TearDown() override
    {
        mRaster.EndFrame();
        EngineGlobals::mRasterizer = nullptr;
    }
    // A triangle whose first u carries the tag, so the drawn order can be read back.
    int Queue(float tag, float depth, int mode, const SolidPolygon* polygon)
    {
        Vertex32 v[3] = {};
        v[0].u = tag;
        return QueuePolygon(mView, v, 3, nullptr, polygon, depth, 0, mode);
    }

    FanRecorder mRaster;
    Frustum mView;
    SolidPolygon mMirror, mWall;
};

TEST_F(QueuedPolygonTest, MirrorGlassFirstThenFarToNearCoronasLastTiesInTableOrder)
{
    Queue(1, 10, 13, &mWall);
    Queue(2, 100, kCoronaMode, nullptr);
    Queue(3, 50, 12, nullptr);
    Queue(4, 5, 10, &mMirror);
    Queue(5, 30, 12, nullptr);
    Queue(6, 100, kCoronaMode, nullptr);
    Queue(7, 30, 9, nullptr);
    Queue(8, 80, 10, &mMirror);
    ASSERT_EQ(QueuedPolygonCount(), 8);
    mView.DrawQueuedPolygons(QueuedPolygons(), QueuedPolygonCount());
    // Mirrors go by depth 80, 5; then 50, 30, 30, 10, where tag 5 precedes 7 because it was queued
    // first; the coronas come last although their depth of 100 is the greatest.
    const float expected[] = {8, 4, 3, 5, 7, 1, 2, 6};
    ASSERT_EQ(mRaster.fans.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(mRaster.fans[i].tag, expected[i]) << i;
    EXPECT_EQ(mRaster.fans[6].mode, kCoronaMode);
    EXPECT_EQ(mRaster.fans[2].mode, 12);
}

TEST_F(QueuedPolygonTest, TheTableHoldsFiveThousandAndAFrameStartEmptiesIt)
{
    for (int i = 0; i < kQueuedPolygonCapacity; ++i)
        ASSERT_EQ(Queue(float(i), float(i), 12, nullptr), 1) << i;
    // A full table refuses the polygon with 0 and keeps its count.
    EXPECT_EQ(Queue(-1, 0, 12, nullptr), 0);
    EXPECT_EQ(QueuedPolygonCount(), kQueuedPolygonCapacity);
    DropQueuedPolygons(4000);
    EXPECT_EQ(QueuedPolygonCount(), 4000);
    mRaster.EndFrame();
    mRaster.BeginFrame();
    EXPECT_EQ(QueuedPolygonCount(), 0);
}

} // namespace
