#pragma once

#include <cstdint>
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
