/*
 * Registers SoundSender without member list; Send plays nothing and only traces the requested
 * name.
 */
#include "entities/SoundSender.h"
#include "game/DebugTrace.h"

EntityClass SoundSender::kClass = EntityClass::WithoutRow<SoundSender>(kClassName, kClassId);

void SoundSender::Send(const char* name, const Vector3*)
{
    DebugTrace("SoundSender: '%s' not sent (sound slots are not built)", name ? name : "");
}
