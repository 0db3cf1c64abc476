#include <benchmark/benchmark.h>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "characters/CharInv.h"
#include "platform/FakePlatform.h"
#include "platform/WindowSystem.h"
#include "ui/hud/CommandMenu.h"
#include "ui/hud/HUD.h"

namespace {

MessageResult IgnoreMessages(WindowHandle, uint32_t, WParam, LParam) { return 0; }

// The fake display in the 800 x 600 2D mode, so that the HUD's sprites load.
void UseDisplay(FakePlatform& platform, GameApp* app)
{
    GetWindowSystem().RegisterWindowClass(WindowClass{"HudBench", &IgnoreMessages, nullptr, 0});
    WindowCreateParams params;
    params.className = "HudBench";
    params.style = kWindowStyle_Popup;
    params.width = 800;
    params.height = 600;
    app->mWindow = GetWindowSystem().CreateAppWindow(params);
    app->mDirectDraw = platform.display.CreateObject(nullptr, app->mWindow);
    app->AddDisplayMode(800, 600, DisplayMode::kAdapter_Primary, 1);
    app->GEngine::SetVideoMode(800, 600, GEngine::kVideoMode_2D, 1);
}

// The running office with the client's HUD for Petrov: the launch and the frames run on the fake
// clock as the in-process tests run them, so the client's start request is answered and its
// local player found. Null when the map did not start or made no HUD.
HUD* StartWithHud(FakePlatform& platform, const char* work, GameApp** app, bool display = false)
{
    platform.clock.now = 10000;
    OfficeGameOptions options;
    options.launchStep = [&platform] { platform.clock.Advance(20); };
    if (display)
        options.beforeStart = [&platform](GameApp* game) { UseDisplay(platform, game); };
    *app = StartOfficeGame(work, options);
    for (int i = 0; i < 20 && (*app)->mServer && !((*app)->mClient && (*app)->mClient->GetHud()); ++i) {
        platform.clock.Advance(20);
        (*app)->Tick(platform.clock.now);
    }
    return (*app)->mServer && (*app)->mClient ? (*app)->mClient->GetHud() : nullptr;
}

// The HUD of the running demo map in the lobby, Petrov hurt so that the heart monitor draws too:
// one frame of the HUD's update and draw, without the world render, and the heap blocks it takes.
void BM_HudUpdateAndDrawInTheLobby(benchmark::State& state)
{
    FakePlatform platform;
    GameApp* app = nullptr;
    HUD* hud = StartWithHud(platform, "hudbench", &app);
    if (!hud) {
        state.SkipWithError("the map did not start or has no HUD");
        StopOfficeGame(app);
        return;
    }
    hud->GetPlayer()->mHealth.Set(60);
    long blocks = 0;
    for (auto _ : state) {
        GameApp::mGameTime += 0.016f;
        platform.clock.Advance(16);
        const long before = HeapBlocks();
        hud->Update();
        hud->Draw();
        blocks += HeapBlocks() - before;
    }
    state.counters["heap_blocks_per_frame"] =
        benchmark::Counter(static_cast<double>(blocks) / static_cast<double>(state.iterations()));
    StopOfficeGame(app);
}
BENCHMARK(BM_HudUpdateAndDrawInTheLobby)->Unit(benchmark::kMicrosecond);

// The command menu's draw with the real targeting over every enabled order, the red list open
// (so its lines are listed and drawn), Petrov looking down the hall.
void BM_CommandMenuDrawWithTargeting(benchmark::State& state)
{
    FakePlatform platform;
    GameApp* app = nullptr;
    HUD* hud = StartWithHud(platform, "cmdmenubench", &app);
    CommandMenu* menu = hud ? hud->GetCommandMenu() : nullptr;
    if (!menu || !gAIEntity) {
        state.SkipWithError("the map did not start, has no HUD or no director");
        StopOfficeGame(app);
        return;
    }
    gAIEntity->mRunning = 0;
    hud->Hide();
    menu->SetLook(hud->GetPlayer()->GetAimPosition(), 1.5707964f, 0.0f);
    menu->GetRoot(1)->GetCommand().mAvailable = 1;
    menu->Draw();
    menu->HandleCommand(CommandMenuItem::kFirstKey + 1, 1);
    long blocks = 0;
    for (auto _ : state) {
        // A new targeting pass each frame.
        platform.clock.Advance(16);
        const long before = HeapBlocks();
        menu->Draw();
        blocks += HeapBlocks() - before;
    }
    state.counters["heap_blocks_per_frame"] =
        benchmark::Counter(static_cast<double>(blocks) / static_cast<double>(state.iterations()));
    StopOfficeGame(app);
}
BENCHMARK(BM_CommandMenuDrawWithTargeting)->Unit(benchmark::kMicrosecond);

// The weapon status's collection with Petrov's MP5 in hand: the gun's icon, its two ammunition
// icons with their counts, the handgun, the tools and the brackets, as one main-view render asks.
void BM_WeaponStatusCollection(benchmark::State& state)
{
    FakePlatform platform;
    GameApp* app = nullptr;
    HUD* hud = StartWithHud(platform, "weaponstatusbench", &app, true);
    if (!hud) {
        state.SkipWithError("the map did not start or has no HUD");
        StopOfficeGame(app);
        return;
    }
    app->mConsole->Execute("ent AI stop; ent Petrov transitem MP5");
    Char* petrov = hud->GetPlayer();
    const int mp5 = petrov->mInventory.FindItemIndex("MP5");
    for (int i = 0; i < 200 && !(petrov->mInventory.GetCurrentItem() == mp5 &&
                                 petrov->mInventory.GetState() == kItemState_Ready);
         ++i) {
        platform.clock.Advance(20);
        app->Tick(platform.clock.now);
    }
    hud->Update();
    hud->HandleCommand(HUD::kButton_WeaponStatus, 1);
    RenderObject* out[64] = {};
    hud->SetRenderingMainView(1);
    if (petrov->mInventory.GetCurrentItem() != mp5 || hud->CollectDrawables(out, 64) < 3) {
        state.SkipWithError("Petrov does not hold the MP5, or the weapon status shows nothing");
        StopOfficeGame(app);
        return;
    }
    long blocks = 0;
    int written = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        written = hud->CollectDrawables(out, 64);
        blocks += HeapBlocks() - before;
        benchmark::DoNotOptimize(out);
    }
    hud->SetRenderingMainView(0);
    state.counters["objects"] = written;
    state.counters["heap_blocks_per_frame"] =
        benchmark::Counter(static_cast<double>(blocks) / static_cast<double>(state.iterations()));
    StopOfficeGame(app);
}
BENCHMARK(BM_WeaponStatusCollection)->Unit(benchmark::kMicrosecond);

} // namespace
