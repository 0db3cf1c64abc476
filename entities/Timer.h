#pragma once

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/TimerProperty.h"

// Fires its target expression every Frequency seconds (plus a random addition up to
// RandomAddTime) while enabled; commands and being triggered switch it. Server only.
class timer : public GameEntity {
public:
    // The member timer's message when an interval ends.
    static constexpr uint32_t kMessage_Expired = 0;
    // "spawnflags" of exactly this starts the timer disabled.
    static constexpr int kSpawnDisabled = 1;

    ENTITY_CLASS(timer, GameEntity);
    timer();

    void Spawn(int a, int b, ParamList& params) override;
    // Message 0: fires the target and, while enabled, starts the next interval.
    int HandleMessage(int msg, void* data, int size) override;
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Flips mEnabled, starting or stopping the interval with it.
    void Trigger() override;

    // Only with a positive frequency and a target; replaces a running interval.
    void StartInterval();

    TimerProperty mTimer;
    ByteProperty mEnabled;
    FloatProperty mFrequency;
    FloatProperty mRandomAddTime;
    StringPairProperty mTarget;

private:
    static void CommandStart(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStop(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandEnable(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandDisable(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[6];
};
