#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/Vector3.h"
#include "platform/WindowMessages.h"

// The free functions through which game code reaches the application's tables, settings, the
// world and the server's service entities, so callers need not know which object holds them.
// Each answers 0, null or nothing when the object it goes through does not exist.

class AmmoDataTable;
class AnimDataTable;
class DialogDataTable;
class EntityHandleProperty;
class GameEntity;
class ItemDataTable;
class NotifyProperty;
class ScriptDataTable;
class SkinDataTable;
class StringDataTable;
class TransDataTable;
struct AmmoEntry;
struct CharEntry;
struct DialogMessage;
struct EffectEntry;
struct GunEntry;
struct MapEntry;
struct MapLoadEntry;
struct OfficerEntry;
struct SkinEntry;
struct SoundEntry;
struct SoundEnvEntry;
struct SpriteEntry;
struct TraceResult;

// The text of a key of the strings table as the table answers it (its not-found text for a key
// it lacks); "" when there is no strings table. Never null.
const char* GetString(const char* key);
// Whether the strings table holds the key (its first entry counts as missing).
bool HasString(const char* key);
// The configuration table's value of a key read with atoi / atof; the default when absent.
int GetConfigInt(const char* key, int defaultValue);
float GetConfigFloat(const char* key, float defaultValue);

// Where the two tables come from: the application installs its loaders at construction; tests
// may install their own. A source returning null means the table is not available.
using StringTableSource = StringDataTable* (*)();
void SetStringTableSources(StringTableSource strings, StringTableSource config);

// World queries of the loaded scene. The world geometry's sphere test and its upright-cylinder
// test (`up` above, `down` below the centre): 1 on contact, with the squared distance and the
// nearest world point written; 0 without contact or without a loaded world.
int WorldCollide(const Vector3& centre, float radius, float* sqDist, Vector3* point);
int WorldCollideSweep(const Vector3& centre, float radius, float up, float down, float* sqDist,
                      Vector3* point);
// The world geometry's line trace into `result` (hit entity null) when the loaded scene's world
// is hit nearer than the result's distance; false when there is no world or no nearer hit.
bool TraceWorldGeometry(const Vector3& start, const Vector3& end, uint32_t contentMask,
                        TraceResult& result);

// The box of world cell `cell` (1-based) from its polygon tree; false without such a cell.
bool GetSceneNodeBounds(int cell, Vector3* min, Vector3* max);
// The portal handles of both sides of the opening at the point; 0 and 0 when none.
void FindPortalsAt(const Vector3& point, uint32_t* first, uint32_t* second);
// Opens (+1) or closes (-1) a portal for the view's walk.
void ChangePortalOpenCount(uint32_t portal, int delta);
// The first door found in a portal's opening shuts it (its count goes from the doorless 1 to 0);
// later doors change nothing. The portal's open count, -1 without such a portal.
void ClaimDoorPortal(uint32_t portal);
int GetPortalOpenCount(uint32_t portal);

// The material names of the surface flags' material number (0 to 11); "" outside.
constexpr int kMaterialCount = 12;
const char* GetMaterialName(int index);

// The data tables. A table of a file is loaded on first use through the application's table
// manager; lookups by name keep the tables' own miss rules (entry 0, fatal for skins). Null when
// there is no application.
AnimDataTable* GetAnimTable(const char* file);
// The animation's duration in seconds (the engine's milliseconds x 0.001); 0 without an
// application.
float GetAnimDuration(ResourceHandle animation);
TransDataTable* GetTransTable(const char* file);
ScriptDataTable* GetScriptTable(const char* file);
ItemDataTable* GetItemTable(const char* file);
// The ammunition of "%s_ammo.dat" for the class when such a file exists, else of
// "default_ammo.dat".
AmmoDataTable* GetAmmoTable(const char* className);
// The entry of "solidammo.dat" for a location id (the materials, then the body hit locations).
AmmoEntry* GetSolidAmmoData(int locationId, int* index = nullptr);
SkinDataTable* GetSkinTable();
SkinEntry* GetSkinData(const char* name, int* index = nullptr);
SkinEntry* GetSkinEntry(int index);
CharEntry* GetCharData(const char* name, int* index = nullptr);
SoundEntry* GetSoundData(const char* name, int* index = nullptr);
SoundEntry* GetSoundEntry(int index);
// 1 when the sound's index is not 0 (the table's entry 0 counts as missing).
int HasSoundData(const char* name);
SoundEnvEntry* GetSoundEnvData(const char* name, int* index = nullptr);
SoundEnvEntry* GetSoundEnvEntryByIndex(int index);
// The variant for the current detail level.
EffectEntry* GetEffectData(const char* name, int* index = nullptr);
EffectEntry* GetEffectEntry(int index);
SpriteEntry* GetSpriteData(const char* name, int* index = nullptr);
SpriteEntry* GetSpriteEntry(int index);
MapEntry* GetMapData(const char* name, int* index = nullptr);
MapEntry* GetMapEntry(int index);
MapLoadEntry* GetMapLoadEntry(const char* mapName, int number, int* index = nullptr);
OfficerEntry* GetOfficerData(int number, int* index = nullptr);
GunEntry* GetGunData(const char* name, int* index = nullptr);
DialogDataTable* GetDialogDataTable();
DialogMessage* GetDialogLine(const char* noun, const char* verb, const char* dialogCase,
                             int* index = nullptr);
DialogMessage* GetDialogEntry(int index);
// The console variable's text, created with the default when missing; the default without a
// console.
const char* GetConsoleVariable(const char* name, const char* defaultValue);

// Settings of the application.
// The rasteriser in use is not the software one.
int IsHardwareRasterizer();
// Whether the application's debug flag word has a bit of the mask. The word is the game's own,
// apart from the engine's flags that the console's "debugflag" toggles; it starts at 0 and
// nothing but SetDebugFlagWord (for tests) sets bits in it.
int IsDebugFlagSet(uint32_t mask);
void SetDebugFlagWord(uint32_t word);

// The world's cell statistics and rooms: the server's "cell" entity of the world cell holding
// the point (null when none), and the client's.
GameEntity* PointInCell(const Vector3& point);
GameEntity* ClientPointInCell(const Vector3& point);

// The server's senders (nothing, or 0, without a server or its sender).
void SendSound(const char* name, const Vector3* position);
void SendEffect(const char* name, const Vector3* position, const Vector3* direction, const char* parameters);
// The dialog entry chosen for the subject, said by the speaker (DialogPlayer::Play); answers the
// first line's length in seconds.
float PlayDialog(const char* noun, const char* verb, const char* dialogCase, GameEntity* speaker,
                 GameEntity* subject);
// Told of every PlayDialog, and of every PlayDialogRandom as its subject's class with the case
// "RANDOM", before it plays (null: nobody); answers the observer installed before.
using DialogObserver = void (*)(const char* noun, const char* verb, const char* dialogCase, GameEntity* speaker,
                                GameEntity* subject);
DialogObserver SetDialogObserver(DialogObserver observer);
// One of the subject's "RANDOM_%d" entries of the verb (DialogPlayer::PlayRandom).
float PlayDialogRandom(GameEntity* subject, const char* verb);
// Plays the dialog entry of that index without a speaker (DialogPlayer::PlayEntry) and answers
// its first line's length; 0.0 and nothing played without a server, a dialog player or the entry.
// The flag is passed by the characters and changes nothing here.
float FindDialogDuration(int entryIndex, int flag);
// The notice is delivered to its target after `delay` seconds.
void AddTimedEntityPair(NotifyProperty* notice, int code, float delay);

// Game events: bits 0-7 the event number, 8-15 the second character's "CharID" (255 for none),
// 16-23 the first character's (0 for none).
constexpr uint32_t kNoEventCharacter = 255;
uint32_t MakeGameEventCode(int event, GameEntity* first, GameEntity* second);
// Queues the event's code in the server's game-event sender.
void SendGameEvent(int event, GameEntity* first, GameEntity* second);
// The client's next game-event code, 0 when none.
uint32_t PopClientGameEvent();
// A loud act at the point: in a cell whose "Atmosphere" is 1 every character is set off (unless
// debug flag bit 0 is set), and the player of client slot 0 gets "BlownUpSelf".
void ExplosiveAtmosphereCheck(const Vector3& point);
// Every character: officers to health 15 ("DownedNonThreat"), the others to 0 ("KilledNonThreat").
void SetOffAllCharacters();

// The AI facade: each call does nothing, or answers 0, while the AI does not exist.
void NotifyAIShot(GameEntity* shooter, GameEntity* victim, int hitClass, int extra);
void NotifyAINoise(GameEntity* source, const Vector3& point, int hitClass);
// A listener of the two notices above beside the AI (tests install their own); null, the start,
// is none.
using AIShotNotice = void (*)(GameEntity* shooter, GameEntity* victim, int hitClass, int extra);
using AINoiseNotice = void (*)(GameEntity* source, const Vector3& point, int hitClass);
void SetAIShotNotices(AIShotNotice shot, AINoiseNotice noise);
// A door blown open, without a causing character.
void NotifyAIDoorNoSource(GameEntity* door);
// A door opened by force by the character (null for none).
void NotifyAIDoor(GameEntity* door, GameEntity* character);
void NotifyAIItemAtPoint(const Vector3& point);
// The characters a flash-bang affected (count of them, the list may be null for 0) and its
// position.
void NotifyAIFlashbang(GameEntity* const* characters, int count, const Vector3& point);
void NotifyAIGas(const Vector3& point);
void NotifyAIRestrain(GameEntity* character);

// What the facade's notices reach: the AI installs its receiver once at start, which passes them
// to the director while one exists; null drops them.
class AINoticeReceiver {
public:
    virtual void OnShot(GameEntity* shooter, GameEntity* victim, int hitClass, int healthBefore) = 0;
    virtual void OnNoise(GameEntity* source, const Vector3& point, int hitClass) = 0;
    virtual void OnDoorNoSource(GameEntity* door) = 0;
    virtual void OnDoor(GameEntity* door, GameEntity* character) = 0;
    virtual void OnItemAtPoint(const Vector3& point) = 0;
    virtual void OnFlashbang(GameEntity* const* characters, int count, const Vector3& point) = 0;
    virtual void OnGas(const Vector3& point) = 0;
    virtual void OnRestrain(GameEntity* character) = 0;
    virtual int EitherKnowsOther(GameEntity* a, GameEntity* b) = 0;

protected:
    ~AINoticeReceiver() = default;
};
void SetAINoticeReceiver(AINoticeReceiver* receiver);
// A player's order relayed from the server's copy of the character to what the AI installs
// (the director's dispatch); nothing while none is installed.
void IssueAICommand(uint32_t order, const EntityHandleProperty& first, const EntityHandleProperty& second,
                    const Vector3& position, int element, int flag);
using AICommandRelay = void (*)(uint32_t order, const EntityHandleProperty& first,
                                const EntityHandleProperty& second, const Vector3& position, int element, int flag);
void SetAICommandRelay(AICommandRelay relay);
// 1 when both have AI records and either one's perception knows the other.
int AIEitherKnowsOther(GameEntity* a, GameEntity* b);
int IsAIReady();
// The AI installs the query IsAIReady answers from once it exists (tests may install their own);
// null, the start, means never ready.
using AIReadyQuery = int (*)();
void SetAIReadyQuery(AIReadyQuery query);
// A character leaving the world (its entity destroyed): the AI installs what lets its records go
// of it, so none keeps a pointer to a freed character; null, the start, does nothing.
void NotifyAICharacterGone(GameEntity* character);
using AICharacterGoneNotice = void (*)(GameEntity* character);
void SetAICharacterGoneNotice(AICharacterGoneNotice notice);

// Textures through the engine. LoadTextureFile: the texture of the name; `exists`, when given,
// tells whether a file of the name exists (a name without "." as ".bmp", then ".tga").
ResourceHandle LoadTextureFile(const char* name, int* exists);
// With `colourKey` set, the source's key is switched on first.
void StretchBlitTextureKeyed(ResourceHandle destination, ResourceHandle source, const WindowRect* destRect,
                             const WindowRect* sourceRect, int colourKey);
// Width and height of the texture (loaded when needed) into size[0] and size[1].
void GetTextureSize(ResourceHandle texture, int* size);
// A new texture "(CreateTexture%d)" of the source's size, numbered from 1, holding a copy of it.
ResourceHandle CreateTexture(ResourceHandle source);
// Deletes a texture CreateTexture made (nothing for 0 or a handle no longer valid); whoever made
// it deletes it, or every game would leave its copies behind.
void DeleteTexture(ResourceHandle texture);
// Draws the text in the colour into the texture's level 0 with its top-left corner at (x, y),
// clipped to it (the levels below are dropped). The display's fixed font stands in for every
// font name.
void CreateTextTexture(ResourceHandle texture, const char* fontName, const char* text, uint32_t colour,
                       int x = 0, int y = 0);
