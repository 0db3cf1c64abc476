/*
 * Ties each console word to the handler that carries it out and to a line of help, and finds a row
 * by its word. Apart from one local stub, the handlers are static members of Console, so a new
 * command needs a member declared in the class and a row in the table. A Console starts with this
 * table through GetConsoleCommands, and SetCommands can put another in its place, which is why the
 * search takes a table and falls back to this one. The rows are constant and live as long as the
 * program, so a pointer to one can be kept.
 */
#include <cstring>

#include "engine/TextUtils.h"
#include "game/Console.h"

namespace {

// Takes whatever arguments come and only answers that they were accepted. The words bound to it,
// such as "help" and "view", are thus known commands that do nothing of their own here.
int ReturnTrue(Console*, const char*) { return 1; }

// The search stops at the first match, so of two rows with the same name only the upper one can be
// reached. Several words may share a handler, as "ent" and "entity" do; it gets only the argument
// text and cannot tell which word was typed. No count is kept, so the null row must stay last.
const ConsoleCommand kCommands[] = {
    {"btn", &Console::CmdButton, "send a game button to the client"},
    {"stats", &Console::CmdStats, "toggles statistics on/off"},
    {"quit", &Console::CmdQuit, "quits program"},
    {"savecon", &Console::CmdSaveCon, "save console text to disk.  format: savecon <filename>"},
    {"start", &Console::CmdStart, "start a game.  format: startgame <single|host|join> <map>"},
    {"single", &Console::CmdSingle, "start a single player game.  format: single <map>"},
    {"+", &Console::CmdSingle, "start a single player game.  format: single <map>"},
    {"stop", &Console::CmdStop, "stop current game"},
    {"clearcon", &Console::CmdClearCon, "clear console text"},
    {"clearlog", &Console::CmdClearLog, "clear log file"},
    {"logger", &Console::CmdLogger, "enable/disable logging. format: logger on|off"},
    {"logmsg", &Console::CmdLogMsg, "log a message.  format: log <message>"},
    {"flat", &Console::CmdFlat, "flat shading"},
    {"lmaps", &Console::CmdLightmaps, "lightmap shading"},
    {"wire", &Console::CmdWire, "wireframe"},
    {"blmaps", &Console::CmdBuildLightmaps, "build lightmaps for current scene"},
    {"?", &ReturnTrue, "displays help"},
    {"help", &ReturnTrue, "displays help"},
    {"ent", &Console::CmdEntity, "send a command to all entities with the specified name"},
    {"entity", &Console::CmdEntity, "send a command to all entities with the specified name"},
    {"listents", &Console::CmdListEntities, "list all active entities"},
    {"debugflag", &Console::CmdDebugFlag, "toggle GEngine debug flag"},
    {"dflag", &Console::CmdDebugFlag, "toggle GEngine debug flag"},
    {"settimediv", &Console::CmdSetTimeDiv, "set time divisor"},
    {"mapkey", &Console::CmdMapKey, "map a key to a command string. format: mapkey <key> <commandstring>"},
    {"defmacro", &Console::CmdDefMacro, "define a console macro.format: defmacro <macroname> <commandstring>"},
    {"run", &Console::CmdRun, "run a console script"},
    {"genconscript", &Console::CmdGenConScript, "generate a console script based on current configuration"},
    {"set", &Console::CmdSet, "set the value of a console variable"},
    {"ptfile", &Console::CmdPointFile,
     "load a point file.  format: ptfile <filename>.  leave off filename to clear pointfile"},
    {"backcolor", &Console::CmdBackColor,
     "Set background color.  format backcolor <r g b>.  leave off color to disable clearing"},
    {"view", &ReturnTrue, "Set viewpoint.  format: view <0|1|2>, where 0=first, 1=third, 2=observer"},
    {"spawn", &Console::CmdSpawn, "Spawn an entity.  format: spawn <classname> <parms>"},
    {"effect", &Console::CmdEffect,
     "Spawn an effect.  format: effect <effectname> <pos.x> <pos.y> <pos.z> <dir.x> <dir.y> <dir.z>"},
    {"showconsole", &ReturnTrue, "Show the console."},
    {"ai", &Console::CmdAI, "Start the AI processor"},
    {"pause", &Console::CmdPause, "Pause the game"},
    {"resume", &Console::CmdResume, "Resume the game"},
    {"texstats", &Console::CmdTexStats, "Display texture statistics for current viewpoint"},
    {"memstats", &Console::CmdMemStats, "Display system memory usage statistics"},
    {"screenshot", &Console::CmdScreenshot, "Save a screenshot"},
    {"whereami", &Console::CmdWhereAmI, "Dump properties of current cell"},
    {"whichsound", &Console::CmdWhichSound, "Display sound name for specified index"},
    {"sound", &Console::CmdSound, "Execute sound manager command"},
    {"pan", &Console::CmdPanorama, "Generate a panorama.  Format: pan <filename> [fov [deg]]"},
    {"dialog", &Console::CmdDialog, "Play dialog.  Format: dialog <noun> <verb> <case> [talker]"},
    {"detail", &Console::CmdDetail, "Set game detail level (0-2)"},
    {"checkskins", &Console::CmdCheckSkins, "Check character skins for consistency.  Format: checkskins [class]"},
    {"dumpobjs", &Console::CmdDumpObjects, "Dump all loaded objects.  Format: dumpobjs <filename>"},
    {"testtrace", &Console::CmdTestTrace, "Test ray tracing performance."},
    {nullptr, nullptr, nullptr},
};

} // namespace

const ConsoleCommand* GetConsoleCommands() { return kCommands; }

const ConsoleCommand* FindConsoleCommand(const char* word, const ConsoleCommand* table)
{
    // The end is recognised by the null handler and is tested before the name is compared, so the
    // null name of the last row is not read. A row with a name but no handler would also end the
    // search and hide the rows below it.
    for (const ConsoleCommand* row = table ? table : kCommands; row->handler; ++row)
        if (StrEqualNoCase(row->name, word))
            return row;
    return nullptr;
}
