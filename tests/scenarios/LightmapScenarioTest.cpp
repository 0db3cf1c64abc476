/*
 * Runs the lightmap build inside a started office game and checks both the loaded scene and the
 * scene file it writes. The fixture puts an unlit scene in the working copy before the game
 * starts, so each test begins without lightmaps. One test builds by console command, the other by
 * a flag that game time sets off, and both compare the written file byte for byte with the demo's
 * baked one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "game/OfficeGameFixture.h"
#include "support/TempDir.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"

namespace {

// The game on the scene as the compiler left it, before the demo build lit it.
class UnbakedOffice : public OfficeGameFixture {
protected:
    // The working copy's data folder comes first, with the unbaked scene in it.
    void BeforeStart() override
    {
        std::filesystem::copy_file(TROV_BINARY_DIR "/scenes/office.scn", "data/office.scn",
                                   std::filesystem::copy_options::overwrite_existing);
        // The first folder is the one just copied into, so both steps rely on the same current
        // directory.
        const std::string folders = (std::filesystem::current_path() / "data").string() + ";" TROV_SOURCE_DIR
                                    "/content/demo";
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(folders.c_str(), seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
    }
};

TEST_F(UnbakedOffice, BlmapsInTheGameWritesWhatTheDemoBuildBaked)
{
    Scene* scene = app->GetScene(app->mScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetWorldSolid()->mHasLightmaps, 0u);
    // Counted before the command, so the last line read below can't be one left from startup.
    const int from = app->mConsole->GetLineCount();
    Run("blmaps");
    ASSERT_GT(app->mConsole->GetLineCount(), from);
    EXPECT_STREQ(app->mConsole->GetLine(app->mConsole->GetLineCount() - 1), "Lightmaps built successfully.  1 seconds");
    // Read through the pointer taken before the build: the loaded scene itself must change, not
    // just its file.
    EXPECT_EQ(scene->GetWorldSolid()->mHasLightmaps, 1u);
    EXPECT_EQ(app->mTextureMode, GEngine::kRenderMode_Lightmapped);
    const std::vector<uint8_t> written = ReadWholeFile("data/office.scn");
    const std::vector<uint8_t> baked = ReadWholeFile(TROV_DEMO_DIR "/data/office.scn");
    // Without this, two equally unlit files would pass the comparison below.
    ASSERT_GT(written.size(), ReadWholeFile(TROV_BINARY_DIR "/scenes/office.scn").size());
    EXPECT_TRUE(written == baked) << "written " << written.size() << " bytes, baked " << baked.size();

    // Built once, the scene refuses another build.
    Run("blmaps fast");
    EXPECT_EQ(platform.messageBoxes.boxes.back().text, "Lightmaps have already been created for this scene.");
    EXPECT_STREQ(app->mConsole->GetLine(app->mConsole->GetLineCount() - 1), "Lightmap generation cancelled");
}

// "-blmaps" runs the fast-less command once the server has run for five seconds.
TEST_F(UnbakedOffice, TheCommandLineBuildRunsAfterFiveSeconds)
{
    Scene* scene = app->GetScene(app->mScene);
    GameApp::mBuildLightmaps = 1;
    // 4.5 seconds stay short of the five; one more makes 5.5 and passes them.
    Seconds(4.5f);
    EXPECT_EQ(scene->GetWorldSolid()->mHasLightmaps, 0u);
    Seconds(1.0f);
    EXPECT_EQ(scene->GetWorldSolid()->mHasLightmaps, 1u);
    // The flag is static and outlives this game, so the build has to clear it.
    EXPECT_EQ(GameApp::mBuildLightmaps, 0);
    EXPECT_TRUE(ReadWholeFile("data/office.scn") == ReadWholeFile(TROV_DEMO_DIR "/data/office.scn"));
}

} // namespace
