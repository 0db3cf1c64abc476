#pragma once

#include "entities/Trigger.h"

// The trigger classes that differ only in the target expression a firing uses. Each fires its
// second target by exchanging mTarget and mTarget2 around one call of the trigger's Fire, so
// that outside that call mTarget holds the primary expression.

// A plain trigger with one member nothing reads.
class Info_Trigger : public trigger {
public:
    ENTITY_CLASS(Info_Trigger, trigger);
    Info_Trigger();

    ByteProperty mNothing;
};

// An on/off switch: its firings alternate between Target (switching on) and Target2 (off).
class trigger_switch : public trigger {
public:
    ENTITY_CLASS(trigger_switch, trigger);
    trigger_switch();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    // "On" and "Off" set the switch off when it is not already in that position.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // The switch flips only when the firing really fires.
    void Fire() override;

    StringPairProperty mTarget2;
    ByteProperty mSwitch;

private:
    static void CommandOn(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandOff(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[2];
};

// Fires its primary or secondary target by chance, or, in a named group, lets one member of the
// group use the primary target and the others the secondary.
class trigger_random : public trigger {
public:
    static constexpr uint8_t kSelection_Primary = 0;
    static constexpr uint8_t kSelection_Secondary = 1;
    static constexpr uint8_t kSelection_None = 255;
    static constexpr int kDefaultChance = 50;
    // mRandomize: when the choice is made.
    static constexpr int kRandomize_AtStart = 0;
    static constexpr int kRandomize_AfterFiring = 1;
    static constexpr int kRandomize_Both = 2;

    ENTITY_CLASS(trigger_random, trigger);
    trigger_random();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    // Chooses once at start unless a group-mate's choice already reached this member.
    void PostSpawn() override;
    // Chooses again after a firing only when the firing really fired.
    void Fire() override;
    // Without a group: the secondary when a roll of 1 to 100 is below Chance. With a group:
    // every member gets the secondary and one of them, by lot, the primary.
    virtual void PickTarget();

    ByteProperty mSelection;
    StringPairProperty mTarget2;
    StringPairProperty mGroup;
    IntProperty mChance;
    ByteProperty mRandomize;

private:
    bool RandomizesAfterFiring() const;
};

// A trigger whose toolkit use fires Target2; every other way of setting it off fires Target.
class trigger_device : public trigger {
public:
    ENTITY_CLASS(trigger_device, trigger);
    trigger_device();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    void UseToolkit() override;

    StringPairProperty mTarget2;
};
