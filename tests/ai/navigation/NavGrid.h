#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/navigation/Cube.h"
#include "ai/navigation/CubeCell.h"
#include "engine/Stream.h"

// A navigation cell made in the test: a grid whose minimum corner is the world origin (AI
// origin (0, 0, 0)), its cubes read from zeroed records, then shaped by hand.
class NavGrid {
public:
    NavGrid(int sx, int sy, int sz, bool multiLevel = false)
    {
        const float corner[3] = {0.0f, 0.0f, 0.0f};
        cell.SetGrid(corner, sx, sy, sz, multiLevel);
        std::vector<uint8_t> zeros(size_t(cell.mCubeCount) * Cube::kRecordSize);
        MemoryStream records;
        records.SetBuffer(zeros.data(), uint32_t(zeros.size()), false, 1);
        cell.MakeCubes(0, &records);
    }

    Cube& At(int gx, int gy, int gz) { return *cell.GetCube(cell.CubeIndexOf(gx, gy, gz)); }

    // Every sub-square of the cube standable at floor height h (or without a floor for -1).
    Cube& Floor(int gx, int gy, int gz, int h)
    {
        Cube& c = At(gx, gy, gz);
        for (int s = 0; s < Cube::kSubSquares; ++s)
            SubSquare(c, s, h);
        return c;
    }
    static void SubSquare(Cube& c, int s, int h)
    {
        c.mFloorHeight[s] = int8_t(h);
        c.mFitHeight[s] = int8_t(h < 0 ? 0 : h);
        c.SetUsable(s, h >= 0);
    }

    CubeCell cell;
};

// A one-level cell drawn as rows of text, one character per cube, row 0 at z 0: '.' a floor
// at height 0, '#' no floor.
class PatternGrid : public NavGrid {
public:
    explicit PatternGrid(const std::vector<std::string>& rows)
        : NavGrid(int(rows[0].size()), 1, int(rows.size()))
    {
        for (size_t z = 0; z < rows.size(); ++z)
            for (size_t x = 0; x < rows[z].size(); ++x)
                Floor(int(x), 0, int(z), rows[z][x] == '#' ? -1 : 0);
        for (int32_t k = 0; k < cell.mCubeCount; ++k)
            cell.GetCube(k)->ComputeMoves(cell);
        for (int32_t k = 0; k < cell.mCubeCount; ++k)
            cell.GetCube(k)->ComputeCrossings();
    }
    // The stand point of the centre of a cube.
    AIPoint Centre(int gx, int gz) { return At(gx, 0, gz).SubSquarePoint(Cube::kCentre); }
};
