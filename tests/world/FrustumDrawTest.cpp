/*
 * Checks how polygons, sky faces, debug lines and projected vertex lists become rasterizer draws
 * or entries in the queue of deferred polygons. The fixture supplies a frustum with three planes,
 * a texture and a lightmap, and the recording rasterizer keeps every draw for inspection. A test
 * sets tint, overbright or transform on the frustum, makes one draw call, then reads back colours,
 * fog, depth and blend mode. Blend mode and alpha decide between an immediate draw and the queue.
 * The queue and the rendered counters carry over from one call to the next, so loops empty the
 * queue themselves and expect accumulated counts.
 */
#include "world/Frustum.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Rasterizer.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "platform/FakeDisplay.h"
#include "support/EngineStub.h"
#include "support/RecordingRasterizer.h"
#include "support/RecordingView.h"
#include "world/QueuedPolygon.h"

namespace {

class FrustumDrawTest : public RecordingView {
protected:
    // Hands the frustum the fixture's own plane array, so both have to live equally long. The last
    // Create argument is the one the vertex list test varies as alphaTexture; 0 makes this texture
    // opaque there.
    void SetUp() override
    {
        RecordingView::SetUp();
        // Near z > 10, far z < 1000, and x < z.
        mFrustum.mPlanes = mPlanes;
        mFrustum.mPlaneCount = 3;
        mTexture.Create(8, 8, 0);
    }
    // DrawLitPolygon receives only a vertex count and takes its points from the rasterizer's
    // staging buffer, so this has to run before each such call. The diffuse 0x11223344 is a marker
    // that shows whether the call overwrote the colour.
    void Stage(std::initializer_list<Vector3> points)
    {
        int i = 0;
        for (const Vector3& p : points)
            mRaster->mStaging[i++] = Vertex40{p.x, p.y, p.z, 0, 0x11223344, 0, 0, 0, 0, 0};
    }

    // A point is inside where normal · point + d is positive. For the third plane that is z - x:
    // (40, 0, 50) gives 10 and stays, (200, 0, 100) gives -100 and is cut.
    Plane mPlanes[3] = {MakePlane(0, 0, 1, -10), MakePlane(0, 0, -1, 1000), MakePlane(-1, 0, 1, 0)};
    Frustum mFrustum;
    Texture mTexture{"wall"};
    // Compared by address only, to prove that the lightmap reaches the second texture stage.
    OpaqueTextureSurface mLightmap;
};

// The alpha argument 0x80 lands in the top byte of the diffuse colour. The tint supplies the rest
// in mode 9, but mode 16 ignores it and stays white, as does a frustum without tint. With
// setColour 0 the staged colour survives untouched.
TEST_F(FrustumDrawTest, LitPolygonColourFogAndDepth)
{
    struct Case {
        uint32_t tint;
        int mode, setColour;
        uint32_t diffuse;
    } cases[] = {
        {Frustum::kNoTint, 9, 1, 0x80FFFFFF},
        {0x00123456, 16, 1, 0x80FFFFFF},
        {0x00123456, 9, 1, 0x80123456},
        {0x00123456, 9, 0, 0x11223344},
    };
    for (const Case& c : cases) {
        mRaster->mDraws.clear();
        mFrustum.mTint = c.tint;
        mFrustum.mOverbright = 0xFF405060;
        // z 100 is before the fog start (700); z 850 is half way to the far distance.
        Stage({{-10, 0, 100}, {10, 0, 100}, {0, 50, 850}});
        mFrustum.DrawLitPolygon(3, &mTexture, &mLightmap, c.mode, 0x80, 0, c.setColour);
        ASSERT_EQ(mRaster->mDraws.size(), 1u);
        const RecordingRasterizer::Draw& d = mRaster->mDraws[0];
        EXPECT_EQ(d.type, kPrimitive_TriangleFan);
        EXPECT_EQ(d.format, kVertexFormat_Tex2);
        EXPECT_EQ(d.flags, kDrawFlag_DoNotClip | kDrawFlag_DoNotUpdateExtents);
        // Lit polygons pass their mode negated, unlike the other draw calls here, which pass it as
        // it is.
        EXPECT_EQ(d.blend, -c.mode);
        EXPECT_EQ(d.stage0, mTexture.GetLevel(0));
        EXPECT_EQ(d.stage1, &mLightmap);
        EXPECT_EQ(d.vertices[0].diffuse, c.diffuse);
        // The overbright colour fills the low three bytes of specular and fog the alpha: 0xFF
        // means no fog, and a larger k lowers it as 255 - k.
        EXPECT_EQ(d.vertices[0].specular, 0xFF405060u);
        // k = (850 - 700) x 255 / 300 = 127: alpha 128.
        EXPECT_EQ(d.vertices[2].specular, 0x80405060u);
        // Depth is taken 1.5 units nearer than the real 100, giving 98.5, and the screen depth
        // follows from that. The x and y positions still divide by the true depth: x is 100 - 10 =
        // 90.
        EXPECT_FLOAT_EQ(d.vertices[0].rhw, 1.0f / 98.5f);
        EXPECT_FLOAT_EQ(d.vertices[0].z, mRaster->ScreenDepth(1.0f / 98.5f));
        EXPECT_FLOAT_EQ(d.vertices[0].x, 100.0f - 100.0f * 10.0f / 100.0f);
        EXPECT_FLOAT_EQ(d.vertices[2].y, 50.0f - 50.0f * 50.0f / 850.0f);
    }
    // Clearing mDraws leaves this counter alone, so it adds up over the four cases. The sixth
    // argument, 0 here, selects the unclipped path; the next test passes 1 and is counted as
    // clipped.
    EXPECT_EQ(mRaster->mRenderedUnclipped, 4);
}

// After the transform the first corner is (5, 0, 5), in front of the near plane at 10, so clipping
// has to cut it off while the two corners at depth 50 remain.
TEST_F(FrustumDrawTest, LitPolygonClipsAndCounts)
{
    // Camera transform: moves the world 5 units along x.
    mFrustum.mTransform.Translate(5, 0, 0);
    Stage({{0, 0, 5}, {40, 0, 50}, {0, 0, 50}});
    mFrustum.DrawLitPolygon(3, &mTexture, &mLightmap, 9, 255, 1, 0);
    ASSERT_EQ(mRaster->mDraws.size(), 1u);
    // No vertex may lie deeper than 50, so with the 1.5 offset rhw is at least 1 / 48.5. The 1e-6
    // absorbs float rounding.
    for (const Vertex40& v : mRaster->mDraws[0].vertices)
        EXPECT_GE(v.rhw, 1.0f / (50.0f - 1.5f) - 1e-6f);
    EXPECT_EQ(mRaster->mRenderedClipped, 1);
    // Wholly beyond the far plane: nothing drawn, nothing counted.
    Stage({{0, 0, 2000}, {1, 0, 2000}, {0, 1, 2000}});
    mFrustum.DrawLitPolygon(3, &mTexture, &mLightmap, 9, 255, 1, 0);
    EXPECT_EQ(mRaster->mDraws.size(), 1u);
    EXPECT_EQ(mRaster->mRenderedClipped, 1);
}

// Sky ignores the near and far planes and takes a fixed depth instead of a projected one: 65534
// with the software rasterizer, 1 otherwise. The corner (5000, -5, 2000) fails x < z, and cutting
// it replaces one vertex with two, hence five.
TEST_F(FrustumDrawTest, SkyFacesSitAtTheFarDepth)
{
    // A face nearer than the near plane and beyond the far one is drawn anyway, cut only by x < z.
    const Vertex32 face[4] = {{-5, -5, 2000, 0, 0, 0, 0, 0}, {5000, -5, 2000, 0, 0, 0, 1, 0},
                              {4, 5, 5, 0, 0, 0, 1, 1}, {-5, 5, 5, 0, 0, 0, 0, 1}};
    mFrustum.mTint = 0xFF808080;
    mFrustum.mOverbright = 0xFF000010;
    for (int software = 0; software < 2; ++software) {
        mRaster->mDraws.clear();
        mEngine->mRasterizerChoice = software ? GEngine::kRasterizer_Software : GEngine::kRasterizer_Primary;
        mFrustum.DrawSkyPolygon(face, 4, &mTexture);
        ASSERT_EQ(mRaster->mDraws.size(), 1u);
        const RecordingRasterizer::Draw& d = mRaster->mDraws[0];
        EXPECT_EQ(d.format, kVertexFormat_Tex1);
        EXPECT_EQ(d.blend, 4);
        EXPECT_EQ(d.stage0, mTexture.GetLevel(0));
        EXPECT_EQ(d.vertices.size(), 5u) << "one corner cut off by x < z";
        for (const Vertex40& v : d.vertices) {
            EXPECT_EQ(v.z, software ? 65534.0f : 1.0f);
            EXPECT_EQ(v.diffuse, 0xFF808080u);
            EXPECT_EQ(v.specular, 0xFF000010u);
        }
    }
    EXPECT_EQ(mRaster->mRenderedClipped, 2);
}

// A strip joins each point to the next and uses the first record's colour throughout; pairs take
// two records per line and their own colour.
TEST_F(FrustumDrawTest, DebugLinesAsStripOrPairs)
{
    // 3000 strip points in front of the camera: at most 2047 are used, 2046 segments.
    std::vector<uint8_t> records(3000 * 32, 0);
    // Each 32-byte record holds x at byte 0, z at byte 8 and the colour at byte 16. With x at most
    // 6 and z at least 100, no segment is clipped away, so the draw count depends on the limit
    // alone.
    for (int i = 0; i < 3000; ++i) {
        PutF32(&records[i * 32], static_cast<float>(i % 7));
        PutF32(&records[i * 32 + 8], 100.0f + static_cast<float>(i % 5));
        PutU32(&records[i * 32 + 16], i == 0 ? 0xFF00FF00u : 0xFFFF0000u);
    }
    mEngine->mDebugLines = records.data();
    mEngine->mDebugLineCount = 3000;
    mEngine->mDebugLineStrip = 1;
    mEngine->DrawDebugLines(&mFrustum);
    ASSERT_EQ(mRaster->mDraws.size(), 2046u);
    EXPECT_EQ(mRaster->mDraws[0].type, kPrimitive_LineList);
    EXPECT_EQ(mRaster->mDraws[0].blend, 3);
    EXPECT_EQ(mRaster->mDraws[0].stage0, nullptr);
    // Only record 0 is green, so green on the sixth segment proves that the strip reuses the first
    // colour.
    EXPECT_EQ(mRaster->mDraws[5].vertices[1].diffuse, 0xFF00FF00u);
    EXPECT_EQ(mRaster->mDraws[5].vertices[1].specular, 0xFFFFFFFFu);

    mRaster->mDraws.clear();
    mEngine->mDebugLineStrip = 0;
    // Five records make two pairs, and the fifth is dropped. The second line starts at record 2
    // and shows that record's red.
    mEngine->mDebugLineCount = 5;
    mEngine->DrawDebugLines(&mFrustum);
    ASSERT_EQ(mRaster->mDraws.size(), 2u);
    EXPECT_EQ(mRaster->mDraws[1].vertices[0].diffuse, 0xFFFF0000u);
    // The engine holds a bare pointer into the local vector, which is destroyed when the test
    // returns.
    mEngine->mDebugLines = nullptr;
}

} // namespace

namespace {

// Builds an unprojected vertex: rhw stays 0 and the draw call works it out from the view depth.
Vertex32 At(float x, float y, float z, uint32_t diffuse = 0xFFFFFFFF)
{
    return {x, y, z, 0, diffuse, 0, 0, 0};
}

// Tinting multiplies each colour channel and keeps alpha: 0x80 × 0x80 / 255 is 64, or 0x40, so
// 0x80804020 becomes 0x80402010. Mode 15 skips the tint. Mode 1 draws at once, while modes 9, 15
// and 17 go to the queue with colours and fog already applied.
TEST_F(FrustumDrawTest, ViewPolygonsTintFogAndDeferByMode)
{
    struct Case {
        uint32_t tint;
        int mode;
        uint32_t colour, drawn;
        bool deferred;
    } cases[] = {
        {Frustum::kNoTint, 1, 0x80804020, 0x80804020, false},
        {0xFF808080, 1, 0x80804020, 0x80402010, false},
        {0xFF808080, 15, 0x80804020, 0x80804020, true},
        {0xFF808080, 9, 0x80804020, 0x80402010, true},
        {Frustum::kNoTint, 17, 0xFFFFFFFF, 0xFFFFFFFF, true},
    };
    mFrustum.mOverbright = 0xFF000010;
    const Vertex32 polygon[3] = {At(-10, 0, 100), At(10, 0, 100), At(0, 50, 850)};
    for (const Case& c : cases) {
        mRaster->mDraws.clear();
        // The queue is reached through free functions, not the fixture, so entries left by the
        // previous case would spoil the expected count of 1.
        DropQueuedPolygons(0);
        mFrustum.mTint = c.tint;
        mFrustum.DrawPolygon(polygon, 3, &mTexture, 3, c.colour, c.mode);
        const Vertex40* v = nullptr;
        if (c.deferred) {
            ASSERT_TRUE(mRaster->mDraws.empty());
            ASSERT_EQ(QueuedPolygonCount(), 1);
            const QueuedPolygon& q = QueuedPolygons()[0];
            EXPECT_EQ(q.mode, c.mode);
            // The queue keeps the requested frame 3 as given; the immediate draw below clamps it
            // to an existing frame.
            EXPECT_EQ(q.frame, 3);
            EXPECT_EQ(q.texture, &mTexture);
            EXPECT_EQ(q.polygon, nullptr);
            EXPECT_FLOAT_EQ(q.depth, 100.0f) << "the least view depth";
            EXPECT_EQ(q.vertices[0].diffuse, c.drawn);
            EXPECT_EQ(q.vertices[2].specular, 0x80000010u);
            continue;
        }
        ASSERT_EQ(mRaster->mDraws.size(), 1u);
        const RecordingRasterizer::Draw& d = mRaster->mDraws[0];
        EXPECT_EQ(QueuedPolygonCount(), 0);
        EXPECT_EQ(d.type, kPrimitive_TriangleFan);
        EXPECT_EQ(d.blend, c.mode);
        EXPECT_EQ(d.stage0, mTexture.GetLevel(0)) << "frame 3 clamped to the only one";
        v = d.vertices.data();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(v[i].diffuse, c.drawn);
        EXPECT_EQ(v[0].specular, 0xFF000010u);
        // View depth 850: k = (850 - 700) x 255 / 300 = 127.
        EXPECT_EQ(v[2].specular, 0x80000010u);
        // No 1.5 offset here, unlike lit and world polygons: rhw is exactly 1 / 100.
        EXPECT_FLOAT_EQ(v[0].rhw, 0.01f);
        EXPECT_FLOAT_EQ(v[0].x, 100.0f - 100.0f * 10.0f / 100.0f);
    }
    // Queued polygons count as rendered too, so the five cases give 5 although only two of them
    // were drawn.
    EXPECT_EQ(mRaster->mRenderedClipped, 5);

    // Wholly outside x < z: nothing drawn, queued or counted.
    mRaster->mDraws.clear();
    DropQueuedPolygons(0);
    const Vertex32 outside[3] = {At(200, 0, 100), At(300, 0, 100), At(250, 50, 100)};
    for (int mode : {1, 9})
        mFrustum.DrawPolygon(outside, 3, &mTexture, 0, 0xFFFFFFFF, mode);
    EXPECT_TRUE(mRaster->mDraws.empty());
    EXPECT_EQ(QueuedPolygonCount(), 0);
    EXPECT_EQ(mRaster->mRenderedClipped, 5);
}

// Deferral needs both permission and a suitable mode: mode 9 without permission and mode 4 with it
// are drawn immediately. The transform moves z from 50 to 100, yet the queued depth is 0, not the
// view depth.
TEST_F(FrustumDrawTest, WorldPolygonsDeferAtDepthZeroOnlyWhenAllowed)
{
    struct Case {
        int mayDefer, mode;
        bool deferred;
    } cases[] = {{1, 9, true}, {0, 9, false}, {1, 4, false}, {1, 16, true}};
    mFrustum.mTint = 0xFF123456;
    mFrustum.mTransform.Translate(0, 0, 50);
    const Vertex32 polygon[3] = {At(-10, 0, 50), At(10, 0, 50), At(0, 10, 50)};
    for (const Case& c : cases) {
        mRaster->mDraws.clear();
        DropQueuedPolygons(0);
        mFrustum.DrawWorldPolygon(polygon, 3, &mTexture, c.mayDefer, c.mode, 0x40, 1, 1);
        // The alpha argument 0x40 replaces the top byte, and the tint's own alpha 0xFF is not
        // used. Mode 16 again leaves the colour white.
        const uint32_t colour = c.mode == 16 ? 0x40FFFFFFu : 0x40123456u;
        if (c.deferred) {
            ASSERT_EQ(QueuedPolygonCount(), 1);
            const QueuedPolygon& q = QueuedPolygons()[0];
            EXPECT_EQ(q.depth, 0.0f);
            EXPECT_EQ(q.frame, 0);
            EXPECT_EQ(q.mode, c.mode);
            // The entry refers to the frustum's own transform by address.
            EXPECT_EQ(q.view, &mFrustum.mTransform);
            EXPECT_EQ(q.vertices[0].diffuse, colour);
            EXPECT_FLOAT_EQ(q.vertices[0].rhw, 1.0f / 98.5f);
            EXPECT_TRUE(mRaster->mDraws.empty());
            continue;
        }
        ASSERT_EQ(mRaster->mDraws.size(), 1u);
        EXPECT_EQ(QueuedPolygonCount(), 0);
        EXPECT_EQ(mRaster->mDraws[0].blend, c.mode);
        EXPECT_EQ(mRaster->mDraws[0].format, kVertexFormat_Tex1);
        EXPECT_EQ(mRaster->mDraws[0].vertices[0].diffuse, colour);
        EXPECT_FLOAT_EQ(mRaster->mDraws[0].vertices[0].x, 100.0f - 100.0f * 10.0f / 100.0f);
    }
}

// The input is already projected, so view depth is recovered as 1 / rhw. An opaque texture with
// full alpha on vertex 0 is drawn in one indexed call; partial alpha there queues in mode 12 and a
// texture with alpha in mode 9.
TEST_F(FrustumDrawTest, VertexListsDrawOpaqueAtOnceAndDeferWholeTriangles)
{
    // Projected vertices: rhw 1/100 and 1/850 (view depths 100 and 850).
    Vertex32 vertices[4] = {{10, 10, 0.5f, 0.01f, 0xFFFFFFFF, 0, 0, 0},
                            {20, 10, 0.5f, 0.01f, 0xFFFFFFFF, 0, 0, 0},
                            {20, 20, 0.5f, 1.0f / 850.0f, 0xFFFFFFFF, 0, 0, 0},
                            {10, 20, 0.5f, 0.01f, 0xFFFFFFFF, 0, 0, 0}};
    mFrustum.mOverbright = 0xFF000010;
    // Seven indices: two whole triangles and one left over.
    const uint16_t indices[7] = {0, 1, 2, 0, 2, 3, 1};
    mFrustum.DrawVertexList(vertices, 4, indices, 7, &mTexture, 0);
    ASSERT_EQ(mRaster->mDraws.size(), 1u);
    EXPECT_EQ(mRaster->mDraws[0].indexed, 1);
    EXPECT_EQ(mRaster->mDraws[0].type, kPrimitive_TriangleList);
    EXPECT_EQ(mRaster->mDraws[0].blend, 1);
    EXPECT_EQ(mRaster->mDraws[0].vertices.size(), 6u);
    // Overbright and fog are written into the caller's own array, which is why it is not const.
    EXPECT_EQ(vertices[0].specular, 0xFF000010u);
    EXPECT_EQ(vertices[2].specular, 0x80000010u);
    EXPECT_EQ(QueuedPolygonCount(), 0);

    struct Case {
        int alphaTexture;
        uint32_t firstAlpha;
        int mode;
    } cases[] = {{0, 0x80, 12}, {1, 0xFF, 9}};
    for (const Case& c : cases) {
        mRaster->mDraws.clear();
        DropQueuedPolygons(0);
        Texture texture{"glass"};
        texture.Create(8, 8, c.alphaTexture);
        vertices[0].diffuse = c.firstAlpha << 24 | 0xFFFFFF;
        mFrustum.DrawVertexList(vertices, 4, indices, 7, &texture, 2);
        EXPECT_TRUE(mRaster->mDraws.empty());
        ASSERT_EQ(QueuedPolygonCount(), 2) << "the leftover index makes no triangle";
        for (int i = 0; i < 2; ++i) {
            const QueuedPolygon& q = QueuedPolygons()[i];
            EXPECT_EQ(q.mode, c.mode);
            EXPECT_EQ(q.count, 3);
            EXPECT_EQ(q.frame, 2);
            EXPECT_FLOAT_EQ(q.depth, 100.0f) << "vertex 0's view depth for every triangle";
        }
        // The second triangle uses indices 0, 2, 3, so its last corner must be a copy of vertex 3.
        EXPECT_EQ(QueuedPolygons()[1].vertices[2].x, vertices[3].x);
    }

    // An index past the vertices drops its triangle only.
    DropQueuedPolygons(0);
    vertices[0].diffuse = 0x80FFFFFF;
    // Index 9 is out of range for four vertices, so the first triangle is skipped and the second
    // is still queued.
    const uint16_t bad[6] = {0, 1, 9, 0, 2, 3};
    mFrustum.DrawVertexList(vertices, 4, bad, 6, &mTexture, 0);
    EXPECT_EQ(QueuedPolygonCount(), 1);
}

// Rounds to nearest: 0xFF at half strength is 127.5 and becomes 0x80, and 0x03 at a quarter is
// 0.75 and becomes 1, where truncation would give 0x7F and 0. Alphas 0x80 and 0x01 pass through
// unchanged.
TEST_F(FrustumDrawTest, TintRoundsEachChannelAndKeepsAlpha)
{
    mFrustum.SetColor(0.5f, 1.0f, 0.25f);
    Vertex32 v[2] = {At(0, 0, 1, 0x80FF7F10), At(0, 0, 1, 0x01000003)};
    mFrustum.TintVertices(v, 2);
    EXPECT_EQ(v[0].diffuse, 0x80807F04u);
    EXPECT_EQ(v[1].diffuse, 0x01000001u);
}

// Static calls, so no planes or tint apply: four vertices go in and four come out, with x = 500
// unchanged. A null texture is allowed and draws with an empty first stage.
TEST_F(FrustumDrawTest, ScreenQuadsBlendOverEverythingUnclipped)
{
    const Vertex32 quad[4] = {{-50, -50, 0, 1, 0x80FFFFFF, 0, 0, 0}, {500, -50, 0, 1, 0x80FFFFFF, 0, 1, 0},
                              {500, 500, 0, 1, 0x80FFFFFF, 0, 1, 1}, {-50, 500, 0, 1, 0x80FFFFFF, 0, 0, 1}};
    Frustum::DrawScreenQuad(quad, &mTexture);
    Frustum::DrawScreenQuad(quad, nullptr);
    ASSERT_EQ(mRaster->mDraws.size(), 2u);
    EXPECT_EQ(mRaster->mDraws[0].blend, 5);
    EXPECT_EQ(mRaster->mDraws[0].stage0, mTexture.GetLevel(0));
    EXPECT_EQ(mRaster->mDraws[1].stage0, nullptr);
    ASSERT_EQ(mRaster->mDraws[0].vertices.size(), 4u);
    EXPECT_EQ(mRaster->mDraws[0].vertices[2].x, 500.0f);
}

} // namespace
