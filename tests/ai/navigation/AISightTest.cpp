/*
 * Traces sight lines and looks for doors in a compiled map of four rooms, with the real game
 * running. The map is started again for each test. Walls belong to the world, while the door
 * leaves and the crate are entities, which a geometry-only trace passes through. The tests walk
 * tables of world coordinates, converted by At, and for doors also check which entity the handle
 * resolves to.
 */
#include <string>

#include <gtest/gtest.h>

#include "ai/AI_Entity.h"
#include "ai/navigation/AIPoint.h"
#include "ai/navigation/AIPositionList.h"
#include "entities/Door.h"
#include "game/EntityServices.h"
#include "ai/navigation/AIWorldFixture.h"
#include "objects/EntityHandle.h"

namespace {

// Four rooms in a row along +x, 120 wide and deep 240, joined by doorways 64 wide at z 88..152:
// a hinged door between a and b, one with spawn flag 64 between b and c, a sliding door between
// c and d. A crate stands in b just before the doorway from a.
const char* const kRooms = R"(
cell a   0 0 0 120 120 240 floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b 128 0 0 248 120 240 floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell c 256 0 0 376 120 240 floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell d 384 0 0 504 120 240 floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
doorway bc b c 120 64 96
doorway cd c d 120 64 96
solid leaf_ab 122 0 88 126 96 152 texture=door_wood
solid leaf_bc 250 0 88 254 96 152 texture=door_wood
solid leaf_cd 378 0 88 382 96 152 texture=door_wood
solid crate 150 0 100 170 60 140 texture=door_wood
entity door
  TargetName hinged
  @solid leaf_ab
  Origin 124 0 88
  Origin2 124 0 152
  Origin3 124 96 88
  Thickness 4
  MaxAngle 90
  CloseSpeed 90
end
entity door
  TargetName ignored
  @solid leaf_bc
  Origin 252 0 88
  Origin2 252 0 152
  Origin3 252 96 88
  Thickness 4
  MaxAngle 90
  CloseSpeed 90
  spawnflags 64
end
entity slidingdoor
  TargetName sliding
  @solid leaf_cd
  Origin 380 0 88
  Origin2 380 0 152
  Thickness 4
  CloseSpeed 60
end
entity actor
  TargetName crate
  @solid crate
  BoundRadius 17
  BoundHeight 16
end
)";

// A point in AI units from world coordinates.
AIPoint At(float x, float y, float z)
{
    AIPoint p;
    p.FromWorld(x, y, z);
    return p;
}

class AISightTest : public AIWorldFixture {
protected:
    void SetUp() override
    {
        // StartMap works on the app, so the base set-up has to come first.
        AIWorldFixture::SetUp();
        StartMap(kRooms);
    }
    GameEntity* Door(const char* name) { return FindEntity("Door", name); }
};

// The doorway spans z 88 to 152, so z = 30 meets the wall and z = 120 the leaf. The crate ends at
// height 60, so a line at 30 hits it and one at 90 clears it. The geometry-only line through the
// door also crosses the crate at height 48, so it shows both entities being ignored.
TEST_F(AISightTest, LinesOfSightStopAtWallsAndOnlyWithEntitiesAtDoors)
{
    const struct {
        const char* what;
        AIPoint a;
        AIPoint b;
        int geometryOnly;
        bool clear;
    } cases[] = {
        {"across a room", At(20, 48, 20), At(100, 48, 220), 0, true},
        {"through a wall", At(60, 48, 30), At(190, 48, 30), 1, false},
        {"through the shut door, geometry only", At(60, 48, 120), At(190, 48, 120), 1, true},
        {"through the shut door, with entities", At(60, 48, 120), At(190, 48, 120), 0, false},
        {"into the crate", At(140, 30, 120), At(180, 30, 120), 0, false},
        {"over the crate", At(140, 90, 120), At(180, 90, 120), 0, true},
        {"one point", At(60, 48, 60), At(60, 48, 60), 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AI_Entity::LineOfSight(c.a, c.b, c.geometryOnly), c.clear) << c.what;
        // The ends go in reversed, and the answer has to stay the same.
        EXPECT_EQ(AIPoint::LineOfSightSwapped(c.b, c.a, c.geometryOnly), c.clear) << c.what;
    }
}

// A door behind another obstacle is not found: at height 30 the crate (x 150 to 170) hides the
// leaf (x 122 to 126) from room b but not from room a. The push of 5 moves the end from 119 to
// 124, inside the leaf.
TEST_F(AISightTest, DoorsBetweenPointsOfEveryDoorClassButTheIgnoredOnes)
{
    const struct {
        const char* what;
        AIPoint a;
        AIPoint b;
        int extend;
        const char* door;  // null: none found
    } cases[] = {
        {"the hinged door", At(60, 48, 120), At(190, 48, 120), 0, "hinged"},
        {"the sliding door", At(330, 48, 120), At(440, 48, 120), 0, "sliding"},
        {"a door with spawn flag 64", At(200, 48, 120), At(300, 48, 120), 0, nullptr},
        {"the crate before the door", At(190, 30, 120), At(60, 30, 120), 0, nullptr},
        {"the door before the crate", At(60, 30, 120), At(190, 30, 120), 0, "hinged"},
        {"a wall, no door", At(60, 48, 30), At(190, 48, 30), 0, nullptr},
        {"short of the leaf", At(100, 48, 120), At(119, 48, 120), 0, nullptr},
        {"short of the leaf, pushed 5 further", At(100, 48, 120), At(119, 48, 120), 1, "hinged"},
    };
    for (const auto& c : cases) {
        EntityHandle handle;
        // Preloaded so that a hit has to overwrite it and a miss has to leave it resolving to
        // null.
        handle.Set(7, 7);
        EXPECT_EQ(AIPoint::FindDoorBetween(c.a, c.b, &handle, c.extend), c.door != nullptr) << c.what;
        EXPECT_EQ(handle.ResolveServer(), c.door ? Door(c.door) : nullptr) << c.what;
    }
}

// The leaf starts at x = 122, so 116 is 6 away and 113 is 9: the small radius reaches it only from
// the first, the larger one from both. The flagged door is also just 6 from x = 244, so distance
// is not why it is missed.
TEST_F(AISightTest, DoorsAroundAPointOnTheEightChords)
{
    const struct {
        const char* what;
        AIPoint p;
        int radius;
        bool found;
    } cases[] = {
        {"beside the leaf", At(116, 48, 120), AIPoint::kDoorChordRadius, true},
        {"beside the leaf, the small chords", At(116, 48, 120), AIPoint::kDoorChordRadiusSmall, true},
        {"9 from the leaf, the small chords fall short", At(113, 48, 120),
         AIPoint::kDoorChordRadiusSmall, false},
        {"9 from the leaf", At(113, 48, 120), AIPoint::kDoorChordRadius, true},
        {"in the middle of a room", At(60, 48, 120), AIPoint::kDoorChordRadius, false},
        {"beside the ignored door", At(244, 48, 120), AIPoint::kDoorChordRadius, false},
    };
    for (const auto& c : cases) {
        EntityHandle handle;
        EXPECT_EQ(AIPoint::FindDoorAround(c.p, &handle, c.radius), c.found) << c.what;
        EXPECT_EQ(handle.ResolveServer(), c.found ? Door("hinged") : nullptr) << c.what;
    }
}

// Equal scores and ratings keep insertion order, so the results are indexes into `entries`. From
// (60, 120) to (140, 220) in x and z, the line reaches the wall at x = 120 with z = 195, past the
// doorway's end at 152.
TEST_F(AISightTest, VisibleNearAnswersTheFirstEntryWithAClearTrace)
{
    AIPositionList list(20);
    const AIPoint entries[] = {At(190, 30, 120), At(140, 48, 220), At(80, 48, 110)};
    for (const AIPoint& e : entries) {
        AIPositionCandidate c;
        c.Set(e, AIPoint(), 0.0, 0, 0);
        list.Insert(c);
    }
    // From before the crate: the first entry is in range but behind it, the second is clear.
    EXPECT_EQ(list.FindVisibleNear(At(140, 30, 120), 100), 1);
    // From room a: the first is behind the door, the second behind the wall, the third clear.
    EXPECT_EQ(list.FindVisibleNear(At(60, 48, 120), 100), 2);
}

}  // namespace
