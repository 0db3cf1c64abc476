#pragma once

#include "engine/Geometry.h"

struct Vertex32;
struct Vertex40;

// Polygons handed to the clippers, and those they make, hold at most this many vertices.
constexpr int kMaxClipVertices = 100;

// Interpolation flags of the clippers with a colour word: bit 0 a float colour, else bit 1 a
// packed 0xAARRGGBB one (red, green and blue interpolated and truncated, alpha from the inside
// vertex); with neither the colour of a new vertex is left undefined.
enum : int {
    kClipLerp_FloatColour = 1,
    kClipLerp_PackedColour = 2,
};

// The polygon clippers clip count vertices against the planes in order (Sutherland-Hodgman),
// keeping the side where normal . p + d > 0 (a point on a plane is outside). Intersections are
// interpolated from the inside vertex towards the outside one, so a shared edge clips to the same
// point in both polygons. They return the number of vertices written to out, or 0 when fewer than
// 3 remain; out may be in. A polygon of more than kMaxClipVertices vertices yields 0, and a pass
// never writes more than kMaxClipVertices. Positions and texture coordinates are interpolated,
// the colour word as the flags say; rhw and specular of new vertices are undefined.
int ClipPolygonLerp(Vector3* out, const Vector3* in, int count, const Plane* planes, int planeCount,
                    int flags);
int ClipPolygon32(Vertex32* out, const Vertex32* in, int count, const Plane* planes, int planeCount,
                  int flags);
int ClipPolygon40(Vertex40* out, const Vertex40* in, int count, const Plane* planes, int planeCount,
                  int flags);

// The segment clippers clip the two points of the buffer in place. True when a piece survives;
// its ends are then the first two entries (the inside end first when it was the first point, the
// intersection first otherwise).
bool ClipPolygonXYZ(Vector3* points, const Plane* planes, int planeCount, int flags);
bool ClipPolygon32b(Vertex32* points, const Plane* planes, int planeCount, int flags);

// The 8 corners of a box (min x, y, z then max x, y, z), 3 floats each, in the order (max, max,
// max), (max, max, min), (min, max, min), (min, max, max), (min, min, min), (min, min, max),
// (max, min, max), (max, min, min).
void CopyBox(const float* box, float* corners);
