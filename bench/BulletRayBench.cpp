#include <benchmark/benchmark.h>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "StepTimes.h"
#include "characters/BulletRay.h"
#include "characters/Char.h"
#include "entities/EffectSender.h"
#include "entities/SoundSender.h"
#include "game/EntityServices.h"
#include "objects/Server.h"
#include "platform/FakePlatform.h"

namespace {

constexpr float kM4Power = 38880.0f;
constexpr float kBenelliPower = 15480.0f;
constexpr int kAmmo223 = 4;
constexpr int kAmmoBuckshot = 5;
constexpr int kPellets = 9;
// From the hall's west end at guard0, 300 units on, at a thigh's height: a hit that neither
// downs nor kills, so every shot takes the whole way.
const Vector3 kMuzzle{400.0f, 27.0f, 164.0f};

struct HallShot {
    FakePlatform platform;
    GameApp* app = nullptr;
    Char* guard = nullptr;

    HallShot()
    {
        app = StartOfficeGame("bulletraybench");
        if (!app->mServer)
            return;
        guard = AsChar(FindEntity("Char", "guard0"));
        for (int i = 0; i < 3; ++i) {
            ++EngineGlobals::mFrameCounter;
            StepServer(app->mServer, 0.02f);
            DeliverToClient(app);
        }
    }
    ~HallShot() { StopOfficeGame(app); }

    // The shot's decals and sounds leave with the frame; the guard stands again.
    void EndFrame()
    {
        app->mServer->GetEffectSender()->EndFrame();
        app->mServer->GetSoundSender()->EndFrame();
        guard->mHealth = 100;
        guard->mSkill = 100;
        guard->mMaxSkill = 100;
    }
};

Vector3 Toward(const Vector3& from, const Vector3& to) { return Normalized(Minus(to, from)); }

void Run(benchmark::State& state, int pellets, float power, int ammo)
{
    HallShot shot;
    if (!shot.guard) {
        state.SkipWithError("the demo map did not start with guard0");
        return;
    }
    const Vector3 target{shot.guard->mPos.Get().x, kMuzzle.y, kMuzzle.z};
    const auto fire = [&] {
        for (int p = 0; p < pellets; ++p) {
            // The pellets spread a little about the aim, as the gun's jitter does.
            const Vector3 aim{target.x, target.y + float(p % 3) - 1.0f, target.z + float(p / 3) - 1.0f};
            BulletRay ray(kMuzzle, Toward(kMuzzle, aim), power, ammo, nullptr, 0, nullptr, p == 0);
            ray.Trace();
        }
    };
    // The first shots load the tables they read.
    for (int i = 0; i < 10; ++i) {
        fire();
        shot.EndFrame();
    }
    long blocks = 0;
    long hits = 0;
    StepTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        shot.EndFrame();
        state.ResumeTiming();
        const long blocksBefore = HeapBlocks();
        const auto start = StepTimes::Clock::now();
        fire();
        times.Add(start);
        blocks += HeapBlocks() - blocksBefore;
        hits += shot.guard->mHealth.Get() < 100 ? 1 : 0;
    }
    if (hits == 0)
        state.SkipWithError("no shot reached guard0");
    times.Report(state, blocks, "heap blocks per shot");
    state.counters["shots that hit"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
}

void BM_M4ShotAcrossTheHallIntoACharacter(benchmark::State& state) { Run(state, 1, kM4Power, kAmmo223); }
BENCHMARK(BM_M4ShotAcrossTheHallIntoACharacter)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_BenelliShotOfNinePellets(benchmark::State& state) { Run(state, kPellets, kBenelliPower, kAmmoBuckshot); }
BENCHMARK(BM_BenelliShotOfNinePellets)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
