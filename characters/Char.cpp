/*
 * Registers the class records of the character base and its twelve kinds, and holds how a
 * character is built, torn down and sized for collisions. A kind passes its name to the second
 * constructor, which ties the body, move goal and inventory to the character, sets the defaults
 * and refreshes the shared fire delay; only then does the kind read its items. The order of the
 * published list is part of the network format, so moving or inserting an entry shifts the indexes
 * after it, and server and client must agree on it. The two radius methods belong together: one
 * picks a radius for a given opponent, the other gives a bound that covers either choice.
 */
#include "characters/Char.h"

#include <algorithm>
#include <cmath>

#include "characters/CharHandlerTable.h"
#include "game/GameApp.h"
#include "game/GameServices.h"

// The published members in their publication order, which is also the order of their
// replicated indexes and of "dump". The bare "Char" numbers none of them; its kinds do.
EntityClass Char::kClass = EntityClass::OfWithBarePlugin<Char>("Char", kClassId, {
    ENTITY_MEMBER(mStartPos, kPropertyMode_Local),
    ENTITY_MEMBER(mAimPitch, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mAimHeading, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mAimCmd, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mCharHeading, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mCharPitch, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mCharBank, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mPitch, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mBank, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mActions, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mUseStrength, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mUseTarget, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mPrimaryItem, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSecondaryItem, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mNextItem, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mCmdNotify, kPropertyMode_Local),
    ENTITY_MEMBER(mCrouchOffset, kPropertyMode_Local),
    ENTITY_MEMBER(mTurnToHeading, kPropertyMode_Local),
    ENTITY_MEMBER(mEyeHeight, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mViewOffset, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mClientViewOffset, kPropertyMode_Local),
    ENTITY_MEMBER(mIsClientControlled, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mHealth, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSkill, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mMaxSkill, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mRace, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mCharName, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mCharID, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mCharType, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mCharBoundRadius, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mDeadTime, kPropertyMode_Local),
    ENTITY_MEMBER(mAICmd, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mAICmdEntity, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mAICmdDoor, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mAICmdPoint, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mAICmdTeam, kPropertyMode_ClientToServer),
    ENTITY_MEMBER(mShadow, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mDialogIndex, kPropertyMode_ClientToServer, 1),
    ENTITY_MEMBER(mFlashbangLevel, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mCSGasLevel, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mImmuneToCSGas, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mAIStress, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mAIMarksmanship, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mAIAggression, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mAIExperience, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mAIFriendly, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mAILeadership, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mTutorialMsg, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mHideLocation, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mAimType, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mState, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mComplianceLevel, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mComplianceTime, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mStartMode, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mLastThreatTime, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mCanShootTime, kPropertyMode_Local, 1),
    ENTITY_MEMBER(mAttacker, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mDownedDir, kPropertyMode_Local),
    ENTITY_MEMBER(mDownedFidgetTime, kPropertyMode_Local),
    ENTITY_MEMBER(mAutoCrouchCheckTime, kPropertyMode_Local),
    ENTITY_MEMBER(mAutoCrouchFlags, kPropertyMode_Local),
    ENTITY_MEMBER(mWoundedTime, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mMarkedToEvac, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mMarkedNeutralized, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mMarkedDown, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mPlayersVisible, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mSecured, kPropertyMode_Local, 1),
});

// The kinds take ids 5001 to 5012 and add no published members. Code that asks for id 5000 still
// accepts them, because the test follows the parent chain up to Char.
EntityClass TRV::kClass = EntityClass::WithoutMembers<TRV>("TRV", 5001);
EntityClass BG1::kClass = EntityClass::WithoutMembers<BG1>("BG1", 5002);
EntityClass BG2::kClass = EntityClass::WithoutMembers<BG2>("BG2", 5003);
EntityClass BG3::kClass = EntityClass::WithoutMembers<BG3>("BG3", 5004);
EntityClass MH1::kClass = EntityClass::WithoutMembers<MH1>("MH1", 5005);
EntityClass MH2::kClass = EntityClass::WithoutMembers<MH2>("MH2", 5006);
EntityClass BF1::kClass = EntityClass::WithoutMembers<BF1>("BF1", 5007);
EntityClass KID::kClass = EntityClass::WithoutMembers<KID>("KID", 5008);
EntityClass PRH::kClass = EntityClass::WithoutMembers<PRH>("PRH", 5009);
EntityClass TAC::kClass = EntityClass::WithoutMembers<TAC>("TAC", 5010);
EntityClass FH1::kClass = EntityClass::WithoutMembers<FH1>("FH1", 5011);
EntityClass FH2::kClass = EntityClass::WithoutMembers<FH2>("FH2", 5012);

// One value shared by all characters, so constructing a single kind changes the delay for those
// that already exist.
float Char::SuspectFireDelay = 0.0f;

namespace {

// Equal to the next constant only by value: this one is a height offset, the next a time in
// seconds.
constexpr float kDefaultCrouchOffset = -12.0f;
// Lies further back than kThreatSeconds, so a new suspect does not count as a recent threat. At
// game time 0 the last threat is 12 seconds old, over the limit of 6; a start of 0 would make it
// look like a threat for the first 6 seconds.
constexpr float kNoThreatYet = -12.0f;
constexpr uint8_t kFullHealth = 100;

// Difficulty 0, 1 or 2; any other leaves the delay as it was.
void SetSuspectFireDelay()
{
    struct Setting {
        const char* key;
        float fallback;
    };
    // The row number is the difficulty, so the rows must stay in this order. Difficulty 1 reads
    // "SuspectFireDelay_Med" with 1.0 as its fallback.
    static constexpr Setting kSettings[] = {
        {"SuspectFireDelay_Easy", Char::kSuspectFireDelay_Easy},
        {"SuspectFireDelay_Med", Char::kSuspectFireDelay_Med},
        {"SuspectFireDelay_Hard", Char::kSuspectFireDelay_Hard},
    };
    // Without a game object the difficulty becomes -1, which fails the range test below and leaves
    // the delay alone.
    const int difficulty = gGameApp ? gGameApp->GetDifficulty() : -1;
    if (difficulty >= 0 && difficulty < 3)
        Char::SuspectFireDelay = GetConfigFloat(kSettings[difficulty].key, kSettings[difficulty].fallback);
}

}  // namespace

// Sets no defaults and does not touch SuspectFireDelay.
Char::Char() : mBody(this), mMoveGoal(this), mInventory(this, "") {}

// The sub-objects receive this while members declared after them are not yet constructed, so their
// constructors must not read those members.
Char::Char(const char* kindName) : mBody(this), mMoveGoal(this), mInventory(this, kindName)
{
    mCrouchOffset = kDefaultCrouchOffset;
    mIsClientControlled = 0;
    mHealth = kFullHealth;
    mSkill = kFullHealth;
    mMaxSkill = kFullHealth;
    // 0 means no order: SetAICommand stores the order plus 1, so order 0 arrives as 1.
    mAICmd = 0;
    mDialogIndex = 0;
    mFlashbangLevel = 0.0f;
    mCSGasLevel = 0.0f;
    mImmuneToCSGas = 0;
    mLastThreatTime = kNoThreatYet;
    mCanShootTime = 0.0f;
    mTutorialMsg.Set("");
    mAimType = 0;
    mComplianceLevel = 1;
    mComplianceTime = 0.0f;
    mStartMode = 0;
    mAttacker.SetFromRecord(nullptr);
    mDownedDir = 0;
    mWoundedTime = 0.0f;
    mMarkedToEvac = 0;
    mMarkedNeutralized = 0;
    mMarkedDown = 0;
    SetSuspectFireDelay();
}

Char::~Char()
{
    // The destructor's body runs before any member is destroyed, so the AI and the label cleanup
    // still find the body and the inventory intact.
    NotifyAICharacterGone(this);
    ReleaseVestLabel();
    // Null on a client copy, where delete does nothing.
    delete mStateMachine;
}

float Char::GetRadiusFor(actor* other)
{
    // A null opponent falls through to the actor's radius.
    if (other && other->IsKindOfId(kClassId))
        return mCharBoundRadius.Get();
    return actor::GetRadiusFor(other);
}

float Char::GetCollisionReach()
{
    // Must not be smaller than either radius GetRadiusFor can pick. The absolute value makes a
    // negative bound radius count by its size: -20 against an actor reach of 15 gives 20.
    return std::max(actor::GetCollisionReach(), std::fabs(mCharBoundRadius.Get()));
}
