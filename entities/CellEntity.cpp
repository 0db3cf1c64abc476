/*
 * Fills a room's members from its map keys at spawn, then lets text commands change its music,
 * ambient sound and noise level. Sound names become table indices here, so what reaches the
 * clients is a number, with 0 for no sound. Spawn takes missing music keys from the level entity,
 * so that entity has to exist by then for the fallback to work. CreateSceneObjects later resolves
 * the environment index that Spawn stored.
 */
#include "entities/CellEntity.h"

#include <cstdlib>

#include "engine/TextUtils.h"
#include "entities/WorldSpawn.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"

namespace {
constexpr int kMode = kPropertyMode_ServerToClient;
}  // namespace

EntityClass cell::kClass = EntityClass::Of<cell>("cell", 1020, {
    ENTITY_MEMBER(mHandle, kMode, 1),
    ENTITY_MEMBER(mBoundBox1, kMode, 1),
    ENTITY_MEMBER(mBoundBox2, kMode, 1),
    ENTITY_MEMBER(mMultiLevels, kMode, 1),
    ENTITY_MEMBER(mPos, kMode, 1),
    ENTITY_MEMBER(mStealthMusicIndex, kMode, 1),
    ENTITY_MEMBER(mDynamicMusicIndex, kMode, 1),
    ENTITY_MEMBER(mAmbientIndex, kMode, 1),
    ENTITY_MEMBER(mSoundEnv, kMode, 1),
    ENTITY_MEMBER(mCleared, kMode, 1),
    ENTITY_MEMBER(mBaseName, kMode, 1),
    ENTITY_MEMBER(mAssociatedCell, kMode, 1),
    ENTITY_MEMBER(mIsOutside, kMode, 1),
    ENTITY_MEMBER(mAtmosphere, kMode, 1),
    ENTITY_MEMBER(mNoiseLevel, kMode, 1),
    ENTITY_MEMBER(mLightLevel, kMode, 1),
    ENTITY_MEMBER(mUseFlashlight, kMode, 1),
    ENTITY_MEMBER(mMustCrouch, kMode, 1),
});

// "setmusic" and "setstealthmusic" share one handler, so the plain name changes the stealth track
// and leaves the dynamic one alone. The array size is repeated in the header and in HandleCommand;
// all three must agree.
const EntityCommand cell::kCommands[5] = {
    {"setmusic", &cell::CommandSetMusic},
    {"setstealthmusic", &cell::CommandSetMusic},
    {"setdynamicmusic", &cell::CommandSetDynamicMusic},
    {"setambient", &cell::CommandSetAmbient},
    {"setnoiselevel", &cell::CommandSetNoiseLevel},
};

namespace {

// The sounds-table index of a name; 0 for "none" and for a name the table lacks.
int16_t SoundIndexOf(const char* name)
{
    if (StrEqualNoCase(name, "none"))
        return 0;
    int index = 0;
    GetSoundData(name, &index);
    return static_cast<int16_t>(index);
}

uint8_t NoiseLevel(int value)
{
    // Clamps before narrowing: 300 becomes 100 and -5 becomes 0, where a bare cast to 8 bits would
    // turn 300 into 44.
    return static_cast<uint8_t>(value < 0 ? 0 : value > cell::kMaxNoiseLevel ? cell::kMaxNoiseLevel : value);
}

// The cell's own key decides; without it the level's text for it, when not empty.
int16_t MusicIndex(const ParamList& params, const char* key, const StringPairProperty* level)
{
    int found = 0;
    const char* own = params.GetString(key, &found);
    // A key that is present wins even when it says "none", so a room can be silent in a level that
    // has music.
    if (found)
        return SoundIndexOf(own);
    if (level && *level->Get())
        return SoundIndexOf(level->Get());
    return 0;
}

uint8_t Byte(const ParamList& params, const char* key)
{
    return static_cast<uint8_t>(params.GetInt(key));
}

// The cast is unchecked; it holds because HandleCommand passes its own cell along with this
// class's table.
cell* Self(GameEntity* self) { return static_cast<cell*>(self); }

}  // namespace

cell* AsCell(GameEntity* entity)
{
    return entity && entity->IsKindOf("cell") ? static_cast<cell*>(entity) : nullptr;
}

cell::cell() = default;

void cell::Spawn(int, int, ParamList& params)
{
    int found = 0;
    const int index = params.GetInt("cell_index", &found);
    if (found) {
        // The key counts from 0 and the handle from 1, which leaves 0 to mean no room: cell_index
        // 4 gives handle 5.
        mHandle = index + 1;
        Vector3 lower;
        Vector3 upper;
        // The box members are stored only when the lookup succeeds; otherwise they keep the values
        // they had.
        if (GetSceneNodeBounds(mHandle.Get(), &lower, &upper)) {
            mBoundBox1 = lower;
            mBoundBox2 = upper;
        }
    } else {
        mHandle = 0;
    }
    mMultiLevels = Byte(params, "MultiLevels");
    mPos = params.GetVector("Origin");

    // Null when there is no level entity, hence the tests before taking a member's address.
    worldspawn* level = AsWorldSpawn(FindEntity("worldspawn", ""));
    mStealthMusicIndex = MusicIndex(params, "music", level ? &level->mMusic : nullptr);
    mDynamicMusicIndex = MusicIndex(params, "dynamicmusic", level ? &level->mDynamicMusic : nullptr);
    mAmbientIndex = MusicIndex(params, "ambientsound", nullptr);
    mNoiseLevel = NoiseLevel(params.GetInt("noiselevel"));

    mBaseName.Set(GetName());
    mAssociatedCell.Set(params.GetString("associatedcell"));
    // Only whether a skybox is named matters here; the name itself is not kept.
    mIsOutside = *params.GetString("skyboxname") ? 1 : 0;

    // Stays 0 when the key is absent, so the room then gets environment 0.
    int environment = 0;
    const char* name = params.GetString("SoundEnvironment", &found);
    if (found)
        GetSoundEnvData(name, &environment);
    mSoundEnv = static_cast<uint8_t>(environment);

    mAtmosphere = Byte(params, "Atmosphere");
    mCleared = 0;
    mLightLevel = Byte(params, "lightlevel");
    mUseFlashlight = Byte(params, "useflashlight");
    mMustCrouch = Byte(params, "mustcrouch");
}

void cell::CreateSceneObjects()
{
    // The entry is a local pointer, so each side looks it up from the index; a later change of
    // mSoundEnv does not move it.
    mSoundEnvEntry = GetSoundEnvEntryByIndex(mSoundEnv.Get());
}

int cell::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    // The base class sees only what this table did not take.
    if (RunCommandTable(kCommands, 5, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void cell::CommandSetMusic(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    // Without an argument the track stays as it was, while an unknown name stores 0 just as "none"
    // does.
    if (argc > 0)
        Self(self)->mStealthMusicIndex = SoundIndexOf(argv[0]);
}

void cell::CommandSetDynamicMusic(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (argc > 0)
        Self(self)->mDynamicMusicIndex = SoundIndexOf(argv[0]);
}

void cell::CommandSetAmbient(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (argc > 0)
        Self(self)->mAmbientIndex = SoundIndexOf(argv[0]);
}

void cell::CommandSetNoiseLevel(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    // Text that is not a number reads as 0, and "250" is held to 100.
    if (argc > 0)
        Self(self)->mNoiseLevel = NoiseLevel(std::atoi(argv[0]));
}
