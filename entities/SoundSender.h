#pragma once

#include <cstdint>

#include "objects/EntityClass.h"

struct Vector3;

// The per-world carrier of transient sounds, created once by the server start with
// "TargetName=SoundSender". The least form so far: the registered class without its 16
// replicated slots; Send only traces.
class SoundSender : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1011;
    static constexpr const char* kClassName = "SoundSender";
    static constexpr int kSlots = 16;

    ENTITY_CLASS();
    SoundSender() = default;

    // Server: queues the named sound of the sounds table, at `position` when given. Not built
    // yet: a trace only.
    void Send(const char* name, const Vector3* position);
};
