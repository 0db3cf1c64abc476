#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/TextureSurface.h"
#include "platform/FakePlatform.h"
#include "support/FatalCapture.h"
#include "tools/lib/SceneCompiler.h"
#include "world/Decal.h"
#include "world/Lightmap.h"
#include "world/LightmapBuilder.h"
#include "world/LightmapRecord.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/WorldSolid.h"
#include "world/WorldFixture.h"

namespace {

// Room a holds a white point light near its doorway to room b; through the doorway it lights a
// strip of b's floor, the wall beside the doorway shadows the rest. A switchable light fills
// room a at full strength. One movable solid stands in b, one outside every room.
constexpr const char* kMap = R"(
cell a   0 0 0  100 100 100  floor=f wall=w ceiling=c
cell b 108 0 0  300 100 100  floor=f wall=w ceiling=c
doorway ab a b 50 20 60
solid box     200 0 40  216 16 56  texture=crate
solid outside 500 0 500 516 16 516 texture=crate
entity worldspawn
end
entity light
  origin 90 50 50
  color 1 1 1
  startrange 10
  endrange 250
end
entity light
  origin 50 90 50
  color 0.5 0.5 0.5
  startrange 300
  endrange 400
  style 1
  enabled 0
  cells a
end
)";

// The polygon of the world solid on the plane (normal, d) whose lightmap starts at (s, t).
uint32_t FindPolygon(const SceneSolidData& solid, const Vector3& normal, float d, float s, float t)
{
    for (size_t i = 0; i < solid.polygons.size(); ++i) {
        const ScenePolygonData& p = solid.polygons[i];
        const ScenePlane& plane = solid.planes[p.plane];
        if (plane.normal.x == normal.x && plane.normal.y == normal.y && plane.normal.z == normal.z &&
            plane.d == d && p.lightmapOriginS == s && p.lightmapOriginT == t)
            return uint32_t(i);
    }
    ADD_FAILURE() << "no polygon";
    return 0;
}

// Answers the builder's questions from a script instead of a window.
class ScriptedHost : public LightmapBuildHost {
public:
    void ShowProgress(const char* text) override { progress.emplace_back(text); }
    int EscapePressed() override { return escapes > 0 ? (--escapes, 1) : 0; }
    int Ask(const char* text, const char*) override
    {
        asked.emplace_back(text);
        return yes;
    }
    void Tell(const char* text, const char*) override { told.emplace_back(text); }
    void Finish() override { ++finished; }

    std::vector<std::string> progress, asked, told;
    int escapes = 0;
    int yes = 0;
    int finished = 0;
};

class LightmapBuilderTest : public ::testing::Test {
protected:
    LightmapBuilderTest()
    {
        std::string error;
        EXPECT_TRUE(CompileScene(kMap, mData, error)) << error;
        EngineGlobals::mScreenMasks = kMasks565;
        mCwd = std::filesystem::current_path();
        std::filesystem::current_path(mWorld.Dir().Path());
    }
    ~LightmapBuilderTest() override
    {
        if (mScene) {
            mScene->Unlock();
            mScene->Unload();
        }
        std::filesystem::current_path(mCwd);
    }
    Scene* Load(const std::string& name)
    {
        mPath = mWorld.WriteScene(name, WriteScene(mData));
        mScene = mWorld.Load(name);
        return mScene;
    }
    void Reload()
    {
        const std::string name = mScene->GetName();
        mScene->Unlock();
        mScene->Unload();
        mWorld.Rescan();
        mScene = mWorld.Load(name);
    }
    WorldSolid* World() const { return mScene->GetWorldSolid(); }
    // The base lightmap texel (i, j) of a polygon, red channel.
    int BaseRed(const Solid& solid, uint32_t polygon, int i, int j) const
    {
        const SolidPolygon& p = solid.GetPolygon(polygon);
        const uint8_t* data = World()->GetCell(p.cell + 1)->GetLightmapData();
        return data[p.lightmapData + 3 * size_t(j * p.lightmapWidth + i)];
    }

    FakePlatform mPlatform;
    WorldFixture mWorld;
    SceneData mData;
    Scene* mScene = nullptr;
    std::string mPath;
    std::filesystem::path mCwd;
};

TEST_F(LightmapBuilderTest, FastAndFullBuildsLightWhatTheLightsSeeAndSaveTheScene)
{
    const SceneSolidData& world = mData.solids[0];
    const uint32_t floorB = FindPolygon(world, {0, 1, 0}, 0, 108, 0);
    const uint32_t wallNearLight = FindPolygon(world, {-1, 0, 0}, 100, 0, 0);
    const uint32_t wallBehindLight = FindPolygon(world, {1, 0, 0}, -108, 0, 0);
    // Room a's floor takes light from any side: the switchable light reaches it fully everywhere.
    const uint32_t floorA = FindPolygon(world, {0, 1, 0}, 0, 0, 0);
    mData.solids[0].polygons[floorA].flags |= kPolygon_LitFromAnySide;
    for (int supersample : {0, 1}) {
        ASSERT_NE(Load("build" + std::to_string(supersample)), nullptr);
        auto* dynamic = new SceneLight(mScene);
        SceneLightParams params;
        params.origin.Set(150, 50, 50);
        params.endRange = 100.0f;
        params.flags = kLightFlag_On | kLightFlag_Dynamic | kLightFlag_Switchable;
        dynamic->SetParams(params);
        mScene->AddLight(dynamic);
        ScriptedHost host;
        LightmapBuilder builder(&host);
        ASSERT_EQ(builder.CreateLightmaps(mScene, supersample), 1);
        EXPECT_EQ(host.finished, 1);
        EXPECT_EQ(World()->mHasLightmaps, 1u);
        EXPECT_EQ(dynamic->GetLightmapRecordCount(), 0) << "a dynamic light is ignored";
        EXPECT_FALSE(mScene->GetLight(1)->IsOn()) << "the switchable light is off again";
        ASSERT_FALSE(host.progress.empty());
        EXPECT_EQ(host.progress.front(), "Calculating lightmaps: 0% complete");

        // b's floor: lit through the doorway at z = 50, shadowed by the wall at z = 92.
        const Solid& w = *World();
        const int lit = BaseRed(w, floorB, 0, 3);
        const int shadow = BaseRed(w, floorB, 0, 5);
        EXPECT_GT(lit, 100) << supersample;
        EXPECT_EQ(shadow, 0) << supersample;
        // The wall beside the light is brighter near it than at its far corner.
        EXPECT_GT(BaseRed(w, wallNearLight, 2, 3), BaseRed(w, wallNearLight, 0, 0) + 20) << supersample;
        EXPECT_GT(BaseRed(w, wallNearLight, 0, 0), 0) << supersample;
        // The far side of that wall faces away from the light: nothing.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(BaseRed(w, wallBehindLight, 2, j), 0) << supersample;

        // Room a's floor is lit evenly by the switchable light: one uniform record without data.
        ASSERT_EQ(w.GetPolygon(floorA).lightmapRecords.size(), 1u);
        EXPECT_EQ(w.GetPolygon(floorA).lightmapRecords[0]->mDataOffset, 0u);
        EXPECT_EQ(w.GetPolygon(floorA).lightmapRecords[0]->mLight, mScene->GetLight(1));

        // Movable solids: the one in b by its first cell, the one outside in cell 0.
        for (uint32_t p = 0; p < mScene->GetSolid(1)->GetPolygonCount(); ++p)
            EXPECT_EQ(mScene->GetSolid(1)->GetPolygon(p).cell, 1);
        for (uint32_t p = 0; p < mScene->GetSolid(2)->GetPolygonCount(); ++p)
            EXPECT_EQ(mScene->GetSolid(2)->GetPolygon(p).cell, 0);

        // Regions lie inside their surfaces and never overlap.
        std::vector<std::vector<int>> owner;
        for (int s = 0; s < mScene->GetSolidCount(); ++s) {
            const Solid* solid = mScene->GetSolid(s);
            for (uint32_t p = 0; p < solid->GetPolygonCount(); ++p) {
                const SolidPolygon& q = solid->GetPolygon(p);
                if (q.lightmapSurface < 0)
                    continue;
                const size_t key = size_t(q.cell) * 64 + size_t(q.lightmapSurface);
                if (owner.size() <= key)
                    owner.resize(key + 1);
                std::vector<int>& used = owner[key];
                used.resize(kLightmapSurfaceTexels, 0);
                const int x = q.lightmapTexel % 128, y = q.lightmapTexel / 128;
                ASSERT_LE(x + q.lightmapWidth, 128);
                ASSERT_LE(y + q.lightmapHeight, 128);
                for (int j = 0; j < q.lightmapHeight; ++j)
                    for (int i = 0; i < q.lightmapWidth; ++i)
                        EXPECT_EQ(used[size_t((y + j) * 128 + x + i)]++, 0) << "overlap in solid " << s;
            }
        }

        // What the build composes is what the saved file composes after a reload.
        mScene->RebuildLightmaps();
        std::vector<uint16_t> before;
        TextureSurfaceBase* surface = GetPolygonLightmap(World()->GetPolygon(floorB), World());
        ASSERT_NE(surface, nullptr);
        before.assign(surface->Texels(), surface->Texels() + kLightmapSurfaceTexels);
        Reload();
        ASSERT_EQ(World()->mHasLightmaps, 1u);
        surface = GetPolygonLightmap(World()->GetPolygon(floorB), World());
        ASSERT_NE(surface, nullptr);
        const std::vector<uint16_t> after(surface->Texels(), surface->Texels() + kLightmapSurfaceTexels);
        EXPECT_EQ(after, before);

        // A second build is refused.
        ScriptedHost again;
        LightmapBuilder second(&again);
        EXPECT_EQ(second.CreateLightmaps(mScene, supersample), 0);
        EXPECT_EQ(again.told, std::vector<std::string>{"Lightmaps have already been created for this scene."});
        mScene->Unlock();
        mScene->Unload();
        mScene = nullptr;
    }
}

// Everything a build writes is as it was loaded.
void ExpectAsLoaded(Scene& scene)
{
    WorldSolid* world = scene.GetWorldSolid();
    EXPECT_EQ(world->mHasLightmaps, 0u);
    for (int s = 0; s < scene.GetSolidCount(); ++s)
        for (uint32_t p = 0; p < scene.GetSolid(s)->GetPolygonCount(); ++p) {
            const SolidPolygon& q = scene.GetSolid(s)->GetPolygon(p);
            ASSERT_EQ(q.lightmapSurface, -1) << s << " " << p;
            ASSERT_EQ(q.lightmapData, 0u);
            ASSERT_TRUE(q.lightmapRecords.empty());
        }
    for (int c = 1; c <= world->GetCellCount(); ++c) {
        EXPECT_EQ(world->GetCell(c)->mSurfaceCount, 0u);
        EXPECT_EQ(world->GetCell(c)->GetLightmapData(), nullptr);
    }
    for (int l = 0; l < scene.GetLightCount(); ++l)
        EXPECT_EQ(scene.GetLight(l)->GetLightmapRecordCount(), 0);
    EXPECT_TRUE(scene.GetLight(0)->IsOn());
    EXPECT_FALSE(scene.GetLight(1)->IsOn());
}

MessageResult TestProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    return GetWindowSystem().DefaultWindowProcedure(window, message, wParam, lParam);
}

TEST_F(LightmapBuilderTest, EscapeAsksAndYesLeavesTheSceneAsLoaded)
{
    ASSERT_TRUE(mPlatform.windows.RegisterWindowClass({"LightmapTest", &TestProcedure, nullptr, 0}));
    WindowCreateParams params;
    params.className = "LightmapTest";
    WindowHandle window = mPlatform.windows.CreateAppWindow(params);
    mWorld.Engine().mWindow = window;
    ASSERT_NE(Load("cancel"), nullptr);
    const std::vector<uint8_t> file = ReadWholeFile(mPath);

    mPlatform.windows.PostWindowMessage({window, kWindowMessage_Char, 0x1B, 0});
    mPlatform.windows.PostWindowMessage({window, kWindowMessage_KeyDown, 0x1B, 0});
    mPlatform.messageBoxes.answer = true;
    {
        WindowBuildHost host;
        LightmapBuilder builder(&host);
        EXPECT_EQ(builder.CreateLightmaps(mScene, 1), 0);
    }
    ASSERT_EQ(mPlatform.messageBoxes.asked.size(), 1u);
    EXPECT_EQ(mPlatform.messageBoxes.asked[0].text, "Cancel lightmap creation?");
    EXPECT_EQ(mPlatform.messageBoxes.asked[0].caption, "Create lightmaps");
    const auto& titles = mPlatform.windows.Find(window)->titles;
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Calculating lightmaps: 0% complete");
    ExpectAsLoaded(*mScene);
    EXPECT_EQ(ReadWholeFile(mPath), file);
    // The character message stays queued: only key presses are taken.
    WindowMessage left;
    EXPECT_TRUE(mPlatform.windows.PeekMessage(left));
    EXPECT_EQ(left.message, kWindowMessage_Char);

    // A key other than Escape at the check asks nothing; the build finishes and clears the title.
    mPlatform.windows.PostWindowMessage({window, kWindowMessage_KeyDown, 'A', 0});
    mPlatform.windows.PostWindowMessage({window, kWindowMessage_KeyDown, 0x1B, 0});
    mPlatform.messageBoxes.asked.clear();
    {
        WindowBuildHost host;
        LightmapBuilder builder(&host);
        EXPECT_EQ(builder.CreateLightmaps(mScene, 0), 1);
    }
    EXPECT_TRUE(mPlatform.messageBoxes.asked.empty());
    EXPECT_EQ(titles.back(), "");
    EXPECT_NE(ReadWholeFile(mPath), file);

    // Built once, the scene refuses a second build with a box.
    {
        WindowBuildHost host;
        LightmapBuilder builder(&host);
        EXPECT_EQ(builder.CreateLightmaps(mScene, 0), 0);
    }
    ASSERT_FALSE(mPlatform.messageBoxes.boxes.empty());
    EXPECT_EQ(mPlatform.messageBoxes.boxes.back().text, "Lightmaps have already been created for this scene.");
    EXPECT_EQ(mPlatform.messageBoxes.boxes.back().caption, "Create lightmaps");
}

TEST_F(LightmapBuilderTest, TheDataAreaLimitEndsTheBuildBeforeItIsPassed)
{
    // 61 boxes of six 120 x 128 lightmaps need more than the 16 MiB data area.
    std::string map = kMap;
    for (int i = 0; i < 61; ++i)
        map += "solid extra" + std::to_string(i) + " 120 0 10 130 10 20 texture=crate\n";
    mData = SceneData();
    std::string error;
    ASSERT_TRUE(CompileScene(map, mData, error)) << error;
    for (size_t s = 3; s < mData.solids.size(); ++s)
        for (ScenePolygonData& p : mData.solids[s].polygons) {
            p.lightmapWidth = 120;
            p.lightmapHeight = 128;
        }
    ASSERT_NE(Load("huge"), nullptr);
    ScriptedHost host;
    LightmapBuilder builder(&host);
    EXPECT_EQ(CaptureFatal([&] { builder.CreateLightmaps(mScene, 0); }), "Max lmap data size exceeded");
    ExpectAsLoaded(*mScene);
}

// The lightmap coordinates of every mark's piece, polygon by polygon, and the polygon holding
// the first.
std::vector<float> PieceCoords(const WorldSolid& world, uint32_t* marked)
{
    std::vector<float> coords;
    for (uint32_t p = 0; p < world.GetPolygonCount(); ++p)
        for (const DecalPiece* piece = FirstDecalPiece(world.GetPolygon(p)); piece; piece = piece->mNext) {
            if (coords.empty())
                *marked = p;
            coords.insert(coords.end(), piece->mLightmapCoords, piece->mLightmapCoords + 2 * piece->mCount);
        }
    return coords;
}

TEST_F(LightmapBuilderTest, AMarkLaidBeforeTheBuildSamplesItsPolygonsLightmap)
{
    ASSERT_NE(Load("marked"), nullptr);
    Decal decal;
    decal.Build(mScene->AddDecal(nullptr, 1, 255, 0), {30, 1, 30}, {0, -1, 0}, {0, 0, 1}, 10, 10, 4, 0, 0);
    WorldCell* a = World()->FindCellAt({30, 50, 30});
    ASSERT_NE(a, nullptr);
    World()->ApplyDecal(&decal, a->GetTree());
    uint32_t floor = 0;
    const std::vector<float> loaded = PieceCoords(*World(), &floor);
    ASSERT_FALSE(loaded.empty());

    // Cancelled, the mark keeps the polygon's texture coordinates.
    {
        ScriptedHost host;
        host.escapes = 1;
        host.yes = 1;
        LightmapBuilder builder(&host);
        ASSERT_EQ(builder.CreateLightmaps(mScene, 0), 0);
    }
    EXPECT_EQ(PieceCoords(*World(), &floor), loaded);

    ScriptedHost host;
    LightmapBuilder builder(&host);
    ASSERT_EQ(builder.CreateLightmaps(mScene, 0), 1);
    const std::vector<float> built = PieceCoords(*World(), &floor);
    ASSERT_EQ(built.size(), loaded.size());
    // Every corner falls inside the floor's own region of its lightmap surface; the mark's edge
    // lies 25 units from the room's corner, at texels of 16 units 1.5625 texels in.
    const SolidPolygon& q = World()->GetPolygon(floor);
    const float x = float(q.lightmapTexel % 128) / 128.0f, y = float(q.lightmapTexel / 128) / 128.0f;
    for (size_t k = 0; k < built.size(); k += 2) {
        EXPECT_GE(built[k], x);
        EXPECT_LE(built[k], x + q.lightmapWidth / 128.0f);
        EXPECT_GE(built[k + 1], y);
        EXPECT_LE(built[k + 1], y + q.lightmapHeight / 128.0f);
    }
    float lowU = 1e9f;
    for (size_t k = 0; k < built.size(); k += 2)
        lowU = std::min(lowU, built[k]);
    EXPECT_NEAR(lowU, x + 1.5625f / 128.0f, 0.01f / 128.0f);
}

} // namespace
