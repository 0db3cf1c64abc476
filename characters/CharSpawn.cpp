#include "characters/Char.h"

#include <string>

#include "characters/CharHandlerTable.h"
#include "game/tables/ParamList.h"

void Char::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    mCharID = static_cast<uint8_t>(params.GetInt("Position"));
    mCharType = static_cast<uint8_t>(params.GetInt("Type"));
    int found = 0;
    const int health = params.GetInt("health", &found);
    mHealth = static_cast<uint8_t>(found ? health : 100);
    const float eyeHeight = params.GetFloat("EyeHeight", &found);
    mEyeHeight = found ? eyeHeight : 21.0f;
    mCharName.Set(GetName());
    delete mStateMachine;
    mStateMachine = new CharHandlerTable(this);
    mStateMachine->Build((std::string(GetClassName()) + "_data.dat").c_str());
}
