/*
 * Answers the geometric questions of collision and picking: where a segment meets a polygon,
 * sphere or box, which point of an edge is closest, and whether an upright cylinder touches a
 * polygon. SegmentPolygonHit finds the point on the plane and leaves the inside test to
 * PolygonContainsPoint, which works in two dimensions. CylinderPolygonHit cuts the polygon to the
 * cylinder's height and then measures distances seen from above. Nothing is kept between calls;
 * results come back through references and optional pointers, some of which are written even when
 * the answer is false.
 */
#include "engine/Geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/PolygonClip.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// One absolute tolerance for lengths, squared lengths, determinants and barycentric weights alike,
// so changing it moves the limits of many tests at once.
constexpr float kEpsilon = 0.001f;

// Heading of a horizontal unit vector.
float HorizontalHeading(const Vector3& h)
{
    // Rounding can push a unit vector's z slightly past 1, where acos would return NaN.
    const float a = std::acos(std::clamp(h.z, -1.0f, 1.0f));
    // acos covers only half a turn, so the sign of x picks the side: +z gives 0, +x a quarter
    // turn, and -x three quarters, about 4.712.
    return h.x >= 0.0f ? a : kTwoPi - a;
}

Vector3 HorizontalDirection(const Vector3& v)
{
    Vector3 h{v.x, 0.0f, v.z};
    h.Normalize();
    return h;
}

// The two coordinates a polygon is tested in: its plane seen along the normal's largest axis.
struct Projection {
    int u;
    int v;
};

Projection ProjectionFor(const Vector3& n)
{
    const float a = std::fabs(n.x), b = std::fabs(n.y), c = std::fabs(n.z);
    // A floor with normal (0, 1, 0) drops y and is tested in x and z.
    if (b > a && b > c) {
        return {0, 2};
    }
    if (a > b && a > c) {
        return {1, 2};
    }
    return {0, 1};
}

float Axis(const Vector3& p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// Solves d = alpha * e1 + beta * e2 in two dimensions; false when the triangle is too thin.
bool SolveBarycentric(float du, float dv, float u1, float v1, float u2, float v2, float& alpha,
                      float& beta)
{
    // The general case divides by u1, so a first edge with almost no u extent is solved
    // separately: du then depends on beta alone.
    if (std::fabs(u1) < kEpsilon) {
        if (std::fabs(u2) < kEpsilon || std::fabs(v1) < kEpsilon) {
            return false;
        }
        beta = du / u2;
        alpha = (dv - beta * v2) / v1;
        return true;
    }
    const float denominator = v2 * u1 - u2 * v1;
    if (std::fabs(denominator) < kEpsilon) {
        return false;
    }
    // For edges (4, 0) and (0, 2) and d = (1, 1) the denominator is 8, beta is 4 / 8 = 0.5 and
    // alpha is 1 / 4 = 0.25.
    beta = (dv * u1 - du * v1) / denominator;
    alpha = (du - beta * u2) / u1;
    return true;
}

} // namespace

float Plane::Distance(const Vector3& p) const
{
    return normal.x * p.x + normal.y * p.y + normal.z * p.z + d;
}

void BBox::Reset()
{
    // The box starts inside out, so the first point given to Extend replaces both min and max.
    min.Set(kAbsentValue, kAbsentValue, kAbsentValue);
    max.Set(-kAbsentValue, -kAbsentValue, -kAbsentValue);
}

void BBox::Extend(const Vector3& p)
{
    // Separate tests rather than else branches, because the first point after Reset has to set
    // both limits.
    if (p.x <= min.x) min.x = p.x;
    if (p.y <= min.y) min.y = p.y;
    if (p.z <= min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
}

void BBox::Transform(const ::Transform& transform)
{
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: 5 is max.x, min.y, max.z. All eight must be computed
        // before Reset overwrites min and max.
        corners[i].Set((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        transform.TransformPoint(corners[i], corners[i]);
    }
    Reset();
    for (const Vector3& corner : corners) {
        // The result is the axis-aligned box around the turned corners, so repeated rotations can
        // make it grow; transform from the original box where that matters.
        Extend(corner);
    }
}

float VecHeadingAngle(const Vector3& v)
{
    if (std::fabs(v.y) >= kEpsilon) {
        return HorizontalHeading(HorizontalDirection(v));
    }
    // An almost level vector is used without normalizing, so it must already have unit length.
    return HorizontalHeading(v);
}

// Expects a unit vector, since the dot product with its horizontal direction is taken as the
// cosine of the pitch. Looking up gives a negative pitch: (0, 0.6, 0.8) has yaw 0 and a dot
// product of 0.8, so its pitch is about -0.644.
void VecYawPitch(const Vector3& v, float& yaw, float& pitch)
{
    yaw = VecHeadingAngle(v);
    const Vector3 h = HorizontalDirection(v);
    pitch = std::acos(std::clamp(h.Dot(v), -1.0f, 1.0f));
    if (v.y > 0.0f) {
        pitch = -pitch;
    }
}

bool SegmentPolygonHit(const Vector3& start, const Vector3& end, const Vector3* points, int count,
                       const Plane& plane, Vector3& hit, const float* vertexUV, float* uvOut)
{
    Vector3 d;
    end.Sub(d, start);
    const float q = d.Dot(plane.normal);
    // A segment nearly parallel to the plane, or too short to cross it measurably, counts as a
    // miss.
    if (std::fabs(q) < kEpsilon) {
        return false;
    }
    // From 2 above the plane to 2 below it, q is -4 and t is 0.5. Crossings from either side
    // count, but a t under the tolerance is refused, so a segment does not hit the plane it starts
    // on.
    const float t = -plane.Distance(start) / q;
    if (t < kEpsilon || t > 1.0f) {
        return false;
    }
    // Written before the inside test, so hit changes even when the point turns out to lie outside
    // the polygon.
    hit = Lerp(start, end, t);
    return PolygonContainsPoint(hit, points, count, plane, vertexUV, uvOut);
}

// Splits the polygon into a fan of triangles around points[0], which requires a convex outline.
// The point is taken to lie on the plane already, as only two of its coordinates are compared.
bool PolygonContainsPoint(const Vector3& point, const Vector3* points, int count,
                          const Plane& plane, const float* vertexUV, float* uvOut)
{
    if (count < 3) {
        return false;
    }
    const Projection axes = ProjectionFor(plane.normal);
    const float du = Axis(point, axes.u) - Axis(points[0], axes.u);
    const float dv = Axis(point, axes.v) - Axis(points[0], axes.v);
    for (int i = 1; i + 1 < count; ++i) {
        const float u1 = Axis(points[i], axes.u) - Axis(points[0], axes.u);
        const float v1 = Axis(points[i], axes.v) - Axis(points[0], axes.v);
        const float u2 = Axis(points[i + 1], axes.u) - Axis(points[0], axes.u);
        const float v2 = Axis(points[i + 1], axes.v) - Axis(points[0], axes.v);
        float alpha = 0.0f, beta = 0.0f;
        if (!SolveBarycentric(du, dv, u1, v1, u2, v2, alpha, beta)) {
            // A sliver triangle is skipped, not treated as a miss, because the rest of the fan may
            // still contain the point.
            continue;
        }
        // The margin keeps a point on the edge between two fan triangles from falling through
        // both.
        if (beta > -kEpsilon && beta < 1.0f + kEpsilon && alpha > -kEpsilon &&
            alpha + beta < 1.0f + kEpsilon) {
            if (vertexUV && uvOut) {
                // The three weights add up to 1: alpha 0.25 and beta 0.5 leave 0.25 for points[0].
                // vertexUV holds two floats per vertex, in the order of points.
                const float w0 = 1.0f - alpha - beta;
                for (int k = 0; k < 2; ++k) {
                    uvOut[k] = w0 * vertexUV[k] + alpha * vertexUV[i * 2 + k] +
                               beta * vertexUV[(i + 1) * 2 + k];
                }
            }
            return true;
        }
    }
    return false;
}

bool SegmentSphereHit(const Vector3& start, const Vector3& end, const Vector3& centre,
                      float radiusSquared, float* entry, float* exit)
{
    // Minus rounds each component once, as Sub does, without the calls.
    const Vector3 d = Minus(end, start);
    const Vector3 s = Minus(start, centre);
    // Doubles limit the loss of precision when the discriminant subtracts two large, nearly equal
    // products.
    const double a = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    const double b = 2.0 * (double(s.x) * d.x + double(s.y) * d.y + double(s.z) * d.z);
    const double c = double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z - radiusSquared;
    double t1 = 0.0, t2 = 0.0;
    if (a == 0.0) {
        // A segment of no length is a point: it meets the sphere only from inside.
        if (c > 0.0) {
            return false;
        }
    } else {
        // From x = -2 to x = 2 through a unit sphere at the origin, a is 16, b is -16 and c is 3,
        // so the discriminant is 64 and the hits are at 0.25 and 0.75.
        const double discriminant = b * b - 4.0 * a * c;
        if (discriminant < 0.0) {
            return false;
        }
        const double root = std::sqrt(discriminant);
        t1 = (-b - root) / (2.0 * a);
        t2 = (-b + root) / (2.0 * a);
        // The span from t1 to t2 must overlap 0 to 1, so a segment wholly inside the sphere also
        // counts as a hit.
        if (t1 > 1.0 || t2 < 0.0) {
            return false;
        }
    }
    if (entry) {
        *entry = float(std::max(t1, 0.0));
    }
    // Unlike entry, which is raised to 0 for a start inside, exit is not clamped and passes 1 when
    // the segment ends inside.
    if (exit) {
        *exit = float(t2);
    }
    return true;
}

// For a start outside the box, only the faces on the start's side can be entered, and the last of
// their planes to be crossed is the one where the segment gets in. A start inside hits at once, at
// the start itself.
bool SegmentBoxHit(const Vector3& start, const Vector3& end, const BBox& box, Vector3* hit)
{
    const float origin[3] = {start.x, start.y, start.z};
    const float dir[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    float candidate[3] = {0, 0, 0};
    bool outside[3] = {false, false, false};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (origin[i] < lo[i]) {
            candidate[i] = lo[i];
            outside[i] = true;
        } else if (origin[i] > hi[i]) {
            candidate[i] = hi[i];
            outside[i] = true;
        }
        inside = inside && !outside[i];
    }
    if (inside) {
        if (hit) {
            *hit = start;
        }
        return true;
    }
    float param[3];
    int best = 0;
    for (int i = 0; i < 3; ++i) {
        // The value -1 marks an axis that has no face to reach. For a box from 0 to 1, a start at
        // x = -1 and an x travel of 4 give 1 / 4 = 0.25.
        param[i] = (outside[i] && dir[i] != 0.0f) ? (candidate[i] - origin[i]) / dir[i] : -1.0f;
        if (param[i] > param[best]) {
            best = i;
        }
    }
    if (param[best] < -0.01f) {
        return false;
    }
    float point[3];
    for (int i = 0; i < 3; ++i) {
        if (i == best) {
            // Taken directly from the face, so rounding cannot put the hit just off the box.
            point[i] = candidate[i];
            continue;
        }
        point[i] = origin[i] + param[best] * dir[i];
        if (point[i] < lo[i] || point[i] > hi[i]) {
            return false;
        }
    }
    const float lengthSquared = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    // Segments shorter than about 0.03 hit only when they start inside, which was settled above.
    if (lengthSquared < kEpsilon) {
        return false;
    }
    const float along = ((point[0] - origin[0]) * dir[0] + (point[1] - origin[1]) * dir[1] +
                         (point[2] - origin[2]) * dir[2]) / lengthSquared;
    // Drops hits behind the start and boxes that lie beyond the segment's end.
    if (along < 0.0f || along > 1.0f) {
        return false;
    }
    if (hit) {
        hit->Set(point[0], point[1], point[2]);
    }
    return true;
}

Vector3& ClosestPointOnSegment(Vector3& out, const Vector3& point, const Vector3& a,
                               const Vector3& b, float* t)
{
    Vector3 ab, ap;
    b.Sub(ab, a);
    point.Sub(ap, a);
    const float lengthSquared = ab.LengthSquared();
    if (lengthSquared < kEpsilon) {
        if (t) {
            *t = 0.0f;
        }
        out = a;
        return out;
    }
    const float param = ap.Dot(ab) / lengthSquared;
    // t is reported unclamped while the point is clamped: from (0, 0, 0) to (4, 0, 0), the point
    // (6, 1, 0) gives t = 1.5 and the result (4, 0, 0). Callers can thus tell that the point lies
    // past an end.
    if (t) {
        *t = param;
    }
    out = Lerp(a, b, std::clamp(param, 0.0f, 1.0f));
    return out;
}

float* ClosestPointOnSegment2D(float* out, const float* point, const float* a, const float* b,
                               float* t)
{
    const float abx = b[0] - a[0], aby = b[1] - a[1];
    const float lengthSquared = abx * abx + aby * aby;
    // A segment too short to divide by keeps 0, which makes a the closest point.
    float param = 0.0f;
    if (lengthSquared >= kEpsilon) {
        param = ((point[0] - a[0]) * abx + (point[1] - a[1]) * aby) / lengthSquared;
    }
    if (t) {
        *t = param;
    }
    const float clamped = std::clamp(param, 0.0f, 1.0f);
    out[0] = a[0] + abx * clamped;
    out[1] = a[1] + aby * clamped;
    return out;
}

// Returns the squared distance. With a count of 0 it returns kAbsentValue and leaves nearest
// unset.
float ClosestPointOnOutline(const Vector3* points, int count, const Vector3& point,
                            Vector3& nearest)
{
    float best = kAbsentValue;
    for (int i = 0; i < count; ++i) {
        Vector3 candidate, offset;
        // The modulo closes the outline: with 4 points the last edge runs from 3 back to 0.
        ClosestPointOnSegment(candidate, point, points[i], points[(i + 1) % count]);
        const float distanceSquared = candidate.Sub(offset, point).LengthSquared();
        if (distanceSquared < best) {
            best = distanceSquared;
            nearest = candidate;
        }
    }
    return best;
}

bool CylinderPolygonHit(const Vector3& centre, float radius, float heightAbove, float heightBelow,
                        const Vector3* vertices, int indexCount, const uint16_t* indices,
                        const Plane& plane, float& distanceSquared, Vector3& nearest)
{
    const Vector3 top{centre.x, centre.y + heightAbove, centre.z};
    const Vector3 bottom{centre.x, centre.y - heightBelow, centre.z};
    const float topDistance = plane.Distance(top);
    const float bottomDistance = plane.Distance(bottom);
    if (topDistance >= radius - kEpsilon && bottomDistance >= radius - kEpsilon) {
        return false;
    }
    // With both ends behind the plane there is no contact, so the polygon is solid from its front
    // side only.
    if (topDistance < 0.0f && bottomDistance < 0.0f) {
        return false;
    }
    // The polygon is copied into a fixed array, so a larger one is refused rather than cut short.
    if (indexCount < 3 || indexCount > kMaxClipVertices) {
        return false;
    }
    Vector3 polygon[kMaxClipVertices];
    for (int i = 0; i < indexCount; ++i) {
        polygon[i] = vertices[indices[i]];
    }
    // Distances to both planes are positive between bottom and top: for a top of 12 and a bottom
    // of 7 they are 12 - y and y - 7.
    const Plane slab[2] = {{{0.0f, -1.0f, 0.0f}, top.y}, {{0.0f, 1.0f, 0.0f}, -bottom.y}};
    const int count = ClipPolygonLerp(polygon, polygon, indexCount, slab, 2, 0);
    if (count < 3) {
        return false;
    }
    const float axis[2] = {centre.x, centre.z};
    float best = kAbsentValue;
    for (int i = 0; i < count; ++i) {
        const Vector3& a = polygon[i];
        const Vector3& b = polygon[(i + 1) % count];
        const float a2[2] = {a.x, a.z}, b2[2] = {b.x, b.z};
        float closest[2];
        ClosestPointOnSegment2D(closest, axis, a2, b2);
        const float dx = closest[0] - axis[0], dz = closest[1] - axis[1];
        const float d2 = dx * dx + dz * dz;
        if (d2 < best) {
            best = d2;
            // Only x and z come from the polygon's edge; the height is the centre's.
            nearest.Set(closest[0], centre.y, closest[1]);
        }
    }
    // Set even when the radius test then fails, whereas the early returns above leave both outputs
    // untouched.
    distanceSquared = best;
    return radius * radius > best;
}

bool IsPowerOfTwo(uint32_t v)
{
    return std::has_single_bit(v);
}

int PowerOfTwoExponent(uint32_t v)
{
    // The check is needed because countr_zero alone would give 4 for 48. Here 64 gives 6, while 48
    // and 0 give -1.
    return IsPowerOfTwo(v) ? std::countr_zero(v) : -1;
}
