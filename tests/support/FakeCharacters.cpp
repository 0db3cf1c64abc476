#include "support/FakeCharacters.h"

#include "engine/TextUtils.h"
#include "game/tables/ParamList.h"
#include "objects/PluginRegistry.h"

EntityClass FakeCharacter::kClass = EntityClass::Of<FakeCharacter, actor>("Char", kClassId);
EntityClass FakeOfficer::kClass = EntityClass::Of<FakeOfficer, FakeCharacter>("TRV", kClassId);

FakeCharacter::FakeCharacter()
{
    kClass.Publish(this, {{mCharID, "mCharID", kPropertyMode_ServerToClient, 1},
                          {mCharName, "mCharName", kPropertyMode_ServerToClient, 1},
                          {mCharType, "mCharType", kPropertyMode_ServerToClient, 1},
                          {mIsClientControlled, "mIsClientControlled", kPropertyMode_ServerToClient, 1},
                          {mHealth, "mHealth", kPropertyMode_ServerToClient, 1},
                          {mAimPitch, "mAimPitch", kPropertyMode_ServerToClient},
                          {mAimHeading, "mAimHeading", kPropertyMode_ServerToClient},
                          {mFlashbangLevel, "mFlashbangLevel", kPropertyMode_ServerToClient},
                          {mCSGasLevel, "mCSGasLevel", kPropertyMode_ServerToClient},
                          {mImmuneToCSGas, "mImmuneToCSGas", kPropertyMode_ServerToClient},
                          {mTutorialMsg, "mTutorialMsg", kPropertyMode_ServerToClient, 1}});
}

FakeOfficer::FakeOfficer() { kClass.Publish(this, {}); }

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
