#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "objects/PropertyValue.h"

class DynamicSolid;
class RenderObject;
struct TraceResult;

// Ties an entity to a movable solid of the loaded scene by the solid's 1-based number and moves
// it. Never replicated: the server and the client each place the solid from the entity's own
// replicated position and angles.
class SolidProperty : public PropertyValue {
public:
    static constexpr float kMinTurn = 0.0001f;

    explicit SolidProperty(int mode = 0, int reliable = 0);

    // Ties the property to another solid (RenderObject::NoteBoundsChanged).
    void SetHandle(uint32_t number);
    uint32_t GetHandle() const { return mNumber; }
    // The solid of the number in the running game's scene; null for 0 or without a scene.
    DynamicSolid* GetSolid() const;

    // The transform: a turn by angle about axis through pivot (skipped below 0.0001), then the
    // move from the solid's own origin to position.
    void Place(const Vector3& position, const Vector3& pivot, const Vector3& axis, float angle);
    // The modelled orientation undone (base angles), the new one applied, about the pivot.
    void PlaceFull(const Vector3& position, const Vector3& pivot, float yaw, float pitch, float roll, float baseYaw,
                   float basePitch, float baseRoll);
    // 1 with the solid as out[0] when there is one and room for it.
    int GetSceneObject(RenderObject** out, int capacity) const;
    // The solid's world bounds (loading and stamping it first); false without a solid.
    bool GetBounds(Vector3* min, Vector3* max) const;
    // True when there is a solid and it is loaded.
    bool IsLoaded() const;
    const BBox* GetEntry() const;
    // The placed solid's world bounds as they stand, neither loading nor touching it; null
    // without a solid or while it is not loaded.
    const BBox* GetPlacedBounds() const;
    // The solid's own origin in the scene.
    void GetPosition(Vector3* out) const;
    int SphereTest(const Vector3& centre, float radius, float* sqDist, Vector3* point) const;
    int FloorTest(const Vector3& centre, float radius, float up, float down, float* sqDist, Vector3* point) const;
    // The solid's line trace; the result is replaced only by a nearer hit.
    void TraceSegment(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result) const;
    // Ties a door's solid to the two cells its doorway joins: the cells keep it from then on.
    void ConnectCells(uint32_t portalA, uint32_t portalB);
    // Clears placement bits 25 and 26, then mode 1 sets bit 25 and mode 2 bit 26.
    void SetCollisionMode(int mode);

    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_Solid; }
    int FromString(const char* text) override;
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    int NetSize() const override { return 0; }

private:
    uint32_t mNumber = 0;
};
