#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class RenderObject;
struct TraceResult;

// A skin slot of an actor. Until skins can be built it finds no skin: SetSkin answers 0 and the
// slot stays empty (table index -1), so nothing is drawn or hit.
class SkinProperty : public PropertyValue {
public:
    explicit SkinProperty(int mode = 0, int reliable = 0) { Register(mode, reliable); }

    // Looks the name up in the skin table and builds its instances; 0 when the table lacks it.
    int SetSkin(const char*, uint32_t) { return 0; }
    // Non-zero when the instances of that table index exist or were built.
    int CreateInstances(int, uint32_t) { return 0; }
    // The skin-table index held, -1 for none.
    int GetSkinIndex() const { return -1; }
    void Refresh() {}
    // Turns the instances by angle about axis through offset, then moves them to position.
    void PlaceAboutAxis(const Vector3&, const Vector3&, const Vector3&, float) {}
    // Hangs this skin by its grip of that name at the main skin's gripper of that name.
    void AttachToGrip(SkinProperty&, const char*) {}
    // Narrows result when the current instance is hit nearer.
    void TraceRay(const Vector3&, const Vector3&, uint32_t, TraceResult&) {}
    // The current instance's box; false without one.
    bool GetBounds(BBox*) const { return false; }
    int GetRenderObject(RenderObject**, int) { return 0; }

    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Skin; }
    int FromString(const char*) override { return 0; }
    void ToString(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%d", GetSkinIndex());
    }
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }
};
