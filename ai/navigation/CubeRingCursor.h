#pragma once

#include <cstdint>

#include "ai/navigation/AIPoint.h"

// The grid offsets (dx, dz) at Chebyshev distance k, ring k of 0..8: 8k offsets starting at
// (k, 0) and going on through (k, k), (-k, k), (-k, -k) and (k, -k) back to (k, -1); ring 0 is
// the single (0, 0) and ring 8 is empty.
struct CubeRingOffset {
    int8_t dx;
    int8_t dz;
};
constexpr int kCubeRings = 9;
// The offsets of ring k and their count (0 for a ring outside 0..8).
const CubeRingOffset* CubeRing(int k, int* count);

// The state of one ring walk over a cell's cubes (CubeCell::NextCandidateCube): rings around a
// centre level by level, then, in waypoint mode, two rings around each cover waypoint.
struct CubeRingCursor {
    int16_t mCentre[3] = {};
    int16_t mRingPosition = 0;
    int16_t mRing = 0;
    int16_t mLevelOffset = 0;
    uint8_t mRingCount = 0;
    uint8_t mAroundWaypoints = 0;
    int8_t mWaypoint = -1;
    int8_t mLastWaypoint = -1;
    AIPoint mReference;

    CubeRingCursor() = default;
    // Around the grid position (x, level, z) with `rings` rings (above 8 walks 8).
    CubeRingCursor(int gx, int gy, int gz, int rings, int aroundWaypoints, const AIPoint& reference);

    // A new centre: rings, ring position and level offset restart.
    void Start(int gx, int gy, int gz, int rings);
    // The next grid position around the centre, inside the grid or not; false when the walk
    // around this centre is over. In a multi-level cell the levels follow in the offsets 0, +1,
    // -1, +2, -2 that stay within the usable levels.
    bool Advance(bool multiLevel, int usableMinY, int usableMaxY, int* gx, int* gy, int* gz);
};
