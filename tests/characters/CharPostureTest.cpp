// The posture and animation handlers of the demo's kinds in the real game on the demo office: the
// names they build, what the body is given, crouching and standing up with their refusals, the
// leans, the turn and the falls.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "characters/AnimChannel.h"
#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharHandlerTable.h"
#include "characters/SpineAim.h"
#include "engine/MathUtils.h"
#include "entities/MapLogicFixture.h"
#include "game/GameApp.h"
#include "game/tables/CharacterDataTables.h"
#include "objects/CollisionPass.h"

namespace {

// The tests call a character's animation handlers directly or post events to its state machine,
// then read the outcome from the records on the body's channels and from the character's own
// fields. Loops that reuse a character cancel its channels between rows, since a record still
// playing can refuse the next one or be mistaken for it. BG1 supplies full sets of records, while
// BG2 is a small kind written during set-up to show what happens when variants or falls are
// absent. The falls are checked twice: the choice of pose as plain arithmetic, and whole bodies
// near a wall and in the open.
constexpr float kDegree = 0.017453292f;

// A kind whose idle lacks its variant 1 and whose only fall is a plain record.
const char* const kGapKind =
    "Animation\n{\n"
    "StandIdle_0  StandIdle_0 full 0   0  (0,0,0,0,0,0,0,0,0) 0 0 0 0 0\n"
    "StandIdle_2  StandIdle_0 full 0   0  (0,0,0,0,0,0,0,0,0) 0 0 0 0 0\n"
    "Gassed       0           full abs 90 (0,0,0,0,0,0,0,0,0) 0 0 0 0 0\n"
    "}\nTransition\n{\n}\n"
    "InventoryItems\n{\nNone 0 0 0 0 0 0 0 0 0 0 0 0\n}\n"
    "StateTable\n{\nstanding stop PlayBase(StandIdle)\n}\n";

// The lobby's south wall lies at z 0: 24 units from it there is no room to fall toward it, and
// none is needed along it or into the room.
const char* const kByTheWall = "192 36 24";
// The same spot along the wall but 160 units from it, where a body can fall forward without
// turning.
const char* const kInTheOpen = "192 36 160";

class CharPostureTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        // Written before any test makes a BG2 character, so that the kind's tables come from
        // kGapKind.
        WriteSource("BG2_data.dat", kGapKind);
        mSuspect = MakeChar("suspect", 20, 3, 0, "BG1", kInTheOpen);
        ASSERT_NE(mSuspect, nullptr);
    }
    // The record the lower channel plays, "-" for none.
    static std::string Lower(const Char* c)
    {
        // The "-" lets a table row expect silence with the same string comparison as a record
        // name.
        const AnimEntry* record = c->mBody.GetLower().GetCurrentRecord();
        return record ? record->name.Text() : "-";
    }
    // Empties both channels, since a handler may put its record on either one.
    static void Idle(Char* c)
    {
        c->mBody.CancelLower();
        c->mBody.CancelUpper();
    }
    static std::string State(const Char* c) { return c->mStateMachine->GetStateName(); }
    // A suspect with the bounds the game gives its characters.
    Char* Body(const std::string& name, int id, const char* kind, const char* origin)
    {
        // The fall search is given the bound radius and heights, so the tests near the wall depend
        // on these numbers. Both origins use height 36, equal to HeightOffGround.
        return Make<Char>(kind, {"TargetName=" + name, "Position=" + std::to_string(id), "Type=3",
                                 std::string("Origin=") + origin, "BoundRadius=18", "BoundHeightA=16",
                                 "BoundHeightB=20", "HeightOffGround=36", "CharRadius=10"});
    }

    Char* mSuspect = nullptr;
};

// The action word gives direction in bits 0 to 3 and gait in bits 4 and 5: 17 is forward and fast,
// and 49 adds the bit that doubles the speed from 150 to 300. Wounds slow a suspect but not an
// officer.
TEST_F(CharPostureTest, MovesPlayTheirDirectionGaitAndWoundedRecords)
{
    Char* officer = MakeChar("officer", 8, 1, 0, Char::kOfficerClassName);
    ASSERT_NE(officer, nullptr);
    const struct {
        const char* name;
        bool officer;
        uint32_t actions;
        // 40 is the highest health that counts as wounded; the rows with 40 and 41 pin down both
        // sides of the limit.
        int health;
        // Added to the game time, so 5 means wounded until five seconds from now, and 0 gives a
        // time that no longer counts.
        float woundedFor;  // seconds of mWoundedTime still ahead
        int controlled;
        const char* played;
        // In the body's own axes, x to the right and z forward. A diagonal keeps the gait's speed:
        // 60 split over two axes is about 42.42 on each.
        Vector3 motion;  // the target velocity given to the lower channel
        // 1 for the ordinary moves, but 0 at double speed and for a client-controlled character.
        int follow;
        // A wounded suspect loses the fast bit from the word itself, so 17 becomes 1, while the
        // officer's 17 stays.
        uint32_t actionsAfter;
    } cases[] = {
        {"forward", false, 1, 100, 0, 0, "Walk_F_Slow", {0, 0, 60}, 1, 1},
        {"forward fast", false, 17, 100, 0, 0, "Walk_F_Fast", {0, 0, 150}, 1, 17},
        {"double speed", false, 49, 100, 0, 0, "Walk_F_Fast", {0, 0, 300}, 0, 49},
        {"client-controlled", false, 1, 100, 0, 1, "Walk_F_Slow", {0, 0, 60}, 0, 1},
        {"backward", false, 2, 100, 0, 0, "Walk_B_Slow", {0, 0, -60}, 1, 2},
        {"left", false, 4, 100, 0, 0, "Walk_L_Slow", {-60, 0, 0}, 1, 4},
        {"right fast", false, 24, 100, 0, 0, "Walk_R_Fast", {150, 0, 0}, 1, 24},
        {"forward left", false, 5, 100, 0, 0, "Walk_F_Slow", {-42.42f, 0, 42.42f}, 1, 5},
        {"backward right", false, 10, 100, 0, 0, "Walk_B_Slow", {42.42f, 0, -42.42f}, 1, 10},
        // Wounded suspects cannot run and limp where a limp exists.
        {"wounded suspect runs", false, 17, 30, 0, 0, "Walk_F_Slow_W", {0, 0, 30}, 1, 1},
        {"40 is wounded", false, 1, 40, 0, 0, "Walk_F_Slow_W", {0, 0, 30}, 1, 1},
        {"41 is not", false, 17, 41, 0, 0, "Walk_F_Fast", {0, 0, 150}, 1, 17},
        {"lately wounded", false, 1, 100, 5, 0, "Walk_F_Slow_W", {0, 0, 30}, 1, 1},
        {"no backward limp", false, 2, 30, 0, 0, "Walk_B_Slow", {0, 0, -60}, 1, 2},
        {"wounded officer runs", true, 17, 30, 0, 0, "Walk_F_Fast", {0, 0, 150}, 1, 17},
        // Opposite directions, none, or more than one side.
        {"left and right", false, 12, 100, 0, 0, "-", {}, 0, 12},
        {"none", false, 16, 100, 0, 0, "-", {}, 0, 16},
        {"forward and backward", false, 3, 100, 0, 0, "-", {}, 0, 3},
        {"all four", false, 15, 100, 0, 0, "-", {}, 0, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Char* ch = c.officer ? officer : mSuspect;
        // Without this, a row that expects no record would still see the one from the row before.
        Idle(ch);
        ch->mHealth = static_cast<uint8_t>(c.health);
        ch->mWoundedTime = GameApp::mGameTime + c.woundedFor;
        ch->mIsClientControlled = static_cast<uint8_t>(c.controlled);
        ch->mActions = static_cast<int32_t>(c.actions);
        sTraces.clear();
        ch->HandlePlayMove("Walk");
        EXPECT_EQ(Lower(ch), c.played);
        EXPECT_EQ(static_cast<uint32_t>(ch->mActions.Get()), c.actionsAfter);
        // The trace must appear exactly when nothing was played, so a good move that complains
        // fails as well.
        EXPECT_EQ(Traced("Ignoring invalid movement action"), std::string(c.played) == "-");
        if (std::string(c.played) == "-")
            continue;
        const Vector3& target = ch->mBody.GetLower().GetTargetVelocity();
        // The tolerance covers the table's rounding, as 60 over the square root of two is 42.426.
        EXPECT_NEAR(target.x, c.motion.x, 0.01f);
        EXPECT_NEAR(target.y, c.motion.y, 0.01f);
        EXPECT_NEAR(target.z, c.motion.z, 0.01f);
        EXPECT_EQ(ch->mBody.GetLower().GetFollow(), c.follow);
    }
}

TEST_F(CharPostureTest, RandomRecordsAreDrawnUpToTheFirstMissingVariant)
{
    Char* gap = MakeChar("gap", 21, 3, 0, "BG2");
    ASSERT_NE(gap, nullptr);
    const struct {
        Char* who;
        const char* base;
        // Compared as a whole set: each listed variant must turn up at least once, and nothing
        // else may.
        std::set<std::string> played;
    } cases[] = {
        // The count stops at the missing variant 1: variant 2 is never drawn.
        {gap, "StandIdle", {"StandIdle_0"}},
        {mSuspect, "StandIdle", {"StandIdle_0", "StandIdle_1", "StandIdle_2"}},
        {mSuspect, "Flinch", {"Flinch_0", "Flinch_1"}},
        // Without variants the base itself.
        {mSuspect, "Gassed", {"Gassed"}},
        {gap, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        std::set<std::string> played;
        // If the three variants are drawn evenly, the chance that 64 draws miss one of them is far
        // below one in a billion.
        for (int i = 0; i < 64; ++i) {
            Idle(c.who);
            c.who->HandlePlayRandom(c.base);
            // Both channels are read, so the result does not depend on whether a record takes the
            // whole body or only its upper part.
            const AnimEntry* upper = c.who->mBody.GetUpper().GetCurrentRecord();
            const std::string lower = Lower(c.who);
            if (lower != "-")
                played.insert(lower);
            if (upper)
                played.insert(upper->name.Text());
        }
        EXPECT_EQ(played, c.played);
    }
}

TEST_F(CharPostureTest, TheIdleIsMostlyItsFirstVariant)
{
    // Without a client copy the character counts as seen: one draw in eleven takes a variant
    // from 0 to 2.
    std::multiset<std::string> played;
    // About 40 of the 440 draws pick a variant at random, and some 27 of those give variant 1 or
    // 2. The limits below, over 360 firsts and over 5 others, leave wide room for chance.
    for (int i = 0; i < 440; ++i) {
        Idle(mSuspect);
        mSuspect->HandlePlayBase("StandIdle");
        played.insert(Lower(mSuspect));
    }
    // The sum shows that no draw was left without a record.
    EXPECT_EQ(played.count("StandIdle_0") + played.count("StandIdle_1") + played.count("StandIdle_2"), 440u);
    EXPECT_GT(played.count("StandIdle_0"), 360u);
    EXPECT_GT(played.count("StandIdle_1") + played.count("StandIdle_2"), 5u);
    // A variant the kind lacks falls back to the first.
    Char* gap = MakeChar("gap", 21, 3, 0, "BG2");
    ASSERT_NE(gap, nullptr);
    std::set<std::string> gapPlayed;
    for (int i = 0; i < 440; ++i) {
        Idle(gap);
        gap->HandlePlayBase("StandIdle");
        gapPlayed.insert(Lower(gap));
    }
    // Here variant 2 is reached past the missing variant 1, unlike in HandlePlayRandom, which
    // stops counting at the gap. A draw of variant 1 plays StandIdle_0 instead.
    EXPECT_EQ(gapPlayed, (std::set<std::string>{"StandIdle_0", "StandIdle_2"}));
    Idle(mSuspect);
    mSuspect->HandlePlayBase("");
    EXPECT_EQ(Lower(mSuspect), "-");
}

TEST_F(CharPostureTest, ADownedCharacterFidgetsEveryFiveToEightSecondsUnlessSecured)
{
    ASSERT_EQ(mSuspect->SetStateNamed("downed"), 1);
    ASSERT_EQ(mSuspect->mState.Get(), 3);
    const struct {
        // The codes 0 to 3 stand for forward, backward, left and right; 7 shows that a code beyond
        // them plays the right-hand record.
        int dir;
        const char* played;
    } letters[] = {{0, "DownedFidget_F"}, {1, "DownedFidget_B"}, {2, "DownedFidget_L"},
                   {3, "DownedFidget_R"}, {7, "DownedFidget_R"}};
    for (const auto& l : letters) {
        SCOPED_TRACE(l.dir);
        Idle(mSuspect);
        mSuspect->mDownedDir = static_cast<uint8_t>(l.dir);
        const float now = GameApp::mGameTime;
        // Due at this very moment, which is enough for the fidget to play.
        mSuspect->mDownedFidgetTime = now;
        mSuspect->HandlePlayBase("DownedFidget");
        EXPECT_EQ(Lower(mSuspect), l.played);
        // Playing a fidget also draws the time of the next one, from 5 to 8 seconds ahead; the
        // small margins cover float rounding.
        const float next = mSuspect->mDownedFidgetTime.Get() - now;
        EXPECT_GE(next, 5.0f - 1e-3f);
        EXPECT_LE(next, 8.0f + 1e-3f);
        // Not again before that time.
        Idle(mSuspect);
        // The clock has not moved since the last call, so the new time still lies ahead and
        // nothing may play although the channel is free.
        mSuspect->HandlePlayBase("DownedFidget");
        EXPECT_EQ(Lower(mSuspect), "-");
    }
    // The fidget is due again, so only the secured flag can hold it back. The due time must stay
    // as it was, as no new one is drawn.
    mSuspect->mSecured = 1;
    mSuspect->mDownedFidgetTime = GameApp::mGameTime;
    mSuspect->HandlePlayBase("DownedFidget");
    EXPECT_EQ(Lower(mSuspect), "-");
    EXPECT_FLOAT_EQ(mSuspect->mDownedFidgetTime.Get(), GameApp::mGameTime);
}

// The state changes before its animation is accepted, so a refusal has to take the state and the
// eye height back as well.
TEST_F(CharPostureTest, ACrouchOrStandUpTheBodyRefusesRestoresTheState)
{
    const float crouched = mSuspect->mCrouchOffset.Get();
    const struct {
        const char* name;
        const char* from;
        const char* event;
        bool blocked;  // a record of higher priority plays
        const char* state;
        float eyes;
        // Crouching clears the flag of value 2, turning 3 into 1 even when the body refuses.
        // Standing up leaves the flags alone, and so does its refusal.
        int flagsAfter;  // from flags 3
        const char* trace;
    } cases[] = {
        {"crouch", "standing", "crouch", false, "crouching", crouched, 1, nullptr},
        {"crouch refused", "standing", "crouch", true, "standing", 0.0f, 1,
         "Crouch failed to queue, continuing in previous state"},
        {"stand", "crouching", "stand", false, "standing", 0.0f, 3, nullptr},
        {"stand refused", "crouching", "stand", true, "crouching", crouched, 3,
         "Stand failed to queue, continuing in previous state"},
        {"chosen crouch", "crouching", "crouch", false, "crouching", crouched, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the Killed_F of a blocked row, which would otherwise refuse this row's animation
        // too.
        Idle(mSuspect);
        ASSERT_EQ(mSuspect->SetStateNamed(c.from), 1);
        // The eyes start where the first posture has them, so a refused row can tell whether they
        // were put back.
        const Vector3 view{0.0f, std::string(c.from) == "crouching" ? crouched : 0.0f, 0.0f};
        mSuspect->mViewOffset = view;
        mSuspect->mAutoCrouchFlags = 3;
        if (c.blocked) {
            // A fall outranks the posture changes, so while it plays the body turns them down.
            ASSERT_EQ(mSuspect->mBody.PlayAnim("Killed_F", nullptr, 0.0f), 1);
        }
        sTraces.clear();
        mSuspect->PostEventNamed(c.event);
        EXPECT_EQ(State(mSuspect), c.state);
        // Standing and crouching share code 0; the state's name above is what tells them apart.
        EXPECT_EQ(mSuspect->mState.Get(), 0);
        EXPECT_FLOAT_EQ(mSuspect->mViewOffset.Get().y, c.eyes);
        EXPECT_EQ(mSuspect->mAutoCrouchFlags.Get(), c.flagsAfter);
        if (c.trace) {
            EXPECT_TRUE(Traced(c.trace));
        }
    }
    // A refusal from another posture puts that posture's code back.
    Idle(mSuspect);
    ASSERT_EQ(mSuspect->SetStateNamed("complying"), 1);
    ASSERT_EQ(mSuspect->SetStateNamed("standing"), 1);
    ASSERT_EQ(mSuspect->mBody.PlayAnim("Killed_F", nullptr, 0.0f), 1);
    // The handler returns to the machine's previous state when the body refuses, so that state is
    // set by hand. Complying has code 1, which tells a restored mState from one left at standing's
    // 0.
    mSuspect->mStateMachine->SetPreviousState(mSuspect->mStateMachine->GetStateTable().FindState("complying"));
    mSuspect->HandleStandToCrouch("StandToCrouch");
    EXPECT_EQ(State(mSuspect), "complying");
    EXPECT_EQ(mSuspect->mState.Get(), 1);
}

TEST_F(CharPostureTest, LeansMoveTheEyesAndTellTheirSide)
{
    const struct {
        const char* event;
        float x, roll;
        // The two codes number the sides the opposite way round: a left lean is 1 on the spine but
        // 2 from GetLeanSide, and a right lean is 2 and 1. Do not pass one where the other is
        // expected.
        int spine;
        int side;
    } cases[] = {
        {"llean", -10.0f, 5 * kDegree, 1, 2},
        {"rlean", 10.0f, -5 * kDegree, 2, 1},
        {"nolean", 0.0f, 0.0f, 0, 0},
    };
    Char* officer = MakeChar("officer", 8, 1, 0, Char::kOfficerClassName);
    ASSERT_NE(officer, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // Values that no lean produces: x and the roll in z must be replaced, not added to, while
        // the height in y must survive.
        officer->mViewOffset = Vector3{3.0f, -12.0f, 0.5f};
        if (std::string(c.event) == "llean")
            officer->HandleLLean("");
        else if (std::string(c.event) == "rlean")
            officer->HandleRLean("");
        else
            officer->HandleNoLean("");
        const Vector3& view = officer->mViewOffset.Get();
        EXPECT_FLOAT_EQ(view.x, c.x);
        EXPECT_FLOAT_EQ(view.y, -12.0f);
        EXPECT_NEAR(view.z, c.roll, 1e-6f);
        EXPECT_EQ(officer->mBody.GetSpine().mLeanSide, c.spine);
        EXPECT_EQ(officer->GetLeanSide(), c.side);
    }
}

TEST_F(CharPostureTest, TheTurnTakesTheHeadingItWasGiven)
{
    // The heading to take is passed through this field, and it reaches both the character's
    // heading and its angle within the call, with no tick between.
    mSuspect->mTurnToHeading = 1.25f;
    mSuspect->HandleTurn("");
    EXPECT_FLOAT_EQ(mSuspect->mCharHeading.Get(), 1.25f);
    EXPECT_FLOAT_EQ(mSuspect->mAngle.Get(), 1.25f);
}

// The angle d is the free side measured from the heading. ChooseFall takes the nearest of the four
// falls and returns the turn still needed to point that side of the body at the free side. For d
// of 100 degrees it falls right and turns 100 - 90 = 10 degrees.
TEST(CharFall, TheFreeSideChoosesTheFallAndTheTurn)
{
    constexpr float kPi = kAnglePi;
    const float quarter = kPi / 4.0f;
    const float threeQuarters = 3.0f * kPi / 4.0f;
    // The next float up or down, so the rows test the limits themselves: exactly 45 degrees is
    // still a forward fall and exactly 135 still a sideways one, but one step beyond is not.
    const auto above = [](float v) { return std::nextafter(v, 10.0f); };
    const auto below = [](float v) { return std::nextafter(v, -10.0f); };
    constexpr float kGround = 0.3f;
    const struct {
        float d;
        char letter;
        float turn;
        // The ground's slope goes to one of the two, with the sign set by the side: plus pitch for
        // forward, minus pitch for backward, plus bank for left and minus bank for right.
        float pitch, bank;
        // The same code as mDownedDir, which later picks the fidget's record.
        int dir;
    } cases[] = {
        {0.0f, 'F', 0.0f, kGround, 0.0f, 0},
        {quarter, 'F', quarter, kGround, 0.0f, 0},
        {-quarter, 'F', -quarter, kGround, 0.0f, 0},
        {above(quarter), 'R', above(quarter) - kPi / 2, 0.0f, -kGround, 3},
        {threeQuarters, 'R', threeQuarters - kPi / 2, 0.0f, -kGround, 3},
        {above(threeQuarters), 'B', above(threeQuarters) - kPi, -kGround, 0.0f, 1},
        {below(-quarter), 'L', below(-quarter) + kPi / 2, 0.0f, kGround, 2},
        {-threeQuarters, 'L', -threeQuarters + kPi / 2, 0.0f, kGround, 2},
        {below(-threeQuarters), 'B', below(-threeQuarters) + kPi, -kGround, 0.0f, 1},
        // The free side 170 degrees to the right: the back turns to it, 10 degrees left.
        {170 * kDegree, 'B', -10 * kDegree, -kGround, 0.0f, 1},
        {-170 * kDegree, 'B', 10 * kDegree, -kGround, 0.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        const Char::FallPose pose = Char::ChooseFall(c.d, kGround);
        EXPECT_EQ(pose.letter, c.letter);
        EXPECT_NEAR(pose.turn, c.turn, 1e-5f);
        EXPECT_FLOAT_EQ(pose.pitch, c.pitch);
        EXPECT_FLOAT_EQ(pose.bank, c.bank);
        EXPECT_EQ(pose.dir, c.dir);
    }
}

// The side a body falls to: forward, backward, left or right of its heading by mDownedDir.
float FallSide(const Char* c)
{
    // Indexed directly, so mDownedDir must be 0 to 3. Left is minus a quarter turn and right plus
    // one, matching ChooseFall.
    static const float kSides[] = {0.0f, kAnglePi, -kAnglePi / 2, kAnglePi / 2};
    return c->mCharHeading.Get() + kSides[c->mDownedDir.Get()];
}

TEST_F(CharPostureTest, AKilledCharacterFallsToItsFreeSideAndStopsColliding)
{
    Char* c = Body("victim", 22, "BG1", kByTheWall);
    ASSERT_NE(c, nullptr);
    // Facing the wall.
    c->mCharHeading = kAnglePi;
    const float before = GameApp::mGameTime;
    ASSERT_EQ(c->PostEventNamed("killed"), 1);
    EXPECT_EQ(State(c), "dead");
    const std::string played = Lower(c);
    // Either side is accepted, because the wall leaves room along it both ways.
    EXPECT_TRUE(played == "Killed_L" || played == "Killed_R") << played;
    EXPECT_EQ(c->mDownedDir.Get(), played == "Killed_L" ? 2 : 3);
    // The body lies away from the wall, along it or into the room.
    EXPECT_GT(std::cos(FallSide(c)), -0.1f) << FallSide(c);
    EXPECT_FLOAT_EQ(c->mCharPitch.Get(), 0.0f);
    EXPECT_FLOAT_EQ(c->mCharBank.Get(), 0.0f);
    EXPECT_EQ(c->mCollideActors.Get(), 0);
    EXPECT_EQ(c->mCollideWorld.Get(), 0);
    // The death is stamped with the game time at which the event was handled, read before the
    // event was posted.
    EXPECT_FLOAT_EQ(c->mDeadTime.Get(), before);

    // In the open the body falls forward without turning.
    Char* open = Body("open", 23, "BG1", kInTheOpen);
    ASSERT_NE(open, nullptr);
    open->mCharHeading = 0.5f;
    // Called without the event, so this checks the handler alone.
    open->HandleKilled("Killed");
    EXPECT_EQ(Lower(open), "Killed_F");
    EXPECT_NEAR(open->mCharHeading.Get(), 0.5f, 1e-4f);
    EXPECT_EQ(open->mDownedDir.Get(), 0);
}

TEST_F(CharPostureTest, AKindWithoutItsFallRecordsFallsByThePlainOne)
{
    Char* c = Body("gap", 21, "BG2", kByTheWall);
    ASSERT_NE(c, nullptr);
    c->mCharHeading = kAnglePi;
    // A leftover side, so that the 0 expected below shows that the plain fall resets it.
    c->mDownedDir = 2;
    float pitch = 0.0f;
    // Asked before the fall, because HandleKilled turns the body and switches off its collision.
    // The arguments are the character's own position and bounds.
    const float free = FindFallDirection(c, c->mPos.Get(), c->mBoundRadius.Get(), c->mBoundHeightA.Get(),
                                         c->mBoundHeightB.Get(), &pitch);
    c->HandleKilled("Gassed");
    EXPECT_EQ(Lower(c), "Gassed");
    // Turned all the way to the free side, which lies to one side.
    EXPECT_NEAR(std::remainder(c->mCharHeading.Get() - free, 2 * kAnglePi), 0.0f, 1e-4f);
    // The free side lies more than 45 degrees from the facing, where a forward fall would not be
    // chosen. A plain record has no sides, so the body has to make the whole turn itself.
    EXPECT_GT(std::fabs(std::remainder(free - kAnglePi, 2 * kAnglePi)), kAnglePi / 4);
    EXPECT_EQ(c->mDownedDir.Get(), 0);
    EXPECT_FLOAT_EQ(c->mCharBank.Get(), 0.0f);
    EXPECT_EQ(c->mCollideWorld.Get(), 0);

    // With no record at all the body still stops colliding.
    Char* quiet = MakeChar("quiet", 23, 3);
    ASSERT_NE(quiet, nullptr);
    Idle(quiet);
    const float heading = quiet->mCharHeading.Get();
    // No record is found, so there is no fall to turn for and the heading must stay exactly the
    // same, yet both collision flags still go to 0.
    quiet->HandleKilled("");
    EXPECT_EQ(Lower(quiet), "-");
    EXPECT_EQ(quiet->mCharHeading.Get(), heading);
    EXPECT_EQ(quiet->mCollideActors.Get(), 0);
    EXPECT_EQ(quiet->mCollideWorld.Get(), 0);
}

TEST_F(CharPostureTest, TheDownedFidgetFirstComesEightSecondsAfterTheFallButNeverForThePlayer)
{
    Char* player = MakeChar("player", 0, 1, 1, Char::kOfficerClassName);
    ASSERT_NE(player, nullptr);
    const float now = GameApp::mGameTime;
    ASSERT_EQ(mSuspect->PostEventNamed("downed"), 1);
    EXPECT_EQ(State(mSuspect), "downed");
    // A search limited to position 0, so this tests that the name begins with "Downed_"; which
    // side follows is left open.
    EXPECT_EQ(Lower(mSuspect).rfind("Downed_", 0), 0u) << Lower(mSuspect);
    EXPECT_FLOAT_EQ(mSuspect->mDownedFidgetTime.Get(), now + 8.0f);
    player->HandleDowned("Downed");
    // A due time more than three years of game time ahead puts the player's fidget out of reach
    // without a separate check.
    EXPECT_FLOAT_EQ(player->mDownedFidgetTime.Get(), 1e8f);
}

}  // namespace
