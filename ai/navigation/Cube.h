#pragma once

#include <cstdint>

#include "ai/navigation/AIDirection.h"
#include "ai/navigation/AINibbleGrid.h"
#include "ai/navigation/AIPoint.h"

class CubeCell;
class Stream;

// One box of a navigation cell's grid: 24 AI units wide in x and z, 36 high, its floor divided
// into a 3 x 3 pattern of 8 x 8 sub-squares. Sub-square d (0..7) lies in direction d from the
// centre sub-square 8. Per-side arrays use the same numbers for the four sides and four corners.
// What a character can do in the cube is measured once against the world (Init without a
// stream), linked to the neighbours by the cell (ComputeMoves, ComputeCrossings), and kept in a
// 72-byte record. Every test that takes a sub-square takes kAnySubSquare for "any of 0..8";
// sub-squares and directions outside their ranges answer false and change nothing.
class Cube {
public:
    static constexpr int kSubSquares = 9;
    static constexpr int kCentre = 8;
    static constexpr int kAnySubSquare = 9;
    static constexpr int kRecordSize = 72;
    static constexpr int kUsableSets = 3;
    // The set every query reads.
    static constexpr int kQuerySet = 2;
    static constexpr int kHalfWidth = 12;
    static constexpr int kHalfHeight = 18;
    static constexpr int kHeight = 36;
    static constexpr int kSubSquareSpacing = 8;
    // The floor height of a sub-square without a usable floor (255 read as a byte).
    static constexpr int8_t kNoFloor = -1;
    // The highest step between neighbouring floors (AI units).
    static constexpr int kMaxStep = 11;

    uint8_t mUpMoves[kSubSquares] = {};
    uint8_t mDownMoves[kSubSquares] = {};
    uint8_t mMoves[kSubSquares] = {};
    int8_t mFloorHeight[kSubSquares] = {};
    int8_t mFitHeight[kSubSquares] = {};
    uint8_t mCrossings[kSubSquares] = {};
    // Per set: the direction mask of the usable outer sub-squares, then the centre's flag.
    uint8_t mUsable[kUsableSets][2] = {};
    AINibbleGrid mExposure;
    AIPoint mPoint;
    uint16_t mCellIndex = 0;
    int16_t mGridX = 0;
    int16_t mGridY = 0;
    int16_t mGridZ = 0;
    int32_t mIndex = 0;
    // Bit s: the floor under sub-square s carries the surface flag of the AI trace. Measuring
    // only; not kept in the record.
    uint8_t mSurfaceFlags = 0;

    // Stores the cell index, centre and grid position (mIndex from the cell's grid). With a
    // stream, reads the 72-byte record (a short read leaves the missing fields zero); without,
    // measures the cube against the world in `cell`'s rooms.
    void Init(int cellIndex, const AIPoint& centre, int gx, int gy, int gz, CubeCell& cell, Stream* stream);
    // Writes the 72-byte record; nothing when the stream is null or not open.
    void Write(Stream* stream) const;
    // The record's bytes, little-endian, field by field.
    void EncodeRecord(uint8_t out[kRecordSize]) const;
    void DecodeRecord(const uint8_t in[kRecordSize]);

    // Sub-square tests.
    bool IsUsable(int s, int set) const;
    bool HasFloor(int s) const;
    // Usable in the query set, a floor, and the fit height confirming the floor height.
    bool IsStandable(int s) const;
    // Bit d of the moves of s; direction 8 is always possible.
    bool CanMove(int s, int d) const;
    bool CanMoveUp(int d, int s) const { return MoveBit(mUpMoves, d, s); }
    bool CanMoveDown(int d, int s) const { return MoveBit(mDownMoves, d, s); }
    // Sets or clears s in all three usable sets.
    void SetUsable(int s, bool on);

    // The stand point of s: the sub-square's centre in x and z, the cube's centre y plus the
    // floor height (the centre's y without a floor). The cube's centre for s outside 0..8.
    AIPoint SubSquarePoint(int s) const;
    // The floor position of sub-square d (SubSquarePoint).
    void NeighbourIndex(int d, AIPoint* out) const { out->Assign(SubSquarePoint(d)); }
    // The sub-square holding the point: its direction from the centre, the centre sub-square
    // within a horizontal squared distance of 16 (straight) or 36 (diagonal). The squared
    // distance is left in the point's distance slot.
    int DirectionTo(AIPoint& point) const;
    // The whole cube (s = kAnySubSquare: x and z within 12 of the centre, y within 18) or a
    // sub-square (x and z within 3 of its centre, y within 18 of the cube's); bounds included;
    // false for a point or centre that is not valid.
    bool ContainsPoint(const AIPoint& point, int s) const;
    // The stand point of the centre sub-square when standable, else of the first standable
    // outer one; false when none is.
    bool StandingPoint(AIPoint* out) const;

    // A character that entered from side s can leave on side d. For s below 8 the crossings
    // mask answers; for the centre (8 or 9) the crossing from d or a walk from sub-square x.
    bool CanCross(int s, int d, int x) const;
    // Some sub-square steps up or down in direction d, or the sub-squares on that side (a
    // corner: its own) are usable in the set and can step that way.
    bool CanLeave(int d, int set) const;
    // CanLeave's second half: the sub-squares on side d are usable in the set and step that way.
    bool CanLeaveOnLevel(int d, int set) const;

    // Ratings of the exposure grid, (2a + b + flag) / 3: RateHeadings takes b from the second
    // heading (the mean of the neighbouring directions when both headings are one), RateDirection
    // adds 2.0 when a side that shows something cannot be reached across the cube.
    double RateHeadings(AIHeading h1, AIHeading h2, int* flag) const;
    double RateDirection(AIHeading h1, AIHeading h2, int* flag) const;
    // RateHeadings for the heading and its second choice from the centre stand point to the point.
    double RateToward(const AIPoint& point) const;

    // Measuring, in this order (build only).
    void MeasureFloors();
    void ProbeSubSquare(int s, const CubeCell& cell);
    void BuildExposure();

    // The cell's transitions pass, cube by cube in index order: moves, then crossings.
    void ComputeMoves(CubeCell& cell);
    void ComputeCrossings();

    // The (x, z) position -1..1 of sub-square s in the pattern; (0, 0) for the centre.
    static void SubSquareStep(int s, int* sx, int* sz);
    // The sub-square at a pattern position -1..1; -1 outside the pattern.
    static int SubSquareAt(int sx, int sz);

private:
    // The walk between two sub-squares of this cube toward side d (the crossings' inner walk).
    bool WalkSubSquares(int from, int to, int d, bool up, bool down) const;
    bool CrossSides(int s, int d) const;
    bool AnyUpMove(int d) const { return MoveBit(mUpMoves, d, kAnySubSquare); }
    bool AnyDownMove(int d) const { return MoveBit(mDownMoves, d, kAnySubSquare); }
    // Bit d of sub-square s's mask, or of any sub-square's for kAnySubSquare; false outside.
    static bool MoveBit(const uint8_t (&masks)[kSubSquares], int d, int s)
    {
        if (d < 0 || d >= 8)
            return false;
        if (s == kAnySubSquare) {
            unsigned any = 0;
            for (const uint8_t m : masks)
                any |= m;
            return (any >> d) & 1u;
        }
        return s >= 0 && s < kSubSquares && ((masks[s] >> d) & 1u);
    }
    // The nibble of the exposure grid, value and flag together.
    int ExposureEntry(AIHeading heading, int* flag) const;
};

// The sub-square tests every search asks, inline.
inline bool Cube::IsUsable(int s, int set) const
{
    if (set < 0 || set >= kUsableSets)
        return false;
    if (s == kAnySubSquare)
        return mUsable[set][0] != 0 || mUsable[set][1] != 0;
    if (s == kCentre)
        return mUsable[set][1] != 0;
    return s >= 0 && s < kCentre && ((mUsable[set][0] >> s) & 1u) != 0;
}

inline bool Cube::HasFloor(int s) const
{
    if (s == kAnySubSquare) {
        for (int k = 0; k < kSubSquares; ++k)
            if (HasFloor(k))
                return true;
        return false;
    }
    return (s >= 0 && s < kSubSquares) && mFloorHeight[s] != kNoFloor;
}

inline bool Cube::IsStandable(int s) const
{
    if (s == kAnySubSquare) {
        for (int k = 0; k < kSubSquares; ++k)
            if (IsStandable(k))
                return true;
        return false;
    }
    return (s >= 0 && s < kSubSquares) && IsUsable(s, kQuerySet) && mFitHeight[s] == mFloorHeight[s] &&
           mFloorHeight[s] != kNoFloor;
}
