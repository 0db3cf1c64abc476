/*
 * Saves a loaded scene and checks the file it leaves behind. Each test compiles a small map in
 * memory, turns it into bytes, loads it through the world fixture and calls Save. The tests then
 * compare the resulting files with the original bytes. They cover a save over a plain file, a save
 * that fails part way, and a scene that was loaded from an archive. The current directory, an
 * environment variable and the engine's lightmap budget are changed on the way and put back by the
 * tests themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/ZipFileManager.h"
#include "platform/FakePlatform.h"
#include "support/FatalCapture.h"
#include "tools/lib/ImageWriter.h"
#include "tools/lib/SceneCompiler.h"
#include "tools/lib/ZipWriter.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"
#include "world/WorldFixture.h"

namespace fs = std::filesystem;

namespace {

// The cells stand 8 units apart, from x 100 to 108, and the leaf fills x 101 to 107 of that gap.
// The light lies inside cell a.
constexpr const char* kMap = R"(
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
)";

SceneData Compiled()
{
    // A compile error is reported with EXPECT because ASSERT can only return from a void function.
    // After such a failure the caller still gets whatever data holds.
    SceneData data;
    std::string error;
    EXPECT_TRUE(CompileScene(kMap, data, error)) << error;
    return data;
}

class SceneSaveTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the platform exists for the
    // whole life of the world.
    FakePlatform mPlatform;
    WorldFixture mWorld;
};

TEST_F(SceneSaveTest, ARoundTripKeepsEverythingUpToTheEntitiesButTheRewrittenHeaderWords)
{
    // A stale lightmap offset of an older file: the new one is where the entities really end.
    for (uint32_t staleOffset : {0u, 152u}) {
        SceneData data = Compiled();
        data.lightmapOffset = staleOffset;
        const std::vector<uint8_t> before = WriteScene(data);
        const std::string path = mWorld.WriteScene("round", before);
        Scene* scene = mWorld.Load("round");
        // A freshly written scene ends with its entities, so the entity end must equal its whole
        // size. The stale offset changes a header word but not the length.
        const uint32_t entityEnd = scene->GetEntityEnd();
        ASSERT_EQ(entityEnd, uint32_t(WriteScene(Compiled()).size()));
        ASSERT_EQ(scene->Save(), 1);

        const std::vector<uint8_t> after = ReadWholeFile(path);
        ASSERT_GT(after.size(), entityEnd);
        // Only three 4-byte words may change before the entity end, at offsets 8, 60 and 64. They
        // are checked by value below.
        for (size_t i = 0; i < entityEnd; ++i) {
            if ((i >= 8 && i < 12) || (i >= 60 && i < 68))
                continue;
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
        // The word at 8 counts the bytes after the first 152, so it grows with the appended
        // section.
        EXPECT_EQ(GetU32(&after[8]), uint32_t(after.size() - 152));
        EXPECT_EQ(GetU32(&after[60]), 0u);
        EXPECT_EQ(GetU32(&after[64]), entityEnd);
        EXPECT_FALSE(fs::exists(path + ".$$$"));
        EXPECT_EQ(mWorld.Engine().mLightmapCacheSize, Scene::kSavedLightmapBudget);

        // The written file loads with its lightmap section.
        scene->Unlock();
        scene->Unload();
        mWorld.Rescan();
        const auto cwd = fs::current_path();
        // The scene is reloaded from within the fixture's directory. The check before the way back
        // is an EXPECT, which carries on after a failure, so the old directory is restored.
        fs::current_path(mWorld.Dir().Path());
        scene->Lock();
        EXPECT_EQ(scene->GetWorldSolid()->mHasLightmaps, 1u);
        scene->Unlock();
        scene->Unload();
        fs::current_path(cwd);
        // Save left the budget at kSavedLightmapBudget, so the default is put back before the next
        // pass.
        mWorld.Engine().mLightmapCacheSize = GEngine::kDefaultLightmapCacheSize;
    }
}

TEST_F(SceneSaveTest, AFailedSaveLeavesTheOldFileWhole)
{
    const std::vector<uint8_t> before = WriteScene(Compiled());
    const struct {
        const char* name;
        bool readOnly;
        bool full;
    } cases[] = {{"read-only target", true, false}, {"full disk", false, true}};
    for (const auto& c : cases) {
        if (c.full && !fs::exists("/dev/full"))
            continue;
        const std::string path = mWorld.WriteScene(std::string("keep") + (c.full ? "f" : "r"), before);
        Scene* scene = mWorld.Load(c.full ? "keepf" : "keepr");
        if (c.readOnly)
            fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        // Save writes to this temporary name first. With the link in place those writes land on
        // /dev/full, which refuses them for lack of space, and the real file must stay as it was.
        if (c.full)
            fs::create_symlink("/dev/full", path + ".$$$");
        EXPECT_EQ(scene->Save(), 0) << c.name;
        EXPECT_EQ(ReadWholeFile(path), before) << c.name;
        // symlink_status looks at the link itself, so a leftover link is noticed whatever it
        // points to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".$$$"))) << c.name;
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST_F(SceneSaveTest, ASceneInAnArchiveIsWrittenToTheDriveRoot)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. Later the pointer
    // only tells whether the variable was set at all.
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", (mWorld.Dir().Path() / "userdata").string().c_str(), 1);
    const std::vector<uint8_t> bytes = WriteScene(Compiled());
    ZipWriter zip;
    zip.Add("packed.scn", bytes, ZipWriter::kMethod_Deflated);
    zip.Add("default.bmp", EncodeBmp24(RgbaImage(8, 8)), ZipWriter::kMethod_Stored);
    const std::string archive = (mWorld.Dir().Path() / "maps.res").string();
    ASSERT_TRUE(zip.WriteFile(archive));
    auto* files = new FileManagerList;
    auto* source = new ZipFileManager;
    NameSet seen, duplicates;
    ASSERT_TRUE(source->OpenArchive(archive.c_str(), seen, duplicates));
    files->Add(source);
    // The fixture's list is deleted here, before the new one, which holds only the archive, takes
    // its place.
    delete EngineGlobals::mFileManagers;
    mWorld.Engine().SetFileSystem(files);

    Scene* scene = mWorld.Load("packed");
    EXPECT_EQ(scene->Save(), 1);
    const fs::path written = mWorld.Dir().Path() / "userdata" / "trov3demo" / "drive_c" / "packed.scn";
    ASSERT_TRUE(fs::exists(written));
    // The copy is longer than the packed scene because saving adds a section behind the entities.
    EXPECT_GT(fs::file_size(written), bytes.size());
    ASSERT_FALSE(mPlatform.messageBoxes.boxes.empty());
    EXPECT_EQ(mPlatform.messageBoxes.boxes.back().text,
              "Scene is in a resource file -- writing modified scene to c:\\packed.scn");
    // The archive is untouched and still what the scene reads.
    std::vector<uint8_t> zipped = ReadWholeFile(archive);
    EXPECT_EQ(zipped, zip.Build());
    ASSERT_NE(scene->GetStream(), nullptr);
    // The stream still has the packed size, so the scene has not switched to the longer file just
    // written.
    EXPECT_EQ(scene->GetStream()->Size(), bytes.size());

    if (saved)
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
