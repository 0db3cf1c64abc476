/*
 * Turns simple debug shapes into point pairs for one owned Lines3D object, which exists from
 * construction to destruction. Circle, box and polyline all end in SetPoints, which hands over the
 * colour and the points. GetRenderObjects then lends that object out for drawing.
 */
#include "objects/Lines3DProperty.h"

#include <algorithm>
#include <cmath>

#include "game/Lines3D.h"

Lines3DProperty::Lines3DProperty(int mode, int reliable) : mLines(new Lines3D) { Register(mode, reliable); }

Lines3DProperty::~Lines3DProperty() { delete mLines; }

void Lines3DProperty::SetColor(uint32_t colour) { mLines->SetColor(colour); }

void Lines3DProperty::SetPoints(uint32_t colour, const Vector3* points, int count, const Vector3& origin)
{
    mLines->SetColor(colour);
    mLines->SetPoints(points, count, origin);
}

void Lines3DProperty::SetCircle(uint32_t colour, float radius, const Vector3& centre)
{
    Vector3 points[kCircleSegments * 2];
    for (int i = 0; i < kCircleSegments; ++i)
        for (int end = 0; end < 2; ++end) {
            // Segment i runs from angle step i to i + 1, so neighbours share an end point. The
            // last end is 16 * 0.3926991 = 6.283186, a full turn, which closes the circle.
            const float a = float(i + end) * kCircleStep;
            points[2 * i + end] = {radius * std::sin(a), 0.0f, radius * std::cos(a)};
        }
    SetPoints(colour, points, kCircleSegments * 2, centre);
}

void Lines3DProperty::SetBox(uint32_t colour, const BBox& box)
{
    // Corner k takes the maximum on x for bit 0, y for bit 1, z for bit 2.
    auto corner = [&](int k) {
        return Vector3{k & 1 ? box.max.x : box.min.x, k & 2 ? box.max.y : box.min.y, k & 4 ? box.max.z : box.min.z};
    };
    // The two corners of an edge differ in one bit: the first four edges run along x, the next
    // four along y, the last four along z.
    static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                          {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    Vector3 points[24];
    for (int e = 0; e < 12; ++e) {
        points[2 * e] = corner(kEdges[e][0]);
        points[2 * e + 1] = corner(kEdges[e][1]);
    }
    // The corners already carry the box's own coordinates, so the origin is zero.
    SetPoints(colour, points, 24, Vector3{});
}

void Lines3DProperty::SetPolyline(uint32_t colour, const Vector3* points, int count, const Vector3& origin)
{
    SetPoints(colour, points, std::clamp(count, 0, kMaxPolylinePoints), origin);
}

int Lines3DProperty::GetRenderObjects(RenderObject** out, int capacity)
{
    if (capacity < 1)
        return 0;
    // The pointer is only lent: the destructor still deletes the object.
    out[0] = mLines;
    return 1;
}
