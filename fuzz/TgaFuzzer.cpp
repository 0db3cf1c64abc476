// A TGA as the program reads it: a texture loaded by name.

#include "engine/Texture.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine& engine = FuzzEngine::Get();
    engine.Serve("fuzz.tga", data, size);
    Texture texture("fuzz");
    RunReader([&] { texture.Load(); });
    return 0;
}
