// A .gsm skin definition as the program loads it by name through the engine.

#include "engine/GEngine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine& engine = FuzzEngine::Get();
    engine.Serve("fuzz.gsm", data, size);
    RunReader([&] { engine.mEngine->GetSkinRes(engine.mEngine->LoadSkinRes("fuzz", 1)); });
    engine.Reset();
    return 0;
}
