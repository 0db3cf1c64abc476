// A BMP as the program reads it: a bitmap surface loaded by name, and the same file as a texture.

#include "engine/BitmapSurface.h"
#include "engine/Texture.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine& engine = FuzzEngine::Get();
    engine.Serve("fuzz.bmp", data, size);
    RunReader([] {
        BitmapSurface surface;
        surface.Load("fuzz");
    });
    Texture texture("fuzz");
    RunReader([&] { texture.Load(); });
    return 0;
}
