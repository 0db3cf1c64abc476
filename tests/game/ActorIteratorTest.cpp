/*
 * Checks three actor iterators and PtrArrayRef, which reads words out of the elements of a pointer
 * array. Each iterator test spawns actors around the origin and then pulls results until null, so
 * the expected sequences also fix the order: actors come out in the order they were spawned. The
 * array test uses no fixture, as it works on local data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/PtrArray.h"
#include "entities/TestActors.h"
#include "game/EntityServices.h"

namespace {

class ActorIteratorTest : public ActorFixture {};

TEST_F(ActorIteratorTest, TheRadiusIncludesItsSurfaceAndOnlyActors)
{
    // Made before the actors, so it would come out first if the iterator did not skip entities
    // that are not actors.
    Make("probe", "notanactor");
    TestActor* inside = Spawn("inside", {3, 0, 0});
    // Exactly 5 away, equal to the radius, so the distance test has to be inclusive; the next
    // actor, at 5.01, is already out.
    TestActor* surface = Spawn("surface", {0, 0, -5});
    TestActor* outside = Spawn("outside", {0, 5.01f, 0});
    ASSERT_TRUE(inside && surface && outside);
    SphereIterator it({0, 0, 0}, 5.0f);
    EXPECT_EQ(it.NextActorInRadius(), inside);
    EXPECT_EQ(it.NextActorInRadius(), surface);
    EXPECT_EQ(it.NextActorInRadius(), nullptr);
}

TEST_F(ActorIteratorTest, CollidingActorsAreThoseTheViewerTouches)
{
    TestActor* viewer = Spawn("viewer", {0, 0, 0});
    // Distances 15 and 19 must touch and 25 must not, so with Spawn's default radius the limit
    // lies between 19 and 25.
    TestActor* touching = Spawn("touching", {15, 0, 0});
    TestActor* apart = Spawn("apart", {25, 0, 0});
    TestActor* ghost = Spawn("ghost", {5, 0, 0});
    TestActor* last = Spawn("last", {0, 0, -19});
    ASSERT_TRUE(viewer && touching && apart && ghost && last);
    // At distance 5 the ghost is the nearest of all, yet clearing this field keeps it out of the
    // results.
    ghost->mCollideActors = 0;
    CollidingActorIterator it(viewer);
    EXPECT_EQ(it.NextCollidingActor(), touching);
    EXPECT_EQ(it.NextCollidingActor(), last);
    EXPECT_EQ(it.NextCollidingActor(), nullptr);
}

TEST_F(ActorIteratorTest, AnActorInSightIsOneTheTraceDoesNotStopShortOf)
{
    TestActor* viewer = Spawn("viewer", {0, 0, 0}, 2.0f);
    TestActor* seen = Spawn("seen", {0, 0, 50}, 2.0f);
    // Stands on the line from the viewer to the hidden actor: the trace to x 60 ends at this one's
    // near side, about x 28.
    TestActor* screen = Spawn("screen", {30, 0, 0}, 2.0f);
    TestActor* hidden = Spawn("hidden", {60, 0, 0}, 2.0f);
    TestActor* invisible = Spawn("invisible", {0, 0, -40}, 2.0f);
    ASSERT_TRUE(viewer && seen && screen && hidden && invisible);
    invisible->mCollideActors = 0;  // a trace never hits it, so it is in sight
    std::vector<actor*> inSight;
    SightIterator it({0, 0, 0}, viewer, 0x100000);
    while (actor* a = it.NextActorInSight())
        inSight.push_back(a);
    EXPECT_EQ(inSight, (std::vector<actor*>{seen, screen, invisible}));

    // Without the entity bits nothing blocks the view.
    SightIterator open({0, 0, 0}, viewer, 0x10000);
    int count = 0;
    while (open.NextActorInSight())
        ++count;
    // The hidden actor now counts too, which makes four; the viewer is still left out.
    EXPECT_EQ(count, 4);
}

TEST(PtrArrayRefTest, WordsOfElementsInsideTheArrayOnly)
{
    struct Pair {
        uint32_t first;
        uint32_t second;
    };
    Pair a{11, 12}, b{21, 22};
    PtrArrayOf<Pair> array(4);
    array.Add(&a);
    // A null element keeps its place: index 1 reads as 0 and the second pair stays at index 2.
    array.Add(nullptr);
    array.Add(&b);
    PtrArrayRef ref(&array);
    struct {
        int index;
        // Index 3 is past the three added elements and reads 0, although the array was constructed
        // with 4. Negative indexes down to the smallest int do the same.
        uint32_t first, second;
    } cases[] = {{0, 11, 12}, {1, 0, 0}, {2, 21, 22}, {3, 0, 0}, {-1, 0, 0}, {INT32_MIN, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ref.GetFirstWord(c.index), c.first);
        EXPECT_EQ(ref.GetSecondWord(c.index), c.second);
    }
    EXPECT_EQ(PtrArrayRef(nullptr).GetFirstWord(0), 0u);
}

}  // namespace
