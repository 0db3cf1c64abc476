#include "support/FakeCharacters.h"

#include <cstdio>
#include <string>

#include "engine/TextUtils.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"
#include "game/tables/ParamList.h"
#include "objects/PluginRegistry.h"
#include "support/TestClasses.h"

EntityClass FakeCharacter::kClass = EntityClass::Of<FakeCharacter>("Char", kClassId, {
    ENTITY_MEMBER(mCharID, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mCharName, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mCharType, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mIsClientControlled, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mHealth, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mAimPitch, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mAimHeading, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mFlashbangLevel, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mCSGasLevel, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mImmuneToCSGas, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mTutorialMsg, kPropertyMode_ServerToClient, 1),
}, gTestClasses);
EntityClass FakeOfficer::kClass = EntityClass::WithoutMembers<FakeOfficer>("TRV", kClassId, {}, gTestClasses);

FakeCharacter::FakeCharacter() = default;

void FakeCharacter::Register()
{
    kClass.Register(PluginRegistry::Global());
    FakeOfficer::kClass.Register(PluginRegistry::Global());
}

void FakeCharacter::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    mCharID = static_cast<uint8_t>(params.GetInt("CharID"));
    mCharName.Set(params.GetString("CharName"));
    mCharType = static_cast<uint8_t>(params.GetInt("CharType"));
    mIsClientControlled = static_cast<uint8_t>(params.GetInt("IsClientControlled"));
    int found = 0;
    const int health = params.GetInt("Health", &found);
    mHealth = static_cast<uint8_t>(found ? health : kDefaultHealth);
}

int FakeCharacter::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    static const char* const kTaken[] = {"killed", "downed", "moveto", "dialog"};
    for (const char* word : kTaken) {
        if (argc > 0 && StrEqualNoCase(argv[0], word)) {
            std::string line = word;
            for (int i = 1; i < argc; ++i)
                line += std::string(" ") + argv[i];
            mCommands.push_back(line);
            return 1;
        }
    }
    return actor::HandleCommand(argv, argc, notice);
}

Vector3 FakeCharacter::GetEyePosition() const
{
    const Vector3& p = mPos.Get();
    return Vector3{p.x, p.y + kEyeHeight, p.z};
}

namespace {
constexpr const char* kTemplates = "EntTemplates.dat";

EntityHandleProperty& HandleOf(GameEntity* entity)
{
    static EntityHandleProperty handle;
    handle.SetFromRecord(entity);
    return handle;
}
}

Gun* CreateWorldGun(FakeCharacter& holder, const char* item, int weapon, int rounds1, int rounds2)
{
    char weaponKey[32];
    std::snprintf(weaponKey, sizeof weaponKey, "weapon=%d", weapon);
    const std::string name = std::string("Gun_") + item;
    auto* gun = static_cast<Gun*>(CreateTemplateEntity(name.c_str(), kTemplates, weaponKey, "TargetName=gun", nullptr));
    if (!gun)
        return nullptr;
    gun->SetRounds(rounds1, rounds2);
    gun->ValidatePosition(holder.mSkins[1], holder.mPos.Get());
    gun->Launch(Vector3{}, HandleOf(&holder));
    SendGameEvent(GetGameEventId("DroppedWeapon"), &holder, nullptr);
    return gun;
}

LinkedGun* CreateLinkedGun(FakeCharacter& holder, const char* item, int weapon, int rounds1, int rounds2)
{
    char weaponKey[32];
    std::snprintf(weaponKey, sizeof weaponKey, "weapon=%d", weapon);
    const std::string charKey = std::string("char=") + holder.GetName();
    const std::string name = std::string("LinkedGun_") + item;
    auto* gun = static_cast<LinkedGun*>(
        CreateTemplateEntity(name.c_str(), kTemplates, weaponKey, charKey.c_str(), "TargetName=gun", nullptr));
    if (gun)
        gun->SetRounds(rounds1, rounds2);
    return gun;
}

throwable* ThrowDevice(FakeCharacter* thrower, const char* templateName, const Vector3& at, const Vector3& velocity)
{
    throwable* device = AsThrowable(CreateTemplateEntity(templateName, kTemplates, nullptr));
    if (!device)
        return nullptr;
    if (device->IsKindOf("grenade") && !device->IsKindOf("chemlite")) {
        auto* g = static_cast<grenade*>(device);
        if (g->mState.Get() == grenade::kGrenade_Idle)
            g->mState = grenade::kGrenade_Armed;
    }
    device->mPos = at;
    device->Launch(velocity, HandleOf(thrower));
    return device;
}
