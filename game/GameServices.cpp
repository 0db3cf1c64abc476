/*
 * Gives game and entity code free functions for the running game's services, so that callers need
 * not hold the application, server, client or AI themselves. A call finds its target through
 * gGameApp, GetServer, GetClient or a hook installed by a setter, and forwards to it. When the
 * target is absent, queries answer a neutral value such as null, 0, an empty string or the
 * caller's default, and requests are dropped. The hooks are file-wide pointers that stay installed
 * until their setter is called again.
 */
#include "game/GameServices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "platform/Display.h"
#include "entities/DialogPlayer.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "entities/SoundSender.h"
#include "game/Console.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/WorldTrace.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/DialogDataTable.h"
#include "game/tables/GameEvents.h"
#include "game/tables/MapDataTable.h"
#include "game/tables/OfficerDataTable.h"
#include "game/tables/PresentationDataTables.h"
#include "game/tables/ScriptDataTable.h"
#include "game/tables/SoundDataTables.h"
#include "game/tables/StringDataTable.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/ClassInfo.h"
#include "objects/Client.h"
#include "objects/Server.h"
#include "world/Solid.h"
#include "world/WorldSolid.h"

namespace {
StringTableSource gStrings = nullptr;
StringTableSource gConfig = nullptr;

// The source is a function that is asked again on each lookup, so no table pointer is kept here
// that could outlive its table.
StringDataTable* Table(StringTableSource source) { return source ? source() : nullptr; }
}

void SetStringTableSources(StringTableSource strings, StringTableSource config)
{
    gStrings = strings;
    gConfig = config;
}

const char* GetString(const char* key)
{
    // Without a table the answer is an empty string rather than null, so the result can go
    // straight into text code.
    StringDataTable* table = Table(gStrings);
    return table ? table->Get(key) : "";
}

bool HasString(const char* key)
{
    StringDataTable* table = Table(gStrings);
    // Index 0 stands for "not found", and it is also what remains when there is no table.
    int index = 0;
    if (table)
        table->Get(key, &index);
    return index != 0;
}

int GetConfigInt(const char* key, int defaultValue)
{
    // The default serves two cases: here it is returned when no table can be had, and otherwise it
    // is handed on to the table's own lookup.
    StringDataTable* table = Table(gConfig);
    return table ? table->GetConfigInt(key, defaultValue) : defaultValue;
}

float GetConfigFloat(const char* key, float defaultValue)
{
    StringDataTable* table = Table(gConfig);
    return table ? table->GetConfigFloat(key, defaultValue) : defaultValue;
}

// The world geometry of subsystem 4 is not in the build yet: no loaded world, no contact.
namespace {

// The running game's loaded world solid, null without one.
WorldSolid* LoadedWorld()
{
    // Both the application and its scene handle must exist before the scene's world is asked for;
    // the world queries below rely on this one check and treat null as empty space.
    return gGameApp && gGameApp->mScene ? gGameApp->GetSceneWorld(gGameApp->mScene) : nullptr;
}

} // namespace

int WorldCollide(const Vector3& centre, float radius, float* sqDist, Vector3* point)
{
    WorldSolid* world = LoadedWorld();
    return world ? world->SphereTest(centre, radius, sqDist, point) : 0;
}

int WorldCollideSweep(const Vector3& centre, float radius, float up, float down, float* sqDist,
                      Vector3* point)
{
    WorldSolid* world = LoadedWorld();
    return world ? world->CylinderTest(centre, radius, up, down, sqDist, point) : 0;
}

bool TraceWorldGeometry(const Vector3& start, const Vector3& end, uint32_t contentMask,
                        TraceResult& result)
{
    WorldSolid* world = LoadedWorld();
    if (!world)
        return false;
    SolidHit hit;
    world->TraceLine(hit, start, end, kTraceNoHit, contentMask);
    // The caller's result comes in holding the nearest hit so far, so mDistance must be set
    // beforehand. With 100 in it, a world hit at 100 or more leaves the result untouched and
    // answers false, while one at 81 replaces it.
    if (hit.sqDist >= result.mDistance)
        return false;
    result.FromWorldHit(hit);
    return true;
}

bool GetSceneNodeBounds(int cell, Vector3* min, Vector3* max)
{
    // On false, *min and *max keep what the caller had in them, so the answer must be tested
    // before they are used.
    const PolygonTreeNode* tree = LoadedWorld() ? gGameApp->GetSceneCellTree(gGameApp->mScene, cell) : nullptr;
    if (!tree)
        return false;
    *min = tree->mBox.min;
    *max = tree->mBox.max;
    return true;
}

void FindPortalsAt(const Vector3& point, uint32_t* first, uint32_t* second)
{
    *first = 0;
    *second = 0;
    // Both outputs were zeroed first, so a caller without a loaded world reads 0 for the two
    // portals instead of stale numbers.
    if (WorldSolid* world = LoadedWorld())
        world->FindPortalAt(point, first, second);
}

void ChangePortalOpenCount(uint32_t portal, int delta)
{
    // Just the sign of delta counts: 1 and 3 both pass 1, while 0 and -2 both pass 0. A caller
    // that wants several steps has to call several times.
    if (LoadedWorld())
        gGameApp->AddPortalOpenCount(gGameApp->mScene, portal, delta > 0 ? 1 : 0);
}

void ClaimDoorPortal(uint32_t portal)
{
    WorldSolid* world = LoadedWorld();
    Portal* p = world ? world->GetPortal(portal) : nullptr;
    // The mHasDoor test makes the claim happen once per portal; a second claim would otherwise
    // call AddOpenCount again and disturb the count. The 0 is the same argument
    // ChangePortalOpenCount passes for a delta that is not positive.
    if (p && !p->mHasDoor) {
        p->mHasDoor = 1;
        p->AddOpenCount(0);
    }
}

int GetPortalOpenCount(uint32_t portal)
{
    WorldSolid* world = LoadedWorld();
    Portal* p = world ? world->GetPortal(portal) : nullptr;
    // -1 means there is no such portal or no world, which keeps that case apart from a real count
    // of 0.
    return p ? p->mOpenCount : -1;
}

namespace {

// The position in this list is the material index GetMaterialName takes, so 0 is "Default" and 11
// is "Steel". Reordering renames materials, and raising kMaterialCount without adding a name
// leaves a null pointer at the end.
constexpr const char* kMaterialNames[kMaterialCount] = {
    "Default", "Liquid", "Mud",   "Gravel", "Plaster",    "Carpet",
    "Glass",   "Wood",   "CreakyWood", "Brick", "SheetMetal", "Steel",
};

constexpr uint32_t kDebugFlag_NoAtmosphere = 1;
constexpr uint8_t kCharType_Officer = 1;
// Health values are kept as text because SetMember writes properties through their text form.
constexpr const char* kOfficerSetOffHealth = "15";
constexpr const char* kSetOffHealth = "0";

// The request names both the class and the file, since one file can serve two table classes:
// "sounds.dat" is read as SoundDataTable and as SoundEnvDataTable. The cast holds as long as
// Table::kClassName names the class that the manager creates.
template <class Table>
Table* GetTable(const char* file)
{
    return gGameApp ? static_cast<Table*>(gGameApp->mDataTables.Get(Table::kClassName, file)) : nullptr;
}

// The entry of `index`, null for an index outside the table.
template <class Table>
auto* EntryAt(Table* table, int index)
{
    using Entry = std::remove_pointer_t<decltype(table->GetEntry(0))>;
    // The range test accepts 0 to Count() - 1, and a null table is fine. The null is cast to the
    // entry type so that both arms of the conditional agree and `auto*` can be deduced.
    return table && index >= 0 && index < table->Count() ? table->GetEntry(index) : static_cast<Entry*>(nullptr);
}

// Reads a property by name through its text form, which lets this code use entity members without
// knowing the entity's class. A null entity, an unreadable property and a value of 0 all give 0,
// so callers cannot tell these apart.
int MemberInt(GameEntity* entity, const char* name)
{
    char text[32];
    if (!entity || !ClassInfo::GetPropertyText(entity->GetClassInfo(), entity, name, text, sizeof text))
        return 0;
    return std::atoi(text);
}

void SetMember(GameEntity* entity, const char* name, const char* value)
{
    // Unlike MemberInt this has no null check: the entity must exist.
    ClassInfo::SetPropertyText(entity->GetClassInfo(), entity, name, value, nullptr);
}

// The world's cell number of the point (1-based), 0 when no world is loaded or no cell holds it.
int SceneCellNumberAt(const Vector3& point)
{
    return gGameApp && gGameApp->mScene ? gGameApp->FindSceneCell(gGameApp->mScene, point) : 0;
}

void CountStat(GameApp::TraceStatKind kind)
{
    if (gGameApp)
        gGameApp->CountTrace(kind);
}

}  // namespace

const char* GetMaterialName(int index)
{
    return index >= 0 && index < kMaterialCount ? kMaterialNames[index] : "";
}

AnimDataTable* GetAnimTable(const char* file) { return GetTable<AnimDataTable>(file); }

float GetAnimDuration(ResourceHandle animation)
{
    // The factor turns the engine's whole number into a fraction of the larger unit: 1500 becomes
    // 1.5.
    return gGameApp ? static_cast<float>(gGameApp->GetAnimDuration(animation)) * 0.001f : 0.0f;
}
TransDataTable* GetTransTable(const char* file) { return GetTable<TransDataTable>(file); }
ScriptDataTable* GetScriptTable(const char* file) { return GetTable<ScriptDataTable>(file); }
ItemDataTable* GetItemTable(const char* file) { return GetTable<ItemDataTable>(file); }

AmmoDataTable* GetAmmoTable(const char* className)
{
    char name[300];
    // A class name of "pistol" asks for "pistol_ammo.dat". When the file managers do not have that
    // file, or there are no file managers, the shared "default_ammo.dat" is used, so a weapon
    // needs its own file just to differ from the default.
    std::snprintf(name, sizeof name, "%s_ammo.dat", className ? className : "");
    FileManagerList* files = EngineGlobals::mFileManagers;
    const bool own = files && files->Exists(name, nullptr, 0);
    return GetTable<AmmoDataTable>(own ? name : "default_ammo.dat");
}

AmmoEntry* GetSolidAmmoData(int locationId, int* index)
{
    // The same table class as the weapons' ammunition, but with its own file and searched by
    // location id instead of by name.
    AmmoDataTable* table = GetTable<AmmoDataTable>("solidammo.dat");
    return table ? table->LookupId(locationId, index) : nullptr;
}

SkinDataTable* GetSkinTable() { return GetTable<SkinDataTable>("skins.dat"); }

SkinEntry* GetSkinData(const char* name, int* index)
{
    SkinDataTable* table = GetSkinTable();
    return table ? table->Lookup(name, index) : nullptr;
}

SkinEntry* GetSkinEntry(int index) { return EntryAt(GetSkinTable(), index); }

CharEntry* GetCharData(const char* name, int* index)
{
    // This table comes from the application's own getter, which loads it on first use, and not
    // from GetTable. The map, map-load, officer, gun and dialog lookups below work the same way.
    CharDataTable* table = gGameApp ? gGameApp->GetCharTable() : nullptr;
    return table ? table->LookupByName(name, index) : nullptr;
}

SoundEntry* GetSoundData(const char* name, int* index)
{
    SoundDataTable* table = GetTable<SoundDataTable>("sounds.dat");
    return table ? table->Lookup(name, index) : nullptr;
}

SoundEntry* GetSoundEntry(int index) { return EntryAt(GetTable<SoundDataTable>("sounds.dat"), index); }

int HasSoundData(const char* name)
{
    // As in HasString, an index still at 0 after the lookup means that the name was not found.
    int index = 0;
    GetSoundData(name, &index);
    return index != 0;
}

SoundEnvEntry* GetSoundEnvData(const char* name, int* index)
{
    SoundEnvDataTable* table = GetTable<SoundEnvDataTable>("sounds.dat");
    return table ? table->FindByName(name, index) : nullptr;
}

SoundEnvEntry* GetSoundEnvEntryByIndex(int index)
{
    return EntryAt(GetTable<SoundEnvDataTable>("sounds.dat"), index);
}

EffectEntry* GetEffectData(const char* name, int* index)
{
    EffectDataTable* table = GetTable<EffectDataTable>("effects.dat");
    return table ? table->Lookup(name, index) : nullptr;
}

EffectEntry* GetEffectEntry(int index)
{
    EffectDataTable* table = GetTable<EffectDataTable>("effects.dat");
    // The index goes to GetVariant as it is; the range test of EntryAt is not applied here.
    return table ? table->GetVariant(index) : nullptr;
}

SpriteEntry* GetSpriteData(const char* name, int* index)
{
    SpriteDataTable* table = GetTable<SpriteDataTable>("sprites.dat");
    return table ? table->LookupByName(name, index) : nullptr;
}

SpriteEntry* GetSpriteEntry(int index) { return EntryAt(GetTable<SpriteDataTable>("sprites.dat"), index); }

MapEntry* GetMapData(const char* name, int* index)
{
    MapDataTable* table = gGameApp ? gGameApp->GetMapTable() : nullptr;
    return table ? table->LookupByName(name, index) : nullptr;
}

// A missing application becomes a null table, which EntryAt answers with null.
MapEntry* GetMapEntry(int index) { return EntryAt(gGameApp ? gGameApp->GetMapTable() : nullptr, index); }

MapLoadEntry* GetMapLoadEntry(const char* mapName, int number, int* index)
{
    MapLoadDataTable* table = gGameApp ? gGameApp->GetMapLoadTable() : nullptr;
    return table ? table->GetEntry(mapName, number, index) : nullptr;
}

OfficerEntry* GetOfficerData(int number, int* index)
{
    OfficerDataTable* table = gGameApp ? gGameApp->GetOfficerTable() : nullptr;
    return table ? table->Lookup(number, index) : nullptr;
}

GunEntry* GetGunData(const char* name, int* index)
{
    GunDataTable* table = gGameApp ? gGameApp->GetGunTable() : nullptr;
    return table ? table->LookupByName(name, index) : nullptr;
}

DialogDataTable* GetDialogDataTable() { return gGameApp ? gGameApp->GetDialogTable() : nullptr; }

DialogMessage* GetDialogLine(const char* noun, const char* verb, const char* dialogCase, int* index)
{
    DialogDataTable* table = GetDialogDataTable();
    return table ? table->Lookup(noun, verb, dialogCase, index) : nullptr;
}

DialogMessage* GetDialogEntry(int index) { return EntryAt(GetDialogDataTable(), index); }

const char* GetConsoleVariable(const char* name, const char* defaultValue)
{
    // The console is a separate condition, because the application can exist before its console
    // does.
    if (!gGameApp || !gGameApp->mConsole)
        return defaultValue;
    return gGameApp->mConsole->GetVariable(name, defaultValue);
}

int IsHardwareRasterizer()
{
    return gGameApp && gGameApp->mRasterizerChoice != GEngine::kRasterizer_Software;
}

int IsDebugFlagSet(uint32_t mask)
{
    // One shared bit is enough: mask 3 against a word of 2 gives true.
    return gGameApp && (gGameApp->mPreferences.mDebugWord & mask) != 0;
}

void SetDebugFlagWord(uint32_t word)
{
    if (gGameApp)
        gGameApp->mPreferences.mDebugWord = word;
}

GameEntity* PointInCell(const Vector3& point)
{
    CountStat(GameApp::kTraceStat_PointInCell);
    Server* server = GetServer();
    // The server maps the cell number to its entity. The query is counted before the server is
    // looked up, so a call without a server still shows in the statistics.
    return server ? server->FindCellEntity(SceneCellNumberAt(point)) : nullptr;
}

GameEntity* ClientPointInCell(const Vector3& point)
{
    CountStat(GameApp::kTraceStat_ClientPointInCell);
    const int number = SceneCellNumberAt(point);
    // Number 0 has to stop here: MemberInt also gives 0 for a cell whose "Handle" cannot be read,
    // and the search below would take that cell for a match.
    if (number == 0)
        return nullptr;
    ClientEntityIterator it;
    // The client side has no direct lookup in use here, so the cells are walked one by one until a
    // "Handle" equals the world's cell number. The cost grows with the number of cells.
    while (GameEntity* cell = it.NextOfClass("cell"))
        if (MemberInt(cell, "Handle") == number)
            return cell;
    return nullptr;
}

void SendSound(const char* name, const Vector3* position)
{
    Server* server = GetServer();
    // Sounds go out through the server's sender; with no server or no sender the request is
    // dropped without a sign to the caller.
    if (SoundSender* sender = server ? server->GetSoundSender() : nullptr)
        sender->Send(name, position);
}

void SendEffect(const char* name, const Vector3* position, const Vector3* direction, const char* parameters)
{
    Server* server = GetServer();
    if (EffectSender* sender = server ? server->GetEffectSender() : nullptr)
        sender->Send(name, position, direction, parameters);
}

namespace {
DialogPlayer* GetDialogPlayer()
{
    Server* server = GetServer();
    return server ? server->GetDialogPlayer() : nullptr;
}
}  // namespace

namespace {
DialogObserver gDialogObserver = nullptr;
}  // namespace

// Returns the observer that was installed before, so a temporary observer can put it back when it
// is done. Null switches observing off.
DialogObserver SetDialogObserver(DialogObserver observer)
{
    const DialogObserver before = gDialogObserver;
    gDialogObserver = observer;
    return before;
}

float PlayDialog(const char* noun, const char* verb, const char* dialogCase, GameEntity* speaker,
                 GameEntity* subject)
{
    // The observer is told before the player is looked up, so it sees the request even when no
    // server is running and nothing plays.
    if (gDialogObserver)
        gDialogObserver(noun, verb, dialogCase, speaker, subject);
    DialogPlayer* player = GetDialogPlayer();
    return player ? player->Play(noun, verb, dialogCase, speaker, subject) : 0.0f;
}

float PlayDialogRandom(GameEntity* subject, const char* verb)
{
    // The subject is tested because its class name is reported as the noun. It is passed as both
    // speaker and subject, with "RANDOM" in place of a dialog case; a null subject skips the
    // observer but still goes to the player.
    if (gDialogObserver && subject)
        gDialogObserver(subject->GetClassName(), verb, "RANDOM", subject, subject);
    DialogPlayer* player = GetDialogPlayer();
    return player ? player->PlayRandom(subject, verb) : 0.0f;
}

float FindDialogDuration(int entryIndex, int)
{
    DialogPlayer* player = GetDialogPlayer();
    // The value comes from the player's PlayEntry, called with a null second argument; this
    // function's own second parameter is ignored.
    return player ? player->PlayEntry(entryIndex, nullptr) : 0.0f;
}

void AddTimedEntityPair(NotifyProperty* notice, int code, float delay)
{
    // Without a server nothing is scheduled, so the caller must not count on the notice arriving.
    if (Server* server = GetServer())
        server->ScheduleNotify(notice, code, delay);
}

// Packs an event into one word: the event in bits 0 to 7, the second character from bit 8 and the
// first from bit 16. Event 5 with CharID 2 first and 3 second gives 0x020305. Event numbers and
// ids are cut to 8 bits, so a CharID of 258 is sent as 2. A missing first character counts as 0, a
// missing second one as kNoEventCharacter.
uint32_t MakeGameEventCode(int event, GameEntity* first, GameEntity* second)
{
    const uint32_t firstId = first ? uint32_t(MemberInt(first, "CharID")) & 0xFF : 0;
    const uint32_t secondId = second ? uint32_t(MemberInt(second, "CharID")) & 0xFF : kNoEventCharacter;
    return (uint32_t(event) & 0xFF) | secondId << 8 | firstId << 16;
}

void SendGameEvent(int event, GameEntity* first, GameEntity* second)
{
    Server* server = GetServer();
    if (GameEventSender* sender = server ? server->GetGameEventSender() : nullptr)
        sender->Send(MakeGameEventCode(event, first, second));
}

uint32_t PopClientGameEvent()
{
    Client* client = GetClient();
    // 0 is the answer when there is no client or the client has no event sender.
    return client && client->mGameEventSender ? client->mGameEventSender->PopEvent() : 0;
}

void ExplosiveAtmosphereCheck(const Vector3& point)
{
    if (IsDebugFlagSet(kDebugFlag_NoAtmosphere))
        return;
    // PointInCell finds a cell only through a running server, which is why GetServer() can be used
    // below without a null check.
    GameEntity* cell = PointInCell(point);
    if (!cell || MemberInt(cell, "Atmosphere") != 1)
        return;
    // The characters are set off first, so their events are sent ahead of the player's
    // "BlownUpSelf".
    SetOffAllCharacters();
    if (GameEntity* player = GetServer()->GetClientEntity(0))
        SendGameEvent(GetGameEventId("BlownUpSelf"), player, nullptr);
}

void SetOffAllCharacters()
{
    EntityIterator it;
    while (GameEntity* character = it.NextOfClass("char")) {
        // Officers are left with health 15 and reported as downed, the others get 0 and are
        // reported as killed. Health is overwritten, not reduced, so earlier damage does not
        // affect the outcome.
        const bool officer = MemberInt(character, "CharType") == kCharType_Officer;
        SetMember(character, "Health", officer ? kOfficerSetOffHealth : kSetOffHealth);
        SendGameEvent(GetGameEventId(officer ? "DownedNonThreat" : "KilledNonThreat"), character, nullptr);
    }
}

// The notices go to the shot listener a test installed and to the AI's receiver.
namespace {
AIShotNotice sShotNotice = nullptr;
AINoiseNotice sNoiseNotice = nullptr;
AINoticeReceiver* sAIReceiver = nullptr;
}  // namespace

// Replaces both notices together: a null for one of them removes it even if the call was meant to
// change just the other.
void SetAIShotNotices(AIShotNotice shot, AINoiseNotice noise)
{
    sShotNotice = shot;
    sNoiseNotice = noise;
}

// The receiver is not owned here. Whoever installs it must set null, or another receiver, before
// destroying it, because the notices below call through this pointer.
void SetAINoticeReceiver(AINoticeReceiver* receiver) { sAIReceiver = receiver; }

// The installed notice and the receiver are independent: either may be missing, and with both
// present the notice runs first. NotifyAINoise follows the same order.
void NotifyAIShot(GameEntity* shooter, GameEntity* victim, int hitClass, int extra)
{
    if (sShotNotice)
        sShotNotice(shooter, victim, hitClass, extra);
    if (sAIReceiver)
        sAIReceiver->OnShot(shooter, victim, hitClass, extra);
}

void NotifyAINoise(GameEntity* source, const Vector3& point, int hitClass)
{
    if (sNoiseNotice)
        sNoiseNotice(source, point, hitClass);
    if (sAIReceiver)
        sAIReceiver->OnNoise(source, point, hitClass);
}

// From here on the notices go to the receiver alone; there is no separate hook for doors, items,
// flashbangs, gas or restraints.
void NotifyAIDoorNoSource(GameEntity* door)
{
    if (sAIReceiver)
        sAIReceiver->OnDoorNoSource(door);
}

void NotifyAIDoor(GameEntity* door, GameEntity* character)
{
    if (sAIReceiver)
        sAIReceiver->OnDoor(door, character);
}

void NotifyAIItemAtPoint(const Vector3& point)
{
    if (sAIReceiver)
        sAIReceiver->OnItemAtPoint(point);
}

void NotifyAIFlashbang(GameEntity* const* characters, int count, const Vector3& point)
{
    if (sAIReceiver)
        sAIReceiver->OnFlashbang(characters, count, point);
}

void NotifyAIGas(const Vector3& point)
{
    if (sAIReceiver)
        sAIReceiver->OnGas(point);
}

void NotifyAIRestrain(GameEntity* character)
{
    if (sAIReceiver)
        sAIReceiver->OnRestrain(character);
}

namespace {
AICommandRelay gAICommandRelay = nullptr;
}  // namespace

// Orders pass through a relay function instead of the receiver, so installing a receiver alone
// does not make commands work. Without a relay the order is lost.
void IssueAICommand(uint32_t order, const EntityHandleProperty& first, const EntityHandleProperty& second,
                    const Vector3& position, int element, int flag)
{
    if (gAICommandRelay)
        gAICommandRelay(order, first, second, position, element, flag);
}
void SetAICommandRelay(AICommandRelay relay) { gAICommandRelay = relay; }
// Without a receiver the answer is 0, the same as for two characters who do not know each other.
int AIEitherKnowsOther(GameEntity* a, GameEntity* b) { return sAIReceiver ? sAIReceiver->EitherKnowsOther(a, b) : 0; }
namespace {
AIReadyQuery gAIReadyQuery = nullptr;
}  // namespace

// The AI counts as not ready until a query function is installed.
int IsAIReady() { return gAIReadyQuery ? gAIReadyQuery() : 0; }
void SetAIReadyQuery(AIReadyQuery query) { gAIReadyQuery = query; }

namespace {
AICharacterGoneNotice gCharacterGoneNotice = nullptr;
}  // namespace

// Has a hook of its own, apart from the receiver, so the two can be installed and removed
// separately.
void NotifyAICharacterGone(GameEntity* character)
{
    if (gCharacterGoneNotice)
        gCharacterGoneNotice(character);
}
void SetAICharacterGoneNotice(AICharacterGoneNotice notice) { gCharacterGoneNotice = notice; }

namespace {
int gCreatedTextures = 0;

bool FileExists(const char* name)
{
    FileManagerList* files = EngineGlobals::mFileManagers;
    return files && files->Exists(name, nullptr, 0);
}
}  // namespace

ResourceHandle LoadTextureFile(const char* name, int* exists)
{
    if (!gGameApp || !name)
        return 0;
    if (exists) {
        // A name with a dot anywhere in it is looked up as it stands. Otherwise "wall" is tried as
        // "wall.bmp" and, if that is missing, as "wall.tga".
        if (std::strchr(name, '.')) {
            *exists = FileExists(name);
        } else {
            char withExtension[300];
            std::snprintf(withExtension, sizeof withExtension, "%s.bmp", name);
            *exists = FileExists(withExtension);
            if (!*exists) {
                std::snprintf(withExtension, sizeof withExtension, "%s.tga", name);
                *exists = FileExists(withExtension);
            }
        }
    }
    // The check above just informs the caller: the load is attempted even when *exists is 0. On
    // the early return for a null name or a missing application, *exists is left unset.
    return gGameApp->LoadTexture(name, 0);
}

void StretchBlitTextureKeyed(ResourceHandle destination, ResourceHandle source, const WindowRect* destRect,
                             const WindowRect* sourceRect, int colourKey)
{
    if (!gGameApp)
        return;
    // The key has to be enabled on the source's top level before the blit reads from it. Nothing
    // here turns it off again, so it remains set on that texture after the call.
    if (colourKey)
        if (TextureSurfaceBase* level = gGameApp->GetTexture(source)->GetLevel(0))
            level->EnableColorKey(1);
    gGameApp->StretchBlitTexture(destination, source, destRect, sourceRect);
}

void GetTextureSize(ResourceHandle texture, int* size)
{
    // `size` must have room for two values, width then height; both are 0 when there is no
    // application or no top level.
    size[0] = size[1] = 0;
    TextureSurfaceBase* level = gGameApp ? gGameApp->GetTexture(texture)->GetLevel(0) : nullptr;
    if (level) {
        size[0] = level->GetWidth();
        size[1] = level->GetHeight();
    }
}

ResourceHandle CreateTexture(ResourceHandle source)
{
    if (!gGameApp)
        return 0;
    int size[2];
    GetTextureSize(source, size);
    char name[32];
    // The rising counter gives copies of the same source different names, from "(CreateTexture1)"
    // on.
    std::snprintf(name, sizeof name, "(CreateTexture%d)", ++gCreatedTextures);
    const ResourceHandle texture = gGameApp->CreateTexture(name, size[0], size[1]);
    gGameApp->BlitTexture(texture, source, nullptr, nullptr);
    return texture;
}

void DeleteTexture(ResourceHandle texture)
{
    Texture* made = gGameApp && texture ? gGameApp->GetTexture(texture) : nullptr;
    // The magic number in the handle must match the texture found for it. A stale handle whose
    // texture has been replaced by another fails this test, so the newer texture is not deleted by
    // mistake.
    if (made && made->GetMagic() == ResourceHandleMagic(texture))
        gGameApp->mTextures.Delete(made);
}

void CreateTextTexture(ResourceHandle texture, const char*, const char* text, uint32_t colour, int x, int y)
{
    if (!gGameApp || !text)
        return;
    Texture* target = gGameApp->GetTexture(texture);
    // The smaller mip levels hold the picture from before the drawing; dropping them keeps them
    // from showing it without the text.
    target->DropMipLevels();
    TextureSurfaceBase* level = target->GetLevel(0);
    if (!level)
        return;
    // GAP(fonts): every font name draws in the display's fixed font until GameApp::GetFont's
    // bitmap fonts exist.
    const WindowPoint at{x, y};
    level->DrawText(text, &at, colour, DisplaySurface::kTransparentText);
    // Reports the changed pixels after the drawing is finished; the text mode is transparent, so
    // the picture between the letters stays.
    level->MarkChanged();
}
