#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class RenderObject;
struct TraceResult;

// Ties an entity to a movable solid of the loaded scene by its 1-based number. Until the scene's
// movable solids are reachable from the entities it only keeps the number: it has no position,
// no bounds, places nothing and is hit by nothing.
class SolidProperty : public PropertyValue {
public:
    explicit SolidProperty(int mode = 0, int reliable = 0) { Register(mode, reliable); }

    void SetHandle(uint32_t number) { mNumber = number; }
    uint32_t GetHandle() const { return mNumber; }
    // The solid's own origin in the scene.
    void GetPosition(Vector3* out) const { out->Set(0.0f, 0.0f, 0.0f); }
    // The solid's world bounds; false without a solid.
    bool GetBounds(Vector3*, Vector3*) const { return false; }
    // Turns the solid by angle about axis through pivot, then moves it to position.
    void Place(const Vector3&, const Vector3&, const Vector3&, float) {}
    // The solid's sphere and upright-cylinder tests: 1 on contact with the squared distance and
    // the contact point.
    int SphereTest(const Vector3&, float, float*, Vector3*) const { return 0; }
    int FloorTest(const Vector3&, float, float, float, float*, Vector3*) const { return 0; }
    // Narrows result when the solid is hit nearer.
    void TraceSegment(const Vector3&, const Vector3&, uint32_t, TraceResult&) {}
    // The solid as a render object: 1 when written.
    int GetSceneObject(RenderObject**, int) { return 0; }

    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Solid; }
    int FromString(const char*) override { return 0; }
    void ToString(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%u", unsigned(mNumber));
    }
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    uint32_t mNumber = 0;
};
