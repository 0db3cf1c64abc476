#pragma once

#include <cstdint>

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/SoundProperty.h"
#include "objects/VectorProperty.h"

struct Vector3;

// The per-world carrier of transient sounds, created once by the server start with
// "TargetName=SoundSender". Each server frame holds up to 16 sounds in replicated slots (the
// sounds-table index plus 1, and a position); every client plays each arriving slot once on the
// first of its 16 local channels that is idle. It publishes no members.
class SoundSender : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1011;
    static constexpr const char* kClassName = "SoundSender";
    static constexpr int kSlots = 16;
    static constexpr int kChannels = 16;

    ENTITY_CLASS(SoundSender, GameEntity);
    SoundSender();

    // Server, after the frame's updates went out: every slot becomes 0 (ordinary stores, so the
    // zeros reach the clients with the next update) and is free again.
    void EndFrame() override;
    void CreateSceneObjects() override {}
    // Client: each filled slot plays once on the first idle channel, at the slot's position (a
    // slot when every channel plays is dropped), and is zeroed. An index past the sounds table or
    // below 1 is zeroed unplayed.
    void UpdateSceneObjects(float dt) override;

    // Server: puts the named sound (entry 0 for an unknown name) into the first free slot, with
    // the position when one is given; all slots taken: the trace "Unable to send %s -- too many
    // sounds" and nothing else.
    void Send(const char* name, const Vector3* position);

    int16_t GetSlot(int i) const { return mSoundIndex[i].Get(); }

    ShortProperty mSoundIndex[kSlots];
    VectorProperty mSoundPos[kSlots];
    // Client playback; slot i is not tied to channel i.
    SoundProperty mChannels[kChannels];
};
