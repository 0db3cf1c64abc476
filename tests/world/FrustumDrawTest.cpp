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

namespace {

// A rasteriser that writes down what reaches it.
class RecordingRasterizer : public Rasterizer {
public:
    struct Draw {
        int type;
        uint32_t format, flags;
        int blend;
        TextureSurfaceBase* stage0;
        TextureSurfaceBase* stage1;
        std::vector<Vertex40> vertices;
    };
    RecordingRasterizer() : Rasterizer(1 << 20) {}
    void SetBlendMode(int mode) override { mBlendMode = mode; }
    void SetTexture(TextureSurfaceBase* surface, int stage) override { mStages[stage & 1] = surface; }
    int DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t flags) override
    {
        Draw d{type, format, flags, mBlendMode, mStages[0], mStages[1], {}};
        const int stride = VertexStride(format);
        for (int i = 0; i < count; ++i) {
            Vertex40 v{};
            std::memcpy(&v, static_cast<const uint8_t*>(vertices) + i * stride, static_cast<size_t>(stride));
            d.vertices.push_back(v);
        }
        mDraws.push_back(d);
        return 0;
    }
    int DrawIndexedPrimitive(int, uint32_t, const void*, int, const uint16_t*, int, uint32_t) override { return 0; }

    TextureSurfaceBase* mStages[2] = {};
    std::vector<Draw> mDraws;
};

Plane MakePlane(float a, float b, float c, float d)
{
    Plane p;
    p.normal = {a, b, c};
    p.d = d;
    return p;
}

class FrustumDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineGlobals::mScreenMasks = {0xF800, 0x07E0, 0x001F, 0};
        mEngine = std::make_unique<EngineStub>();
        mEngine->mDirectDraw = mFake.CreateObject(nullptr, nullptr);
        mEngine->mViewport = {0, 0, 200, 100};
        mEngine->mCamera = new Camera;
        mEngine->mCamera->SetProjection(10.0f, 1000.0f, 1.0f);
        EngineGlobals::mApplication = mEngine.get();
        EngineGlobals::mRasterizer = mRaster = new RecordingRasterizer;
        mRaster->BeginFrame();
        // Near z > 10, far z < 1000, and x < z.
        mFrustum.mPlanes = mPlanes;
        mFrustum.mPlaneCount = 3;
        mTexture.Create(8, 8, 0);
    }
    void TearDown() override
    {
        mRaster->EndFrame();
        EngineGlobals::mApplication = nullptr;
        mEngine.reset();
        EngineGlobals::mRasterizer = nullptr;
    }
    void Stage(std::initializer_list<Vector3> points)
    {
        int i = 0;
        for (const Vector3& p : points)
            mRaster->mStaging[i++] = Vertex40{p.x, p.y, p.z, 0, 0x11223344, 0, 0, 0, 0, 0};
    }

    FakeDisplaySystem mFake;
    std::unique_ptr<EngineStub> mEngine;
    RecordingRasterizer* mRaster = nullptr;
    Plane mPlanes[3] = {MakePlane(0, 0, 1, -10), MakePlane(0, 0, -1, 1000), MakePlane(-1, 0, 1, 0)};
    Frustum mFrustum;
    Texture mTexture{"wall"};
    OpaqueTextureSurface mLightmap;
};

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
        mFrustum.mFog = 0xFF405060;
        // z 100 is before the fog start (700); z 850 is half way to the far distance.
        Stage({{-10, 0, 100}, {10, 0, 100}, {0, 50, 850}});
        mFrustum.DrawLitPolygon(3, &mTexture, &mLightmap, c.mode, 0x80, 0, c.setColour);
        ASSERT_EQ(mRaster->mDraws.size(), 1u);
        const RecordingRasterizer::Draw& d = mRaster->mDraws[0];
        EXPECT_EQ(d.type, kPrimitive_TriangleFan);
        EXPECT_EQ(d.format, kVertexFormat_Tex2);
        EXPECT_EQ(d.flags, kDrawFlag_DoNotClip | kDrawFlag_DoNotUpdateExtents);
        EXPECT_EQ(d.blend, -c.mode);
        EXPECT_EQ(d.stage0, mTexture.GetLevel(0));
        EXPECT_EQ(d.stage1, &mLightmap);
        EXPECT_EQ(d.vertices[0].diffuse, c.diffuse);
        EXPECT_EQ(d.vertices[0].specular, 0xFF405060u);
        // k = (850 - 700) x 255 / 300 = 127: alpha 128.
        EXPECT_EQ(d.vertices[2].specular, 0x80405060u);
        EXPECT_FLOAT_EQ(d.vertices[0].rhw, 1.0f / 98.5f);
        EXPECT_FLOAT_EQ(d.vertices[0].z, mRaster->ScreenDepth(1.0f / 98.5f));
        EXPECT_FLOAT_EQ(d.vertices[0].x, 100.0f - 100.0f * 10.0f / 100.0f);
        EXPECT_FLOAT_EQ(d.vertices[2].y, 50.0f - 50.0f * 50.0f / 850.0f);
    }
    EXPECT_EQ(mRaster->mRenderedUnclipped, 8);
}

TEST_F(FrustumDrawTest, LitPolygonClipsAndCounts)
{
    // Camera transform: moves the world 5 units along x.
    mFrustum.mTransform.Translate(5, 0, 0);
    Stage({{0, 0, 5}, {40, 0, 50}, {0, 0, 50}});
    mFrustum.DrawLitPolygon(3, &mTexture, &mLightmap, 9, 255, 1, 0);
    ASSERT_EQ(mRaster->mDraws.size(), 1u);
    for (const Vertex40& v : mRaster->mDraws[0].vertices)
        EXPECT_GE(v.rhw, 1.0f / (50.0f - 1.5f) - 1e-6f);
    EXPECT_EQ(mRaster->mRenderedClipped, 2);
    // Wholly beyond the far plane: nothing drawn, nothing counted.
    Stage({{0, 0, 2000}, {1, 0, 2000}, {0, 1, 2000}});
    mFrustum.DrawLitPolygon(3, &mTexture, &mLightmap, 9, 255, 1, 0);
    EXPECT_EQ(mRaster->mDraws.size(), 1u);
    EXPECT_EQ(mRaster->mRenderedClipped, 2);
}

TEST_F(FrustumDrawTest, SkyFacesSitAtTheFarDepth)
{
    // A face nearer than the near plane and beyond the far one is drawn anyway, cut only by x < z.
    const Vertex32 face[4] = {{-5, -5, 2000, 0, 0, 0, 0, 0}, {5000, -5, 2000, 0, 0, 0, 1, 0},
                              {4, 5, 5, 0, 0, 0, 1, 1}, {-5, 5, 5, 0, 0, 0, 0, 1}};
    mFrustum.mTint = 0xFF808080;
    mFrustum.mFog = 0xFF000010;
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

TEST_F(FrustumDrawTest, DebugLinesAsStripOrPairs)
{
    // 3000 strip points in front of the camera: at most 2047 are used, 2046 segments.
    std::vector<uint8_t> records(3000 * 32, 0);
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
    EXPECT_EQ(mRaster->mDraws[5].vertices[1].diffuse, 0xFF00FF00u);
    EXPECT_EQ(mRaster->mDraws[5].vertices[1].specular, 0xFFFFFFFFu);

    mRaster->mDraws.clear();
    mEngine->mDebugLineStrip = 0;
    mEngine->mDebugLineCount = 5;
    mEngine->DrawDebugLines(&mFrustum);
    ASSERT_EQ(mRaster->mDraws.size(), 2u);
    EXPECT_EQ(mRaster->mDraws[1].vertices[0].diffuse, 0xFFFF0000u);
    mEngine->mDebugLines = nullptr;
}

} // namespace
