// A scene as the engine loads it by name (its lightmap section copied to the paging file), then
// every polygon's lightmap paged in as the world draw pages them.

#include "engine/GEngine.h"
#include "fuzz/FuzzSupport.h"
#include "world/Lightmap.h"
#include "world/Scene.h"
#include "world/Solid.h"

namespace {

void PageEveryLightmap(Scene& scene)
{
    for (int s = 0; s < scene.GetSolidCount(); ++s) {
        Solid* solid = scene.GetSolid(s);
        for (uint32_t p = 0; p < solid->GetPolygonCount(); ++p)
            GetPolygonLightmap(solid->GetPolygon(p), scene.GetWorldSolid());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine& engine = FuzzEngine::Get();
    engine.Serve("fuzz.scn", data, size);
    auto* scene = new Scene("fuzz");
    RunReader([&] {
        scene->Lock();
        PageEveryLightmap(*scene);
    });
    delete scene;
    engine.Reset();
    return 0;
}
