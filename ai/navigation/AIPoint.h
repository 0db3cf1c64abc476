#pragma once

#include <cstdint>

#include "ai/navigation/AIDirection.h"
#include "engine/MathUtils.h"
#include "engine/Vector3.h"

class CubeCellMap;
struct EntityHandle;

// The coordinate of no point.
constexpr int32_t kAINoCoord = 9999999;

// A position in AI units (one AI unit is 1.5 world units), with the distance slot behind it in
// which the distance operations leave a squared distance. The point operations never read the
// slot.
struct AIPoint {
    int32_t x = kAINoCoord;
    int32_t y = kAINoCoord;
    int32_t z = kAINoCoord;
    int32_t mDistSq = 0;

    constexpr AIPoint() = default;
    constexpr AIPoint(int32_t px, int32_t py, int32_t pz) : x(px), y(py), z(pz) {}

    // No coordinate is 9999999 and none is kAIInvalidCoord.
    bool IsValid() const
    {
        return x != kAINoCoord && y != kAINoCoord && z != kAINoCoord && x != kAIInvalidCoord &&
               y != kAIInvalidCoord && z != kAIInvalidCoord;
    }
    // No point, distance slot 0.
    void Clear();
    // Copies x, y and z only; returns this point.
    AIPoint& Assign(const AIPoint& other);
    // Copies x, y and z and sets the distance slot to 0.
    AIPoint& AssignClear(const AIPoint& other);

    // Same point: x and z equal and the heights less than 18 apart (the direction, level, side
    // and position-list tests). The loose form allows 18.
    bool IsSame(const AIPoint& other) const;
    bool IsSameLoose(const AIPoint& other) const;

    // World to AI units, each coordinate rounded half away from zero.
    void FromWorld(float wx, float wy, float wz);
    // AI to world: times 1.5, plus 0.2.
    void ToWorld(float* wx, float* wy, float* wz) const;
    Vector3 ToWorldPoint() const;
    // The world point with each coordinate truncated (for texts).
    void ToWorldInts(int out[3]) const;
    // this = to - from.
    void Difference(const AIPoint& from, const AIPoint& to);

    // The distance slot takes dx² + dy² + dz² to other; an invalid other leaves it.
    void SetDistanceSq(const AIPoint& other);
    // The distance slot takes dx² + dz², plus 10·dy² when |dy| > 36 (a storey up or down counts as
    // far); an invalid other leaves it.
    void SetLevelWeightedDistanceSq(const AIPoint& other);

    // The plain and the height-weighted squared distance to other: when both points are valid it
    // is measured, left in this point's slot (capped at INT32_MAX) and returned; otherwise the
    // slot's value as it was is returned, which the searches then compare.
    int64_t MeasureSq(const AIPoint& other);
    int64_t MeasureLevelWeightedSq(const AIPoint& other);

    // out = from + (to - from) × distance / |to - from|, truncated toward zero per coordinate;
    // from itself when the two are the same. The last pair's difference and length are kept and
    // reused for a pair loosely the same as the kept one.
    static void PointToward(const AIPoint& from, const AIPoint& to, int distance, AIPoint* out);

    // Moves by the heading: distance along a straight direction, distance × 10 / 14 on both axes
    // along a diagonal, distance / 2 down or up by the level. A direction outside 0..8 moves
    // nothing.
    void Move(AIHeading heading, int distance);
    void MoveLevel(AIDirection direction, int distance);

    // -2..2: the side of the sight line from `from` toward `toward` on which this point lies, seen
    // from `from`; positive to the right, 2 when beyond the second choice of that line's heading.
    int8_t SideOf(const AIPoint& from, const AIPoint& toward) const;

    // The sight and door traces, the cover rating and the debug dump (AISight.cpp).

    // The line of sight from b to a (`AI_Entity::LineOfSight` with the ends swapped).
    static bool LineOfSightSwapped(const AIPoint& a, const AIPoint& b, int flag);
    // p lies in a cube of one of the map's cells, `from` in the same cell, the bearing from
    // `from` to p is the direction or one beside it, and the line of sight from `from` to p
    // (`AI_Entity::LineOfSight` with the flag) is clear.
    static bool IsVisibleInSameCell(const CubeCellMap& map, const AIPoint& p, const AIPoint& from,
                                    AIDirection direction, int flag);
    // The same on the director's map; false while there is no director.
    static bool IsVisibleInSameCell(const AIPoint& p, const AIPoint& from, AIDirection direction, int flag);
    // The first thing hit from a to b (both pushed 5 further apart when extend is set) is an
    // entity of a door class without spawn flag 64; the handle refers to it, else it is cleared.
    static bool FindDoorBetween(const AIPoint& a, const AIPoint& b, EntityHandle* door, int extend);
    // A door on one of the eight chords from p moved `radius` in direction d to p moved `radius`
    // in direction d + 1, d = 0..7, the first found; the two sizes in use are kDoorChordRadius
    // and kDoorChordRadiusSmall.
    static constexpr int kDoorChordRadius = kAIDist18 - 4;
    static constexpr int kDoorChordRadiusSmall = 5;
    static bool FindDoorAround(const AIPoint& p, EntityHandle* door, int radius = kDoorChordRadius);
    // 0..7: how well surfaces of code 128 cover p toward the heading for a body of height class
    // c, from four traces PositionRatingCheckDistance long.
    static int CoverRating(const AIPoint& p, AIHeading heading, uint8_t heightClass);
    // The follow test of a at b and c: a lies more than "CharacterClearance" from both, no farther
    // from b than trunc(|a - c|) + "CharacterClearance", and nearer to b than "MaxFollowRange"
    // (less twice "CharacterProximity" when wide is set); plain squared distances, left in b's and
    // c's slots when a is valid (an invalid a compares the slots as they were).
    static bool WithinClearance(const AIPoint& a, AIPoint& b, AIPoint& c, int wide);
    static bool IsGoodFollowPoint(const AIPoint& a, AIPoint& b, AIPoint& c, int wide)
    {
        return WithinClearance(a, b, c, wide);
    }
    // Writes "x\ty\tz\n" to the AI debug log.
    static void DumpToDebugLog(const AIPoint& p);
};

// The shared AI distances: 18 and 12 world units in AI units.
struct AIUnits {
    static constexpr int kAIDist18 = ::kAIDist18;
    static constexpr int kAIDist12 = ::kAIDist12;
};

// Squared distances between two points in 64 bits: plain, horizontal, and height-weighted (as
// SetLevelWeightedDistanceSq).
int64_t AIDistanceSq(const AIPoint& a, const AIPoint& b);
int64_t AIHorizontalDistanceSq(const AIPoint& a, const AIPoint& b);
int64_t AILevelWeightedDistanceSq(const AIPoint& a, const AIPoint& b);
