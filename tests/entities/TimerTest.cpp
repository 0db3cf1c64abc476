/*
 * Checks map timers, aim points and path nodes through spawn keys, commands and game ticks. Timers
 * made by MakeTimer name the witness as Target, so the commands it notes over a number of ticks
 * tell how often they fired. Timers in one test share that witness, so one has to be quiet before
 * the next is counted. The last test needs no ticks and reads the fields straight after creation.
 */
#include "entities/MapLogicFixture.h"

#include "entities/PathNode.h"
#include "entities/TargetPoint.h"
#include "entities/Timer.h"

namespace {

class TimerTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        witness = MakeRecorder("witness");
    }
    // The counter gives a fresh name, clock1 and then clock2, so that two timers in one test do
    // not share one.
    timer* MakeTimer(std::initializer_list<std::string> pairs)
    {
        std::vector<std::string> all(pairs);
        all.push_back("Target=witness=killed");
        all.push_back("TargetName=clock" + std::to_string(++mCount));
        // The pointers are taken only once all strings are in place, since a growing vector moves
        // its strings and would leave earlier c_str pointers dangling.
        std::vector<const char*> texts;
        for (const std::string& p : all)
            texts.push_back(p.c_str());
        return static_cast<timer*>(CreateEntity("timer", texts.data(), int(texts.size())));
    }
    // How often the witness was reached during the seconds.
    size_t Firings(float seconds)
    {
        witness->mCommands.clear();
        // A tick is 0.1 s and the added 0.5 rounds to the nearest tick: 3.5 s gives 35.5, cut to
        // 35 ticks.
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i)
            Tick();
        return witness->mCommands.size();
    }

    CommandRecorder* witness = nullptr;
    int mCount = 0;
};

TEST_F(TimerTest, StartsEnabledUnlessSpawnflagsIsOne)
{
    timer* silent = MakeTimer({"spawnflags=1", "Frequency=1"});
    EXPECT_EQ(silent->mEnabled.Get(), 0);
    EXPECT_EQ(Firings(3.0f), 0u);
    silent->ExecuteCommandString("On", nullptr);
    EXPECT_EQ(Firings(3.0f), 1u) << "a disabled timer started by a command fires once";
    silent->ExecuteCommandString("Enable", nullptr);
    EXPECT_TRUE(Traced("Enabled"));
    // The extra half second keeps the count off a boundary: firings at about 1, 2 and 3 s, the
    // next one at 4.
    EXPECT_EQ(Firings(3.5f), 3u);
    silent->ExecuteCommandString("Disable", nullptr);
    EXPECT_EQ(Firings(3.0f), 0u);

    timer* running = MakeTimer({"spawnflags=2", "Frequency=1"});
    EXPECT_EQ(running->mEnabled.Get(), 1);
    EXPECT_EQ(Firings(5.5f), 5u);
    running->ExecuteCommandString("Stop", nullptr);
    EXPECT_EQ(Firings(3.0f), 0u);
    EXPECT_EQ(running->mEnabled.Get(), 1) << "Stop leaves the timer enabled";
    running->ExecuteCommandString("Start", nullptr);
    EXPECT_EQ(Firings(2.5f), 2u) << "and a start makes it repeat again";

    // Trigger toggles mEnabled, unlike Stop: this call switches the timer off and the next one
    // switches it on and lets it repeat again.
    running->Trigger();
    EXPECT_TRUE(Traced("Triggered off"));
    EXPECT_EQ(running->mEnabled.Get(), 0);
    EXPECT_EQ(Firings(2.0f), 0u);
    running->ExecuteCommandString("trigger", nullptr);
    EXPECT_TRUE(Traced("Triggered on"));
    EXPECT_EQ(Firings(2.5f), 2u);
}

TEST_F(TimerTest, NothingStartsWithoutFrequencyOrTarget)
{
    timer* noFrequency = MakeTimer({"Frequency=0"});
    // Built with Make because MakeTimer would add a Target.
    auto* noTarget = Make<timer>("timer", {"Frequency=1", "TargetName=mute"});
    for (timer* t : {noFrequency, noTarget}) {
        for (const char* command : {"On", "Enable", "trigger", "trigger", "Start"})
            t->ExecuteCommandString(command, nullptr);
        EXPECT_EQ(t->mTimer.IsRunning(), 0);
    }
    EXPECT_EQ(Firings(3.0f), 0u);
}

TEST_F(TimerTest, RandomAdditionsKeepIntervalsWithinTheirBounds)
{
    timer* t = MakeTimer({"Frequency=2", "RandomAddTime=0.5"});
    std::vector<float> firings;
    float longest = 0.0f;
    for (int i = 0; i < 400; ++i) {
        const float interval = t->mTimer.mExpiryTime - t->mTimer.mStartTime;
        EXPECT_GE(interval, 2.0f - 1e-4f);
        EXPECT_LE(interval, 2.5f + 1e-4f);
        longest = std::max(longest, interval);
        Tick();
        if (!witness->mCommands.empty()) {
            witness->mCommands.clear();
            firings.push_back(GameApp::mGameTime);
        }
    }
    // 400 ticks are 40 s; with at most about 2.6 s between firings that makes some 15, well above
    // 10.
    ASSERT_GE(firings.size(), 10u);
    for (size_t i = 1; i < firings.size(); ++i) {
        EXPECT_GE(firings[i] - firings[i - 1], 2.0f - 0.01f);
        EXPECT_LE(firings[i] - firings[i - 1], 2.5f + 0.11f) << "one tick of 0.1 s late at most";
    }
    EXPECT_GT(longest, 2.05f) << "the addition varies";
}

TEST_F(TimerTest, TargetsAndPathNodes)
{
    auto* point = Make<Target>("Target", {"TargetName=window", "Origin=10 20 30", "Target=door_point"});
    EXPECT_EQ(point->mPos.Get().y, 20.0f);
    EXPECT_STREQ(point->mTarget.Get(), "door_point");

    // The aim target is looked up by name without regard to case, so the Target has to exist
    // before the node is made. The next node is kept as a name only; n2 does not exist yet.
    auto* node = Make<pathnode>("pathnode", {"TargetName=n1", "Origin=1 2 3", "target=n2", "speed=2", "stance=1",
                                             "aimtarget=WINDOW", "leaning=300"});
    EXPECT_EQ(node->mUseAimTarget.Get(), 1);
    EXPECT_EQ(node->mAimTarget.Get().z, 30.0f);
    EXPECT_STREQ(node->mNextNode.Get(), "n2");
    EXPECT_EQ(node->mSpeed.Get(), 2);
    EXPECT_EQ(node->mStance.Get(), 1);
    // Of 300, 300 - 256 = 44 remains.
    EXPECT_EQ(node->mLeaning.Get(), 300 & 0xFF) << "codes are stored in 8 bits";
    EXPECT_EQ(node->mAimType.Get(), 1) << "aim type 1 by default";

    auto* lost = Make<pathnode>("pathnode", {"TargetName=n2", "aimtarget=nowhere", "aimtype=3"});
    EXPECT_EQ(lost->mUseAimTarget.Get(), 0);
    EXPECT_EQ(lost->mAimType.Get(), 3);
    EXPECT_TRUE(Traced("Aim target 'nowhere' not found"));
    // A name that is not a Target's does not count.
    auto* wrong = Make<pathnode>("pathnode", {"TargetName=n3", "aimtarget=witness"});
    EXPECT_EQ(wrong->mUseAimTarget.Get(), 0);
}

}  // namespace
