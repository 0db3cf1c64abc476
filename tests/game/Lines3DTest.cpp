/*
 * Checks how a set of 3D line segments keeps its points and bounds, and when and how it draws
 * them, together with the frustum's box test that decides visibility. Rendering reaches a
 * rasteriser through EngineGlobals, so the fixture installs one there that records segments
 * instead of filling pixels. A test sets points, renders against a frustum of two planes and then
 * inspects the recorded segments. The frame counter and game time are globals too, and show up as
 * stamps on lines that were visible.
 */
#include "game/Lines3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Rasterizer.h"
#include "game/GameApp.h"
#include "support/EngineStub.h"
#include "world/Frustum.h"

namespace {

// A rasteriser that keeps every line it is given.
class LineRecorder : public Rasterizer {
public:
    struct Line {
        Vertex32 a, b;
        int blend;
    };
    LineRecorder() : Rasterizer(1 << 20) {}
    void SetBlendMode(int mode) override { mBlendMode = mode; }
    void SetTexture(TextureSurfaceBase*, int) override {}
    // Stores one entry per call, and only for a line list of exactly two vertices; other
    // primitives are ignored. The recorded count therefore equals the number of segments drawn one
    // by one.
    int DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t) override
    {
        if (type != kPrimitive_LineList || count != 2)
            return 0;
        const int stride = VertexStride(format);
        Line line{};
        std::memcpy(&line.a, vertices, sizeof(Vertex32));
        // The second vertex is found by the stride of the given format, not by the size of
        // Vertex32.
        std::memcpy(&line.b, static_cast<const uint8_t*>(vertices) + stride, sizeof(Vertex32));
        // The blend mode is state set by an earlier call, so it is kept with each line to show
        // what was in force when that line was drawn.
        line.blend = mBlendMode;
        lines.push_back(line);
        return 0;
    }
    int DrawIndexedPrimitive(int, uint32_t, const void*, int, const uint16_t*, int, uint32_t) override { return 0; }

    std::vector<Line> lines;
};

// A point is inside when normal * point + d is above 0: (0, 0, 1, -10) keeps z > 10.
Plane MakePlane(float a, float b, float c, float d)
{
    Plane p;
    p.normal = {a, b, c};
    p.d = d;
    return p;
}

class Lines3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Bit masks of a 16-bit screen with 5 red, 6 green and 5 blue bits and no alpha.
        EngineGlobals::mScreenMasks = {0xF800, 0x07E0, 0x001F, 0};
        engine = std::make_unique<EngineStub>();
        engine->mViewport = {0, 0, 200, 100};
        engine->mCamera = new Camera;
        engine->mCamera->SetProjection(10.0f, 1000.0f, 1.0f);
        EngineGlobals::mApplication = engine.get();
        EngineGlobals::mRasterizer = raster = new LineRecorder;
        raster->BeginFrame();
        // Near z > 10 and far z < 1000 in front of an identity camera.
        frustum.mPlanes = planes;
        frustum.mPlaneCount = 2;
    }
    void TearDown() override
    {
        raster->EndFrame();
        // Cleared before the engine is destroyed, so the global does not point at a dead object.
        EngineGlobals::mApplication = nullptr;
        engine.reset();
        EngineGlobals::mRasterizer = nullptr;
    }

    // count points in front of the camera, alternating between two depths.
    static std::vector<Vector3> Points(int count)
    {
        std::vector<Vector3> points(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            points[size_t(i)] = {float(i % 3), 0.0f, i % 2 ? 200.0f : 100.0f};
        return points;
    }

    std::unique_ptr<EngineStub> engine;
    LineRecorder* raster = nullptr;
    Plane planes[2] = {MakePlane(0, 0, 1, -10), MakePlane(0, 0, -1, 1000)};
    Frustum frustum;
};

TEST_F(Lines3DTest, BoundsHoldEveryPointPlusOffsetGrownByOne)
{
    Lines3D lines;
    EXPECT_STREQ(lines.TypeName(), "lines3d");
    EXPECT_STREQ(lines.GetName(), "Lines3D");
    EXPECT_EQ(lines.MemoryUsage(nullptr), 0u);
    const Vector3 points[] = {{0, 0, 0}, {10, 5, -2}};
    lines.SetPoints(points, 2, {1, 1, 1});
    // With the offset the points become (1, 1, 1) and (11, 6, -1). Their box runs from (1, 1, -1)
    // to (11, 6, 1), and growing it by one gives (0, 0, -2) to (12, 7, 2).
    EXPECT_EQ(lines.mBounds.min.x, 0.0f);
    EXPECT_EQ(lines.mBounds.min.y, 0.0f);
    EXPECT_EQ(lines.mBounds.min.z, -2.0f);
    EXPECT_EQ(lines.mBounds.max.x, 12.0f);
    EXPECT_EQ(lines.mBounds.max.y, 7.0f);
    EXPECT_EQ(lines.mBounds.max.z, 2.0f);

    lines.SetPoints(nullptr, 0, {0, 0, 0});
    // Without points the box stays inside out, its minimum far above its maximum, so the trace
    // below cannot hit it.
    EXPECT_EQ(lines.mBounds.min.x, 1e8f - 1.0f);
    EXPECT_EQ(lines.mBounds.max.x, -1e8f + 1.0f);
    Vector3 hit;
    float best = 1e8f;
    EXPECT_EQ(lines.TraceBounds({-100, 0, 0}, {100, 0, 0}, &hit, &best), 0);
}

TEST_F(Lines3DTest, TheSameCountReusesThePoints)
{
    Lines3D lines;
    std::vector<Vector3> a = Points(6), b = Points(6);
    b[3].x = 42.0f;
    lines.SetPoints(a.data(), 6, {});
    const Vector3* first = lines.GetPoints();
    lines.SetPoints(b.data(), 6, {});
    // Setting as many points as before overwrites the existing array: the pointer stays the same
    // while the contents change. A pointer from GetPoints thus shows the new values.
    EXPECT_EQ(lines.GetPoints(), first);
    EXPECT_EQ(lines.GetPoints()[3].x, 42.0f);
    lines.SetPoints(a.data(), 4, {});
    EXPECT_EQ(lines.GetPointCount(), 4);
}

TEST_F(Lines3DTest, PairsOfPointsAreDrawnInTheColourUpToTheLimit)
{
    struct {
        int points;
        size_t segments;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 2}, {Lines3D::kMaxDrawnPoints, 512}, {3000, 512}};
    // Two points make one separate segment, so an odd last point is dropped: 5 points give 2
    // segments. The limit of 512 segments uses 1024 points; 3000 points would otherwise give 1500.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // The recorder is shared by all cases, so the lines of the previous one must go first.
        raster->lines.clear();
        Lines3D lines;
        const std::vector<Vector3> points = Points(c.points);
        lines.SetPoints(points.data(), c.points, {0, 0, 0});
        lines.SetColor(0xFF00FF00);
        lines.Render(&frustum, nullptr, 0);
        ASSERT_EQ(raster->lines.size(), c.segments);
        for (const LineRecorder::Line& line : raster->lines) {
            EXPECT_EQ(line.a.diffuse, 0xFF00FF00u);
            EXPECT_EQ(line.b.diffuse, 0xFF00FF00u);
            EXPECT_EQ(line.blend, 3);
        }
    }
}

TEST_F(Lines3DTest, OnlyVisibleBoundsAreDrawnAndStamped)
{
    Lines3D lines;
    const Vector3 behind[] = {{0, 0, -50}, {1, 0, -60}};
    lines.SetPoints(behind, 2, {0, 0, 0});
    EngineGlobals::mFrameCounter = 77;
    GameApp::mGameTime = 3.5f;
    lines.Render(&frustum, nullptr, 0);
    EXPECT_TRUE(raster->lines.empty());
    // Lines that were culled keep their old stamp, which makes the stamp a record of the last
    // frame they were visible in.
    EXPECT_NE(lines.mViewStamp, 77u);

    // The offset carries them in front of the camera.
    lines.SetPoints(behind, 2, {0, 0, 200});
    // The offset puts the points at z 150 and 140. The test uses the bounds with the offset
    // included, so they are now drawn and receive the frame number and game time.
    lines.Render(&frustum, nullptr, 0);
    EXPECT_EQ(raster->lines.size(), 1u);
    EXPECT_EQ(lines.mViewStamp, 77u);
    EXPECT_EQ(lines.mDrawTime, 3.5f);

    // An enclosing view that does not see them hides them.
    Plane none[1] = {MakePlane(0, 0, -1, 100)};
    Frustum enclosing;
    enclosing.mPlanes = none;
    enclosing.mPlaneCount = 1;
    // Being visible in the inner frustum is not enough: the enclosing one keeps only z < 100, and
    // the lines start beyond that.
    frustum.mEnclosing = &enclosing;
    raster->lines.clear();
    lines.Render(&frustum, nullptr, 0);
    EXPECT_TRUE(raster->lines.empty());
    // The game time is static and would otherwise carry over into later tests.
    GameApp::mGameTime = 0.0f;
}

TEST(FrustumBoxTest, OutsideInsideAndCrossing)
{
    Plane planes[2] = {MakePlane(1, 0, 0, 0), MakePlane(-1, 0, 0, 10)};  // 0 < x < 10
    Frustum f;
    f.mPlanes = planes;
    f.mPlaneCount = 2;
    struct {
        float x0, x1;
        int expected;
    } cases[] = {{2, 8, 1}, {-5, 5, 2}, {5, 15, 2}, {-5, 15, 2}, {-9, -1, 0}, {11, 20, 0}, {-1, 0, 0}};
    // The answer is 0 for outside, 1 for wholly inside and 2 for crossing a plane. A box from -1
    // to 0 only touches the plane at x 0 and counts as outside; one from -5 to 15 crosses both
    // planes and is still 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x0);
        EXPECT_EQ(f.TestBox(BBox{{c.x0, 0, 0}, {c.x1, 1, 1}}), c.expected);
    }
}

}  // namespace
