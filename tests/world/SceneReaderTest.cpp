/*
 * Feeds the scene loader good and damaged scene files and checks that each one loads or stops with
 * the expected fatal text. A tiny map is compiled to SceneData, a test alters either that data or
 * the bytes WriteScene makes of it, and LoadFails stores the result under a fresh name and loads
 * it. Further tests cover when the lightmap section is used, how its temporary paging file is
 * named and deleted, and how lights are numbered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/GEngine.h"
#include "platform/FileSystem.h"
#include "support/FatalCapture.h"
#include "support/TempDir.h"
#include "tools/lib/SceneCompiler.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"
#include "world/WorldFixture.h"

namespace {

// Cell a ends at x = 100 and cell b starts at 108; the doorway joins them, and the door's solid
// stands in that gap from 101 to 107. The map therefore compiles to two solids, the world first
// and the movable door second, and the index tests rely on that order.
constexpr const char* kTinyMap = R"(
cell a   0 0 0  100 100 100  floor=f wall=w ceiling=c
cell b 108 0 0  200 100 100  floor=f wall=w ceiling=c
doorway ab a b 50 20 60
solid leaf 101 0 40 107 60 60 texture=door
entity worldspawn
end
entity light
  origin 50 50 50
  endrange 100
end
entity door
  @solid leaf
end
)";

SceneData TinyScene()
{
    // A failed compile is recorded with EXPECT because ASSERT cannot be used in a function that
    // returns a value; the data is returned either way.
    SceneData data;
    std::string error;
    EXPECT_TRUE(CompileScene(kTinyMap, data, error)) << error;
    return data;
}

// A lightmap section with no records, every polygon's placement (no surface) and empty cell
// blocks.
std::vector<uint8_t> EmptyLightmapSection(const SceneData& data)
{
    std::vector<uint8_t> bytes;
    for (const SceneSolidData& solid : data.solids) {
        for (size_t p = 0; p < solid.polygons.size(); ++p) {
            // Each polygon of every solid, the door's included, takes one 28-byte record, in the
            // order of the solids.
            uint8_t placement[28] = {};
            PutU16(placement + 10, 0xFFFF);
            bytes.insert(bytes.end(), placement, placement + 28);
        }
        // Only the world solid has cells: 13 blocks of 8 zero bytes, 104 in all, after its
        // polygons' placements.
        if (solid.world)
            bytes.insert(bytes.end(), 13 * 8, 0);
    }
    return bytes;
}

class SceneReaderTest : public ::testing::Test {
protected:
    // Loads the bytes as a fresh scene; the fatal text, "" when it loaded.
    std::string LoadFails(const std::vector<uint8_t>& bytes)
    {
        // The names run case0, case1 and so on within one test, since each test gets its own
        // fixture. Expected texts that quote a name depend on the case's place in its table.
        const std::string name = "case" + std::to_string(mCount++);
        mWorld.WriteScene(name, bytes);
        return CaptureFatal([&] { mScene = mWorld.Load(name); });
    }

    WorldFixture mWorld;
    // Assigned only when a load returns. After a fatal one it still holds the scene of the load
    // before, or null if there was none.
    Scene* mScene = nullptr;
    int mCount = 0;
};

TEST_F(SceneReaderTest, HeaderChecksEndTheProgramWithTheirTexts)
{
    const std::vector<uint8_t> good = WriteScene(TinyScene());
    // Byte 152 is where the world solid's header starts, so cutting the file to 100 bytes ends it
    // inside the file header. The version keeps its major part in the high byte: 0x010C reads as 1
    // and 12. Cell counts of 12 and 14 both fail because the world must have exactly 13.
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        std::string expected;
    } cases[] = {
        {"wrong tag", [](auto& b) { b[0] = 'X'; }, "Error reading "},
        {"short header", [](auto& b) { b.resize(100); }, "Error reading "},
        {"version 1.12", [](auto& b) { PutU32(&b[4], 0x010C); },
         "Scene case2 uses an unrecognized file version 1.12.  Expected: 1.13"},
        {"no solids", [](auto& b) { PutU32(&b[16], 0); }, "case3 does not contain any geometry"},
        {"no entities", [](auto& b) { PutU32(&b[12], 0); }, "case4 does not contain any geometry"},
        {"12 cells", [](auto& b) { PutU32(&b[152 + 28], 12); }, "Error reading "},
        {"14 cells", [](auto& b) { PutU32(&b[152 + 28], 14); }, "Error reading "},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        const std::string text = LoadFails(bytes);
        // Only the start is compared, as the read errors go on to name the file; for those the
        // scene extension is looked for separately.
        EXPECT_EQ(text.substr(0, c.expected.size()), c.expected) << c.name << ": " << text;
        if (c.expected == "Error reading ") {
            EXPECT_NE(text.find(".scn"), std::string::npos) << c.name;
        }
    }
    EXPECT_EQ(CaptureFatal([&] { mWorld.Load("missing"); }), "Error opening missing.scn");
}

TEST_F(SceneReaderTest, TheLightmapSectionIsReadOnlyWhereTheHeaderPutsIt)
{
    const SceneData tiny = TinyScene();
    const std::vector<uint8_t> section = EmptyLightmapSection(tiny);
    // Without a lightmap section the file ends with its entities, so its size is the offset at
    // which a section has to begin.
    const uint32_t entityEnd = uint32_t(WriteScene(tiny).size());
    // A section is read only if it is present, the offset matches and the software rasteriser is
    // not chosen. The cases with entityEnd + 4 and 152 do carry a section, yet it is ignored.
    const struct {
        const char* name;
        bool withSection;
        uint32_t offset;
        bool software;
        bool read;
    } cases[] = {
        {"section at the end of the entities", true, 0, false, true},
        {"offset not at the end of the entities", true, entityEnd + 4, false, false},
        {"stale offset 0 of an older writer", true, 152, false, false},
        {"offset at the end of the file", false, 0, false, false},
        {"software rasteriser", true, 0, true, false},
    };
    const auto cwd = std::filesystem::current_path();
    // The paging file is created in the working directory, so the test moves into the fixture's
    // folder and goes back at the end.
    std::filesystem::current_path(mWorld.Dir().Path());
    for (const auto& c : cases) {
        SceneData data = tiny;
        if (c.withSection)
            data.lightmapSection = section;
        data.lightmapOffset = c.offset;
        mWorld.Engine().mRasterizerChoice = c.software ? GEngine::kRasterizer_Software : GEngine::kRasterizer_Best;
        // An unused section is no error: each case has to load, and only the stream, the lightmap
        // flag and the temporary name tell the difference.
        ASSERT_EQ(LoadFails(WriteScene(data)), "") << c.name;
        EXPECT_EQ(mScene->GetEntityEnd(), entityEnd) << c.name;
        EXPECT_EQ(mScene->GetStream() != nullptr, c.read) << c.name;
        EXPECT_EQ(mScene->GetWorldSolid()->mHasLightmaps, c.read ? 1u : 0u) << c.name;
        const std::string temp = mScene->GetTempName();
        EXPECT_EQ(!temp.empty(), c.read) << c.name;
        if (c.read) {
            const std::string file = std::filesystem::path(PlatformResolvePath(temp.c_str())).filename().string();
            // Nine characters: "temp", one digit and the four of ".$$$". The digit is left open
            // because it depends on which names are free.
            EXPECT_EQ(file.size(), 9u);
            EXPECT_EQ(file.substr(0, 4), "temp");
            EXPECT_EQ(file.substr(5), ".$$$");
            EXPECT_TRUE(std::filesystem::exists(PlatformResolvePath(temp.c_str())));
            // After Unlock and then Unload the paging file is gone and its name is empty, which is
            // why the name was copied beforehand.
            mScene->Unlock();
            mScene->Unload();
            EXPECT_FALSE(std::filesystem::exists(PlatformResolvePath(temp.c_str())));
            EXPECT_STREQ(mScene->GetTempName(), "");
        }
    }
    std::filesystem::current_path(cwd);
}

// Other copies of the game in the same folder may be paging from any of the ten names: a load
// takes a name that is free and touches no file that exists; with all ten taken it stops with its
// message, and neither the load nor the unloading touches the other copies' files.
TEST_F(SceneReaderTest, ThePagingFileTakesAFreeNameAndTouchesNoFileThatExists)
{
    SceneData data = TinyScene();
    data.lightmapSection = EmptyLightmapSection(data);
    const std::vector<uint8_t> bytes = WriteScene(data);
    TempDir folder;
    auto other = [](int i) { return "temp" + std::to_string(i) + ".$$$"; };
    // Pass the number the loaded scene holds to leave it out, or -1 to check all ten.
    auto othersUnchanged = [&](int except) {
        for (int i = 0; i < 10; ++i)
            if (i != except) {
                const std::vector<uint8_t> bytes = ReadWholeFile((folder.Path() / other(i)).string());
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "another copy's " + other(i));
            }
    };
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    // Nine of the ten names are taken, so 6 is the only one the load can choose.
    for (int i = 0; i < 10; ++i)
        if (i != 6)
            folder.Write(other(i), "another copy's " + other(i));

    ASSERT_EQ(LoadFails(bytes), "");
    // Resolved to a full path now, since unloading clears the scene's own copy of the name.
    const std::string temp = PlatformResolvePath(mScene->GetTempName());
    EXPECT_EQ(std::filesystem::path(temp).filename(), other(6));
    othersUnchanged(6);
    mScene->Unlock();
    mScene->Unload();
    EXPECT_FALSE(std::filesystem::exists(temp));
    othersUnchanged(6);

    // Unloading freed number 6 again; filling it leaves no name for the next load.
    folder.Write(other(6), "another copy's " + other(6));
    const std::string text = LoadFails(bytes);
    EXPECT_TRUE(text.starts_with("Error creating temporary file ") && text.ends_with(".$$$")) << text;
    othersUnchanged(-1);
    // Whatever the failed load left behind is cleared here, and this must not delete a file that
    // the load did not create.
    mWorld.Engine().UnloadAllScenes();
    othersUnchanged(-1);
    std::filesystem::current_path(cwd);
}

TEST_F(SceneReaderTest, CountsAndIndicesOutsideTheirBlocksAreReadErrors)
{
    using Change = std::function<void(SceneData&)>;
    // The reference return type matters: without it the lambda would return a copy and the changes
    // would be lost.
    auto world = [](SceneData& d) -> SceneSolidData& { return d.solids[0]; };
    // Many cases use the size of a block as an index into it, the first value out of range: N
    // planes have indices 0 to N - 1, so N must be refused. The corner case starts two before the
    // end of the indices, too few for a polygon of at least three corners.
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"root past the nodes", [&](SceneData& d) { world(d).root = uint32_t(world(d).nodes.size()); }},
        {"node plane past the planes", [&](SceneData& d) { world(d).nodes[0].plane = uint16_t(world(d).planes.size()); }},
        {"node child past the nodes", [&](SceneData& d) { world(d).nodes[0].front = uint16_t(world(d).nodes.size()); }},
        {"a child that leads back to the root", [&](SceneData& d) { world(d).nodes[0].back = 0; }},
        {"leaf polygons past the polygons",
         [&](SceneData& d) {
             // Plane 0xFFFF marks a leaf, whose front and back describe a run of polygons instead
             // of child nodes. The polygon count paired with 1 makes a run that ends one past the
             // last polygon.
             for (SceneNodeData& n : world(d).nodes)
                 if (n.plane == 0xFFFF && n.front) {
                     n.front = uint16_t(world(d).polygons.size());
                     n.back = 1;
                     break;
                 }
         }},
        {"leaf cell index 13",
         [&](SceneData& d) {
             // A cell of 0xFFFF means the node has none, so the loop looks for a node that has
             // one. Valid indices are 0 to 12, which makes 13 the first bad one.
             for (SceneNodeData& n : world(d).nodes)
                 if (n.cell != 0xFFFF) {
                     n.cell = 13;
                     break;
                 }
         }},
        {"polygon plane past the planes", [&](SceneData& d) { world(d).polygons[0].plane = uint16_t(world(d).planes.size()); }},
        {"polygon corners past the indices",
         [&](SceneData& d) { world(d).polygons.back().firstCorner = uint32_t(world(d).vertexIndices.size() - 2); }},
        {"vertex index past the vertices", [&](SceneData& d) { world(d).vertexIndices[3] = uint32_t(world(d).vertices.size()); }},
        {"texture coordinate index past", [&](SceneData& d) { world(d).texCoordIndices[0] = uint32_t(world(d).texCoords.size()); }},
        {"cell leaf past the nodes", [&](SceneData& d) { world(d).cells[0].leaves[0] = uint16_t(world(d).nodes.size()); }},
        {"cell leaf that is no leaf", [&](SceneData& d) { world(d).cells[0].leaves[0] = uint16_t(world(d).root); }},
        {"portal target 13", [&](SceneData& d) { world(d).cells[0].portals[0].target = 13; }},
        {"tree polygon past the polygons",
         [&](SceneData& d) { world(d).cells[1].tree.children[0].polygons.push_back(uint16_t(world(d).polygons.size())); }},
        {"movable solid root past its nodes", [&](SceneData& d) { d.solids[1].root = 99; }},
        {"movable solid vertex index past", [&](SceneData& d) { d.solids[1].vertexIndices[0] = 1000; }},
    };
    const SceneData tiny = TinyScene();
    for (const auto& c : cases) {
        // Each case damages its own copy, so that one change cannot hide behind another.
        SceneData data = tiny;
        c.change(data);
        const std::string text = LoadFails(WriteScene(data));
        EXPECT_EQ(text.substr(0, 14), "Error reading ") << c.name << ": " << text;
    }

    // Counts in the headers that claim more than the file holds.
    const std::vector<uint8_t> good = WriteScene(tiny);
    // These are patched straight into the bytes at their header offsets. Some would also slip past
    // a size check done in 32 bits: 1u << 30 elements of any size divisible by 4 bytes multiply
    // out to 0 there.
    const struct {
        const char* name;
        size_t at;
        uint32_t value;
    } counts[] = {
        {"solid count", 16, 0x7FFFFFFF},    {"entity count", 12, 0x7FFFFFFF},   {"vertex count", 152 + 4, 0x7FFFFFF},
        {"coordinate count", 152 + 8, 1u << 30}, {"index count", 152 + 12, 0xFFFFFFFF}, {"plane count", 152 + 16, 1u << 29},
        {"node count", 152 + 20, 0x10000},  {"polygon count", 152 + 24, 0x1000000}, {"name count", 152 + 32, 0x4000000},
    };
    for (const auto& c : counts) {
        std::vector<uint8_t> bytes = good;
        PutU32(&bytes[c.at], c.value);
        const std::string text = LoadFails(bytes);
        EXPECT_EQ(text.substr(0, 14), "Error reading ") << c.name << ": " << text;
    }
}

TEST_F(SceneReaderTest, FixedTextFieldsNeedNoTerminatingZero)
{
    std::vector<uint8_t> bytes = WriteScene(TinyScene());
    // The first polygon's texture name and the first cell's name and sky box fill their fields.
    const size_t polygons = 152 + 40;
    // The world solid's header takes 40 bytes after offset 152, so the name field covers bytes 192
    // to 223, now without a zero among them.
    std::fill(bytes.begin() + long(polygons), bytes.begin() + long(polygons + 32), 'x');
    ASSERT_EQ(LoadFails(bytes), "");
    // GetCell counts from 1, so this is cells[0] of the scene data, and its name has to come
    // through unharmed.
    EXPECT_EQ(std::string(mScene->GetWorldSolid()->GetCell(1)->mName), "a");
}

TEST_F(SceneReaderTest, AFileCutAtAnyBlockBoundaryIsAReadError)
{
    // WriteScene fills this with the offset at which each block ends. The last is the file's full
    // length and is dropped, because cutting there removes nothing.
    std::vector<size_t> boundaries;
    const std::vector<uint8_t> good = WriteScene(TinyScene(), &boundaries);
    ASSERT_EQ(boundaries.back(), good.size());
    boundaries.pop_back();
    for (size_t end : boundaries) {
        // Three cuts per block: exactly at its end, one byte short of it, and one byte into the
        // next block. A cut that reaches the full length is skipped, as that file is whole.
        for (size_t cut : {end, end - 1, end + 1}) {
            if (cut >= good.size())
                continue;
            const std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
            const std::string text = LoadFails(bytes);
            EXPECT_EQ(text.substr(0, 14), "Error reading ") << "cut at " << cut << ": " << text;
        }
    }
}

TEST_F(SceneReaderTest, LightNumbersFollowTheClassNamePrefix)
{
    SceneData data = TinyScene();
    data.entities.clear();
    // The prefix is matched without regard to case and need not be a whole word: "LIGHT",
    // "lightning_rod" and "light_spot" count as lights, while "ligh" is too short.
    for (const char* classname : {"LIGHT", "lightning_rod", "ligh", "light_spot", "worldspawn"})
        data.entities.push_back({0xFFFFFFFF, {{"classname", classname}}});
    data.entities[1].number = 0;
    ASSERT_EQ(LoadFails(WriteScene(data)), "");
    const auto& spawned = mWorld.Engine().spawned;
    ASSERT_EQ(spawned.size(), 5u);
    // Lights are numbered from 1 in file order and other entities get 0, so the third light is the
    // fourth entity.
    const int lights[] = {1, 2, 0, 3, 0};
    // The spawned number is the stored one plus 1: 0 becomes 1, and 0xFFFFFFFF becomes 0, meaning
    // no number.
    const int numbers[] = {0, 1, 0, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(spawned[i].lightNumber, lights[i]) << i;
        EXPECT_EQ(spawned[i].entityNumber, numbers[i]) << i;
    }
    EXPECT_EQ(mScene->GetLightCount(), 3);
}

} // namespace
