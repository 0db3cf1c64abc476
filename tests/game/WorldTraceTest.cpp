/*
 * Checks what a trace through the world reports and which actors it tests on the way. Actors with
 * scripted bounds and hits show the order and the limit of the entity pass through their
 * preciseTests counters, and spheres at known places give distances that can be worked out by
 * hand. Seeded crowds then compare the trace with a plain search over all the actors. Slot order
 * matters to the candidate limit, so tests with several cases build a new Server for each case
 * where old actors would get in the way. Reported distances are squared. The last test needs a
 * running app, because the trace counters and the console belong to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/MathUtils.h"
#include "entities/TestActors.h"
#include "game/DebugTrace.h"
#include "game/WorldTrace.h"

namespace {

class WorldTraceTest : public ActorFixture {};

// The segment is 10 units long, so a scripted hit at 0.15 lies 1.5 units from the start and is
// reported as 2.25.
const Vector3 kStart{0.0f, 0.0f, 0.0f};
const Vector3 kEnd{10.0f, 0.0f, 0.0f};
constexpr uint32_t kEntityMask = 0x100000;

// One actor of a case: its bounding interval along the 10-unit segment and its precise hit
// parameter (below 0: the precise test misses).
struct Scripted {
    const char* name;
    float entry;
    float exit;
    float hit;
};

struct EntityPassCase {
    const char* what;
    std::vector<Scripted> actors;
    const char* expectedHit;  // null: no hit
    float expectedDistance;
    // One count per actor, in the order of actors. The check indexes both lists together, so they
    // must have the same length.
    std::vector<int> expectedPreciseTests;
};

TEST_F(WorldTraceTest, TheEntityPassTestsCandidatesNearestFirstAndStopsBehindTheBestHit)
{
    // An actor is worth testing only if its bound begins before the best hit so far. In the first
    // case a hits at 0.15 and b begins at 0.5, so b is left alone. In the overlapping case a is
    // tested first and hits at 0.7, but b begins at 0.3, so it is tested too and wins at 0.4, a
    // squared distance of 16.
    const EntityPassCase cases[] = {
        {"nearest bound first; the farther one is never tested",
         {{"a", 0.1f, 0.2f, 0.15f}, {"b", 0.5f, 0.6f, 0.55f}}, "a", 1.5f * 1.5f, {1, 0}},
        {"slot order does not matter",
         {{"b", 0.5f, 0.6f, 0.55f}, {"a", 0.1f, 0.2f, 0.15f}}, "a", 1.5f * 1.5f, {0, 1}},
        {"overlapping bounds: both tested, the nearer hit wins",
         {{"a", 0.2f, 0.8f, 0.7f}, {"b", 0.3f, 0.5f, 0.4f}}, "b", 4.0f * 4.0f, {1, 1}},
        {"a far hit does not hide a nearer one behind a missed candidate",
         {{"a", 0.0f, 1.0f, 0.9f}, {"b", 0.1f, 0.2f, -1.0f}, {"c", 0.3f, 0.4f, 0.35f}}, "c",
         3.5f * 3.5f, {1, 1, 1}},
        {"every precise test misses", {{"a", 0.1f, 0.9f, -1.0f}, {"b", 0.2f, 0.3f, -1.0f}}, nullptr,
         kTraceNoHit, {1, 1}},
        {"no bounding hit at all", {}, nullptr, kTraceNoHit, {}},
    };
    for (const EntityPassCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty server puts the case's actors in the first slots and leaves none from the case
        // before.
        server = std::make_unique<Server>();
        std::vector<TestActor*> actors;
        for (const Scripted& s : c.actors) {
            // All stand at the same place away from the segment, so the scripted values decide the
            // outcome and not the position.
            TestActor* a = Spawn(s.name, {50.0f, 50.0f, 50.0f});
            ASSERT_NE(a, nullptr);
            a->scriptedEntry = s.entry;
            a->scriptedExit = s.exit;
            a->scriptedHit = s.hit;
            actors.push_back(a);
        }
        const TraceResult r = WorldTrace(kStart, kEnd, nullptr, kEntityMask, 0);
        EXPECT_FLOAT_EQ(r.mDistance, c.expectedDistance);
        if (c.expectedHit) {
            ASSERT_NE(r.mHitEntity, nullptr);
            EXPECT_STREQ(r.mHitEntity->GetName(), c.expectedHit);
        } else {
            EXPECT_EQ(r.mHitEntity, nullptr);
            EXPECT_EQ(r.mInside, 0);
        }
        for (size_t i = 0; i < actors.size(); ++i)
            EXPECT_EQ(actors[i]->preciseTests, c.expectedPreciseTests[i]) << actors[i]->GetName();
    }
}

TEST_F(WorldTraceTest, TheMaskSelectsTheWorldTheEntitiesOrBoth)
{
    TestActor* a = Spawn("a", {5.0f, 0.0f, 0.0f}, 1.0f);
    ASSERT_NE(a, nullptr);
    // Any one of the bits 0x100000, 0x200000, 0x400000 and 0x800000 is enough to bring the actors
    // in. 0x10000 does not do so, even with the whole low byte set, and an empty mask finds
    // nothing.
    struct {
        uint32_t mask;
        bool hitsActor;
    } cases[] = {{0x10000 | 0xFF, false}, {0x100000, true}, {0x200000, true}, {0x800000, true},
                 {0x10000 | 0x400000, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // The same actor serves all the cases, so its count has to start again for each.
        a->preciseTests = 0;
        const TraceResult r = WorldTrace(kStart, kEnd, nullptr, c.mask, 0);
        EXPECT_EQ(r.mHitEntity, c.hitsActor ? a : nullptr);
        EXPECT_EQ(a->preciseTests, c.hitsActor ? 1 : 0);
        if (c.hitsActor) {
            EXPECT_FLOAT_EQ(r.mDistance, 16.0f);  // the sphere is entered at x = 4
            EXPECT_FLOAT_EQ(r.mPoint.x, 4.0f);
        } else {
            EXPECT_EQ(r.mDistance, kTraceNoHit);
        }
    }
}

TEST_F(WorldTraceTest, TheIgnoredEntityIsNeverReportedEvenWhenNearest)
{
    TestActor* nearest = Spawn("near", {3.0f, 0.0f, 0.0f}, 1.0f);
    TestActor* farther = Spawn("far", {7.0f, 0.0f, 0.0f}, 1.0f);
    ASSERT_TRUE(nearest && farther);
    EXPECT_EQ(WorldTrace(kStart, kEnd, nullptr, kEntityMask, 0).mHitEntity, nearest);
    // The ignored actor is dropped before its precise test, not after it, and the search goes on
    // to the next one. Its count therefore stays at 1 from the trace above.
    const TraceResult r = WorldTrace(kStart, kEnd, nearest, kEntityMask, 0);
    EXPECT_EQ(r.mHitEntity, farther);
    EXPECT_EQ(nearest->preciseTests, 1);  // only by the first trace
    EXPECT_EQ(WorldTrace(kStart, kEnd, farther, kEntityMask, 0).mHitEntity, nearest);
}

TEST_F(WorldTraceTest, ActorsThatDoNotCollideAndActorsOffTheSegmentAreNotCandidates)
{
    // One actor is 5 units to the side with a radius of 1, the other lies right on the segment but
    // has its collision switched off. Neither may reach the precise test.
    TestActor* off = Spawn("off", {5.0f, 5.0f, 0.0f}, 1.0f);
    TestActor* ghost = Spawn("ghost", {5.0f, 0.0f, 0.0f}, 1.0f);
    ASSERT_TRUE(off && ghost);
    ghost->mCollideActors = 0;
    const TraceResult r = WorldTrace(kStart, kEnd, nullptr, kEntityMask, 0);
    EXPECT_EQ(r.mDistance, kTraceNoHit);
    EXPECT_EQ(off->preciseTests + ghost->preciseTests, 0);
}

TEST_F(WorldTraceTest, OnlyTheFirstFiftyBoundingHitsInSlotOrderAreCandidates)
{
    std::vector<TestActor*> actors;
    for (int i = 0; i < kMaxTraceCandidates + 5; ++i) {
        TestActor* a = Spawn(("a" + std::to_string(i)).c_str(), {50.0f, 50.0f, 50.0f});
        ASSERT_NE(a, nullptr);
        // Later slots are nearer; the nearest lie beyond the candidate limit.
        a->scriptedEntry = a->scriptedHit = 0.9f - 0.01f * float(i);
        a->scriptedExit = 1.0f;
        actors.push_back(a);
    }
    const TraceResult r = WorldTrace(kStart, kEnd, nullptr, kEntityMask, 0);
    EXPECT_EQ(r.mHitEntity, actors[kMaxTraceCandidates - 1]);
    for (int i = kMaxTraceCandidates; i < int(actors.size()); ++i)
        EXPECT_EQ(actors[i]->preciseTests, 0);
}

// The entity pass after a nearer hit (a wall at x = 500 along a segment to x = 1000): actors
// behind it are never tested, yet still take places under the candidate limit and in the sort.
TEST_F(WorldTraceTest, ActorsBehindTheBestHitStillCountTowardsTheCandidates)
{
    struct Row {
        int count;
        float x;       // the first actor's place along the segment
        float step;    // from one to the next
        float radius;
    };
    struct BehindCase {
        const char* what;
        std::vector<Row> rows;  // spawned in this order
        // -2 marks the case of equal entries, where no particular slot is expected.
        int expectedHit;        // the slot reported, -1: the wall
    };
    // In the first case slots 30 to 34 stand at 300, 260, 220, 180 and 140, so slot 34 is the
    // nearest. With 49 actors behind the wall, slot 49 at x = 300 takes the last place, and the
    // nearer slots 50 to 53 are not considered at all.
    const BehindCase cases[] = {
        {"nearer actors than the wall: the nearest", {{30, 600.0f, 10.0f, 4.0f}, {5, 300.0f, -40.0f, 4.0f}}, 34},
        {"fifty behind the wall fill the candidates before the nearer ones",
         {{kMaxTraceCandidates, 600.0f, 5.0f, 4.0f}, {5, 300.0f, -40.0f, 4.0f}}, -1},
        {"nearer ones first keep their places before fifty behind the wall",
         {{5, 300.0f, -40.0f, 4.0f}, {kMaxTraceCandidates, 600.0f, 5.0f, 4.0f}}, 4},
        {"the last place goes to the first nearer one",
         {{kMaxTraceCandidates - 1, 600.0f, 5.0f, 4.0f}, {5, 300.0f, -40.0f, 4.0f}}, 49},
        // Equal entries: the start lies inside every sphere before the wall, each hit at the start.
        {"equal entries among many behind the wall",
         {{3, 700.0f, 10.0f, 4.0f}, {4, 0.0f, 0.0f, 20.0f}, {9, 600.0f, 20.0f, 4.0f}, {4, 0.0f, 0.0f, 30.0f},
          {6, 800.0f, 10.0f, 4.0f}},
         -2},
    };
    const Vector3 end{1000.0f, 0.0f, 0.0f};
    for (const BehindCase& c : cases) {
        SCOPED_TRACE(c.what);
        server = std::make_unique<Server>();
        std::vector<TestActor*> actors;
        for (const Row& row : c.rows)
            for (int i = 0; i < row.count; ++i)
                actors.push_back(Spawn(("a" + std::to_string(actors.size())).c_str(),
                                       {row.x + row.step * float(i), 0.0f, 0.0f}, row.radius));
        // Calls the entity pass directly with a distance already filled in, so no wall has to
        // exist in the world. The value is squared, as the pass expects.
        const auto trace = [&](float wall) {
            TraceResult r;
            r.Clear();
            r.mDistance = wall * wall;
            TraceEntities(server->mActors, kStart, end, nullptr, 0, kEntityMask, r, 0);
            return r;
        };
        const TraceResult walled = trace(500.0f);
        for (const TestActor* a : actors) {
            // True when the whole sphere lies past the wall: at x = 600 with radius 4 it begins at
            // 596.
            if (a->mPos.Get().x > 500.0f + a->mBoundRadius.Get()) {
                EXPECT_EQ(a->preciseTests, 0) << a->GetName();
            }
        }
        // A wall at 10000 lies beyond the segment's end and so hides nothing. This trace has to
        // follow the counts checked above, because it may raise them.
        const TraceResult open = trace(1e4f);
        // Comes before the test for negative values, which would take -2 for the wall.
        if (c.expectedHit == -2) {
            // Whichever the sort puts first, the wall changes nothing.
            ASSERT_NE(open.mHitEntity, nullptr);
            EXPECT_EQ(walled.mHitEntity, open.mHitEntity);
            EXPECT_EQ(walled.mDistance, 0.0f);
        } else if (c.expectedHit < 0) {
            EXPECT_EQ(walled.mHitEntity, nullptr);
            EXPECT_EQ(walled.mDistance, 500.0f * 500.0f);
        } else {
            EXPECT_EQ(walled.mHitEntity, actors[size_t(c.expectedHit)]);
            EXPECT_EQ(walled.mDistance, open.mDistance);
        }
    }
}

// Between two traces an actor moves onto the segment and off it again by one way of storing its
// position: each trace meets it only where it stands.
TEST_F(WorldTraceTest, ATraceMeetsAnActorWhereItsPositionWasLastStored)
{
    struct MoveCase {
        const char* what;
        void (*move)(TestActor* a, const Vector3& to);
    };
    const MoveCase cases[] = {
        {"SetPosition", [](TestActor* a, const Vector3& to) { a->SetPosition(to); }},
        {"assignment", [](TestActor* a, const Vector3& to) { a->mPos = to; }},
        {"three components", [](TestActor* a, const Vector3& to) { a->mPos.Set(to.x, to.y, to.z); }},
        {"stepping toward", [](TestActor* a, const Vector3& to) {
             // The step of 1000 on each axis is longer than the 400 units to cover, so a single
             // call arrives exactly at the target.
             a->mPos.AddToward(Vector3{1000.0f, 1000.0f, 1000.0f}, to);
         }},
        {"from text", [](TestActor* a, const Vector3& to) {
             char text[64];
             // The coordinates are small whole numbers, so %g writes them without loss and the
             // text leads to the same place as the other ways.
             std::snprintf(text, sizeof text, "%g %g %g", to.x, to.y, to.z);
             a->mPos.FromString(text);
         }},
    };
    const Vector3 onSegment{5.0f, 0.0f, 0.0f};
    const Vector3 away{5.0f, 0.0f, 400.0f};
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        server = std::make_unique<Server>();
        // Others spread the grid wide, so that the mover's old and new places lie in other cells.
        for (int i = 0; i < 8; ++i)
            Spawn(("far" + std::to_string(i)).c_str(), {-300.0f + 80.0f * float(i), 0.0f, -300.0f}, 1.0f);
        TestActor* mover = Spawn("mover", away, 1.0f);
        ASSERT_NE(mover, nullptr);
        // Tracing before the move gives the trace a chance to keep the old place. If a way of
        // storing the position failed to make that out of date, the next trace would miss the
        // mover.
        EXPECT_EQ(WorldTrace(kStart, kEnd, nullptr, kEntityMask, 0).mHitEntity, nullptr);
        c.move(mover, onSegment);
        const TraceResult hit = WorldTrace(kStart, kEnd, nullptr, kEntityMask, 0);
        EXPECT_EQ(hit.mHitEntity, mover);
        // The sphere of radius 1 around x = 5 is entered at x = 4.
        EXPECT_FLOAT_EQ(hit.mDistance, 4.0f * 4.0f);
        c.move(mover, away);
        EXPECT_EQ(WorldTrace(kStart, kEnd, nullptr, kEntityMask, 0).mHitEntity, nullptr);
        // An actor spawned after earlier traces must be found as well. The mover is away again by
        // now, so nothing else can be hit.
        Spawn("late", onSegment, 2.0f);
        EXPECT_STREQ(WorldTrace(kStart, kEnd, nullptr, kEntityMask, 0).mHitEntity->GetName(), "late");
    }
}

// Seeded crowds spread over a wide floor, random segments of every kind (long, short, upright,
// along an axis, of no length), and actors moving between the traces: each trace reports what the
// nearest precise test of all the actors reports.
TEST_F(WorldTraceTest, RandomTracesReportTheNearestOfAllActorsWhileActorsMove)
{
    struct CrowdCase {
        uint32_t seed;
        int actors;
        float spread;
        float radius;
    };
    // The search below weighs all the actors, while WorldTrace stops collecting at its candidate
    // limit. A new case must not put more bounds than that on one segment, or the two may rightly
    // disagree.
    const CrowdCase cases[] = {
        {1, 30, 500.0f, 16.0f}, {2, 120, 2000.0f, 8.0f}, {3, 70, 60.0f, 4.0f}, {4, 40, 20000.0f, 300.0f},
    };
    for (const CrowdCase& c : cases) {
        SCOPED_TRACE(c.seed);
        server = std::make_unique<Server>();
        SeedRandom(c.seed);
        std::vector<TestActor*> actors;
        const auto place = [&] {
            // Braces evaluate left to right, so a seed gives the same coordinates whichever
            // compiler is used.
            return Vector3{RandomFloat(-c.spread, c.spread), RandomFloat(-40.0f, 40.0f), RandomFloat(-c.spread, c.spread)};
        };
        for (int i = 0; i < c.actors; ++i)
            actors.push_back(Spawn(("a" + std::to_string(i)).c_str(), place(), c.radius));
        for (int round = 0; round < 400; ++round) {
            Vector3 start = place();
            Vector3 end = place();
            switch (round % 5) {
            case 1: end = Vector3{start.x, start.y - 200.0f, start.z}; break;
            case 2: end = Vector3{start.x + RandomFloat(-3.0f, 3.0f), start.y, start.z}; break;
            case 3: end = start; break;
            case 4: end = Vector3{start.x, start.y, end.z}; break;
            default: break;
            }
            // Each actor's own answer; among equally near ones any may be reported.
            float nearest = kTraceNoHit;
            std::vector<GameEntity*> nearestOnes;
            for (TestActor* a : actors) {
                TraceResult own;
                a->TraceRay(start, end, kEntityMask, own, 0);
                // A strictly nearer hit throws out the earlier ones and an equal one joins them:
                // squared distances 9, 4 and 4 leave the last two. A miss has the distance
                // kTraceNoHit, which can equal nearest, so the check for an entity keeps it out of
                // the list.
                if (own.mDistance < nearest)
                    nearestOnes.clear();
                if (own.mDistance <= nearest && own.mHitEntity) {
                    nearest = own.mDistance;
                    nearestOnes.push_back(a);
                }
            }
            const TraceResult r = WorldTrace(start, end, nullptr, kEntityMask, 0);
            // Compared exactly, since the reported distance should come from the same precise test
            // that the actor ran above.
            ASSERT_EQ(r.mDistance, nearest) << "round " << round;
            if (nearestOnes.empty())
                ASSERT_EQ(r.mHitEntity, nullptr) << "round " << round;
            else
                ASSERT_NE(std::find(nearestOnes.begin(), nearestOnes.end(), r.mHitEntity), nearestOnes.end())
                    << "round " << round;
            TestActor* moved = actors[size_t(RandomInt(0, c.actors - 1))];
            // The move comes after the trace, so the next round has to notice it. Both ways of
            // moving take turns, since each has to be noticed.
            if (round % 3 == 0)
                moved->SetPosition(place());
            else
                moved->mPos = place();
        }
    }
}

TEST_F(WorldTraceTest, WithoutAServerOnlyTheWorldIsAsked)
{
    Spawn("a", {5.0f, 0.0f, 0.0f}, 1.0f);
    // The mask asks for the world and for actors, along a segment that would enter this one.
    // Without a server the actors must be passed over, leaving a plain miss.
    server.reset();
    const TraceResult r = WorldTrace(kStart, kEnd, nullptr, 0xF10000, 0);
    EXPECT_EQ(r.mDistance, kTraceNoHit);
    EXPECT_EQ(r.mHitEntity, nullptr);
    EXPECT_EQ(r.mSurfaceFlags, 0);
    EXPECT_EQ(r.mSkinValue, 0);
}

// Point and normal survive from the previous use, so after a Clear they mean nothing until the
// distance or the entity shows a new hit.
TEST(TraceResultTest, ClearKeepsPointAndNormal)
{
    TraceResult r;
    r.mPoint = {1, 2, 3};
    r.mNormal = {0, 1, 0};
    r.mInside = 1;
    r.mDistance = 4.0f;
    r.mSurfaceFlags = 0x3000;
    r.mMaterial = 3;
    // Any pointer other than null will do, as it is compared and never followed.
    r.mHitEntity = reinterpret_cast<GameEntity*>(&r);
    r.mSkinValue = 7;
    r.Clear();
    EXPECT_EQ(r.mDistance, kTraceNoHit);
    // All four were set above zero, so a single one left uncleared would make the sum positive.
    EXPECT_EQ(r.mInside + r.mSurfaceFlags + r.mMaterial + r.mSkinValue, 0);
    EXPECT_EQ(r.mHitEntity, nullptr);
    EXPECT_EQ(r.mPoint.y, 2.0f);
    EXPECT_EQ(r.mNormal.y, 1.0f);
}

}  // namespace

#include "game/GameAppFixture.h"

namespace {

class WorldTraceCounting : public GameAppFixture {};

TEST_F(WorldTraceCounting, TracesAreCountedByKindAndTestTraceRunsHalfAMillion)
{
    // A reference, so the checks below read the counters as they stand after the traces.
    const auto& stats = app->mTraceStats;
    WorldTrace(kStart, kEnd, nullptr, 0x10000, 0);
    WorldTrace(kStart, kEnd, nullptr, 0x10000, 0);
    // Must leave the counters alone: the total for TraceRay stays at 2, and the client's trace
    // goes to a counter of its own.
    WorldTraceNoCount(kStart, kEnd, nullptr, 0x10000, 0);
    ClientWorldTrace(kStart, kEnd, nullptr, 0x100000, 0);
    EXPECT_EQ(stats[GameApp::kTraceStat_TraceRay].total, 2u);
    EXPECT_EQ(stats[GameApp::kTraceStat_TraceRay].peak, 2u);
    EXPECT_EQ(stats[GameApp::kTraceStat_ClientTraceRay].total, 1u);

    // Static so that the lambda can reach it without a capture, and cleared because it would
    // outlast a repeat of the test.
    static std::vector<std::string> traced;
    traced.clear();
    const DebugTraceHook previous = SetDebugTraceHook([](const char* text) { traced.emplace_back(text); });
    const int lines = app->mConsole->GetLineCount();
    platform.clock.tickStep = 0;
    app->mConsole->Execute("testtrace");
    // Put back before the checks, since a failing ASSERT returns at once and would leave this hook
    // installed for later tests.
    SetDebugTraceHook(previous);
    // The two counted traces from above plus the command's 500000.
    EXPECT_EQ(stats[GameApp::kTraceStat_TraceRay].total, 500002u);
    // The report goes to the trace only; the clock stood still, so there is no rate.
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], "500000 rays traced in 0 ms (0.000000 ms/ray)");
    EXPECT_EQ(app->mConsole->GetLineCount(), lines);
}

}  // namespace
