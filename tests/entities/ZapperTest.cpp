// The zapper on the running demo game with a stand-in player: the map flag word, the difficulty
// factor, the cone, the watch-aim-zap-reset cycle, the damage on an even rand, the commands.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "entities/EffectSender.h"
#include "entities/Zapper.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "MapLogicFixture.h"
#include "support/FatalCapture.h"

namespace {

// Prepares what a zapper reads at spawn: 5 in the map flags holds the two bits, 1 and 4, that it
// needs to stay, and difficulty 2 leaves the health loss as given. Both must be set before Trap is
// called.
class ZapperTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        app->mMapFlags = 5;
        app->mPreferences.mDifficulty = 2;
    }
    // A trap in the lobby aimed along +x at eye height.
    Zapper* Trap(std::initializer_list<std::string> extra = {})
    {
        std::vector<std::string> keys = {"TargetName=zap", "Origin=100 64 160", "Origin2=200 64 160"};
        // The extra keys follow the fixed ones and the first pair of a key wins, so a test that
        // needs another origin or name builds its zapper with Make instead.
        keys.insert(keys.end(), extra.begin(), extra.end());
        std::vector<const char*> texts;
        for (const std::string& k : keys)
            texts.push_back(k.c_str());
        return static_cast<Zapper*>(CreateEntity("Zapper", texts.data(), static_cast<int>(texts.size())));
    }
    Char* Player(const std::string& origin = "300 34 160") { return MakeChar("player", 0, 1, 1, Char::kOfficerClassName, origin); }
    // A seed whose first rand has the parity asked for.
    static unsigned SeedFor(bool even)
    {
        // The search uses up the seed's first rand, so the caller has to pass the result to srand
        // again, with no other rand before the one it wants to steer.
        for (unsigned seed = 1;; ++seed) {
            std::srand(seed);
            if ((std::rand() % 2 == 0) == even)
                return seed;
        }
    }
    bool ZapSent()
    {
        auto* sender = static_cast<EffectSender*>(FindEntity(nullptr, EffectSender::kClassName));
        int zapper = 0;
        GetEffectData("zapper", &zapper);
        for (const EffectRecord& slot : sender->mSlots)
            if (slot.mIndex.Get() != 0)
                return true;
        return sender->GetNumQueued() > 0 && zapper > 0;
    }
};

TEST_F(ZapperTest, WithoutBothMapFlagBitsTheTrapLeavesAtSpawnUnread)
{
    // Each value lacks bit 1 or bit 4; 3 has 1 and 2 but not 4. The trap is still created and is
    // gone after the next tick.
    for (int flags : {0, 1, 4, 3}) {
        app->mMapFlags = flags;
        // Without the flags not even the missing brushes are noticed.
        GameEntity* trap = CreateEntityArgs("Zapper", "TargetName=gone", nullptr);
        ASSERT_NE(trap, nullptr);
        Tick();
        EXPECT_EQ(FindEntity("Zapper", "gone"), nullptr) << flags;
    }
    EXPECT_EQ(FindEntity("Zapper", nullptr), nullptr);
}

TEST_F(ZapperTest, TheDifficultyScalesTheLossAndTheDelay)
{
    // The figures fit factors of 0.25, 0.5 and 1, with 7 treated as 2. The delay is 1.5 s divided
    // by the factor, 6 s at 0.25. The loss is cut to a whole number, 10 to 2.5 and then 2, but a
    // positive one stays at least 1: 3 gives 0.75 and then 1. Zero and negative losses are not
    // scaled.
    const struct {
        int difficulty;
        const char* loss;
        int healthLoss;
        float fireDelay;
    } cases[] = {
        {0, "10", 2, 6.0f}, {1, "10", 5, 3.0f}, {2, "10", 10, 1.5f}, {7, "10", 10, 1.5f},
        {0, "3", 1, 6.0f},  {0, "0", 0, 6.0f},  {1, "-4", -4, 3.0f},
    };
    for (const auto& c : cases) {
        app->mPreferences.mDifficulty = c.difficulty;
        Zapper* trap = Trap({std::string("healthloss=") + c.loss});
        EXPECT_EQ(trap->mHealthLoss.Get(), c.healthLoss) << c.difficulty << " " << c.loss;
        EXPECT_FLOAT_EQ(trap->mFireDelay.Get(), c.fireDelay) << c.difficulty;
        EXPECT_FLOAT_EQ(trap->mResetDelay.Get(), 2.0f);
        EXPECT_EQ(trap->mState.Get(), Zapper::kZapper_Watching);
        EXPECT_NEAR(trap->mDir.Get().x, 1.0f, 1e-6f);
        trap->ExecuteCommandString("delete", nullptr);
        Tick();
    }
    // The default cone is read in degrees: about 1.05 degrees wide.
    Zapper* narrow = Trap({"spawnflags=1"});
    // mFov holds the cosine of half the cone's angle, hence the division by 360 instead of 180.
    EXPECT_NEAR(narrow->mFov.Get(), std::cos(1.0471976f * 3.14159265f / 360.0f), 1e-6f);
    EXPECT_EQ(narrow->mState.Get(), Zapper::kZapper_Off);
    EXPECT_GE(narrow->mLastTime.Get() - GameApp::mGameTime, 1.0f);
    EXPECT_LE(narrow->mLastTime.Get() - GameApp::mGameTime, 5.0f);
}

TEST_F(ZapperTest, TheConeAndTheLineDecideWhetherThePlayerIsSeen)
{
    Char* player = Player();
    Zapper* trap = Trap({"fov=90"});
    EXPECT_EQ(trap->mPlayer.ResolveServer(), player);
    EXPECT_NEAR(trap->mFov.Get(), 0.70710677f, 1e-6f);
    const struct {
        float degrees;
        int seen;
    } cases[] = {{0.0f, 1}, {44.0f, 1}, {46.0f, 0}, {-44.0f, 1}, {180.0f, 0}};
    for (const auto& c : cases) {
        const float a = c.degrees * 3.14159265f / 180.0f;
        // Puts the player on a circle of 150 units around the trap. A fov of 90 allows 45 degrees
        // to either side, so 44 is seen and 46 is not; 180 is behind.
        player->SetPosition(Vector3{100.0f + 150.0f * std::cos(a), 64.0f, 160.0f + 150.0f * std::sin(a)});
        EXPECT_EQ(trap->CanSeeTarget(), c.seen) << c.degrees;
    }
    // A wall between: the player in the hall behind the lobby's east wall.
    player->SetPosition(Vector3{500.0f, 64.0f, 220.0f});
    // Aimed exactly at the player, so the cone would let him through and the wall alone decides.
    Zapper* walled = Make<Zapper>("Zapper", {"TargetName=z3", "Origin=100 64 300", "Origin2=500 64 220", "fov=90"});
    EXPECT_EQ(walled->CanSeeTarget(), 0);
    // Wide and zero cones.
    Zapper* zero = Make<Zapper>("Zapper", {"TargetName=z4", "Origin=100 64 160", "Origin2=200 64 160", "fov=0"});
    Zapper* full = Make<Zapper>("Zapper", {"TargetName=z5", "Origin=100 64 160", "Origin2=200 64 160", "fov=720"});
    player->SetPosition(Vector3{300.0f, 64.0f, 160.0f});
    EXPECT_EQ(zero->CanSeeTarget(), 1);
    EXPECT_EQ(full->CanSeeTarget(), 1);
}

TEST_F(ZapperTest, WatchAimZapResetAndLeavingSightDuringTheDelay)
{
    Char* player = Player("300 34 160");
    Zapper* trap = Trap({"fov=90"});
    // Ends any wait before the first watch; a spawn can set mLastTime seconds ahead, as the
    // difficulty test shows.
    trap->mLastTime = GameApp::mGameTime;
    Tick();
    Tick();
    EXPECT_EQ(trap->mState.Get(), Zapper::kZapper_Aiming);
    // Out of sight during the delay: watching again.
    player->SetPosition(Vector3{100.0f, 34.0f, 300.0f});
    Tick();
    EXPECT_EQ(trap->mState.Get(), Zapper::kZapper_Watching);
    player->SetPosition(Vector3{300.0f, 34.0f, 160.0f});
    Tick();
    Tick();
    ASSERT_EQ(trap->mState.Get(), Zapper::kZapper_Aiming);
    // At difficulty 2 the fire delay is 1.5 s or 15 ticks, and the reset delay of 2 s is 20. The
    // limit of 40 ends the loop if the state does not change.
    int ticks = 0;
    while (trap->mState.Get() == Zapper::kZapper_Aiming && ticks < 40) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(trap->mState.Get(), Zapper::kZapper_Resetting);
    EXPECT_NEAR(ticks, 15, 1);
    int reset = 0;
    while (trap->mState.Get() == Zapper::kZapper_Resetting && reset < 40) {
        Tick();
        ++reset;
    }
    EXPECT_EQ(trap->mState.Get(), Zapper::kZapper_Watching);
    EXPECT_NEAR(reset, 20, 1);
}

TEST_F(ZapperTest, AZapTakesHealthOnAnEvenRandButNeverRaisesIt)
{
    Char* player = Player();
    Zapper* trap = Trap({"fov=90", "healthloss=40"});
    // The loss is 40 and stops at a floor of 15: 50 gives 15 and not 10, 100 gives 60. Health
    // already below the floor stays, so 10 remains 10, yet "downed" is still posted. At 0, or on
    // an odd rand, the health stays and no "downed" is expected, though the zap effect still goes
    // out.
    const struct {
        int health;
        bool even;
        int after;
        bool downed;
    } cases[] = {
        {50, true, 15, true}, {100, true, 60, false}, {10, true, 10, true},
        {0, true, 0, false},  {50, false, 50, false},
    };
    RecordEvents(player);
    for (const auto& c : cases) {
        player->mHealth = static_cast<uint8_t>(c.health);
        // Empties the record, or the "downed" of an earlier case would be taken for this one's.
        PostedEvents();
        std::srand(SeedFor(c.even));
        trap->Zap();
        EXPECT_EQ(player->mHealth.Get(), c.after) << c.health << " " << c.even;
        const std::vector<std::string> events = PostedEvents();
        EXPECT_EQ(!events.empty() && events[0] == "downed", c.downed) << c.health;
        EXPECT_TRUE(ZapSent());
        Tick();
    }
    // Debug flag 1: harmless.
    SetDebugFlagWord(1);
    player->mHealth = 80;
    std::srand(SeedFor(true));
    trap->Zap();
    EXPECT_EQ(player->mHealth.Get(), 80);
}

TEST_F(ZapperTest, CommandsSwitchTheTrap)
{
    Zapper* trap = Trap({"spawnflags=1"});
    struct Step {
        const char* line;
        int state;
    };
    // The steps build on each other. Open switches off and Close on; off does not wake a dead
    // trap, but trigger brings it to Off and a second one to Watching. The commands return 1 even
    // when the state stays.
    const Step steps[] = {
        {"Open", Zapper::kZapper_Off},       {"Close", Zapper::kZapper_Watching},
        {"On", Zapper::kZapper_Watching},    {"Off", Zapper::kZapper_Off},
        {"on", Zapper::kZapper_Watching},    {"die", Zapper::kZapper_Dead},
        {"off", Zapper::kZapper_Dead},       {"trigger", Zapper::kZapper_Off},
        {"trigger", Zapper::kZapper_Watching},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(trap->ExecuteCommandString(s.line, nullptr), 1) << s.line;
        EXPECT_EQ(trap->mState.Get(), s.state) << s.line;
    }
}

TEST_F(ZapperTest, MissingBrushesAreFatal)
{
    // Relies on the map flags from SetUp: without them the trap leaves before it looks for its
    // brushes, and no fatal message comes.
    EXPECT_EQ(CaptureFatal([] { CreateEntityArgs("Zapper", "TargetName=z", "Origin2=1 2 3", nullptr); }),
              "Server entity 'z': Zapper z does not have an origin brush");
    EXPECT_EQ(CaptureFatal([] { CreateEntityArgs("Zapper", "TargetName=y", "Origin=1 2 3", nullptr); }),
              "Server entity 'y': Zapper y does not have an origin2 brush");
}

} // namespace
