// Grenades on the demo map: their states, the flash-bang's stun by range, cover and facing, the
// gas grenade's ticks, and the chemical light.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "entities/ThrowableFixture.h"
#include "game/tables/GameEvents.h"

namespace {

// Puts grenades through their stages on the demo map and checks their fields after each one. A
// test makes an entity, sets its state, launches it and steps it by hand, or calls Explode or
// GasTick directly to look at one blast without waiting for a fuse. Effects and game events pile
// up in the fixture until TakeEffects and TakeEvents drain them, so a test empties them before the
// part it wants to count. Where a table of cases shares one map, characters from finished cases
// are moved far away so that later blasts miss them.
constexpr float kPi = 3.14159265f;
// Sixty units up, so whatever is made here is still in flight for its first step.
const Vector3 kLobbyAir{192, 60, 160};

// The thrower's handle as the throw item hands it over (none for null).
struct Owner {
    explicit Owner(GameEntity* e = nullptr) { handle.SetFromRecord(e); }
    // The reference points into the temporary, which lives until the end of the full expression.
    // That covers the Launch call it is passed to, but a reference kept longer would dangle.
    operator const EntityHandleProperty&() const { return handle; }
    EntityHandleProperty handle;
};
Owner NoOwner() { return Owner(); }
Owner OwnerOf(GameEntity* e) { return Owner(e); }

class GrenadeTest : public ThrowableTest {
protected:
    // A character whose eye is at `eye` (30 above its feet), aiming at the heading and pitch.
    Char* CharWithEye(const Vector3& eye, float heading = 0, float pitch = 0, const char* cls = "BG1")
    {
        // Counted across all the tests, so the names run c1, c2, c3 and no two characters share
        // one.
        static int n = 0;
        // Has to match the EyeHeight key below. An eye at y 40 puts the feet at 10, and the check
        // before the return fails if the two numbers drift apart.
        constexpr float kEyeHeight = 30.0f;
        const Vector3 at{eye.x, eye.y - kEyeHeight, eye.z};
        Char* c = Make<Char>(cls, {"TargetName=c" + std::to_string(++n), "Position=3", "Type=3", "EyeHeight=30",
                                   "Origin=" + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                                       std::to_string(at.z)});
        c->mAimHeading = heading;
        c->mAimPitch = pitch;
        EXPECT_FLOAT_EQ(c->GetEyePosition().y, eye.y);
        return c;
    }
    flashbang* Flashbang(const Vector3& at) { return MakeAt<flashbang>("flashbang", at); }
    // Runs the grenade's updates for `seconds` in steps of dt.
    static void Run(GameEntity* g, float seconds, float dt = 0.1f)
    {
        // Rounds to the nearest step count. A quotient that comes out a shade under 6 would
        // otherwise be cut to 5 steps.
        for (int i = 0; i < int(seconds / dt + 0.5f); ++i)
            Step(g, dt);
    }
};

// From state 0 a launch starts nothing, and 2.2 seconds of updates leave it at 0. From state 1 the
// launch gives 2, the end of the 1.5 second fuse 3, and the end of the 0.5 second explosion 4.
TEST_F(GrenadeTest, StatesRunFromArmedThroughTheFuseToSpent)
{
    struct {
        const char* cls;
        int startState;
        bool explodes;
        bool removed;
    } cases[] = {
        {"grenade", 0, false, false},
        {"grenade", 1, true, false},
        {"flashbang", 0, false, false},
        {"flashbang", 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.startState));
        auto* g = MakeAt<grenade>(c.cls, kLobbyAir);
        ASSERT_NE(g, nullptr);
        EXPECT_FLOAT_EQ(g->mFuse.Get(), 1.5f);
        EXPECT_FLOAT_EQ(g->mExplDuration.Get(), 0.5f);
        g->mState = static_cast<uint8_t>(c.startState);
        // Read before Launch, because mTimer holds an absolute game time: the launch time plus the
        // fuse.
        const float launched = GameApp::mGameTime;
        g->Launch(Vector3{0, 0, 0}, NoOwner());
        EXPECT_EQ(g->mState.Get(), c.startState == 1 ? 2 : 0);
        if (c.startState == 1) {
            EXPECT_FLOAT_EQ(g->mTimer.Get(), launched + 1.5f);
        }
        // 14 steps reach 1.4 s, just short of the fuse.
        Run(g, 1.4f);
        EXPECT_EQ(g->mState.Get(), c.startState == 1 ? 2 : 0);
        // Two more steps make 1.6 s, past the fuse but still inside the explosion's half second.
        Run(g, 0.2f);
        EXPECT_EQ(g->mState.Get(), c.explodes ? 3 : 0);
        if (c.explodes) {
            EXPECT_EQ(g->mVisible.Get(), 0);
        }
        // At 2.2 s in all, an explosion that began by 1.6 s has had its full 0.5 s.
        Run(g, 0.6f);
        EXPECT_EQ(g->mState.Get(), c.explodes ? 4 : 0);
        TakeEffects();
    }
}

TEST_F(GrenadeTest, ASpentFlashbangIsRemovedAtItsNextUpdate)
{
    auto* f = MakeAt<flashbang>("flashbang", kLobbyAir, {"TargetName=spent"});
    // Set by hand, so the removal is tested without running a fuse first.
    f->mState = grenade::kGrenade_Done;
    ASSERT_NE(FindEntity("flashbang", "spent"), nullptr);
    Tick();
    EXPECT_EQ(FindEntity("flashbang", "spent"), nullptr);
}

TEST_F(GrenadeTest, AFuseRunningOutInFlightExplodesInTheAirAndOnlySinks)
{
    auto* f = MakeAt<flashbang>("flashbang", Vector3{192, 100, 160});
    f->mState = grenade::kGrenade_Armed;
    f->Launch(Vector3{0, 0, 0}, NoOwner());
    f->mFuse = 0.0f;
    // Puts the end of the fuse a second in the past. This has to follow Launch, which writes its
    // own time into mTimer.
    f->mTimer = GameApp::mGameTime - 1.0f;
    Step(f);
    EXPECT_EQ(f->mState.Get(), grenade::kGrenade_Exploding);
    EXPECT_EQ(TakeEffects(), std::vector<std::string>{"flashbang_exp"});
    const float y = f->mPos.Get().y;
    Step(f);
    // Gravity of 384 adds 38.4 to the falling speed in a step of 0.1 s, and that speed moves the
    // grenade 3.84 down in the same step.
    EXPECT_NEAR(y - f->mPos.Get().y, 384 * 0.01f, 1e-3f) << "one frame's gravity";
    EXPECT_EQ(f->mCollideWorld.Get(), 0);
    EXPECT_EQ(f->mCollideActors.Get(), 0);
}

// The expected levels follow (1 - distance / 512) * 10, times 0.5 + f / 2, where f is the cosine
// between the view and the direction to the grenade, taken as 0 when negative. At half the range,
// facing it gives 5, f = 0.4 gives 5 * 0.7 = 3.5 and facing away gives 5 * 0.5 = 2.5. An eye on
// the grenade has no direction to it, so the full 10 is halved to 5.
TEST_F(GrenadeTest, FlashbangStunsByDistanceCoverAndFacing)
{
    const float range = 512.0f;
    const Vector3 g{500, 40, 160};  // in the hall
    struct {
        const char* what;
        Vector3 eye;
        float heading;
        const char* cls;
        float level;
    } cases[] = {
        {"eye on the grenade", g, 0, "BG1", 5.0f},
        {"half the range, facing it", {g.x + 256, g.y, g.z}, -kPi / 2, "BG1", 5.0f},
        {"half the range, facing sideways (f = 0.4)", {g.x + 256, g.y, g.z}, -kPi / 2 + std::acos(0.4f) , "BG1", 3.5f},
        {"half the range, facing away", {g.x + 256, g.y, g.z}, kPi / 2, "BG1", 2.5f},
        {"clear line at 400, facing it", {g.x + 400, g.y, g.z}, -kPi / 2, "BG1", (1 - 400 / range) * 10},
        {"an officer next to it", {g.x + 10, g.y, g.z}, -kPi / 2, "TRV", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Char* ch = CharWithEye(c.eye, c.heading, 0, c.cls);
        auto* f = Flashbang(g);
        // Pins the grenade to exactly g, since the expected levels are worked out from that point.
        f->mPos = g;
        f->Explode();
        EXPECT_NEAR(ch->mFlashbangLevel.Get(), c.level, 1e-3f);
        TakeEffects();
        TakeEvents();
        ch->mPos.Set(2000, -500, 2000);  // out of the way of the next cases
        f->Remove();
        Tick();
    }
}

TEST_F(GrenadeTest, FlashbangBehindAWallReachesOnlyNearCharacters)
{
    // The lobby's east wall runs at x 384..392; at z 110 there is no doorway.
    const Vector3 g{330, 40, 110};
    // 100 units from the grenade, close enough to be stunned through the wall.
    Char* near = CharWithEye(Vector3{430, 40, 110}, -kPi / 2);
    // 200 units away, well inside the range of 512. With a clear line it would get about 6.1, so
    // the 0 comes from the wall.
    Char* far = CharWithEye(Vector3{530, 40, 110}, -kPi / 2);
    auto* f = Flashbang(g);
    f->mPos = g;
    f->Explode();
    EXPECT_GT(near->mFlashbangLevel.Get(), 0.0f);
    EXPECT_FLOAT_EQ(far->mFlashbangLevel.Get(), 0.0f);
}

TEST_F(GrenadeTest, FlashbangsAddUpToTenAndReachSixtyFourCharacters)
{
    const Vector3 g{192, 40, 160};
    std::vector<Char*> chars;
    // Thirteen columns by five rows, x 100 to 280 and z 60 to 220. All 65 stand well inside the
    // range, so only the limit on characters can leave one out.
    for (int i = 0; i < 65; ++i)
        chars.push_back(CharWithEye(Vector3{100.0f + (i % 13) * 15, 40, 60.0f + (i / 13) * 40}, 0));
    auto* f = Flashbang(g);
    f->mPos = g;
    f->Explode();
    int affected = 0;
    for (Char* c : chars)
        affected += c->mFlashbangLevel.Get() > 0.0f;
    EXPECT_EQ(affected, 64);
    EXPECT_FLOAT_EQ(chars.back()->mFlashbangLevel.Get(), 0.0f) << "the 65th in entity order";

    Char* close = chars.front();
    // The first character is about 136 units away, so each blast is worth at least (1 - 136 / 512)
    // * 5, about 3.7, whatever the facing. Four blasts would come to 14.7 or more, and the level
    // stops at 10.
    for (int i = 0; i < 3; ++i) {
        auto* again = Flashbang(g);
        again->mPos = g;
        again->Explode();
    }
    EXPECT_FLOAT_EQ(close->mFlashbangLevel.Get(), 10.0f);
}

TEST_F(GrenadeTest, FlashbangEventOnlyForACharacterThrower)
{
    const Vector3 g{192, 40, 160};
    Char* thrower = MakeChar("thrower", 0, 1, 1);
    auto* crate = MakeAt<actor>("actor", Vector3{50, 10, 50});
    struct {
        const char* what;
        GameEntity* owner;
        bool event;
    } cases[] = {{"character", thrower, true}, {"plain actor", crate, false}, {"nobody", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* f = Flashbang(g);
        f->mState = grenade::kGrenade_Armed;
        f->Launch(Vector3{}, OwnerOf(c.owner));
        // Drops whatever the launch raised, so the count below covers Explode alone.
        TakeEvents();
        f->Explode();
        const std::vector<int> events = TakeEvents();
        EXPECT_EQ(std::count(events.begin(), events.end(), GetGameEventId("UsedFlashbang")), c.event ? 1 : 0);
        // The explosion effect comes out in all three cases; only the event depends on who threw
        // it.
        EXPECT_EQ(TakeEffects(), std::vector<std::string>{"flashbang_exp"});
    }
}

// The level is (1 - distance / 256) * 10, with no part for facing. The two hall cases are about
// 230 and 235 units away, inside the range, so their 0 comes from the door and the wall and not
// from the distance.
TEST_F(GrenadeTest, GasReachesCharactersInTheRoomAndThroughClearLinesOnly)
{
    const Vector3 g{192, 20, 160};  // in the lobby
    // The second case stands 0.9 * 256 * 0.6 = 138.24 units away, which is 0.54 of this range and
    // gives 4.6.
    const float range = 256.0f;
    struct {
        const char* what;
        Vector3 at;
        int immune;
        float level;
    } cases[] = {
        {"at the grenade", g, 0, 10.0f},
        {"at 0.9 of the range in the room", {g.x, g.y, g.z - 0.9f * range * 0.6f}, 0, (1 - 0.54f) * 10},
        {"immune", {g.x + 20, g.y, g.z}, 1, 0.0f},
        {"in the hall, the front door shut between", {g.x + 230, g.y, g.z}, 0, 0.0f},
        {"in the hall behind the wall", {g.x + 230, g.y, 110}, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Char* ch = MakeChar("gassed", 3, 3, 0, "BG1",
                                     std::to_string(c.at.x) + " " + std::to_string(c.at.y) + " " + std::to_string(c.at.z));
        ch->mImmuneToCSGas = static_cast<uint8_t>(c.immune);
        auto* gas = MakeAt<csgrenade>("csgrenade", g);
        gas->mPos = g;
        gas->GasTick(range);
        EXPECT_NEAR(ch->mCSGasLevel.Get(), std::max(c.level, 0.0f), 1e-3f);
        ch->mPos.Set(3000, -500, 3000);
        gas->Remove();
        Tick();
    }
    // From the back office through the open dock doorway, and beside it through the wall.
    const Vector3 office{700, 20, 392};
    Char* seen = MakeChar("seen", 3, 3, 0, "BG1", "900 20 392");
    // About 220 units away and so still in range; only the wall keeps its level at 0.
    Char* hidden = MakeChar("hidden", 3, 3, 0, "BG1", "900 20 300");
    auto* other = MakeAt<csgrenade>("csgrenade", office);
    other->mPos = office;
    other->GasTick(range);
    EXPECT_NEAR(seen->mCSGasLevel.Get(), (1 - 200 / range) * 10, 1e-3f);
    EXPECT_FLOAT_EQ(hidden->mCSGasLevel.Get(), 0.0f);
    seen->mPos.Set(3000, -500, 3000);
    hidden->mPos.Set(3000, -500, 3000);

    // z is 160 - 256 = -96, where the falloff has just come down to 0.
    Char* edge = MakeChar("edge", 3, 3, 0, "BG1", "192 20 " + std::to_string(160 - range));
    auto* gas = MakeAt<csgrenade>("csgrenade", g);
    gas->mPos = g;
    gas->GasTick(range);
    EXPECT_FLOAT_EQ(edge->mCSGasLevel.Get(), 0.0f) << "exactly at the range";
}

TEST_F(GrenadeTest, GasGrenadeFusesAtRestThenGassesEverySecondForTwentyFiveSeconds)
{
    Char* thrower = MakeChar("thrower", 0, 1, 1, "BG1", "50 0 50");
    auto* gas = MakeAt<csgrenade>("csgrenade", Vector3{192, 30, 160});
    EXPECT_FLOAT_EQ(gas->mExplDuration.Get(), 25.0f);
    gas->mState = grenade::kGrenade_Armed;
    gas->Launch(Vector3{0, 0, 0}, OwnerOf(thrower));
    // A time far ahead keeps the fuse from running out while the grenade is still falling.
    EXPECT_FLOAT_EQ(gas->mTimer.Get(), 999999.0f);
    for (int i = 0; i < 100 && gas->mFalling.Get(); ++i)
        Step(gas);
    ASSERT_EQ(gas->mFalling.Get(), 0);
    EXPECT_FLOAT_EQ(gas->mTimer.Get(), 999999.0f) << "the fuse waits for the next update";
    // The first update at rest starts the fuse, counted from that moment and not from the launch.
    Step(gas);
    const float rested = GameApp::mGameTime;
    EXPECT_NEAR(gas->mTimer.Get(), rested + 1.5f, 1e-4f);
    Run(gas, 1.6f);
    ASSERT_EQ(gas->mState.Get(), grenade::kGrenade_Exploding);
    EXPECT_EQ(TakeEffects(), std::vector<std::string>{"csg_exp"});
    const std::vector<int> events = TakeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), GetGameEventId("UsedCSGas")), 1);
    EXPECT_EQ(gas->mVisible.Get(), 1);

    Char* victim = MakeChar("victim", 3, 3, 0, "BG1", "192 0 60");
    std::vector<float> ticks;
    // 300 steps of 0.1 s make 30 s, enough for the 25 s of gas, and they end the loop even if the
    // state never changes.
    for (int i = 0; i < 300 && gas->mState.Get() == grenade::kGrenade_Exploding; ++i) {
        // Cleared before each step, so a level above 0 afterwards means that this very step
        // released gas.
        victim->mCSGasLevel = 0.0f;
        Step(gas);
        if (victim->mCSGasLevel.Get() > 0.0f)
            ticks.push_back(GameApp::mGameTime);
    }
    EXPECT_EQ(gas->mState.Get(), grenade::kGrenade_Done);
    ASSERT_GE(ticks.size(), 2u);
    for (size_t i = 1; i < ticks.size(); ++i) {
        // The one-second interval can only be noticed on a step of 0.1 s, so two ticks lie between
        // 1.0 and 1.1 s apart.
        EXPECT_GE(ticks[i] - ticks[i - 1], 1.0f - 1e-3f);
        EXPECT_LE(ticks[i] - ticks[i - 1], 1.1f + 1e-3f);
    }
    EXPECT_LE(ticks.back() - ticks.front(), 25.0f + 1e-3f);
    // Less than 25, because a first tick may pass before the victim stands there and the last need
    // not fall on the end.
    EXPECT_GE(ticks.back() - ticks.front(), 23.0f);
    Run(gas, 1.0f);
    EXPECT_EQ(gas->mState.Get(), grenade::kGrenade_Done);
    EXPECT_EQ(gas->mVisible.Get(), 1) << "a spent gas grenade stays";
}

TEST_F(GrenadeTest, ChemliteLightsAtItsFirstSoundingBounce)
{
    auto* c = MakeAt<chemlite>("chemlite", kLobbyAir);
    ASSERT_NE(c, nullptr);
    Step(c);
    EXPECT_EQ(c->mLightOn.Get(), 0) << "flying, it has not bounced";
    for (int i = 0; i < 100 && !c->mLightOn.Get(); ++i)
        Step(c);
    EXPECT_EQ(c->mLightOn.Get(), 1);
    // mLightOn is only the flag. The light itself is checked after one more update, when it shines
    // at the stick's position.
    Step(c);
    EXPECT_EQ(c->mLight.IsEnabled(), 1);
    ExpectNear(c->mLight.GetPosition(), c->mPos.Get().x, c->mPos.Get().y, c->mPos.Get().z, 0.01f);
    EXPECT_NEAR(c->mLight.GetRange(), 48.0f, 1e-3f);
    ExpectNear(c->mLight.GetColor(), 0, 1, 0.25f);
    EXPECT_EQ(TakeSounds(), 0) << "the stick plays no bounce sound";

    // Half a step of light, so the next update of 0.1 s switches it off.
    c->mLightTime = 0.05f;
    Step(c);
    EXPECT_EQ(c->mLight.IsEnabled(), 0);
}

}  // namespace
