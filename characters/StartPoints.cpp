/*
 * Copies the keys of a map entity into the members of two start point classes, which other code
 * reads later. An officer's start is a plain copy. A character's start also fills in defaults and
 * settles a random start mode during Spawn, so readers find a concrete mode instead of the random
 * marker. The two cast helpers let callers pass an arbitrary entity, or null, and test the answer.
 */
#include "characters/StartPoints.h"

#include "engine/MathUtils.h"
#include "game/DebugTrace.h"
#include "game/tables/ParamList.h"

EntityClass trv_start::kClass = EntityClass::Of<trv_start>("trv_start", 1111, {
    ENTITY_MEMBER(mPos, kPropertyMode_Local),
    ENTITY_MEMBER(mID, kPropertyMode_Local),
    ENTITY_MEMBER(mEntryPort, kPropertyMode_Local),
    ENTITY_MEMBER(mAngle, kPropertyMode_Local),
});

EntityClass char_start::kClass = EntityClass::Of<char_start>("char_start", 1112, {
    ENTITY_MEMBER(mPos, kPropertyMode_Local),
    ENTITY_MEMBER(mType, kPropertyMode_Local),
    ENTITY_MEMBER(mUsed, kPropertyMode_Local),
    ENTITY_MEMBER(mSkin, kPropertyMode_Local),
    ENTITY_MEMBER(mGunType1, kPropertyMode_Local),
    ENTITY_MEMBER(mAmmoPercent1, kPropertyMode_Local),
    ENTITY_MEMBER(mGunType2, kPropertyMode_Local),
    ENTITY_MEMBER(mAmmoPercent2, kPropertyMode_Local),
    ENTITY_MEMBER(mAngle, kPropertyMode_Local),
    ENTITY_MEMBER(mHealth, kPropertyMode_Local),
    ENTITY_MEMBER(mHidingLoc, kPropertyMode_Local),
    ENTITY_MEMBER(mFriendlyToTROV, kPropertyMode_Local),
    ENTITY_MEMBER(mImmuneToCSGas, kPropertyMode_Local),
    ENTITY_MEMBER(mStartMode, kPropertyMode_Local),
    ENTITY_MEMBER(mFlags, kPropertyMode_Local),
});

namespace {

// A byte key, keeping the low eight bits; `missing` when absent or empty.
uint8_t ByteKey(const ParamList& params, const char* key, uint8_t missing)
{
    // The found flag separates a missing key from a written 0: "Health" 0 stays 0, while no
    // "Health" gives 100. The cast drops higher bits, so 300 becomes 44.
    int found = 0;
    const int value = params.GetInt(key, &found);
    return found ? static_cast<uint8_t>(value) : missing;
}

} // namespace

trv_start* AsTrvStart(GameEntity* entity)
{
    // The class test has to pass before the static cast, which checks nothing itself.
    return entity && entity->IsKindOf("trv_start") ? static_cast<trv_start*>(entity) : nullptr;
}

char_start* AsCharStart(GameEntity* entity)
{
    return entity && entity->IsKindOf("char_start") ? static_cast<char_start*>(entity) : nullptr;
}

trv_start::trv_start() = default;

void trv_start::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("Origin");
    mID = params.GetInt("Position");
    mEntryPort = params.GetInt("EntryPort");
    mAngle = params.GetFloat("Angle");
}

char_start::char_start() = default;

void char_start::Spawn(int, int, ParamList& params)
{
    // Has to be set before the start mode is settled below, because DrawStartMode reads the
    // excluded modes from mFlags.
    mFlags = params.GetInt("spawnflags");
    mPos = params.GetVector("Origin");
    mType = ByteKey(params, "Type", 0);
    mUsed = 0;
    mSkin.Set(params.GetString("Skin"));
    mGunType1 = ByteKey(params, "weapon", 0);
    mAmmoPercent1 = ByteKey(params, "AmmoPercent", 0);
    mGunType2 = ByteKey(params, "weapon2", 0);
    mAmmoPercent2 = ByteKey(params, "AmmoPercent2", 0);
    mAngle = params.GetFloat("Angle");
    mHidingLoc.Set(params.GetString("Hiding"));
    mHealth = ByteKey(params, "Health", kDefaultHealth);
    mFriendlyToTROV = ByteKey(params, "friendly", 0);
    mImmuneToCSGas = ByteKey(params, "ImmuneToCSGas", 0);

    int found = 0;
    const int mode = params.GetInt("StartMode", &found);
    mStartMode = static_cast<uint8_t>(mode);
    // A missing key must not count as mode 0, which is a real mode, so it is turned into the
    // random marker and drawn below.
    if (!found) {
        DebugTrace("%s: startmode not found, using random", GetName());
        mStartMode = kStartMode_Random;
    }
    // Covers both a missing key and a map that asks for 6 itself. The draw gives 0 to 5, so the
    // marker does not outlive Spawn.
    if (mStartMode.Get() == kStartMode_Random)
        mStartMode = DrawStartMode();

    // A percentage of 0 means full, whether the key is missing or the map wrote 0, so a start
    // point cannot ask for an empty gun. This holds for the second gun too, and also where the gun
    // type is 0.
    if (mAmmoPercent1.Get() == 0)
        mAmmoPercent1 = kFullAmmo;
    if (mAmmoPercent2.Get() == 0)
        mAmmoPercent2 = kFullAmmo;
}

uint8_t char_start::DrawStartMode() const
{
    const int32_t flags = mFlags.Get();
    // 0x7E is bits 1 to 6, one for each of the modes 0 to 5. With all of them set the loop below
    // would never find a mode to return, so this case has to leave first.
    if ((flags & kFlag_AllModesExcluded) == kFlag_AllModesExcluded) {
        DebugTrace("%s : random start mode selected, but all modes excluded", GetName());
        return 0;
    }
    for (;;) {
        const int drawn = RandomInt(0, kStartModeCount - 1);
        // Excluded modes are drawn again until an allowed one comes up. With flags 6, bits 1 and 2
        // rule out modes 0 and 1, and the loop goes on until it draws 2 to 5. Bits 0 and 7 carry
        // other meanings and are not tested here.
        if (!(flags & (1 << (drawn + 1))))
            return static_cast<uint8_t>(drawn);
    }
}
