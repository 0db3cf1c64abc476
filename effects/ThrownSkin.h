#pragma once

#include <cstdint>

#include "effects/Effect.h"
#include "engine/Vector3.h"
#include "objects/SkinProperty.h"

// A small model thrown into the world on the client: it falls, spins, bounces off the world
// geometry with bounce sounds and comes to rest (after a gentle bounce on a floor or its
// eleventh bounce). The spawn direction is its starting velocity.
class ThrownSkin : public Effect {
public:
    static constexpr int kMaxBounceSounds = 10;
    static constexpr int kMaxBounceSoundName = 79;
    static constexpr int kMaxBounces = 10;
    static constexpr float kGravity = 384.0f;
    static constexpr uint32_t kTraceMask = 0x210088;
    static constexpr float kNeverEnds = 1e8f;
    // A landing bounce: nearly straight up, off a floor tilted less than 30 degrees, slower than 10.
    static constexpr float kLandingUp = 0.95f;
    static constexpr float kLandingFloor = 0.866f;
    static constexpr float kLandingSpeedSq = 100.0f;
    static constexpr float kSilentSpeed = 12.0f;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;
    int GetRenderObjects(RenderObject** out, int capacity) override = 0;
    // Reflects the velocity off the surface, keeps elasticity x speed of it, and lands the model
    // or plays a bounce sound.
    virtual void OnBounce(const Vector3* normal, float speed);

    const Vector3& GetPosition() const { return mPosition; }
    const Vector3& GetVelocity() const { return mVelocity; }
    const Vector3& GetAxes() const { return mAxes; }
    int IsLanded() const { return mLanded; }
    int GetBounces() const { return mBounces; }
    int GetBounceSoundCount() const { return mBounceSoundCount; }
    int GetBounceSound(int i) const { return mBounceSounds[i]; }

protected:
    // The running instance number of the thrown models, shared by the three classes.
    static uint32_t NextInstanceNumber();
    // Builds the model from "Skin" (only when it names a skin-table entry) with its view classes.
    void BuildModel(SkinProperty& model, const ParamList& params);
    int DrawModel(SkinProperty& model, RenderObject** out, int capacity);

    Vector3 mPosition;
    Vector3 mVelocity;
    float mElasticity = 0.0f;
    float mBoundRadius = 0.0f;
    float mEndOfLife = kNeverEnds;
    int32_t mBounceSounds[kMaxBounceSounds] = {};
    uint8_t mBounceSoundCount = 0;
    uint8_t mLanded = 0;
    float mAngle = 0.0f;
    float mSpinRate = 0.0f;
    Vector3 mAxes{0.707f, 0.707f, 0.0f};
    int32_t mBounces = 0;
    Vector3 mLastBounce;

private:
    void ReadBounceSounds(const char* text);
};

// Any thrown model.
class ThrowSkinEffect : public ThrownSkin {
public:
    static constexpr uint32_t kClassId = 1010;
    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;
    SkinProperty mModel;
};

// An ejected shell casing.
class ShellCasing : public ThrownSkin {
public:
    static constexpr uint32_t kClassId = 1011;
    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;
    SkinProperty mModel;
};

// A dropped magazine: it always spins about the vertical axis.
class MagazineEffect : public ThrownSkin {
public:
    static constexpr uint32_t kClassId = 1015;
    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;
    SkinProperty mModel;
};

// Whether the skin table has an entry of exactly that name (a miss in the table's own lookup
// would end the program).
bool HasSkinEntry(const char* name);
