#pragma once

#include <cstdint>

class Char;
class HUD;

// What the HUD shares with its elements, one instance for the whole program (main thread only):
// the local player, the pending action word that the elements fill during input and update and
// the HUD hands to the player every frame (the bits of Char's mActions), the current HUD, and the
// local aim heading and pitch in radians.
struct HudState {
    static inline Char* mPlayer = nullptr;
    static inline uint32_t mPendingActions = 0;
    static inline HUD* mHud = nullptr;
    static inline float mAimHeading = 0.0f;
    static inline float mAimPitch = 0.0f;
};
