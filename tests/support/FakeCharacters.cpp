/*
 * Puts guns into the world for a character by creating them from templates, either loose and
 * launched or linked to the holder by name.
 */
#include "support/FakeCharacters.h"

#include <cstdio>
#include <string>

#include "engine/TextUtils.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"
#include "game/tables/ParamList.h"

namespace {
constexpr const char* kTemplates = "EntTemplates.dat";

EntityHandleProperty& HandleOf(GameEntity* entity)
{
    // One handle is shared by all calls, so the returned reference names this entity only until
    // the next call.
    static EntityHandleProperty handle;
    handle.SetFromRecord(entity);
    return handle;
}
}

Gun* CreateWorldGun(Char& holder, const char* item, int weapon, int rounds1, int rounds2)
{
    char weaponKey[32];
    std::snprintf(weaponKey, sizeof weaponKey, "weapon=%d", weapon);
    const std::string name = std::string("Gun_") + item;
    auto* gun = static_cast<Gun*>(CreateTemplateEntity(name.c_str(), kTemplates, weaponKey, "TargetName=gun", nullptr));
    // Without a gun there is no launch and no event.
    if (!gun)
        return nullptr;
    gun->SetRounds(rounds1, rounds2);
    // The gun is placed before it is launched, and the event is sent once it is in the world.
    gun->ValidatePosition(holder.mSkins[1], holder.mPos.Get());
    gun->Launch(Vector3{}, HandleOf(&holder));
    SendGameEvent(GetGameEventId("DroppedWeapon"), &holder, nullptr);
    return gun;
}

LinkedGun* CreateLinkedGun(Char& holder, const char* item, int weapon, int rounds1, int rounds2)
{
    char weaponKey[32];
    std::snprintf(weaponKey, sizeof weaponKey, "weapon=%d", weapon);
    // The template receives the holder as text, by entity name.
    const std::string charKey = std::string("char=") + holder.GetName();
    const std::string name = std::string("LinkedGun_") + item;
    auto* gun = static_cast<LinkedGun*>(
        CreateTemplateEntity(name.c_str(), kTemplates, weaponKey, charKey.c_str(), "TargetName=gun", nullptr));
    if (gun)
        gun->SetRounds(rounds1, rounds2);
    return gun;
}
