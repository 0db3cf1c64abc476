/*
 * Compares CubePathFinder with a plain A* on one walled grid, both going from cube (0, 0) to cube
 * (62, 62). The grid is built once, on first use, and shared by the three benchmarks, so their
 * figures describe the same problem. The run to the end also solves the route once with the A* and
 * reports the ratio of the two costs; the other two time the A* alone and a single slice of the
 * finder's search.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <queue>
#include <string>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/navigation/CubePathFinder.h"
#include "ai/navigation/NavGrid.h"

namespace {

constexpr int kSide = 64;

// A 64 x 1 x 64 cell: walls every 8 cubes along x and z, each segment with a gap of two cubes
// (one of them where it meets a crossing wall) at a place that moves from wall to wall, so
// routes wind from gap to gap.
struct WalledCell {
    NavGrid grid{kSide, 1, kSide};

    WalledCell()
    {
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                grid.Floor(x, 0, z, IsWall(x, z) ? -1 : 0);
        // Two passes, so that every cube has its moves before the first crossings are computed.
        for (int32_t k = 0; k < grid.cell.mCubeCount; ++k)
            grid.cell.GetCube(k)->ComputeMoves(grid.cell);
        for (int32_t k = 0; k < grid.cell.mCubeCount; ++k)
            grid.cell.GetCube(k)->ComputeCrossings();
    }
    static bool IsWall(int x, int z)
    {
        // The wall at x = 7 is open where z % 8 is 0 or 1; at x = 15 the shift of 3 opens it at z
        // = 5 and 6 instead. Column and row 63 are wall lines too, which is why the routes end at
        // kSide - 2.
        const bool wallX = x % 8 == 7 && (z + 3 * (x / 8)) % 8 > 1;
        const bool wallZ = z % 8 == 7 && (x + 5 * (z / 8)) % 8 > 1;
        return wallX || wallZ;
    }
    AIPoint Centre(int x, int z) { return grid.At(x, 0, z).SubSquarePoint(Cube::kCentre); }
};

WalledCell& Cell()
{
    static WalledCell cell;
    return cell;
}

// A plain A* over the same moves: a state is a cube and the side it was entered from; steps of
// 5 and 7 where the cell's NextCube leads and the cube can be crossed; the octile heuristic.
struct PlainAStar {
    struct Open {
        int32_t f;
        int32_t g;
        int32_t state;
        // Reversed on purpose: priority_queue puts the largest element on top, and the search
        // needs the smallest f there.
        bool operator<(const Open& o) const { return f > o.f; }
    };
    // Cheapest cost found so far for each state, numbered cube * 9 + entry side. Side 8 marks the
    // start, which was entered from nowhere. Cube 130 entered from side 3 is state 1173, and 1173
    // / 9 and 1173 % 9 give the two back.
    std::vector<int32_t> best;
    // Run does not reset this, so it adds up over all runs, as the rate counter needs.
    int64_t expansions = 0;

    int32_t Run(CubeCell& cell, int32_t start, int32_t goal)
    {
        best.assign(size_t(cell.mCubeCount) * 9, INT32_MAX);
        std::priority_queue<Open> open;
        const Cube* g = cell.GetCube(goal);
        auto h = [&](int32_t cube) {
            const Cube* c = cell.GetCube(cube);
            const int dx = std::abs(c->mGridX - g->mGridX);
            const int dz = std::abs(c->mGridZ - g->mGridZ);
            // With dx = 10 and dz = 4 this gives 5 * 10 + 2 * 4 = 58, the same as four steps of 7
            // and six of 5.
            return 5 * (dx > dz ? dx : dz) + 2 * (dx < dz ? dx : dz);
        };
        best[size_t(start) * 9 + 8] = 0;
        open.push({h(start), 0, start * 9 + 8});
        while (!open.empty()) {
            const Open o = open.top();
            open.pop();
            const int32_t cube = o.state / 9;
            const int entry = o.state % 9;
            // A state is pushed again whenever a cheaper way to it turns up, and the older entry
            // stays queued. Such an entry costs more than best and is dropped here.
            if (o.g > best[size_t(o.state)])
                continue;
            if (cube == goal)
                return o.g;
            ++expansions;
            const Cube& c = *cell.GetCube(cube);
            for (AIDirection d = 0; d < 8; d.Next()) {
                const int32_t n = cell.NextCube(cube, d);
                const Cube* next = cell.GetCube(n);
                // Whether a cube can be crossed depends on the side it was entered from, so the
                // side has to be part of the state.
                if (next == nullptr || !next->IsStandable(Cube::kAnySubSquare) || !c.CanCross(entry, d, Cube::kCentre))
                    continue;
                const int32_t cost = o.g + ((d % 2) ? 7 : 5);
                // Moving in direction d means entering the next cube from the opposite side.
                const int32_t state = n * 9 + AIDirection::OppositeOf(d);
                if (cost < best[size_t(state)]) {
                    best[size_t(state)] = cost;
                    open.push({cost + h(n), cost, state});
                }
            }
        }
        return -1;
    }
};

void BM_CubePathFinderToTheEnd(benchmark::State& state)
{
    WalledCell& w = Cell();
    gAIParams.mMaxPathIterations = 30000;
    CubePathFinder finder(&w.grid.cell);
    const AIPoint from = w.Centre(0, 0);
    const AIPoint to = w.Centre(kSide - 2, kSide - 2);
    int64_t cost = 0;
    for (auto _ : state) {
        const int8_t r = finder.Find(&w.grid.cell, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, true);
        benchmark::DoNotOptimize(r);
        cost = finder.mBestCost;
    }
    // Runs after the timed loop, so it gives a reference cost without affecting the time. A result
    // of -1 means no route, and the ratio is then reported as 0.
    PlainAStar astar;
    const int32_t plain = astar.Run(w.grid.cell, w.grid.cell.CubeIndexOfPoint(from), w.grid.cell.CubeIndexOfPoint(to));
    state.counters["expansions/s"] =
        benchmark::Counter(double(finder.mExpansions), benchmark::Counter::kIsRate);
    state.counters["route cost"] = double(cost);
    state.counters["A* cost"] = double(plain);
    state.counters["cost ratio"] = plain > 0 ? double(cost) / plain : 0.0;
    // The limit raised above is global; this puts the default parameters back for whatever runs
    // next.
    gAIParams = AIParameters();
}
BENCHMARK(BM_CubePathFinderToTheEnd)->Unit(benchmark::kMillisecond);

void BM_PlainAStar(benchmark::State& state)
{
    WalledCell& w = Cell();
    PlainAStar astar;
    const int32_t start = w.grid.cell.CubeIndexOfPoint(w.Centre(0, 0));
    const int32_t goal = w.grid.cell.CubeIndexOfPoint(w.Centre(kSide - 2, kSide - 2));
    int32_t cost = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cost = astar.Run(w.grid.cell, start, goal));
    state.counters["expansions/s"] = benchmark::Counter(double(astar.expansions), benchmark::Counter::kIsRate);
    state.counters["route cost"] = double(cost);
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond);

// One slice of 21 expansions, the first of a long search, as a think pays for it.
void BM_CubePathFinderOneSlice(benchmark::State& state)
{
    WalledCell& w = Cell();
    CubePathFinder finder(&w.grid.cell);
    const AIPoint from = w.Centre(0, 0);
    const AIPoint to = w.Centre(kSide - 2, kSide - 2);
    for (auto _ : state) {
        const int8_t r = finder.Find(&w.grid.cell, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, false);
        benchmark::DoNotOptimize(r);
    }
    state.counters["expansions/s"] = benchmark::Counter(double(finder.mExpansions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CubePathFinderOneSlice)->Unit(benchmark::kMicrosecond);

}  // namespace
