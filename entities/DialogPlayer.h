#pragma once

#include <cstdint>

#include "objects/EntityClass.h"

// The per-world player of scripted dialog, created once by the server start with
// "TargetName=DialogPlayer". The least form so far: the registered class; no dialog is played
// and every length is 0.0.
class DialogPlayer : public GameEntity {
public:
    static constexpr uint32_t kClassId = 2000;
    static constexpr const char* kClassName = "DialogPlayer";

    ENTITY_CLASS();
    DialogPlayer();

    // Each answers the first line's length in seconds; 0.0 while dialog is not built.
    float Play(const char* noun, const char* verb, const char* dialogCase, GameEntity* speaker,
               GameEntity* subject);
    float PlayRandom(GameEntity* subject, const char* verb);
    float Find(GameEntity* subject, const char* noun);
};
