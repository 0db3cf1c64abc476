/*
 * Chooses which of two target expressions a trigger's firing runs: by switch position, by lot, or
 * by the way it was set off. Spawn reads the second expression; a firing that needs it exchanges
 * it into mTarget, fires, and exchanges it back. The switch and random classes ask WouldFire
 * before the base Fire, so a refused firing changes neither position nor selection. Grouped random
 * triggers share their choice: one member's pick writes mSelection in the others.
 */
#include "entities/TriggerVariants.h"

#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/tables/ParamList.h"

EntityClass Info_Trigger::kClass = EntityClass::Of<Info_Trigger>("Info_Trigger", 1028, {
    ENTITY_MEMBER(mNothing, kPropertyMode_Local),
});
EntityClass trigger_switch::kClass = EntityClass::Of<trigger_switch>("trigger_switch", 1021, {
    ENTITY_MEMBER(mTarget2, kPropertyMode_Local),
    ENTITY_MEMBER(mSwitch, kPropertyMode_Local),
});
EntityClass trigger_random::kClass = EntityClass::Of<trigger_random>("trigger_random", 1024, {
    ENTITY_MEMBER(mSelection, kPropertyMode_Local),
    ENTITY_MEMBER(mTarget2, kPropertyMode_Local),
    ENTITY_MEMBER(mGroup, kPropertyMode_Local),
    ENTITY_MEMBER(mChance, kPropertyMode_Local),
    ENTITY_UNNAMED(mRandomize, kPropertyMode_Local),
});
EntityClass trigger_device::kClass = EntityClass::Of<trigger_device>("trigger_device", 1026, {
    ENTITY_MEMBER(mTarget2, kPropertyMode_Local),
});

Info_Trigger::Info_Trigger() = default;

// ----------------------------------------------------------------------------------------------
// trigger_switch

const EntityCommand trigger_switch::kCommands[2] = {
    {"On", &trigger_switch::CommandOn},
    {"Off", &trigger_switch::CommandOff},
};

trigger_switch::trigger_switch() = default;

void trigger_switch::Spawn(int solidId, int lightId, ParamList& params)
{
    trigger::Spawn(solidId, lightId, params);
    mTarget2.Set(params.GetString("Target2"));
    mSwitch = static_cast<uint8_t>(params.GetInt("Switch"));
}

int trigger_switch::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 2, this, argv, argc, notice))
        return 1;
    return trigger::HandleCommand(argv, argc, notice);
}

void trigger_switch::Fire()
{
    // This must be asked before the base Fire runs, because firing changes the state it reads. A
    // refused call still goes to the base but leaves mSwitch and both expressions alone.
    if (!WouldFire()) {
        trigger::Fire();
        return;
    }
    if (mSwitch.Get() == 1) {
        // The position changes before the firing, so commands that the target expression sends
        // back here see the new one. With mSwitch 1, Target "a" and Target2 "b", this firing runs
        // "b" and leaves mSwitch 0; the next runs "a" and leaves 1.
        mSwitch = 0;
        SwapStrings(mTarget, mTarget2);
        trigger::Fire();
        SwapStrings(mTarget, mTarget2);
    } else {
        mSwitch = 1;
        trigger::Fire();
    }
}

void trigger_switch::CommandOn(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* s = static_cast<trigger_switch*>(self);
    // The command goes through Trigger, so the trigger delay applies and mSwitch changes only in
    // the later Fire.
    if (s->mSwitch.Get() != 1) {
        s->Trigger();
        DebugTrace("On");
    } else {
        DebugTrace("On: switch already on.");
    }
}

void trigger_switch::CommandOff(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* s = static_cast<trigger_switch*>(self);
    if (s->mSwitch.Get() != 0) {
        s->Trigger();
        DebugTrace("Off");
    } else {
        DebugTrace("Off: switch already off.");
    }
}

// ----------------------------------------------------------------------------------------------
// trigger_random

trigger_random::trigger_random() = default;

void trigger_random::Spawn(int solidId, int lightId, ParamList& params)
{
    trigger::Spawn(solidId, lightId, params);
    mTarget2.Set(params.GetString("Target2"));
    mGroup.Set(params.GetString("Group"));
    int found = 0;
    const int chance = params.GetInt("Chance", &found);
    // An explicit Chance of 0 is kept; only a missing key gives the default.
    mChance = found ? chance : kDefaultChance;
    mRandomize = static_cast<uint8_t>(params.GetInt("Randomize"));
    // Marks the choice as still open for PostSpawn. It has to be set before a group-mate picks, or
    // it would wipe out that pick.
    mSelection = kSelection_None;
}

void trigger_random::PostSpawn()
{
    // In a group of three that randomizes at start, the first member's PostSpawn sets all three
    // selections, and the other two skip this block instead of drawing again.
    if (mSelection.Get() == kSelection_None) {
        if (mRandomize.Get() == kRandomize_AtStart || mRandomize.Get() == kRandomize_Both) {
            PickTarget();
        } else {
            DebugTrace("Trigger does not randomize at startup; using primary target");
            mSelection = kSelection_Primary;
        }
    }
    // Comes last because the base may fire at once, and that firing needs a settled selection.
    trigger::PostSpawn();
}

bool trigger_random::RandomizesAfterFiring() const
{
    return mRandomize.Get() == kRandomize_AfterFiring || mRandomize.Get() == kRandomize_Both;
}

void trigger_random::Fire()
{
    if (!WouldFire()) {
        trigger::Fire();
        return;
    }
    // Read once before firing, since the target may lead to another pick that rewrites mSelection.
    // Any value but secondary counts as primary.
    const bool primary = mSelection.Get() != kSelection_Secondary;
    if (primary) {
        trigger::Fire();
    } else {
        SwapStrings(mTarget, mTarget2);
        trigger::Fire();
        SwapStrings(mTarget, mTarget2);
    }
    // In a group only the member that just used the primary target draws again; a secondary firing
    // leaves the lot where it is.
    if (RandomizesAfterFiring() && (!*mGroup.Get() || primary))
        PickTarget();
}

void trigger_random::PickTarget()
{
    if (!*mGroup.Get()) {
        // The comparison is strict: with Chance 50, rolls 1 to 49 give the secondary and 50 to 100
        // the primary. A Chance of 1 or less never gives the secondary.
        if (RandomInt(1, 100) < mChance.Get()) {
            DebugTrace("Random-picking secondary target");
            mSelection = kSelection_Secondary;
        } else {
            DebugTrace("Random-picking primary target");
            mSelection = kSelection_Primary;
        }
        return;
    }
    int count = 0;
    EntityIterator all;
    while (GameEntity* entity = all.NextOfClass("Trigger_Random")) {
        auto* member = static_cast<trigger_random*>(entity);
        if (StrEqualNoCase(member->mGroup.Get(), mGroup.Get())) {
            member->mSelection = kSelection_Secondary;
            ++count;
        }
    }
    // The loop above has already given this trigger the secondary, so a group of one must be set
    // back to primary.
    if (count <= 1) {
        DebugTrace("Group %s has only one member -- using primary target", mGroup.Get());
        mSelection = kSelection_Primary;
        return;
    }
    const int chosen = RandomInt(1, count);
    int n = 0;
    EntityIterator again;
    while (GameEntity* entity = again.NextOfClass("Trigger_Random")) {
        auto* member = static_cast<trigger_random*>(entity);
        // The name test comes first, so n counts group members only. With count 3 and chosen 2,
        // the second member met gets the primary and the others keep the secondary.
        if (StrEqualNoCase(member->mGroup.Get(), mGroup.Get()) && ++n == chosen) {
            member->mSelection = kSelection_Primary;
            DebugTrace("Group %s picked %s to use primary target", mGroup.Get(), member->GetName());
            return;
        }
    }
}

// ----------------------------------------------------------------------------------------------
// trigger_device

trigger_device::trigger_device() = default;

void trigger_device::Spawn(int solidId, int lightId, ParamList& params)
{
    trigger::Spawn(solidId, lightId, params);
    mTarget2.Set(params.GetString("Target2"));
}

void trigger_device::UseToolkit()
{
    // The exchange brackets the test, so a refused use also ends with mTarget as it was.
    SwapStrings(mTarget, mTarget2);
    if (mState.Get() == kTriggerState_Ready && HasFlag(kFlag_ToolkitUse)) {
        DebugTrace("UseToolkit");
        // Fire works only from Triggered, so the state is set directly and the trigger delay is
        // skipped.
        mState = kTriggerState_Triggered;
        Fire();
    }
    SwapStrings(mTarget, mTarget2);
}
