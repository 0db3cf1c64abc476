#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "game/tables/ParamList.h"
#include "support/EngineStub.h"
#include "support/TempDir.h"
#include "tools/lib/ImageWriter.h"
#include "tools/lib/SceneCompiler.h"
#include "world/Scene.h"

// An engine that records what a scene load hands to the application: every spawned entity (its
// pairs and numbers) and every progress report.
class SceneEngine : public EngineStub {
public:
    struct Spawned {
        std::vector<std::pair<std::string, std::string>> pairs;
        int entityNumber;
        int lightNumber;

        std::string Get(const std::string& key) const
        {
            for (const auto& [k, v] : pairs)
                if (k == key)
                    return v;
            return "";
        }
    };

    void SpawnEntity(ResourceHandle, ParamList* params, int entityNumber, int lightNumber) override
    {
        Spawned s{{}, entityNumber, lightNumber};
        for (int i = 0; i < params->Count(); ++i)
            s.pairs.emplace_back(params->KeyAt(i), params->ValueAt(i));
        spawned.push_back(s);
    }
    void OnLoadProgress(int done, int total) override { progress.emplace_back(done, total); }

    std::vector<Spawned> spawned;
    std::vector<std::pair<int, int>> progress;
};

// A running engine whose data files are one temporary directory; scenes are written there and
// loaded through the engine's scene kind.
class WorldFixture {
public:
    WorldFixture()
    {
        EngineGlobals::mObjectRegistry = &mRegistry;
        mEngine = new SceneEngine;
        EngineGlobals::mApplication = mEngine;
        // Textures the scenes name and the directory lacks fall back to the default texture.
        mEngine->mDebugFlags |= GEngine::kDebugFlag_MissingFileFallback;
        RgbaImage image(8, 8);
        mDir.Write("data/default.bmp", EncodeBmp24(image));
    }
    ~WorldFixture()
    {
        delete mEngine;
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mObjectRegistry = nullptr;
    }
    WorldFixture(const WorldFixture&) = delete;
    WorldFixture& operator=(const WorldFixture&) = delete;

    // Writes the scene file and rescans the directory, so the file managers find it.
    std::string WriteScene(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = mDir.Write("data/" + name + ".scn", bytes);
        Rescan();
        return path;
    }
    void Rescan()
    {
        auto* files = new FileManagerList;
        auto* dir = new DirFileManager;
        NameSet seen, duplicates;
        dir->Scan((mDir.Path() / "data").string().c_str(), seen, duplicates);
        files->Add(dir);
        delete EngineGlobals::mFileManagers;
        mEngine->SetFileSystem(files);
    }
    // Loads (and locks) the scene of the name.
    Scene* Load(const std::string& name)
    {
        const ResourceHandle handle = mEngine->LoadScene(name.c_str(), 0);
        Scene* scene = mEngine->GetScene(handle);
        scene->Lock();
        return scene;
    }

    SceneEngine& Engine() { return *mEngine; }
    const TempDir& Dir() const { return mDir; }

private:
    ObjectRegistry mRegistry;
    TempDir mDir;
    SceneEngine* mEngine;
};

// The demo map's description, compiled.
inline SceneData CompileDemoMap()
{
    std::ifstream in(std::string(TROV_SOURCE_DIR) + "/content/demo/office.map");
    std::stringstream text;
    text << in.rdbuf();
    SceneData data;
    std::string error;
    CompileScene(text.str(), data, error);
    return data;
}
