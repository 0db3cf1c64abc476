#include "engine/PolygonClip.h"

#include <algorithm>

namespace {

// One Sutherland-Hodgman pass; returns the number of points written to out.
int ClipAgainstPlane(Vector3* out, const Vector3* in, int count, const Plane& plane)
{
    float distance[kMaxClipVertices];
    for (int i = 0; i < count; ++i) {
        distance[i] = plane.normal.Dot(in[i]);
    }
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
            const float t = (limit - distance[a]) / (distance[b] - distance[a]);
            const Vector3& pa = in[a];
            const Vector3& pb = in[b];
            out[written++] = {pa.x + (pb.x - pa.x) * t, pa.y + (pb.y - pa.y) * t,
                              pa.z + (pb.z - pa.z) * t};
        }
    }
    return written;
}

} // namespace

int ClipPolygonLerp(Vector3* out, const Vector3* in, int count, const Plane* planes, int planeCount,
                    int /*flags*/)
{
    if (count < 3 || count > kMaxClipVertices) {
        return 0;
    }
    Vector3 buffers[2][kMaxClipVertices];
    std::copy(in, in + count, buffers[0]);
    int current = 0;
    for (int p = 0; p < planeCount; ++p) {
        count = ClipAgainstPlane(buffers[1 - current], buffers[current], count, planes[p]);
        if (count < 3) {
            return 0;
        }
        current = 1 - current;
    }
    std::copy(buffers[current], buffers[current] + count, out);
    return count;
}
