// Where to stand in the demo's hall: a cover search with four positions to avoid and a firing
// search with the shot test answered by the line of sight (targets: under 50 us a call), and a
// rebuild of the back office's door list (target: under 300 us). Each reports its world traces
// a call.

#include <benchmark/benchmark.h>

#include "ai/AISightTests.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "bench/OfficeGame.h"
#include "platform/FakePlatform.h"

namespace {

constexpr int16_t kBackOffice = 2;
constexpr int kEye = 40;

AIPoint World(float x, float y, float z)
{
    AIPoint p;
    p.FromWorld(x, y, z);
    return p;
}

// The shot answered by the line of sight between eye points, as the perception will answer it.
class EyeSight : public AISightTests {
public:
    bool TestShot(const AIPoint& from, int16_t, GameEntity*, int, const AIPoint& to, int8_t* lean, int, int, int, int,
                  uint8_t*) override
    {
        *lean = 0;
        AIPoint a = from;
        AIPoint b = to;
        a.y += kEye;
        b.y += kEye;
        return AI_Entity::LineOfSight(a, b, 1);
    }
};

struct Office {
    FakePlatform platform;
    GameApp* app = nullptr;
    EyeSight sight;

    Office()
    {
        app = StartOfficeGame("positionbench");
        AISightTests::Install(&sight);
    }
    ~Office()
    {
        AISightTests::Install(nullptr);
        StopOfficeGame(app);
    }
    bool Ready() const { return app->mServer && gAIEntity && gAIEntity->mMap.mCellCount == 5; }
};

Office& TheOffice()
{
    static Office office;
    return office;
}

uint32_t Traces() { return gGameApp->mTraceStats[GameApp::kTraceStat_TraceRay].total; }

// The office is running with its director; skips the benchmark when not.
bool Started(benchmark::State& state)
{
    if (TheOffice().Ready())
        return true;
    state.SkipWithError("the office's director was not made");
    return false;
}

template <class Call>
void Measure(benchmark::State& state, Call call)
{
    const uint32_t before = Traces();
    for (auto _ : state)
        call();
    state.counters["traces/call"] = double(Traces() - before) / double(state.iterations());
}

void BM_CoverInTheHallAvoidingFour(benchmark::State& state)
{
    if (!Started(state))
        return;
    AIPositionList avoid(20);
    for (float x : {500.0f, 640.0f, 700.0f, 900.0f}) {
        AIPositionCandidate c;
        const AIPoint p = World(x, 30, 120);
        c.Set(p, p, 0.0, 24, 0);
        avoid.Insert(c);
    }
    AIPositionList list(20);
    Measure(state, [&] {
        AIPoint p = World(450, 30, 140);
        AIPoint threat = World(370, 30, 160);
        gAIEntity->mMap.FindCoverPosition(p, threat, 400, 400, 0, 1, list, &avoid, 0, 0);
        benchmark::DoNotOptimize(list.mCount);
    });
}
BENCHMARK(BM_CoverInTheHallAvoidingFour);

void BM_FiringInTheHall(benchmark::State& state)
{
    if (!Started(state))
        return;
    AIPositionList avoid(20);
    Measure(state, [&] {
        AIPoint p = World(600, 30, 160);
        AIPoint target = World(1000, 30, 160);
        AIPoint out;
        uint8_t nearFlag = 0;
        uint8_t flag = 0;
        benchmark::DoNotOptimize(gAIEntity->mMap.FindFiringPosition(p, target, AIShotArguments{}, &avoid, 400, 0, 0,
                                                                    &out, &nearFlag, &flag, 0, 0));
    });
}
BENCHMARK(BM_FiringInTheHall);

void BM_BackOfficeDoorListRebuild(benchmark::State& state)
{
    if (!Started(state))
        return;
    CubeCell& office = *gAIEntity->mMap.GetCell(kBackOffice);
    Measure(state, [&] {
        AIPoint door = World(578, 30, 246);
        AIPoint q = door;
        office.mPositions.mCount = 0;
        office.FindDoorPosition(door, q);
        benchmark::DoNotOptimize(office.mPositions.mCount);
    });
}
BENCHMARK(BM_BackOfficeDoorListRebuild);

}  // namespace
