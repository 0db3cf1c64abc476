#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "game/GameAppFixture.h"
#include "objects/Server.h"
#include "support/TempDir.h"
#include "tools/lib/SceneCompiler.h"

// The real game on a map compiled from a description: its world, its cells and its entities
// spawned from the scene as a mission's are. The map's files come first, then the demo's.
class AIWorldFixture : public GameAppFixture {
protected:
    void TearDown() override
    {
        if (app)
            app->StopGame();
        GameAppFixture::TearDown();
    }
    // Compiles and starts the map. A `solidContents` other than the compiler's gives every solid
    // leaf of the world that contents word (a surface code in its low byte).
    void StartMap(const std::string& description, uint16_t solidContents = kCompiledSolidContents)
    {
        StartMapWith(description, [solidContents](uint16_t contents) {
            return contents == kCompiledSolidContents ? solidContents : contents;
        });
    }
    // The same with every leaf contents word of the world passed through `contentsOf` (a
    // block's code in the low bits tells its leaves apart).
    template <class ContentsOf>
    void StartMapWith(const std::string& description, ContentsOf contentsOf)
    {
        SceneData scene;
        std::string error;
        ASSERT_TRUE(CompileScene(description, scene, error)) << error;
        for (SceneSolidData& solid : scene.solids)
            for (SceneNodeData& node : solid.nodes)
                if (solid.world)
                    node.contents = contentsOf(node.contents);
        ASSERT_TRUE(WriteSceneFile((mMapDir.Path() / "aiworld.scn").string(), scene));
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(mMapDir.Path().string().c_str(), seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        auto* demo = new DirFileManager;
        NameSet demoSeen;
        NameSet demoDuplicates;
        demo->Scan(TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data", demoSeen, demoDuplicates);
        files->Add(demo);
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
        LaunchMap("aiworld");
        ASSERT_NE(app->mServer, nullptr);
        for (int i = 0; i < 3; ++i)
            TickAfter(20);
    }

    // The folder of the compiled map (where its .ccm is written), served again to the game so
    // that files written there since the start are found.
    const std::filesystem::path& MapDir() const { return mMapDir.Path(); }
    void RescanMapDir()
    {
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(mMapDir.Path().string().c_str(), seen, duplicates);
        EngineGlobals::mFileManagers->Add(source);
    }

private:
    TempDir mMapDir;
};
