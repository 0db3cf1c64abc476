// libFuzzer harness over the scene reader: every input is loaded as the scene "fuzz" through the
// engine's scene kind. A malformed scene must end in a fatal text (caught here), never in a
// crash or an out-of-bounds read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "support/EngineStub.h"
#include "support/FatalCapture.h"
#include "tools/lib/ImageWriter.h"
#include "world/Scene.h"

namespace {

// Serves the current input as "fuzz.scn" and a default texture.
class InputSource : public FileManager {
public:
    MemoryStream* Open(const char* name) override
    {
        const std::vector<uint8_t>* bytes = Find(name);
        if (!bytes)
            return nullptr;
        auto* stream = new MemoryStream;
        stream->SetBuffer(nullptr, uint32_t(bytes->size()), true, kStreamMode_Read);
        if (!bytes->empty())
            std::memcpy(stream->GetData(), bytes->data(), bytes->size());
        return stream;
    }
    Stream* OpenRaw(const char*, uint32_t*, uint32_t*, bool) override { return nullptr; }
    bool Exists(const char* name, char* path, int pathSize) override
    {
        if (path && pathSize > 0)
            StrCopyN(path, Find(name) ? name : "", pathSize);
        return Find(name) != nullptr;
    }

    std::vector<uint8_t> scene;
    std::vector<uint8_t> texture = EncodeBmp24(RgbaImage(8, 8));

private:
    const std::vector<uint8_t>* Find(const char* name) const
    {
        if (StrEqualNoCase(name, "fuzz.scn"))
            return &scene;
        if (StrEqualNoCase(name, "default.bmp"))
            return &texture;
        return nullptr;
    }
};

struct World {
    ObjectRegistry registry;
    EngineStub* engine;
    InputSource* source;

    World()
    {
        EngineGlobals::mObjectRegistry = &registry;
        engine = new EngineStub;
        EngineGlobals::mApplication = engine;
        engine->mDebugFlags |= GEngine::kDebugFlag_MissingFileFallback;
        auto* files = new FileManagerList;
        source = new InputSource;
        files->Add(source);
        engine->SetFileSystem(files);
    }
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = TheWorld();
    world.source->scene.assign(data, data + size);
    FatalCapture capture;
    auto* scene = new Scene("fuzz");
    try {
        scene->Lock();
    } catch (const FatalErrorThrown&) {
    }
    delete scene;
    // Textures loaded for this input are not kept for the next.
    world.engine->mTextures.DeleteAll();
    return 0;
}
