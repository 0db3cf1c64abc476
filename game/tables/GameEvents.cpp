/*
 * Translates between game event names and ids by position in one constant array.
 */
#include "game/tables/GameEvents.h"

#include "engine/TextUtils.h"

namespace {
// A name's position is its id, so inserting or moving one renumbers others. "none" has to stay
// first, because 0 is also the answer for an unknown name.
const char* const kGameEventNames[kGameEventCount] = {
    "none",          "ShotThreat",      "ShotNonThreat", "DownedThreat",   "DownedNonThreat",
    "KilledThreat",  "KilledNonThreat", "Secured",       "Escaped",        "Evacuated",
    "FiredShot",     "UsedFlashbang",   "UsedCSGas",     "UsedSemtex",     "DefusedBomb",
    "DroppedWeapon", "SecuredEvidence", "DumbOrder",     "HitPlane",       "BombExploded",
    "BlownUpSelf",   "Custom0",         "Custom1",       "Custom2",        "Custom3",
    "Custom4",       "Custom5",         "Custom6",       "Custom7",
};
} // namespace

int GetGameEventId(const char* name)
{
    for (int id = 0; id < kGameEventCount; ++id)
        if (StrEqualNoCase(kGameEventNames[id], name))
            return id;
    return 0;
}

const char* GetGameEventName(int id)
{
    if (id < 0 || id >= kGameEventCount)
        return "";
    return kGameEventNames[id];
}
