// Skins drawn in the demo map's lobby: what reaches a recording rasteriser (classes, lighting,
// alpha, environment mapping) and what the software rasteriser paints.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/D3DRasterizer.h"
#include "engine/EngineGlobals.h"
#include "engine/SoftRasterizer.h"
#include "game/GameApp.h"
#include "support/HardwareView.h"
#include "support/ModelFixture.h"
#include "support/RecordingRasterizer.h"
#include "tools/lib/ImageWriter.h"
#include "tools/lib/ModelWriters.h"
#include "world/Decal.h"
#include "world/Frustum.h"
#include "world/QueuedPolygon.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/Skeleton.h"
#include "world/Skin.h"
#include "world/WorldFixture.h"
#include "world/WorldSolid.h"

namespace {

// The model helpers of the model tests, without their engine.
struct Models : ModelFixture {
    using ModelFixture::Boxes;
    using ModelFixture::Chain;
};

constexpr int W = 160;
constexpr int H = 120;
const Vector3 kEye{100, 48, 160};
// In front of the eye, in the middle of the lobby.
const Vector3 kCubeAt{250, 48, 160};
constexpr float kCubeSize = 20.0f;

class SkinDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        EngineGlobals::mClientWidth = W;
        EngineGlobals::mClientHeight = H;
        RgbaImage image(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image.Set(x, y, 248, 248, 0);
        mWorld.Dir().Write("data/cube_skin.bmp", EncodeBmp24(image));
        GsmModel model = Models::Boxes(Models::Chain(1));
        model.textures = {"models\\cube_skin"};
        model.materials[0].slots = {{1, 0}};
        mWorld.Dir().Write("data/cube.gsm", BuildGsm(model));
        SceneEngine& engine = mWorld.Engine();
        engine.mViewport = {0, 0, W, H};
        engine.mCamera = new Camera;
        engine.mCamera->SetProjection(6.0f, 8000.0f, Camera::kDefaultFieldOfView);
        engine.mCamera->SetFocus({700, 48, 160}, 0);
        engine.mCamera->SetEye(kEye);
        mWorld.WriteScene("office", WriteScene(CompileDemoMap()));
        mScene = mWorld.Load("office");
        const ResourceHandle scene = engine.LoadScene("office", 0);
        const ResourceHandle res = engine.LoadSkinRes("cube", 1);
        engine.LockSkinRes(res);
        const ResourceHandle bones = engine.LoadSkeleton(res, "cube_bones");
        engine.LockSkeleton(bones);
        const ResourceHandle skin = engine.LoadSkin(scene, res, bones, "cube_skin");
        engine.LockSkin(skin);
        mSkin = engine.GetSkin(skin);
        mLobby = mScene->GetWorldSolid()->FindCellAt(kCubeAt);
        ASSERT_NE(mLobby, nullptr);
        Place(kCubeAt);
    }
    void TearDown() override
    {
        EngineGlobals::mRasterizer = nullptr;
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }

    // The cube centred there; the pose reaches the skin in the next frame.
    void Place(const Vector3& at, float size = kCubeSize)
    {
        Skeleton* skeleton = mSkin->GetSkeleton();
        Transform t;
        t.Scale(size, size, size);
        t.Translate(at.x, at.y, at.z);
        skeleton->mPlacement = t;
        skeleton->mDirty = 1;
        NextFrame();
        mSkin->TransformVertices(0);
    }
    static void NextFrame() { ++EngineGlobals::mFrameCounter; }

    // Lightmapped drawing in a world with lightmaps, the lobby's own lights gone.
    void LightTheLobby()
    {
        mWorld.Engine().mTextureMode = GEngine::kRenderMode_Lightmapped;
        mScene->GetWorldSolid()->mHasLightmaps = 1;
        while (mLobby->GetLightCount() > 0)
            mLobby->RemoveLight(mLobby->GetLight(0));
    }
    SceneLight* AddLight(const Vector3& at, const Vector3& colour, float range, uint32_t flags = kLightFlag_On)
    {
        SceneLightParams p;
        p.origin = at;
        p.colour = colour;
        p.endRange = range;
        p.flags = flags;
        auto* light = new SceneLight(mScene);
        light->SetParams(p);
        mScene->AddLight(light);
        if (!(flags & kLightFlag_Dynamic))
            light->AssignCells(mLobby);
        return light;
    }

    // One draw of the skin through a root view from the camera, tinted when a colour is given.
    void Draw(Rasterizer& r, const float* colour = nullptr)
    {
        EngineGlobals::mRasterizer = &r;
        r.BeginFrame();
        Frustum* view = Frustum::Take();
        ASSERT_NE(view, nullptr);
        Camera* camera = mWorld.Engine().mCamera;
        ASSERT_EQ(view->Init(mScene, camera->mEye, camera->mView, nullptr, Frustum::kRootPlanes, 1, nullptr, colour), 1);
        mSkin->Render(view, nullptr, 0);
        mQueued.assign(QueuedPolygons(), QueuedPolygons() + QueuedPolygonCount());
        r.EndFrame();
    }
    // The diffuse words of every vertex the recording rasteriser got.
    std::vector<uint32_t> Colours() const
    {
        std::vector<uint32_t> out;
        for (const auto& d : mRecorder.mDraws)
            for (const Vertex40& v : d.vertices)
                out.push_back(v.diffuse);
        return out;
    }
    uint32_t OnlyColour() const
    {
        const std::vector<uint32_t> colours = Colours();
        EXPECT_FALSE(colours.empty());
        for (uint32_t c : colours)
            EXPECT_EQ(c, colours.front());
        return colours.empty() ? 0 : colours.front();
    }
    // Triangles of each visibility class.
    std::array<int, 3> Classes() const
    {
        std::array<int, 3> n{};
        for (const SkinTriangle& t : mSkin->GetDefinition()->mTriangles)
            ++n[t.mClass];
        return n;
    }

    WorldFixture mWorld;
    Scene* mScene = nullptr;
    Skin* mSkin = nullptr;
    WorldCell* mLobby = nullptr;
    RecordingRasterizer mRecorder;
    std::vector<QueuedPolygon> mQueued;
};

TEST_F(SkinDrawTest, OnlyTheFaceTowardTheEyeIsDrawnAndACrossingOneIsClipped)
{
    Draw(mRecorder);
    // The eye is level with the cube's middle: the face toward it is drawn, the other five (top,
    // bottom and the sides, seen edge-on or from behind) are culled.
    EXPECT_EQ(Classes(), (std::array<int, 3>{10, 2, 0}));
    ASSERT_EQ(mRecorder.mDraws.size(), 1u);
    const auto& list = mRecorder.mDraws[0];
    EXPECT_EQ(list.indexed, 1);
    EXPECT_EQ(list.blend, 1);
    EXPECT_EQ(list.vertices.size(), 6u);
    EXPECT_NE(list.stage0, nullptr);
    EXPECT_EQ(OnlyColour(), 0xFFFFFFFFu) << "unlit in flat texture mode";
    EXPECT_EQ(mSkin->mViewStamp, EngineGlobals::mVisitStamp);

    // Beside the eye, its near side face reaches behind the near plane: clipped, nothing lands
    // off the screen.
    mRecorder.mDraws.clear();
    Place({104, 48, 172});
    Draw(mRecorder);
    EXPECT_GT(Classes()[kSkinTriangle_Crossing], 0);
    ASSERT_FALSE(mRecorder.mDraws.empty());
    for (const auto& d : mRecorder.mDraws)
        for (const Vertex40& v : d.vertices) {
            EXPECT_GE(v.x, -0.5f);
            EXPECT_LE(v.x, W + 0.5f);
            EXPECT_GT(v.rhw, 0.0f);
        }
}

TEST_F(SkinDrawTest, ASkinOutsideTheViewIsNotTouched)
{
    Place({20, 48, 160}); // behind the eye
    const float drawn = mSkin->mLastDrawnTime;
    const uint32_t lit = mSkin->mLastLightingFrame;
    GameApp::mGameTime = 5.0f;
    Draw(mRecorder);
    GameApp::mGameTime = 0.0f;
    EXPECT_TRUE(mRecorder.mDraws.empty());
    EXPECT_EQ(mSkin->mLastDrawnTime, drawn);
    EXPECT_EQ(mSkin->mLastLightingFrame, lit);
    EXPECT_NE(mSkin->mViewStamp, EngineGlobals::mVisitStamp);
}

TEST_F(SkinDrawTest, LitColoursComeFromTheLightsOfTheSkinsCell)
{
    LightTheLobby();
    Draw(mRecorder);
    EXPECT_EQ(OnlyColour(), 0xFF000000u) << "no light: black";

    // A far-reaching light between the eye and the cube: the lit face takes its colour.
    SceneLight* lamp = AddLight({200, 48, 160}, {1.0f, 0.5f, 0.25f}, 100000.0f);
    NextFrame();
    NextFrame();
    mRecorder.mDraws.clear();
    Draw(mRecorder);
    EXPECT_EQ(OnlyColour(), 0xFFFE7F3Fu);

    // The next frame does not relight (every second frame); a tinted view relights at every
    // draw and scales the colours by its tint.
    SceneLightParams p = lamp->GetParams();
    p.colour.Set(1.0f, 1.0f, 1.0f);
    lamp->SetParams(p);
    NextFrame();
    mRecorder.mDraws.clear();
    Draw(mRecorder);
    EXPECT_EQ(OnlyColour(), 0xFFFE7F3Fu);
    const float tint[3] = {0.5f, 1.0f, 1.0f};
    mRecorder.mDraws.clear();
    Draw(mRecorder, tint);
    EXPECT_EQ(OnlyColour() & 0xFF0000u, 0x7F0000u);
    EXPECT_EQ(OnlyColour() & 0x00FF00u, 0x00FE00u);
}

TEST_F(SkinDrawTest, ADynamicLightInTheBoxWinsOverABrighterOneAndOneOutsideIsIgnored)
{
    LightTheLobby();
    // A dynamic blue light reaching the cube, then a brighter white one: blue is the main light,
    // white only ambient (0.6 at most), plus 0.8 of the blue.
    AddLight({200, 48, 160}, {0.0f, 0.0f, 1.0f}, 100.0f, kLightFlag_On | kLightFlag_Dynamic);
    AddLight({230, 48, 160}, {1.0f, 1.0f, 1.0f}, 100000.0f);
    ASSERT_EQ(mLobby->GetLightCount(), 2);
    Draw(mRecorder);
    const uint32_t c = OnlyColour();
    EXPECT_EQ((c >> 16) & 255, 153u);
    EXPECT_EQ((c >> 8) & 255, 153u);
    EXPECT_EQ(c & 255, 255u);

    // Moved away from the cube, its box no longer meets the cube's: the white light is the main one.
    LightTheLobby();
    AddLight({120, 48, 160}, {0.0f, 0.0f, 1.0f}, 20.0f, kLightFlag_On | kLightFlag_Dynamic);
    AddLight({230, 48, 160}, {1.0f, 1.0f, 1.0f}, 100000.0f);
    ASSERT_EQ(mLobby->GetLightCount(), 2);
    NextFrame();
    NextFrame();
    mRecorder.mDraws.clear();
    Draw(mRecorder);
    EXPECT_EQ(OnlyColour(), 0xFFFEFEFEu);
}

TEST_F(SkinDrawTest, MaterialAlphaAndEnvironmentMapping)
{
    SkinMaterial& material = mSkin->mMaterials[0];
    // Alpha 128: every corner 0x80 whatever the lighting, and the triangles are deferred.
    material.mAlpha = 128;
    Draw(mRecorder);
    EXPECT_TRUE(mRecorder.mDraws.empty());
    ASSERT_EQ(mQueued.size(), 2u);
    for (const QueuedPolygon& q : mQueued) {
        EXPECT_EQ(q.mode, 12);
        EXPECT_EQ(q.count, 3);
    }
    material.mAlpha = 255;

    // Modes 9 and 10 map by the normals; the face toward the eye has view-space normal (0, 0, -1).
    std::vector<std::pair<float, float>> uvs[3];
    const uint32_t modes[3] = {1, 9, 10};
    for (int m = 0; m < 3; ++m) {
        material.mMode = modes[m];
        NextFrame();
        NextFrame();
        mRecorder.mDraws.clear();
        Draw(mRecorder);
        ASSERT_EQ(mRecorder.mDraws.size(), 1u) << modes[m];
        for (const Vertex40& v : mRecorder.mDraws[0].vertices)
            uvs[m].emplace_back(v.u, v.v);
    }
    EXPECT_EQ(uvs[1], uvs[2]);
    EXPECT_NE(uvs[0], uvs[1]);
    for (const auto& [u, v] : uvs[1]) {
        EXPECT_NEAR(u, 0.5f, 1e-4);
        EXPECT_NEAR(v, 0.5f, 1e-4);
    }
}

// The software rasteriser paints the cube's face where it projects, over the lobby.
TEST_F(SkinDrawTest, TheSoftwareRasteriserPaintsTheFigureWhereItStands)
{
    mWorld.Engine().mRasterizerChoice = GEngine::kRasterizer_Software;
    SoftRasterizer raster;
    std::vector<uint16_t> pixels(W * H, 0);
    int32_t rows[H + 1];
    for (int y = 0; y <= H; ++y)
        rows[y] = y * W * 2;
    raster.SetTarget({reinterpret_cast<uint8_t*>(pixels.data()), rows, H, W});
    const ColourFormat f = ColourFormat::Display();
    auto yellow = [&](uint16_t p) { return f.Red(p) > 200 && f.Green(p) > 200 && f.Blue(p) < 40; };
    auto paint = [&] {
        std::fill(pixels.begin(), pixels.end(), 0);
        EngineGlobals::mRasterizer = &raster;
        RenderObject* objects[] = {mSkin};
        mScene->Render(objects, 1, nullptr, 0);
    };
    paint();
    // The face, 15 view units wide at a depth of 81, covers about 15 by 15 pixels in the middle.
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inBox = std::abs(x - W / 2) <= 9 && std::abs(y - H / 2) <= 9;
            if (yellow(pixels[size_t(y) * W + size_t(x)]))
                ++(inBox ? inside : outside);
        }
    EXPECT_GT(inside, 180);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(yellow(pixels[size_t(H / 2) * W + W / 2]));

    // Moved behind the lobby's wall, nothing of it shows.
    Place({-200, 48, 160});
    paint();
    EXPECT_EQ(std::count_if(pixels.begin(), pixels.end(), yellow), 0);
}

// On the OpenGL device the lit colours show: the unlit face shows its texture, the lit one is
// black without a light and red under a red one.
TEST_F(SkinDrawTest, TheHardwareRasteriserShowsTheLighting)
{
    HardwareView hardware;
    if (!hardware.Open(&mWorld.Engine(), W, H))
        GTEST_SKIP() << "no OpenGL device here";
    mWorld.Engine().mRasterizerChoice = GEngine::kRasterizer_Primary;
    D3DRasterizer raster;
    const ColourFormat f = ColourFormat::Display();
    auto centre = [&] {
        hardware.Clear();
        NextFrame();
        NextFrame();
        Draw(raster);
        const uint16_t p = hardware.Picture()[size_t(H / 2) * W + W / 2];
        return std::array<int, 3>{int(f.Red(p)), int(f.Green(p)), int(f.Blue(p))};
    };
    const std::array<int, 3> unlit = centre();
    EXPECT_GT(unlit[0], 200);
    EXPECT_GT(unlit[1], 200);
    EXPECT_LT(unlit[2], 40);
    LightTheLobby();
    const std::array<int, 3> dark = centre();
    EXPECT_LT(dark[0], 24);
    EXPECT_LT(dark[1], 24);
    AddLight({200, 48, 160}, {1.0f, 0.0f, 0.0f}, 100000.0f);
    const std::array<int, 3> red = centre();
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 24);
    EngineGlobals::mRasterizer = nullptr;
}

// A mark projected straight at the face toward the eye: 8 units across, 4 deep.
uint32_t MarkTheFace(Scene* scene, Skin* skin, Texture* texture)
{
    const uint32_t handle = scene->AddDecal(texture, 2, 255, 0);
    Decal decal;
    decal.Build(handle, {238, 48, 160}, {1, 0, 0}, {0, 1, 0}, 8.0f, 8.0f, 4.0f, 0.0f, 0);
    skin->ApplyDecal(&decal);
    return handle;
}

TEST_F(SkinDrawTest, DecalsLieOnTheFacingTrianglesAndGoWithTheirRecord)
{
    Texture* mark = mWorld.Engine().GetTexture(mWorld.Engine().LoadTexture("cube_skin", 1));
    const uint32_t handle = MarkTheFace(mScene, mSkin, mark);
    // Both triangles of the face toward the projector get a piece; the others face away.
    ASSERT_EQ(mSkin->mDecals.size(), 2u);
    for (const SkinDecal& piece : mSkin->mDecals) {
        EXPECT_EQ(piece.mDecalHandle, handle);
        for (int k = 0; k < 6; ++k) {
            // The face is 20 across, the mark 8: the corners lie outside 0..1 by 0.75 either way.
            EXPECT_NEAR(std::fabs(piece.mTexCoords[k] - 0.5f), 1.25f, 1e-4) << k;
        }
    }
    Draw(mRecorder);
    // The face's list, then each piece as a world polygon in the record's mode.
    ASSERT_EQ(mRecorder.mDraws.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(mRecorder.mDraws[i].indexed, 0);
        EXPECT_EQ(mRecorder.mDraws[i].blend, 2);
        EXPECT_EQ(mRecorder.mDraws[i].vertices.size(), 3u);
    }

    // A hidden part shows neither itself nor its marks; the pieces stay.
    mSkin->FindPart("body")->mFlags &= ~SkinMaterial::kFlag_Visible;
    mRecorder.mDraws.clear();
    Draw(mRecorder);
    EXPECT_TRUE(mRecorder.mDraws.empty());
    EXPECT_EQ(mSkin->mDecals.size(), 2u);
    mSkin->FindPart("body")->mFlags |= SkinMaterial::kFlag_Visible;

    // Once the scene's record is gone, the next draw drops the pieces.
    mScene->RemoveDecal(handle);
    mRecorder.mDraws.clear();
    Draw(mRecorder);
    EXPECT_TRUE(mSkin->mDecals.empty());
    EXPECT_EQ(mRecorder.mDraws.size(), 1u);
}

TEST_F(SkinDrawTest, AMarkWithoutDirectionFollowsEverySurfaceWithinItsDepth)
{
    Texture* mark = mWorld.Engine().GetTexture(mWorld.Engine().LoadTexture("cube_skin", 1));
    const uint32_t handle = mScene->AddDecal(mark, 2, 255, 0);
    Decal decal;
    // Near the cube's top front edge, 2 units from the front and the top faces, far from the rest.
    decal.Build(handle, {238, 60, 160}, {0, 0, 0}, {0, 1, 0}, 8.0f, 8.0f, 3.0f, 0.0f, 0);
    ASSERT_EQ(decal.mAlongSurfaces, 1u);
    mSkin->ApplyDecal(&decal);
    std::vector<uint16_t> triangles;
    for (const SkinDecal& piece : mSkin->mDecals)
        triangles.push_back(piece.mTriangle);
    ASSERT_FALSE(triangles.empty());
    std::vector<Vector3> normals;
    for (uint16_t t : triangles) {
        Vector3 n;
        mSkin->GetPolygon(t, nullptr, &n);
        normals.push_back(n);
    }
    // Only the front (-x) and top (+y) faces are within 3 units.
    for (const Vector3& n : normals)
        EXPECT_TRUE(n.x < -0.99f || n.y > 0.99f) << n.x << " " << n.y << " " << n.z;
    EXPECT_TRUE(std::any_of(normals.begin(), normals.end(), [](const Vector3& n) { return n.x < -0.99f; }));
    EXPECT_TRUE(std::any_of(normals.begin(), normals.end(), [](const Vector3& n) { return n.y > 0.99f; }));
}

} // namespace
