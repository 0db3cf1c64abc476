// The element's door steps in the demo office: choosing front_door between the lobby and the hall
// with the stack for four (target: 300 us), and the next room position over 100 candidates of
// the hall (target: 50 us).

#include <benchmark/benchmark.h>

#include "OfficeGame.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/CubeCell.h"
#include "entities/CellEntity.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_element_doors_bench";

AIPoint AIAt(float x, float y, float z)
{
    AIPoint p;
    p.FromWorld(x, y, z);
    return p;
}

// Starts the demo office and returns its AI entity. On null the game has already been stopped, so
// the caller must only report and return; otherwise the caller must call StopOfficeGame on app.
// Officer 8 has to be active because the clear-spot benchmark searches on his behalf.
AI_Entity* StartOffice(GameApp*& app)
{
    app = StartOfficeGame(kWork);
    if (!app->mServer || !gAIEntity || !gAIEntity->mOfficers[8].mActive) {
        StopOfficeGame(app);
        return nullptr;
    }
    gAIEntity->mRunning = 0;
    return gAIEntity;
}

uint16_t HallCell(AI_Entity& ai) { return uint16_t(ai.mMap.FindCellOfRoom(FindEntity("cell", "hall"))); }

void BM_SelectDoorAndStackForFour(benchmark::State& state)
{
    GameApp* app = nullptr;
    AI_Entity* ai = StartOffice(app);
    if (!ai) {
        state.SkipWithError("the office did not start with its team");
        return;
    }
    TeamElement& e = ai->mElements[2];
    const uint16_t hall = HallCell(*ai);
    const AIPoint door = AIAt(420, 30, 160);
    for (auto _ : state) {
        e.SelectDoor(hall, door);
        // PlaceStack works from the stand and target points as SelectDoor leaves them in the
        // element, so the two calls are timed together and in this order.
        e.PlaceStack(e.mStandPoint, e.mTargetPoint);
        benchmark::DoNotOptimize(e.mSpots[3].mPosition.x);
    }
    StopOfficeGame(app);
}

void BM_NextClearSpotOverAHundred(benchmark::State& state)
{
    GameApp* app = nullptr;
    AI_Entity* ai = StartOffice(app);
    if (!ai) {
        state.SkipWithError("the office did not start with its team");
        return;
    }
    TeamElement& e = ai->mElements[2];
    const uint16_t hall = HallCell(*ai);
    CubeCell* cell = ai->mMap.GetCell(hall);
    if (!cell) {
        state.SkipWithError("the hall has no navigation cell");
        // StartOffice succeeded here, so this early exit has to stop the game itself.
        StopOfficeGame(app);
        return;
    }
    e.mTargetCell = hall;
    e.mStandPoint = AIAt(380, 30, 160);
    e.mTargetPoint = AIAt(430, 30, 160);
    // Drops whatever candidates the cell held, so that the search sees just the grid below.
    cell->mPositions.mCount = 0;
    for (int i = 0; i < CubeCell::kPositionCapacity; ++i) {
        AIPositionCandidate c;
        // Ten to a row, 12 apart: candidate 37 lies at x = 440 + 7 * 12 = 524, z = 100 + 3 * 12 =
        // 136.
        const AIPoint p = AIAt(440.0f + float(i % 10) * 12.0f, 30, 100.0f + float(i / 10) * 12.0f);
        c.Set(p, p, 3.0, i, 0);
        cell->mPositions.Insert(c);
    }
    const AIOfficer& officer = ai->mOfficers[8];
    long found = 0;
    for (auto _ : state) {
        AIPoint look;
        AIPositionCandidate spot;
        // Adds 1 per successful search, so the averaged counter reads 1 when every call found a
        // spot and 0 when none did.
        found += e.NextClearSpot(officer.mPosition, &look, &officer, &spot) ? 1 : 0;
    }
    state.counters["candidates"] = double(cell->mPositions.mCount);
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
    StopOfficeGame(app);
}

}  // namespace

BENCHMARK(BM_SelectDoorAndStackForFour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextClearSpotOverAHundred)->Unit(benchmark::kMicrosecond);
