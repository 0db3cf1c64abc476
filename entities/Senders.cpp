#include "entities/DialogPlayer.h"
#include "entities/EffectSender.h"
#include "entities/SoundSender.h"
#include "game/DebugTrace.h"

EntityClass SoundSender::kClass = EntityClass::WithoutRow<SoundSender>(kClassName, kClassId);
EntityClass EffectSender::kClass = EntityClass::Of<EffectSender, GameEntity>(kClassName, kClassId);
EntityClass DialogPlayer::kClass = EntityClass::Of<DialogPlayer, GameEntity>(kClassName, kClassId);

EffectSender::EffectSender()
{
    kClass.Publish(this, {});
}

DialogPlayer::DialogPlayer()
{
    kClass.Publish(this, {});
}

void SoundSender::Send(const char* name, const Vector3*)
{
    DebugTrace("SoundSender: '%s' not sent (sound slots are not built)", name ? name : "");
}

void EffectSender::Send(const char* name, const Vector3*, const Vector3*, const char*)
{
    DebugTrace("EffectSender: '%s' not sent (effect records are not built)", name ? name : "");
}

float DialogPlayer::Play(const char*, const char*, const char*, GameEntity*, GameEntity*)
{
    return 0.0f;
}

float DialogPlayer::PlayRandom(GameEntity*, const char*)
{
    return 0.0f;
}

float DialogPlayer::Find(GameEntity*, const char*)
{
    return 0.0f;
}
