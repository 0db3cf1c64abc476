// The character's server frame on the demo map: the player's aim requests and body turns, the
// aim state and the fire permission, a shot's guards and game events, the position guard and the
// automatic crouch under the hall's beam, and malformed values from a peer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/BulletRay.h"
#include "characters/Char.h"
#include "characters/CharHandlerTable.h"
#include "entities/GameEventSender.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/DialogDataTable.h"
#include "game/tables/GameEvents.h"
#include "objects/Server.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

// One degree in radians. The members hold radians, while the tables below and the aim requests are
// in degrees.
constexpr float kDegree = 0.017453292f;
// Planted in mTurnToHeading before a step. It lies far from every turn in the table, so finding it
// again means that no turn was set.
constexpr float kNoTurn = 1234.0f;

// How far the angle (radians) lies from `degrees`, in degrees.
float DegreesOff(float radians, float degrees) { return std::fabs(radians / kDegree - degrees); }

// A ray whose damage takes the target's health down to a set value.
class StubRay : public BulletRay {
public:
    // The 100 is the power the ray starts with. The shot test reads it back as mPower, which
    // becomes 0 when the target stops the ray.
    StubRay(Char* shooter, int healthAfter)
        : BulletRay(Vector3{}, Vector3{0, 0, 1}, 100.0f, 0, nullptr, 0, shooter, 0), mHealthAfter(healthAfter)
    {
    }
    void ApplyShot(TraceResult*, Char* target) override
    {
        // Counted so that a test can tell a refused shot from one that left the health unchanged,
        // as with the target that is already at 0.
        ++mCalls;
        target->mHealth = static_cast<uint8_t>(mHealthAfter);
    }
    int mHealthAfter;
    int mCalls = 0;
};

// Every test gets a fresh character at an open spot in the hall, with its state machine built by
// the spawn. Tests drive it either by a whole frame through Update or by a single step such as
// UpdateAim.
class CharUpdateTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        // First, because making a character needs the running game that the base class sets up.
        MapLogicTest::SetUp();
        // The demo guard's figure, as the map places it.
        mChar = Make<Char>("BG1", {"TargetName=walker", "Position=20", "Type=3", "Origin=600 36 160",
                                   "Skin=bg1_jacket", "BoundHeightA=16", "BoundHeightB=20", "BoundRadius=18",
                                   "HeightOffGround=36", "CharRadius=10"});
        // A fatal failure in SetUp keeps the test body from running, so the tests may use mChar
        // without checking it.
        ASSERT_NE(mChar, nullptr);
    }
    // Events posted to the character since the last call, but the frame's "stop" and "aim".
    std::vector<std::string> Events()
    {
        std::vector<std::string> events = PostedEvents();
        std::erase_if(events, [](const std::string& e) { return e == "stop" || e == "aim"; });
        return events;
    }
    // Taking also empties the queue, so a call returns what was queued since the one before.
    // Events left by setting up a case are dropped by calling it and ignoring the result.
    std::vector<uint32_t> TakeGameEvents()
    {
        std::vector<uint32_t> events;
        GameEventSender* sender = app->mServer->GetGameEventSender();
        for (int i = 0; i < sender->GetNumQueued(); ++i)
            events.push_back(uint32_t(sender->GetEvent(i)));
        // Only after the copy above, since this is what clears the queue.
        sender->EndFrame();
        return events;
    }
    std::string State() const { return mChar->mStateMachine->GetStateName(); }

    Char* mChar = nullptr;
};

// A request is "heading pitch" in degrees. The heading is brought into one turn (-400 becomes -40,
// 720.5 becomes 0.5) and the pitch is held within 89 degrees either way. Infinity, NaN, a missing
// number or a word refuse the whole request, and the text is emptied either way so that it is not
// read again.
TEST_F(CharUpdateTest, TheAimRequestTakesTwoFiniteNumbersAndIsEmptiedInAnyCase)
{
    mChar->mIsClientControlled = 1;
    const struct {
        const char* request;
        bool taken;
        float heading, pitch;  // degrees, when taken
    } cases[] = {
        {"30 95", true, 30, 89},
        {"-400 -10", true, -40, -10},
        {"720.5 -120", true, 0.5f, -89},
        {"1e999 0", false, 0, 0},
        {"0 1e999", false, 0, 0},
        {"nan 0", false, 0, 0},
        {"0 -nan", false, 0, 0},
        {"5", false, 0, 0},
        {"ten 5", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Known values to recognise an untouched aim by. The body gets the same heading, about 14
        // degrees; the farthest aim taken, -40, is some 54 degrees away and so calls for no turn.
        mChar->mAimHeading = 0.25f;
        mChar->mAimPitch = -0.25f;
        mChar->mCharHeading = 0.25f;
        mChar->mActions = 0;
        mChar->mAimCmd.Set(c.request);
        RecordEvents(mChar);
        mChar->UpdateAim();
        EXPECT_STREQ(mChar->mAimCmd.Get(), "");
        const std::vector<std::string> posted = PostedEvents();
        // Counted rather than compared as a list, because UpdateAim may post other events beside
        // "aim".
        EXPECT_EQ(std::count(posted.begin(), posted.end(), "aim"), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_LT(DegreesOff(mChar->mAimHeading, c.heading), 1e-3f);
            EXPECT_LT(DegreesOff(mChar->mAimPitch, c.pitch), 1e-3f);
        } else {
            // Both stay as they were even when one of the two numbers was good, as in "30"-like
            // headings followed by an infinite pitch: a request is taken whole or not at all.
            EXPECT_FLOAT_EQ(mChar->mAimHeading, 0.25f);
            EXPECT_FLOAT_EQ(mChar->mAimPitch, -0.25f);
        }
    }
}

// Standing still, the body turns only when the aim is more than 70 degrees off, and then to 69
// degrees short of it: an aim of 80 gives 80 - 69 = 11. From 100 to -100 the short way is +160, so
// the turn goes to 100 + 160 - 69 = 191. While moving, the target is the aim itself.
TEST_F(CharUpdateTest, TheBodyFollowsTheAimWhileMovingOrPastSeventyDegrees)
{
    mChar->mIsClientControlled = 1;
    const struct {
        float body, aim;  // degrees
        uint32_t actions;
        const char* turn;  // "" for none
        float turnTo;      // degrees
    } cases[] = {
        {0, -80, 0, "lturn", -11},
        {0, 80, 0, "rturn", 11},
        {0, 70, 0, "", kNoTurn},
        {0, -70, 0, "", kNoTurn},
        {30, 95, 0, "", kNoTurn},
        // The difference is taken the short way round.
        {170, -170, 0, "", kNoTurn},
        {100, -100, 0, "rturn", 191},
        {-100, 100, 0, "lturn", -191},
        // While moving the body follows the aim, and the event is "lturn" whichever way.
        {0, 80, Char::kAction_Forward, "lturn", 80},
        {0, 10, Char::kAction_Left | Char::kAction_Fast, "lturn", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body << " " << c.aim << " " << c.actions);
        mChar->mCharHeading = c.body * kDegree;
        mChar->mAimHeading = c.aim * kDegree;
        // The marker has to be set anew for each row, since an earlier row may have stored a real
        // turn.
        mChar->mTurnToHeading = kNoTurn * kDegree;
        mChar->mActions = int32_t(c.actions);
        RecordEvents(mChar);
        mChar->UpdateAim();
        std::vector<std::string> turns = PostedEvents();
        // UpdateAim posts movement and aim events as well; this test looks at the turns alone.
        std::erase_if(turns, [](const std::string& e) { return e != "lturn" && e != "rturn"; });
        EXPECT_EQ(turns, c.turn[0] ? std::vector<std::string>{c.turn} : std::vector<std::string>{});
        // DegreesOff does not wrap, so 191 and -169 count as different although they point the
        // same way. The stored heading runs on past half a turn, and that is checked here.
        EXPECT_LT(DegreesOff(mChar->mTurnToHeading, c.turnTo), 1e-3f);
        EXPECT_EQ(mChar->mActions.Get(), 0) << "the action word is posted";
    }
}

TEST_F(CharUpdateTest, AimingAndGasDecideWhenACharacterMayFire)
{
    // Set before the characters are made, because constructing one is what stores the fire delay
    // of the difficulty. With 2 the delay is 0.5 s, which the ASSERT below confirms.
    gGameApp->mPreferences.mDifficulty = 2;
    Char* officer = MakeChar("officer", 9, Char::kCharType_Officer, 0, "BG1", "600 36 120");
    Char* hostage = MakeChar("hostage", 21, Char::kCharType_Hostage, 0, "BG1", "600 36 200");
    ASSERT_NE(officer, nullptr);
    ASSERT_NE(hostage, nullptr);
    ASSERT_FLOAT_EQ(Char::SuspectFireDelay, Char::kSuspectFireDelay_Hard);
    // With a delay of 0.5 s a suspect is refused after 0.4 s and allowed after 0.6 s. A factor of
    // 2 makes it 1 s, so 0.9 s is still too early. The officer needs no aim and is not held back
    // by gas, and immunity lifts the effect of gas but not the delay.
    const struct {
        const char* name;
        Char* who;
        int mode;
        float factor;
        float gas, flash;
        int immune;
        float askAfter;  // seconds after the aim started
        int answer;
        float nextChance;  // seconds after the asking that mCanShootTime then lies; < -100: not checked
    } cases[] = {
        {"a suspect waits its delay", mChar, 1, 1.0f, 0, 0, 0, 0.4f, 0, -999},
        {"and may fire after it", mChar, 1, 1.0f, 0, 0, 0, 0.6f, 1, -999},
        {"the factor scales the delay", mChar, 1, 2.0f, 0, 0, 0, 0.9f, 0, -999},
        {"not aiming never fires", mChar, 0, 1.0f, 0, 0, 0, 5.0f, 0, -999},
        {"a hostage aims without a delay", hostage, 1, 1.0f, 0, 0, 0, 0.01f, 1, -999},
        {"an officer fires in gas", officer, 0, 1.0f, 3.0f, 0, 0, 0.0f, 1, -999},
        {"gas 2.5 stops a suspect and moves its chance", mChar, 1, 1.0f, 2.5f, 0, 0, 10.0f, 0, 0.5f},
        {"so does a flash-bang above 2", mChar, 1, 1.0f, 0, 2.1f, 0, 10.0f, 0, 0.5f},
        {"a level of 2 does not", mChar, 1, 1.0f, 2.0f, 2.0f, 0, 10.0f, 1, -999},
        {"an immune suspect fires in gas after its delay", mChar, 1, 1.0f, 3.0f, 0, 1, 0.6f, 1, -999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameApp::mGameTime = 100.0f;
        // Setting the same state again is no change, so the aim is first dropped. Each row then
        // starts a new aim at time 100, whatever the row before left.
        c.who->SetAimState(0, 1.0f);
        c.who->SetAimState(c.mode, c.factor);
        c.who->mCSGasLevel = c.gas;
        c.who->mFlashbangLevel = c.flash;
        c.who->mImmuneToCSGas = uint8_t(c.immune);
        GameApp::mGameTime = 100.0f + c.askAfter;
        EXPECT_EQ(c.who->CanShoot(), c.answer);
        // A value below -100 marks the rows that do not look at the time of the next chance.
        if (c.nextChance > -100.0f) {
            EXPECT_FLOAT_EQ(c.who->mCanShootTime, GameApp::mGameTime + c.nextChance);
            GameApp::mGameTime += 3.0f;
            // Each asking under gas or flash pushes the chance on from the current time: asked at
            // 110 it lies at 110.5, asked again at 113 it lies at 113.5. Waiting alone does not
            // bring it closer while the level stays high.
            EXPECT_EQ(c.who->CanShoot(), 0) << "on every asking";
            EXPECT_FLOAT_EQ(c.who->mCanShootTime, GameApp::mGameTime + c.nextChance);
        }
    }
    // Dropped before recording starts, so that this change does not show up among the events
    // checked below.
    mChar->SetAimState(0, 1.0f);
    RecordEvents(mChar);
    mChar->SetAimState(1, 1.0f);
    mChar->SetAimState(1, 1.0f);
    EXPECT_EQ(PostedEvents(), std::vector<std::string>{"aim"}) << "only a change posts";
}

// mChar is the target and each row gives it another role. The guards come first and may refuse the
// shot; then the ray applies its damage; then the events follow from the health before and after.
// A drop from 20 to 10 is a downing and from 10 to 0 a kill, but an officer going from 40 to 0
// counts as downed.
TEST_F(CharUpdateTest, AShotPassesTheGuardsThenSendsItsGameEvents)
{
    Char* aiOfficer = MakeChar("red1", 9, Char::kCharType_Officer, 0, "BG1", "600 36 120");
    Char* player = MakeChar("player", 0, Char::kCharType_Officer, 1, "BG1", "600 36 200");
    ASSERT_NE(aiOfficer, nullptr);
    ASSERT_NE(player, nullptr);
    enum Events { kNone, kShot, kShotDowned, kShotKilled };
    const struct {
        const char* name;
        Char* shooter;
        int type;
        int health, healthAfter;
        int state, secured;
        // Five seconds ago still makes a suspect a threat, seven no longer does.
        float aimedAgo;  // seconds since the suspect last aimed
        bool damaged;
        Events events;
        bool threat;
        bool rayStops;
    } cases[] = {
        {"an AI officer does not shoot a complying hostage", aiOfficer, 4, 100, 50, 1, 0, 99, false, kNone, false, false},
        {"nor a secured one", aiOfficer, 4, 100, 50, 0, 1, 99, false, kNone, false, false},
        {"nor one in the secured posture", aiOfficer, 4, 100, 50, 2, 0, 99, false, kNone, false, false},
        {"the player may", player, 4, 100, 50, 1, 0, 99, true, kShot, false, false},
        {"a threat downed", player, 3, 20, 10, 0, 0, 5, true, kShotDowned, true, false},
        {"a threat killed", player, 3, 10, 0, 0, 0, 5, true, kShotKilled, true, false},
        {"seven seconds on it is no threat", player, 3, 20, 10, 0, 0, 7, true, kShotDowned, false, false},
        {"killed without threat", aiOfficer, 3, 10, 0, 0, 0, 7, true, kShotKilled, false, false},
        {"the dead end the ray", player, 3, 0, 0, 0, 0, 5, false, kNone, false, true},
        {"a downed officer takes no more", player, 1, 15, 0, 0, 0, 99, false, kNone, false, false},
        {"an officer shot to 0 is downed", player, 1, 40, 0, 0, 0, 99, true, kShotDowned, false, false},
        {"a hit that stays above 15 is only a shot", player, 2, 60, 30, 0, 0, 99, true, kShot, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameApp::mGameTime = 50.0f;
        mChar->mCharType = uint8_t(c.type);
        mChar->mHealth = uint8_t(c.health);
        mChar->mState = uint8_t(c.state);
        mChar->mSecured = uint8_t(c.secured);
        mChar->mLastThreatTime = 50.0f - c.aimedAgo;
        // Cleared so that an attacker found after the shot can come only from this row.
        mChar->mAttacker.SetFromRecord(nullptr);
        // Called for its effect: it drops game events still queued from the setup or an earlier
        // row.
        TakeGameEvents();
        // The refusals all leave the same text, so a trace from an earlier row would be taken for
        // one of this row.
        sTraces.clear();
        StubRay ray(c.shooter, c.healthAfter);
        TraceResult hit;
        mChar->OnShot(&hit, &ray);

        EXPECT_EQ(ray.mCalls, c.damaged ? 1 : 0);
        EXPECT_EQ(mChar->mHealth.Get(), c.damaged ? c.healthAfter : c.health);
        EXPECT_FLOAT_EQ(ray.mPower, c.rayStops ? 0.0f : 100.0f);
        std::vector<uint32_t> expected;
        // Builds the expected code from the target, the shooter and the event's name, choosing the
        // threat or the other name by the row. The order of the calls below is the order in the
        // queue: the shot first, then what came of it.
        auto add = [&](const char* threat, const char* other) {
            expected.push_back(MakeGameEventCode(GetGameEventId(c.threat ? threat : other), mChar, c.shooter));
        };
        if (c.events != kNone)
            add("ShotThreat", "ShotNonThreat");
        if (c.events == kShotDowned)
            add("DownedThreat", "DownedNonThreat");
        if (c.events == kShotKilled)
            add("KilledThreat", "KilledNonThreat");
        EXPECT_EQ(TakeGameEvents(), expected);
        // The attacker is recorded only for a shot that did damage; a refused one leaves none.
        EXPECT_EQ(mChar->mAttacker.ResolveServer(), c.damaged ? c.shooter : nullptr);
        // The trace belongs to a living target that the AI officer was kept from hitting. The dead
        // target also takes no damage, but that shot ends without this message.
        const bool prevented = c.shooter == aiOfficer && !c.damaged && c.health > 0;
        EXPECT_EQ(Traced("Preventing AI assassination (Char::Shot): shooter=red1, target=walker"), prevented);
    }
    // The loop takes its expected ids from the same lookup as the code under test, so a wrong id
    // would cancel out there. These two pin the lookup to fixed numbers.
    EXPECT_EQ(GetGameEventId("ShotThreat"), 1);
    EXPECT_EQ(GetGameEventId("KilledNonThreat"), 6);
    mChar->mHealth = 50;
    mChar->OnShot(nullptr, nullptr);
    EXPECT_EQ(mChar->mHealth.Get(), 50) << "no ray, no shot";
}

// A step of 0.0009 along each axis is still ignored and one of 0.002 counts, so a character that
// merely jitters in place does not keep asking for the crouch check.
TEST_F(CharUpdateTest, OnlyARealMoveMakesTheCrouchCheckDue)
{
    const Vector3 start = mChar->mPos.Get();
    const struct {
        float by;
        bool moves;
    } cases[] = {{0.0005f, false}, {-0.0009f, false}, {0.002f, true}, {5.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by);
        mChar->SetPosition(start);
        // After the reset, because moving back to the start can itself make the check due.
        mChar->mAutoCrouchFlags = 0;
        // Read back instead of using start: a reset over a distance below the limit is ignored
        // too, so the character may stand a trifle beside it.
        const Vector3 was = mChar->mPos.Get();
        mChar->SetPosition(Vector3{was.x + c.by, was.y + c.by, was.z + c.by});
        EXPECT_EQ(mChar->mPos.Get().x != was.x, c.moves);
        EXPECT_EQ(mChar->mAutoCrouchFlags.Get(), c.moves ? Char::kAutoCrouch_Due : 0);
    }
}

// The hall's beam runs across x 800..816 at 60 to 72 above the floor (y 0); the hall is 128
// high.
TEST_F(CharUpdateTest, UnderTheBeamACharacterCrouchesByItselfAndStandsUpBeyondIt)
{
    const float rest = mChar->mHeightOffGround.Get();
    const float radius = mChar->mBoundRadius.Get();
    ASSERT_FLOAT_EQ(radius, 18.0f);
    ASSERT_FLOAT_EQ(rest, 36.0f);
    const Vector3 open{600.0f, rest, 160.0f};
    const Vector3 underBeam{808.0f, rest, 160.0f};
    EXPECT_FALSE(mChar->NeedsCrouchAt(open));
    mChar->SetPosition(underBeam);
    EXPECT_TRUE(mChar->NeedsCrouchAt(underBeam));
    // With a radius of 18 the character reaches to x 778 here, short of the beam's edge at 800.
    EXPECT_FALSE(mChar->NeedsCrouchAt(Vector3{760.0f, rest, 160.0f})) << "beside the beam";

    // Standing, the check is due after the move and crouches.
    ASSERT_EQ(State(), "standing");
    GameApp::mGameTime = 10.0f;
    // Long overdue at time 10, so only the move decides whether the check runs in this frame.
    mChar->mAutoCrouchCheckTime = 0.0f;
    mChar->Update(0.1f);
    EXPECT_EQ(State(), "crouching");
    // The flag marks the crouch as the check's own doing. It is what allows the check to stand the
    // character up again later.
    EXPECT_EQ(mChar->mAutoCrouchFlags.Get(), Char::kAutoCrouch_Auto);

    // Crouched (the posture lowers the view), out from under the beam: up again when due.
    EXPECT_FLOAT_EQ(mChar->mViewOffset.Get().y, mChar->mCrouchOffset.Get());
    mChar->SetPosition(open);
    // The crouch happened at 10, so the next check is due at 11: it is still pending at 10.9 and
    // runs at 11.05.
    GameApp::mGameTime = 10.9f;
    mChar->Update(0.1f);
    EXPECT_EQ(State(), "crouching") << "crouched, not due before 1 s";
    GameApp::mGameTime = 11.05f;
    mChar->Update(0.1f);
    EXPECT_EQ(State(), "standing");
    EXPECT_EQ(mChar->mAutoCrouchFlags.Get(), 0);

    // A crouch of the character's own is never undone by the check.
    mChar->ExecuteCommandString("crouch", nullptr);
    // Set by hand to the lowered view that the automatic crouch was seen to have above, so that
    // the check finds a character that is fully down.
    mChar->mViewOffset = Vector3{0.0f, mChar->mCrouchOffset.Get(), 0.0f};
    ASSERT_EQ(State(), "crouching");
    // Another open spot, far enough from the last one to count as a move, so the check becomes due
    // again.
    mChar->SetPosition(Vector3{620.0f, rest, 160.0f});
    GameApp::mGameTime = 20.0f;
    mChar->Update(0.1f);
    EXPECT_EQ(State(), "crouching");
    // The time was moved on, which shows that the check did run and left the crouch alone, and was
    // not merely skipped.
    EXPECT_FLOAT_EQ(mChar->mAutoCrouchCheckTime, 20.0f + Char::kCrouchCheckCrouched);
}

// The client sends both the dialogue index and the order, so the frame has to cope with any 16-bit
// value. The rows take both ends of that range, the table's own entry count and the number after
// it; each leaves index 0.
TEST_F(CharUpdateTest, TheFrameDropsAPeersDialogueIndexThatNamesNoEntryAndEmptiesTheOrder)
{
    const int entries = GetDialogDataTable()->Count();
    const int kIndexes[] = {-1, 32767, -32768, entries, entries + 1, 1};
    for (int index : kIndexes) {
        SCOPED_TRACE(index);
        mChar->mDialogIndex = int16_t(index);
        mChar->mAICmd = 3;
        // A team value with all bits set goes along with the order; the frame has to get through
        // it and still empty the order.
        mChar->mAICmdTeam = 0xFF;
        mChar->Update(0.1f);
        EXPECT_EQ(mChar->mDialogIndex.Get(), 0);
        EXPECT_EQ(mChar->mAICmd.Get(), 0);
    }
}

// Both levels drop by the frame time and stop at 0: 0.05 less 0.1 gives 0, not a negative level.
// This goes on for the dead as well, but between 19 and 21 seconds after death the rest of the
// frame is left out.
TEST_F(CharUpdateTest, LevelsFallByTheFrameTimeAndTheLongDeadStopThere)
{
    const struct {
        int health;
        float deadAgo;
        float before, after;
        bool bodyRuns;
    } cases[] = {
        {100, 0, 1.0f, 0.9f, true},
        {100, 0, 0.05f, 0.0f, true},
        {0, 19, 3.0f, 2.9f, true},
        {0, 21, 3.0f, 2.9f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " " << c.deadAgo << " " << c.before);
        GameApp::mGameTime = 100.0f;
        mChar->mHealth = uint8_t(c.health);
        mChar->mDeadTime = 100.0f - c.deadAgo;
        mChar->mFlashbangLevel = c.before;
        mChar->mCSGasLevel = c.before;
        // A probe for the rest of the frame: a full frame empties the order, so a 2 that is still
        // there afterwards shows that Update returned early.
        mChar->mAICmd = 2;
        mChar->Update(0.1f);
        EXPECT_NEAR(mChar->mFlashbangLevel.Get(), c.after, 1e-5f);
        EXPECT_NEAR(mChar->mCSGasLevel.Get(), c.after, 1e-5f);
        EXPECT_EQ(mChar->mAICmd.Get(), c.bodyRuns ? 0 : 2) << "the rest of the frame runs";
    }
}

}  // namespace
