// Routes between rooms. On the demo's "office": seeded requests between standable points of
// different rooms, every FindPath and Step call timed (maximum and 99th percentile) on the wall
// clock and in processor time, with the cube expansions it made; the node search alone between
// every pair of rooms. On a synthetic map of 100 cells in a 10 x 10 block, four doorway waypoints
// and a middle one per cell: the node search alone between random cells. Targets: no call above
// 100 us, the 99th percentile under 30 us (the think budget is 3 ms); the node search under 10 us
// on the demo, under 1 ms on 100 cells.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "OfficeGame.h"
#include "StepTimes.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINavigator.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/CubeCell.h"
#include "entities/CellEntity.h"

namespace {

constexpr const char* kWork = "trov3_route_bench";

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The process's processor time since `start` (a std::clock reading), in microseconds: unlike the
// wall clock it leaves out the time other programs on a loaded machine hold the core.
double CpuMicroseconds(std::clock_t start) { return double(std::clock() - start) * 1e6 / CLOCKS_PER_SEC; }

// The 99th percentile of a list of times; 0 for none.
double Percentile99(std::vector<double> times)
{
    if (times.empty())
        return 0.0;
    const size_t rank = times.size() - 1 - times.size() / 100;
    std::nth_element(times.begin(), times.begin() + rank, times.end());
    return times[rank];
}

std::vector<std::vector<AIPoint>> StandablePoints(const CubeCellMap& map)
{
    std::vector<std::vector<AIPoint>> out(size_t(map.mCellCount));
    for (int16_t c = 0; c < map.mCellCount; ++c) {
        const CubeCell& cell = *map.GetCell(c);
        for (int32_t i = 0; i < cell.mCubeCount; ++i) {
            AIPoint p;
            if (cell.GetCube(i)->StandingPoint(&p))
                out[size_t(c)].push_back(p);
        }
    }
    return out;
}

void BM_DemoRouteCalls(benchmark::State& state)
{
    GameApp* app = StartOfficeGame(kWork);
    if (!app->mServer || !gAIEntity) {
        state.SkipWithError("the office has no director");
        StopOfficeGame(app);
        return;
    }
    const auto points = StandablePoints(gAIEntity->mMap);
    std::mt19937 random(7);
    StepTimes times;
    double slowest = 0.0;
    std::vector<double> cpuTimes;
    cpuTimes.reserve(4096);
    int64_t calls = 0;
    int64_t expansions = 0;
    int64_t mostExpansions = 0;
    int64_t found = 0;
    AINavigator nav;
    for (auto _ : state) {
        const size_t from = random() % points.size();
        const size_t to = (from + 1 + random() % (points.size() - 1)) % points.size();
        const AIPoint& a = points[from][random() % points[from].size()];
        const AIPoint& b = points[to][random() % points[to].size()];
        nav.StartPath().Clear();
        nav.NodePath().Clear();
        nav.GoalPath().Clear();
        nav.mMode = AINavigator::kMode_Idle;
        bool running = true;
        for (bool first = true; running && (first || nav.mMode >= AINavigator::kMode_SearchStart); first = false) {
            const int64_t before = nav.mLevel1.mExpansions + nav.mLevel3.mExpansions;
            const std::clock_t cpuStart = std::clock();
            const auto start = Clock::now();
            running = first ? nav.FindPath(a, b, AIPoint(), AIPoint(), nullptr, 0) : nav.Step();
            const double took = Microseconds(start);
            times.Add(start);
            cpuTimes.push_back(CpuMicroseconds(cpuStart));
            slowest = std::max(slowest, took);
            const int64_t made = nav.mLevel1.mExpansions + nav.mLevel3.mExpansions - before;
            expansions += made;
            mostExpansions = std::max(mostExpansions, made);
            ++calls;
        }
        found += nav.mMode >= AINavigator::kMode_WalkStart && nav.mMode <= AINavigator::kMode_WalkGoal;
    }
    state.counters["calls"] = benchmark::Counter(double(calls), benchmark::Counter::kAvgIterations);
    state.counters["max us"] = slowest;
    state.counters["p99 us"] = times.Percentile99();
    state.counters["cpu max us"] = cpuTimes.empty() ? 0.0 : *std::max_element(cpuTimes.begin(), cpuTimes.end());
    state.counters["cpu p99 us"] = Percentile99(cpuTimes);
    state.counters["expansions/call"] = calls ? double(expansions) / double(calls) : 0.0;
    state.counters["most expansions"] = double(mostExpansions);
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
    StopOfficeGame(app);
}

void BM_DemoNodeSearch(benchmark::State& state)
{
    GameApp* app = StartOfficeGame(kWork);
    if (!app->mServer || !gAIEntity) {
        state.SkipWithError("the office has no director");
        StopOfficeGame(app);
        return;
    }
    const CubeCellMap& map = gAIEntity->mMap;
    AINodeSearch search;
    int16_t from = 0;
    int16_t to = 1;
    int64_t routes = 0;
    for (auto _ : state) {
        const AIPoint a = map.GetCell(from)->mWaypoints[0]->mPoint;
        const AIPoint b = map.GetCell(to)->mWaypoints[0]->mPoint;
        routes += search.FindNodePath(from, to, a, b, 0) == 1;
        to = int16_t((to + 1) % map.mCellCount);
        if (to == from) {
            from = int16_t((from + 1) % map.mCellCount);
            to = int16_t((from + 1) % map.mCellCount);
        }
    }
    state.counters["found"] = benchmark::Counter(double(routes), benchmark::Counter::kAvgIterations);
    StopOfficeGame(app);
}

// A director outside any world over 100 cells in a 10 x 10 block, 120 AI units a side: each cell
// has a waypoint in its middle linked to one near each side, and the side waypoints face the
// neighbouring cell's across the wall.
class BlockOfCells {
public:
    static constexpr int kSide = 10;
    static constexpr int kSize = 120;

    BlockOfCells()
    {
        gAIEntity = &mDirector;
        CubeCellMap& map = mDirector.mMap;
        map.mCells = new CubeCell[kSide * kSide];
        map.mCellCount = kSide * kSide;
        mNodes = std::make_unique<AIWaypoint[]>(kSide * kSide * 5);
        for (int i = 0; i < kSide * kSide; ++i) {
            mRooms.push_back(std::make_unique<cell>());
            map.mCells[i].mRooms[0] = mRooms.back().get();
            map.mCells[i].mRoomCount = 1;
        }
        for (int gz = 0; gz < kSide; ++gz)
            for (int gx = 0; gx < kSide; ++gx)
                LayCell(gx, gz);
        for (int gz = 0; gz < kSide; ++gz)
            for (int gx = 0; gx < kSide; ++gx) {
                if (gx + 1 < kSide)
                    Link(Side(gx, gz, 0), Side(gx + 1, gz, 2), 0);
                if (gz + 1 < kSide)
                    Link(Side(gx, gz, 1), Side(gx, gz + 1, 3), 2);
            }
    }
    ~BlockOfCells()
    {
        if (gAIEntity == &mDirector)
            gAIEntity = nullptr;
    }

    AIWaypoint* Middle(int index) { return &mNodes[size_t(index) * 5]; }

private:
    // Side s of a cell: 0 east, 1 south, 2 west, 3 north.
    AIWaypoint* Side(int gx, int gz, int s) { return &mNodes[size_t((gz * kSide + gx) * 5 + 1 + s)]; }
    static void Link(AIWaypoint* a, AIWaypoint* b, int d)
    {
        a->mLinks[d] = b;
        b->mLinks[AIDirection::OppositeOf(AIDirection(d))] = a;
    }
    void LayCell(int gx, int gz)
    {
        const int index = gz * kSide + gx;
        CubeCell& c = mDirector.mMap.mCells[index];
        const int cx = gx * kSize + kSize / 2;
        const int cz = gz * kSize + kSize / 2;
        const int offsets[5][2] = {{0, 0}, {kSize / 2 - 10, 0}, {0, kSize / 2 - 10}, {10 - kSize / 2, 0}, {0, 10 - kSize / 2}};
        for (int k = 0; k < 5; ++k) {
            AIWaypoint& w = mNodes[size_t(index * 5 + k)];
            w.mPoint = AIPoint(cx + offsets[k][0], 11, cz + offsets[k][1]);
            w.mCell = int16_t(index);
            w.mSlot = uint8_t(k);
            c.mWaypoints[k] = &w;
        }
        c.mWaypointCount = 5;
        const int directions[4] = {0, 2, 4, 6};
        for (int s = 0; s < 4; ++s)
            Link(Middle(index), Side(gx, gz, s), directions[s]);
    }

    AI_Entity mDirector;
    std::vector<std::unique_ptr<cell>> mRooms;
    std::unique_ptr<AIWaypoint[]> mNodes;
};

void BM_HundredCellNodeSearch(benchmark::State& state)
{
    BlockOfCells block;
    AINodeSearch search;
    std::mt19937 random(11);
    StepTimes times;
    int64_t routes = 0;
    for (auto _ : state) {
        const int from = int(random() % 100);
        const int to = (from + 1 + int(random() % 99)) % 100;
        const auto start = Clock::now();
        routes += search.FindNodePath(int16_t(from), int16_t(to), block.Middle(from)->mPoint, block.Middle(to)->mPoint,
                                      0) == 1;
        times.Add(start);
    }
    state.counters["p99 us"] = times.Percentile99();
    state.counters["found"] = benchmark::Counter(double(routes), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_DemoRouteCalls)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_DemoNodeSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredCellNodeSearch)->Unit(benchmark::kMicrosecond);
