// bakelmaps SCENE OUT [fast]: builds the lightmaps of a compiled scene file with the game's own
// builder, without a window, and writes the scene with them to OUT. Full quality unless "fast".

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/TextUtils.h"
#include "world/LightmapBuilder.h"
#include "world/Scene.h"

namespace {

// Progress goes to standard output; nobody presses Escape.
class ConsoleHost : public LightmapBuildHost {
public:
    void ShowProgress(const char* text) override { std::printf("%s\n", text); }
    int EscapePressed() override { return 0; }
    int Ask(const char*, const char*) override { return 0; }
    void Tell(const char* text, const char*) override { std::fprintf(stderr, "bakelmaps: %s\n", text); }
    void Finish() override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && !StrEqualNoCase(argv[3], "fast"))) {
        std::fprintf(stderr, "usage: bakelmaps SCENE OUT [fast]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = fs::absolute(argv[2]);
    std::error_code error;
    fs::create_directories(out.parent_path(), error);
    fs::copy_file(argv[1], out, fs::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "bakelmaps: cannot copy %s to %s\n", argv[1], out.string().c_str());
        return 1;
    }
    // The scene is found and saved where OUT lies, as the game finds its scenes.
    auto* files = new FileManagerList;
    auto* dir = new DirFileManager;
    NameSet seen, duplicates;
    dir->Scan(out.parent_path().string().c_str(), seen, duplicates);
    files->Add(dir);
    EngineGlobals::mFileManagers = files;

    const std::string name = out.stem().string();
    auto* scene = new Scene(name.c_str());
    scene->Lock();
    ConsoleHost host;
    auto* builder = new LightmapBuilder(&host);
    const int built = builder->CreateLightmaps(scene, argc == 4 ? 0 : 1);
    delete builder;
    scene->Unlock();
    delete scene;
    EngineGlobals::mFileManagers = nullptr;
    delete files;
    // A saved scene carries its lightmap section after what the compiler wrote.
    if (!built || fs::file_size(out, error) <= fs::file_size(argv[1], error)) {
        std::fprintf(stderr, "bakelmaps: no lightmaps built for %s\n", argv[1]);
        return 1;
    }
    return 0;
}
