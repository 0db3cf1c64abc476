// The console commands that need the display: "screenshot" saves the back buffer of a running
// game as "trov%04d.bmp" (or the name given); "flat", "lmaps" and "wire" store the render mode.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "game/GameAppFixture.h"
#include "support/TempDir.h"

namespace {

class ScreenshotTest : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data", seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
        UseDisplay();
    }
    void TearDown() override
    {
        for (const char* name : {"trov0000.bmp", "trov0001.bmp", "named.bmp"})
            std::remove(name);
        GameAppFixture::TearDown();
    }
};

TEST_F(ScreenshotTest, ScreenshotsOfARunningGameAreNumberedOrNamed)
{
    app->mConsole->Execute("screenshot");
    EXPECT_TRUE(ReadWholeFile("trov0000.bmp").empty()) << "without a game nothing is saved";

    LaunchMap("office");
    ASSERT_NE(app->mClient, nullptr);
    app->mConsole->Execute("screenshot");
    app->mConsole->Execute("screenshot");
    app->mConsole->Execute("screenshot named.bmp");
    for (const char* name : {"trov0000.bmp", "trov0001.bmp", "named.bmp"}) {
        std::vector<uint8_t> bytes = ReadWholeFile(name);
        ASSERT_GE(bytes.size(), 54u) << name;
        // The game runs in its 3D mode of the saved resolution.
        uint32_t width = GetU32(bytes.data() + 18);
        uint32_t height = GetU32(bytes.data() + 22);
        EXPECT_EQ(width, static_cast<uint32_t>(EngineGlobals::mClientWidth));
        EXPECT_EQ(height, static_cast<uint32_t>(EngineGlobals::mClientHeight));
        ASSERT_EQ(bytes.size(), 54u + width * 3u * height) << name;
    }
    // Each one draws the same world view.
    EXPECT_EQ(ReadWholeFile("trov0000.bmp"), ReadWholeFile("trov0001.bmp"));
    EXPECT_EQ(ReadWholeFile("trov0000.bmp"), ReadWholeFile("named.bmp"));
}

// A screenshot or panorama that cannot be written writes nothing (a name longer than the name
// buffer is not cut to another file's) and says so on the console, as "savecon" does.
TEST_F(ScreenshotTest, PicturesThatCannotBeWrittenAreReportedOnTheConsole)
{
    LaunchMap("office");
    ASSERT_NE(app->mClient, nullptr);
    TempDir dir;
    const std::string missing = dir / "missing/shot";
    const std::string longName = dir / std::string(300 - dir.Path().string().size() - 1, 'n');
    ASSERT_EQ(longName.size(), 300u);
    const struct {
        std::string command;
        std::string reported;
    } cases[] = {
        {"screenshot " + missing + ".bmp", missing + ".bmp"},
        {"screenshot " + longName, longName},
        {"pan " + missing, missing + "_0.bmp"},
        {"pan " + longName, longName + "_0.bmp"},
        {"savecon " + missing + ".txt", missing + ".txt"},
    };
    for (const auto& c : cases) {
        const int lines = app->mConsole->GetLineCount();
        app->mConsole->Execute(c.command.c_str());
        ASSERT_EQ(app->mConsole->GetLineCount(), lines + 1) << c.command;
        EXPECT_EQ(app->mConsole->GetLine(lines), "Cannot open '" + c.reported + "'");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing is written";
}

TEST_F(ScreenshotTest, RenderModeCommandsStoreTheMode)
{
    const std::pair<const char*, int> cases[] = {{"wire", GEngine::kRenderMode_Wire},
                                                 {"flat", GEngine::kRenderMode_Flat},
                                                 {"lmaps", GEngine::kRenderMode_Lightmapped}};
    for (const auto& [command, mode] : cases) {
        app->mConsole->Execute(command);
        EXPECT_EQ(app->mTextureMode, mode) << command;
    }
}

} // namespace
