#include "entities/DialogPlayer.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "entities/SoundSender.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"

namespace {

PluginRecord gSoundSenderRecord(kPluginType_Entity, SoundSender::kClassName, SoundSender::kClassId,
                                NewPlugin<GameEntity, SoundSender>);
PluginRecord gEffectSenderRecord(kPluginType_Entity, EffectSender::kClassName, EffectSender::kClassId,
                                 NewPlugin<GameEntity, EffectSender>);
PluginRecord gDialogPlayerRecord(kPluginType_Entity, DialogPlayer::kClassName, DialogPlayer::kClassId,
                                 NewPlugin<GameEntity, DialogPlayer>);
PluginRecord gGameEventSenderRecord(kPluginType_Entity, GameEventSender::kClassName,
                                    GameEventSender::kClassId, NewPlugin<GameEntity, GameEventSender>);

}  // namespace

// The map's entity classes built so far, in the order of their class ids.
void RegisterEntityClasses(PluginRegistry& registry)
{
    registry.Register(&gSoundSenderRecord);
    registry.Register(&gEffectSenderRecord);
    registry.Register(&gDialogPlayerRecord);
    registry.Register(&gGameEventSenderRecord);
}
