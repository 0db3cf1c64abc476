/*
 * Gives the harnesses one lasting engine and two ways to hand it an input: as a named file in
 * memory, or as a real file in a temporary folder. A harness serves or writes its bytes, runs the
 * reader under the fatal-error hook, and then calls Reset if the reader loaded resources into the
 * engine.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "support/FatalCapture.h"
#include "tools/lib/ImageWriter.h"

FuzzEngine::FuzzEngine()
{
    EngineGlobals::mObjectRegistry = &mRegistry;
    EngineGlobals::mScreenMasks = kMasks565;
    EngineGlobals::mTextureMasks = kMasks4444;
    mEngine = new EngineStub;
    EngineGlobals::mApplication = mEngine;
    mEngine->mDirectDraw = mPlatform.display.CreateObject(nullptr, nullptr);
    mEngine->mRasterizerChoice = GEngine::kRasterizer_Primary;
    auto* files = new FileManagerList;
    // The member points at the same source that the engine's file list holds, so Serve can add
    // files after set-up.
    mFiles = new MemorySource;
    mFiles->Put("default.bmp", EncodeBmp24(RgbaImage(8, 8)));
    files->Add(mFiles);
    mEngine->SetFileSystem(files);
    mEngine->mDebugFlags |= GEngine::kDebugFlag_MissingFileFallback;
}

FuzzEngine& FuzzEngine::Get()
{
    static FuzzEngine* engine = new FuzzEngine;
    return *engine;
}

void FuzzEngine::Serve(const char* name, const uint8_t* data, size_t size)
{
    // Copies the bytes, because libFuzzer's buffer is only good for the current call.
    mFiles->Put(name, std::vector<uint8_t>(data, data + size));
}

void FuzzEngine::Reset()
{
    for (ResourceManager* manager : {&mEngine->mScenes, &mEngine->mAnims, &mEngine->mSkins, &mEngine->mSkinDefs,
                                     &mEngine->mSkeletons, &mEngine->mSounds, &mEngine->mSoundData,
                                     &mEngine->mTextures, &mEngine->mSprites})
        manager->DeleteAll();
}

std::string RunReader(const std::function<void()>& reader) { return CaptureFatal(reader); }

std::string WriteInputFile(const char* name, const uint8_t* data, size_t size)
{
    // Made once in each process; the random number keeps harnesses running side by side out of
    // each other's files.
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("trov3-fuzz-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
        return path;
    }();
    const std::string path = (folder / name).string();
    // Truncates, so a short input keeps nothing of a longer one before it.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
