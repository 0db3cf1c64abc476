#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "entities/TestActors.h"
#include "objects/CollisionPass.h"

namespace {

// Carries the mover elsewhere when pushed and resolves it there at once, as an operation that
// calls the pass back may.
class CarryingActor : public TestActor {
public:
    static constexpr uint32_t kClassId = 9970;
    ENTITY_CLASS(CarryingActor, TestActor);

    void PushOutOf(actor* mover, float, const Vector3&) override
    {
        gActorLog.push_back("carry:" + Name());
        mover->SetPosition(carryTo);
        ResolveCollisions(mover, kMaxCollisionDepth, 0.0f);
    }

    Vector3 carryTo;
};
EntityClass CarryingActor::kClass =
    EntityClass::WithoutMembers<CarryingActor>("testcarryingactor", CarryingActor::kClassId, {}, gTestClasses);

class CollisionPassTest : public ActorFixture {
protected:
    // Marks the actor as moved this tick, as its update would.
    static void Moved(TestActor* a) { a->mLastPos.Set(a->mPos.Get().x - 1.0f, a->mPos.Get().y, a->mPos.Get().z); }

    static int Count(const std::string& entry)
    {
        return int(std::count(gActorLog.begin(), gActorLog.end(), entry));
    }
};

TEST_F(CollisionPassTest, MassSharesFollowTheMassRules)
{
    struct {
        float ma, mb, shareA, shareB;
    } cases[] = {
        {10, 5, 0.25f, 0.75f}, {5, 10, 0.75f, 0.25f}, {20, 40, 0.75f, 0.25f}, {1, 1, 0.5f, 0.5f},
        {50, 100, 1.0f, 0.0f}, {100, 50, 0.0f, 1.0f}, {150, 200, 0.0f, 0.0f}, {100, 100, 0.0f, 0.0f},
        {0, 5, 1.0f, 0.0f},    {5, 0, 0.0f, 1.0f},
    };
    TestActor* a = Spawn("a", {0, 0, 0});
    TestActor* b = Spawn("b", {100, 0, 0});
    ASSERT_TRUE(a && b);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ma) + " and " + std::to_string(c.mb));
        a->mMass = c.ma;
        b->mMass = c.mb;
        float sa = -1, sb = -1;
        CollisionMassShares(a, b, &sa, &sb);
        EXPECT_FLOAT_EQ(sa, c.shareA);
        EXPECT_FLOAT_EQ(sb, c.shareB);
    }
}

TEST_F(CollisionPassTest, ActorsThatDidNotMoveAreNotTested)
{
    TestActor* a = Spawn("a", {0, 0, 0});
    TestActor* b = Spawn("b", {5, 0, 0});
    ASSERT_TRUE(a && b);
    a->wallX = 2.0f;
    CollisionPass();
    EXPECT_TRUE(gActorLog.empty());
    EXPECT_EQ(a->worldTests + b->worldTests, 0);

    // A solid that turned counts as moved; a turning actor drawn otherwise does not.
    a->mAngle = 1.0f;
    CollisionPass();
    EXPECT_EQ(a->worldTests, 0);
    a->mRender = actor::kRender_Solid;
    CollisionPass();
    EXPECT_GT(a->worldTests, 0);
}

TEST_F(CollisionPassTest, MovingActorsArePushedApartByTheirMassesAndBothAreTouched)
{
    struct {
        const char* what;
        float moverMass, otherMass;
        float moverX, otherX;  // after the pass
        bool pushed;
    } cases[] = {
        // Depth 20 - 15 + 0.001; the lighter other takes 0.75 of it.
        {"10 against 5", 10, 5, -1.25025f, 18.75075f, true},
        {"an immovable other takes nothing", 1, 100, -5.001f, 15.0f, true},
        {"a massless mover only touches", 0, 5, 0.0f, 15.0f, false},
        {"a massless other only touches", 5, 0, 0.0f, 15.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server = std::make_unique<Server>();
        gActorLog.clear();
        TestActor* mover = Spawn("mover", {0, 0, 0}, 10.0f, c.moverMass);
        TestActor* other = Spawn("other", {15, 0, 0}, 10.0f, c.otherMass);
        ASSERT_TRUE(mover && other);
        Moved(mover);
        CollisionPass();
        EXPECT_NEAR(mover->mPos.Get().x, c.moverX, 1e-3);
        EXPECT_NEAR(other->mPos.Get().x, c.otherX, 1e-3);
        EXPECT_EQ(Count("pushout:other<mover"), c.pushed ? 1 : 0);
        EXPECT_EQ(Count("resolve:mover|other"), c.pushed ? 1 : 0);
        EXPECT_EQ(Count("touch:mover>other"), 1);
        EXPECT_EQ(Count("touch:other>mover"), 1);
        // The touches come after all resolution.
        EXPECT_EQ(gActorLog.back(), "touch:other>mover");
    }
}

TEST_F(CollisionPassTest, AWallPushesTheMoverOutAndIsTouchedOnce)
{
    TestActor* a = Spawn("a", {0, 0, 0});
    ASSERT_NE(a, nullptr);
    a->wallX = 4.0f;
    Moved(a);
    CollisionPass();
    EXPECT_NEAR(a->mPos.Get().x, 4.0f - 10.001f, 1e-4);  // pushed along the normal away from the wall
    EXPECT_EQ(Count("pushby:a"), 1);
    EXPECT_EQ(Count("touchworld:a"), 1);

    // Stuck against the wall: every pass pushes, one touch.
    gActorLog.clear();
    a->pushScale = 0.0f;
    a->mPos.Set(0, 0, 0);
    a->worldTests = 0;
    Moved(a);
    CollisionPass();
    EXPECT_EQ(Count("pushby:a"), kCollisionPasses);
    EXPECT_EQ(a->worldTests, kCollisionPasses);
    EXPECT_EQ(Count("touchworld:a"), 1);
}

TEST_F(CollisionPassTest, AWorldContactIsRecordedOnlyInTheFirstPass)
{
    // The nearer actor is resolved in pass 0; the push leaves the mover against the wall, which
    // pass 1 finds. At depth 4 the recursive checks stop at once, so only the pass sees the wall.
    TestActor* mover = Spawn("mover", {0, 0, 0});
    TestActor* other = Spawn("other", {-6, 0, 0});
    ASSERT_TRUE(mover && other);
    mover->wallX = 8.0f;
    ResolveCollisions(mover, kMaxCollisionDepth, 0.0f);
    EXPECT_EQ(Count("pushout:other<mover"), 1);
    EXPECT_EQ(Count("pushby:mover"), 1);
    EXPECT_EQ(CollisionContactKnown(mover, other), 1);
    EXPECT_EQ(CollisionContactKnown(other, mover), 1);
    EXPECT_EQ(CollisionContactKnown(nullptr, mover), 0);

    // From depth 0 the recursive check of the pushed mover meets the wall in its own first pass.
    server = std::make_unique<Server>();
    CollisionPass();  // empties the contact list
    gActorLog.clear();
    mover = Spawn("mover", {0, 0, 0});
    other = Spawn("other", {-6, 0, 0});
    mover->wallX = 8.0f;
    ResolveCollisions(mover, 0, 0.0f);
    EXPECT_EQ(CollisionContactKnown(nullptr, mover), 1);
    CollisionPass();
}

TEST_F(CollisionPassTest, AResolutionOnItsOwnSkipsThePairsOfTheOnesBefore)
{
    TestActor* mover = Spawn("mover", {0, 0, 0});
    TestActor* other = Spawn("other", {-6, 0, 0});
    ASSERT_TRUE(mover && other);
    ResolveCollisions(mover, kMaxCollisionDepth, 0.0f);
    ASSERT_EQ(Count("pushout:other<mover"), 1);
    // Together again: the pair is in the contact list until the next pass empties it.
    mover->mPos = Vector3{0, 0, 0};
    other->mPos = Vector3{-6, 0, 0};
    ResolveCollisions(mover, kMaxCollisionDepth, 0.0f);
    EXPECT_EQ(Count("pushout:other<mover"), 1);
    CollisionPass();
    gActorLog.clear();
    mover->mPos = Vector3{0, 0, 0};
    other->mPos = Vector3{-6, 0, 0};
    ResolveCollisions(mover, kMaxCollisionDepth, 0.0f);
    EXPECT_EQ(Count("pushout:other<mover"), 1);
    CollisionPass();
}

TEST_F(CollisionPassTest, AResolutionCalledFromAnOperationSeesWhereItMovedTheActors)
{
    CarryingActor::kClass.Register(PluginRegistry::Global());
    TestActor* mover = Spawn("mover", {0, 0, 0});
    auto* carrier = Spawn<CarryingActor>("carrier", {-6, 0, 0}, 10.0f, 1.0f, "testcarryingactor");
    ASSERT_TRUE(mover && carrier && Spawn("far", {500, 0, 0}));
    carrier->carryTo = Vector3{494, 0, 0};
    ResolveCollisions(mover, kMaxCollisionDepth - 1, 0.0f);
    // Met within the carry, before the mover's own reaction to the carrier.
    const std::vector<std::string> start = {"carry:carrier", "pushout:far<mover"};
    ASSERT_GE(gActorLog.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(gActorLog.begin(), gActorLog.begin() + 2), start);
    CollisionPass();
}

TEST_F(CollisionPassTest, RecursionDeeperThanFourDoesNothing)
{
    TestActor* a = Spawn("a", {0, 0, 0});
    ASSERT_NE(a, nullptr);
    a->wallX = 4.0f;
    ResolveCollisions(a, kMaxCollisionDepth + 1, 0.0f);
    EXPECT_EQ(a->worldTests, 0);
    EXPECT_FLOAT_EQ(a->mPos.Get().x, 0.0f);
}

TEST_F(CollisionPassTest, ContactsPastTheListAreNeitherKeptNorNotified)
{
    TestActor* mover = Spawn("mover", {0, 0, 0}, 10.0f, 0.0f);
    ASSERT_NE(mover, nullptr);
    const int extra = 5;
    for (int i = 0; i < kMaxCollisionContacts + extra; ++i)
        ASSERT_NE(Spawn(("o" + std::to_string(i)).c_str(), {1, 0, 0}), nullptr);
    Moved(mover);
    CollisionPass();
    int touchesOfMover = 0;
    for (const std::string& e : gActorLog)
        touchesOfMover += e.rfind("touch:mover>", 0) == 0;
    EXPECT_EQ(touchesOfMover, kMaxCollisionContacts);
    EXPECT_EQ(Count("touch:o" + std::to_string(kMaxCollisionContacts + extra - 1) + ">mover"), 0);
}

class FallDirectionTest : public ActorFixture {
protected:
    TestFallingChar* MakeChar(float heading)
    {
        auto* c = Spawn<TestFallingChar>("char", {0, 0, 0}, 5.0f, 1.0f, "testfallingchar");
        c->mCharHeading = heading;
        return c;
    }
};

TEST_F(FallDirectionTest, AFreeOwnHeadingIsTakenAtOnce)
{
    TestFallingChar* c = MakeChar(1.0f);
    ASSERT_NE(c, nullptr);
    float pitch = 9.0f;
    EXPECT_NEAR(FindFallDirection(c, {0, 0, 0}, 5.0f, 5.0f, 5.0f, &pitch), 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(pitch, 0.0f);
}

TEST_F(FallDirectionTest, AnImmovableActorInTheWayTurnsTheFall)
{
    TestFallingChar* c = MakeChar(0.0f);
    TestActor* wall = Spawn("block", {0, 0, 12}, 8.0f, 100.0f);
    TestActor* light = Spawn("light", {0, 0, 12}, 8.0f, 1.0f);  // movable: no obstacle
    ASSERT_TRUE(c && wall && light);
    light->mCollideActors = 0;
    float pitch = 0.0f;
    const float heading = FindFallDirection(c, {0, 0, 0}, 5.0f, 5.0f, 5.0f, &pitch);
    // The body lies where the block does not reach.
    const Vector3 end{std::sin(heading) * 17.5f, 0.0f, std::cos(heading) * 17.5f};
    float d = 0;
    Vector3 contact;
    EXPECT_EQ(wall->TestPoint(end, 5.0f, 5.0f, 5.0f, &d, &contact), 0) << heading;
    EXPECT_GT(std::fabs(std::remainder(heading, 6.2831855f)), 0.3f);

    // Without the block the own heading is free again.
    wall->mMass = 50.0f;
    EXPECT_NEAR(FindFallDirection(c, {0, 0, 0}, 5.0f, 5.0f, 5.0f, &pitch), 0.0f, 1e-4);
}

// Far from 0 a step of 5 degrees no longer changes a heading in single precision; the search
// around it (all the way round, on a slope where no heading falls freely) starts from the
// heading wrapped into two turns and ends.
TEST_F(FallDirectionTest, AHeadingFarFromZeroIsSearchedAroundOnce)
{
    const float far = 3e7f;
    TestFallingChar* c = MakeChar(far);
    ASSERT_NE(c, nullptr);
    c->groundSlope = 3.0f;
    float pitch = 9.0f;
    const float heading = FindFallDirection(c, {0, 0, 0}, 5.0f, 5.0f, 5.0f, &pitch);
    EXPECT_TRUE(std::isfinite(heading));
    EXPECT_LE(std::fabs(pitch), 0.7853982f);
}

TEST_F(FallDirectionTest, ThePitchFollowsTheGroundUpToFortyFiveDegrees)
{
    struct {
        float slope;
        float pitch;
    } cases[] = {{-0.5f, std::atan(0.5f)}, {0.5f, -std::atan(0.5f)}, {-3.0f, 0.7853982f}, {3.0f, -0.7853982f}};
    TestFallingChar* c = MakeChar(2.0f);
    ASSERT_NE(c, nullptr);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.slope);
        c->groundSlope = k.slope;
        float pitch = 0.0f;
        EXPECT_NEAR(FindFallDirection(c, {0, 0, 0}, 5.0f, 5.0f, 5.0f, &pitch), 2.0f, 1e-3);
        EXPECT_NEAR(pitch, k.pitch, 1e-4);
    }
}

TEST_F(CollisionPassTest, WithoutAWorldNothingIsPushedOutOfIt)
{
    Vector3 result{7, 7, 7};
    EXPECT_EQ(PushCylinderOutOfWorld({1, 2, 3}, 5.0f, 5.0f, 5.0f, &result), 0);
    EXPECT_EQ(PushSphereOutOfWorld({1, 2, 3}, 5.0f, &result), 0);
    EXPECT_EQ(result.x, 7.0f);
}

}  // namespace
