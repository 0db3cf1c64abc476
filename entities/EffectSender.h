#pragma once

#include <cstdint>

#include "objects/EntityClass.h"

struct Vector3;

// The per-world carrier of effects from the server to the clients, created once by
// the server start with "TargetName=EffectSender". The least form so far: the registered class
// without its replicated effect records; Send only traces.
class EffectSender : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1050;
    static constexpr const char* kClassName = "EffectSender";

    ENTITY_CLASS();
    EffectSender();

    // Server: queues the named effect with its optional position, direction and parameter text.
    // Not built yet: a trace only.
    void Send(const char* name, const Vector3* position, const Vector3* direction,
              const char* parameters);
};
