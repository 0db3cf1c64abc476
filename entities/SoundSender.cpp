#include "entities/SoundSender.h"

#include <cstdint>

#include "game/DebugTrace.h"
#include "game/GameServices.h"

EntityClass SoundSender::kClass = EntityClass::WithoutRow<SoundSender>(kClassName, kClassId);

SoundSender::SoundSender()
{
    for (ShortProperty& index : mSoundIndex)
        index.Register(kPropertyMode_ServerToClient, 0);
    for (VectorProperty& position : mSoundPos)
        position.Register(kPropertyMode_ServerToClient, 0);
}

void SoundSender::Send(const char* name, const Vector3* position)
{
    int slot = 0;
    while (slot < kSlots && mSoundIndex[slot].Get() != 0)
        ++slot;
    if (slot == kSlots) {
        DebugTrace("Unable to send %s -- too many sounds", name ? name : "");
        return;
    }
    int index = 0;
    GetSoundData(name, &index);
    if (index >= INT16_MAX)
        return;
    // Also for a sound without near distance, so the client plays it where it was sent.
    if (position)
        mSoundPos[slot] = *position;
    mSoundIndex[slot] = static_cast<int16_t>(index + 1);
    mSoundIndex[slot].SetAllChangeBits();
}

void SoundSender::EndFrame()
{
    for (ShortProperty& index : mSoundIndex)
        index = 0;
}

void SoundSender::UpdateSceneObjects(float)
{
    for (ShortProperty& index : mSoundIndex)
        index = 0;
}
