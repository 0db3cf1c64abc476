#pragma once

#include <cstdint>
#include <vector>

#include "effects/Effect.h"
#include "engine/Vector3.h"
#include "world/RenderObject.h"

class Frustum;
struct SpriteEntry;

// One falling streak of rain.
struct RainDrop {
    Vector3 top;
    Vector3 ground;
    float startTime = 0.0f;
    float endTime = 0.0f;
    float length = 0.0f;
    uint32_t colour = 0;
    int32_t splashes = 0;
};

// Where a streak landed: the splash sprite's frames play there once.
struct RainSplash {
    Vector3 position;
    float startTime = 0.0f;
    uint8_t active = 0;
    const SpriteEntry* sprite = nullptr;
};

// The streaks and splashes of the rain around the local player, drawn only in main views of the
// cell it is given; drops and splashes advance only while drawn.
class RainDrops : public RenderObject {
public:
    static constexpr uint32_t kTraceMask = 0x88;
    static constexpr float kTopHeight = 2000.0f;
    static constexpr float kGroundReach = 100.0f;
    static constexpr int kRingRadius = 240;
    static constexpr int kInnerRadius = 10;
    static constexpr uint32_t kStreakAlpha = 0x8C;
    static constexpr int kStreakBlend = 12;

    RainDrops();

    const char* TypeName() const override { return "RainDrops"; }
    void Render(Frustum* view, RenderObject** objects, int count) override;
    // Never placed by bounds: always empty.
    void UpdateBounds() override;

    // count streaks and count / 2 splash slots; colour channels 0..1; blocker the 1-based solid
    // number (below 2 or past the scene's solids: none).
    void SetUp(int count, const Vector3& colour, int blocker, const SpriteEntry* splash);
    // Streak i's next fall around the player at p, unless the blocker covers its top.
    void Respawn(RainDrop& drop, const Vector3& p, float now);

    std::vector<RainDrop> mDrops;
    std::vector<RainSplash> mSplashes;
    int32_t mDropCount = 0;
    int32_t mSplashCount = 0;
    Vector3 mColour;
    int32_t mBlocker = 0;
    const SpriteEntry* mSplashSprite = nullptr;

private:
    void DrawDrop(Frustum& view, RainDrop& drop, const Vector3& player, float now);
    void StartSplash(const Vector3& ground, float now);
    void DrawSplash(Frustum& view, RainSplash& splash, float now);
};

// Rain around the local player ("color", "count", "blocker", "splash"); never ends.
class RainEffect : public Effect {
public:
    static constexpr uint32_t kClassId = 1070;
    static constexpr int kCountOfZero = 100;
    static constexpr int kMaxDrops = 4096;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;
    // The rain object in the viewer's cell; nothing while that cell or the local player is unknown.
    int GetRenderObjects(RenderObject** out, int capacity) override;

    RainDrops& GetDrops() { return mDrops; }

private:
    RainDrops mDrops;
};
