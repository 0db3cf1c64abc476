#pragma once

#include <cstdint>

#include "engine/Transform.h"
#include "engine/Vector3.h"

// Geometry shared by the camera, the renderers, world collision, entities and characters.
// World coordinates have Y up; headings run in the X-Z plane from +Z towards +X, in radians.

// A plane with signed distance normal . p + d.
struct Plane {
    Vector3 normal;
    float d = 0.0f;

    float Distance(const Vector3& p) const;
};

// An axis-aligned box: minimum x, y, z then maximum x, y, z.
struct BBox {
    Vector3 min;
    Vector3 max;

    // Minimum kAbsentValue and maximum -kAbsentValue: the first Extend sets both.
    void Reset();
    // Grows the box to hold p.
    void Extend(const Vector3& p);
    // Replaces the box by the box around its eight transformed corners (an unset transform leaves
    // the corners, and so the box, as they were).
    void Transform(const ::Transform& transform);
};

// Heading in [0, 2pi) of a unit direction.
float VecHeadingAngle(const Vector3& v);
// Heading and pitch of a unit direction; below the horizon the pitch is positive.
void VecYawPitch(const Vector3& v, float& yaw, float& pitch);

// Segment start-end against a polygon of count points lying in plane. On a crossing at a parameter
// in [0.001, 1] writes the crossing point to hit and returns PolygonContainsPoint of it (with the
// texture coordinates as there). False when the segment is parallel to the plane.
bool SegmentPolygonHit(const Vector3& start, const Vector3& end, const Vector3* points, int count,
                       const Plane& plane, Vector3& hit, const float* vertexUV = nullptr,
                       float* uvOut = nullptr);
// Whether a point in the polygon's plane lies inside it (tested as a fan from point 0). When
// vertexUV (two floats per point) and uvOut are given, uvOut receives the interpolated coordinates.
bool PolygonContainsPoint(const Vector3& point, const Vector3* points, int count,
                          const Plane& plane, const float* vertexUV = nullptr,
                          float* uvOut = nullptr);
// Segment against a sphere of squared radius. True when the segment reaches it; entry receives the
// entry parameter clamped to at least 0 and exit the exit parameter (not clamped). Either may be null.
bool SegmentSphereHit(const Vector3& start, const Vector3& end, const Vector3& centre,
                      float radiusSquared, float* entry, float* exit);
// Segment against an axis-aligned box. True when it meets the box (a start inside counts, the
// start then being the hit); hit, when given, receives the entry point.
bool SegmentBoxHit(const Vector3& start, const Vector3& end, const BBox& box, Vector3* hit);

// The point of segment a-b nearest to point, written to out and returned. t, when given, receives
// the unclamped parameter. A segment shorter than sqrt(0.001) answers a.
Vector3& ClosestPointOnSegment(Vector3& out, const Vector3& point, const Vector3& a,
                               const Vector3& b, float* t = nullptr);
// The same for two-float (x, y) points.
float* ClosestPointOnSegment2D(float* out, const float* point, const float* a, const float* b,
                               float* t = nullptr);
// Smallest squared distance from point to the closed outline of count points, with the nearest
// point in nearest; kAbsentValue (nearest untouched) when count is below 1.
float ClosestPointOnOutline(const Vector3* points, int count, const Vector3& point,
                            Vector3& nearest);
// A vertical cylinder (centre, radius, extending heightAbove up and heightBelow down) against a
// convex polygon of indexCount vertex indices lying in plane. True when an edge of the polygon's
// part between the cylinder's ends comes nearer to the axis than radius; distanceSquared and
// nearest then hold the distance and the nearest edge point (at the centre's height).
bool CylinderPolygonHit(const Vector3& centre, float radius, float heightAbove, float heightBelow,
                        const Vector3* vertices, int indexCount, const uint16_t* indices,
                        const Plane& plane, float& distanceSquared, Vector3& nearest);

// True exactly when v has one bit set.
bool IsPowerOfTwo(uint32_t v);
// k when v is 2^k, else -1 (also for 0).
int PowerOfTwoExponent(uint32_t v);
