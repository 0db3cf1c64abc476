#pragma once

#include "entities/Actor.h"
#include "objects/EntityHandleProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/TimerProperty.h"

// The map's invisible event source. Characters of the kinds its flags choose set it off by
// touching it, and so do shots, a character's generic or toolkit use, the command "trigger" and
// target expressions; after its trigger delay it fires (tutorial text, target, dialog, effects,
// sound), then rearms after its reset delay or disables itself. Server only.
class trigger : public actor {
public:
    enum TriggerState : uint8_t {
        kTriggerState_Ready = 0,
        kTriggerState_Triggered = 1,
        kTriggerState_Fired = 2,
        kTriggerState_Disabled = 3,
    };
    // mFlags bits.
    static constexpr int kFlag_Player = 1;
    static constexpr int kFlag_Officer = 2;
    static constexpr int kFlag_Suspect = 4;
    static constexpr int kFlag_Shootable = 8;
    static constexpr int kFlag_GenericUse = 16;
    static constexpr int kFlag_ToolkitUse = 32;
    static constexpr int kFlag_Civilian = 128;
    static constexpr int kFlag_Hostage = 256;
    static constexpr int kFlag_ItemUse = 2048;
    // Trace purposes that may see a trigger.
    static constexpr uint32_t kPurpose_Shot = 1;
    static constexpr uint32_t kPurpose_Use = 2;
    static constexpr uint32_t kPurpose_Toolkit = 3;
    // The toolkit's use never lasts less.
    static constexpr float kMinToolkitTime = 5.0f;
    static constexpr int kBuiltInEffects = 3;

    ENTITY_CLASS(trigger, actor);
    trigger();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    // Finds the player's character; a trigger spawned Triggered without delay fires now.
    void PostSpawn() override;
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Ready only: starts the trigger delay ("Fire" to itself) and becomes Triggered.
    void Trigger() override;
    void OnTouch(actor* other) override;
    void OnShot(TraceResult* hit, BulletRay* bullet) override;
    // Rays and spheres see the trigger only while Ready and only for the purposes its flags
    // allow (SeenBy); otherwise the result is untouched and the sphere test answers 0.
    void TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                  uint32_t purpose) override;
    int TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, uint32_t purpose,
                            float* entry, float* exit) override;

    virtual void UseGeneric();
    // Ready with flag 32: Triggered and fired at once (the use time stood in for the delay).
    virtual void UseToolkit();
    // Triggered only, and not while this trigger's own firing runs (a target expression that
    // reaches it again does nothing).
    virtual void Fire();
    virtual void Reset();
    virtual void Enable();
    virtual void Disable();

    // For the character items and the AI: 1 when the use is allowed now.
    int CanUseGeneric() const;
    // `useTime`, when given, gets the delay the toolkit's use lasts (at least kMinToolkitTime).
    int CanUseToolkit(float* useTime) const;
    bool SeenBy(uint32_t purpose) const;
    // Whether a Fire now would fire.
    bool WouldFire() const { return mState.Get() == kTriggerState_Triggered && !mFiring; }

    TimerProperty mTimer;
    ShortProperty mFlags;
    ByteProperty mEffect;
    StringPairProperty mEffect2;
    FloatProperty mTriggerDelay;
    FloatProperty mResetDelay;
    StringPairProperty mTarget;
    ByteProperty mState;
    StringPairProperty mSound;
    StringPairProperty mSTutMsg;
    StringPairProperty mDTutMsg;
    StringPairProperty mSDialog;
    StringPairProperty mDDialog;
    EntityHandleProperty mPlayer;

protected:
    bool HasFlag(int flag) const { return (mFlags.Get() & flag) != 0; }
    // Starts the member timer sending the command to this trigger after `delay` seconds.
    void StartTimer(float delay, const char* command);
    void ShowTutorialMessage();

private:
    static void CommandShot(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandUseGeneric(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandUseToolkit(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandFire(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandReset(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandEnable(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandDisable(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[7];

    bool mFiring = false;
};

// The trigger of an entity of the trigger class chain; null for any other entity.
trigger* AsTrigger(GameEntity* entity);

// Exchanges the texts of two members.
void SwapStrings(StringPairProperty& a, StringPairProperty& b);
