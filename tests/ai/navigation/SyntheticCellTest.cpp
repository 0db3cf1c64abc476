// Navigation cells read from records written by python3 from the record layout alone, apart
// from our own writer: the step rule and its surface-flag exception, a hole under the cube
// lookup, adversarial move sets, and damaged records that every lookup must survive.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeRingCursor.h"
#include "engine/Stream.h"
#include "support/TempDir.h"

namespace {

// Arguments: the output path, the cube count, then "cube field sub-square value" groups. Fields:
// floor (floor and fit height, usable in every set), fit, moves, up, down, usable (the bit
// alone), cross. A sub-square of 9 means all nine.
const char* const kScript = R"(import sys, struct
out, count = sys.argv[1], int(sys.argv[2])
recs = [bytearray(72) for _ in range(count)]
at = {'up': 0, 'down': 9, 'moves': 18, 'floor': 27, 'fit': 36, 'cross': 45}
def usable(r, s):
    for k in range(3):
        if s == 8:
            r[55 + 2 * k] = 1
        else:
            r[54 + 2 * k] |= 1 << s
a = sys.argv[3:]
for i in range(0, len(a), 4):
    k, field, sub, value = int(a[i]), a[i + 1], int(a[i + 2]), int(a[i + 3])
    r = recs[k]
    for s in (range(9) if sub == 9 else [sub]):
        if field == 'floor':
            r[27 + s] = value & 255
            r[36 + s] = value & 255
            usable(r, s)
        elif field == 'usable':
            usable(r, s)
        else:
            r[at[field] + s] = value & 255
with open(out, 'wb') as f:
    for r in recs:
        f.write(r)
    f.write(struct.pack('<I', 0x3925348F))
)";

struct Poke {
    int cube;
    std::string field;
    int sub;
    int value;
};

// A cell over the world origin whose cubes are read from python's records.
class SyntheticCell {
public:
    SyntheticCell(int sx, int sy, int sz, const std::vector<Poke>& pokes)
    {
        const float corner[3] = {0.0f, 0.0f, 0.0f};
        cell.SetGrid(corner, sx, sy, sz, sy > 1);
        TempDir work;
        const std::string script = work.Write("cells.py", kScript), path = work / "cells.ccm";
        std::string command = "python3 '" + script + "' '" + path + "' " + std::to_string(cell.mCubeCount);
        for (const Poke& p : pokes)
            command += " " + std::to_string(p.cube) + " " + p.field + " " + std::to_string(p.sub) + " " + std::to_string(p.value);
        ok = std::system(command.c_str()) == 0;
        StdioStream in;
        ok = ok && in.Open(path.c_str(), 1);
        ok = ok && cell.MakeCubes(0, &in);
        uint8_t marker[4] = {};
        ok = ok && in.Read(marker, 4) == 4 && marker[0] == 0x8F && marker[3] == 0x39;
    }

    CubeCell cell;
    bool ok = false;
};

TEST(SyntheticCells, ALevelStepOf11IsTakenAnd12OnlyOverFlaggedFloors)
{
    const struct {
        int there;
        uint8_t flags;
        bool step;
    } cases[] = {{11, 0, true}, {12, 0, false}, {12, 0xFF, true}, {24, 0xFF, true}, {0, 0, true}};
    for (const auto& c : cases) {
        SyntheticCell s(2, 1, 1, {{0, "floor", 9, 0}, {1, "floor", 9, c.there}});
        ASSERT_TRUE(s.ok);
        for (int k = 0; k < 2; ++k)
            s.cell.GetCube(k)->mSurfaceFlags = c.flags;
        s.cell.LinkCubes();
        EXPECT_EQ(s.cell.GetCube(0)->CanMove(2, 2), c.step) << c.there << " flags " << int(c.flags);
        EXPECT_TRUE(s.cell.GetCube(1)->CanMove(6, 6)) << "down is never too high";
    }
}

TEST(SyntheticCells, TheLookupFindsTheCubeUnderAHoleOnlyWhereTheFloorIsALevelLower)
{
    const struct {
        int lowerFloor;
        int cube;
    } cases[] = {{36, 0}, {30, 0}, {17, 1}, {100, 1}, {-100, 1}};
    for (const auto& c : cases) {
        SyntheticCell s(1, 2, 1, {{0, "floor", 9, c.lowerFloor}, {1, "floor", 9, -1}});
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.cell.CubeIndexOfPoint(AIPoint(12, 54, 12)), c.cube) << c.lowerFloor;
        EXPECT_EQ(s.cell.CubeIndexOfPoint(AIPoint(12, 20, 12)), 0);
    }
}

// Random masks of moves, steps up and down on a flat cell: the crossings are computed and every
// query of them answers.
TEST(SyntheticCells, AdversarialMoveSetsAreCrossedAndQueried)
{
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        std::vector<Poke> pokes;
        for (int k = 0; k < 9; ++k) {
            pokes.push_back({k, "floor", 9, 0});
            for (int s = 0; s < 9; ++s) {
                pokes.push_back({k, "moves", s, int(random() & 255)});
                if (random() % 5 == 0)
                    pokes.push_back({k, random() % 2 ? "up" : "down", s, int(random() & 255)});
            }
        }
        SyntheticCell s(3, 1, 3, pokes);
        ASSERT_TRUE(s.ok);
        Cube& middle = *s.cell.GetCube(4);
        middle.ComputeCrossings();
        for (int side = 0; side < 10; ++side)
            for (int d = 0; d < 8; ++d)
                middle.CanCross(side, d, side % 9);
        for (int d = 0; d < 8; ++d)
            middle.CanLeave(d, Cube::kQuerySet);
    }
}

// Every lookup over points in and around the grid, on the damaged records as read and again
// after the cell relinks them.
void ExerciseLookups(CubeCell& cell)
{
    for (int y = -40; y <= 160; y += 9) {
        for (int x = -30; x <= 110; x += 7) {
            for (int z = -30; z <= 110; z += 11) {
                const AIPoint p(x, y, z);
                cell.CubeIndexOfPoint(p);
                AIPoint q = p;
                cell.FindNearestUsableCube(q);
                q = p;
                cell.SnapToStandable(q);
                q = p;
                cell.FindNearestStandable(q);
            }
        }
    }
    for (int32_t k = 0; k < cell.mCubeCount; ++k) {
        Cube& c = *cell.GetCube(k);
        AIPoint stand;
        c.StandingPoint(&stand);
        for (int s = 0; s < 10; ++s) {
            c.SubSquarePoint(s);
            for (int d = 0; d < 9; ++d)
                for (int l = 0; l < 3; ++l) {
                    int t = -1;
                    const int32_t n = cell.NextSubSquare(c, s, AIHeading(d, l), &t);
                    if (n >= 0) {
                        ASSERT_TRUE(cell.GetCube(n) && t >= 0 && t < Cube::kSubSquares);
                    }
                }
        }
        for (int d = 0; d < 8; ++d)
            c.CanLeave(d, Cube::kQuerySet);
        CubeRingCursor walk(c.mGridX, c.mGridY, c.mGridZ, 9, 0, c.mPoint);
        int visits = 0;
        while (cell.NextCandidateCube(walk, 1000))
            ASSERT_LT(++visits, 2000);
    }
}

TEST(SyntheticCells, DamagedRecordsKeepEveryLookupInsideTheGrid)
{
    const int corner = 0, top = 9 * 2 + 4;  // a corner cube of level 0; the top level's middle
    const struct {
        const char* name;
        std::vector<Poke> pokes;
    } cases[] = {
        {"floors 100", {{corner, "floor", 9, 100}, {top, "floor", 9, 100}, {5, "floor", 9, 100}}},
        {"floors -100", {{corner, "floor", 9, -100}, {top, "floor", 9, -100}, {13, "floor", 9, -100}}},
        {"moves off every edge",
         {{corner, "moves", 9, 255}, {corner, "up", 9, 255}, {corner, "down", 9, 255}, {8, "moves", 9, 255},
          {8, "down", 9, 255}, {26, "up", 9, 255}, {26, "moves", 9, 255}}},
        {"up moves from the top level", {{top, "floor", 9, 0}, {top, "up", 9, 255}, {top, "moves", 9, 255}}},
        {"usable over no floor", {{corner, "floor", 9, -1}, {corner, "usable", 9, 0}, {top, "floor", 9, -1},
                                  {top, "usable", 9, 0}, {4, "fit", 9, -1}, {4, "usable", 9, 0}}},
        {"crossings everywhere", {{4, "cross", 9, 255}, {4, "moves", 9, 255}, {13, "cross", 9, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Poke> pokes;
        for (int k = 0; k < 27; ++k)
            pokes.push_back({k, "floor", 9, 0});
        pokes.insert(pokes.end(), c.pokes.begin(), c.pokes.end());
        SyntheticCell s(3, 3, 3, pokes);
        ASSERT_TRUE(s.ok);
        s.cell.mUsableMinY = 0;
        s.cell.mUsableMaxY = 2;
        ExerciseLookups(s.cell);
        s.cell.LinkCubes();
        s.cell.CountUsable();
        ExerciseLookups(s.cell);
    }
}

} // namespace
