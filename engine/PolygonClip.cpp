/*
 * Cuts convex polygons and segments down to the part in front of a set of planes. The clipping
 * functions forward to two templates, one for polygons and one for segments, which feed the result
 * of each plane's pass into the next; a pass keeps inside vertices and adds new ones where an edge
 * crosses the plane, blending position and, where present, colour and texture coordinates. Nothing
 * is kept between calls. CopyBox stands apart and expands a box's minimum and maximum into eight
 * corners.
 */
#include "engine/PolygonClip.h"

#include <algorithm>
#include <cstring>

#include "engine/Rasterizer.h"

namespace {

Vector3 PositionOf(const Vector3& p) { return p; }
template <class V>
Vector3 PositionOf(const V& v)
{
    return {v.x, v.y, v.z};
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

uint32_t LerpColour(uint32_t a, uint32_t b, float t, int flags)
{
    // The four bytes hold a float here, copied out bit for bit rather than converted; this flag
    // wins if both are set.
    if (flags & kClipLerp_FloatColour) {
        float fa, fb;
        std::memcpy(&fa, &a, 4);
        std::memcpy(&fb, &b, 4);
        const float f = Lerp(fa, fb, t);
        uint32_t out;
        std::memcpy(&out, &f, 4);
        return out;
    }
    if (flags & kClipLerp_PackedColour) {
        // The top byte comes from the inside vertex unblended; the lower three are blended and cut
        // to integers: 10 and 21 at 0.5 give 15.
        uint32_t out = a & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const float ca = static_cast<float>((a >> shift) & 0xFF);
            const float cb = static_cast<float>((b >> shift) & 0xFF);
            out |= (static_cast<uint32_t>(static_cast<int>(Lerp(ca, cb, t))) & 0xFF) << shift;
        }
        return out;
    }
    return a;
}

// The vertex from a (inside) towards b (outside) at t.
Vector3 Interpolate(const Vector3& a, const Vector3& b, float t, int)
{
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

template <class V>
V InterpolateVertex(const V& a, const V& b, float t, int flags)
{
    // Starting from the inside vertex keeps its value in any field not blended below.
    V out = a;
    out.x = Lerp(a.x, b.x, t);
    out.y = Lerp(a.y, b.y, t);
    out.z = Lerp(a.z, b.z, t);
    out.diffuse = LerpColour(a.diffuse, b.diffuse, t, flags);
    out.u = Lerp(a.u, b.u, t);
    out.v = Lerp(a.v, b.v, t);
    if constexpr (sizeof(V) == sizeof(Vertex40)) {
        out.u2 = Lerp(a.u2, b.u2, t);
        out.v2 = Lerp(a.v2, b.v2, t);
    }
    return out;
}
Vertex32 Interpolate(const Vertex32& a, const Vertex32& b, float t, int flags) { return InterpolateVertex(a, b, t, flags); }
Vertex40 Interpolate(const Vertex40& a, const Vertex40& b, float t, int flags) { return InterpolateVertex(a, b, t, flags); }

// One Sutherland-Hodgman pass; returns the number of vertices written to out.
template <class V>
int ClipAgainstPlane(V* out, const V* in, int count, const Plane& plane, int flags)
{
    float distance[kMaxClipVertices];
    for (int i = 0; i < count; ++i) {
        distance[i] = plane.normal.Dot(PositionOf(in[i]));
    }
    // Inside means that the normal's dot product with the position, plus d, is above 0, so a
    // vertex exactly on the plane counts as outside.
    const float limit = -plane.d;
    int written = 0;
    for (int i = 0; i < count && written < kMaxClipVertices; ++i) {
        const int j = (i + 1) % count;
        const bool insideI = distance[i] > limit;
        const bool insideJ = distance[j] > limit;
        if (insideI) {
            out[written++] = in[i];
        }
        if (insideI != insideJ && written < kMaxClipVertices) {
            const int a = insideI ? i : j;
            const int b = insideI ? j : i;
            // The two distances lie on different sides of the limit, so the divisor is not 0. With
            // limit 0, 3 inside and -1 outside give t = 0.75. Measuring from the inside vertex
            // cuts a shared edge alike whichever way it is walked.
            const float t = (limit - distance[a]) / (distance[b] - distance[a]);
            out[written++] = Interpolate(in[a], in[b], t, flags);
        }
    }
    return written;
}

template <class V>
int ClipPolygonOf(V* out, const V* in, int count, const Plane* planes, int planeCount, int flags)
{
    if (count < 3 || count > kMaxClipVertices) {
        return 0;
    }
    V buffers[2][kMaxClipVertices];
    // Working on a copy lets out and in be the same array; out is written only when the polygon
    // survives all planes.
    std::copy(in, in + count, buffers[0]);
    int current = 0;
    for (int p = 0; p < planeCount; ++p) {
        count = ClipAgainstPlane(buffers[1 - current], buffers[current], count, planes[p], flags);
        if (count < 3) {
            return 0;
        }
        current = 1 - current;
    }
    std::copy(buffers[current], buffers[current] + count, out);
    return count;
}

template <class V>
bool ClipSegmentOf(V* points, const Plane* planes, int planeCount, int flags)
{
    // The caller's points change only on success. If point 0 is outside and point 1 inside, the
    // pass gives the cut, then point 1, so the direction is kept.
    V work[2] = {points[0], points[1]};
    for (int p = 0; p < planeCount; ++p) {
        V out[4];
        // A closed two-point polygon gives at most three vertices; its first two are the piece.
        if (ClipAgainstPlane(out, work, 2, planes[p], flags) < 2) {
            return false;
        }
        work[0] = out[0];
        work[1] = out[1];
    }
    points[0] = work[0];
    points[1] = work[1];
    return true;
}

} // namespace

int ClipPolygonLerp(Vector3* out, const Vector3* in, int count, const Plane* planes, int planeCount,
                    int flags)
{
    return ClipPolygonOf(out, in, count, planes, planeCount, flags);
}

int ClipPolygon32(Vertex32* out, const Vertex32* in, int count, const Plane* planes, int planeCount,
                  int flags)
{
    return ClipPolygonOf(out, in, count, planes, planeCount, flags);
}

int ClipPolygon40(Vertex40* out, const Vertex40* in, int count, const Plane* planes, int planeCount,
                  int flags)
{
    return ClipPolygonOf(out, in, count, planes, planeCount, flags);
}

bool ClipPolygonXYZ(Vector3* points, const Plane* planes, int planeCount, int flags)
{
    return ClipSegmentOf(points, planes, planeCount, flags);
}

bool ClipPolygon32b(Vertex32* points, const Plane* planes, int planeCount, int flags)
{
    return ClipSegmentOf(points, planes, planeCount, flags);
}

void CopyBox(const float* box, float* corners)
{
    // Both ends are read first, so corners may overlap box. For the box 0, 0, 0 to 2, 3, 4, corner
    // 1 is 2, 3, 0.
    const float lo[3] = {box[0], box[1], box[2]};
    const float hi[3] = {box[3], box[4], box[5]};
    // Per corner: whether x, y and z take the maximum.
    static constexpr bool kMax[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                                        {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < 3; ++k)
            corners[c * 3 + k] = kMax[c][k] ? hi[k] : lo[k];
}
