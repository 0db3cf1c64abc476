#pragma once

#include <cstdint>

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"

// The per-world queue of game events: up to 100 32-bit codes per server frame in a
// replicated queue (server to client, reliable), emptied in EndFrame; the client's HUD takes
// them out with PopEvent. Created once by the server start with "TargetName=GameEventSender".
class GameEventSender : public GameEntity {
public:
    static constexpr uint32_t kClassId = 2001;
    static constexpr const char* kClassName = "GameEventSender";
    static constexpr int kQueueSize = 100;
    // The code that also sets off every character ("BombExploded" with both ids 0).
    static constexpr uint32_t kBombExplodedCode = 19;

    ENTITY_CLASS(GameEventSender, GameEntity);
    GameEventSender();
    // Reads no keys; NumQueued := 0.
    void Spawn(int a, int b, ParamList& params) override;
    // Server, after the frame's updates went out: the queued entries become 0 (ordinary stores)
    // and NumQueued 0.
    void EndFrame() override;
    // "event <name> [<dest> [<src>]]", then the GameEntity commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;

    // Server: queues one code; the 101st in a frame is dropped with a trace. The code 19 first
    // sets off every character (SetOffAllCharacters), whose events queue here before it.
    void Send(uint32_t code);
    // Client: the first queued code (marking it taken, locally), 0 when none.
    uint32_t PopEvent();

    // A character's "CharID" (0 when the entity is null or has none).
    static uint32_t CharIdOf(GameEntity* entity);

    int32_t GetNumQueued() const { return mNumQueued.Get(); }
    int32_t GetEvent(int index) const { return mEvents[index].Get(); }

    IntProperty mEvents[kQueueSize];
    IntProperty mNumQueued;

private:
    static void CommandEvent(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[1];
};
