// The move goal on a real character of the demo game, with a stand-in body: each frame the body
// walks the way the goal's action bits say (the animation-driven motion is the body's own work)
// and the goal steers again. A recorder keeps the codes of the notices.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharMoveGoal.h"
#include "engine/MathUtils.h"
#include "game/GameApp.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

// The fixture calls Set on the walker's move goal, and Frame then closes the loop: it reads the
// action word the goal wrote, moves the body by it, clears it, ticks the server and updates the
// goal. Each update therefore steers from the position that the previous word produced. The tables
// share one walker and one recorder, so the loops put back whatever the last row changed before
// they call Set. Notices are compared only after a further server tick, because the recorder gets
// them through the server.
constexpr float kDegree = 0.017453292f;
// The same 40 ms step in the two units Frame needs, milliseconds for the server tick and seconds
// for the goal's update. Change them together, or the clock and the goal drift apart.
constexpr uint32_t kFrameMs = 40;
constexpr float kFrame = 0.04f;
// A cap of 4 seconds for a goal that does not stop. The longest walk in the table takes 25 frames
// (200 units at 8 a frame, or 100 at 4), while the refusal rows run all 100 frames to show that no
// stop comes.
constexpr int kMaxFrames = 100;

// The point at `distance` from `from` along heading `degrees` (heading 0 is +z, 90 is +x).
Vector3 Along(const Vector3& from, float degrees, float distance)
{
    // Height is kept. From the start, heading 90 and distance 200 add 200 to x and leave z as it
    // was, up to rounding.
    return {from.x + distance * std::sin(degrees * kDegree), from.y, from.z + distance * std::cos(degrees * kDegree)};
}

// How far the heading (radians) lies from `degrees`, in degrees.
float AngleOff(float radians, float degrees)
{
    // The remainder lies between -180 and 180, so headings on both sides of the wrap compare well:
    // 359.9 against 0 gives 0.1, not 359.9.
    return std::fabs(std::remainder(radians / kDegree - degrees, 360.0f));
}

class CharMoveGoalTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        mWalker = Make<Char>("BG1", {"TargetName=walker", "Position=20", "Type=3", "Origin=100 36 100",
                                     "CollideWorld=0", "CollideActors=0", "MoveAxes=0 0 0"});
        mBoss = MakeRecorder("boss");
        ASSERT_NE(mWalker, nullptr);
        ASSERT_NE(mBoss, nullptr);
        // Read back from the entity, so that the targets are measured from where the walker really
        // stands.
        mStart = mWalker->mPos.Get();
        mWalker->mActions = 0;
        // The walker's own server frame stops at its dead-body step, so that the stand-in body
        // and the goal's frame below are all that move it.
        mWalker->mHealth = 0;
        mWalker->mDeadTime = -1000.0f;
    }

    CharMoveGoal& Goal() { return mWalker->mMoveGoal; }

    // A notice from the walker to the recorder.
    NotifyProperty Notice() const { return NotifyProperty(mBoss, mWalker); }

    // The stand-in body takes the action word: bits 0 to 3 walk (100 units a second, twice that
    // with bit 4, 750 with bits 4 and 5) the way the body's heading and the move bit give, the
    // body turns to mCharHeading at once, and the word is consumed. Then a server tick, and the
    // goal's frame.
    uint32_t Frame()
    {
        // Read before anything else: this is the word left by Set or by the previous update, and
        // it is cleared below.
        const uint32_t word = static_cast<uint32_t>(mWalker->mActions.Get());
        if (word & 0xF) {
            float way = mWalker->mCharHeading;
            // One direction applies, backward before left before right, with forward as the
            // default; diagonals are not modelled. For word 0x14 and heading 90, the left bit
            // gives way 0: the body faces +x and walks along +z.
            if (word & Char::kAction_Backward)
                way += kAnglePi;
            else if (word & Char::kAction_Left)
                way -= 0.5f * kAnglePi;
            else if (word & Char::kAction_Right)
                way += 0.5f * kAnglePi;
            float speed = 100.0f;
            // Tested before the single fast bit, because 0x30 contains that bit too. The steps are
            // then 30 units a frame for both bits, 8 for the fast bit alone and 4 for neither.
            if ((word & 0x30) == 0x30)
                speed = 750.0f;
            else if (word & Char::kAction_Fast)
                speed = 200.0f;
            const Vector3& p = mWalker->mPos.Get();
            mWalker->SetPosition(Along(p, way / kDegree, speed * kFrame));
        }
        mWalker->mAngle = mWalker->mCharHeading.Get();
        // Cleared before the goal's update, so the returned word holds only what was written
        // during this frame, and a stop seen by the caller belongs to this frame.
        mWalker->mActions = 0;
        TickAfter(kFrameMs);
        Goal().Update(kFrame);
        return static_cast<uint32_t>(mWalker->mActions.Get());
    }

    Char* mWalker = nullptr;
    CommandRecorder* mBoss = nullptr;
    Vector3 mStart;
};

TEST_F(CharMoveGoalTest, WalksArrivesAnswersOnceAndStopsAfterItsWait)
{
    constexpr uint32_t kStand = Char::kAction_Stand;
    constexpr uint32_t kCrouch = Char::kAction_Crouch;
    constexpr uint32_t kNoLean = Char::kAction_NoLean;
    // Item 0 is empty hands and item 1 is a weapon with an aim animation. State 0 accepts a goal;
    // 2, 3 and 5 are the secured, downed and hiding codes that refuse one. Refusing rows expect -1
    // both as Set's result and in the notice.
    const struct {
        const char* name;
        float wayDegrees, distance;
        int speed, posture;
        bool facing;
        float facingDegrees;
        int aimWhileMoving, lean;
        uint8_t state;
        int item;
        int result;
        uint32_t firstWord;    // the action word that Set's first steer writes
        float firstHeading;    // mCharHeading after it, degrees
        std::vector<int> notices;
        float stopWait;        // from the first frame the goal waits; below 0: never stops
    } cases[] = {
        {"a target within 6 units arrives in the first frame", 0, 4, 0, 0, false, 0, 0, 0, 0, 0, 0,
         kStand | kNoLean, 90, {0}, 0.125f},
        {"a passed target counts as reached", 0, 40, 2, 0, false, 0, 0, 0, 0, 0, 0,
         kStand | kNoLean | 0x31, 0, {0}, 0.125f},
        {"a facing 90 degrees right of the way walks sideways, body turned +90", 0, 200, 1, 0, true, 90, 1, 0, 0,
         1, 0, kStand | kNoLean | 0x14, 90, {0}, 0.125f},
        {"empty hands have no aim animation: forward, however the facing lies", 0, 200, 1, 0, true, 90, 1, 0, 0,
         0, 0, kStand | kNoLean | 0x11, 0, {0}, 0.125f},
        {"crouched, leaning right, the lean change long done on arrival", 180, 100, 0, 1, false, 0, 0, 2, 0, 0,
         0, kCrouch | Char::kAction_LeanRight | 0x1, 180, {0}, 0.125f},
        {"a lean change waits up to 0.5 s after Set", 0, 3, 0, 0, false, 0, 0, 1, 0, 0, 0,
         kStand | Char::kAction_LeanLeft, 90, {0}, 0.5f},
        {"already there: the body turns past the twist limit and waits 0.25 s once it faces", 0, 2, 0, 0, true,
         180, 1, 0, 0, 1, 0, kStand | kNoLean, 180, {0}, 0.25f},
        {"already there with empty hands: the body turns to the aim at once", 0, 2, 0, 0, true, 180, 1, 0, 0, 0,
         0, kStand | kNoLean, 180, {0}, 0.125f},
        {"a downed character refuses", 0, 200, 1, 0, false, 0, 0, 0, 3, 0, -1, 0, 90, {-1}, -1},
        {"a secured character refuses", 0, 4, 1, 0, false, 0, 0, 0, 2, 0, -1, 0, 90, {-1}, -1},
        {"a hiding character refuses", 0, 4, 1, 0, false, 0, 0, 0, 5, 0, -1, 0, 90, {-1}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mWalker->SetPosition(mStart);
        // The body starts at 90 degrees, so the refusing rows, which expect 90 afterwards, show
        // that Set left the heading alone.
        mWalker->mCharHeading = 0.5f * kAnglePi;
        mWalker->mAngle = 0.5f * kAnglePi;
        mWalker->mState = c.state;
        // Chosen before Set, whose first steer already depends on it: the two rows with a facing
        // at 90 degrees differ only in the item, and one walks sideways while the other walks
        // forward.
        mWalker->mInventory.SetCurrentItem(c.item);
        mWalker->mActions = 0;
        mBoss->mNotices.clear();

        const Vector3 target = Along(mStart, c.wayDegrees, c.distance);
        // Far away, so that the aim swings little during the walk. After 200 units along heading
        // 0, a point 1000 units off at heading 90 lies at about 101 degrees, still well inside the
        // sideways range.
        const Vector3 facing = Along(mStart, c.facingDegrees, 1000.0f);
        NotifyProperty notice = Notice();
        EXPECT_EQ(Goal().Set(target, c.speed, c.posture, c.facing ? &facing : nullptr, c.aimWhileMoving, &notice,
                             c.lean, 0),
                  c.result);
        // The whole word is compared, so a stray bit fails the row as surely as a missing one.
        EXPECT_EQ(static_cast<uint32_t>(mWalker->mActions.Get()), c.firstWord);
        EXPECT_LT(AngleOff(mWalker->mCharHeading, c.firstHeading), 0.05f);

        // A target within reach can put the goal in its wait already inside Set, and the wait then
        // counts from frame 0. -1 means that no wait has been seen yet.
        int waitFrom = Goal().GetState() == CharMoveGoal::kState_Waiting ? 0 : -1;
        int stopAt = -1;
        for (int frame = 1; frame <= kMaxFrames && stopAt < 0; ++frame) {
            const uint32_t word = Frame();
            if (word & Char::kAction_Stop)
                stopAt = frame;
            else if (waitFrom < 0 && Goal().GetState() == CharMoveGoal::kState_Waiting)
                waitFrom = frame;
        }
        // Gives a notice sent by the last update time to reach the recorder. The exact comparison
        // then fails both for a missing answer and for a second one.
        TickAfter(kFrameMs);
        EXPECT_EQ(mBoss->mNotices, c.notices);
        EXPECT_EQ(Goal().GetState(), CharMoveGoal::kState_Idle);
        if (c.stopWait < 0) {
            EXPECT_EQ(stopAt, -1);
            continue;
        }
        ASSERT_GE(waitFrom, 0);
        ASSERT_GT(stopAt, waitFrom);
        // The stop comes in the first frame at or after the wait's end.
        const float waited = static_cast<float>(stopAt - waitFrom) * kFrame;
        // With 0.04 s frames a 0.125 s wait ends at the fourth frame (0.12 is too short, 0.16 is
        // enough), 0.25 s at the seventh and 0.5 s at the thirteenth. The 0.001 absorbs float
        // rounding.
        EXPECT_GE(waited, c.stopWait - 0.001f);
        EXPECT_LT(waited, c.stopWait + kFrame - 0.001f);
        // A fast walker may overshoot by up to one 30-unit step. The 40-unit target is 10 units
        // ahead after one such step and 20 units behind after two, which must count as reached.
        EXPECT_LT(mWalker->mPos.Get().Distance(target), c.distance > 6.0f ? 31.0f : 6.0f);
    }
}

// A fresh goal turns sideways somewhere between 48 and 52 degrees, but a goal already sideways
// stays so at 42 and goes forward only by 38. Likewise it goes backward at 142, not at 138, while
// a backward goal turns sideways at 128, not at 132. The gap keeps an aim near a limit from
// flipping the body back and forth.
TEST_F(CharMoveGoalTest, TheSideFollowsTheAimWithFiveDegreesOfHysteresis)
{
    constexpr float kNone = 1000.0f;
    const struct {
        float before;  // a facing set first, degrees from the way; kNone for a fresh goal
        float facing;
        int side;
        uint32_t move;
        // The body's turn and the move bit cancel out, so the walk still follows the way: a body
        // turned +90 walks to its left, and one turned 180 walks backward.
        float bodyTurn;
    } cases[] = {
        {kNone, 30, CharMoveGoal::kSide_Forward, Char::kAction_Forward, 0},
        {kNone, 48, CharMoveGoal::kSide_Forward, Char::kAction_Forward, 0},
        {kNone, 52, CharMoveGoal::kSide_TurnedRight, Char::kAction_Left, 90},
        {kNone, 128, CharMoveGoal::kSide_TurnedRight, Char::kAction_Left, 90},
        {kNone, 132, CharMoveGoal::kSide_Backward, Char::kAction_Backward, 180},
        {kNone, 180, CharMoveGoal::kSide_Backward, Char::kAction_Backward, 180},
        {kNone, -48, CharMoveGoal::kSide_Forward, Char::kAction_Forward, 0},
        {kNone, -52, CharMoveGoal::kSide_TurnedLeft, Char::kAction_Right, -90},
        {kNone, -132, CharMoveGoal::kSide_Backward, Char::kAction_Backward, 180},
        {90, 48, CharMoveGoal::kSide_TurnedRight, Char::kAction_Left, 90},
        {90, 42, CharMoveGoal::kSide_TurnedRight, Char::kAction_Left, 90},
        {90, 38, CharMoveGoal::kSide_Forward, Char::kAction_Forward, 0},
        {90, 138, CharMoveGoal::kSide_TurnedRight, Char::kAction_Left, 90},
        {90, 142, CharMoveGoal::kSide_Backward, Char::kAction_Backward, 180},
        {-90, -48, CharMoveGoal::kSide_TurnedLeft, Char::kAction_Right, -90},
        {-90, -138, CharMoveGoal::kSide_TurnedLeft, Char::kAction_Right, -90},
        {180, 132, CharMoveGoal::kSide_Backward, Char::kAction_Backward, 180},
        {180, 128, CharMoveGoal::kSide_TurnedRight, Char::kAction_Left, 90},
        {0, 48, CharMoveGoal::kSide_Forward, Char::kAction_Forward, 0},
    };
    // Needed for the aim to choose a side; with empty hands the walk stays forward whatever the
    // facing.
    mWalker->mInventory.SetCurrentItem(1);
    const Vector3 target = Along(mStart, 0, 500.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " then " + std::to_string(c.facing));
        // A new goal for each row, so that no side is carried over from the row before.
        CharMoveGoal goal(mWalker);
        Vector3 facing;
        if (c.before != kNone) {
            facing = Along(mStart, c.before, 1000.0f);
            // The side chosen here must survive the second Set on the same goal, otherwise 48
            // after 90 would give forward, as it does for a fresh goal.
            goal.Set(target, 0, 0, &facing, 1, nullptr, 0, 0);
        }
        facing = Along(mStart, c.facing, 1000.0f);
        goal.Set(target, 0, 0, &facing, 1, nullptr, 0, 0);
        EXPECT_EQ(goal.GetSideCode(), c.side);
        EXPECT_EQ(static_cast<uint32_t>(mWalker->mActions.Get()) & 0xF, c.move);
        EXPECT_LT(AngleOff(mWalker->mCharHeading, c.bodyTurn), 0.05f);
    }
}

TEST_F(CharMoveGoalTest, ADroppedGoalNeverAnswersItsNotice)
{
    const struct {
        const char* name;
        // The first two drops call the goal directly. The last two change only the walker's state,
        // which the goal has to notice in its own update.
        void (*drop)(Char* walker);
        int stateAfter;
    } cases[] = {
        {"Clear", [](Char* w) { w->mMoveGoal.Clear(); }, CharMoveGoal::kState_Idle},
        {"a new Set",
         [](Char* w) { w->mMoveGoal.Set(Along(w->mPos.Get(), 90, 300.0f), 0, 0, nullptr, 0, nullptr, 0, 0); },
         CharMoveGoal::kState_Moving},
        {"downed while walking", [](Char* w) { w->mState = 3; }, CharMoveGoal::kState_Idle},
        {"hiding while walking", [](Char* w) { w->mState = 5; }, CharMoveGoal::kState_Idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mWalker->SetPosition(mStart);
        // Undoes the downed or hiding state of an earlier row; Set would refuse the walk
        // otherwise.
        mWalker->mState = 0;
        mBoss->mNotices.clear();
        NotifyProperty notice = Notice();
        ASSERT_EQ(Goal().Set(Along(mStart, 0, 300.0f), 1, 0, nullptr, 0, &notice, 0, 0), 0);
        Frame();
        c.drop(mWalker);
        // The replacement walk covers 4 units a frame, so after 30 frames it has done 120 of its
        // 300 units and the goal is still moving.
        for (int i = 0; i < 30; ++i)
            Frame();
        EXPECT_TRUE(mBoss->mNotices.empty());
        EXPECT_EQ(Goal().GetState(), c.stateAfter);
        Goal().Clear();
    }
    // After a drop, an idle goal leaves the action word alone.
    mWalker->mState = 0;
    mWalker->mActions = static_cast<int32_t>(Char::kAction_Aim);
    // Called directly, because Frame would clear the word before the update.
    Goal().Update(kFrame);
    EXPECT_EQ(static_cast<uint32_t>(mWalker->mActions.Get()), Char::kAction_Aim);
}

TEST_F(CharMoveGoalTest, APointThatIsNotFiniteIsRefused)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 good = Along(mStart, 0, 100.0f);
    // The facing rows keep a finite target, so their refusal can come only from the facing point.
    const struct {
        Vector3 target;
        bool facing;
        Vector3 facingPoint;
    } cases[] = {
        {{nan, 0, 0}, false, {}},
        {{0, 0, inf}, false, {}},
        {good, true, {-inf, 0, 0}},
        {good, true, {0, nan, 0}},
    };
    for (const auto& c : cases) {
        mBoss->mNotices.clear();
        const float heading = mWalker->mCharHeading;
        NotifyProperty notice = Notice();
        EXPECT_EQ(Goal().Set(c.target, 1, 0, c.facing ? &c.facingPoint : nullptr, 1, &notice, 0, 0), -1);
        TickAfter(kFrameMs);
        EXPECT_EQ(mBoss->mNotices, std::vector<int>{-1});
        EXPECT_EQ(Goal().GetState(), CharMoveGoal::kState_Idle);
        EXPECT_EQ(mWalker->mCharHeading.Get(), heading);
    }
}

}  // namespace
