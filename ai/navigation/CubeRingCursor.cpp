/*
 * Walks grid positions outward from a centre, ring by ring, then repeats the rings on nearby
 * levels. The offsets come from one table, built on first use and shared by all cursors. Start
 * sets the centre and rewinds; each successful Advance hands out one position and steps past it.
 * Horizontal grid bounds are not checked here, so a caller has to test the result.
 */
#include "ai/navigation/CubeRingCursor.h"

namespace {

constexpr int kLastRing = 8;
constexpr int kLevelOrder[] = {0, 1, -1, 2, -2};

struct RingTable {
    CubeRingOffset offsets[kCubeRings][8 * kLastRing] = {};
    int counts[kCubeRings] = {};

    RingTable()
    {
        offsets[0][0] = {0, 0};
        counts[0] = 1;
        for (int k = 1; k < kLastRing; ++k) {
            int n = 0;
            auto add = [&](int dx, int dz) { offsets[k][n++] = {int8_t(dx), int8_t(dz)}; };
            // Each later side skips the corner already added, and the last stops before (k, 0), so
            // nothing repeats: for k = 2 the sides add 3 + 4 + 4 + 4 + 1 = 16.
            for (int z = 0; z <= k; ++z)
                add(k, z);
            for (int x = k - 1; x >= -k; --x)
                add(x, k);
            for (int z = k - 1; z >= -k; --z)
                add(-k, z);
            for (int x = -k + 1; x <= k; ++x)
                add(x, -k);
            for (int z = -k + 1; z <= -1; ++z)
                add(k, z);
            counts[k] = n;
        }
    }
};

const RingTable& Table()
{
    static const RingTable table;
    return table;
}

} // namespace

const CubeRingOffset* CubeRing(int k, int* count)
{
    if (k < 0 || k >= kCubeRings) {
        *count = 0;
        return nullptr;
    }
    *count = Table().counts[k];
    return Table().offsets[k];
}

CubeRingCursor::CubeRingCursor(int gx, int gy, int gz, int rings, int aroundWaypoints, const AIPoint& reference)
    : mAroundWaypoints(uint8_t(aroundWaypoints))
{
    Start(gx, gy, gz, rings);
    mReference.AssignClear(reference);
}

void CubeRingCursor::Start(int gx, int gy, int gz, int rings)
{
    mCentre[0] = int16_t(gx);
    mCentre[1] = int16_t(gy);
    mCentre[2] = int16_t(gz);
    mRingCount = uint8_t(rings);
    mRingPosition = 0;
    mRing = 0;
    mLevelOffset = 0;
}

bool CubeRingCursor::Advance(bool multiLevel, int usableMinY, int usableMaxY, int* gx, int* gy, int* gz)
{
    int count = 0;
    CubeRing(mRing, &count);
    if (mRingPosition >= count) {
        mRingPosition = 0;
        ++mRing;
        // With 3 rings a level yields 1 + 8 + 16 = 25 positions.
        if (mRing >= kLastRing || mRing == mRingCount) {
            mRing = 0;
            if (!multiLevel)
                return false;
            int at = 0;
            while (at < 5 && kLevelOrder[at] != mLevelOffset)
                ++at;
            int next = at + 1;
            // Levels outside the usable range are passed over, not treated as the end: with centre
            // level 3 and usable levels 3 to 5, the walk visits 3, 4, 5.
            while (next < 5 && (mCentre[1] + kLevelOrder[next] < usableMinY || mCentre[1] + kLevelOrder[next] > usableMaxY))
                ++next;
            if (next >= 5)
                return false;
            mLevelOffset = int16_t(kLevelOrder[next]);
        }
    }
    const CubeRingOffset* ring = CubeRing(mRing, &count);
    const CubeRingOffset o = ring[mRingPosition++];
    *gx = mCentre[0] + o.dx;
    *gy = mCentre[1] + mLevelOffset;
    *gz = mCentre[2] + o.dz;
    return true;
}
