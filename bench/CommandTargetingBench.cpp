// The command menu's targeting each frame in the demo office: the player in the hall looking at
// guard0 across it, and from the lobby's doorway down the hall, every one of the menu's 39
// orders resolved (target: under 80 us a frame, three traces).

#include <benchmark/benchmark.h>

#include "OfficeGame.h"
#include "ai/AI_Entity.h"
#include "ai/CommandRecord.h"
#include "ai/CommandTargeting.h"
#include "characters/Char.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_command_targeting_bench";

void TargetingFrame(benchmark::State& state, const Vector3& eye, float heading)
{
    GameApp* app = StartOfficeGame(kWork);
    if (!app->mServer || !gAIEntity) {
        state.SkipWithError("the office did not start with its director");
        StopOfficeGame(app);
        return;
    }
    gAIEntity->mRunning = 0;
    // The client's world takes its copies of the rooms and the people.
    for (int i = 0; i < 10; ++i) {
        StepServer(app->mServer, 0.02f);
        DeliverToClient(app);
    }
    CommandTargetRecord seen;
    int32_t compliance = 0, armed = 0, unarmed = 0, exterior = 0;
    CommandTargeting::LookTrace(seen, eye, app->mClient ? app->mClient->GetLocalObject() : nullptr, heading, 0.0f,
                                &compliance, &armed, &unarmed, &exterior);
    if (seen.mOwnRoom.mMagic == 0) {
        state.SkipWithError("the eye stands in no room of the client's world");
        StopOfficeGame(app);
        return;
    }
    CommandRecord records[kOrderCount];
    CommandRecord* items[kOrderCount];
    for (int code = 0; code < kOrderCount; ++code) {
        records[code].mCode = code;
        items[code] = &records[code];
    }
    CommandLook look;
    int available = 0;
    for (auto _ : state) {
        look = CommandLook{};
        look.mEye = eye;
        look.mHeading = heading;
        look.mRed = 1;
        look.mBlue = 1;
        CommandTargeting::Update(items, kOrderCount, look);
        benchmark::DoNotOptimize(records);
    }
    for (const CommandRecord& r : records)
        available += int(r.mAvailable);
    state.counters["available"] = double(available);
    state.counters["person"] = double(look.mArmed + look.mUnarmed);
    state.counters["nextRoom"] = seen.mNextRoom.mMagic != 0 ? 1.0 : 0.0;
    StopOfficeGame(app);
}

// guard0 stands at (700, 160) in the hall.
void BM_TargetingAtGuard0(benchmark::State& state)
{
    TargetingFrame(state, Vector3{700.0f, 57.0f, 110.0f}, 0.0f);
}
void BM_TargetingDownTheHall(benchmark::State& state) { TargetingFrame(state, Vector3{420.0f, 57.0f, 130.0f}, 1.5707963f); }

}  // namespace

BENCHMARK(BM_TargetingAtGuard0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TargetingDownTheHall)->Unit(benchmark::kMicrosecond);
