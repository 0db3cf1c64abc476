/*
 * Turns touches, shots, uses and commands into one firing of a target, with optional dialog,
 * tutorial text, effects and sound. The flow follows mState: Trigger takes a ready entity to
 * triggered and starts the delay, the timer's "Fire" command runs Fire, and Fire leaves it fired
 * until "Reset" makes it ready again, or disabled when the reset delay is negative. Both delays
 * share mTimer and come back as commands. Spawn may begin in any of these states, and PostSpawn
 * finds the player's character, which receives the tutorial text.
 */
#include "entities/Trigger.h"

#include <cmath>

#include "entities/CharacterMembers.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"

// The flags and the state, on which CanUseGeneric and SeenBy depend, go to the client along with
// the sound; the delays, texts and targets stay local.
EntityClass trigger::kClass = EntityClass::Of<trigger>("trigger", 1008, {
    ENTITY_MEMBER(mTimer, kPropertyMode_Local),
    ENTITY_MEMBER(mFlags, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mEffect, kPropertyMode_Local),
    ENTITY_MEMBER(mEffect2, kPropertyMode_Local),
    ENTITY_MEMBER(mTriggerDelay, kPropertyMode_Local),
    ENTITY_MEMBER(mResetDelay, kPropertyMode_Local),
    ENTITY_MEMBER(mTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mState, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mSound, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSTutMsg, kPropertyMode_Local),
    ENTITY_MEMBER(mDTutMsg, kPropertyMode_Local),
    ENTITY_MEMBER(mSDialog, kPropertyMode_Local),
    ENTITY_MEMBER(mDDialog, kPropertyMode_Local),
    ENTITY_MEMBER(mPlayer, kPropertyMode_Local),
});

// StartTimer sends "Fire" and "Reset" by name, so these two entries must keep their spelling.
// HandleCommand passes the table's length as a literal 7, which must change with it.
const EntityCommand trigger::kCommands[7] = {
    {"Shot", &trigger::CommandShot},     {"UseGeneric", &trigger::CommandUseGeneric},
    {"UseToolkit", &trigger::CommandUseToolkit}, {"Fire", &trigger::CommandFire},
    {"Reset", &trigger::CommandReset},   {"Enable", &trigger::CommandEnable},
    {"Disable", &trigger::CommandDisable},
};

namespace {

// Indexed by the "Effect" value minus 1, so the order of the names is part of the map data's
// meaning.
constexpr const char* kBuiltInEffectNames[trigger::kBuiltInEffects] = {
    "trigger_smokepuff", "trigger_small_sparks", "trigger_big_sparks"};

constexpr int kPlayerCharId = 0;

// "DialogPlayer=(dialog <entry>)" for a present, non-empty key; "" otherwise.
void SetDialogTarget(StringPairProperty& member, const ParamList& params, const char* key)
{
    // The entry is wrapped as a target expression because Fire hands it to FireTargets, just like
    // mTarget.
    const char* entry = params.GetString(key);
    if (!*entry) {
        member.Set("");
        return;
    }
    String text("DialogPlayer=(dialog ");
    text.Append(entry);
    text.Append(")");
    member.Set(text.Text());
}

trigger* Self(GameEntity* self) { return static_cast<trigger*>(self); }

}  // namespace

trigger* AsTrigger(GameEntity* entity)
{
    // The class test guards the unchecked downcast; null and entities of other classes give null.
    return entity && entity->IsKindOf("trigger") ? static_cast<trigger*>(entity) : nullptr;
}

void SwapStrings(StringPairProperty& a, StringPairProperty& b)
{
    a.SwapText(b);
}

trigger::trigger() = default;

void trigger::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    mMass = 0.0f;
    mBoundRadius = 0.0f;

    mFlags = static_cast<int16_t>(params.GetInt("spawnflags"));
    mEffect = static_cast<uint8_t>(params.GetInt("Effect"));
    mEffect2.Set(params.GetString("Effect2"));
    mTriggerDelay = params.GetFloat("TriggerDelay");
    mResetDelay = params.GetFloat("ResetDelay");
    mTarget.Set(params.GetString("Target"));
    // When the map flag is off or there is no game object, both texts stay empty, and
    // ShowTutorialMessage then returns at once.
    const bool tutorials = gGameApp && gGameApp->GetMapFlagBit1();
    mSTutMsg.Set(tutorials ? params.GetString("TutorialMsg") : "");
    mDTutMsg.Set(tutorials ? params.GetString("TutorialMsgDynamic") : "");

    mState = static_cast<uint8_t>(params.GetInt("State"));
    mVisible = 0;
    mCollideActors = 1;
    mCollideWorld = 0;
    switch (mState.Get()) {
    case kTriggerState_Triggered:
        // A delay of zero is not started here: PostSpawn fires such a trigger, after it has looked
        // up the player.
        if (mTriggerDelay.Get() > 0.0f)
            StartTimer(mTriggerDelay.Get(), "Fire");
        break;
    case kTriggerState_Fired:
        StartTimer(mResetDelay.Get(), "Reset");
        break;
    case kTriggerState_Ready:
    case kTriggerState_Disabled:
        break;
    default:
        // A state value outside the known ones becomes ready, so the rest of the code meets only
        // the four named states.
        mState = kTriggerState_Ready;
        break;
    }

    mSound.Set(params.GetString("Sound"));
    SetDialogTarget(mSDialog, params, "Dialog");
    SetDialogTarget(mDDialog, params, "DynamicDialog");
    mPlayer.Set(EntityHandle{});
}

void trigger::PostSpawn()
{
    EntityIterator it;
    while (GameEntity* character = it.NextOfClass("char")) {
        int found = 0;
        // The found flag matters because the player's id is 0: a character without the member, if
        // read as 0, would pass for the player.
        if (ReadMemberInt(character, "CharID", &found) == kPlayerCharId && found) {
            mPlayer.SetFromRecord(character);
            break;
        }
    }
    // Comes after the search, so that a trigger firing right at the start already has a receiver
    // for its tutorial text.
    if (mState.Get() == kTriggerState_Triggered && std::fabs(mTriggerDelay.Get()) < 0.001f)
        Fire();
}

int trigger::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 7, this, argv, argc, notice))
        return 1;
    return actor::HandleCommand(argv, argc, notice);
}

void trigger::StartTimer(float delay, const char* command)
{
    // The delay ends as a command message to this entity, so a timed firing or reset takes the
    // same path as one ordered by another entity.
    mTimer.Start(delay, this, kEntityMsg_Command, command);
}

void trigger::Trigger()
{
    // Further touches, shots or uses during the delay are dropped here and neither restart nor
    // shorten it.
    if (mState.Get() != kTriggerState_Ready)
        return;
    DebugTrace("Triggered");
    StartTimer(mTriggerDelay.Get(), "Fire");
    mState = kTriggerState_Triggered;
}

void trigger::OnTouch(actor* other)
{
    if (mState.Get() != kTriggerState_Ready || !other)
        return;
    DebugTrace("Touched by %s", other->GetName());
    if (!IsCharacter(other))
        return;
    int flag = 0;
    // The order decides: a client-controlled character counts as the player even if it is also a
    // "TRV". Each character gets one flag at most.
    if (ReadMemberInt(other, "IsClientControlled"))
        flag = kFlag_Player;
    else if (other->IsKindOf("TRV"))
        flag = kFlag_Officer;
    else {
        switch (ReadMemberInt(other, "CharType")) {
        case kCharType_Civilian: flag = kFlag_Civilian; break;
        case kCharType_Suspect: flag = kFlag_Suspect; break;
        case kCharType_Hostage: flag = kFlag_Hostage; break;
        default: break;
        }
    }
    // A character of an unlisted type keeps flag 0 and sets nothing off.
    if (flag && HasFlag(flag))
        Trigger();
}

void trigger::OnShot(TraceResult*, BulletRay*)
{
    if (mState.Get() != kTriggerState_Ready || !HasFlag(kFlag_Shootable))
        return;
    DebugTrace("Shot");
    Trigger();
}

bool trigger::SeenBy(uint32_t purpose) const
{
    // Outside the ready state traces pass through, so a disabled or waiting trigger does not get
    // in the way of shots and uses.
    if (mState.Get() != kTriggerState_Ready)
        return false;
    switch (purpose) {
    case kPurpose_Shot: return HasFlag(kFlag_Shootable);
    case kPurpose_Use: return HasFlag(kFlag_GenericUse | kFlag_ToolkitUse);
    case kPurpose_Toolkit: return HasFlag(kFlag_ToolkitUse);
    default: return false;
    }
}

void trigger::TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                       uint32_t purpose)
{
    if (SeenBy(purpose))
        actor::TraceRay(start, end, mask, result, purpose);
}

int trigger::TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, uint32_t purpose,
                                 float* entry, float* exit)
{
    return SeenBy(purpose) ? actor::TraceBoundingSphere(start, end, mask, purpose, entry, exit) : 0;
}

void trigger::UseGeneric()
{
    if (mState.Get() != kTriggerState_Ready)
        return;
    DebugTrace("UseGeneric");
    if (HasFlag(kFlag_GenericUse))
        Trigger();
}

void trigger::UseToolkit()
{
    if (mState.Get() != kTriggerState_Ready || !HasFlag(kFlag_ToolkitUse))
        return;
    DebugTrace("UseToolkit");
    // Skips the timer and fires at once, because CanUseToolkit has already reported the trigger
    // delay as the time the use takes.
    mState = kTriggerState_Triggered;
    Fire();
}

int trigger::CanUseGeneric() const
{
    return HasFlag(kFlag_GenericUse) && mState.Get() == kTriggerState_Ready ? 1 : 0;
}

int trigger::CanUseToolkit(float* useTime) const
{
    // Written even when the answer is 0; the caller may pass null. The delay is raised to
    // kMinToolkitTime if shorter, so a trigger without a delay still takes that long.
    if (useTime)
        *useTime = mTriggerDelay.Get() > kMinToolkitTime ? mTriggerDelay.Get() : kMinToolkitTime;
    return HasFlag(kFlag_ToolkitUse) && mState.Get() == kTriggerState_Ready ? 1 : 0;
}

void trigger::ShowTutorialMessage()
{
    // The dynamic text is used once the AI is ready, the static one before that; Fire chooses the
    // dialog in the same way.
    const char* text = IsAIReady() ? mDTutMsg.Get() : mSTutMsg.Get();
    if (!*text)
        return;
    // Without the player's character the text has no receiver; the firing goes on.
    GameEntity* player = mPlayer.Get().ResolveServer();
    PropertyValue* message = FindMember(player, "TutorialMsg");
    if (!message) {
        DebugTrace("No player character for the tutorial message");
        return;
    }
    SetMemberText(player, "TutorialMsg", text);
    // Sets the change bits outright, so the mark does not depend on whether the new text differs
    // from the last one.
    message->SetAllChangeBits();
}

void trigger::Fire()
{
    if (!WouldFire())
        return;
    // Stays set through the whole firing, during which the fired targets may lead back to this
    // entity.
    mFiring = true;
    ShowTutorialMessage();
    if (*mTarget.Get()) {
        const int found = FireTargets(mTarget.Get());
        DebugTrace("Triggered entity %s (%d found)", mTarget.Get(), found);
    }
    const char* dialog = IsAIReady() ? mDDialog.Get() : mSDialog.Get();
    if (*dialog)
        FireTargets(dialog);
    const Vector3 at = mPos.Get();
    const int effect = mEffect.Get();
    // Effect 2 picks index 1, "trigger_small_sparks"; 0 and values above kBuiltInEffects send
    // nothing. An "Effect2" name is sent in addition, not instead.
    if (effect >= 1 && effect <= kBuiltInEffects)
        SendEffect(kBuiltInEffectNames[effect - 1], &at, nullptr, nullptr);
    if (*mEffect2.Get())
        SendEffect(mEffect2.Get(), &at, nullptr, nullptr);
    if (*mSound.Get())
        SendSound(mSound.Get(), &at);
    // A reset delay of 0 or more makes the trigger repeat; a negative one, such as -1, makes it
    // fire once and then wait for an "Enable" command.
    if (mResetDelay.Get() >= 0.0f) {
        StartTimer(mResetDelay.Get(), "Reset");
        mState = kTriggerState_Fired;
    } else {
        Disable();
    }
    mFiring = false;
}

void trigger::Reset()
{
    // Disable does not stop mTimer, so a reset may arrive late; this test keeps it from reviving a
    // disabled trigger.
    if (mState.Get() != kTriggerState_Fired)
        return;
    DebugTrace("Ready");
    mState = kTriggerState_Ready;
}

void trigger::Enable()
{
    // Acts on a disabled trigger only, so it cannot cut short a delay in the triggered or fired
    // state.
    if (mState.Get() != kTriggerState_Disabled)
        return;
    DebugTrace("Ready");
    mState = kTriggerState_Ready;
}

void trigger::Disable()
{
    if (mState.Get() == kTriggerState_Disabled)
        return;
    DebugTrace("Disabled");
    mState = kTriggerState_Disabled;
}

void trigger::CommandShot(GameEntity* self, char**, int, NotifyProperty*)
{
    DebugTrace("Shot");
    // Tests only the flag, since Trigger itself checks for the ready state.
    if (Self(self)->HasFlag(kFlag_Shootable))
        Self(self)->Trigger();
}

void trigger::CommandUseGeneric(GameEntity* self, char**, int, NotifyProperty*) { Self(self)->UseGeneric(); }
void trigger::CommandUseToolkit(GameEntity* self, char**, int, NotifyProperty*) { Self(self)->UseToolkit(); }
void trigger::CommandFire(GameEntity* self, char**, int, NotifyProperty*) { Self(self)->Fire(); }
void trigger::CommandReset(GameEntity* self, char**, int, NotifyProperty*) { Self(self)->Reset(); }
void trigger::CommandEnable(GameEntity* self, char**, int, NotifyProperty*) { Self(self)->Enable(); }
void trigger::CommandDisable(GameEntity* self, char**, int, NotifyProperty*) { Self(self)->Disable(); }
