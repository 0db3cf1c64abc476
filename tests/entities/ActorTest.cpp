/*
 * Checks actors without the application: how spawn keys become fields, how Update and SetPosition
 * move an actor, and how touches are found and pushed apart. The tests mostly run tables of cases,
 * spawning fresh actors through the server, setting fields directly and calling the method under
 * test. The floor height is one static shared by all floor actors, so it has to be set before the
 * spawn or move that reads it. Two limits recur in the expected numbers: a step or push is cut to
 * half the radius, and a push leaves a gap of 0.001.
 */
#include "entities/ActorFixture.h"

#include <limits>

#include "game/WorldTrace.h"
#include "support/FatalCapture.h"

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kHalfPi = 1.57079633f;

using ActorSpawnTest = ActorWorlds;

TEST_F(ActorSpawnTest, KeysAndTheirDefaults)
{
    struct Case {
        const char* name;
        Keys keys;
        // The checks are lambdas without captures, so they convert to a plain function pointer and
        // can look only at the actor they are given.
        void (*check)(const actor& a);
    };
    const Case cases[] = {
        {"no keys", {},
         [](const actor& a) {
             EXPECT_FLOAT_EQ(a.mMass.Get(), 0.0f);  // not the constructor's 1.0
             EXPECT_EQ(a.mCollideWorld.Get(), 1);
             EXPECT_EQ(a.mCollideActors.Get(), 1);
             EXPECT_EQ(a.mVisible.Get(), 1);
             EXPECT_EQ(a.mRender.Get(), actor::kRender_None);
             ExpectVec(a.mMoveAxes.Get(), 1, 1, 1);
             ExpectVec(a.mRotationAxis.Get(), 0, 1, 0);
             EXPECT_FLOAT_EQ(a.mHeightOffGround.Get(), 0.0f);
             // The last position starts one unit away from the position on each axis: 0 0 0 gives
             // 1 1 1 here, and 5 6 7 gives 6 7 8 further down.
             ExpectVec(a.mLastPos.Get(), 1, 1, 1);
         }},
        {"empty CollideWorld counts as missing", {{"CollideWorld", ""}, {"CollideActors", "0"}},
         [](const actor& a) {
             EXPECT_EQ(a.mCollideWorld.Get(), 1);
             EXPECT_EQ(a.mCollideActors.Get(), 0);
         }},
        {"MoveAxes with two numbers counts as missing", {{"MoveAxes", "1 0"}},
         [](const actor& a) { ExpectVec(a.mMoveAxes.Get(), 1, 1, 1); }},
        {"MoveAxes with three numbers", {{"MoveAxes", "1 0 1"}},
         [](const actor& a) { ExpectVec(a.mMoveAxes.Get(), 1, 0, 1); }},
        {"RotationAxis is normalised", {{"RotationAxis", "0 0 5"}},
         [](const actor& a) { ExpectVec(a.mRotationAxis.Get(), 0, 0, 1); }},
        {"BoundHeight sets both heights", {{"BoundHeight", "24"}, {"BoundHeightA", "3"}},
         [](const actor& a) {
             // BoundHeight overrides the single heights: the 3 given for A is lost and both become
             // 24.
             EXPECT_FLOAT_EQ(a.mBoundHeightA.Get(), 24.0f);
             EXPECT_FLOAT_EQ(a.mBoundHeightB.Get(), 24.0f);
         }},
        {"BoundHeightA and B without BoundHeight", {{"BoundHeightA", "3"}, {"BoundHeightB", "4"}},
         [](const actor& a) {
             EXPECT_FLOAT_EQ(a.mBoundHeightA.Get(), 3.0f);
             EXPECT_FLOAT_EQ(a.mBoundHeightB.Get(), 4.0f);
         }},
        {"angles in degrees", {{"Angle", "90"}, {"AngleVel", "-180"}, {"Mass", "10"}},
         [](const actor& a) {
             EXPECT_NEAR(a.mAngle.Get(), kHalfPi, 1e-5);
             // Keys are in degrees and fields in radians, so -180 becomes minus pi, written here
             // as two negative quarter turns. The sign survives; an angular velocity is not
             // wrapped.
             EXPECT_NEAR(a.mAngleVel.Get(), -2 * kHalfPi, 1e-5);
             EXPECT_FLOAT_EQ(a.mMass.Get(), 10.0f);
         }},
        {"Origin without a solid is the position",
         {{"Origin", "5 6 7"}, {"PosVel", "1 2 3"}, {"Expires", "4"}},
         [](const actor& a) {
             // Without a solid there is nothing to pivot, so Origin goes to the position and
             // mOrigin stays zero. With a solid the same key sets the pivot instead, as the next
             // test shows.
             ExpectVec(a.mPos.Get(), 5, 6, 7);
             ExpectVec(a.mOrigin.Get(), 0, 0, 0);
             ExpectVec(a.mPosVel.Get(), 1, 2, 3);
             ExpectVec(a.mLastPos.Get(), 6, 7, 8);
             EXPECT_FLOAT_EQ(a.mExpires.Get(), 4.0f);
         }},
        {"Skin and Sprite both: the skin wins", {{"Skin", "nosuchskin"}, {"Sprite", "spark"}},
         [](const actor& a) {
             EXPECT_EQ(a.mRender.Get(), actor::kRender_Skin);
             EXPECT_EQ(a.mSpriteIndex.Get(), 0);
             EXPECT_EQ(a.GetSkinIndex(0), actor::kNoSkin);  // not in the table: slot stays empty
         }},
        {"Sprite alone", {{"Sprite", "spark"}},
         [](const actor& a) {
             EXPECT_EQ(a.mRender.Get(), actor::kRender_Sprite);
             EXPECT_GE(a.mSpriteIndex.Get(), 1);
         }},
        {"facing of a skinned actor from Origin2 to Origin3",
         {{"Skin", "x"}, {"Origin", "1 2 3"}, {"Origin2", "0 0 0"}, {"Origin3", "0 0 4"}},
         [](const actor& a) {
             // The direction from 0 0 0 to 0 0 4 is straight along +z, which is a heading of minus
             // a quarter turn. Origin2 and Origin3 serve only for the facing; the position still
             // comes from Origin.
             EXPECT_NEAR(a.mAngle.Get(), -kHalfPi, 1e-5);
             ExpectVec(a.mPos.Get(), 1, 2, 3);
             ExpectVec(a.mOrigin.Get(), 0, 0, 0);
         }},
        {"no facing without Origin3", {{"Skin", "x"}, {"Origin2", "0 0 0"}, {"Angle", "10"}},
         [](const actor& a) { EXPECT_NEAR(a.mAngle.Get(), 0.1745329f, 1e-5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor* a = SpawnActor(c.keys);
        ASSERT_NE(a, nullptr);
        c.check(*a);
    }
}

TEST_F(ActorSpawnTest, ASolidIsDrawnAsItselfAndKeepsItsPositionUnderOrigin)
{
    actor* plain = SpawnActor({}, 3);
    EXPECT_EQ(plain->mRender.Get(), actor::kRender_Solid);
    EXPECT_EQ(plain->mSolidHandle.Get(), 3);
    EXPECT_EQ(plain->mSolid.GetHandle(), 3u);

    actor* pivoted = SpawnActor({{"Origin", "5 6 7"}}, 3);
    ExpectVec(pivoted->mOrigin.Get(), 5, 6, 7);  // the pivot
    // With Origin taken as the pivot, the position has to come from the solid itself, so the
    // expected value is read from there rather than written out.
    Vector3 solidAt;
    pivoted->mSolid.GetPosition(&solidAt);
    ExpectVec(pivoted->mPos.Get(), solidAt.x, solidAt.y, solidAt.z);

    actor* skinned = SpawnActor({{"Skin", "x"}}, 3);
    EXPECT_EQ(skinned->mRender.Get(), actor::kRender_Skin);
    // A skin wins over a solid as it does over a sprite: the handle is cleared although the spawn
    // passed solid 3.
    EXPECT_EQ(skinned->mSolidHandle.Get(), 0);
}

TEST_F(ActorSpawnTest, HeightOffGroundIsMeasuredOrGiven)
{
    // rest is the expected height above the ground and y the expected position after the spawn.
    // Measured, 50 over a floor at 10 gives 40 and the actor stays. Given 30, it is moved to 10 +
    // 30 = 40. With no floor in reach the position is left alone, and a height that was given is
    // still kept.
    struct Case {
        const char* name;
        float floor;
        Keys keys;
        float rest;
        float y;
    };
    const Case cases[] = {
        {"measured", 10.0f, {{"Origin", "0 50 0"}}, 40.0f, 50.0f},
        {"given: put on the ground", 10.0f, {{"Origin", "0 50 0"}, {"HeightOffGround", "30"}}, 30.0f, 40.0f},
        {"no ground within reach", 1e8f, {{"Origin", "0 50 0"}}, 0.0f, 50.0f},
        {"given without ground", 1e8f, {{"Origin", "0 50 0"}, {"HeightOffGround", "30"}}, 30.0f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloorActor::sFloor = c.floor;
        FloorActor* a = SpawnOnFloor(c.keys);
        EXPECT_FLOAT_EQ(a->mHeightOffGround.Get(), c.rest);
        EXPECT_FLOAT_EQ(a->mPos.Get().y, c.y);
        // The one-unit offset of the last position is taken from the height after the actor was
        // put on the ground: in the second case 40 + 1, not 50 + 1.
        EXPECT_FLOAT_EQ(a->mLastPos.Get().y, c.y + 1.0f);
    }
}

TEST_F(ActorSpawnTest, WithoutAWorldThereIsNoGroundNorCeiling)
{
    // A plain actor is used here, since FloorActor would answer with its static height instead of
    // asking the world.
    actor* a = SpawnActor({{"Origin", "0 50 0"}});
    EXPECT_EQ(a->GroundHeight(a->mPos.Get(), actor::kGroundReach), kTraceNoHit);
    EXPECT_EQ(a->CeilingHeight(a->mPos.Get(), actor::kGroundReach), kTraceNoHit);
    float sq = 0;
    Vector3 contact;
    EXPECT_EQ(a->TestWorldCollision(&sq, &contact), 0);
}

using ActorMovementTest = ActorWorlds;

TEST_F(ActorMovementTest, PositionAndHeadingGates)
{
    // Steps last 0.1 s. Velocity 60 80 0 gives a step of 6 8 0, length 10; half of radius 8 is 4,
    // so it shrinks to 2.4 3.2 0 and keeps its direction. In the next case 10 * 0.1 + 0.5 * 20 *
    // 0.1 * 0.1 = 1.1, which is below 4 and passes uncut. The first case would move by 5 from its
    // acceleration alone, capped to 4, if the velocity gate did not come first.
    struct Case {
        const char* name;
        Vector3 vel, accel;
        float radius;
        float angleVel;
        Vector3 pos;
        float angle;
    };
    const Case cases[] = {
        {"a velocity below 0.001 moves nothing, whatever the acceleration",
         {0.0005f, 0, 0}, {1000, 0, 0}, 8, 0, {0, 0, 0}, 0},
        {"radius 0 stays", {10, 0, 0}, {}, 0, 0, {0, 0, 0}, 0},
        {"10 cut to 4 at radius 8", {60, 80, 0}, {}, 8, 0, {2.4f, 3.2f, 0}, 0},
        {"within the radius", {10, 0, 0}, {20, 0, 0}, 8, 0, {1.1f, 0, 0}, 0},
        {"angular 0.0005 turns nothing", {}, {}, 8, 0.0005f, {0, 0, 0}, 0},
        {"angular -0.0005 turns nothing", {}, {}, 8, -0.0005f, {0, 0, 0}, 0},
        {"angular 0.002 turns", {}, {}, 8, 0.002f, {0, 0, 0}, 0.0002f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor* a = SpawnActor({});
        a->mPosVel = c.vel;
        a->mPosAccel = c.accel;
        // A target far beyond all the velocities, so that reaching it never cuts the acceleration
        // short.
        a->mPosTargetVel.Set(1e6f, 1e6f, 1e6f);
        a->mBoundRadius = c.radius;
        a->mAngleVel = c.angleVel;
        a->Update(0.1f);
        ExpectVec(a->mPos.Get(), c.pos.x, c.pos.y, c.pos.z);
        EXPECT_NEAR(a->mAngle.Get(), c.angle, 1e-7);
    }
}

TEST_F(ActorMovementTest, AccelerationStopsAtTheTargetAndFrictionScalesEachAxis)
{
    struct Case {
        const char* name;
        float vel;
        float fricMult;
        float dt;
        float expected;
    };
    // In the first case 4 + 10 would be 14, but the velocity stops at the target of 5. In the
    // second it is already past the target in the direction of the acceleration and is brought
    // back to 5. In the third, 2 + 10 * 0.1 = 3 stays under the target and is then scaled by 1 - 4
    // * 0.1 = 0.6 to 1.8, so friction comes after acceleration.
    const Case cases[] = {
        {"4 toward 5", 4, 0, 1.0f, 5},
        {"8 toward 5", 8, 0, 1.0f, 5},
        {"friction 0.6 per 0.1 s", 2, 1, 0.1f, (2 + 1) * 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The large radius keeps the half-radius limit on steps out of these cases.
        actor* a = SpawnActor({{"BoundRadius", "1000"}});
        a->mPosVel.Set(c.vel, c.vel, 0);
        a->mPosAccel.Set(10, 0, 0);
        a->mPosTargetVel.Set(5, 0, 0);
        a->mFricMult = c.fricMult;
        a->Update(c.dt);
        EXPECT_NEAR(a->mPosVel.Get().x, c.expected, 1e-4);
        // The y axis has a target of 0 but no acceleration, and so is not drawn towards it;
        // friction alone changes it, from 2 to 1.2 in the last case.
        EXPECT_NEAR(a->mPosVel.Get().y, c.vel * (1 - 4 * c.dt * c.fricMult), 1e-4);  // no change: no pull
    }

    actor* angular = SpawnActor({});
    angular->mAngleVel = 4.0f;
    angular->mAngleAccel = -10.0f;
    angular->mAngleTargetVel = 1.0f;
    // 4 - 10 would be -6, past the target of 1, so the velocity stops at 1. The clamp works for a
    // negative acceleration too.
    angular->Update(1.0f);
    EXPECT_FLOAT_EQ(angular->mAngleVel.Get(), 1.0f);  // no friction on the heading
}

TEST_F(ActorMovementTest, AFallingActorGetsGravityInsteadOfAccelerationAndFriction)
{
    actor* a = SpawnActor({});
    a->mFalling = 1;
    a->mGravMult = 0.5f;
    a->mPosVel.Set(3, -10, 0);
    a->mPosAccel.Set(100, 0, 0);
    a->Update(0.1f);
    // x keeps its 3 exactly, which shows that neither the acceleration of 100 nor friction was
    // applied. y falls by 384 * 0.1 * 0.5 = 19.2 to -29.2.
    ExpectVec(a->mPosVel.Get(), 3, -10 - 384 * 0.1f * 0.5f, 0);
}

TEST_F(ActorMovementTest, SetHeadingWrapsIntoTwoTurns)
{
    struct Case {
        float in;
        float out;
    };
    // A heading may lie anywhere from minus one turn to plus one turn, so 6 and -6 stay while 7
    // becomes about 0.717. At 1e30 one turn is far smaller than the spacing between floats, so
    // taking off turn after turn would never end; these inputs guard against such a loop.
    const Case cases[] = {
        {7.0f, 7.0f - kTwoPi}, {-7.0f, -7.0f + kTwoPi}, {6.0f, 6.0f}, {-6.0f, -6.0f},
        {3 * kTwoPi + 0.5f, 0.5f}, {1e30f, 1e30f}, {-1e30f, -1e30f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        actor* a = SpawnActor({});
        a->SetHeading(c.in);
        EXPECT_LE(std::fabs(a->mAngle.Get()), kTwoPi);
        // For the huge inputs the remainder means nothing in float precision, so only the range is
        // checked.
        if (std::fabs(c.in) < 100.0f) {
            EXPECT_NEAR(a->mAngle.Get(), c.out, 1e-5);
        }
    }
    // A speed divided by zero must not hang or poison the heading.
    actor* a = SpawnActor({{"Angle", "45"}});
    const float before = a->mAngle.Get();
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        a->SetHeading(bad);
        // The comparison is exact on purpose: a heading that is not finite must be ignored,
        // leaving the old value untouched instead of resetting it.
        EXPECT_EQ(a->mAngle.Get(), before);
    }
}

TEST_F(ActorMovementTest, SetPositionFollowsTheGround)
{
    struct Case {
        const char* name;
        float floor;  // after the spawn on a floor at 0
        float y;
        int falling;
        float velY;
    };
    // The actor rests 40 above the ground. With the floor at -10 its rest position is 30, and a
    // drop of 10 or 19 is taken as a step down without touching the velocity. From 20 on it keeps
    // its height and starts to fall. A floor at 5 lifts it to 45 and clears the vertical velocity.
    const Case cases[] = {
        {"ground 10 lower steps down", -10, 30, 0, -7},
        {"ground 19 lower still steps", -19, 21, 0, -7},
        {"ground 20 lower starts a fall", -20, 40, 1, -7},
        {"ground 5 higher lifts and stops the fall", 5, 45, 0, 0},
        {"no ground: not falling", 1e8f, 40, 0, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloorActor::sFloor = 0;
        FloorActor* a = SpawnOnFloor({{"Origin", "0 40 0"}});
        ASSERT_FLOAT_EQ(a->mHeightOffGround.Get(), 40.0f);
        a->mPosVel.Set(1, -7, 0);
        // The floor changes only after the spawn, because the spawn measures the rest height from
        // it; set earlier, it would give each case another rest height.
        FloorActor::sFloor = c.floor;
        // x has to change as well: a move of less than about 0.001 is ignored, and the height
        // asked for is the one it already has.
        a->SetPosition(Vector3{1, 40, 0});
        EXPECT_FLOAT_EQ(a->mPos.Get().y, c.y);
        EXPECT_EQ(a->mFalling.Get(), c.falling);
        EXPECT_FLOAT_EQ(a->mPosVel.Get().y, c.velY);
    }
}

TEST_F(ActorMovementTest, SetPositionIgnoresTinyAndNonFiniteMoves)
{
    actor* a = SpawnActor({{"Origin", "1 2 3"}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vector3& to : {Vector3{1.0005f, 2, 3}, Vector3{nan, 2, 3}, Vector3{1, inf, 3}}) {
        a->SetPosition(to);
        // The tolerance is 0, so nothing may change at all. One bad component rejects the whole
        // move, not just its own axis.
        ExpectVec(a->mPos.Get(), 1, 2, 3, 0);
    }
    a->SetPosition(Vector3{1.002f, 2, 3});
    EXPECT_FLOAT_EQ(a->mPos.Get().x, 1.002f);
}

TEST_F(ActorMovementTest, AReleasedActorFallsAndRestsOnTheServerAndTheClientFollows)
{
    worlds.StartClient();
    FloorActor::sFloor = 0;
    FloorActor* a = SpawnOnFloor({{"Origin", "0 40 0"}, {"BoundRadius", "16"}});
    // The drop of 50 is over the limit of 20 for a step, so this call starts a fall rather than
    // putting the actor down.
    a->SetPosition(Vector3{0, 90, 0});  // 50 above its rest height
    EXPECT_EQ(a->mFalling.Get(), 1);
    bool landed = false;
    for (int tick = 0; tick < 40; ++tick) {
        worlds.Round();
        // Latches once the fall has ended. The height check on each tick sees to it that the actor
        // does not sink below its rest height of 0 + 40 even for one tick on landing.
        landed = landed || !a->mFalling.Get();
        EXPECT_GE(a->mPos.Get().y, 40.0f);
    }
    EXPECT_TRUE(landed);
    EXPECT_FLOAT_EQ(a->mPos.Get().y, 40.0f);
    EXPECT_FLOAT_EQ(a->mPosVel.Get().y, 0.0f);
    EXPECT_EQ(a->mFalling.Get(), 0);
    FloorActor* copy = worlds.ClientCopy<FloorActor>(a);
    ASSERT_NE(copy, nullptr);
    ExpectVec(copy->mPos.Get(), 0, 40, 0);
    EXPECT_FLOAT_EQ(copy->mHeightOffGround.Get(), 40.0f);
    EXPECT_FLOAT_EQ(copy->mBoundRadius.Get(), 16.0f);
}

using ActorCollisionTest = ActorWorlds;

TEST_F(ActorCollisionTest, CylindersTouchWithinBothRadiiAndTheTargetsHeight)
{
    struct Case {
        const char* name;
        Vector3 mover;
        int hit;
        float sq;
        Vector3 contact;
    };
    // The target stands at the origin: radius 10, 20 up, 5 down; the mover has radius 6.
    const Case cases[] = {
        {"side by side", {12, 0, 0}, 1, 144, {6, 0, 0}},
        {"just out of reach", {16, 0, 0}, 0, 0, {}},
        {"above within the height sum", {0, 25, 9}, 1, 81, {0, 25, 3}},
        {"too high", {0, 25.5f, 9}, 0, 0, {}},
        {"same spot", {0, 0, 0}, 1, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor* target = SpawnActor({{"BoundRadius", "10"}, {"BoundHeightA", "20"}, {"BoundHeightB", "5"}});
        actor* mover = SpawnActor({{"BoundRadius", "6"}});
        mover->mPos = c.mover;
        float sq = -1;
        Vector3 contact;
        EXPECT_EQ(target->TestCollision(mover, &sq, &contact), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(sq, c.sq);
            ExpectVec(contact, c.contact.x, c.contact.y, c.contact.z);
        }
    }
}

// The bounds are inclusive, so boxes that share just a face still meet. A NaN edge makes its
// comparison false, and such a box would meet nothing.
bool BoxesMeet(const BBox& a, const BBox& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// An actor that answers a wider radius to some askers, as characters do to one another.
class WideActor : public actor {
public:
    ENTITY_CLASS(WideActor, actor);
    // The answer depends on who asks: a mass above 5 gets three times the radius. Two actors may
    // therefore touch when tested one way round and not the other.
    float GetRadiusFor(actor* other) override { return other->mMass.Get() > 5 ? 3 * mBoundRadius.Get() : mBoundRadius.Get(); }
    // Must be at least the widest radius GetRadiusFor can answer, or the collision box would be
    // too small and the pass would miss touches. The absolute value covers the negative radii used
    // below.
    float GetCollisionReach() override { return 3 * std::fabs(mBoundRadius.Get()); }
};
EntityClass WideActor::kClass = EntityClass::WithoutMembers<WideActor>("testwideactor", 9981, {}, gTestClasses);

// The pass asks TestCollision only of pairs whose collision boxes meet: every touch, either way
// round, must lie within them, and far apart they must not meet.
TEST_F(ActorCollisionTest, CollisionBoxesHoldEveryTouch)
{
    // The fixture registers only the regular classes and FloorActor, so this one has to be added
    // before it can be spawned by name.
    WideActor::kClass.Register(PluginRegistry::Global());
    struct Shape {
        const char* radius;
        const char* up;
        const char* down;
        float mass;
        bool wide;
    };
    // Zero and negative radii and heights are in the list because the boxes must hold for them
    // too. The masses lie on both sides of the 5 that WideActor looks at, so both of its answers
    // occur.
    const Shape shapes[] = {
        {"16", "24", "24", 10, false}, {"6", "0", "30", 1, false},  {"-8", "4", "4", 1, false},
        {"0", "-5", "2", 1, false},    {"10", "10", "10", 10, true}, {"-4", "-20", "3", 10, true},
    };
    int touches = 0;
    for (const Shape& a : shapes) {
        for (const Shape& b : shapes) {
            const auto spawn = [&](const Shape& s) {
                actor* x = Spawn(s.wide ? "testwideactor" : "actor",
                                 {{"BoundRadius", s.radius}, {"BoundHeightA", s.up}, {"BoundHeightB", s.down}});
                x->mMass = s.mass;
                return x;
            };
            actor* target = spawn(a);
            actor* mover = spawn(b);
            // The mover is swept over a grid around the target, which stays at the origin. z
            // follows x at a quarter, so the path also crosses the box at an angle.
            for (float x = -100; x <= 100; x += 2.5f)
                for (float y = -60; y <= 60; y += 5) {
                    mover->mPos = Vector3{x, y, x * 0.25f};
                    BBox ta, mo;
                    target->GetCollisionBounds(&ta);
                    mover->GetCollisionBounds(&mo);
                    float sq = 0;
                    Vector3 contact;
                    const bool touch = target->TestCollision(mover, &sq, &contact) || mover->TestCollision(target, &sq, &contact);
                    touches += touch;
                    if (touch && !BoxesMeet(ta, mo))
                        ADD_FAILURE() << "a touch outside the boxes: radii " << a.radius << " and " << b.radius
                                      << ", mover at " << x << " " << y;
                }
            // Even two wide actors of radius 10 reach only 30 + 30 = 60, so at 300 the boxes must
            // be apart. Without this check a box covering all space would pass the sweep.
            mover->mPos = Vector3{300, 0, 0};
            BBox ta, mo;
            target->GetCollisionBounds(&ta);
            mover->GetCollisionBounds(&mo);
            EXPECT_FALSE(BoxesMeet(ta, mo)) << a.radius << " and " << b.radius;
        }
    }
    // Guards against an empty result: if nothing ever touched, the sweep would pass without having
    // tested anything.
    EXPECT_GT(touches, 0);
}

TEST_F(ActorCollisionTest, ACollisionBoxThatIsNotFiniteIsTheWholeSpace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 far{1e6f, 0, 0};
    struct Case {
        const char* name;
        Vector3 pos;
        float height;
        float radius;
    };
    // Pairs whose boxes do not meet are skipped, so an actor with a value that is not finite must
    // get a box that meets everything. Each case spoils one input, and the box is then tried
    // against points a million units out on either side.
    const Case cases[] = {
        {"position", {nan, 0, 0}, 10, 10},
        {"height", {0, 0, 0}, nan, 10},
        {"radius", {0, 0, 0}, 10, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor* a = SpawnActor({});
        a->mPos = c.pos;
        a->mBoundHeightA = c.height;
        a->mBoundRadius = c.radius;
        BBox box;
        a->GetCollisionBounds(&box);
        EXPECT_TRUE(BoxesMeet(box, BBox{far, far}));
        EXPECT_TRUE(BoxesMeet(box, BBox{Scaled(far, -1), Scaled(far, -1)}));
    }
}

TEST_F(ActorCollisionTest, PushOutOfSharesTheDepthByMass)
{
    struct Case {
        const char* name;
        float massA, massB;
        float pushA, pushB;  // of the depth 4.001 (radii 10 + 10 at distance 16)
    };
    const float depth = 4.001f;
    // A mass of 100 or more is immovable, and the other actor then takes the whole depth.
    // Otherwise the heavier one takes half the mass ratio and the lighter one the rest: 20 / 40 =
    // 0.5 gives 0.25 and 0.75, and equal masses give one half each. With A counted as 1 against 0
    // the ratio is 0, so B takes it all.
    const Case cases[] = {
        {"50 against 100: A takes it all", 50, 100, depth, 0},
        {"20 against 40", 20, 40, 0.75f * depth, 0.25f * depth},
        {"equal", 30, 30, 0.5f * depth, 0.5f * depth},
        {"both immovable", 150, 100, 0, 0},
        {"A immovable", 150, 40, 0, depth},
        {"both massless: A counts as 1", 0, 0, 0, depth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actor* a = SpawnActor({{"BoundRadius", "10"}, {"BoundHeight", "10"}, {"Origin", "16 0 0"}});
        actor* b = SpawnActor({{"BoundRadius", "10"}, {"BoundHeight", "10"}});
        a->mMass = c.massA;
        b->mMass = c.massB;
        float sq = 0;
        Vector3 contact;
        ASSERT_EQ(a->TestCollision(b, &sq, &contact), 1);
        // PushOutOf works from the squared distance and contact that TestCollision has just filled
        // in, so the two calls belong together. The depth of 4.001 stays below the limit of 5,
        // half the radius, and no share is cut.
        a->PushOutOf(b, sq, contact);
        EXPECT_NEAR(a->mPos.Get().x, 16 + c.pushA, 1e-4);
        EXPECT_NEAR(b->mPos.Get().x, -c.pushB, 1e-4);
    }
}

// One server per case, so the pass sees only the two actors.
TEST(ActorPassTest, TheServersPassPushesActorsApartByMass)
{
    // This test has no fixture to register the classes, so it does so itself before the first
    // spawn.
    RegisterAllClasses();
    struct Case {
        const char* name;
        const char* massA;  // the one that runs into the other
        const char* massB;
        float a, b;         // x after one tick: A moved 5 to 17 from B, 3.001 too near
    };
    const float depth = 3.001f;
    // Shares follow the same rule as in PushOutOf except when both masses are 0: the pass then
    // leaves the actors overlapping, where a direct call would move B. In the last case A still
    // travels its own 5; its mass only exempts it from being pushed.
    const Case cases[] = {
        {"50 against 100: A takes it all", "50", "100", 5 - depth, 22},
        {"20 against 40: A 0.75, B 0.25", "20", "40", 5 - 0.75f * depth, 22 + 0.25f * depth},
        {"0 against 0: a touch only", "0", "0", 5, 22},
        {"150 is never moved", "150", "50", 5, 22 + depth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoWorlds fresh;
        ParamList a;
        a.Add("classname", "actor");
        ParamList b;
        b.Add("classname", "actor");
        for (ParamList* p : {&a, &b}) {
            p->Add("BoundRadius", "10");
            p->Add("BoundHeight", "10");
        }
        a.Add("Mass", c.massA);
        a.Add("PosVel", "50 0 0");
        b.Add("Mass", c.massB);
        b.Add("Origin", "22 0 0");
        auto* moving = static_cast<actor*>(fresh.mServer.SpawnEntity(0, 0, a)->mEntity);
        auto* standing = static_cast<actor*>(fresh.mServer.SpawnEntity(0, 0, b)->mEntity);
        // Without friction the expected positions depend only on the velocity and the push.
        moving->mFricMult = 0.0f;
        fresh.ServerTick();
        EXPECT_NEAR(moving->mPos.Get().x, c.a, 1e-3);
        EXPECT_NEAR(standing->mPos.Get().x, c.b, 1e-3);
    }
}

TEST_F(ActorCollisionTest, APushIsAtMostHalfTheRadiusAndKeepsLockedAxes)
{
    actor* a = SpawnActor({{"BoundRadius", "10"}, {"BoundHeight", "10"}, {"Origin", "2 0 0"},
                           {"Mass", "1"}, {"MoveAxes", "0 1 1"}});
    actor* b = SpawnActor({{"BoundRadius", "10"}, {"BoundHeight", "10"}, {"Mass", "1"}});
    float sq = 0;
    Vector3 contact;
    ASSERT_EQ(a->TestCollision(b, &sq, &contact), 1);
    a->PushOutOf(b, sq, contact);  // depth 18: each share 9, each cut to 5
    ExpectVec(a->mPos.Get(), 2, 0, 0);  // x locked
    // What A cannot move because of its locked axis is not passed on to B, which still goes only
    // its own 5. The two may stay overlapping after a push.
    ExpectVec(b->mPos.Get(), -5, 0, 0);
}

TEST_F(ActorCollisionTest, ResolveCollisionMovesOnlyThisActor)
{
    struct Case {
        float mass;
        float x;
    };
    for (const Case& c : {Case{10, 16 + 4.001f}, Case{150, 16}}) {
        SCOPED_TRACE(c.mass);
        actor* a = SpawnActor({{"BoundRadius", "10"}, {"BoundHeight", "10"}, {"Origin", "16 0 0"}});
        actor* b = SpawnActor({{"BoundRadius", "10"}, {"BoundHeight", "10"}});
        a->mMass = c.mass;
        // Tests for the touch and pushes in one call. The whole depth of 4.001 falls to this actor
        // although the other has no mass, and an immovable one stays at 16.
        a->ResolveCollision(b);
        EXPECT_NEAR(a->mPos.Get().x, c.x, 1e-4);
        ExpectVec(b->mPos.Get(), 0, 0, 0);
    }
    // At distance 50 with radii of 1 there is no touch, so nothing may move.
    actor* far = SpawnActor({{"BoundRadius", "1"}, {"Origin", "50 0 0"}, {"Mass", "1"}});
    far->ResolveCollision(SpawnActor({{"BoundRadius", "1"}}));
    ExpectVec(far->mPos.Get(), 50, 0, 0);
}

TEST_F(ActorCollisionTest, PushByMovesOutOfTheWorldAlongTheNormal)
{
    actor* a = SpawnActor({{"BoundRadius", "8"}, {"Origin", "0 0 0"}});
    // The squared distance 36 gives 6 to the contact, so a radius of 8 reaches 2 too far; with the
    // gap of 0.001 the actor moves 2.001 along the normal.
    a->PushBy(36.0f, Vector3{-6, 0, 0}, Vector3{1, 0, 0});
    ExpectVec(a->mPos.Get(), 2.001f, 0, 0);
}

TEST_F(ActorCollisionTest, QueryCylindersAndTheNearestFreePoint)
{
    actor* a = SpawnActor({{"BoundRadius", "10"}, {"BoundHeightA", "20"}, {"BoundHeightB", "5"}});
    struct Case {
        const char* name;
        Vector3 at;
        float up, down;
        int hit;
    };
    // The actor spans -5 to 20 in height and the query has radius 5, so the reach is 15, not
    // inclusive. From 30 a reach down of 9.5 ends at 20.5 and misses, while 10 ends right on the
    // top and hits. From -10 a reach up of 4.5 ends at -5.5, short of the bottom.
    const Case cases[] = {
        {"beside", {12, 0, 0}, 1, 1, 1},
        {"above its top", {12, 30, 0}, 40, 9.5f, 0},
        {"reaching down to its top", {12, 30, 0}, 40, 10, 1},
        {"below its bottom", {12, -10, 0}, 4.5f, 0, 0},
        {"out of reach", {15, 0, 0}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float sq = 0;
        Vector3 contact;
        EXPECT_EQ(a->TestPoint(c.at, 5, c.up, c.down, &sq, &contact), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(sq, 144);
            ExpectVec(contact, 7, c.at.y, 0);
            // The contact is one query radius towards the actor, 12 - 5 = 7. The free point lies
            // along the same direction at both radii plus the gap, 10 + 5 + 0.001, and keeps the
            // height of the query.
            ExpectVec(a->NearestSurfacePoint(c.at, 5, sq, contact), 15.001f, c.at.y, 0);
        }
    }
}

TEST_F(ActorCollisionTest, BoundsBoxTracesAndSpheres)
{
    actor* a = SpawnActor({{"Skin", "x"}, {"BoundRadius", "4"}, {"BoundBoxHeight", "6"}, {"Origin", "10 0 0"}});
    BBox box;
    a->GetBoundBox(&box);
    // The box stands around the position 10 0 0: the radius of 4 either way along x and z, and the
    // box height of 6 both up and down.
    ExpectVec(box.min, 6, -6, -4);
    ExpectVec(box.max, 14, 6, 4);

    struct Case {
        const char* name;
        uint32_t mask;
        int collide;
        bool hit;
    };
    const Case cases[] = {
        {"skinned actors by their boxes", 0x1100000, 1, true},
        {"solid actors only", 0x1200000, 1, false},
        {"not colliding with actors", 0x1100000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->mCollideActors = static_cast<uint8_t>(c.collide);
        TraceResult result;
        result.Clear();
        a->TraceRay(Vector3{0, 0, 0}, Vector3{20, 0, 0}, c.mask, result, 0);
        EXPECT_EQ(result.mHitEntity == a, c.hit);
        if (c.hit) {
            // Distances in a trace result are squared: the ray enters the box at x = 6, which
            // gives 36.
            EXPECT_FLOAT_EQ(result.mDistance, 36.0f);
            ExpectVec(result.mPoint, 6, 0, 0);
        }
    }
    // A nearer hit already held stays.
    a->mCollideActors = 1;
    TraceResult nearer;
    nearer.Clear();
    // Squared as well, so this stands for a hit 2 units away, nearer than the box at 6. The result
    // must come back unchanged, still without an entity.
    nearer.mDistance = 4.0f;
    a->TraceRay(Vector3{0, 0, 0}, Vector3{20, 0, 0}, 0x1100000, nearer, 0);
    EXPECT_EQ(nearer.mHitEntity, nullptr);
    EXPECT_FLOAT_EQ(nearer.mDistance, 4.0f);
}

TEST_F(ActorCollisionTest, SkinSlotsRefuseBadSlotsAndLinksToEmptySlots)
{
    actor* a = SpawnActor({});
    // Slot 4 is out of range and ends in a fatal error, which CaptureFatal turns into text so that
    // the test can go on with the same actor.
    const std::string text = CaptureFatal([&] { a->SetSkin(4, "x"); });
    EXPECT_NE(text.find("Invalid skin index 4"), std::string::npos) << text;
    a->SetSkin(1, "nosuchskin");
    EXPECT_EQ(a->GetSkinIndex(1), actor::kNoSkin);
    // Slot 1 is still empty after the unknown skin name, so the link is refused and stays 0.
    a->LinkSkin(1, 1);
    EXPECT_EQ(a->mSkinLink[1].Get(), 0);
    a->LinkSkin(1, 0);
    EXPECT_EQ(a->mSkinLink[1].Get(), 0);
}

TEST_F(ActorCollisionTest, HiddenActorsDrawNothing)
{
    actor* a = SpawnActor({{"Visible", "0"}}, 2);
    // Showing the bounds must not bring a hidden actor back: this one has a solid and the flag
    // set, and still yields no objects.
    a->mShowBounds = 1;
    RenderObject* out[8] = {};
    EXPECT_EQ(a->GetRenderObjects(out, 8), 0);
    EXPECT_EQ(SpawnActor({})->GetRenderObjects(out, 8), 0);  // render mode 0
}

}  // namespace
