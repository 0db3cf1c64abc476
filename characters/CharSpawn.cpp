#include "characters/Char.h"

#include <cmath>
#include <cstdio>

#include "characters/CharHandlerTable.h"
#include "engine/MathUtils.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"

namespace {

constexpr float kDefaultEyeHeight = 21.0f;
constexpr float kDefaultCharRadius = 12.0f;
// A radius this close to 0 counts as none.
constexpr float kNoCharRadius = 0.001f;
constexpr uint8_t kDefaultHealth = 100;
// At this health or less a spawning character falls at once.
constexpr uint8_t kDownedHealth = 15;
constexpr float kAutoCrouchCheckSpread = 0.2f;

struct ByteKey {
    const char* key;
    ByteProperty Char::*member;
};

// In the order they are read; an absent key gives 0.
const ByteKey kByteKeys[] = {
    {"Position", &Char::mCharID},
    {"Type", &Char::mCharType},
    {"Race", &Char::mRace},
    {"stress", &Char::mAIStress},
    {"marksmanship", &Char::mAIMarksmanship},
    {"aggression", &Char::mAIAggression},
    {"experience", &Char::mAIExperience},
    {"friendly", &Char::mAIFriendly},
    {"leadership", &Char::mAILeadership},
    {"ImmuneToCSGas", &Char::mImmuneToCSGas},
};

float FloatKey(const ParamList& params, const char* key, float absent)
{
    int found = 0;
    float value = params.GetFloat(key, &found);
    return found ? value : absent;
}

} // namespace

void Char::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    mCharHeading = static_cast<float>(M_PI / 2) - mAngle;
    mAimHeading = mCharHeading.Get();
    mAngle = mCharHeading.Get();

    for (const ByteKey& key : kByteKeys)
        (this->*key.member) = static_cast<uint8_t>(params.GetInt(key.key));
    int found = 0;
    int health = params.GetInt("health", &found);
    mHealth = found ? static_cast<uint8_t>(health) : kDefaultHealth;

    mInventory.ResetItems();
    mEyeHeight = FloatKey(params, "EyeHeight", kDefaultEyeHeight);
    mStartPos = mPos.Get();
    mCharName.Set(GetName());
    if (!GetName()[0])
        DebugTrace("Character is not named!");
    float radius = FloatKey(params, "CharRadius", kDefaultCharRadius);
    mCharBoundRadius = std::fabs(radius) < kNoCharRadius ? kDefaultCharRadius : radius;
    mSkinEntry = GetSkinEntry(GetSkinIndex(0));
    mDialogIndex = 0;
    mAmmoTable = GetAmmoTable(GetClassName());

    char dataFile[64];
    std::snprintf(dataFile, sizeof dataFile, "%s_data.dat", GetClassName());
    // Spawning runs once; a second spawn starts the machine afresh rather than leaking the first.
    delete mStateMachine;
    mStateMachine = new CharHandlerTable(this);
    mStateMachine->Build(dataFile);
    mBody.LoadAnimTable();

    // The stop bit alone: every character gets "stop" while it spawns.
    mActions = static_cast<int32_t>(kAction_Stop);
    PostMove();
    if (mHealth <= kDownedHealth)
        mStateMachine->PostEvent(mStateMachine->FindEvent(mHealth == 0 ? "killed" : "downed", 1), nullptr);

    mAutoCrouchCheckTime = GameApp::mGameTime + RandomFloat(0.0f, kAutoCrouchCheckSpread);
    mAutoCrouchFlags = 1;
}
