#pragma once

#include <cstdint>

struct AIPoint;

// One of the eight compass directions of the AI's lattice, or 8 for none (also straight up or
// down in per-direction tables). 0 steps +z, and increasing numbers turn toward +x: right of a
// direction is a higher number modulo 8, left of it a lower one. Values outside 0..8 come only
// from damaged data; every operation keeps to its tables for them.
struct AIDirection {
    static constexpr int kNone = 8;
    static constexpr int kCount = 9;

    int8_t mValue = kNone;

    constexpr AIDirection() = default;
    constexpr AIDirection(int value) : mValue(int8_t(value)) {}
    constexpr operator int() const { return mValue; }

    // The loop step over all directions: 0..7 by one, then 8, then 9, which ends the loop.
    AIDirection& Next()
    {
        ++mValue;
        return *this;
    }

    // Turns by n steps (n taken modulo 8); 8 stays 8.
    void Add(int n);
    void Subtract(int n);
    // +4 modulo 8; 8 stays 8.
    void Opposite();
    static AIDirection OppositeOf(AIDirection d);

    // This equals b, b + 1 or b - 1 (modulo 8).
    bool IsSameOrAdjacent(AIDirection b) const;
    // This is b + 1, b + 2 or b + 3 (left: minus); equal or opposite to b answers flag == 1.
    bool IsRightOf(AIDirection b, int flag) const;
    bool IsLeftOf(AIDirection b, int flag) const;

    // The (dx, dz) step of each compass direction.
    static constexpr int8_t kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int8_t kStepZ[8] = {1, 1, 0, -1, -1, -1, 0, 1};

    // The (dx, dz) step; 8 and values outside 0..8 give (0, 0).
    void ToStep(int16_t* dx, int16_t* dz) const
    {
        const bool compass = mValue >= 0 && mValue < 8;
        *dx = compass ? kStepX[mValue] : 0;
        *dz = compass ? kStepZ[mValue] : 0;
    }
    // The inverse for dx and dz in -1..1; (0, 0) gives 8; anything else leaves the value.
    void FromStep(int dx, int dz);
    // A multiple of pi/4; 8 gives 0.
    float ToAngle() const;
    // The sector of a yaw: a negative yaw has 2 pi added once; each border belongs to the lower
    // sector, and yaw <= pi/8 or > 15 pi/8 is 0.
    void FromAngle(float yaw);
    // The horizontal bearing from a to b; 8 when they are the same point or less than one unit
    // apart horizontally (or b is no point). When both out-pointers are given they are set: the
    // bearing lies within pi/16 of the border to the previous (nearPrev) or next (nearNext)
    // direction.
    void FromPoints(const AIPoint& a, const AIPoint& b, bool* nearPrev, bool* nearNext);
    // The entry of the step-around table at row a, column b (both 0..8); 8 outside the table.
    void FromTable(AIDirection a, AIDirection b);
};

// How one point lies vertically to another: 0 down, 1 level, 2 up.
struct AILevel {
    static constexpr int kDown = 0;
    static constexpr int kLevel = 1;
    static constexpr int kUp = 2;
    static constexpr int kCount = 3;

    uint8_t mValue = kLevel;

    constexpr AILevel() = default;
    constexpr AILevel(int value) : mValue(uint8_t(value)) {}
    constexpr operator int() const { return mValue; }

    // 1 for the same point or points less than 24 apart horizontally; else by the slope of the
    // rise over the horizontal distance: above 0.4 up, below -0.4 down.
    void FromPoints(const AIPoint& a, const AIPoint& b);
    // -1, 0, +1 for down, level, up; 0 for any other value.
    int16_t ToDelta() const;
    // Above pi/2 down, from -pi/2 up to pi/2 level, below -pi/2 up.
    void FromPitch(float angle);
    // The loop counter over the levels: n = 1 steps 0 to 1 and 1 to 2 (true), 2 stays (false);
    // n = 2 makes 0 into 2 (true) and anything else into 2 (false); any other n sets 2, false.
    bool Add(int n);
};

// A direction and a level; its users start it level.
struct AIHeading {
    AIDirection mDirection;
    AILevel mLevel;

    constexpr AIHeading() = default;
    constexpr AIHeading(AIDirection direction, AILevel level) : mDirection(direction), mLevel(level) {}

    // The direction (with its near-border outputs) and the level from `from` to `to`. When
    // `second` is given it receives the second choice: the heading turned by -1 near the border
    // to the previous direction, by +1 near the next one, else the heading itself.
    static AIHeading FromPoints(const AIPoint& from, const AIPoint& to, AIHeading* second);
    // The direction of the yaw (AIDirection::FromAngle) and the level of the pitch
    // (AILevel::FromPitch).
    static AIHeading FromAngles(float yaw, float pitch);
};

// Nine bytes, one per direction 0..8, each a flag or a small bit mask.
struct AIDirFlags {
    uint8_t mFlags[AIDirection::kCount] = {};

    void ClearAll();
    // The byte of direction d; 0 for a direction outside 0..8.
    uint8_t Get(AIDirection d) const;
    // Stores the byte of direction d; nothing for a direction outside 0..8.
    void Set(AIDirection d, uint8_t value);
};
