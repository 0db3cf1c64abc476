#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class RenderObject;
struct TraceResult;

// A set of 3D lines drawn in one colour. Until line drawing exists it keeps its colour only and
// gives no render object.
class Lines3DProperty : public PropertyValue {
public:
    explicit Lines3DProperty(int mode = 0, int reliable = 0) { Register(mode, reliable); }

    void SetColor(uint32_t colour) { mColour = colour; }
    uint32_t GetColor() const { return mColour; }
    // A horizontal circle of 16 segments.
    void SetCircle(const Vector3&, float) {}
    // The twelve edges of the box.
    void SetBox(const BBox&) {}
    int GetRenderObjects(RenderObject**, int) { return 0; }

    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Lines3D; }
    int FromString(const char*) override { return 0; }
    void ToString(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "0x%08X", unsigned(mColour));
    }
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    uint32_t mColour = 0;
};
