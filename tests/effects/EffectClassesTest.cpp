/*
 * Drives single effects by hand and checks their numbers over time. Make parses a parameter text
 * into a new effect, and Step moves the global game time and the effect together, returning 0 once
 * the effect has ended. The tests cover lights, particles, smoke, missiles and thrown models in
 * turn. Game time is shared static state, so the fixture resets it before each test, along with
 * the random seed. Many steps are binary fractions such as 0.125, which add up without rounding,
 * so phase ends fall on exact updates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/LightEffects.h"
#include "effects/MissileEffect.h"
#include "effects/ParticleEffects.h"
#include "effects/ThrownSkin.h"
#include "engine/MathUtils.h"
#include "game/GameApp.h"
#include "game/tables/ParamList.h"

// The effect classes driven directly, without a game: their timing and phases.

namespace {

constexpr float kPi = 3.14159265f;

// Runs Parse with the "key=value,..." text at the position and direction.
template <class T>
std::unique_ptr<T> Make(const char* text, Vector3 position = {}, Vector3 direction = {})
{
    auto effect = std::make_unique<T>();
    ParamList params;
    params.ParseText(text);
    // The effect gets pointers to this function's own copies of position and direction, which last
    // only until Make returns.
    effect->Parse(&position, &direction, params);
    return effect;
}

class EffectClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameApp::mGameTime = 100.0f;
        // A fixed seed makes the random draws repeat from run to run, which the statistical checks
        // below rely on.
        SeedRandom(7);
    }
    // Game time moves with the updates, as the client's frame moves it.
    int Step(Effect& effect, float dt)
    {
        // The clock moves before the update, so an effect that reads game time sees the end of the
        // step.
        GameApp::mGameTime += dt;
        return effect.Update(dt);
    }
};

TEST_F(EffectClasses, ALightFlashWithItsDefaultsIsDarkAfterThreePointFiveFiveSecondsAndEndsNext)
{
    auto flash = Make<LightFlash>("holdcolor=0.5 0.25 0, holdrange=100");
    struct Moment {
        float dt;
        int phase;  // after the update
        float red;
        float range;
    };
    // The defaults traced here are 0.05 s of attack, 0.5 s of decay, 1 s of sustain and 2 s of
    // release, 3.55 s together. Half way through the decay, red is (1 + 0.5) / 2 = 0.75 and the
    // range (240 + 100) / 2 = 170. Half way through the release both are half their hold values,
    // 0.25 and 50.
    const Moment steps[] = {
        {0.025f, LightFlash::kPhase_Attack, 0.5f, 120.0f},   // half way up
        {0.025f, LightFlash::kPhase_Decay, 1.0f, 240.0f},    // the peak, leaving the attack
        {0.25f, LightFlash::kPhase_Decay, 0.75f, 170.0f},    // half way to the hold values
        {0.25f, LightFlash::kPhase_Sustain, 0.5f, 100.0f},
        {0.5f, LightFlash::kPhase_Sustain, 0.5f, 100.0f},
        {0.5f, LightFlash::kPhase_Release, 0.5f, 100.0f},    // 1.55 s
        {1.0f, LightFlash::kPhase_Release, 0.25f, 50.0f},
        {1.0f, LightFlash::kPhase_Done, 0.0f, 0.0f},         // 3.55 s: dark, still alive
    };
    float t = 0.0f;
    for (const Moment& s : steps) {
        t += s.dt;
        ASSERT_EQ(Step(*flash, s.dt), 1) << t;
        EXPECT_EQ(flash->GetPhase(), s.phase) << t;
        EXPECT_NEAR(flash->GetColour().x, s.red, 1e-4f) << t;
        EXPECT_NEAR(flash->GetRange(), s.range, 1e-3f) << t;
    }
    // Reaching the done phase does not end the effect by itself; the following update returns 0,
    // however short it is.
    EXPECT_EQ(Step(*flash, 0.01f), 0);
}

TEST_F(EffectClasses, ALightFlashChangesAtMostOnePhaseAnUpdate)
{
    auto flash = Make<LightFlash>("");
    // Ten seconds is longer than the whole flash, yet the update stops at the end of the attack
    // and shows the peak range.
    ASSERT_EQ(Step(*flash, 10.0f), 1);
    EXPECT_EQ(flash->GetPhase(), LightFlash::kPhase_Decay);
    EXPECT_FLOAT_EQ(flash->GetRange(), 240.0f);
    for (int phase : {LightFlash::kPhase_Sustain, LightFlash::kPhase_Release, LightFlash::kPhase_Done}) {
        // Steps of zero length still advance one phase each, because the ten seconds already
        // passed lie beyond every phase end.
        ASSERT_EQ(Step(*flash, 0.0f), 1);
        EXPECT_EQ(flash->GetPhase(), phase);
    }
    EXPECT_EQ(Step(*flash, 0.0f), 0);
    // With the default hold colour it is dark from the end of the decay.
    auto dark = Make<LightFlash>("");
    Step(*dark, 0.05f);
    Step(*dark, 0.5f);
    EXPECT_EQ(dark->GetPhase(), LightFlash::kPhase_Sustain);
    EXPECT_FLOAT_EQ(dark->GetRange(), 0.0f);
}

TEST_F(EffectClasses, ALightFlickerAlternatesBetweenItsHoldValuesDuringTheSustainOnly)
{
    auto flicker = Make<LightFlicker>(
        "attack=0.5, decay=0.5, sustain=2, release=0.5, holdcolor=1 0 0, holdrange=100, holdcolor2=0 0 1, "
        "holdrange2=20, flicker1=0.25, flicker2=0.25");
    Step(*flicker, 0.5f);   // the peak
    Step(*flicker, 0.25f);  // decaying: no flicker yet
    // Half way through the decay this is 240 - 140 * 0.5 = 170, the plain fade with no share of
    // the second hold range.
    EXPECT_NEAR(flicker->GetRange(), 240.0f + (100.0f - 240.0f) * 0.5f, 1e-3f);
    Step(*flicker, 0.25f);  // holding
    ASSERT_EQ(flicker->GetPhase(), LightFlash::kPhase_Sustain);
    EXPECT_FLOAT_EQ(flicker->GetRange(), 100.0f);
    // Each 0.25 s flicker time takes two steps, so the range goes from 100 through 60 to 20, then
    // back through 60 to 100. The six steps take 0.75 s, well inside the 2 s sustain, and finish
    // on the second hold values, which is why the colour is blue afterwards.
    const float expected[] = {60.0f, 20.0f, 60.0f, 100.0f, 60.0f, 20.0f};  // every 0.125 s
    for (float range : expected) {
        Step(*flicker, 0.125f);
        EXPECT_NEAR(flicker->GetRange(), range, 1e-3f);
    }
    EXPECT_FLOAT_EQ(flicker->GetColour().z, 1.0f);
}

TEST_F(EffectClasses, ALightEffectNeverEnds)
{
    auto light = Make<LightEffect>("color=1 0.5 0, range=200", {1, 2, 3});
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Step(*light, 1.0f), 1);
    EXPECT_FLOAT_EQ(light->GetRange(), 200.0f);
    EXPECT_FLOAT_EQ(light->GetColour().y, 0.5f);
}

TEST_F(EffectClasses, SparkAndParticleCountsBelowOneTakeTheCountOfZeroAndStopAtTheArrays)
{
    struct Case {
        const char* text;
        int sparks;
        int particles;
    };
    // A missing count and a count of zero differ for SpriteExp, which gives 50 and 20 particles.
    // Text that is not a number behaves like zero, and 500 is held to 100.
    const Case cases[] = {
        {"", 20, 50}, {"count=0", 20, 20}, {"count=-3", 20, 20}, {"count=7", 7, 7},
        {"count=500", 100, 100}, {"count=-2147483648", 20, 20}, {"count=x", 20, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Make<Sparks>(c.text)->GetCount(), c.sparks) << c.text;
        EXPECT_EQ(Make<SpriteExp>(c.text)->GetCount(), c.particles) << c.text;
    }
}

TEST_F(EffectClasses, SparksLiveTheirLifeAndTheEffectEndsWithTheLast)
{
    auto sparks = Make<Sparks>("count=30");
    float longest = 0.0f;
    for (int i = 0; i < sparks->GetCount(); ++i)
        longest = std::max(longest, sparks->GetParticle(i).life);
    EXPECT_LE(longest, 6.0f);  // small sparks: half of 6 .. 12
    float t = 0.0f;
    while (Step(*sparks, 0.1f))
        t += 0.1f;
    // The step that ends the effect is not added to t, and the extra 0.1 s allows for one step of
    // rounding.
    EXPECT_LE(t, longest + 0.1f);
}

TEST_F(EffectClasses, SpriteExpTargetsLieOnTheLineWithoutSpreadAndFillASphereWithFullSpread)
{
    const Vector3 at{10.0f, 20.0f, 30.0f};
    const Vector3 up{0.0f, 1.0f, 0.0f};
    auto line = Make<SpriteExp>("spread=0, count=100, minrange=50, maxrange=60", at, up);
    // With no spread the targets can differ from the start only along the direction, here y, by 50
    // to 60 units.
    for (int i = 0; i < line->GetCount(); ++i) {
        const Vector3& t = line->GetParticle(i).target;
        EXPECT_NEAR(t.x, at.x, 1e-3f);
        EXPECT_NEAR(t.z, at.z, 1e-3f);
        EXPECT_GE(t.y - at.y, 50.0f - 1e-3f);
        EXPECT_LE(t.y - at.y, 60.0f + 1e-3f);
    }
    auto sphere = Make<SpriteExp>("spread=360, count=100, minrange=50, maxrange=50", at, up);
    int below = 0;
    int above = 0;
    for (int i = 0; i < sphere->GetCount(); ++i) {
        Vector3 d;
        sphere->GetParticle(i).target.Sub(d, at);
        EXPECT_NEAR(d.Length(), 50.0f, 1e-2f);
        // Counts targets in the caps beyond half the radius at either end. An even spread over the
        // sphere would put about a quarter of the 100 targets in each cap, so asking for more than
        // five leaves wide room for chance.
        below += d.y < -25.0f;
        above += d.y > 25.0f;
    }
    EXPECT_GT(below, 5);
    EXPECT_GT(above, 5);
}

TEST_F(EffectClasses, SpriteExpParticlesArriveExactlyAtTheEndOfTheirLife)
{
    auto exp = Make<SpriteExp>("count=10, minlife=0.5, maxlife=0.5, spread=0, minrange=100, maxrange=100", {},
                               {1, 0, 0});
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Step(*exp, 0.125f), 1);
    // Three steps make 0.375 s of a 0.5 s life, so the particle has covered three quarters of its
    // 100 units. The fourth step reaches the end of the life and ends the effect.
    EXPECT_NEAR(exp->GetParticle(0).position.x, 75.0f, 1e-3f);
    EXPECT_EQ(Step(*exp, 0.125f), 0);
}

TEST_F(EffectClasses, SmokeRatesAndLifetime)
{
    // Defaults: 2 x 2 s of speed + 10 s of duration.
    auto smoke = Make<SmokeEffect>("");
    int updates = 0;
    while (Step(*smoke, 0.5f))
        ++updates;
    // The loop does not count the update that returned 0, so one is added: 28 updates of 0.5 s
    // make 14 s.
    EXPECT_EQ(updates + 1, 28);

    // A rate far below the frame emits one puff a frame.
    auto fast = Make<SmokeEffect>("rate=0.01, speed=5");
    // At this rate a 0.1 s frame would have room for ten puffs, but the active count grows by just
    // one each time.
    for (int frame = 1; frame <= 5; ++frame) {
        Step(*fast, 0.1f);
        EXPECT_EQ(fast->GetActiveCount(), frame);
    }

    // A negative rate draws each interval from 0 .. 2.
    auto random = Make<SmokeEffect>("rate=-2, speed=100, duration=60");
    std::vector<float> times;
    int before = 0;
    for (int i = 1; i <= 600; ++i) {
        Step(*random, 0.1f);
        // A rise in the active count marks an emission. The long speed value keeps earlier puffs
        // from expiring during the 60 s, which would hide a new one.
        if (random->GetActiveCount() > before)
            times.push_back(i * 0.1f);
        before = random->GetActiveCount();
    }
    // Also guards the use of the first two times as the reference gap below.
    ASSERT_GE(times.size(), 10u);
    bool differ = false;
    for (size_t i = 1; i < times.size(); ++i) {
        const float gap = times[i] - times[i - 1];
        // Emissions are seen only at frame ends, so a gap may look up to one 0.1 s frame longer
        // than the drawn interval.
        EXPECT_LE(gap, 2.0f + 0.1f + 1e-3f);
        differ |= std::fabs(gap - (times[1] - times[0])) > 0.05f;
    }
    EXPECT_TRUE(differ);
}

TEST_F(EffectClasses, AMissilePointingUpKeepsItsCourseAcceleratesAndThenTurnsAtAQuarterTurnASecond)
{
    auto missile = Make<MissileEffect>("target=1000 0 0", {0, 0, 0}, {0, 1, 0});
    const float dt = 0.125f;
    // Spawned during the client's entity pass, its first update comes in the same frame.
    ASSERT_EQ(missile->Update(dt), 1);
    for (int i = 1; i < 8; ++i) {
        ASSERT_EQ(Step(*missile, dt), 1);
        EXPECT_NEAR(missile->GetDirection().y, 1.0f, 1e-5f) << i;
    }
    // The last heading of the straight stretch is the baseline for the first turning step.
    float yaw = missile->GetYaw();
    float pitch = missile->GetPitch();
    for (int i = 8; i < 40; ++i) {
        ASSERT_EQ(Step(*missile, dt), 1);
        // The limit per step is pi / 4 * 0.125, about 0.098 radians, and it applies to pitch and
        // yaw separately.
        EXPECT_LE(std::fabs(missile->GetPitch() - pitch), kPi / 4.0f * dt + 1e-5f) << i;
        // The yaw difference is wrapped first, so passing the point where the angle starts over
        // does not look like a large turn.
        EXPECT_LE(std::fabs(WrapTwoTurns(missile->GetYaw() - yaw)), kPi / 4.0f * dt + 1e-5f) << i;
        yaw = missile->GetYaw();
        pitch = missile->GetPitch();
    }
    EXPECT_FLOAT_EQ(missile->GetSpeed(), 1536.0f);
    EXPECT_LT(missile->GetDirection().y, 0.0f);  // turned over toward the target below it
    // Without "hit_target" it vanishes at the end of its travel time.
    for (int i = 40; i <= 48; ++i)
        ASSERT_EQ(Step(*missile, dt), 1) << i;
    // At i = 48 the missile was 6.0 s old and still alive; this step takes it to 6.125 s, past its
    // travel time.
    EXPECT_EQ(Step(*missile, dt), 0);
}

TEST_F(EffectClasses, AMissileWithItsTargetBehindItTurnsTheShorterWayRound)
{
    // The missile faces +z with the target 1000 behind it and 10 to one side. Multiplying by side
    // lets one comparison serve both mirror images.
    for (float side : {1.0f, -1.0f}) {
        auto missile = Make<MissileEffect>(side > 0 ? "target=10 0 -1000" : "target=-10 0 -1000", {0, 0, 0},
                                           {0, 0, 1});
        for (int i = 0; i < 16; ++i)
            Step(*missile, 0.125f);
        EXPECT_GT(missile->GetDirection().x * side, 0.0f) << side;
    }
}

struct BounceCase {
    const char* what;
    Vector3 velocity;
    Vector3 normal;
    float elasticity;
    int landed;
};

TEST_F(EffectClasses, AThrownModelLandsOnlyOnAGentleNearlyStraightBounceOffAFlatFloor)
{
    // The failing cases are chosen so that speed alone does not explain them. The steep floor has
    // the same speeds as the gentle case, 20 in and 8 out, and only its normal differs. The
    // glancing hit leaves at about 6 and the wall hit at 2, both slower than the gentle bounce
    // that lands.
    const BounceCase cases[] = {
        {"gentle, straight down onto a floor", {0, -20, 0}, {0, 1, 0}, 0.4f, 1},
        {"fast", {0, -200, 0}, {0, 1, 0}, 0.4f, 0},
        {"steep floor", {0, -20, 0}, {0.6f, 0.8f, 0}, 0.4f, 0},
        {"glancing", {30, -5, 0}, {0, 1, 0}, 0.2f, 0},
        {"a wall", {-20, 0, 0}, {1, 0, 0}, 0.1f, 0},
    };
    for (const BounceCase& c : cases) {
        auto shell = Make<ShellCasing>("Elasticity=0.4, BoundRadius=1", {0, 10, 0}, c.velocity);
        ParamList params;
        params.ParseText(("Elasticity=" + std::to_string(c.elasticity)).c_str());
        shell = std::make_unique<ShellCasing>();
        const Vector3 at{0, 10, 0};
        shell->Parse(&at, &c.velocity, params);
        shell->OnBounce(&c.normal, c.velocity.Length());
        EXPECT_EQ(shell->IsLanded(), c.landed) << c.what;
        // The speed after a bounce is the speed before it times the elasticity, whatever the
        // angle: 200 * 0.4 = 80 for the fast case.
        EXPECT_NEAR(shell->GetVelocity().Length(), c.elasticity * c.velocity.Length(), 1e-3f) << c.what;
        EXPECT_EQ(shell->GetBounces(), 1) << c.what;
    }
}

TEST_F(EffectClasses, AThrownModelBouncingInACornerLandsAfterItsEleventhBounce)
{
    // With an elasticity of 1 the speed stays at 100, and a wall is no floor to rest on, so only
    // the number of bounces can make this model land.
    auto shell = Make<ShellCasing>("Elasticity=1", {0, 10, 0}, {100, 0, 0});
    const Vector3 wall{-1, 0, 0};
    for (int i = 1; i <= 10; ++i) {
        shell->OnBounce(&wall, 100.0f);
        ASSERT_EQ(shell->IsLanded(), 0) << i;
    }
    shell->OnBounce(&wall, 100.0f);
    EXPECT_EQ(shell->IsLanded(), 1);
    // A landed model stays until its life ends (none given: never).
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Step(*shell, 1.0f), 1);
    auto timed = Make<ShellCasing>("LifeTime=2");
    EXPECT_EQ(Step(*timed, 1.0f), 1);
    // The life is over when its time is reached, not passed: 1 + 1 s equals the LifeTime of 2.
    EXPECT_EQ(Step(*timed, 1.0f), 0);
}

TEST_F(EffectClasses, AMagazineSpinsAboutTheVerticalAxisWhateverItsEntrySays)
{
    auto mag = Make<MagazineEffect>("axes=1 0 0");
    // The entry asks for the x axis and the magazine still gets y, while the casing below takes
    // the same text as given.
    EXPECT_FLOAT_EQ(mag->GetAxes().y, 1.0f);
    EXPECT_FLOAT_EQ(mag->GetAxes().x, 0.0f);
    auto shell = Make<ShellCasing>("axes=1 0 0");
    EXPECT_FLOAT_EQ(shell->GetAxes().x, 1.0f);
    auto thrown = Make<ThrowSkinEffect>("");
    EXPECT_FLOAT_EQ(thrown->GetAxes().x, 0.707f);
}

}  // namespace
