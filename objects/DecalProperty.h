#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class DynamicSolid;
struct EntityHandle;
class SkinProperty;
class WorldCell;
struct SpriteEntry;

// An entity's mark on the world: a sprite's (animated) texture laid as a scene decal onto the world
// cells, movable solids or skins found by probing around a point. Never replicated.
class DecalProperty : public PropertyValue {
public:
    static constexpr int kMaxTargets = 100;
    static constexpr float kMinNormal = 0.001f;
    static constexpr float kCellBackOff = 0.1f;
    static constexpr uint32_t kPlaneProbeMask = 0x210088;
    static constexpr uint32_t kCubeProbeMask = 0x10088;

    // One surface the decal goes onto.
    struct Target {
        WorldCell* cell = nullptr;
        DynamicSolid* solid = nullptr;
        SkinProperty* skin = nullptr;
        bool operator==(const Target&) const = default;
    };

    explicit DecalProperty(int mode = 0, int reliable = 0);

    // Makes the scene decal of the sprite and lays it on the target (an actor drawn as a solid or
    // a skin) or, without one, on what five probes in the decal's plane (a usable normal) or
    // fourteen probes around the position (no normal) meet. angle turns the rectangle, keep
    // exempts it from recycling, targetValue selects the surfaces that take special marks.
    void ApplyDecal(const EntityHandle* target, int spriteIndex, const Vector3& position, const Vector3& normal,
                    const Vector3& up, float size, float angle, int keep, uint32_t targetValue);
    void ApplyByName(const EntityHandle* target, const char* spriteName, const Vector3& position,
                     const Vector3& normal, const Vector3& up, float size, float angle, int keep,
                     uint32_t targetValue);
    void RemoveDecal();
    // A negative frame time takes the entry's.
    void SetAnimation(int on, float frameTime);
    // Capped at the entry's last frame.
    void SetFrame(int frame);
    int GetFrame() const { return mFrame; }
    int GetFrameCount() const;
    uint32_t GetDecal() const { return mDecal; }
    // The surfaces of the last ApplyDecal.
    int GetTargetCount() const { return mTargetCount; }
    const Target& GetTarget(int i) const { return mTargets[i]; }

    void FrameUpdate(float elapsed, int onServer) override;
    int NeedsFrameUpdate() override { return 1; }
    int Load(Stream*) override { return 0; }
    int Save(Stream*) override { return 0; }
    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Decal; }
    int FromString(const char*) override { return 0; }
    // "sprite index=%d".
    void ToString(char* buffer, int size) override;
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    // False when the target actor is drawn neither as a solid nor as a skin.
    bool TakeActorTarget(const EntityHandle& target);
    void ProbePlane(const Vector3& position, const Vector3& normal, const Vector3& up, float size);
    void ProbeCube(const Vector3& position, float size);
    void Probe(const Vector3& start, const Vector3& end, uint32_t mask);
    void AddTarget(const Target& target);
    void AddCellAt(const Vector3& point);
    void ShowFrame();

    const SpriteEntry* mEntry = nullptr;
    int32_t mSpriteIndex = -1;
    int32_t mFrame = 0;
    float mFrameTime = -1.0f;
    float mStartTime;
    int32_t mAnimating = 1;
    uint32_t mDecal = 0;
    Target mTargets[kMaxTargets];
    int32_t mTargetCount = 0;
};
