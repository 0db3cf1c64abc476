#include <cstring>
#include <string>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/TextUtils.h"
#include "engine/UIEvent.h"
#include "game/Console.h"

// Commands that drive the application, the running game and the devices.

namespace {

constexpr int kAppEvent_MissionEnd = 1;
constexpr int kAppEvent_StartSingle = 4;

// Posts an application event; a map name travels as an owned text with its terminator.
void PostAppEvent(int code, const char* text)
{
    GEngine* app = EngineGlobals::mApplication;
    ObjectRegistry* registry = EngineGlobals::mObjectRegistry;
    if (!app || !registry)
        return;
    void* data = nullptr;
    int size = 0;
    if (text) {
        size = static_cast<int>(std::strlen(text)) + 1;
        data = UIEvent::CopyData(text, size);
    }
    registry->PostMessage(new UIEvent(*app, code, data, size, text ? 1 : 0));
}

} // namespace

int Console::CmdStart(Console*, const char* args)
{
    const char* blank = std::strchr(args, ' ');
    if (!blank)
        return 0;
    std::string mode(args, blank - args);
    if (!StrEqualNoCase(mode.c_str(), "single"))
        return 0;
    const char* map = blank;
    while (IsSpaceChar(*map))
        ++map;
    PostAppEvent(kAppEvent_StartSingle, map);
    return 1;
}

int Console::CmdSingle(Console*, const char* args)
{
    PostAppEvent(kAppEvent_StartSingle, args);
    return 1;
}

int Console::CmdStop(Console*, const char*)
{
    PostAppEvent(kAppEvent_MissionEnd, nullptr);
    return 1;
}

int Console::CmdClearCon(Console* console, const char*)
{
    console->ClearLines();
    return 1;
}

int Console::CmdBackColor(Console*, const char*) { return 0; }

#define TROV_GAME_COMMAND(name) \
    int Console::name(Console*, const char*) { return 1; }
TROV_GAME_COMMAND(CmdButton)
TROV_GAME_COMMAND(CmdStats)
TROV_GAME_COMMAND(CmdQuit)
TROV_GAME_COMMAND(CmdClearLog)
TROV_GAME_COMMAND(CmdLogger)
TROV_GAME_COMMAND(CmdLogMsg)
TROV_GAME_COMMAND(CmdFlat)
TROV_GAME_COMMAND(CmdLightmaps)
TROV_GAME_COMMAND(CmdWire)
TROV_GAME_COMMAND(CmdBuildLightmaps)
TROV_GAME_COMMAND(CmdEntity)
TROV_GAME_COMMAND(CmdListEntities)
TROV_GAME_COMMAND(CmdDebugFlag)
TROV_GAME_COMMAND(CmdSetTimeDiv)
TROV_GAME_COMMAND(CmdPointFile)
TROV_GAME_COMMAND(CmdSpawn)
TROV_GAME_COMMAND(CmdEffect)
TROV_GAME_COMMAND(CmdAI)
TROV_GAME_COMMAND(CmdPause)
TROV_GAME_COMMAND(CmdResume)
TROV_GAME_COMMAND(CmdTexStats)
TROV_GAME_COMMAND(CmdMemStats)
TROV_GAME_COMMAND(CmdScreenshot)
TROV_GAME_COMMAND(CmdWhereAmI)
TROV_GAME_COMMAND(CmdWhichSound)
TROV_GAME_COMMAND(CmdSound)
TROV_GAME_COMMAND(CmdPanorama)
TROV_GAME_COMMAND(CmdDialog)
TROV_GAME_COMMAND(CmdDetail)
TROV_GAME_COMMAND(CmdCheckSkins)
TROV_GAME_COMMAND(CmdDumpObjects)
TROV_GAME_COMMAND(CmdTestTrace)
#undef TROV_GAME_COMMAND
