#pragma once

#include <cstdint>
#include <memory>

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

// One effect request: the effects-table index plus 1 (0 = empty), where, which way, and the
// extra parameter text ("" for none).
struct EffectRecord {
    ShortProperty mIndex;
    VectorProperty mPosition;
    VectorProperty mDirection;
    StringPairProperty mParameters;

    // Registers the four members, in this order, with the record under construction.
    void Register(int mode, int reliable);
    // Stores the request; a missing position or direction is (0,0,0), missing text "".
    void Fill(int16_t index, const Vector3* position, const Vector3* direction,
              const char* parameters);
    void CopyFrom(const EffectRecord& other);
};

// The per-world carrier of effects from the server to the clients, created once by the server
// start with "TargetName=EffectSender". Requests go into the 16 replicated slots of the current
// server frame, and when those are taken into a backlog ring that refills the slots in later
// frames, in request order. The client copy spawns each slot that arrives once.
class EffectSender : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1050;
    static constexpr const char* kClassName = "EffectSender";
    static constexpr int kSlots = 16;
    // The ring holds one record less than its size: a write that would meet the read index is
    // refused.
    static constexpr int kRingSize = 512;

    ENTITY_CLASS(EffectSender, GameEntity);
    EffectSender();

    // Allocates the backlog ring; reads no keys.
    void Spawn(int a, int b, ParamList& params) override;
    // Server, after the frame's updates went out: empties the slots (ordinary stores, so the zeros
    // reach the clients with the next update) and refills them from the ring.
    void EndFrame() override;
    // Client: spawns every slot that holds an effect (SpawnEffectByIndex) and zeroes it locally.
    // Empty parameter text is passed as none.
    void UpdateSceneObjects(float dt) override;

    // Server: queues the named effect (the entry's variant for the detail setting) with its
    // optional position, direction and parameter text. An unknown name (entry 0) sends nothing;
    // a request that finds the slots and the ring full is dropped with the trace "Unable to send
    // %s -- too many effects".
    void Send(const char* name, const Vector3* position, const Vector3* direction,
              const char* parameters);

    int32_t GetNumQueued() const { return mNumQueued.Get(); }
    // Records waiting in the ring.
    int GetBacklog() const;

    EffectRecord mSlots[kSlots];
    IntProperty mNumQueued;

private:
    void FillSlot(const EffectRecord& request);

    std::unique_ptr<EffectRecord[]> mRing;
    int mReadIndex = 0;
    int mWriteIndex = 0;
};
