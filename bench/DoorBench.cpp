/*
 * Times a server tick and a client frame in a game whose map is full of moving doors, and reports
 * the net heap growth of each. DoorMap writes the map as text; DoorGame compiles it into the work
 * folder, starts the game on it and gathers the doors and walkers. Both benchmarks then repeat one
 * cycle: Drive sets things moving, StepServer advances the server and ClientFrame delivers what it
 * sent. Each times one half of the cycle and runs the other with the clock paused. Ready must hold
 * before a loop starts.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "OfficeGame.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Memory.h"
#include "engine/ObjectRegistry.h"
#include "engine/Runner.h"
#include "entities/Actor.h"
#include "entities/Door.h"
#include "entities/SwingDoor.h"
#include "game/Console.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/NameTable.h"
#include "menus/Career.h"
#include "objects/Client.h"
#include "objects/Server.h"
#include "platform/FakePlatform.h"
#include "tools/lib/SceneCompiler.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"

namespace {

constexpr int kRooms = 12;
constexpr int kHingedDoors = 64;
constexpr int kSwingDoors = 16;
constexpr int kWalkersPerSwingDoor = 2;
constexpr int kRoomWidth = 768;
constexpr int kRoomStep = 776;  // a room and a wall
// At 60 a second, 14 ticks of 0.1 s carry an unhindered walker 84 units, enough to pass from 40 on
// one side of a swinging door to beyond 40 on the other.
constexpr int kTurnTicks = 14;
constexpr float kTick = 0.1f;

// A row of rooms along +x joined by doorways. Each doorway has a hinged door in it, the other
// hinged doors stand in the rooms 60 apart; two swinging doors in each of the first rooms.
std::string DoorMap()
{
    std::ostringstream map;
    for (int r = 0; r < kRooms; ++r)
        map << "cell r" << r << " " << r * kRoomStep << " 0 0 " << r * kRoomStep + kRoomWidth
            << " 128 320 floor=hall_floor wall=hall_wall ceiling=ceiling_panel\n";
    for (int r = 0; r + 1 < kRooms; ++r)
        map << "doorway d" << r << " r" << r << " r" << r + 1 << " 160 48 96\n";
    // The solid is 4 thick (x - 2 to x + 2), which has to agree with the Thickness given to the
    // entity. The entity finds its solid by the name leaf<n>, so n must be unique across the map.
    auto hinged = [&](int n, int x, int z0, int z1) {
        map << "solid leaf" << n << " " << x - 2 << " 0 " << z0 << " " << x + 2 << " 96 " << z1
            << " texture=door_wood\n"
            << "entity door\n  TargetName door" << n << "\n  @solid leaf" << n << "\n  Origin " << x
            << " 0 " << z0 << "\n  Origin2 " << x << " 0 " << z1 << "\n  Origin3 " << x << " 96 " << z0
            << "\n  Thickness 4\n  MaxAngle 90\n  CloseSpeed 90\nend\n";
    };
    int n = 0;
    // A door stands in the middle of the 8-wide wall: for room 0 at x = 768 + 4 = 772. Its z range
    // of 136 to 184 fills the 48-wide doorway centred on 160. Twelve rooms give 11 such doors.
    for (int r = 0; r + 1 < kRooms; ++r, ++n)
        hinged(n, r * kRoomStep + kRoomWidth + 4, 136, 184);
    // The other 53 doors go one to a room per pass, so k runs from 0 to 4 and the last pass stops
    // after five rooms. Both loops test n, as the inner one can reach the total in mid-row.
    for (int k = 0; n < kHingedDoors; ++k)
        for (int r = 0; r < kRooms && n < kHingedDoors; ++r, ++n)
            hinged(n, r * kRoomStep + 40 + k * 60, 40, 88);
    // Two doors to a room put the 16 in rooms 0 to 7; s = 5 lands in room 2 at x = 2 * 776 + 200 +
    // 300 = 2052.
    for (int s = 0; s < kSwingDoors; ++s) {
        const int x = (s / 2) * kRoomStep + 200 + (s % 2) * 300;
        map << "solid swing" << s << " " << x - 2 << " 0 200 " << x + 2 << " 96 248 texture=door_wood\n"
            << "entity swingdoor\n  TargetName swing" << s << "\n  @solid swing" << s << "\n  Origin " << x
            << " 0 200\n  Origin2 " << x << " 0 248\n  Thickness 4\n  MaxAngle 90\n  MinAngle -90\nend\n";
    }
    return map.str();
}

// The game running that map: every hinged door opening or closing, and two actors walking back
// and forth through each swinging door (one each way, at different depths).
struct DoorGame {
    FakePlatform platform;
    GameApp* app = nullptr;
    std::vector<door*> doors;
    std::vector<actor*> walkers;

    // Any step that fails returns early and leaves the object half built, with app null or doors
    // short; callers learn of it through Ready.
    DoorGame()
    {
        const std::filesystem::path work = OfficeWorkFolder("doorbench");
        SceneData scene;
        std::string error;
        // The scene has to be in the work folder before the game starts, since the start below
        // asks for it by name. Nothing is written when compiling fails.
        if (!CompileScene(DoorMap(), scene, error) || !WriteSceneFile((work / "doorbench.scn").string(), scene)) {
            std::fprintf(stderr, "door map: %s\n", error.c_str());
            return;
        }
        app = StartOfficeGame("doorbench", {.map = "doorbench", .workFirst = true});
        if (!app->mServer)
            return;
        for (int i = 0; i < kHingedDoors; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "door%d", i);
            // A door that is not found is left out, which makes the count fall short and Ready
            // false.
            if (door* d = AsDoor(FindEntity("door", name)))
                doors.push_back(d);
        }
        for (int s = 0; s < kSwingDoors; ++s) {
            // The same formula as in DoorMap places the swinging doors; change the two together or
            // the walkers miss their doors.
            const int x = (s / 2) * kRoomStep + 200 + (s % 2) * 300;
            for (int w = 0; w < kWalkersPerSwingDoor; ++w) {
                char origin[48];
                char velocity[32];
                // Walker 0 starts 40 beyond the door and heads back along x, walker 1 starts 40
                // before it and heads forward. Their depths of 236 and 212 are 24 apart, more than
                // two radii of 10, so they pass without touching, and both stay within the door's
                // 200 to 248.
                std::snprintf(origin, sizeof origin, "Origin=%d 40 %d", w ? x - 40 : x + 40, w ? 212 : 236);
                std::snprintf(velocity, sizeof velocity, "PosVel=%d 0 0", w ? 60 : -60);
                actor* a = AsActor(CreateEntityArgs("actor", "TargetName=walker", origin, velocity, "BoundRadius=10",
                                                    "BoundHeight=24", "Mass=80", "HeightOffGround=40", nullptr));
                // With no friction factor the walkers keep the speed they were given, as nothing
                // else drives them between turns.
                a->mFricMult = 0.0f;
                walkers.push_back(a);
            }
        }
    }
    ~DoorGame()
    {
        if (app)
            StopOfficeGame(app);
    }
    bool Ready() const { return app && app->mServer && doors.size() == kHingedDoors; }

    // Doors at rest start the other way; walkers turn round now and then.
    void Drive(int tick)
    {
        // A door in mid-swing is left to finish; only one that has come to rest, open or shut, is
        // sent back.
        for (door* d : doors)
            if (d->mState.Get() == door::kDoorState_Open || d->mState.Get() == door::kDoorState_Closed)
                d->Toggle();
        if (tick % kTurnTicks == 0)
            for (actor* a : walkers) {
                const Vector3 v = a->mPosVel.Get();
                // The vertical part is kept, so turning round does not disturb a fall or a rise.
                a->mPosVel.Set(-v.x, v.y, -v.z);
            }
    }
    // The local client takes what the server sent and applies it (portal commands included).
    void ClientFrame()
    {
        DeliverToClient(app);
    }
};

void BM_ServerTickOfMovingDoorsAndPushedSwingingDoors(benchmark::State& state)
{
    DoorGame game;
    if (!game.Ready()) {
        state.SkipWithError("the door map did not start");
        return;
    }
    Server* server = game.app->mServer;
    int tick = 0;
    long growth = 0;
    for (auto _ : state) {
        // Delivering the previous tick's messages and setting up the next moves stay off the
        // clock, leaving StepServer as the timed work.
        state.PauseTiming();
        game.ClientFrame();
        game.Drive(++tick);
        state.ResumeTiming();
        const uint32_t before = GetAllocatedBytes();
        StepServer(server, kTick);
        // Each reading is widened to a signed long before subtracting, so a shrinking heap counts
        // as negative: 1000 bytes before and 900 after add -100, where unsigned arithmetic would
        // wrap. Blocks taken and given back within the step cancel out.
        growth += long(GetAllocatedBytes()) - long(before);
    }
    // Counts the doors standing away from their shut angle after the last tick, as a sign that the
    // walkers really push them. A door that is not found counts as 0.
    int turned = 0;
    for (int s = 0; s < kSwingDoors; ++s) {
        char name[16];
        std::snprintf(name, sizeof name, "swing%d", s);
        const auto* swing = static_cast<swingdoor*>(FindEntity("swingdoor", name));
        turned += swing && std::fabs(swing->mAngle.Get()) > 0.01f;
    }
    state.counters["swinging doors off shut"] = turned;
    state.counters["doors"] = kHingedDoors;
    state.counters["swinging doors"] = kSwingDoors;
    state.counters["actors"] = double(game.walkers.size());
    state.counters["heap growth per tick"] = benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerTickOfMovingDoorsAndPushedSwingingDoors)->Unit(benchmark::kMicrosecond);

void BM_ClientFrameApplyingThePortalCommands(benchmark::State& state)
{
    DoorGame game;
    if (!game.Ready()) {
        state.SkipWithError("the door map did not start");
        return;
    }
    Server* server = game.app->mServer;
    int tick = 0;
    long growth = 0;
    for (auto _ : state) {
        // The mirror of the server benchmark: here the tick that produces the messages is off the
        // clock and only their delivery is timed.
        state.PauseTiming();
        game.Drive(++tick);
        StepServer(server, kTick);
        state.ResumeTiming();
        const uint32_t before = GetAllocatedBytes();
        game.ClientFrame();
        growth += long(GetAllocatedBytes()) - long(before);
    }
    state.counters["heap growth per frame"] = benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClientFrameApplyingThePortalCommands)->Unit(benchmark::kMicrosecond);

}  // namespace
