#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class Lines3D;
class RenderObject;

// An entity's debug line list (pairs of points as segments, one colour). Never replicated.
class Lines3DProperty : public PropertyValue {
public:
    static constexpr int kCircleSegments = 16;
    static constexpr float kCircleStep = 0.3926991f;
    static constexpr int kMaxPolylinePoints = 100;

    explicit Lines3DProperty(int mode = 0, int reliable = 0);
    ~Lines3DProperty() override;

    void SetColor(uint32_t colour);
    // 16 segments of a circle in the X-Z plane around the centre, from (0, 0, radius) on.
    void SetCircle(uint32_t colour, float radius, const Vector3& centre = Vector3{});
    // The 12 edges of the box.
    void SetBox(uint32_t colour, const BBox& box);
    // At most 100 points (more are ignored), placed at the origin.
    void SetPolyline(uint32_t colour, const Vector3* points, int count, const Vector3& origin = Vector3{});
    int GetRenderObjects(RenderObject** out, int capacity);
    Lines3D* GetLines() const { return mLines; }

    int NetRead(const uint8_t*, int) override { return 0; }
    int NetWrite(uint8_t*) override { return 0; }
    int GetTypeId() const override { return kPropertyType_Lines3D; }
    int FromString(const char*) override { return 0; }
    void ToString(char* buffer, int size) override
    {
        if (size > 0)
            buffer[0] = '\0';
    }
    int CheckChanged() override { return 0; }
    int NetSize() const override { return 0; }

private:
    void SetPoints(uint32_t colour, const Vector3* points, int count, const Vector3& origin);

    Lines3D* mLines;
};
