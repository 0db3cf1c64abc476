// The fan's states and spin timing and the disco ball's light choice, coronas and reflections on
// the running demo game (100 ms ticks).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/MathUtils.h"
#include "entities/Fan.h"
#include "entities/Light.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "world/Sprite3D.h"
#include "MapLogicFixture.h"

namespace {

// The speed keys are given in degrees per second and the entity holds radians per second, so
// RunAngleVel=180 is expected as kPi.
constexpr float kPi = 3.14159265f;

class FanTest : public MapLogicTest {
protected:
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }
    // A ball without a solid has no pivot of its own; it gets one at its position and looks for
    // its lights again.
    discoball* Ball(const std::string& origin, const std::string& lights, int corona = 2)
    {
        auto* ball = Make<discoball>("discoball", {"TargetName=ball", "Origin=" + origin, "lights=" + lights,
                                                   "coronaname=" + std::to_string(corona), "State=2"});
        ball->mOrigin = ball->mPos.Get();
        ball->PostSpawn();
        return ball;
    }
};

// A speed of kPi reached in 2 s needs an acceleration of kPi / 2. After 18 ticks, 1.8 s, the speed
// is 1.8 * kPi / 2 = 0.9 kPi and the fan still spins up; after 22 ticks it runs. Two ticks of room
// on either side of the 2 s keep the test independent of the exact tick of the change.
TEST_F(FanTest, SpinUpReachesRunningSpeedInItsTimeThenRuns)
{
    fan* f = Make<fan>("fan", {"TargetName=f", "State=1", "SpinUp=2", "RunAngleVel=180"});
    EXPECT_EQ(f->mState.Get(), fan::kFan_SpinningUp);
    EXPECT_NEAR(f->mAngleAccel.Get(), kPi / 2.0f, 1e-4f);
    Ticks(18);
    EXPECT_EQ(f->mState.Get(), fan::kFan_SpinningUp);
    EXPECT_NEAR(f->mAngleVel.Get(), 0.9f * kPi, 0.02f);
    Ticks(4);
    EXPECT_EQ(f->mState.Get(), fan::kFan_Running);
    EXPECT_FLOAT_EQ(f->mAngleVel.Get(), f->mRunAngleVel.Get());
    EXPECT_EQ(f->mAngleAccel.Get(), 0.0f);
    // It turns, the heading kept within two turns either way.
    for (int i = 0; i < 50; ++i) {
        Tick();
        // Fifty ticks at kPi per second make 5 kPi, or two and a half turns, so an angle that was
        // merely summed up would break this limit of 2 kPi.
        ASSERT_LE(std::fabs(f->mAngle.Get()), 2.0f * kPi + 1e-4f);
    }
}

// Spinning down takes its full time from whatever speed the fan has. One second of spin-up gives
// kPi / 2, so over 4 s the braking is kPi / 8. Braking worked out from the full speed, kPi / 4,
// would stop the fan after 2 s, which the check after 38 ticks rules out.
TEST_F(FanTest, SpinDownFromHalfSpeedTakesTheSpinDownTime)
{
    fan* f = Make<fan>("fan", {"TargetName=f", "State=1", "SpinUp=2", "SpinDown=4", "RunAngleVel=180"});
    Ticks(10);
    EXPECT_NEAR(f->mAngleVel.Get(), kPi / 2.0f, 0.02f);
    EXPECT_EQ(f->ExecuteCommandString("SpinDown", nullptr), 1);
    EXPECT_EQ(f->mState.Get(), fan::kFan_SpinningDown);
    Ticks(38);
    EXPECT_EQ(f->mState.Get(), fan::kFan_SpinningDown);
    EXPECT_GT(f->mAngleVel.Get(), 0.0f);
    Ticks(4);
    EXPECT_EQ(f->mState.Get(), fan::kFan_Stopped);
    EXPECT_EQ(f->mAngleVel.Get(), 0.0f);
}

TEST_F(FanTest, CommandsAndTriggerMoveBetweenTheStates)
{
    fan* f = Make<fan>("fan", {"TargetName=f"});
    EXPECT_EQ(f->mState.Get(), fan::kFan_Stopped);
    EXPECT_FLOAT_EQ(f->mRunAngleVel.Get(), fan::kDefaultRunAngleVel);
    EXPECT_FLOAT_EQ(f->mSpinUpTime.Get(), 3.0f);
    EXPECT_FLOAT_EQ(f->mSpinDownTime.Get(), 6.0f);
    EXPECT_EQ(f->mBoundRadius.Get(), 0.0f);
    struct Step {
        const char* line;
        int state;
        float velocity;  // negative: not checked
    };
    // The steps are a chain, each starting from the state and speed the one before left, with no
    // tick between them. A trigger starts a fan that is stopped or spinning down and slows one
    // that is spinning up or running. run and stop set the speed at once; the spinning commands
    // leave it as it is until a tick, so ON after run still shows 6.28.
    const Step steps[] = {
        {"trigger", fan::kFan_SpinningUp, 0.0f}, {"trigger", fan::kFan_SpinningDown, 0.0f},
        {"trigger", fan::kFan_SpinningUp, 0.0f}, {"run", fan::kFan_Running, 6.28f},
        {"trigger", fan::kFan_SpinningDown, 6.28f}, {"ON", fan::kFan_SpinningUp, 6.28f},
        {"stop", fan::kFan_Stopped, 0.0f},       {"spinup", fan::kFan_SpinningUp, 0.0f},
        {"off", fan::kFan_SpinningDown, 0.0f},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(f->ExecuteCommandString(s.line, nullptr), 1) << s.line;
        EXPECT_EQ(f->mState.Get(), s.state) << s.line;
        EXPECT_FLOAT_EQ(f->mAngleVel.Get(), s.velocity) << s.line;
    }
}

// With the default times of 3 s and 6 s these changes would take 30 and 60 ticks; for a negative
// speed a single tick does each.
TEST_F(FanTest, ANegativeRunningSpeedIsReachedAndLeftAtTheFirstUpdate)
{
    fan* f = Make<fan>("fan", {"TargetName=f", "State=1", "RunAngleVel=-90"});
    Tick();
    EXPECT_EQ(f->mState.Get(), fan::kFan_Running);
    EXPECT_NEAR(f->mAngleVel.Get(), -kPi / 2.0f, 1e-4f);
    f->ExecuteCommandString("SpinDown", nullptr);
    Tick();
    EXPECT_EQ(f->mState.Get(), fan::kFan_Stopped);
}

TEST_F(FanTest, SpinTimesOfZeroOrLessOrNotANumberActAtOnce)
{
    // None of these can be divided by to give a usable acceleration. The fan must be running as
    // soon as it is made, before any tick, and stopped straight after the command.
    const char* times[] = {"0", "-1", "nan", "-inf"};
    for (const char* t : times) {
        fan* f = Make<fan>("fan", {"TargetName=f", "State=1", "RunAngleVel=1e30",
                                   std::string("SpinUp=") + t, std::string("SpinDown=") + t});
        EXPECT_EQ(f->mState.Get(), fan::kFan_Running) << t;
        Ticks(3);
        // At a speed of 1e30 a float no longer notices 2 kPi being taken away, so a wrap by
        // repeated subtraction would never finish; the angle has to stay finite all the same.
        EXPECT_TRUE(std::isfinite(f->mAngle.Get())) << t;
        f->ExecuteCommandString("SpinDown", nullptr);
        EXPECT_EQ(f->mState.Get(), fan::kFan_Stopped) << t;
        // Removed and given a tick, since the next round makes another fan named f.
        f->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
}

TEST_F(FanTest, TheDemoFanTurnsAtFullSpeedAndTheDiscoBallTookBothLamps)
{
    auto* fan1 = static_cast<fan*>(FindEntity("fan", "fan1"));
    ASSERT_NE(fan1, nullptr);
    EXPECT_EQ(fan1->mState.Get(), fan::kFan_Running);
    EXPECT_NEAR(fan1->mAngleVel.Get(), kPi / 2.0f, 1e-4f);
    const float before = fan1->mAngle.Get();
    Tick();
    EXPECT_NE(fan1->mAngle.Get(), before);
    auto* fanCopy = static_cast<fan*>(ClientCopyOf(fan1));
    ASSERT_NE(fanCopy, nullptr);
    EXPECT_EQ(fanCopy->mState.Get(), fan::kFan_Running);

    auto* disco1 = static_cast<discoball*>(FindEntity("discoball", "disco1"));
    ASSERT_NE(disco1, nullptr);
    ASSERT_EQ(disco1->mNumRefLights.Get(), 2);
    EXPECT_FLOAT_EQ(disco1->mRefLightPos[0].Get().x, 880.0f);
    EXPECT_FLOAT_EQ(disco1->mRefLightPos[1].Get().x, 1064.0f);
    EXPECT_FLOAT_EQ(disco1->mRefLightColor[0].Get().x, 1.0f);
    EXPECT_FLOAT_EQ(disco1->mRefLightColor[1].Get().z, 1.0f);
    auto* copy = static_cast<discoball*>(ClientCopyOf(disco1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mNumRefLights.Get(), 2);
    EXPECT_GT(copy->GetPlacedLights(), 0);
}

TEST_F(FanTest, TheBallTakesNamedFacingVisibleSpotLightsOnly)
{
    // The demo's lamps are aimed by their angles; here their spot directions point at the ball.
    auto* lamp1 = static_cast<light*>(FindEntity(nullptr, "disco_lamp1"));
    auto* lamp2 = static_cast<light*>(FindEntity(nullptr, "disco_lamp2"));
    ASSERT_TRUE(lamp1 && lamp2);
    // 0.57735 is 1 / sqrt(3), so both directions have unit length. lamp1 at x 880 shines toward
    // larger x and lamp2 at x 1064 toward smaller, with a ball at x 972 between them.
    lamp1->mSpotDir = Vector3{0.57735f, 0.57735f, 0.57735f};
    lamp2->mSpotDir = Vector3{-0.57735f, 0.57735f, -0.57735f};
    struct Case {
        const char* origin;
        const char* lights;
        int taken;
        float firstX;  // position of the first taken light
    };
    // The names are separated by blanks, tabs or commas and matched without regard to case; one
    // that gives no light is passed over and the search goes on. In the fifth case the ball at x
    // 800 lies behind lamp1, so lamp2, though named second, becomes the first light taken.
    const Case cases[] = {
        {"972 132 392", "disco_lamp1,DISCO_LAMP2", 2, 880.0f},
        {"972 132 392", "disco_lamp2", 1, 1064.0f},
        {"972 132 392", "  disco_lamp2\tnobody ,", 1, 1064.0f},
        {"972 132 392", "office_light,nobody", 0, 0.0f},   // not a spot light; no such light
        {"800 40 250", "disco_lamp1,disco_lamp2", 1, 1064.0f},  // lamp1 faces away
        {"192 64 160", "disco_lamp1,disco_lamp2", 0, 0.0f},     // walls between
    };
    for (const Case& c : cases) {
        discoball* ball = Ball(c.origin, c.lights);
        EXPECT_EQ(ball->mNumRefLights.Get(), c.taken) << c.origin << " " << c.lights;
        if (c.taken) {
            EXPECT_FLOAT_EQ(ball->mRefLightPos[0].Get().x, c.firstX) << c.lights;
        }
        ball->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
    // A spot not aimed yet is taken from any side.
    lamp1->mSpotDir = Vector3{0, 0, 0};
    // The same place and lamp as in the case refused above; only the direction has changed.
    discoball* behind = Ball("800 40 250", "disco_lamp1");
    EXPECT_EQ(behind->mNumRefLights.Get(), 1);
    behind->ExecuteCommandString("Delete", nullptr);
    Tick();
    // A light entity without a scene light is never taken.
    Make<GameEntity>("light_spot", {"TargetName=lampless", "origin=972 60 392"});
    EXPECT_EQ(Ball("972 132 392", "lampless")->mNumRefLights.Get(), 0);
}

TEST_F(FanTest, CoronaNamesOutsideOneToThreeGiveNoCorona)
{
    int medium = 0;
    GetSpriteData("corona_med", &medium);
    const struct {
        int name;
        // The expected mCoronaIndex, or -1 where only the presence of a corona is checked. The
        // stored value is the sprite's index plus one, which leaves 0 free to mean no corona: name
        // 2 gives medium + 1.
        int index;
    } cases[] = {{0, 0}, {1, -1}, {2, medium + 1}, {4, 0}, {99, 0}, {-1, 0}};
    for (const auto& c : cases) {
        discoball* ball = Ball("972 132 392", "", c.name);
        if (c.index >= 0) {
            EXPECT_EQ(ball->mCoronaIndex.Get(), c.index) << c.name;
        } else {
            EXPECT_GT(ball->mCoronaIndex.Get(), 1) << c.name;
        }
        ball->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
}

// A peer may send a running ball's lights to a copy that made no coronas (its corona index came
// as 0, or later): the copy flickers nothing and draws no corona.
TEST_F(FanTest, AClientCopyWithoutCoronasRunsWithItsLights)
{
    discoball* ball = Ball("972 132 392", "disco_lamp1", 0);
    Ticks(2);
    auto* copy = static_cast<discoball*>(ClientCopyOf(ball));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->mCoronaIndex.Get(), 0);
    // Written straight into the copy after it was made with index 0, so it now has lights and a
    // corona index but no corona sprites behind them.
    copy->mNumRefLights = 2;
    copy->mCoronaIndex = 3;
    for (int frame = 0; frame < 5; ++frame) {
        // UpdateSceneObjects is called directly, without a Tick, so the clock is moved by hand by
        // the same 0.1 s.
        GameApp::mGameTime += 0.1f;
        copy->UpdateSceneObjects(0.1f);
    }
    RenderObject* drawn[64];
    const int count = copy->GetRenderObjects(drawn, 64);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(dynamic_cast<Sprite3D*>(drawn[i]), nullptr) << i;
}

TEST_F(FanTest, ReflectedLightsFollowTheDetailLevelAndTheFacetsShareTheLights)
{
    auto* copy = static_cast<discoball*>(ClientCopyOf(FindEntity("discoball", "disco1")));
    ASSERT_NE(copy, nullptr);
    const struct {
        int detail;
        int most;
    } levels[] = {{0, 0}, {1, 4}, {2, 10}};
    for (const auto& l : levels) {
        app->mPreferences.mDetail = l.detail;
        int placed = 0;
        // The count can change as the ball turns, so the upper limit is put on every tick and the
        // lower one on the highest count of the twenty.
        for (int i = 0; i < 20; ++i) {
            Tick();
            EXPECT_LE(copy->GetPlacedLights(), l.most) << l.detail;
            placed = std::max(placed, copy->GetPlacedLights());
        }
        if (l.most) {
            EXPECT_GT(placed, 0) << l.detail;
        }
        for (int i = copy->GetPlacedLights(); i < discoball::kLights; ++i) {
            EXPECT_FALSE(copy->mRefLights[i].IsEnabled()) << l.detail << " " << i;
        }
    }
    // With three lights facets 0, 3, 6 ... reflect light 0, 1, 4, 7 ... light 1.
    copy->mNumRefLights = 3;
    copy->mRefLightPos[2] = Vector3{972, 40, 300};
    copy->mRefLightColor[2] = Vector3{0, 1, 0};
    // Clears the choices made with two lights, because a facet that kept one could break the rule
    // below: facet 3 belongs to light 1 of two but to light 0 of three.
    for (int i = 0; i < discoball::kFacets; ++i)
        copy->mFacetLight[i] = static_cast<int16_t>(discoball::kUnassigned);
    copy->UpdateSceneObjects(0.1f);
    int assigned = 0;
    // The property holds an int16_t, so the value is read back as uint16_t before it is compared;
    // a marker above 32767 would otherwise come back negative and match nothing.
    for (int i = 0; i < discoball::kFacets; ++i)
        if (static_cast<uint16_t>(copy->mFacetLight[i].Get()) != discoball::kUnassigned) {
            EXPECT_EQ(copy->mFacetLight[i].Get(), i % 3) << i;
            ++assigned;
        }
    EXPECT_GT(assigned, 0);
    // A count above 8 counts as 8.
    copy->mNumRefLights = 9;
    copy->UpdateSceneObjects(0.1f);
    // Stopped, no light stays on and the facets forget their lights.
    copy->mState = fan::kFan_Stopped;
    copy->UpdateSceneObjects(0.1f);
    EXPECT_EQ(copy->GetPlacedLights(), 0);
    for (int i = 0; i < discoball::kLights; ++i)
        EXPECT_FALSE(copy->mRefLights[i].IsEnabled()) << i;
    EXPECT_EQ(static_cast<uint16_t>(copy->mFacetLight[0].Get()), discoball::kUnassigned);
}

TEST_F(FanTest, AReplicatedLightCountAboveEightCountsAsEight)
{
    auto* copy = static_cast<discoball*>(ClientCopyOf(FindEntity("discoball", "disco1")));
    ASSERT_NE(copy, nullptr);
    app->mPreferences.mDetail = 2;
    // Fills all eight slots from the two lights the demo ball has, even slots with light 0 and odd
    // ones with light 1, so each index below 8 leads to a real light.
    for (int i = 0; i < discoball::kMaxRefLights; ++i) {
        copy->mRefLightPos[i] = copy->mRefLightPos[i % 2].Get();
        copy->mRefLightColor[i] = copy->mRefLightColor[i % 2].Get();
    }
    // 255 is the largest count a uint8_t can carry. With 9 taken as it stands facet 8 would get
    // light 8, which has no slot; held to 8, it gets light 0.
    for (int count : {9, 50, 255}) {
        copy->mNumRefLights = static_cast<uint8_t>(count);
        int assigned = 0;
        for (int frame = 0; frame < 20; ++frame) {
            for (ShortProperty& facetLight : copy->mFacetLight)
                facetLight = static_cast<int16_t>(discoball::kUnassigned);
            // Twenty steps of 0.3 radians run from 0 to 5.7, almost a whole turn, so the facets
            // are tried at many angles.
            copy->mAngle = float(frame) * 0.3f;
            copy->UpdateSceneObjects(0.1f);
            for (int i = 0; i < discoball::kFacets; ++i)
                if (static_cast<uint16_t>(copy->mFacetLight[i].Get()) != discoball::kUnassigned) {
                    // Facet i takes light i mod 8, never one of the slots that do not exist.
                    EXPECT_EQ(copy->mFacetLight[i].Get(), i % discoball::kMaxRefLights) << count << " " << i;
                    ++assigned;
                }
        }
        EXPECT_GT(assigned, discoball::kMaxRefLights) << count;
    }
}

TEST_F(FanTest, AFacetsShareOfItsLightFallsFromFullHeadOnToNothingAt45Degrees)
{
    const struct {
        // The cases fit a straight line in the cosine c, from 0 at cos 45 = 0.7071 to 1 at 1. For
        // 0.85 the share is 0.1429 / 0.2929 = 0.4879 and the range 0.4879 * 8 + 12 = 15.90,
        // between 12 for no share and 20 for a full one.
        float c, share, range;
    } cases[] = {{1.0f, 1.0f, 20.0f}, {0.85f, 0.4879f, 15.90f}, {0.7071059f, 0.0f, 12.0f}};
    for (const auto& c : cases) {
        const float q = discoball::FacetShare(c.c);
        EXPECT_NEAR(q, c.share, 1e-3f) << c.c;
        EXPECT_NEAR(q * 8.0f + 12.0f, c.range, 0.01f) << c.c;
    }
    // A cosine above 1, as rounding in a dot product can give, is held to a full share.
    EXPECT_FLOAT_EQ(discoball::FacetShare(1.2f), 1.0f);
}

} // namespace
