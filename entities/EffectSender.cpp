#include "entities/EffectSender.h"

#include <cstdint>

#include "effects/Effect.h"
#include "game/DebugTrace.h"
#include "game/tables/PresentationDataTables.h"

EntityClass EffectSender::kClass = EntityClass::Of<EffectSender>(kClassName, kClassId, {
    ENTITY_UNNAMED(mSlots, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mNumQueued, kPropertyMode_Local, 1),
});

void EffectRecord::Register(int mode, int reliable)
{
    mIndex.Register(mode, reliable);
    mPosition.Register(mode, reliable);
    mDirection.Register(mode, reliable);
    mParameters.Register(mode, reliable);
}

void EffectRecord::Fill(int16_t index, const Vector3* position, const Vector3* direction,
                        const char* parameters)
{
    mIndex = index;
    mPosition = position ? *position : Vector3();
    mDirection = direction ? *direction : Vector3();
    mParameters.Set(parameters ? parameters : "");
}

void EffectRecord::CopyFrom(const EffectRecord& other)
{
    mIndex = other.mIndex.Get();
    mPosition = other.mPosition.Get();
    mDirection = other.mDirection.Get();
    mParameters.Set(other.mParameters.Get());
}

EffectSender::EffectSender() = default;

void EffectSender::Spawn(int, int, ParamList&)
{
    mRing = std::make_unique<EffectRecord[]>(kRingSize);
    mReadIndex = mWriteIndex = 0;
}

int EffectSender::GetBacklog() const
{
    return (mWriteIndex - mReadIndex + kRingSize) % kRingSize;
}

void EffectSender::FillSlot(const EffectRecord& request)
{
    EffectRecord& slot = mSlots[mNumQueued.Get()];
    slot.CopyFrom(request);
    // Sent to every peer, also when it equals what this slot sent last.
    slot.mIndex.SetAllChangeBits();
    mNumQueued = mNumQueued.Get() + 1;
}

void EffectSender::Send(const char* name, const Vector3* position, const Vector3* direction,
                        const char* parameters)
{
    EffectDataTable* table = GetEffectTable();
    int index = 0;
    if (table)
        table->Lookup(name, &index);
    if (index <= 0 || index >= INT16_MAX)
        return;
    const int16_t value = static_cast<int16_t>(index + 1);
    const int queued = mNumQueued.Get();
    if (queued >= 0 && queued < kSlots) {
        EffectRecord& slot = mSlots[queued];
        slot.Fill(value, position, direction, parameters);
        slot.mIndex.SetAllChangeBits();
        mNumQueued = queued + 1;
        return;
    }
    const int next = (mWriteIndex + 1) % kRingSize;
    if (!mRing || next == mReadIndex) {
        DebugTrace("Unable to send %s -- too many effects", name ? name : "");
        return;
    }
    mRing[mWriteIndex].Fill(value, position, direction, parameters);
    mWriteIndex = next;
}

void EffectSender::EndFrame()
{
    const int queued = mNumQueued.Get();
    for (int i = 0; i < queued && i < kSlots; ++i)
        mSlots[i].mIndex = 0;
    mNumQueued = 0;
    while (mRing && mReadIndex != mWriteIndex && mNumQueued.Get() < kSlots) {
        FillSlot(mRing[mReadIndex]);
        mReadIndex = (mReadIndex + 1) % kRingSize;
    }
}

void EffectSender::UpdateSceneObjects(float)
{
    for (EffectRecord& slot : mSlots) {
        const int16_t value = slot.mIndex.Get();
        if (value == 0)
            continue;
        // Also a value the client cannot use is taken only once.
        slot.mIndex = 0;
        if (value < 0)
            continue;
        const char* parameters = slot.mParameters.Get();
        SpawnEffectByIndex(value - 1, &slot.mPosition.Get(), &slot.mDirection.Get(),
                           parameters[0] ? parameters : nullptr);
    }
}
