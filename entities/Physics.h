#pragma once

class actor;

// The server-side physics constants and the reading of their settings.
class Physics {
public:
    static constexpr float kDefaultGravity = 384.0f;   // world units per second squared
    static constexpr float kDefaultFriction = 4.0f;    // per second

    // Reads the console variables "Gravity" and "Friction", each with its current value formatted
    // "%.2f" as the default (the console creates a missing variable with it), into the constants.
    // Without a console the constants stay as they are.
    static void ReadSettings();

    static float GetGravity() { return sGravity; }
    static float GetFriction() { return sFriction; }
    // The vertical velocity of a falling actor loses Gravity * dt * factor.
    static void ApplyGravity(actor& a, float dt, float factor);
    // Every velocity axis is scaled by 1 - Friction * dt * factor.
    static void ApplyFriction(actor& a, float dt, float factor);

    // Tests: puts both constants back to their defaults.
    static void ResetSettings();

private:
    static inline float sGravity = kDefaultGravity;
    static inline float sFriction = kDefaultFriction;
};
