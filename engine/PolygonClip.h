#pragma once

#include "engine/Geometry.h"

// Polygons handed to the clippers, and those they make, hold at most this many vertices.
constexpr int kMaxClipVertices = 100;

// Clips a polygon of count points against the planes in order (Sutherland-Hodgman), keeping the
// side where normal . p + d > 0 (a point on a plane is outside). Intersections are interpolated
// from the inside point towards the outside one, so a shared edge clips to the same point in both
// polygons. Returns the number of points written to out, or 0 when fewer than 3 remain; out may be
// in. A polygon of more than kMaxClipVertices points yields 0, and a pass never writes more than
// kMaxClipVertices points. flags are not used for plain points.
int ClipPolygonLerp(Vector3* out, const Vector3* in, int count, const Plane* planes, int planeCount,
                    int flags);
