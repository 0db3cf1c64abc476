#pragma once

#include <cstdint>

#include "objects/EntityClass.h"
#include "objects/EntityHandle.h"

class ScriptDataTable;

// The map's sequencer: it runs the "Script" section of "<entity name>.dat" one line per server
// update, sending commands to entities by name, waiting for them to report completion (or for
// their time-outs), sleeping, jumping and stopping. Server only; nothing is replicated.
class script : public GameEntity {
public:
    enum ScriptState : int32_t {
        kScriptState_Stopped = 0,
        kScriptState_Waiting = 1,
        kScriptState_Running = 2,
        kScriptState_Paused = 3,
        kScriptState_Sleeping = 4,
    };
    static constexpr int kMaxPending = 20;
    // Names a "wait" line reads.
    static constexpr int kMaxWaitNames = 8;
    // Characters of a "cmd" line's text used, and the longest command text sent.
    static constexpr int kMaxCmdChars = 599;
    static constexpr int kMaxCommandText = 299;
    static constexpr int16_t kNoRecord = -1;
    static constexpr const char* kCmdFormat = "Format: CMD <entity> <command>[(parameters)] [wait|nowait] [timeout]";

    // One entity whose completions the script expects; free while mCount is 0.
    struct PendingNotify {
        EntityHandle mEntity;
        float mDeadline = 0.0f;
        int32_t mCount = 0;
    };

    ENTITY_CLASS(script, GameEntity);
    script();

    // Loads the program of "<entity name>.dat" (a missing file or section is fatal); the script
    // does not start by itself.
    void Spawn(int a, int b, ParamList& params) override;
    // Waiting: the wait check; Running: one line; Sleeping: wakes once the wake time is reached.
    void Update(float dt) override;
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // A completion of an expected entity counts down its record and runs Update at once.
    void Notify(NotifyProperty* notice) override;

    // Changing to the state held does nothing; a pause keeps the state it interrupts.
    void SetState(int32_t state);
    int32_t GetState() const { return mState; }
    int32_t GetLine() const { return mLine; }
    const PendingNotify& GetPending(int i) const { return mNotify[i]; }

private:
    void RunLine();
    void RunCmd(int lineNumber, const char* text);
    void CmdFormatError(int lineNumber, const char* text);
    // Up to kMaxWaitNames names separated by blanks; none waits for everything pending.
    void StartWait(const char* names);
    void WaitCheck();
    void AddPending(GameEntity* entity, float timeout);

    static void CommandStart(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStop(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandPause(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandResume(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[4];

    ScriptDataTable* mTable = nullptr;
    int32_t mLine = 0;
    PendingNotify mNotify[kMaxPending];
    int32_t mState = kScriptState_Stopped;
    int32_t mPrevState = kScriptState_Stopped;
    int16_t mWaitList[kMaxPending];
    float mWakeTime = 0.0f;
};
