/*
 * Carries one-shot sounds from server to clients through a small array of replicated slots. Send
 * fills a slot, EndFrame empties the array, and UpdateSceneObjects hands arrived slots to local
 * channels. A slot value of 0 means free, so table indexes travel one higher.
 */
#include "entities/SoundSender.h"

#include <cstdint>

#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/tables/SoundDataTables.h"

EntityClass SoundSender::kClass = EntityClass::WithoutRow<SoundSender>(kClassName, kClassId, {
    ENTITY_UNNAMED(mSoundIndex, kPropertyMode_ServerToClient),
    ENTITY_UNNAMED(mSoundPos, kPropertyMode_ServerToClient),
    ENTITY_UNNAMED(mChannels, kPropertyMode_Local),
});

SoundSender::SoundSender() = default;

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
    if (SoundDataTable* table = GetSoundTable())
        table->Lookup(name, &index);
    // The stored value is index + 1 and must fit 16 bits, so 32766 is the last index that can be
    // sent.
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
    SoundDataTable* table = GetSoundTable();
    const int count = table ? table->Count() : 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int index = mSoundIndex[slot].Get();
        if (index == 0)
            continue;
        // Cleared before the checks, so a slot that is invalid or finds no idle channel is not
        // retried next frame.
        mSoundIndex[slot] = 0;
        // Without a table the count is 0 and nothing plays.
        if (index < 1 || index > count)
            continue;
        for (SoundProperty& channel : mChannels) {
            if (channel.IsPlaying())
                continue;
            channel.SetPosition(mSoundPos[slot].Get());
            channel.PlayAt(static_cast<int16_t>(index - 1));
            break;
        }
    }
}
