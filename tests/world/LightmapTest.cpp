/*
 * Checks how a scene's lightmap section is read, composed into texels, paged in, evicted and
 * rejected when malformed. The fixture compiles a scene of two rooms and describes lightmaps for
 * their two floors in a Section, which is serialised into the scene file on each Load. Changes to
 * the section or the scene data must therefore come before Load, while changes to lights or
 * brightness afterwards show once the polygon is rebuilt. Expected texels are worked out by hand
 * and packed into the same 16-bit format as the surface. One scene is held at a time, and a test
 * that loads repeatedly unloads the old one first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/TextureSurface.h"
#include "support/FatalCapture.h"
#include "tools/lib/SceneCompiler.h"
#include "world/Lightmap.h"
#include "world/LightmapRecord.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/WorldSolid.h"
#include "world/WorldFixture.h"

namespace {

// Light 0 is steady, light 1 switchable.
constexpr const char* kTwoRooms = R"(
cell a   0 0 0  100 100 100  floor=f wall=w ceiling=c
cell b 108 0 0  200 100 100  floor=f wall=w ceiling=c
doorway ab a b 50 20 60
entity worldspawn
end
entity light
  origin 50 50 50
  color 0.25 0.125 0.5
  endrange 100
end
entity light
  origin 150 50 50
  color 1 0.5 0.25
  endrange 100
  style 1
end
)";

// Polygon A: the floor of room a, 2 x 2 texels at (5, 3) of cell 0's surface, with a base
// lightmap, light 0 uniform and light 1 through intensities. Polygon B: the floor of room b,
// 2 x 2 at (0, 0) of cell 1's surface, base only. Every other polygon has no lightmap.
const uint8_t kBaseA[12] = {8, 16, 24, 40, 48, 56, 100, 120, 140, 200, 220, 240};
// Three bytes per texel, row by row. The last texel is close to 255, so a small addition is enough
// to show saturation.
const uint8_t kBaseB[12] = {10, 20, 30, 100, 110, 120, 200, 210, 220, 250, 251, 252};
// One intensity per texel, from 0 for no light to the highest level, 63.
const uint8_t kLevelsA[4] = {0, 16, 32, 63};
// A texel position is row x 128 + column on a surface 128 texels wide, so row 3 and column 5 give
// 389.
constexpr uint16_t kTexelA = 3 * 128 + 5;
// One unused leading byte, then the base, then the intensities: 17 bytes, with the base at offset
// 1 and the intensities at 13. Cell B stops after its base, at 13 bytes.
constexpr uint32_t kCellBytesA = 1 + 12 + 4;
constexpr uint32_t kCellBytesB = 1 + 12;

// One light's contribution to one polygon. The offset locates the intensities in the cell's data,
// and 0 is used for a light that is uniform over the polygon. That is why the blocks begin with a
// byte that no data uses.
struct Record {
    uint32_t solid, polygon, light, width, height, offset;
};

// Where a polygon's lightmap lies: its first texel on the surface, the offset of its base in the
// cell's data, the cell counted from 0, and the surface within that cell. Surface -1 stands for no
// lightmap.
struct Placement {
    uint16_t texel = 0;
    uint32_t data = 0;
    uint16_t cell = 0;
    int16_t surface = -1;
};

struct CellBlock {
    uint32_t surfaces = 0;
    std::vector<uint8_t> data;
    // Written as the byte count when set; else the data's size.
    int64_t bytes = -1;
};

// The section in editable form. Tests change single fields and Bytes turns the result into the
// file's layout without checking it, so malformed sections can be written as well.
struct Section {
    std::vector<Record> records;
    std::vector<Placement> placements;
    // Thirteen cells, numbered 0 to 12; those left alone have no surfaces and no data.
    std::vector<CellBlock> cells = std::vector<CellBlock>(13);

    // Writes the records, then one placement per polygon, then the cell blocks. The number of
    // records is not part of these bytes; SceneBytes passes it on separately.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        auto u32 = [&](uint32_t v) {
            uint8_t b[4];
            PutU32(b, v);
            out.insert(out.end(), b, b + 4);
        };
        for (const Record& r : records) {
            u32(r.solid), u32(r.polygon), u32(r.light), u32(r.width), u32(r.height), u32(r.offset);
        }
        for (const Placement& p : placements) {
            // A placement takes 28 bytes. Those not filled below stay zero.
            uint8_t b[28] = {};
            PutU16(b, p.texel);
            PutU32(b + 4, p.data);
            PutU16(b + 8, p.cell);
            PutU16(b + 10, uint16_t(p.surface));
            PutF32(b + 12, 1.0f / 32);
            PutF32(b + 16, 1.0f / 32);
            out.insert(out.end(), b, b + 28);
        }
        for (const CellBlock& c : cells) {
            // An overridden count changes what the header claims, not the data that follows it.
            u32(c.bytes >= 0 ? uint32_t(c.bytes) : uint32_t(c.data.size()));
            u32(c.surfaces);
            out.insert(out.end(), c.data.begin(), c.data.end());
        }
        return out;
    }
};

// The floor polygon of the room whose low corner is (x, 0, z).
uint32_t FindFloor(const SceneSolidData& world, float x, float z)
{
    // A floor faces straight up at height 0, and its lightmap origin is the low corner in x and z.
    // The origin tells the two rooms apart, and whole numbers make the exact comparison sound.
    for (size_t i = 0; i < world.polygons.size(); ++i) {
        const ScenePolygonData& p = world.polygons[i];
        const ScenePlane& plane = world.planes[p.plane];
        if (plane.normal.y == 1.0f && plane.d == 0.0f && p.lightmapOriginS == x && p.lightmapOriginT == z)
            return uint32_t(i);
    }
    ADD_FAILURE() << "no floor at " << x << " " << z;
    return 0;
}

class LightmapTest : public ::testing::Test {
public:
    LightmapTest()
    {
        std::string error;
        // A fatal assertion cannot be used in a constructor, so a failed compile is reported and
        // the set-up goes on.
        EXPECT_TRUE(CompileScene(kTwoRooms, mData, error)) << error;
        SceneSolidData& world = mData.solids[0];
        mA = FindFloor(world, 0, 0);
        mB = FindFloor(world, 108, 0);
        // The records below are 2 x 2 as well; a size that differs from the polygon's is rejected
        // at load.
        for (uint32_t p : {mA, mB})
            world.polygons[p].lightmapWidth = world.polygons[p].lightmapHeight = 2;
        // One placement per polygon, in polygon order. The defaults give the others no lightmap.
        mSection.placements.resize(world.polygons.size());
        mSection.placements[mA] = Placement{kTexelA, 1, 0, 0};
        mSection.placements[mB] = Placement{0, 1, 1, 0};
        CellBlock& a = mSection.cells[0];
        a.surfaces = 1;
        a.data.push_back(0);
        a.data.insert(a.data.end(), kBaseA, kBaseA + 12);
        a.data.insert(a.data.end(), kLevelsA, kLevelsA + 4);
        CellBlock& b = mSection.cells[1];
        b.surfaces = 1;
        b.data.push_back(0);
        b.data.insert(b.data.end(), kBaseB, kBaseB + 12);
        mSection.records = {{0, mA, 0, 2, 2, 0}, {0, mA, 1, 2, 2, 13}};
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        // The working directory belongs to the whole process, so the old one is kept for the
        // destructor.
        mCwd = std::filesystem::current_path();
        std::filesystem::current_path(mWorld.Dir().Path());
    }
    ~LightmapTest() override
    {
        if (mScene) {
            mScene->Unlock();
            mScene->Unload();
        }
        // Leaves the world's directory before mWorld is destroyed, which happens after this body.
        std::filesystem::current_path(mCwd);
    }

    std::vector<uint8_t> SceneBytes() const
    {
        // Works on a copy, so the same mData can be written again with a different section.
        SceneData data = mData;
        data.lightmapSection = mSection.Bytes();
        data.lightmapRecordCount = uint32_t(mSection.records.size());
        return WriteScene(data);
    }
    // Loads the scene with the section; the fatal text, "" when it loaded.
    std::string Load()
    {
        // A new name for each load, so a test that loads several times never reuses an earlier
        // scene file.
        const std::string name = "lit" + std::to_string(mCount++);
        mWorld.WriteScene(name, SceneBytes());
        return CaptureFatal([&] { mScene = mWorld.Load(name); });
    }
    WorldSolid* World() const { return mScene->GetWorldSolid(); }
    // Takes the cell number as the file counts it, from 0; the solid's own numbering is one
    // higher.
    WorldCell* Cell(int index) const { return World()->GetCell(index + 1); }
    SolidPolygon& Polygon(uint32_t i) const { return World()->GetPolygon(i); }
    // Texel i (row-major) of the polygon's region.
    uint16_t Texel(uint32_t polygonIndex, int i) const
    {
        const SolidPolygon& p = Polygon(polygonIndex);
        TextureSurfaceBase* surface = GetPolygonLightmap(p, World());
        if (!surface)
            return 0;
        const auto* texels = static_cast<const uint16_t*>(surface->Lock());
        const int pitch = surface->GetPitch() / 2;
        // The pitch is in bytes, hence the halving above. For polygon A, texel 389 is row 3,
        // column 5, so i = 3 reads row 4, column 6.
        const uint16_t value =
            texels[(p.lightmapTexel / 128 + i / p.lightmapWidth) * pitch + p.lightmapTexel % 128 + i % p.lightmapWidth];
        surface->Unlock();
        return value;
    }
    void Rebuild(uint32_t polygonIndex) { World()->RebuildPolygonLightmap(Polygon(polygonIndex)); }
    // Expected colours go through the display format, so both sides lose the same low bits.
    // Differences too small for a 5-6-5 texel therefore do not show. The channels must already be
    // limited to 255.
    static uint16_t Rgb(int r, int g, int b) { return ColourFormat::Display().Pack(uint32_t(r), uint32_t(g), uint32_t(b)); }

    WorldFixture mWorld;
    SceneData mData;
    Section mSection;
    Scene* mScene = nullptr;
    uint32_t mA = 0, mB = 0;
    int mCount = 0;
    std::filesystem::path mCwd;
};

// A colour a peer sent may be anything: channels beyond the int range (or NaN) give level 0.
TEST(SceneLightColour, ChannelsOutsideTheIntRangeGiveLevelZero)
{
    SceneLight light(nullptr);
    SceneLightParams params;
    params.colour.Set(5.75753e25f, -1e30f, std::numeric_limits<float>::quiet_NaN());
    light.SetParams(params);
    // None of the three can be converted to int as it stands, so the limits have to be applied
    // before the conversion.
    for (uint8_t level : light.GetParams().colourLevels)
        EXPECT_EQ(level, 0);
    // Ordinary values scale to 63 and round down: 0.5 x 63 = 31.5 gives 31, and 2.0 is held at 63.
    params.colour.Set(1.0f, 0.5f, 2.0f);
    light.SetParams(params);
    EXPECT_EQ(light.GetParams().colourLevels[0], 63);
    EXPECT_EQ(light.GetParams().colourLevels[1], 31);
    EXPECT_EQ(light.GetParams().colourLevels[2], 63);
}

TEST_F(LightmapTest, TheLoadComposesBaseUniformAndMappedLightsAgainstHandWorkedTexels)
{
    ASSERT_EQ(Load(), "");
    // Base + light 0 uniformly (64, 32, 128) + light 1's levels (63, 31, 15) through T[c][i].
    const uint16_t expectedA[4] = {Rgb(72, 48, 152), Rgb(104 + 63, 80 + 31, 184 + 15), Rgb(255, 152 + 62, 255),
                                   Rgb(255, 255, 255)};
    // Texel 0 has intensity 0 and gets light 0 alone: 8 + 64 = 72. Texel 2 has intensity 32: its
    // green is 120 + 32 + 62 = 214, while its red, 100 + 64 + 126 = 290, saturates at 255.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Texel(mA, i), expectedA[i]) << "texel " << i;
    EXPECT_EQ(Polygon(mA).flags & kPolygon_LightmapStale, 0);
    // Brightness 0 leaves B's base as stored.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Texel(mB, i), Rgb(kBaseB[3 * i], kBaseB[3 * i + 1], kBaseB[3 * i + 2])) << "texel " << i;
    // The product is a sixteenth of level times intensity, rounded down: 63 x 63 / 16 gives 248
    // and 31 x 32 / 16 gives 62.
    EXPECT_EQ(LightProduct(63, 63), 248);
    EXPECT_EQ(LightProduct(31, 32), 62);

    // Switching light 1 off marks A; its rebuild drops the mapped part.
    mScene->GetLight(1)->SetEnabled(0);
    EXPECT_NE(Polygon(mA).flags & kPolygon_LightmapStale, 0);
    Rebuild(mA);
    EXPECT_EQ(Texel(mA, 1), Rgb(104, 80, 184));
    EXPECT_EQ(Texel(mA, 3), Rgb(255, 252, 255));

    // Brightness is added to every channel and saturates.
    mWorld.Engine().mTextureQuality = 20;
    Rebuild(mB);
    EXPECT_EQ(Texel(mB, 0), Rgb(30, 40, 50));
    EXPECT_EQ(Texel(mB, 3), Rgb(255, 255, 255));
    EXPECT_EQ(Texel(mB, 2), Rgb(220, 230, 240));
}

TEST_F(LightmapTest, MonoLightmapsKeepTheInverseOfGreenAndBlueInAlpha)
{
    // Set before the load, because the kind of surface is chosen when the cell is paged in.
    mWorld.Engine().mMonoLightmaps = 1;
    ASSERT_EQ(Load(), "");
    const ColourFormat alpha = ColourFormat::AlphaTexture();
    EXPECT_TRUE(GetPolygonLightmap(Polygon(mB), World())->IsAlpha());
    for (int i = 0; i < 4; ++i) {
        const uint32_t g = kBaseB[3 * i + 1], b = kBaseB[3 * i + 2];
        // Red plays no part. Texel 0 has (20 + 30) / 2 = 25 and so alpha 230; texel 3 has 251
        // after rounding down and so alpha 4.
        EXPECT_EQ(Texel(mB, i), alpha.Pack(0, 0, 0, 255 - ((g + b) >> 1))) << "texel " << i;
    }
}

TEST_F(LightmapTest, DynamicLightsAddTheirFalloffAndKeepThePolygonMarked)
{
    ASSERT_EQ(Load(), "");
    // This light never joins the scene. It reaches the polygon through the records and links made
    // by hand below.
    SceneLight light(mScene);
    SceneLightParams params;
    params.colour.Set(0.2f, 0.0f, 0.0f);
    params.endRange = 40.0f;
    params.flags = kLightFlag_On | kLightFlag_Dynamic;
    light.SetParams(params);
    DynamicLightRecord* first = mScene->AllocDynamicLightRecord();
    first->light = &light;
    // At the centre of B's first texel (116, 0, 8); its neighbours are 16 and 16 x sqrt(2) away:
    // 51 x (1 - d^2 / 1600) is 51, 43 and 35.
    first->position.Set(116.0f, 0.0f, 8.0f);
    SolidPolygon& b = Polygon(mB);
    // The dynamic-light walk links the light and marks the polygon.
    mScene->AddPolygonLightRef(first, b.dynamicLightLink);
    b.flags |= kPolygon_LightmapStale;
    Rebuild(mB);
    // The falloff is added to the base in red alone: 10 + 51 = 61, 100 + 43 = 143, 200 + 43 = 243,
    // and 250 + 35 is held at 255.
    EXPECT_EQ(Texel(mB, 0), Rgb(61, 20, 30));
    EXPECT_EQ(Texel(mB, 1), Rgb(143, 110, 120));
    EXPECT_EQ(Texel(mB, 2), Rgb(243, 210, 220));
    EXPECT_EQ(Texel(mB, 3), Rgb(255, 251, 252));
    // A linked dynamic light keeps the mark set even after a rebuild, so the polygon is composed
    // again while the light may move.
    EXPECT_NE(b.flags & kPolygon_LightmapStale, 0);

    // A second light through the reference chain: both are applied, the mark stays.
    DynamicLightRecord* second = mScene->AllocDynamicLightRecord();
    second->light = &light;
    // This is the centre of texel 2, one texel further in z. Texel 0 now gets 10 + 51 + 43 = 104,
    // texel 1 gets 100 + 43 + 35 = 178, and texel 2 passes 255.
    second->position.Set(116.0f, 0.0f, 24.0f);
    mScene->AddPolygonLightRef(second, b.dynamicLightLink);
    b.flags |= kPolygon_LightmapStale;
    // The second light no longer fits in the link itself, so its upper half must now lead into the
    // reference chain.
    EXPECT_NE(b.dynamicLightLink >> 16, 0xFFFFu);
    Rebuild(mB);
    EXPECT_EQ(Texel(mB, 0), Rgb(104, 20, 30));
    EXPECT_EQ(Texel(mB, 1), Rgb(178, 110, 120));
    EXPECT_EQ(Texel(mB, 2), Rgb(255, 210, 220));
    EXPECT_NE(b.flags & kPolygon_LightmapStale, 0);

    // With the lights unlinked, a rebuild restores the stored base and is at last allowed to clear
    // the mark.
    b.dynamicLightLink = 0xFFFFFFFF;
    Rebuild(mB);
    EXPECT_EQ(b.flags & kPolygon_LightmapStale, 0);
    EXPECT_EQ(Texel(mB, 0), Rgb(10, 20, 30));
}

// A cell is paged in while the memory used so far is below the budget, before its own cost is
// counted. A budget of 1 thus admits all of A. With exactly costA there is no room for B, and one
// byte more admits it.
TEST_F(LightmapTest, TheBudgetDecidesWhichCellsArePagedInAtLoad)
{
    const uint32_t costA = kLightmapSurfaceCost + kCellBytesA;
    const struct {
        uint32_t budget;
        bool a, b;
    } cases[] = {{0, false, false}, {1, true, false}, {costA, true, false}, {costA + 1, true, true}};
    for (const auto& c : cases) {
        mWorld.Engine().mLightmapCacheSize = c.budget;
        ASSERT_EQ(Load(), "");
        EXPECT_EQ(Cell(0)->mLightmapsLoaded, c.a ? 1u : 0u) << c.budget;
        EXPECT_EQ(Cell(1)->mLightmapsLoaded, c.b ? 1u : 0u) << c.budget;
        // The load composes only what it paged in; the rest stays marked.
        EXPECT_EQ((Polygon(mB).flags & kPolygon_LightmapStale) != 0, !c.b) << c.budget;
        EXPECT_EQ(Cell(0)->GetLightmapMemory(), c.a ? costA : 0u);
        mScene->Unlock();
        mScene->Unload();
        // Cleared so that the destructor does not unload the scene a second time.
        mScene = nullptr;
    }

    // A cell paged in later marks its polygons and itself, and is composed then.
    mWorld.Engine().mLightmapCacheSize = 0;
    ASSERT_EQ(Load(), "");
    // Reset so that the value checked below must come from the paging.
    Cell(1)->mLightsChanged = 0;
    ASSERT_NE(GetPolygonLightmap(Polygon(mB), World()), nullptr);
    EXPECT_EQ(Cell(1)->mLightsChanged, 1u);
    EXPECT_NE(Polygon(mB).flags & kPolygon_LightmapStale, 0);
    EXPECT_EQ(Cell(1)->mLastUse, EngineGlobals::mFrameCounter);
    Rebuild(mB);
    EXPECT_EQ(Texel(mB, 1), Rgb(100, 110, 120));

    // A cell without data never becomes loaded and costs nothing.
    EXPECT_EQ(Cell(2)->GetSurface(0), nullptr);
    EXPECT_EQ(Cell(2)->mLightmapsLoaded, 0u);
    EXPECT_EQ(Cell(2)->GetLightmapMemory(), 0u);
}

// Each row loads both cells, then lowers the budget, sets how long ago each was used and evicts
// once. Cells go oldest first until the total fits, and a cell used fewer than 10 frames ago ends
// the search. A budget above 16,000,000 switches eviction off altogether.
TEST_F(LightmapTest, EvictionFreesTheLeastRecentlyUsedCellsDownToTheBudget)
{
    const uint32_t costA = kLightmapSurfaceCost + kCellBytesA;
    const uint32_t costB = kLightmapSurfaceCost + kCellBytesB;
    const uint32_t now = 1000;
    const struct {
        const char* name;
        uint32_t budget;
        uint32_t useA, useB;
        // The builder's surface count given to cell 1 to raise its cost past 16,000,000.
        uint32_t surfacesB;
        bool keepA, keepB;
    } cases[] = {
        {"within the budget", costA + costB, 0, 0, 0, true, true},
        {"oldest first, stops below the budget", costA + 1, now - 20, now - 30, 0, true, false},
        {"both when one is not enough", 1, now - 20, now - 30, 0, false, false},
        {"stops at a cell used within 10 frames", 1, now - 9, now - 30, 0, true, false},
        {"ten frames ago is old enough", 1, now - 10, now - 10, 0, false, false},
        {"16,000,000 still evicts", 16000000, now - 20, now - 30, 600, true, false},
        {"above 16,000,000 never evicts", 16000001, now - 20, now - 30, 600, true, true},
    };
    // The frame counter is global, so it is put back after the rows.
    const uint32_t savedFrame = EngineGlobals::mFrameCounter;
    for (const auto& c : cases) {
        // The load needs a budget large enough for both cells. The row's own budget is set after
        // it, or the load would already leave cells out.
        mWorld.Engine().mLightmapCacheSize = GEngine::kDefaultLightmapCacheSize;
        ASSERT_EQ(Load(), "");
        mWorld.Engine().mLightmapCacheSize = c.budget;
        if (c.surfacesB)
            Cell(1)->SetSurfaceCount(c.surfacesB);
        // Set after the load, since paging a cell in stamps its last use with the current frame.
        EngineGlobals::mFrameCounter = now;
        Cell(0)->mLastUse = c.useA;
        Cell(1)->mLastUse = c.useB;
        // Cleared so that a mark found afterwards comes from the eviction.
        Polygon(mA).flags &= uint16_t(~kPolygon_LightmapStale);
        mScene->EvictLightmaps();
        EXPECT_EQ(Cell(0)->mLightmapsLoaded, c.keepA ? 1u : 0u) << c.name;
        EXPECT_EQ(Cell(1)->mLightmapsLoaded, c.keepB ? 1u : 0u) << c.name;
        EXPECT_EQ((Polygon(mA).flags & kPolygon_LightmapStale) != 0, !c.keepA) << c.name;
        if (!c.keepA) {
            EXPECT_EQ(Cell(0)->GetLightmapData(), nullptr) << c.name;
            EXPECT_EQ(Cell(0)->mLightsChanged, 1u) << c.name;
            // Paged in again from the scene's stream, it composes the same texels.
            Rebuild(mA);
            EXPECT_EQ(Texel(mA, 0), Rgb(72, 48, 152)) << c.name;
        }
        mScene->Unlock();
        mScene->Unload();
        mScene = nullptr;
    }
    EngineGlobals::mFrameCounter = savedFrame;
}

// Each row makes one change to a section that is otherwise valid and expects the load to stop with
// a reading error.
TEST_F(LightmapTest, MalformedSectionsAreReadingErrors)
{
    // Most values lie just past a limit. Intensities at offset 14 end at 14 + 4 = 18 in a block of
    // 17 bytes, a base at 2 ends at 14 in a block of 13, and a region 2 texels wide at column 127
    // ends at 129 on a surface of 128. Surface -2 is used because -1 is a valid value.
    const struct {
        const char* name;
        std::function<void(LightmapTest&)> change;
    } cases[] = {
        {"record solid index", [](LightmapTest& t) { t.mSection.records[0].solid = 1; }},
        {"record polygon index", [](LightmapTest& t) { t.mSection.records[0].polygon = 100000; }},
        {"record light index", [](LightmapTest& t) { t.mSection.records[0].light = 2; }},
        {"record narrower than its polygon", [](LightmapTest& t) { t.mSection.records[1].width = 1; }},
        {"record size above 16,384 texels",
         [](LightmapTest& t) {
             // The polygon grows with its record, so that the 200 x 100 = 20,000 texels are
             // refused for their number and not for a mismatch in size.
             ScenePolygonData& p = t.mData.solids[0].polygons[t.mA];
             p.lightmapWidth = 200;
             p.lightmapHeight = 100;
             t.mSection.records[1].width = 200;
             t.mSection.records[1].height = 100;
         }},
        {"record data past the cell's block", [](LightmapTest& t) { t.mSection.records[1].offset = 14; }},
        {"region past the surface's right edge", [](LightmapTest& t) { t.mSection.placements[t.mB].texel = 127; }},
        {"region past the surface's bottom", [](LightmapTest& t) { t.mSection.placements[t.mB].texel = 127 * 128; }},
        {"surface index at the cell's count", [](LightmapTest& t) { t.mSection.placements[t.mB].surface = 1; }},
        {"negative surface index", [](LightmapTest& t) { t.mSection.placements[t.mB].surface = -2; }},
        {"base lightmap past the cell's block", [](LightmapTest& t) { t.mSection.placements[t.mB].data = 2; }},
        {"placement cell 13", [](LightmapTest& t) { t.mSection.placements[t.mB].cell = 13; }},
        {"more surfaces than polygons", [](LightmapTest& t) { t.mSection.cells[1].surfaces = 0x7FFFFFFF; }},
        {"cell data past the end of the file", [](LightmapTest& t) { t.mSection.cells[12].bytes = 1000; }},
        {"one record more than written", [](LightmapTest&) {}},
    };
    for (const auto& c : cases) {
        LightmapTest& t = *this;
        // The changes act on the fixture's own members, so both are saved here and put back after
        // the row.
        const SceneData savedData = t.mData;
        const Section savedSection = t.mSection;
        c.change(t);
        std::vector<uint8_t> bytes = SceneBytes();
        // This count lies outside the section, so it is patched in the finished bytes: 3 instead
        // of the 2 records present, which makes the reader take placement bytes for a record.
        if (std::string(c.name) == "one record more than written")
            PutU32(&bytes[60], 3);
        const std::string name = "bad" + std::to_string(mCount++);
        mWorld.WriteScene(name, bytes);
        // The result is not stored in mScene, so the destructor has no failed scene to unload.
        const std::string text = CaptureFatal([&] { mWorld.Load(name); });
        // Compares the 14 characters of the prefix, as the rest of the message is not fixed here.
        EXPECT_EQ(text.substr(0, 14), "Error reading ") << c.name << ": " << text;
        // The failed scene's paging file goes with it, so the next case finds a free name.
        mWorld.Engine().UnloadAllScenes();
        t.mData = savedData;
        t.mSection = savedSection;
    }
    // The unchanged section loads, so every case above fails for its own change.
    EXPECT_EQ(Load(), "");
}

} // namespace
