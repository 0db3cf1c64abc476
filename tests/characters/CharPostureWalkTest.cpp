// Characters of the demo's kinds walking in the real game on the demo office: the move records
// carry them along their heading at their gait's speed, backward and sideways too, the client copy
// follows, walls stop them, the idle's handler follows the end of a walk, and a walk to a path node passes
// under the hall's beam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/AnimChannel.h"
#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharHandlerTable.h"
#include "entities/MapLogicFixture.h"
#include "game/GameApp.h"
#include "game/tables/CharacterDataTables.h"

namespace {

// Frames short enough that no step is cut to half the bound radius.
constexpr float kFrame = 0.05f;

class CharPostureWalkTest : public MapLogicTest {
protected:
    // A suspect with the keys the map gives its characters, heading `heading` (radians).
    Char* Walker(const std::string& name, const char* origin, float heading, const char* kind = "BG1")
    {
        Char* c = Make<Char>(kind, {"TargetName=" + name, "Position=21", "Type=3", std::string("Origin=") + origin,
                                    "Mass=50", "BoundHeightA=16", "BoundHeightB=20", "BoundBoxHeight=30",
                                    "BoundRadius=18", "CollideWorld=1", "CollideActors=1",
                                    "RenderOffset=0 -35.5 0", "HeightOffGround=36", "Visible=1", "CharRadius=10"});
        if (!c)
            return nullptr;
        c->mCharHeading = heading;
        c->SetHeading(heading);
        // Settled on the floor, idle.
        Seconds(1.0f);
        return c;
    }
    // Holds the action word for the seconds, as the move goal or a player's input does each frame.
    void Walk(Char* c, uint32_t actions, float seconds)
    {
        for (int i = 0; i < int(seconds / kFrame + 0.5f); ++i) {
            c->mActions = static_cast<int32_t>(actions);
            TickAfter(50);
        }
    }
    static std::string Lower(const Char* c)
    {
        const AnimEntry* record = c->mBody.GetLower().GetCurrentRecord();
        return record ? record->name.Text() : "-";
    }
};

// A local direction (x right, z forward) turned by the heading as the body turns its motion.
Vector3 Turned(const Vector3& local, float heading)
{
    const float s = std::sin(heading), c = std::cos(heading);
    return {local.x * c + local.z * s, local.y, -local.x * s + local.z * c};
}

TEST_F(CharPostureWalkTest, MovesCarryTheCharacterItsWayAtItsGaitsSpeed)
{
    const struct {
        const char* name;
        uint32_t actions;
        const char* record;
        float speed;
        Vector3 way;  // in the body's frame
    } cases[] = {
        {"forward fast", 17, "Walk_F_Fast", 150, {0, 0, 1}},
        {"forward", 1, "Walk_F_Slow", 60, {0, 0, 1}},
        {"backward", 2, "Walk_B_Slow", 60, {0, 0, -1}},
        {"left", 4, "Walk_L_Slow", 60, {-1, 0, 0}},
        {"right fast", 24, "Walk_R_Fast", 150, {1, 0, 0}},
    };
    constexpr float kHeading = 0.4f;
    constexpr float kSeconds = 1.0f;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lobby's middle, room to go 150 units every way.
        Char* walker = Walker("walker" + std::to_string(n++), "192 36 160", kHeading);
        ASSERT_NE(walker, nullptr);
        const Vector3 start = walker->mPos.Get();
        Walk(walker, c.actions, kSeconds);
        EXPECT_EQ(Lower(walker), c.record);
        const Vector3 end = walker->mPos.Get();
        const Vector3 moved{end.x - start.x, end.y - start.y, end.z - start.z};
        const Vector3 expected = Turned(c.way, kHeading);
        const float along = moved.x * expected.x + moved.z * expected.z;
        const float across = moved.x * expected.z - moved.z * expected.x;
        EXPECT_NEAR(along, c.speed * kSeconds, c.speed * kFrame + 0.01f) << moved.x << " " << moved.z;
        EXPECT_NEAR(across, 0.0f, 1.0f) << moved.x << " " << moved.z;
        EXPECT_NEAR(moved.y, 0.0f, 0.5f);
        // The client's copy is where the server put it, a frame behind at most.
        const actor* copy = AsActor(ClientCopyOf(walker));
        ASSERT_NE(copy, nullptr);
        const Vector3 seen = copy->mPos.Get();
        EXPECT_LE(std::hypot(seen.x - end.x, seen.z - end.z), c.speed * kFrame + 0.5f);
        walker->mCollideActors = 0;
    }
}

TEST_F(CharPostureWalkTest, AWallStopsAWalk)
{
    // Facing the lobby's south wall (z 0) from 40 units away.
    Char* walker = Walker("walker", "192 36 40", 3.1415927f);
    ASSERT_NE(walker, nullptr);
    Walk(walker, 17, 1.0f);
    EXPECT_EQ(Lower(walker), "Walk_F_Fast");
    const Vector3 end = walker->mPos.Get();
    EXPECT_GT(end.z, 17.0f) << "the body stays out of the wall";
    EXPECT_LT(end.z, 20.0f) << "it walked up to it";
    EXPECT_NEAR(end.x, 192.0f, 1.0f);
}

TEST_F(CharPostureWalkTest, TheEndOfAWalkPostsTimerAndTheIdlePlays)
{
    Char* walker = Walker("walker", "192 36 160", 0.0f);
    ASSERT_NE(walker, nullptr);
    RecordEvents(walker);
    // One frame's word: the walk plays its cycle to the end.
    Walk(walker, 1, kFrame);
    EXPECT_EQ(Lower(walker), "Walk_F_Slow");
    Seconds(2.0f);
    // The idle's handler runs (an unseen body with nothing playing is left so).
    bool idled = false;
    for (const std::string& t : sTraces)
        idled = idled || t == "state=standing, event=stop, calling handler=PlayBase";
    EXPECT_TRUE(idled);
    const std::vector<std::string> events = PostedEvents();
    const auto timer = std::find(events.begin(), events.end(), "timer");
    ASSERT_NE(timer, events.end());
    EXPECT_NE(std::find(timer, events.end(), "stop"), events.end());
}

TEST_F(CharPostureWalkTest, AWalkEndsOnceTheMoveBitsStop)
{
    const struct {
        const char* name;
        const char* kind;
        int controlled;
        uint32_t after;  // the word each frame once the walking stops
    } cases[] = {
        {"a player's officer, the HUD sending stop", "TRV", 1, 1u << 18},
        {"a player's officer, nothing sent", "TRV", 1, 0},
        {"an unseen suspect, nothing sent", "BG1", 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Char* walker = Walker("stopper" + std::to_string(n++), "192 36 60", 0.0f, c.kind);
        ASSERT_NE(walker, nullptr);
        walker->mIsClientControlled = static_cast<uint8_t>(c.controlled);
        walker->mAimHeading = 0.0f;
        const Vector3 start = walker->mPos.Get();
        Walk(walker, 1, 1.0f);
        const Vector3 released = walker->mPos.Get();
        EXPECT_GT(std::hypot(released.x - start.x, released.z - start.z), 50.0f) << "it did not walk";
        // The walk's cycle may play out; well after it the body stands.
        Walk(walker, c.after, 2.0f);
        const Vector3 settled = walker->mPos.Get();
        Walk(walker, c.after, 1.0f);
        const Vector3 later = walker->mPos.Get();
        EXPECT_NE(Lower(walker), "Walk_F_Slow");
        EXPECT_LT(std::hypot(later.x - settled.x, later.z - settled.z), 0.01f) << "still walking";
        EXPECT_LT(std::hypot(settled.x - released.x, settled.z - released.z), 60.0f * 1.2f)
            << "walked on for more than the cycle";
        walker->mCollideActors = 0;
    }
}

TEST_F(CharPostureWalkTest, AWalkToTheHallsEastEndCrouchesUnderTheBeamAndAnswers)
{
    Char* walker = Walker("walker", "450 36 160", 0.0f);
    CommandRecorder* director = MakeRecorder("director");
    ASSERT_TRUE(walker && director);
    NotifyProperty notice(director, walker);
    ASSERT_EQ(walker->ExecuteCommandString("moveto hall_east", &notice), 1);
    bool crouchedUnderBeam = false;
    for (int i = 0; i < 400 && director->mNotices.empty(); ++i) {
        Tick();
        const float x = walker->mPos.Get().x;
        if (x > 795.0f && x < 821.0f && walker->mViewOffset.Get().y == walker->mCrouchOffset.Get())
            crouchedUnderBeam = true;
    }
    EXPECT_EQ(director->mNotices, std::vector<int>{0});
    EXPECT_TRUE(crouchedUnderBeam);
    const Vector3 end = walker->mPos.Get();
    EXPECT_NEAR(end.x, 1100.0f, 20.0f);
    EXPECT_NEAR(end.z, 160.0f, 20.0f);
}

}  // namespace

namespace {

TEST_F(CharPostureWalkTest, UnderTheBeamAStandUpIsRefusedUntilThereIsRoom)
{
    Char* c = Walker("crouched", "808 36 160", 0.0f);
    ASSERT_NE(c, nullptr);
    // The automatic check has crouched it under the beam.
    ASSERT_EQ(std::string(c->mStateMachine->GetStateName()), "crouching");
    c->mAutoCrouchFlags = 0;
    sTraces.clear();
    c->PostEventNamed("stand");
    EXPECT_EQ(std::string(c->mStateMachine->GetStateName()), "crouching");
    EXPECT_TRUE(Traced("Stand failed to queue, continuing in previous state"));
    EXPECT_EQ(c->mAutoCrouchFlags.Get() & 2, 2);
    // Out from under it the automatic check stands it up.
    c->SetPosition({700, 36, 160});
    Seconds(2.0f);
    EXPECT_EQ(std::string(c->mStateMachine->GetStateName()), "standing");
    EXPECT_FLOAT_EQ(c->mViewOffset.Get().y, 0.0f);
}

}  // namespace
