/*
 * Carries out the console commands that act on the application, the running game, the renderer and
 * the sound devices. Each handler gets the argument text, checks that the objects it needs exist,
 * and then acts through the engine globals, the game application, the client or the server. The
 * answer 0 is for arguments the handler does not accept; a refusal because no game runs is printed
 * and still answers 1. State kept between commands is small: the loaded point file, a screenshot
 * counter and a counter of started sounds. Commands that take pictures hide the console first and
 * bring it back afterwards.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "engine/TextUtils.h"
#include "engine/UIEvent.h"
#include "engine/Vector3.h"
#include "game/Console.h"
#include "game/WorldTrace.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/LogWindow.h"
#include "engine/MathUtils.h"
#include "game/NameTable.h"
#include "game/tables/SoundDataTables.h"
#include "objects/ClassInfo.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/Server.h"
#include "objects/SoundProperty.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "world/LightmapBuilder.h"
#include "world/Scene.h"

// Commands that drive the application, the running game and the devices.

namespace {

// Shared by the general refusal and by the dialog command, so both tell the user the same thing.
constexpr const char* kNeedsSimulation = "Simulation must be running first";
constexpr int kTextureMode_Wire = 1;
constexpr int kTextureMode_Flat = 3;
constexpr int kTextureMode_Lightmaps = 4;
// A build is reported as lasting at least a second.
constexpr uint32_t kMinBuildMs = 1000;
// Points past this number in a file are left unread.
constexpr int kMaxPointFilePoints = 1024;
constexpr uint32_t kPointColour = 0xFFFF0000;
// Well above the seven words an effect needs, so a line with too many words is counted as such and
// refused instead of being cut to seven and accepted.
constexpr int kMaxEffectWords = 100;
// The effect name, three numbers for the position and three for the direction.
constexpr int kEffectWords = 7;
// One class name and up to 100 parameters; the origin added by the spawn command comes on top of
// these.
constexpr int kMaxSpawnWords = 101;
// The network message that carries an entity command to the server.
constexpr uint32_t kMessage_EntityCommand = 6;

// One switch of the engine's debug flags: the word typed, the text shown in the listing, and the
// bit that is flipped. Each row needs a bit of its own, or two words would switch the same thing.
struct DebugFlag {
    const char* name;
    const char* description;
    uint32_t bit;
};

// The listing prints the rows in this order, which need not follow the bits.
constexpr DebugFlag kDebugFlags[] = {
    {"resources", "show resource loading/unloading", 1},
    {"lockcounts", "report lock counts when exiting", 4},
    {"vnormals", "show skin vertex normals", 64},
    {"fnormals", "show skin face normals", 128},
    {"bones", "show bones instead of skin", 256},
    {"noaniminterp", "disable skeletal animation interpolation", 512},
    {"nofilter", "disable texture bilinear filtering", 1024},
    {"vcolors", "show skin vertex colors", 2048},
    {"boxhier", "show boundary box hierarchy", 16},
    {"portals", "show portals", 32},
};

// One vertex of the debug-line overlay: x, y, z, an unused word, the colour, and padding.
struct PointVertex {
    float x, y, z;
    float unused;
    uint32_t colour;
    uint32_t pad[3];
};
// The coordinates take 12 bytes, the spare word and the colour 4 each and the padding 12, which
// makes 32. The build stops if a changed field alters the size of the vertices handed to the
// engine.
static_assert(sizeof(PointVertex) == 32);

// The points of the last point file; the engine's overlay is a copy of them.
std::vector<PointVertex> gPointFile;

// True when the text begins with the prefix, compared without regard to case.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    // The length is checked before the copy, since building a string of n characters from a
    // shorter text would read past its end. Only the prefix counts: "stopall" begins with "stop".
    size_t n = std::strlen(prefix);
    return std::strlen(text) >= n && StrEqualNoCase(std::string(text, n).c_str(), prefix);
}

// Posts an application event; a map name travels as an owned text with its terminator.
void PostAppEvent(int code, const char* text)
{
    // Without an application or a registry the event is dropped without a message, and the calling
    // command still reports success.
    GEngine* app = EngineGlobals::mApplication;
    ObjectRegistry* registry = EngineGlobals::mObjectRegistry;
    if (!app || !registry)
        return;
    void* data = nullptr;
    int size = 0;
    if (text) {
        // The terminator is counted, so the map name "m01" travels as 4 bytes. An empty text still
        // sends one byte; only a null text makes an event without data.
        size = static_cast<int>(std::strlen(text)) + 1;
        data = UIEvent::CopyData(text, size);
    }
    registry->PostMessage(new UIEvent(*app, code, data, size, text ? 1 : 0));
}

void SetTextureMode(int mode)
{
    if (GEngine* engine = EngineGlobals::mApplication)
        engine->SetTextureMode(mode);
}

// The words of the text split at blanks, commas and tabs, at most `limit` of them.
std::vector<std::string> SplitWords(const char* text, int limit)
{
    std::vector<std::string> words;
    const char* separators = " ,\t";
    // Leading separators are skipped before each word, so "a, b" gives "a" and "b" with no empty
    // word between them. Separators at the end leave a length of 0, which adds nothing, and the
    // loop then stops at the terminator. Words past the limit are dropped silently.
    while (*text && static_cast<int>(words.size()) < limit) {
        text += std::strspn(text, separators);
        size_t length = std::strcspn(text, separators);
        if (length)
            words.emplace_back(text, length);
        text += length;
    }
    return words;
}

// Prints the refusal of a command that needs a running game; true when it refused.
bool RefuseWithoutGame(Console* console, const char* noServerText)
{
    // The client is tested first, so without a game the user sees the general message and not the
    // one about the server. A null noServerText marks a command that needs only a client.
    if (!GetClient()) {
        console->Printf("%s", kNeedsSimulation);
        return true;
    }
    if (noServerText && !GetServer()) {
        console->Printf("%s", noServerText);
        return true;
    }
    return false;
}

// The "origin=" parameter of an entity spawned at the local player's character: its member "Pos",
// or the world's origin without a character.
std::string LocalPlayerOrigin()
{
    // The position is read as text, must yield three numbers, and is written again with two
    // decimals: "1.5 2 3" becomes "origin=1.50 2.00 3.00". The tests run from left to right, so
    // the text buffer is parsed only after the property was found and filled.
    Client* client = GetClient();
    GameEntity* player = client ? client->GetLocalObject() : nullptr;
    char text[128];
    float x, y, z;
    if (!player || !ClassInfo::GetPropertyText(player->GetClassInfo(), player, "Pos", text, sizeof text) ||
        std::sscanf(text, "%f %f %f", &x, &y, &z) != 3)
        return "origin=0 0 0";
    char origin[128];
    std::snprintf(origin, sizeof origin, "origin=%.2f %.2f %.2f", x, y, z);
    return origin;
}

// The "User Interface" is the client's HUD, made once the local player's character exists.
bool UserInterfaceStarted()
{
    const Client* client = GetClient();
    return client && client->GetHud();
}

// Hands the points to the engine overlay; without an engine the call does nothing. A null pointer
// with a count of 0 stands for no lines.
void SetDebugLines(const PointVertex* points, int count)
{
    if (GEngine* engine = EngineGlobals::mApplication)
        engine->SetDebugLines(points, count, 1);
}

} // namespace

// The sign gives the new state and the rest names the button: "+fire" sets it to 1 and "-fire" to
// 0. Bound to the down and up sides of a key, the pair makes the button follow the key.
int Console::CmdButton(Console*, const char* args)
{
    if (args[0] != '+' && args[0] != '-')
        return 0;
    // With no client or no button names the arguments still count as accepted, so pressing a bound
    // key outside a game is not treated as a wrong command.
    if (!GetClient() || !gGameApp || !gGameApp->mButtonNames)
        return 1;
    int button = gGameApp->mButtonNames->FindCode(args + 1);
    if (button < 0)
        DebugTrace("'%s' does not map to a button", args + 1);
    else
        GetClient()->SetButton(button, args[0] == '+' ? 1 : 0);
    return 1;
}

int Console::CmdStats(Console*, const char*)
{
    if (gGameApp)
        gGameApp->mStats = !gGameApp->mStats;
    return 1;
}

int Console::CmdQuit(Console*, const char*)
{
    if (gGameApp)
        gGameApp->Quit();
    return 1;
}

int Console::CmdStart(Console*, const char* args)
{
    // Both a mode and a map are needed, so a line without a blank is refused before anything is
    // posted.
    const char* blank = std::strchr(args, ' ');
    if (!blank)
        return 0;
    std::string mode(args, blank - args);
    if (!StrEqualNoCase(mode.c_str(), "single"))
        return 0;
    // Further blanks between the mode and the map are skipped, so "single   m01" posts "m01"
    // without leading spaces.
    const char* map = blank;
    while (IsSpaceChar(*map))
        ++map;
    PostAppEvent(GameApp::kAppEvent_StartMap, map);
    return 1;
}

// The whole argument text is the map name. It posts the same event as "start single" and also
// serves the short word "+".
int Console::CmdSingle(Console*, const char* args)
{
    PostAppEvent(GameApp::kAppEvent_StartMap, args);
    return 1;
}

int Console::CmdStop(Console*, const char*)
{
    PostAppEvent(GameApp::kAppEvent_MissionEnd, nullptr);
    return 1;
}

int Console::CmdClearCon(Console* console, const char*)
{
    console->ClearLines();
    return 1;
}

int Console::CmdClearLog(Console*, const char*)
{
    if (gGameApp && gGameApp->mLogWindow)
        gGameApp->mLogWindow->ClearLogFile();
    return 1;
}

int Console::CmdLogger(Console*, const char* args)
{
    if (StrEqualNoCase(args, "off")) {
        if (gGameApp && gGameApp->mLogWindow)
            gGameApp->mLogWindow->Disable();
        return 1;
    }
    return StrEqualNoCase(args, "on") ? 1 : 0;
}

int Console::CmdLogMsg(Console*, const char* args)
{
    // The text goes in as an argument and not as the format, so a percent sign in the message is
    // printed as it stands.
    DebugTrace("%s", args);
    return 1;
}

int Console::CmdFlat(Console*, const char*)
{
    SetTextureMode(kTextureMode_Flat);
    return 1;
}

int Console::CmdLightmaps(Console*, const char*)
{
    SetTextureMode(kTextureMode_Lightmaps);
    return 1;
}

int Console::CmdWire(Console*, const char*)
{
    SetTextureMode(kTextureMode_Wire);
    return 1;
}

int Console::CmdBuildLightmaps(Console* console, const char* args)
{
    GEngine* engine = EngineGlobals::mApplication;
    // The scene is looked up only when the application holds a scene and there is an engine; a
    // scene that is found must also be loaded before it can be lit.
    Scene* scene = gGameApp && gGameApp->mScene && engine ? engine->GetScene(gGameApp->mScene) : nullptr;
    if (!scene || !scene->IsLoaded()) {
        console->Printf("Scene not loaded");
        return 1;
    }
    // One leading dash is dropped, so "fast" and "-fast" mean the same. Only the first four
    // letters are compared after that.
    if (*args == '-')
        ++args;
    const bool fast = StrEqualNoCaseN(args, "fast", 4) != 0;
    WindowBuildHost host;
    auto* builder = new LightmapBuilder(&host);
    const uint32_t started = GetClock().GetTickCount();
    if (builder->CreateLightmaps(scene, fast ? 0 : 1)) {
        // The subtraction is unsigned, so it stays right when the tick counter wraps during the
        // build. With the lower limit, 350 ms is reported as 1 second, and 12700 ms as 12.
        const uint32_t elapsed = std::max<uint32_t>(kMinBuildMs, GetClock().GetTickCount() - started);
        console->Printf("Lightmaps built successfully%s.  %d seconds", fast ? " (fast mode)" : "",
                        int(elapsed / 1000));
        // Switches the view to lightmaps so that the new result is shown at once.
        SetTextureMode(kTextureMode_Lightmaps);
    } else {
        console->Printf("Lightmap generation cancelled");
    }
    // The builder was given a pointer to the host, which is a local object, so it is deleted here
    // while the host still exists.
    delete builder;
    return 1;
}

int Console::CmdEntity(Console* console, const char* args)
{
    // Missing arguments are refused before the game is looked at, so an empty command answers 0
    // whether or not a game runs.
    if (!*args)
        return 0;
    if (RefuseWithoutGame(console, nullptr))
        return 1;
    // The text goes out unparsed, and its length includes the terminator so that it arrives as a
    // complete C string.
    GetClient()->Send(kMessage_EntityCommand, args, static_cast<uint32_t>(std::strlen(args)) + 1, nullptr, 0, 1);
    return 1;
}

int Console::CmdListEntities(Console* console, const char*)
{
    if (RefuseWithoutGame(console, "This command must be run from the server (client entities are unnamed)"))
        return 1;
    Server* server = GetServer();
    console->Printf("Server entities:");
    int total = 0;
    // Slots of the list can be empty. They are passed over and not counted, so the total can be
    // lower than the size of the list.
    for (int i = 0; i < server->mAllEntities.GetCount(); ++i) {
        EntityRecord* record = server->mAllEntities.GetAt(i);
        if (!record)
            continue;
        // A record can stand without an entity object; it is still listed and counted, with an
        // empty class name.
        GameEntity* entity = record->mEntity;
        console->Printf("  %s: '%s'", entity ? entity->GetClassName() : "", record->mName);
        ++total;
    }
    console->Printf("%d entities total", total);
    return 1;
}

int Console::CmdDebugFlag(Console* console, const char* args)
{
    for (const DebugFlag& flag : kDebugFlags) {
        if (*args && StrEqualNoCase(args, flag.name)) {
            // The bit is flipped, not set, so the same command typed twice restores the old state:
            // with flags 4, "portals" gives 36 and then 4 again.
            if (GEngine* engine = EngineGlobals::mApplication)
                engine->mDebugFlags ^= flag.bit;
            return 1;
        }
    }
    // Reached for an unknown word and for no word alike. The listing already serves as the help,
    // so the command answers 1.
    console->Printf("Invalid debug flag.  Valid debug flags are:");
    for (const DebugFlag& flag : kDebugFlags)
        console->Printf("  %s -- %s", flag.name, flag.description);
    return 1;
}

int Console::CmdSetTimeDiv(Console*, const char* args)
{
    // Text that is not a number converts to 0, just like a typed zero. In both cases the divisor
    // in use stays as it was.
    float divisor = static_cast<float>(std::atof(args));
    if (divisor != 0.0f && gGameApp)
        gGameApp->mTimeDivisor = divisor;
    return 1;
}

int Console::CmdPointFile(Console* console, const char* args)
{
    if (!*args) {
        // No file name means clearing: the stored points go and the overlay is told to show none.
        gPointFile.clear();
        SetDebugLines(nullptr, 0);
        return 1;
    }
    // The file is opened before the stored points are touched, so a wrong name leaves the lines of
    // the previous file on screen.
    std::FILE* file = PlatformOpenFile(args, "r");
    if (!file) {
        console->Printf("Cannot open %s", args);
        return 1;
    }
    std::vector<PointVertex> points;
    float a, b, c;
    // The limit is tested before the read, and reading ends at the first group that does not give
    // three numbers. The second and third numbers change places: a line "1 2 3" becomes x 1, y 3,
    // z 2.
    while (static_cast<int>(points.size()) < kMaxPointFilePoints && std::fscanf(file, "%f %f %f", &a, &b, &c) == 3)
        points.push_back(PointVertex{a, c, b, 0.0f, kPointColour, {}});
    std::fclose(file);
    gPointFile = std::move(points);
    // The pointer is taken after the move, from the vector that now owns the points. A file
    // without a readable point gives a count of 0.
    SetDebugLines(gPointFile.data(), static_cast<int>(gPointFile.size()));
    return 1;
}

int Console::CmdBackColor(Console*, const char*)
{
    DebugTrace("IMPLEMENT");
    return 0;
}

int Console::CmdSpawn(Console* console, const char* args)
{
    if (RefuseWithoutGame(console, "Entities can only be spawned at the server."))
        return 1;
    // Commas separate words just as blanks do, so a parameter value cannot contain either.
    std::vector<std::string> words = SplitWords(args, kMaxSpawnWords);
    if (words.empty()) {
        console->Printf("Must specify classname");
        return 1;
    }
    bool named = false;
    // Starts at 1 because word 0 is the class name. The parameter may stand anywhere among the
    // others and in any case, as in "TargetName=door1".
    for (size_t i = 1; i < words.size(); ++i)
        named = named || StartsWithNoCase(words[i].c_str(), "targetname=");
    if (!named) {
        console->Printf("Must specify targetname");
        return 1;
    }
    // A typo at the console must not end the mission as a map's broken parameters do.
    std::vector<const char*> params;
    // The parameters are checked one by one before the entity is created, so a single bad one
    // refuses the whole command and leaves nothing half made. The pointers refer to the strings in
    // words, which must not change until CreateEntity returns.
    for (size_t i = 1; i < words.size(); ++i) {
        if (!IsEntityParamText(words[i].c_str())) {
            console->Printf(kInvalidEntityParamsText, "CreateEntity");
            return 1;
        }
        params.push_back(words[i].c_str());
    }
    // Kept in a local string because params holds only a pointer to its text. It goes in last,
    // after the typed parameters.
    std::string origin = LocalPlayerOrigin();
    params.push_back(origin.c_str());
    CreateEntity(words[0].c_str(), params.data(), static_cast<int>(params.size()));
    return 1;
}

int Console::CmdEffect(Console* console, const char* args)
{
    if (RefuseWithoutGame(console, "Effects can only be created at the server."))
        return 1;
    std::vector<std::string> words = SplitWords(args, kMaxEffectWords);
    // The count must match exactly; a missing or an extra word makes the command answer 0.
    if (static_cast<int>(words.size()) != kEffectWords)
        return 0;
    float numbers[6];
    // Word 0 is the name, so number i comes from word i + 1. In "spark 1 2 3 0 1 0" the position
    // is 1 2 3 and the direction 0 1 0; a word that is not a number counts as 0.
    for (int i = 0; i < 6; ++i)
        numbers[i] = static_cast<float>(std::atof(words[i + 1].c_str()));
    Vector3 position;
    Vector3 direction;
    position.Set(numbers[0], numbers[1], numbers[2]);
    direction.Set(numbers[3], numbers[4], numbers[5]);
    SendEffect(words[0].c_str(), &position, &direction, nullptr);
    return 1;
}

int Console::CmdAI(Console* console, const char* args)
{
    if (RefuseWithoutGame(console, nullptr))
        return 1;
    if (!UserInterfaceStarted()) {
        console->Printf("User Interface must be started first.");
        return 1;
    }
    // Finding one entity of the class is enough: the command creates a single AI entity and
    // refuses to add a second.
    EntityIterator entities;
    if (entities.NextOfClass("AI_Entity")) {
        console->Printf("AI Entity already created.");
        return 1;
    }
    // The navigation file bears the name of the current map, so map "m01" looks for "m01.ccm".
    std::string navigation = std::string(gGameApp ? gGameApp->mMapName.Text() : "") + ".ccm";
    FileManagerList* files = EngineGlobals::mFileManagers;
    // The file is required unless the argument is "build". Having no file managers counts as not
    // finding it.
    if ((!files || !files->Exists(navigation.c_str(), nullptr, 0)) && !StrEqualNoCase(args, "build")) {
        console->Printf("%s not found -- use 'ai build' to build.", navigation.c_str());
        return 1;
    }
    CreateEntityArgs("AI_Entity", "targetname=AI", nullptr);
    return 1;
}

int Console::CmdPause(Console*, const char*)
{
    // Pauses are counted, so this one is added only when the count is 0. Typing the command twice
    // does not stack a second pause.
    if (gGameApp && gGameApp->mGamePauseCount == 0)
        gGameApp->Pause();
    return 1;
}

int Console::CmdResume(Console*, const char*)
{
    // Undoes every pause in the count, not just the one made from the console. The loop relies on
    // Resume lowering the count each time.
    while (gGameApp && gGameApp->mGamePauseCount > 0)
        gGameApp->Resume();
    return 1;
}

int Console::CmdTexStats(Console*, const char*) { return 1; }

int Console::CmdMemStats(Console*, const char*)
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return 1;
    struct Kind {
        const char* format;
        const ResourceManager* manager;
    };
    // Each format belongs to the manager beside it and must hold exactly one %d, because it is
    // passed straight to the trace call.
    const Kind kinds[] = {
        {"  Sprites (2D): %dK", &engine->mSprites},   {"  Textures    : %dK", &engine->mTextures},
        {"  Skins         : %dK", &engine->mSkins},   {"  Skin res     : %dK", &engine->mSkinDefs},
        {"  Skeletons  : %dK", &engine->mSkeletons},  {"  Skel anims : %dK", &engine->mAnims},
        {"  Scenes      : %dK", &engine->mScenes},    {"  Sound res  : %dK", &engine->mSoundData},
        {"  Sounds      : %dK", &engine->mSounds},
    };
    DebugTrace("Loaded Resources:");
    uint32_t total = 0;
    // The total adds bytes and is divided only when printed, so it can exceed the sum of the rows:
    // two kinds of 1536 bytes each show as 1K, but the total shows 3K.
    for (const Kind& kind : kinds) {
        uint32_t bytes = kind.manager->GetMemoryUsage(nullptr);
        total += bytes;
        DebugTrace(kind.format, static_cast<int>(bytes / 1024));
    }
    DebugTrace("  Total res    : %dK", static_cast<int>(total / 1024));
    DebugTrace("Other memory (app, entities, misc.): %dK", 0);
    DebugTrace("TOTAL ESTIMATED SYSTEM MEMORY USAGE: %dK", static_cast<int>(total / 1024));
    return 1;
}

int Console::CmdScreenshot(Console* console, const char* args)
{
    // Lives as long as the program and starts at 0 in each run, so a new run begins again with
    // "trov0000.bmp" and writes over the numbering of the last one.
    static int counter = 0;
    constexpr int kScreenshotNumbers = 10000;
    constexpr int kScreenshotNameSize = 260;
    Client* client = GetClient();
    GEngine* engine = EngineGlobals::mApplication;
    if (!client || !engine)
        return 1;
    // Remembered so that the console stays out of the picture and is shown again only if it was
    // visible before.
    bool consoleShown = gGameApp && gGameApp->mConsole && gGameApp->mConsole->IsVisible();
    if (consoleShown)
        gGameApp->HideConsole();
    // The view is cleared and drawn afresh after the console is hidden; the sprite saved below
    // would otherwise still hold the earlier picture.
    engine->ClearViewport(0, 1, 1);
    client->RenderView();
    char name[kScreenshotNameSize];
    // A name cut to the buffer would be another file: one that does not fit is not written.
    bool fits = true;
    if (args && *args) {
        // snprintf returns the length the whole name needs, so a cut shows as a result of 260 or
        // more. A name of 259 characters still fits with its terminator.
        fits = std::snprintf(name, sizeof name, "%s", args) < static_cast<int>(sizeof name);
    } else {
        std::snprintf(name, sizeof name, "trov%04d.bmp", counter);
        // Moves on whether or not the save succeeds, and returns to 0 after 9999 so that the
        // number keeps its four digits.
        counter = (counter + 1) % kScreenshotNumbers;
    }
    // The length is tested first, so a cut name is not handed to SaveSprite. The failure message
    // then shows the full typed name in place of the cut one.
    if (fits && engine->SaveSprite(engine->mScreenSprite, name))
        DebugTrace("Saved screenshot %s.", name);
    else
        console->ReportCannotOpen(fits ? name : args);
    if (consoleShown)
        gGameApp->ShowConsole();
    return 1;
}

int Console::CmdWhereAmI(Console*, const char*)
{
    DebugTrace("You are in a maze of twisty passages, all alike (not in a valid region).");
    return 1;
}

int Console::CmdWhichSound(Console*, const char* args)
{
    if (!*args) {
        DebugTrace("Useage: whichsound <index>");
        return 1;
    }
    // Text that is not a number gives index 0, which is then looked up like a typed 0.
    int index = std::atoi(args);
    SoundDataTable* table = GetSoundTable();
    const SoundEntry* entry = table ? table->GetEntry(index) : nullptr;
    if (!entry)
        DebugTrace("Invalid sound index.");
    else
        DebugTrace("Index %d maps to %s", index, entry->name.Text());
    return 1;
}

namespace {

// The "sound" listing: every playing instance, muted (waiting for a buffer or out of range)
// or audible.
void ListSounds(Console* console, GEngine* engine)
{
    // Without a sound manager both headings are still printed, each with a total of 0.
    SoundManager* manager = engine ? engine->mSoundManager : nullptr;
    console->Printf("-------------------------------------");
    for (bool audible : {false, true}) {
        console->Printf(audible ? "Audible sounds:" : "Muted sounds:");
        int total = 0;
        for (int slot = 0; manager && slot < manager->GetPlayingSlots(); ++slot) {
            Sound* sound = manager->GetPlayingAt(slot);
            // A sound counts as audible when it holds a buffer. The comparison keeps the sounds
            // that fit the current pass, so each filled slot is listed in one of the two passes.
            if (!sound || (sound->GetBuffer() != nullptr) != audible)
                continue;
            ++total;
            const char* state = audible ? "audible" : "muted";
            // Only positional sounds have a meaningful distance and range, so the others get the
            // shorter row.
            if (sound->GetFlags() & Sound::kFlag_Positional) {
                float nearDistance = 0.0f;
                float farDistance = 0.0f;
                sound->GetRange(&nearDistance, &farDistance);
                console->Printf("    resource=%s, instance=%s, dist=%.2f, minrange=%.2f, maxrange=%.2f, state=%s",
                                sound->GetData()->GetName(), sound->GetName(),
                                sound->GetPosition().Distance(manager->GetListenerPosition()), nearDistance,
                                farDistance, state);
            } else {
                console->Printf("    resource=%s, instance=%s, audible=%s", sound->GetData()->GetName(),
                                sound->GetName(), state);
            }
        }
        console->Printf(audible ? "Total audible sounds: %d" : "Total muted sounds: %d", total);
    }
    console->Printf("-------------------------------------");
}

// Gives each sound started from the console a name of its own, which the user can then pass to
// "sound stop".
int gStartedSounds = 0;

} // namespace

// The subcommand is recognised by its beginning, in the order of the tests. Unknown words print
// the usage, and every path answers 1.
int Console::CmdSound(Console* console, const char* args)
{
    GEngine* engine = EngineGlobals::mApplication;
    SoundManager* manager = engine ? engine->mSoundManager : nullptr;
    if (!*args) {
        ListSounds(console, engine);
    } else if (StartsWithNoCase(args, "enable")) {
        // The message appears only when the state really changes; enabling a manager that is
        // already enabled prints nothing.
        if (manager && !manager->IsEnabled()) {
            manager->SetEnabled(1);
            console->Printf("Sound manager enabled");
        }
    } else if (StartsWithNoCase(args, "disable")) {
        if (manager && manager->IsEnabled()) {
            manager->SetEnabled(0);
            console->Printf("Sound manager disabled");
        }
    } else if (StartsWithNoCase(args, "stop")) {
        // Steps over the 4 letters of "stop" and the blanks after them. What remains, to the end
        // of the line, is the instance name.
        const char* name = args + 4;
        while (IsSpaceChar(*name))
            ++name;
        // The lookup runs only with an engine and a name; the tests below then tell apart a
        // missing name, the word "all", an unknown instance and a found one.
        Sound* sound = engine && *name ? static_cast<Sound*>(engine->mSounds.FindByName(name)) : nullptr;
        if (!*name)
            console->Printf("Usage: sound stop <instance name>|all");
        else if (StrEqualNoCase(name, "all") && engine)
            engine->StopAllSounds();
        else if (!sound)
            console->Printf("Sound instance '%s' not found", name);
        else
            sound->Stop(0);
    } else if (StartsWithNoCase(args, "start")) {
        const char* name = args + 5;
        while (IsSpaceChar(*name))
            ++name;
        // The resource name ends at the first blank or tab, so in "start wind.wav loop" the name
        // is "wind.wav" and the rest is "loop".
        std::string resource(name, std::strcspn(name, " \t"));
        const char* rest = name + resource.size();
        while (IsSpaceChar(*rest))
            ++rest;
        FileManagerList* files = EngineGlobals::mFileManagers;
        if (resource.empty()) {
            console->Printf("Usage: sound start <resource name> [loop]");
        } else if (!files || !files->Exists(resource.c_str(), nullptr, 0) || !engine) {
            console->Printf("Sound resource '%s' not found (be sure to include the extension)", resource.c_str());
        } else {
            // The fixed text has 13 characters and an int needs at most 11 more, so 32 bytes hold
            // the name and its terminator.
            char instance[32];
            std::snprintf(instance, sizeof instance, "StartCmdSound%d", gStartedSounds++);
            // The resource is loaded first, and the playing instance is then made from it under
            // the new name. The file was checked above, so a mistyped name ends in a message
            // before anything is loaded.
            ResourceHandle sound = engine->LoadSound(engine->LoadSoundRes(resource.c_str(), 0), instance);
            engine->PlaySound(sound, StartsWithNoCase(rest, "loop") ? 1 : 0, nullptr);
            console->Printf("Sound started as instance %s", instance);
        }
    } else {
        console->Printf("Usage: sound [enable|disable|start|stop]");
    }
    return 1;
}

int Console::CmdPanorama(Console* console, const char* args)
{
    constexpr std::size_t kNameSize = 260;
    constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
    Client* client = GetClient();
    GEngine* engine = EngineGlobals::mApplication;
    if (!client || !engine || !engine->mCamera)
        return 1;
    // Missing arguments are treated as an empty text, so the searches below have a valid string.
    const char* text = args ? args : "";
    const char* blank = std::strchr(text, ' ');
    const std::string file = blank ? std::string(text, size_t(blank - text)) : std::string(text);
    // Used when the line gives only a file name: 10 degrees a step makes 36 pictures. With "hall
    // 90 30" the file is "hall", the field of view 90 and the step 30, which makes 12 pictures,
    // hall_0.bmp to hall_11.bmp.
    int fieldOfView = 60;
    int step = 10;
    if (blank) {
        fieldOfView = std::atoi(blank + 1);
        if (const char* next = std::strchr(blank + 1, ' '))
            step = std::atoi(next + 1);
    }
    if (fieldOfView < 30 || fieldOfView > 120) {
        DebugTrace("Field of view must be between 30 and 120");
        return 1;
    }
    // The lower limit also makes sure that the loop below ends, since a step of 0 would not turn
    // the camera. At 5 degrees a full turn takes 72 pictures.
    if (step < 5 || step > 90) {
        DebugTrace("Degrees must be between 5 and 90");
        return 1;
    }
    const bool consoleShown = gGameApp && gGameApp->mConsole && gGameApp->mConsole->IsVisible();
    if (consoleShown)
        gGameApp->HideConsole();
    Camera& camera = *engine->mCamera;
    // A full copy, because the loop changes both the projection and the placing of the camera. The
    // viewport is saved beside it for the same reason: the game must go on with the view it had.
    const Camera saved = camera;
    const WindowRect viewport = engine->mViewport;
    camera.SetProjection(saved.mNear, saved.mFar, float(fieldOfView) * kRadiansPerDegree);
    // The turn ends before 360, which would repeat the first picture. A step that does not divide
    // 360 is allowed: 50 gives 8 pictures, from 0 to 350 degrees.
    for (int yaw = 0, picture = 0; yaw < 360; yaw += step, ++picture) {
        // The eye comes from the saved copy, so each picture is taken from the same point and only
        // the angle changes.
        camera.PlaceEye(saved.mEye, float(yaw) * kRadiansPerDegree);
        engine->ClearViewport(0, 1, 1);
        client->RenderView();
        const std::string name = file + "_" + std::to_string(picture) + ".bmp";
        // A name longer than the buffer is not cut to another file's: it is not written.
        if (name.size() >= kNameSize || !engine->SaveSprite(engine->mScreenSprite, name.c_str())) {
            // The first failure ends the series. Leaving by break and not by return lets the lines
            // below restore the camera, the viewport and the console.
            DebugTrace("Error writing %s", name.c_str());
            console->ReportCannotOpen(name.c_str());
            break;
        }
        DebugTrace("Saved screenshot %s.", name.c_str());
    }
    camera = saved;
    engine->mViewport = viewport;
    if (consoleShown)
        gGameApp->ShowConsole();
    return 1;
}

int Console::CmdDialog(Console* console, const char* args)
{
    // Only the server is tested here, since a dialog is played from that side.
    if (!GetServer()) {
        console->Printf("%s", kNeedsSimulation);
        return 1;
    }
    std::vector<std::string> words = SplitWords(args, 4);
    // Noun, verb and case are required, and fewer words answer 0. The talker is optional, and
    // words after the fourth are dropped by the limit above.
    if (words.size() < 3)
        return 0;
    // The fourth word is looked up by name among entities of class "Char". Without it, PlayDialog
    // gets null for the talker.
    GameEntity* talker = words.size() > 3 ? FindEntity("Char", words[3].c_str()) : nullptr;
    PlayDialog(words[0].c_str(), words[1].c_str(), words[2].c_str(), talker, nullptr);
    return 1;
}

int Console::CmdDetail(Console* console, const char* args)
{
    // The level can change only between games, so the preference is left alone while a server
    // exists.
    if (GetServer()) {
        console->Printf("Simulation already running; can't change detail");
        return 1;
    }
    // The value is forced into 0 to 2: "7" gives 2 and "-1" gives 0. Text that is not a number
    // also gives 0.
    int detail = std::atoi(args);
    if (gGameApp)
        gGameApp->mPreferences.mDetail = detail < 0 ? 0 : detail > 2 ? 2 : detail;
    return 1;
}

namespace {
// The character classes whose skins must share animations and attachments, in checking order.
const char* const kSkinClassPrefixes[] = {"bg1", "bg2", "bg3", "bf1", "bf2", "mh1",
                                          "mh2", "fh1", "fh2", "prh", "kid", "trv"};

// 0 when the definitions of the two names match; both empty also match.
int CompareSkinNames(GEngine* engine, const String& a, const String& b)
{
    // One empty name is enough to count as a match, so an entry without a texture is not reported
    // and nothing is loaded for it.
    if (a.IsEmpty() || b.IsEmpty())
        return 0;
    // The comparison answers non-zero for equal definitions. It is turned round here so that the
    // results can be added up as a number of errors.
    return engine->CompareSkinRes(engine->LoadSkinRes(a.Text(), 0), engine->LoadSkinRes(b.Text(), 0)) ? 0 : 1;
}
}

int Console::CmdCheckSkins(Console*, const char*)
{
    GEngine* engine = EngineGlobals::mApplication;
    SkinDataTable* skins = GetSkinTable();
    int errors = 0;
    for (const char* prefix : kSkinClassPrefixes) {
        // The first entry of a class serves as the reference, and later ones are compared with it
        // and not with each other. A class with a single entry therefore cannot produce an error.
        const SkinEntry* first = nullptr;
        const int prefixLength = static_cast<int>(std::strlen(prefix));
        for (int i = 0; skins && engine && i < skins->Count(); ++i) {
            const SkinEntry* entry = skins->GetEntry(i);
            // Only the letters of the prefix are compared, without regard to case, so entries with
            // a longer name belong to the class as well.
            if (!StrEqualNoCaseN(entry->name.Text(), prefix, prefixLength))
                continue;
            if (!first) {
                first = entry;
                continue;
            }
            // The two textures are checked separately, so one entry can add up to 2 errors.
            errors += CompareSkinNames(engine, first->firstTexture, entry->firstTexture);
            errors += CompareSkinNames(engine, first->secondTexture, entry->secondTexture);
        }
    }
    if (errors == 0)
        DebugTrace("No errors found");
    else
        DebugTrace("Errors reported to %s", "debug trace");
    return 1;
}

int Console::CmdDumpObjects(Console*, const char* args)
{
    // A file name is required; without one nothing is dumped and the answer is 0.
    if (!*args)
        return 0;
    if (EngineGlobals::mApplication)
        EngineGlobals::mApplication->DumpResources(args);
    return 1;
}

int Console::CmdTestTrace(Console*, const char*)
{
    constexpr int kRays = 500000;
    constexpr uint32_t kMask = 0x31008C;
    // A fixed seed gives the same sequence of rays for each run, so the times of two runs can be
    // compared.
    SeedRandom(0);
    const uint32_t started = GetClock().GetTickCount();
    // x, y and z drawn in that order (arguments of one call are evaluated in no fixed order).
    auto randomPoint = [] {
        Vector3 p;
        p.x = float(RandomInt(-500, 499));
        p.y = float(RandomInt(-500, 499));
        p.z = float(RandomInt(-500, 499));
        return p;
    };
    for (int i = 0; i < kRays; ++i) {
        // The two ends are drawn in separate statements, which fixes their order and keeps the
        // sequence repeatable.
        const Vector3 a = randomPoint();
        const Vector3 b = randomPoint();
        // The result is not used; only the time taken counts.
        WorldTrace(a, b, nullptr, kMask, 0);
    }
    const int elapsed = int(GetClock().GetTickCount() - started);
    // The rate divides by the elapsed time, so it is left out when the clock shows 0 ms. At 2000
    // ms the line reports 0.004 ms a ray and 250000 rays a second.
    if (elapsed > 0)
        DebugTrace("%d rays traced in %d ms (%f ms/ray, %d rays/sec)", kRays, elapsed,
                   double(elapsed) / kRays, int(int64_t(kRays) * 1000 / elapsed));
    else
        DebugTrace("%d rays traced in %d ms (%f ms/ray)", kRays, elapsed, double(elapsed) / kRays);
    return 1;
}
