/*
 * Packs game events into single integers and holds them for one server frame. Send appends at
 * mNumQueued, EndFrame zeroes the entries in use, and PopEvent walks the same array from the front
 * on the client. There 0 ends the queue and -1 marks an entry already taken. The text command
 * enters by the same path, building its code from names first.
 */
#include "entities/GameEventSender.h"

#include <cstdlib>

#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"

uint32_t GameEventSender::CharIdOf(GameEntity* entity)
{
    if (!entity)
        return 0;
    char text[32];
    if (!ClassInfo::GetPropertyText(entity->GetClassInfo(), entity, "CharID", text, sizeof text))
        return 0;
    return static_cast<uint32_t>(std::atoi(text));
}

const EntityCommand GameEventSender::kCommands[1] = {
    {"event", &GameEventSender::CommandEvent},
};

EntityClass GameEventSender::kClass = EntityClass::Of<GameEventSender>(kClassName, kClassId, {
    ENTITY_UNNAMED(mEvents, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mNumQueued, kPropertyMode_Local),
});

GameEventSender::GameEventSender() = default;

void GameEventSender::Spawn(int, int, ParamList&)
{
    mNumQueued = 0;
}

void GameEventSender::EndFrame()
{
    const int queued = mNumQueued.Get();
    for (int i = 0; i < queued && i < kQueueSize; ++i)
        mEvents[i] = 0;
    mNumQueued = 0;
}

int GameEventSender::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 1, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void GameEventSender::CommandEvent(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (argc < 1) {
        DebugTrace("EVENT cmd format: EVENT <event> [<dest> [<src>]]");
        return;
    }
    // Event id, plus 256 times the source's CharID, plus 65536 times the destination's: event 19
    // from 2 to 3 gives 19 + 512 + 196608 = 197139. An omitted argument adds nothing.
    uint32_t code = static_cast<uint32_t>(GetGameEventId(argv[0]));
    if (argc >= 3)
        code += 256u * CharIdOf(FindEntity("char", argv[2]));
    if (argc >= 2)
        code += 65536u * CharIdOf(FindEntity("char", argv[1]));
    static_cast<GameEventSender*>(self)->Send(code);
}

void GameEventSender::Send(uint32_t code)
{
    if (code == kBombExplodedCode)
        SetOffAllCharacters();
    // Read only after SetOffAllCharacters, because the events it queues through Send move the
    // count.
    const int queued = mNumQueued.Get();
    if (queued >= kQueueSize || queued < 0) {
        DebugTrace("EventSender recieved more than max %d events", kQueueSize);
        return;
    }
    mEvents[queued] = static_cast<int32_t>(code);
    mEvents[queued].SetAllChangeBits();
    mNumQueued = queued + 1;
}

uint32_t GameEventSender::PopEvent()
{
    // With entries -1, 19, 0 this returns 19 and leaves -1, -1, 0, so the next call returns 0.
    for (IntProperty& entry : mEvents) {
        const int32_t value = entry.Get();
        if (value > 0) {
            entry = -1;
            return static_cast<uint32_t>(value);
        }
        if (value == 0)
            return 0;
    }
    return 0;
}
