// The lightmap over the world's polygons (one pass with two stages, or a second pass) and the
// frame's dynamic lights linked to the polygons they reach, on the demo map with a lightmap
// made here for the lobby's floor.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/MultitextureShader.h"
#include "engine/Texture.h"
#include "game/GameApp.h"
#include "support/RecordingRasterizer.h"
#include "world/Decal.h"
#include "world/DynamicSolid.h"
#include "world/Frustum.h"
#include "world/QueuedPolygon.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/Solid.h"
#include "world/WorldFixture.h"
#include "world/WorldSolid.h"

namespace {

// Draws one floor polygon of the demo map into a recording rasterizer, so that a test can examine
// the draws it caused. SetUp leaves that floor as the one lobby polygon with a lightmap, and
// mLightmap is the surface a test expects to see bound for it. A test changes mFloor or the
// engine's settings, calls DrawFloor and then reads mRaster.mDraws.
class LightmapDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The textures have to be on disk before the scene that names them is loaded further down.
        // Their content is irrelevant, since the tests compare texture pointers and not pixels.
        for (const char* name : {"lobby_wall", "lobby_floor", "ceiling_panel", "glass_blue", "default"}) {
            RgbaImage image(8, 8);
            mWorld.Dir().Write(std::string("data/") + name + ".bmp", EncodeBmp24(image));
        }
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        SceneEngine& engine = mWorld.Engine();
        engine.mViewport = {0, 0, 160, 120};
        engine.mCamera = new Camera;
        engine.mCamera->SetProjection(6.0f, 8000.0f, Camera::kDefaultFieldOfView);
        engine.mCamera->SetFocus({200, 0, 160}, 0);
        engine.mCamera->SetEye({100, 60, 160});
        engine.mTextureMode = GEngine::kRenderMode_Lightmapped;
        engine.mAlphaBlending = 1;
        EngineGlobals::mRasterizer = &mRaster;
        mWorld.WriteScene("office", WriteScene(CompileDemoMap()));
        mScene = mWorld.Load("office");
        mSolid = mScene->GetWorldSolid();
        ASSERT_NE(mSolid, nullptr);
        mLobby = mSolid->FindCellAt({100, 60, 160});
        ASSERT_NE(mLobby, nullptr);
        // The floor under the eye (the doorway's sill is floor too).
        for (uint16_t index : mLobby->mPolygons) {
            SolidPolygon& p = mSolid->GetPolygon(index);
            // Takes the lightmap away from each lobby polygon, so that the one given to the floor
            // below has no neighbours sharing the cell's surface.
            p.lightmapSurface = -1;
            Vector3 corners[255];
            const int n = mSolid->GetCorners(p, corners);
            bool under = n > 0 && p.texture && std::string(p.texture->GetName()) == "lobby_floor";
            float lo = 1e9f, hi = -1e9f;
            for (int k = 0; k < n; ++k)
                lo = std::min(lo, corners[k].x), hi = std::max(hi, corners[k].x);
            // The extent in x has to contain 100, the eye's x. This is what tells the floor from a
            // sill with the same texture.
            if (under && lo <= 100 && hi >= 100)
                mFloor = &p;
        }
        ASSERT_NE(mFloor, nullptr);
        // One 2 x 2 lightmap at the start of the lobby's only surface.
        const uint8_t texels[12] = {};
        // Twelve bytes are 2 x 2 texels of three channels. The data and the surface count are
        // handed over before LoadLightmaps, which works from them.
        mLobby->SetLightmapData(texels, sizeof texels);
        mLobby->SetSurfaceCount(1);
        mLobby->LoadLightmaps(nullptr);
        mSolid->mHasLightmaps = 1;
        mFloor->lightmapSurface = 0;
        mFloor->lightmapWidth = mFloor->lightmapHeight = 2;
        mFloor->lightmapData = 0;
        mFloor->lightmapTexel = 0;
        // The two axes get different scales and offsets, so swapped or shared factors would show.
        // A texture coordinate of (1, 1) maps to 1 x 0.5 + 0.25 = 0.75 and 1 x 2 + 0.125 = 2.125
        // on the lightmap.
        mFloor->lightmapScaleU = 0.5f;
        mFloor->lightmapOffsetU = 0.25f;
        mFloor->lightmapScaleV = 2.0f;
        mFloor->lightmapOffsetV = 0.125f;
        // The solid keeps its polygons in one array, so the distance from polygon 0 is the index
        // that DrawPolygons takes.
        mFloorIndex = uint16_t(mFloor - &mSolid->GetPolygon(0));
        // Fetched after the floor's lightmap fields are filled in, because the lookup goes through
        // them.
        mLightmap = mSolid->PolygonLightmap(*mFloor);
        ASSERT_NE(mLightmap, nullptr);
        mRaster.BeginFrame();
        mView = Frustum::Take();
        Camera* camera = engine.mCamera;
        ASSERT_EQ(mView->Init(mScene, camera->mEye, camera->mView, nullptr, Frustum::kRootPlanes, 1, nullptr, nullptr),
                  1);
    }
    void TearDown() override
    {
        mRaster.EndFrame();
        // The global points at a member of this fixture. It is cleared here because mRaster is
        // destroyed before mWorld, and the world's own teardown must not reach a dead rasterizer.
        EngineGlobals::mRasterizer = nullptr;
    }
    // A white dynamic light of the scene, on.
    SceneLight* AddDynamicLight(const Vector3& origin, float range)
    {
        auto* light = new SceneLight(mScene);
        SceneLightParams params;
        params.flags = kLightFlag_On | kLightFlag_Dynamic;
        params.origin = origin;
        params.colour = {1, 1, 1};
        params.endRange = range;
        // The parameters are set before the light joins the scene, so its origin and range are
        // known when it is added.
        light->SetParams(params);
        mScene->AddLight(light);
        return light;
    }
    void DrawFloor()
    {
        // Forgets earlier draws, so index 0 is the first draw of this call. References into mDraws
        // taken before a call to DrawFloor are invalid after it.
        mRaster.mDraws.clear();
        // The same polygon is drawn several times within a test, so each call counts as a new
        // view.
        mSolid->AdvanceViewStamp();
        mSolid->DrawPolygons(mView, &mFloorIndex, 1, 1);
    }

    // Declared first and therefore destroyed last, after the rasterizer and the plain pointers
    // into its scene.
    WorldFixture mWorld;
    Scene* mScene = nullptr;
    WorldSolid* mSolid = nullptr;
    WorldCell* mLobby = nullptr;
    SolidPolygon* mFloor = nullptr;
    uint16_t mFloorIndex = 0;
    TextureSurfaceBase* mLightmap = nullptr;
    RecordingRasterizer mRaster;
    Frustum* mView = nullptr;
};

// Draws the floor once per row and checks how the lightmap gets onto it. Without a shader in the
// engine it is a second draw over the same vertices. With one it is bound to stage 1 of the single
// draw.
TEST_F(LightmapDrawTest, TheLightmapIsASecondPassOrASecondStage)
{
    struct Case {
        int mode, twoStage, mono;
        // The blend expected of the second pass, 7 for colour and 8 for mono lightmaps. Rows with
        // a single draw never compare it.
        int draws, lightmapBlend;
    } cases[] = {
        {GEngine::kRenderMode_Flat, 0, 0, 1, 0},
        {GEngine::kRenderMode_Lightmapped, 0, 0, 2, 7},
        {GEngine::kRenderMode_Lightmapped, 0, 1, 2, 8},
        {GEngine::kRenderMode_Lightmapped, 1, 0, 1, -1},
    };
    SceneEngine& engine = mWorld.Engine();
    for (const Case& c : cases) {
        engine.mTextureMode = c.mode;
        engine.mMonoLightmaps = c.mono;
        // Frees the shader of the row before; for a null pointer this does nothing.
        delete engine.mShader;
        engine.mShader = c.twoStage ? new MultitextureShaderA : nullptr;
        DrawFloor();
        // Fatal on purpose, as the lines below index the draws by this count.
        ASSERT_EQ(int(mRaster.mDraws.size()), c.draws) << c.mode << c.twoStage << c.mono;
        const RecordingRasterizer::Draw& base = mRaster.mDraws[0];
        EXPECT_EQ(base.stage0, mFloor->texture->GetLevel(0));
        // Flat mode leaves the base pass alone, with nothing more to compare.
        if (c.draws == 1 && !c.twoStage) {
            EXPECT_EQ(base.blend, 1);
            continue;
        }
        // One draw carries both coordinate sets: u and v stay the texture's, while u2 and v2 are
        // derived from them with the floor's scale and offset.
        if (c.twoStage) {
            EXPECT_EQ(base.blend, -1);
            EXPECT_EQ(base.format, kVertexFormat_Tex2);
            EXPECT_EQ(base.stage1, mLightmap);
            for (const Vertex40& v : base.vertices) {
                EXPECT_FLOAT_EQ(v.u2, v.u * 0.5f + 0.25f);
                EXPECT_FLOAT_EQ(v.v2, v.v * 2.0f + 0.125f);
            }
            continue;
        }
        const RecordingRasterizer::Draw& pass = mRaster.mDraws[1];
        EXPECT_EQ(pass.blend, c.lightmapBlend);
        EXPECT_EQ(pass.stage0, mLightmap);
        ASSERT_EQ(pass.vertices.size(), base.vertices.size());
        // In the second pass the lightmap's coordinates take the place of the texture's in u and
        // v, so they are checked against the base pass vertex by vertex. This relies on both
        // passes emitting the corners in the same order. White diffuse leaves the lightmap's own
        // values unscaled.
        for (size_t k = 0; k < pass.vertices.size(); ++k) {
            EXPECT_EQ(pass.vertices[k].diffuse, 0xFFFFFFFFu);
            EXPECT_EQ(pass.vertices[k].specular, mView->mOverbright) << "no fog on the lightmap";
            EXPECT_NEAR(pass.vertices[k].u, base.vertices[k].u * 0.5f + 0.25f, 1e-3f);
            EXPECT_NEAR(pass.vertices[k].v, base.vertices[k].v * 2.0f + 0.125f, 1e-3f);
        }
    }
    // The last row leaves its shader in the engine, so it is freed and the pointer cleared before
    // the fixture goes down.
    delete engine.mShader;
    engine.mShader = nullptr;
}

TEST_F(LightmapDrawTest, AScrollingTextureMovesWithoutItsLightmap)
{
    SceneEngine& engine = mWorld.Engine();
    mFloor->flags |= kPolygon_Scrolling;
    for (int twoStage = 0; twoStage < 2; ++twoStage) {
        engine.mShader = twoStage ? new MultitextureShaderA : nullptr;
        engine.mTextureScrollOffset = 0.0f;
        DrawFloor();
        // A copy, not a reference, because the next DrawFloor clears the recorded draws.
        const auto still = mRaster.mDraws;
        engine.mTextureScrollOffset = 0.75f;
        DrawFloor();
        ASSERT_EQ(mRaster.mDraws.size(), still.size());
        const auto& moved = mRaster.mDraws;
        for (size_t k = 0; k < still[0].vertices.size(); ++k) {
            EXPECT_FLOAT_EQ(moved[0].vertices[k].u, still[0].vertices[k].u + 0.75f);
            // With two stages the lightmap's u is u2 of the same draw; otherwise it is u of the
            // second draw.
            if (twoStage)
                EXPECT_FLOAT_EQ(moved[0].vertices[k].u2, still[0].vertices[k].u2);
            else
                EXPECT_FLOAT_EQ(moved[1].vertices[k].u, still[1].vertices[k].u);
        }
        delete engine.mShader;
        engine.mShader = nullptr;
    }
}

// A translucent polygon is put in the queue by DrawPolygons and drawn later by DrawQueuedPolygons.
// The lightmap has to come with that later draw, on stage 1 or as a pass of its own right after
// the floor.
TEST_F(LightmapDrawTest, DeferredWorldPolygonsTakeTheirLightmapToo)
{
    SceneEngine& engine = mWorld.Engine();
    mFloor->flags |= kPolygon_Translucent;
    for (int twoStage = 0; twoStage < 2; ++twoStage) {
        engine.mShader = twoStage ? new MultitextureShaderA : nullptr;
        // Empties the queue, which is shared beyond this fixture, so that the count of 1 below is
        // the floor alone.
        DropQueuedPolygons(0);
        DrawFloor();
        EXPECT_TRUE(mRaster.mDraws.empty()) << "translucent: deferred, no lightmap pass now";
        ASSERT_EQ(QueuedPolygonCount(), 1);
        mView->DrawQueuedPolygons(QueuedPolygons(), QueuedPolygonCount());
        ASSERT_EQ(int(mRaster.mDraws.size()), twoStage ? 1 : 2);
        if (twoStage) {
            EXPECT_EQ(mRaster.mDraws[0].blend, -13);
            EXPECT_EQ(mRaster.mDraws[0].stage1, mLightmap);
        } else {
            EXPECT_EQ(mRaster.mDraws[0].blend, 13);
            EXPECT_EQ(mRaster.mDraws[1].blend, 7);
            EXPECT_EQ(mRaster.mDraws[1].stage0, mLightmap);
        }
        delete engine.mShader;
        engine.mShader = nullptr;
    }
    // A device that cannot blend draws no deferred polygons.
    engine.mAlphaBlending = 0;
    // Cleared by hand, as DrawFloor is not called here and the draws of the last turn are still
    // recorded.
    mRaster.mDraws.clear();
    mView->DrawQueuedPolygons(QueuedPolygons(), QueuedPolygonCount());
    EXPECT_TRUE(mRaster.mDraws.empty());
}

TEST_F(LightmapDrawTest, MarksOnADeferredPolygonFollowItWithItsLightmap)
{
    SceneEngine& engine = mWorld.Engine();
    mFloor->flags |= kPolygon_Translucent;
    Texture* mark = engine.GetTexture(engine.LoadTexture("default", 1));
    ASSERT_NE(mark, nullptr);
    Decal decal;
    // The mark starts one unit above the floor, at y = 1, and faces straight down onto it.
    decal.Build(mScene->AddDecal(mark, 1, 255, 0), {160, 1, 160}, {0, -1, 0}, {0, 0, 1}, 10, 10, 4, 0, 0);
    mSolid->ApplyDecal(&decal, mLobby->GetTree());
    // Without a piece on the floor there would be no mark to follow it, and the draw order below
    // would prove nothing.
    ASSERT_NE(FirstDecalPiece(*mFloor), nullptr);
    const struct {
        int twoStage;
        // The blend of each draw in the order drawn. The two-stage values are the negatives of the
        // plain ones.
        std::vector<int> blends;
    } cases[] = {
        // The floor and its mark with the lightmap on the second stage.
        {1, {-13, -2}},
        // The floor, its mark, then the lightmap pass over the floor.
        {0, {13, 2, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.twoStage);
        engine.mShader = c.twoStage ? new MultitextureShaderA : nullptr;
        // The piece is not queued by hand: drawing the queued floor brings its mark along. In the
        // plain case the mark comes before the lightmap pass, so index 1 is the mark in both rows.
        DropQueuedPolygons(0);
        DrawFloor();
        mView->DrawQueuedPolygons(QueuedPolygons(), QueuedPolygonCount());
        std::vector<int> blends;
        for (const RecordingRasterizer::Draw& d : mRaster.mDraws)
            blends.push_back(d.blend);
        EXPECT_EQ(blends, c.blends);
        // The comparison above does not stop the test, so this guards the access to index 1.
        ASSERT_GE(mRaster.mDraws.size(), 2u);
        const RecordingRasterizer::Draw& piece = mRaster.mDraws[1];
        EXPECT_EQ(piece.stage0, mark->GetLevel(0));
        if (c.twoStage) {
            EXPECT_EQ(piece.stage1, mLightmap);
            EXPECT_EQ(piece.format, kVertexFormat_Tex2);
        }
        delete engine.mShader;
        engine.mShader = nullptr;
    }
}

// Adds one light more than the scene has records for. The surplus light must be dropped without
// harming the chain, and the records handed out must stay at the limit.
TEST_F(LightmapDrawTest, The251stDynamicLightIsLeftOutForTheFrame)
{
    for (int i = 0; i < Scene::kDynamicLightRecords + 1; ++i)
        AddDynamicLight({100, 20, 160}, 100.0f);
    ASSERT_EQ(mLobby->GetDynamicLightCount(), Scene::kDynamicLightRecords + 1);
    // The refresh is skipped for a cell already stamped with the current frame, so the stamp is
    // reset to let this one run.
    mLobby->mDynamicLightStamp = 0;
    mSolid->RefreshCellDynamicLights(mLobby);
    EXPECT_EQ(mScene->GetDynamicLightRecordsUsed(), Scene::kDynamicLightRecords);
    // The floor's chain names every record once, the last one first.
    int linked = 0;
    // The link packs two halves. The low 16 bits are a record index, the high 16 bits the first
    // reference of the chain, with 0xFFFF as its end. All bits set means no light at all.
    const uint32_t link = mFloor->dynamicLightLink;
    ASSERT_NE(link, 0xFFFFFFFFu);
    std::vector<int> seen(Scene::kDynamicLightRecords, 0);
    ++seen[link & 0xFFFF];
    ++linked;
    // The first record sits in the link itself and the others in references, so 250 lights take
    // 249 turns of this loop.
    for (uint32_t next = link >> 16; next != 0xFFFF; ++linked) {
        const PolygonLightRef* ref = mScene->GetPolygonLightRef(next);
        ASSERT_NE(ref, nullptr);
        ASSERT_LT(ref->record, Scene::kDynamicLightRecords);
        ++seen[ref->record];
        next = ref->next;
    }
    EXPECT_EQ(linked, Scene::kDynamicLightRecords);
    // The total alone would not notice a record linked twice and another missed; here such a pair
    // would count as 2 and 0 and lower the number of ones.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), Scene::kDynamicLightRecords);
    EXPECT_TRUE(mFloor->flags & kPolygon_LightmapStale) << "recomposed next frame without them";
    EXPECT_EQ(mLobby->mDynamicLightStamp, EngineGlobals::mFrameCounter);

    // A second visit in the same frame links nothing more.
    mSolid->RefreshCellDynamicLights(mLobby);
    EXPECT_EQ(mScene->GetDynamicLightRecordsUsed(), Scene::kDynamicLightRecords);

    // The end of the frame unlinks the lights but keeps the floor marked, and it flags the cell
    // and clears its stamp so that the next refresh runs again.
    mSolid->PostRender();
    EXPECT_EQ(mFloor->dynamicLightLink, 0xFFFFFFFFu);
    EXPECT_TRUE(mFloor->flags & kPolygon_LightmapStale);
    EXPECT_EQ(mLobby->mLightsChanged, 1u);
    EXPECT_EQ(mLobby->mDynamicLightStamp, 0u);
}

// Calls the walk directly with a record built by hand. At y = -20 the light is within its range of
// 100 but on the back of the floor; at y = 90 it is in front, but its range is only 80.
TEST_F(LightmapDrawTest, ALightBehindOrOutOfRangeOfThePolygonDoesNotReachIt)
{
    struct Case {
        const char* what;
        Vector3 origin;
        float range;
        bool reaches;
    } cases[] = {
        {"above, in range", {100, 20, 160}, 100, true},
        {"below the floor", {100, -20, 160}, 100, false},
        {"farther than its range", {100, 90, 160}, 80, false},
    };
    for (const Case& c : cases) {
        // The rows share one floor, so the link and mark of a reaching light must go before the
        // next row.
        mFloor->dynamicLightLink = 0xFFFFFFFF;
        mFloor->flags &= uint16_t(~kPolygon_LightmapStale);
        DynamicLightRecord record;
        SceneLight light(mScene);
        SceneLightParams params;
        params.flags = kLightFlag_On;
        params.origin = c.origin;
        params.endRange = c.range;
        light.SetParams(params);
        // The box is read back from the light because SetParams works it out from the origin and
        // range. The record therefore has to be filled after that call.
        record = {c.origin, {}, light.GetParams().boxMin, light.GetParams().boxMax, &light};
        mSolid->DynamicLightWalk(mLobby->GetTree(), &record);
        EXPECT_EQ(mFloor->dynamicLightLink != 0xFFFFFFFFu, c.reaches) << c.what;
        EXPECT_EQ((mFloor->flags & kPolygon_LightmapStale) != 0, c.reaches) << c.what;
    }
}

} // namespace

namespace {

// A moved door leaf takes the frame's dynamic lights of the cells it is placed in, carried into
// its own model space, once per game time; they leave it at the end of the frame.
TEST_F(LightmapDrawTest, AMovedDoorLeafTakesItsCellsDynamicLightsInItsOwnSpace)
{
    auto* leaf = static_cast<DynamicSolid*>(mScene->GetSolid(1));
    ASSERT_NE(leaf, nullptr);
    // Takes the first face whose normal points towards negative x.
    SolidPolygon* face = nullptr;
    for (uint32_t i = 0; i < leaf->GetPolygonCount() && !face; ++i)
        if (leaf->GetPolygonPlane(leaf->GetPolygon(i)).normal.x < -0.9f)
            face = &leaf->GetPolygon(i);
    ASSERT_NE(face, nullptr) << "the leaf's face toward the lobby";
    // A polygon stores its cell counted from 0, while GetCellIndex counts from 1.
    face->cell = uint16_t(mSolid->GetCellIndex(mLobby) - 1);
    face->lightmapSurface = 0;
    face->lightmapWidth = face->lightmapHeight = 2;
    Transform slid;
    // The leaf moves by -48 in z, so a world position is carried into its space by adding 48: the
    // lamp's z of 112 becomes 160. Its x does not change, and the box begins at 330 - 120 = 210.
    slid.Translate(0, 0, -48);
    leaf->SetTransform(slid);
    leaf->SetCells(&mLobby, 1);

    SceneLight* lamp = AddDynamicLight({330, 48, 112}, 120.0f);

    GameApp::mGameTime = 2.0f;
    leaf->Render(mView, nullptr, 0);
    ASSERT_NE(face->dynamicLightLink, 0xFFFFFFFFu);
    const DynamicLightRecord* record = mScene->GetDynamicLightRecord(face->dynamicLightLink & 0xFFFF);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->light, lamp);
    EXPECT_NEAR(record->position.z, 160.0f, 1e-3f) << "in the leaf's own space";
    EXPECT_NEAR(record->boxMin.x, 330.0f - 120.0f, 1e-3f);
    EXPECT_GT(mRaster.mDraws.size(), 0u) << "the leaf is drawn";
    // Drawn again at the same game time (another view), it links nothing more.
    const int used = mScene->GetDynamicLightRecordsUsed();
    leaf->Render(mView, nullptr, 0);
    EXPECT_EQ(mScene->GetDynamicLightRecordsUsed(), used);

    leaf->PostRender();
    EXPECT_EQ(face->dynamicLightLink, 0xFFFFFFFFu);
    EXPECT_TRUE(face->flags & kPolygon_LightmapStale) << "recomposed next frame without it";
    // The game time is a static shared with other tests, so it is put back.
    GameApp::mGameTime = 0.0f;
}

} // namespace
