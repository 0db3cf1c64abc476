/*
 * Runs a repeating timer that fires its target each time an interval ends. StartInterval arms
 * mTimer, whose message comes back to HandleMessage, which fires the target and arms the next
 * interval while mEnabled is 1. Commands and Trigger act on the same two members, the running
 * interval and mEnabled.
 */
#include "entities/Timer.h"

#include "engine/MathUtils.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/tables/ParamList.h"

EntityClass timer::kClass = EntityClass::Of<timer>("timer", 1010, {
    ENTITY_MEMBER(mTimer, kPropertyMode_Local),
    ENTITY_MEMBER(mEnabled, kPropertyMode_Local),
    ENTITY_MEMBER(mFrequency, kPropertyMode_Local),
    ENTITY_MEMBER(mRandomAddTime, kPropertyMode_Local),
    ENTITY_MEMBER(mTarget, kPropertyMode_Local),
});

const EntityCommand timer::kCommands[6] = {
    {"Start", &timer::CommandStart},   {"On", &timer::CommandStart},
    {"Stop", &timer::CommandStop},     {"Off", &timer::CommandStop},
    {"Enable", &timer::CommandEnable}, {"Disable", &timer::CommandDisable},
};

timer::timer() = default;

void timer::Spawn(int, int, ParamList& params)
{
    // Only the exact value 1 disables; 3, for example, leaves the timer enabled.
    mEnabled = params.GetInt("spawnflags") == kSpawnDisabled ? 0 : 1;
    mFrequency = params.GetFloat("Frequency");
    mRandomAddTime = params.GetFloat("RandomAddTime");
    mTarget.Set(params.GetString("Target"));
    if (mEnabled.Get() == 1)
        StartInterval();
}

void timer::StartInterval()
{
    // Written as a negated comparison so that a frequency that is no number is refused too.
    if (!(mFrequency.Get() > 0.0f) || !*mTarget.Get())
        return;
    float interval = mFrequency.Get();
    // Drawn anew for each interval: a Frequency of 10 with a RandomAddTime of 5 gives waits
    // between 10 and 15 seconds.
    if (mRandomAddTime.Get() > 0.0f)
        interval += RandomFloat(0.0f, mRandomAddTime.Get());
    mTimer.Start(interval, this, kMessage_Expired, nullptr);
}

int timer::HandleMessage(int msg, void* data, int size)
{
    if (msg != static_cast<int>(kMessage_Expired))
        return GameEntity::HandleMessage(msg, data, size);
    FireTargets(mTarget.Get());
    // Tested after the firing, so a target that disables this timer also prevents the next
    // interval.
    if (mEnabled.Get() == 1)
        StartInterval();
    return 1;
}

int timer::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 6, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void timer::Trigger()
{
    mEnabled = mEnabled.Get() ? 0 : 1;
    if (mEnabled.Get()) {
        DebugTrace("Triggered on");
        StartInterval();
    } else {
        DebugTrace("Triggered off");
        mTimer.Stop();
    }
}

void timer::CommandStart(GameEntity* self, char**, int, NotifyProperty*)
{
    // Leaves mEnabled alone: a disabled timer started this way fires once and is not armed again.
    static_cast<timer*>(self)->StartInterval();
}

void timer::CommandStop(GameEntity* self, char**, int, NotifyProperty*)
{
    // Ends only the running interval; mEnabled keeps its value, unlike with CommandDisable.
    static_cast<timer*>(self)->mTimer.Stop();
}

void timer::CommandEnable(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* t = static_cast<timer*>(self);
    DebugTrace("Enabled");
    t->mEnabled = 1;
    t->StartInterval();
}

void timer::CommandDisable(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* t = static_cast<timer*>(self);
    DebugTrace("Disabled");
    t->mEnabled = 0;
    t->mTimer.Stop();
}
