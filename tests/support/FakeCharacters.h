#pragma once

#include <string>
#include <vector>

#include "characters/Char.h"
#include "entities/Grenade.h"
#include "entities/Gun.h"
#include "engine/Vector3.h"
#include "objects/StringPairProperty.h"

// A stand-in for the character class until it exists: "Char" (5000) with the members and
// commands the world entities use of a character, and its officer kind "TRV" (5001). Map keys:
// the actor's, "CharID", "CharName", "CharType", "Health" (100 when missing) and
// "IsClientControlled".
class FakeCharacter : public Char {
public:
    static constexpr uint32_t kClassId = 5000;
    static constexpr int kDefaultHealth = 100;

    ENTITY_CLASS(FakeCharacter, actor);
    FakeCharacter();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    // "killed", "downed", "moveto" and "dialog" are taken and written down in mCommands (with
    // their words, blank-separated); any other word goes to the actor.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    Vector3 GetEyePosition() const override;

    // Registers "Char" and "TRV" with the program's registry (again: nothing).
    static void Register();

    // Eye height above mPos.
    static constexpr float kEyeHeight = 30.0f;

    std::vector<std::string> mCommands;
};

class FakeOfficer : public FakeCharacter {
public:
    static constexpr uint32_t kClassId = 5001;
    ENTITY_CLASS(FakeOfficer, FakeCharacter);
};

// The characters' item steps that put guns and thrown devices into the world. A dropped gun:
// the template "Gun_<item>" with the weapon id, the rounds stored, placed by the holder's skin
// slot 1 (or at the holder) and launched from rest with "DroppedWeapon". A held gun's
// "LinkedGun_<item>" for the holder. A thrown device of its template ("Flashbang", "CSGrenade",
// "Chemlite"), armed, at the throw position and launched.
Gun* CreateWorldGun(FakeCharacter& holder, const char* item, int weapon, int rounds1, int rounds2);
LinkedGun* CreateLinkedGun(FakeCharacter& holder, const char* item, int weapon, int rounds1, int rounds2);
throwable* ThrowDevice(FakeCharacter* thrower, const char* templateName, const Vector3& at, const Vector3& velocity);
