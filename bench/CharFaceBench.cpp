#include <benchmark/benchmark.h>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharFace.h"
#include "engine/ObjectRegistry.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "objects/Client.h"
#include "objects/EntityHandle.h"
#include "objects/EntityRecord.h"
#include "platform/FakePlatform.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The client's face of the demo's host0, in sight, every frame painting one eye frame: a glance
// or blink falling due, or the rest after one, as the blinking does when its times come.
void BM_FaceUpdateThatPaints(benchmark::State& state)
{
    FakePlatform platform;
    GameApp* app = StartOfficeGame("facebench");
    for (int i = 0; i < 5 && app->mServer; ++i) {
        platform.clock.Advance(20);
        app->Tick(platform.clock.now);
        EngineGlobals::mObjectRegistry->DispatchMessages();
    }
    GameEntity* host = FindEntity(nullptr, "host0");
    EntityHandle handle;
    handle.SetFromRecord(host);
    EntityRecord* record = host && app->mClient ? handle.ResolveIn(app->mClient->mAllEntities) : nullptr;
    Char* copy = record ? AsChar(record->mEntity) : nullptr;
    if (!copy) {
        state.SkipWithError("host0 has no client copy");
        StopOfficeGame(app);
        return;
    }
    CharFace& face = copy->mBody.GetFace();
    face.CreateSceneObjects();
    if (!face.mFaceTexture) {
        state.SkipWithError("host0's face is not painted");
        StopOfficeGame(app);
        return;
    }
    // The face is updated alone below, so the body's frame that decides the face is in sight runs
    // once here, just after the figure was drawn; the client's earlier frames drew nothing.
    copy->mSkins[0].GetSkin()->mLastDrawnTime = GameApp::mGameTime;
    copy->mBody.Update(0.0f);
    if (!copy->mBody.IsVisible()) {
        state.SkipWithError("host0 is not in sight");
        StopOfficeGame(app);
        return;
    }
    // That frame may have left a glance or closed eyes, which the first update could pick again.
    face.SetExpression(CharFace::kExpression_Rest);
    long blocks = 0;
    long paints = 0;
    bool rest = false;
    for (auto _ : state) {
        const long before = HeapBlocks();
        GameApp::mGameTime += kFrame;
        const int shown = face.mExpression;
        face.mNextGlanceTime = 0.0f;
        face.mExpressionHoldEnd = rest ? GameApp::mGameTime : 0.0f;
        rest = !rest;
        face.Update(kFrame);
        paints += face.mExpression != shown;
        blocks += HeapBlocks() - before;
    }
    if (paints != static_cast<long>(state.iterations()))
        state.SkipWithError("an update did not paint");
    state.SetItemsProcessed(state.iterations());
    state.counters["paints_per_update"] = benchmark::Counter(static_cast<double>(paints) / state.iterations());
    state.counters["heap_blocks_per_face"] = benchmark::Counter(static_cast<double>(blocks) / state.iterations());
    StopOfficeGame(app);
}
BENCHMARK(BM_FaceUpdateThatPaints)->Unit(benchmark::kMicrosecond);

}  // namespace
