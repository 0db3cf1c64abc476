// The preferences file as the program reads it: the adapter lines first, then the whole file,
// with the console and the game's button names attached.

#include <memory>

#include "engine/SystemInfo.h"
#include "fuzz/FuzzSupport.h"
#include "game/Console.h"
#include "game/NameTable.h"
#include "game/Preferences.h"

namespace {

struct Attached {
    KeyNameTable keys;
    ButtonNameTable buttons;
    Console console{WindowRect{0, 400, 800, 600}, &keys};

    Attached() { SetFixedCpuClock(300); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine::Get();
    static Attached* attached = new Attached;
    const std::string path = WriteInputFile("fuzz.cfg", data, size);
    Preferences prefs;
    prefs.Attach(&attached->console, &attached->buttons);
    RunReader([&] {
        prefs.Read(path.c_str(), 1);
        prefs.Read(path.c_str(), 0);
    });
    prefs.Attach(nullptr, nullptr);
    return 0;
}
