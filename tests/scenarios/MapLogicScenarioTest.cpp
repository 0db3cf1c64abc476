// The demo map's logic in the real game, in process, its console lines run between ticks as the
// HUD's bindings will run them: the hall trigger opening door1 for a walking player, the yard
// breach's script, and the lobby clock heard through SDL's disk audio driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/SoundManager.h"
#include "entities/Door.h"
#include "entities/DialogPlayer.h"
#include "entities/Script.h"
#include "entities/Trigger.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/HeardOfficeGame.h"
#include "game/OfficeGameFixture.h"
#include "characters/Char.h"
#include "support/SoundCapture.h"
#include "support/TempDir.h"

namespace {

class MapLogicScenario : public OfficeGameFixture {
protected:
    // The mixer runs (on the dummy driver) so that "sound" lists what plays.
    void BeforeStart() override
    {
        app->InitSound();
        app->SetListener(Vector3{1100.0f, 64.0f, 440.0f}, Vector3{});
    }
    // The lines "sound" prints that name the resource.
    std::vector<std::string> Listed(const std::string& resource)
    {
        const int before = app->mConsole->GetLineCount();
        Run("sound");
        std::vector<std::string> lines;
        for (int i = before; i < app->mConsole->GetLineCount(); ++i) {
            const std::string line = app->mConsole->GetLine(i);
            if (line.find("resource=" + resource + ",") != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }
    door* Door(const char* name) const { return AsDoor(FindEntity("door", name)); }
    int ClientOpenCount(const door* d) const
    {
        const door* copy = AsDoor(ClientCopyOf(d));
        return copy ? GetPortalOpenCount(static_cast<uint32_t>(copy->mPortalHandleA.Get())) : -1;
    }
};

TEST_F(MapLogicScenario, APlayerWalkingIntoTheHallTriggerOpensDoor1AfterItsDelay)
{
    door* d = Door("door1");
    trigger* t = AsTrigger(FindEntity("trigger", "hall_door1"));
    ASSERT_TRUE(d && t);
    Char* player = AsChar(CreateEntityArgs(Char::kOfficerClassName, "TargetName=player", "Position=0", "Origin=760 40 185",
                                           "BoundRadius=12", "BoundHeight=30", "CollideWorld=0", nullptr));
    ASSERT_NE(player, nullptr);
    player->mIsClientControlled = 1;
    EXPECT_EQ(ClientOpenCount(d), 0);
    int x = 760;
    while (t->mState.Get() == trigger::kTriggerState_Ready && x > 560) {
        x -= 10;
        Run(("ent player set Pos " + std::to_string(x) + " 40 185").c_str());
        TickAfter(100);
    }
    EXPECT_EQ(x, 620) << "set off once the player is inside the volume";
    EXPECT_EQ(t->mState.Get(), trigger::kTriggerState_Triggered);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed) << "the trigger waits its delay";
    Seconds(0.6f);
    EXPECT_EQ(t->mState.Get(), trigger::kTriggerState_Fired);
    EXPECT_NE(d->mState.Get(), door::kDoorState_Closed);
    Seconds(1.0f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(ClientOpenCount(d), 1) << "the doorway is open on the client";
}

TEST_F(MapLogicScenario, TheBreachTriggerStartsTheScriptWhoseLinesFollowInOrder)
{
    auto* s = static_cast<script*>(FindEntity("script", "breach1"));
    door* gate = AsDoor(FindEntity("slidingdoor", "yard_gate"));
    ASSERT_TRUE(s && gate);
    EXPECT_EQ(s->GetState(), script::kScriptState_Stopped) << "a script does not start by itself";
    Run("ent breach1_start trigger");
    Seconds(0.5f);
    // Line 1: the gate opens and the script waits for it (the door never reports: 3 s).
    EXPECT_EQ(s->GetState(), script::kScriptState_Waiting);
    EXPECT_NE(gate->mState.Get(), door::kDoorState_Closed);
    EXPECT_TRUE(Listed("snd_alarm_beep").empty());
    // Three seconds later line 2 starts the alarm in the same update, and line 3 sleeps.
    int ticks = 0;
    while (s->GetState() == script::kScriptState_Waiting && ticks < 40) {
        TickAfter(100);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 30, 2);
    TickAfter(100);
    EXPECT_EQ(s->GetState(), script::kScriptState_Sleeping);
    EXPECT_EQ(Listed("snd_alarm_beep").size(), 1u);
    EXPECT_TRUE(Listed("A1012").empty());
    // Line 4, two seconds later: the radio line; line 5 stops.
    ticks = 0;
    while (Listed("A1012").empty() && ticks < 30) {
        TickAfter(100);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 20, 2);
    TickAfter(100);
    EXPECT_EQ(s->GetState(), script::kScriptState_Stopped);
    Run("ent breach1_start trigger");
    Seconds(0.5f);
    EXPECT_EQ(s->GetState(), script::kScriptState_Stopped) << "the trigger disabled itself";
}

// By the lobby's clock.
class HeardClock : public HeardOfficeGame {
protected:
    HeardClock() : HeardOfficeGame(Vector3{60.0f, 64.0f, 300.0f}) {}
};

TEST_F(HeardClock, TheLobbyClockTicksOneSecondApart)
{
    // The map's hums would cover the ticks, and so would host0's greeting: the AI stops thinking.
    Run("ent office_hum Stop");
    Run("ent lobby_vent Stop");
    Run("ent AI stop");
    Play(4200);
    const SoundCapture heard = SoundCapture::Read(mCapturePath);
    const std::vector<SampleSpan> ticks = Bursts(heard.left, 1500);
    ASSERT_GE(ticks.size(), 3u);
    // The first tick may come late while the game is still starting; the ones after it keep time.
    std::vector<double> gaps;
    for (size_t i = 1; i < ticks.size(); ++i) {
        gaps.push_back((ticks[i].first - ticks[i - 1].first) / double(SoundCapture::kRate));
        EXPECT_LT(ticks[i].Seconds(), 0.3);
    }
    std::sort(gaps.begin(), gaps.end());
    EXPECT_NEAR(gaps[gaps.size() / 2], 1.0, 0.08);
    EXPECT_NEAR(gaps.back(), 1.0, 0.15);
}

}  // namespace
