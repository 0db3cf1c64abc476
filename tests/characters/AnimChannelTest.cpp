// The animation channels of a character in the demo office: what a record schedules on the
// server, what it posts and answers when it ends, how the lower channel moves the character, and
// what the client's channels queue on the skin's animation controller.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "characters/AnimChannel.h"
#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharHandlerTable.h"
#include "engine/TextUtils.h"
#include "entities/MapLogicFixture.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "objects/Server.h"
#include "support/KindFiles.h"
#include "support/MemorySource.h"
#include "support/FatalCapture.h"
#include "world/AnimController.h"

namespace {

// Records named after the demo's animations, so that each has its animation file; the events
// they name are rows of the kind's machine, each of which traces what it is posted.
const char* const kKindFile = R"(InventoryItems
{
}
StateTable
{
standing step Debug(on)
standing land Debug(on)
standing again Debug(on)
standing hitdone Debug(on)
standing hitcancel Debug(on)
standing stop DoNothing
}
Animation
{
StandIdle_0    StandIdle_0   full   0     10  (0,0,0,0,0,0,0,0,0)     0 0     0       0          0
Walk_F_Slow    Walk_F_Slow   lower  walk  20  (0,0,10,0,0,5,0,0,60)   0 again 0       0          0
StandToCrouch  CrouchIdle_0  full   abs   25  (0,0,0,0,0,0,0,0,0)     0 0     hitdone hitcancel  (0.25=step,2.5=land)
CrouchToStand  0             full   abs   25  (0,0,0,0,0,0,0,0,0)     0 0     hitdone hitcancel  0
CrouchIdle_0   0             full   0     15  (0,0,0,0,0,0,0,0,0)     0 0     0       0          (0.1=step,0.2=land,0.3=step,0.4=land)
Rifle_Aim      Rifle_Aim     upper  aim   40  (0,0,0,0,0,0,0,0,0)     0 0     0       0          0
}
Transition
{
StandIdle_0 StandToCrouch 0.5
default default 0.3
}
)";

// A channel whose replicated index and region a test can store as the client receives them.
template <class Channel>
class ClientChannel : public Channel {
public:
    using Channel::Channel;
    // Stands in for replication: the index and region are written straight into the channel, with
    // none of the work Play does. Nothing is queued until the next Update reads them.
    void Receive(int16_t index, uint8_t region)
    {
        // The base class depends on the template parameter, so its members are found only through
        // this->.
        this->mCurrent = index;
        this->mRegion = region;
    }
};

// Tests built on this fixture make their own channels over mChar's body and hand them mAnims and
// mTrans, so each starts with no record behind it. The character's own channels come into play
// only where a test goes through CharBody.
class AnimChannelTest : public MapLogicTest {
protected:
    // The kind file has to be written before the character is made and before the tables are
    // fetched, as both go by its name. The fatal assertions stop here because the tests
    // dereference these pointers without checking them.
    void SetUp() override
    {
        MapLogicTest::SetUp();
        WriteSource("BG2_data.dat", kKindFile);
        mChar = Make<Char>("BG2", {"TargetName=walker", "Position=20", "Type=3", "Origin=300 0 160",
                                   "Skin=bg1_jacket", "MoveAxes=1 1 1"});
        ASSERT_NE(mChar, nullptr);
        ASSERT_NE(mChar->mStateMachine, nullptr);
        mAnims = GetAnimTable("BG2_data.dat");
        mTrans = GetTransTable("BG2_data.dat");
        ASSERT_TRUE(mAnims && mTrans);
        mRecorder = MakeRecorder("boss");
        ASSERT_NE(mRecorder, nullptr);
        // From here on PostedEvents() returns what was posted to the character since it was last
        // read. Reading empties the list, which is why tests call it once just to drop what
        // starting a record posted.
        RecordEvents(mChar);
    }

    // Stays at -1 unless the lookup finds the name. Record, Duration and Play use the result
    // without a check, so they must be given names that are in kKindFile.
    int Index(const char* name) const
    {
        int index = -1;
        mAnims->FindByName(name, &index);
        return index;
    }
    const AnimEntry* Record(const char* name) const { return mAnims->GetEntry(Index(name)); }
    // Read from the record's animation at run time, so the expected end times follow the content
    // and are not literals that need updating with it.
    float Duration(const char* name) const { return GetAnimDuration(Record(name)->anim); }
    // Starts a record on one channel directly, without CharBody choosing the channel. The channel
    // supplies its own end event, "timer" for the lower and "timer2" for the upper, and the region
    // comes from the record.
    void Play(AnimChannel& channel, const char* name, float minTime = 0.0f, NotifyProperty* notice = nullptr)
    {
        channel.Play(Record(name), Index(name), channel.GetEndEvent(), notice, minTime,
                     Record(name)->region);
    }
    // A notice for the recorder about the character.
    NotifyProperty Notice() const { return NotifyProperty(mRecorder, mChar); }
    // The whole planned length of the timer, not the time left, so it can be checked at any moment
    // after the start.
    static float Seconds(const TimerProperty& timer) { return timer.mExpiryTime - timer.mStartTime; }
    // The event's number in the character's own machine, which is what a timer carries as its
    // message.
    int Event(const char* name) const { return mChar->mStateMachine->FindEvent(name, 0); }

    Char* mChar = nullptr;
    CommandRecorder* mRecorder = nullptr;
    AnimDataTable* mAnims = nullptr;
    TransDataTable* mTrans = nullptr;
};

// ---- server: starting a record

TEST_F(AnimChannelTest, PlayStartsTheTimedEventsAndTheEndEventAfterTheLongestOfThem)
{
    // One start of a record. With plusDuration set, `end` is the blend added to the animation's
    // duration; otherwise it is the complete time in seconds.
    struct Case {
        const char* before;  // played first, or null
        const char* record;
        float minTime;
        bool plusDuration;   // the end is the record's duration plus `end`, else `end`
        float end;
    };
    // StandToCrouch names step at 0.25 and land at 2.5, so its end falls at 2.5 unless minTime is
    // longer: 4.0 gives 4.0.
    const Case cases[] = {
        // The timed events outlast the animation.
        {nullptr, "StandToCrouch", 0.0f, false, 2.5f},
        {nullptr, "StandToCrouch", 4.0f, false, 4.0f},
        // No timed events: the duration, plus the blend from the record played before it (the
        // default pair's 0.3 for a pair the table lacks), or minTime when longer.
        {nullptr, "CrouchToStand", 0.0f, true, 0.0f},
        {"StandIdle_0", "CrouchToStand", 0.0f, true, 0.3f},
        {"StandIdle_0", "CrouchToStand", 5.0f, false, 5.0f},
        // A looping record blends in over nothing.
        {"StandIdle_0", "Walk_F_Slow", 0.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        // A new channel for each case, so there is nothing to blend from unless `before` is
        // played.
        LowerBodyAnim lower(&mChar->mBody, mChar);
        lower.SetTables(mAnims, mTrans);
        if (c.before)
            Play(lower, c.before);
        Play(lower, c.record, c.minTime);
        const std::string what = std::string(c.before ? c.before : "-") + " " + c.record;
        EXPECT_EQ(lower.GetCurrent(), Index(c.record)) << what;
        EXPECT_EQ(lower.GetLast(), Index(c.record)) << what;
        EXPECT_EQ(lower.GetRegion(), Record(c.record)->region) << what;
        // For StandIdle_0 followed by CrouchToStand this is the duration of CrouchToStand plus
        // 0.3; with a minTime of 5 it is plainly 5.
        const float end = c.plusDuration ? Duration(c.record) + c.end : c.end;
        const TimerProperty& timer = lower.GetTimer(AnimChannel::kEndTimer);
        EXPECT_TRUE(timer.IsRunning()) << what;
        EXPECT_NEAR(Seconds(timer), end, 1e-4f) << what;
        EXPECT_STREQ(timer.mEventName.Text(), "timer") << what;
        // The timer holds the event both as text and as the machine's number. FindEvent returns a
        // signed int, hence the cast.
        EXPECT_EQ(timer.mMessage, static_cast<uint32_t>(Event("timer"))) << what;
        EXPECT_EQ(timer.mTarget.ResolveServer(), mChar) << what;
    }
}

// Timed events fill the timers from 0 in the order the record lists them, while the end event
// keeps a timer of its own, kEndTimer.
TEST_F(AnimChannelTest, TimedEventsGoToTheFirstTimersInTheirOrder)
{
    UpperBodyAnim upper(&mChar->mBody, mChar);
    upper.SetTables(mAnims, mTrans);
    Play(upper, "StandToCrouch");
    struct Expect {
        float seconds;
        const char* event;
    };
    const Expect expected[] = {{0.25f, "step"}, {2.5f, "land"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(Seconds(upper.GetTimer(i)), expected[i].seconds, 1e-5f) << i;
        EXPECT_STREQ(upper.GetTimer(i).mEventName.Text(), expected[i].event) << i;
        EXPECT_EQ(upper.GetTimer(i).mMessage, static_cast<uint32_t>(Event(expected[i].event))) << i;
    }
    // The record names two timed events, so the third timer must be left idle.
    EXPECT_FALSE(upper.GetTimer(2).IsRunning());
    EXPECT_STREQ(upper.GetTimer(AnimChannel::kEndTimer).mEventName.Text(), "timer2");
}

// CrouchIdle_0 lists four timed events. The end event needs one of the four timers, which leaves
// room for three, and the fourth timed event stops the start with a fatal error.
TEST_F(AnimChannelTest, AFourthTimedEventIsFatal)
{
    LowerBodyAnim lower(&mChar->mBody, mChar);
    lower.SetTables(mAnims, mTrans);
    EXPECT_EQ(CaptureFatal([&] { Play(lower, "CrouchIdle_0"); }), "Max of 4 timers exceeded");
}

// Event names are resolved in the machine of the character that plays the record, not in the kind
// the record came from. Here a BG3 character plays a record of the BG2 table, and its machine has
// neither step nor land.
TEST_F(AnimChannelTest, AnEventTheMachineLacksIsTracedAndItsTimerRunsAllTheSame)
{
    WriteSource("BG3_data.dat", KindFiles::kText);
    Char* other = Make<Char>("BG3", {"TargetName=other", "Position=21", "Type=3"});
    ASSERT_NE(other, nullptr);
    LowerBodyAnim lower(&other->mBody, other);
    lower.SetTables(mAnims, mTrans);
    // Drops the traces left by making the character, so the two found below come from Play.
    sTraces.clear();
    Play(lower, "StandToCrouch");
    EXPECT_TRUE(Traced("'step' is not a valid event"));
    EXPECT_TRUE(Traced("'land' is not a valid event"));
    EXPECT_TRUE(lower.GetTimer(0).IsRunning());
    EXPECT_TRUE(lower.GetTimer(1).IsRunning());
}

// ---- server: ending a record

TEST_F(AnimChannelTest, EndingPostsTheDoneOrCancelEventAndAnswersTheNotice)
{
    // `done` chooses between the done and the cancel event and sets the code of the answer, 0 or
    // -2. `post` silences the event only: the notice is answered in all four cases.
    struct Case {
        const char* name;
        int done;
        int post;
        std::vector<std::string> events;
        int code;
    };
    const Case cases[] = {
        {"done", 1, 1, {"hitdone"}, 0},
        {"done quietly", 1, 0, {}, 0},
        {"cancelled", 0, 1, {"hitcancel"}, -2},
        {"cancelled quietly", 0, 0, {}, -2},
    };
    for (const Case& c : cases) {
        LowerBodyAnim lower(&mChar->mBody, mChar);
        lower.SetTables(mAnims, mTrans);
        NotifyProperty notice = Notice();
        Play(lower, "StandToCrouch", 0.0f, &notice);
        // Drops whatever starting the record posted, so the next read holds only the events of
        // EndAnim.
        PostedEvents();
        mRecorder->mNotices.clear();
        lower.EndAnim(c.done, c.post);
        EXPECT_EQ(PostedEvents(), c.events) << c.name;
        // Ending clears the current record but leaves it readable as the last one.
        EXPECT_EQ(lower.GetCurrent(), -1) << c.name;
        EXPECT_EQ(lower.GetLast(), Index("StandToCrouch")) << c.name;
        for (int i = 0; i < AnimChannel::kTimerCount; ++i)
            EXPECT_FALSE(lower.GetTimer(i).IsRunning()) << c.name << " " << i;
        // The answer reaches the recorder through a tick, so mNotices is compared only after one.
        Tick();
        EXPECT_EQ(mRecorder->mNotices, std::vector<int>{c.code}) << c.name;
        // The notice is answered once.
        lower.EndAnim(c.done, c.post);
        Tick();
        EXPECT_EQ(mRecorder->mNotices, std::vector<int>{c.code}) << c.name;
    }
}

TEST_F(AnimChannelTest, EndingWithNothingPlayingAnswersTheNoticeCancelled)
{
    LowerBodyAnim lower(&mChar->mBody, mChar);
    lower.SetTables(mAnims, mTrans);
    // One notice object serves both plays below: answering it for the first record does not use up
    // the caller's copy.
    NotifyProperty notice = Notice();
    Play(lower, "StandToCrouch", 0.0f, &notice);
    lower.EndAnim(1, 1);
    Tick();
    // Forgets the answer to the first record, so that the one code expected at the end belongs to
    // the second.
    mRecorder->mNotices.clear();
    // A notice given with nothing playing: a cancelled record that cannot post.
    Play(lower, "CrouchToStand", 0.0f, &notice);
    lower.EndAnim(1, 0);
    Tick();
    // Ending with done set and post clear still answers 0; it is only the done event that is left
    // out.
    EXPECT_EQ(mRecorder->mNotices, std::vector<int>{0});
}

// A start on a busy channel ends the running record as cancelled, with its event posted: hitcancel
// goes out and its notice is answered with -2 before the new record counts as current.
TEST_F(AnimChannelTest, PlayingCancelsTheRecordBeforeIt)
{
    LowerBodyAnim lower(&mChar->mBody, mChar);
    lower.SetTables(mAnims, mTrans);
    NotifyProperty first = Notice();
    Play(lower, "StandToCrouch", 0.0f, &first);
    // Without this read, anything posted by the first start would be mixed with the hitcancel
    // expected next.
    PostedEvents();
    Play(lower, "CrouchToStand");
    EXPECT_EQ(PostedEvents(), std::vector<std::string>{"hitcancel"});
    Tick();
    EXPECT_EQ(mRecorder->mNotices, std::vector<int>{-2});
    // The new record took no notice of its own: ending it answers nothing.
    lower.EndAnim(1, 1);
    Tick();
    EXPECT_EQ(mRecorder->mNotices, std::vector<int>{-2});
}

// Each call of ServerUpdate posts the event once, so the rate follows the server's frames and not
// a timer. Three calls give three events.
TEST_F(AnimChannelTest, TheRepeatEventIsPostedEveryServerFrameWhileTheRecordPlays)
{
    LowerBodyAnim lower(&mChar->mBody, mChar);
    lower.SetTables(mAnims, mTrans);
    Play(lower, "Walk_F_Slow");
    PostedEvents();
    for (int i = 0; i < 3; ++i)
        lower.ServerUpdate(0.1f);
    EXPECT_EQ(PostedEvents(), (std::vector<std::string>{"again", "again", "again"}));
    // Walk_F_Slow names neither a done nor a cancel event, so even an end that may post adds
    // nothing, and the list must be empty after the next update.
    lower.EndAnim(1, 1);
    lower.ServerUpdate(0.1f);
    EXPECT_TRUE(PostedEvents().empty());
}

// ---- server: the lower channel moves the character

TEST_F(AnimChannelTest, SetMotionKeepsTheRootVelocityBetweenStartAndTarget)
{
    // The values are speeds along z: what the channel has, then the start and target of the new
    // motion.
    struct Case {
        float current, start, target, expected;
    };
    // The speed the channel already has is clamped to the range from start to target, whichever of
    // them is larger. With 10 to 60, a speed of 0 becomes 10, 30 is kept and 90 becomes 60.
    const Case cases[] = {
        {0.0f, 10.0f, 60.0f, 10.0f},    // below the start of a positive target
        {30.0f, 10.0f, 60.0f, 30.0f},   // between
        {90.0f, 10.0f, 60.0f, 60.0f},   // past the target
        {0.0f, -10.0f, -60.0f, -10.0f}, // above the start of a negative target
        {-90.0f, -10.0f, -60.0f, -60.0f},
        {-30.0f, -10.0f, -60.0f, -30.0f},
        {5.0f, 0.0f, 0.0f, 0.0f},       // a target of 0 stops it
    };
    for (const Case& c : cases) {
        LowerBodyAnim lower(&mChar->mBody, mChar);
        // Start and target are equal here, so the clamp leaves exactly c.current as the root
        // velocity, whatever the channel held before.
        lower.SetMotion({0, 0, c.current}, {}, {0, 0, c.current}, 0);
        // The step has a different value on each axis, so a mix-up of axes would show in the check
        // of y.
        lower.SetMotion({c.start, 0, c.start}, {1, 2, 3}, {c.target, 0, c.target}, 1);
        EXPECT_FLOAT_EQ(lower.GetRootVelocity().z, c.expected) << c.current << " " << c.start << " " << c.target;
        EXPECT_EQ(lower.GetFollow(), 1);
        EXPECT_FLOAT_EQ(lower.GetVelocityStep().y, 2.0f);
        EXPECT_FLOAT_EQ(lower.GetTargetVelocity().z, c.target);
    }
}

TEST_F(AnimChannelTest, TheRootVelocityRampsTowardTheTargetAndCarriesTheCharacterAlongItsHeading)
{
    // Start, step and target are in the character's own frame, x to its right and z ahead. The
    // expected move is in world axes.
    struct Case {
        const char* name;
        float heading;
        Vector3 start, step, target;
        Vector3 expectedMove; // after three frames of 0.1 s
    };
    const float pi = 3.14159265f;
    // The step is added before the move, so a start of 10 with a step of 5 already moves at 15 in
    // the first frame: 1.5 + 2.0 + 2.5 = 6. With a step of 50 the speed is held at 20, which is 2
    // a frame. At 1000 a frame would move 100, but the limit of 8 gives 24 over three frames.
    const Case cases[] = {
        // 15, 20, 25 units/s for 0.1 s each.
        {"ahead", 0.0f, {0, 0, 10}, {0, 0, 5}, {0, 0, 60}, {0, 0, 6.0f}},
        // The step never passes the target.
        {"at the target", 0.0f, {0, 0, 10}, {0, 0, 50}, {0, 0, 20}, {0, 0, 6.0f}},
        // A heading of 90 degrees turns ahead into +x, and the right into -z.
        {"turned ahead", pi / 2, {0, 0, 10}, {0, 0, 5}, {0, 0, 60}, {6.0f, 0, 0}},
        {"turned right", pi / 2, {10, 0, 0}, {5, 0, 0}, {60, 0, 0}, {0, 0, -6.0f}},
        // Half the bound radius (16) a frame at most.
        {"capped", 0.0f, {0, 0, 1000}, {0, 0, 0}, {0, 0, 1000}, {0, 0, 24.0f}},
        {"still", 0.0f, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        LowerBodyAnim lower(&mChar->mBody, mChar);
        // The radius sets the limit on a frame's move, so it is fixed here and not left to the
        // character's own value.
        mChar->mBoundRadius = 16.0f;
        mChar->mCharHeading = c.heading;
        // A falling character ignores the root velocity, so the flag must be off for a move along
        // the ground.
        mChar->mFalling = 0;
        // The cases share one character, so the velocity left by the case before is cleared.
        mChar->mPosVel = Vector3{};
        // The character is not put back between cases, so each move is measured from where this
        // one starts.
        const Vector3 from = mChar->mPos.Get();
        lower.SetMotion(c.start, c.step, c.target, 0);
        for (int i = 0; i < 3; ++i)
            lower.ServerUpdate(0.1f);
        const Vector3 moved = Minus(mChar->mPos.Get(), from);
        EXPECT_NEAR(moved.x, c.expectedMove.x, 1e-3f) << c.name;
        EXPECT_NEAR(moved.y, c.expectedMove.y, 1e-3f) << c.name;
        EXPECT_NEAR(moved.z, c.expectedMove.z, 1e-3f) << c.name;
    }
}

// The mask applies to the position, not to the velocity. With z masked out, mPosVel still shows
// the frame's 5 units (50 for 0.1 s) while the character stays where it is.
TEST_F(AnimChannelTest, TheMoveAxesMaskTheMovement)
{
    LowerBodyAnim lower(&mChar->mBody, mChar);
    // Only z is masked, and with a heading of 0 that is the axis the motion below runs along.
    mChar->mMoveAxes = Vector3{1, 1, 0};
    mChar->mCharHeading = 0.0f;
    mChar->mFalling = 0;
    mChar->mBoundRadius = 16.0f;
    const Vector3 from = mChar->mPos.Get();
    lower.SetMotion({0, 0, 50}, {}, {0, 0, 50}, 0);
    lower.ServerUpdate(0.1f);
    EXPECT_FLOAT_EQ(mChar->mPosVel.Get().z, 5.0f);
    EXPECT_FLOAT_EQ(mChar->mPos.Get().z, from.z);
}

// Unlike the tests above, this one goes through CharBody, so the motion comes from the record: the
// row of Walk_F_Slow gives a start of 10, a step of 5 and a target of 60 along z.
TEST_F(AnimChannelTest, ARecordsMotionEndsWithItUnlessAnotherRecordTakesOver)
{
    struct Case {
        const char* name;
        // What happens to the walk after its third frame. The lambdas capture nothing, which is
        // what lets them be stored as plain function pointers.
        void (*after)(CharBody&);
        float speed; // of the next frame
    };
    // Three frames bring the walk to 15, 20 and 25. A replay keeps 25, since it lies between 10
    // and 60, and the next frame moves at 30, which is 3 units in 0.1 s. Restarting the ramp would
    // give 15.
    const Case cases[] = {
        {"ended", [](CharBody& body) { body.PostToLower(1); }, 0.0f},
        {"cancelled", [](CharBody& body) { body.CancelLower(); }, 0.0f},
        // The walk's ramp (10, then 5 more a frame) goes on through a replay.
        {"replayed", [](CharBody& body) { body.PlayAnim("Walk_F_Slow", nullptr, 0.0f); }, 30.0f},
    };
    for (const Case& c : cases) {
        CharBody& body = mChar->mBody;
        LowerBodyAnim& lower = body.GetLower();
        mChar->mBoundRadius = 16.0f;
        mChar->mCharHeading = 0.0f;
        mChar->mFalling = 0;
        // The idle's motion is all zeros, and a target of 0 stops the root velocity. Without it
        // the walk could carry on from the speed the case before reached, and not from 10.
        body.PlayAnim("StandIdle_0", nullptr, 0.0f);
        ASSERT_EQ(body.PlayAnim("Walk_F_Slow", nullptr, 0.0f), 1) << c.name;
        for (int i = 0; i < 3; ++i)
            lower.ServerUpdate(0.1f);
        c.after(body);
        const Vector3 from = mChar->mPos.Get();
        lower.ServerUpdate(0.1f);
        EXPECT_NEAR(mChar->mPos.Get().z - from.z, c.speed * 0.1f, 1e-3f) << c.name;
        // A second frame shows that the outcome lasts: the ended and cancelled walks leave no
        // velocity behind, and the replayed one still has some.
        lower.ServerUpdate(0.1f);
        EXPECT_EQ(mChar->mPosVel.Get().z == 0.0f, c.speed == 0.0f) << c.name;
    }
}

// While mFalling is set, the vertical speed alone moves the character, by the new value of
// mPosVel.y in that frame.
TEST_F(AnimChannelTest, AFallingCharacterGainsDownwardSpeedToALimit)
{
    struct Case {
        float before, dt, after;
    };
    // The old speed is scaled by dt and 38.4 is taken off: -100 gives -10 - 38.4 = -48.4. For
    // -5000 the sum would be -538.4, and the limit holds it at -153.6.
    const Case cases[] = {
        {0.0f, 0.1f, -38.4f},
        {-100.0f, 0.1f, -48.4f},
        {-5000.0f, 0.1f, -153.6f},
    };
    for (const Case& c : cases) {
        LowerBodyAnim lower(&mChar->mBody, mChar);
        mChar->mFalling = 1;
        mChar->mPosVel = Vector3{0, c.before, 0};
        // Taken anew for each case, since the character keeps falling from where the last one left
        // it.
        const Vector3 from = mChar->mPos.Get();
        // The root velocity does not move a falling body.
        lower.SetMotion({0, 0, 50}, {}, {0, 0, 50}, 0);
        lower.ServerUpdate(c.dt);
        EXPECT_NEAR(mChar->mPosVel.Get().y, c.after, 1e-3f) << c.before;
        EXPECT_NEAR(mChar->mPos.Get().y - from.y, c.after, 1e-3f) << c.before;
        EXPECT_FLOAT_EQ(mChar->mPos.Get().z, from.z) << c.before;
    }
}

// ---- client: what the channels queue on the controller

class AnimChannelClientTest : public AnimChannelTest {
protected:
    // The tick comes before the lookup so that the client has its copy of the character. The
    // copy's first skin must have a skeleton, because the tracks are queued on that skin's
    // animation controller.
    void SetUp() override
    {
        AnimChannelTest::SetUp();
        Tick();
        mCopy = AsChar(ClientCopyOf(mChar));
        ASSERT_NE(mCopy, nullptr);
        ASSERT_NE(mCopy->mSkins[0].GetSkeleton(), nullptr);
    }
    // The two properties of a queued track that the tests compare: its kind and the animation it
    // names.
    struct Track {
        int kind;
        std::string name;
    };
    // The tracks in queue order. A channel without a controller gives an empty list, so "nothing
    // queued" can be tested without a special case.
    static std::vector<Track> Tracks(AnimChannel& channel)
    {
        std::vector<Track> tracks;
        if (AnimController* controller = channel.GetAnim().GetController())
            for (int i = 0; i < controller->GetTrackCount(); ++i)
                tracks.push_back({controller->GetTrack(i)->Kind(), controller->GetTrack(i)->AnimName()});
        return tracks;
    }

    Char* mCopy = nullptr;
};

TEST_F(AnimChannelClientTest, ARecordQueuesItsBlendItselfAndItsNextAnimation)
{
    // In currentAfter only -1 is taken literally; another value means that the record itself is
    // still current.
    struct Case {
        const char* last;   // the record the client queued before, or null
        const char* record;
        std::vector<Track> tracks;
        int currentAfter;   // -1 when cleared
    };
    // Short names for the two track kinds, to keep the expected queues below on one line each.
    constexpr int P = AnimTrack::kKind_Play, B = AnimTrack::kKind_Blend;
    const Case cases[] = {
        // The first record blends from nothing; its next follows blended by the default pair.
        {nullptr, "StandToCrouch", {{P, "StandToCrouch"}, {B, "CrouchIdle_0"}, {P, "CrouchIdle_0"}}, -1},
        // From the idle: the table's 0.5.
        {"StandIdle_0", "StandToCrouch",
         {{B, "StandToCrouch"}, {P, "StandToCrouch"}, {B, "CrouchIdle_0"}, {P, "CrouchIdle_0"}}, -1},
        // A loop queues itself twice and stays current.
        {nullptr, "Walk_F_Slow", {{P, "Walk_F_Slow"}, {P, "Walk_F_Slow"}}, 0},
        {nullptr, "CrouchToStand", {{P, "CrouchToStand"}}, -1},
    };
    for (const Case& c : cases) {
        ClientChannel<LowerBodyAnim> lower(&mCopy->mBody, mCopy);
        lower.SetClientTables(mAnims, mTrans);
        if (c.last) {
            // The earlier record must pass through an Update to count as the last one; storing its
            // index alone would give the new record nothing to blend from.
            lower.Receive(static_cast<int16_t>(Index(c.last)), 0);
            lower.Update(0.1f);
        }
        lower.Receive(static_cast<int16_t>(Index(c.record)), static_cast<uint8_t>(Record(c.record)->region));
        lower.Update(0.1f);
        const std::vector<Track> tracks = Tracks(lower);
        // Fatal, because the loop below indexes both lists with the same counter.
        ASSERT_EQ(tracks.size(), c.tracks.size()) << c.record;
        for (size_t i = 0; i < tracks.size(); ++i) {
            EXPECT_EQ(tracks[i].kind, c.tracks[i].kind) << c.record << " " << i;
            // Names are compared without regard to case, so the spelling in the table need not
            // match the one the track reports.
            EXPECT_TRUE(StrEqualNoCase(tracks[i].name.c_str(), c.tracks[i].name.c_str()))
                << c.record << " " << i << " " << tracks[i].name;
        }
        // A record that does not loop is cleared once its tracks are queued, and only the last
        // index remembers it. A loop stays current, so later updates can top it up.
        EXPECT_EQ(lower.GetCurrent(), c.currentAfter == -1 ? -1 : Index(c.record)) << c.record;
        EXPECT_EQ(lower.GetLast(), Index(c.record)) << c.record;
    }
}

// The queue is blend, StandToCrouch, blend, CrouchIdle_0, so the blends are tracks 0 and 2. Their
// durations are in milliseconds: the table's 0.5 s gives 500 and the default 0.3 s gives 300.
TEST_F(AnimChannelClientTest, TheBlendOfARecordIsTheTransitionTime)
{
    ClientChannel<LowerBodyAnim> lower(&mCopy->mBody, mCopy);
    lower.SetClientTables(mAnims, mTrans);
    lower.Receive(static_cast<int16_t>(Index("StandIdle_0")), 0);
    lower.Update(0.1f);
    lower.Receive(static_cast<int16_t>(Index("StandToCrouch")), 0);
    lower.Update(0.1f);
    AnimController* controller = lower.GetAnim().GetController();
    ASSERT_NE(controller, nullptr);
    // The kind is asserted before each cast, since a static_cast would not notice a track of
    // another type.
    ASSERT_EQ(controller->GetTrack(0)->Kind(), AnimTrack::kKind_Blend);
    EXPECT_EQ(static_cast<AnimBlendTrack*>(controller->GetTrack(0))->mDuration, 500u);
    ASSERT_EQ(controller->GetTrack(2)->Kind(), AnimTrack::kKind_Blend);
    EXPECT_EQ(static_cast<AnimBlendTrack*>(controller->GetTrack(2))->mDuration, 300u);
}

TEST_F(AnimChannelClientTest, APlayingLoopIsKeptQueuedNotRestarted)
{
    ClientChannel<LowerBodyAnim> lower(&mCopy->mBody, mCopy);
    lower.SetClientTables(mAnims, mTrans);
    lower.Receive(static_cast<int16_t>(Index("Walk_F_Slow")), 1);
    lower.Update(0.1f);
    AnimController* controller = lower.GetAnim().GetController();
    ASSERT_NE(controller, nullptr);
    AnimTrack* first = controller->GetTrack(0);
    // Copied now, because this track has left the controller by the time its start is compared.
    const uint32_t started = first->mStart;
    // The first walk ends; the loop is topped up behind the one that plays.
    for (int i = 0; i < 12; ++i) {
        // The tick moves the clock, FrameUpdate lets the controller retire what has ended, and
        // only then can Update see that the queue needs another loop.
        Tick();
        lower.GetAnim().FrameUpdate(0.1f, 0);
        lower.Update(0.1f);
    }
    // One track plays and one waits behind it; twelve updates must not pile up more.
    EXPECT_EQ(controller->GetTrackCount(), 2);
    EXPECT_NE(controller->GetTrack(0), first);
    EXPECT_GT(controller->GetTrack(0)->mStart, started);
    // The group is the region the record was received with, here 1.
    EXPECT_EQ(controller->GetTrack(0)->mGroup, 1u);
}

TEST_F(AnimChannelClientTest, AReplicatedIndexOutsideTheTableOrARegionOutsideTheThreeQueuesNothing)
{
    struct Case {
        int16_t index;
        uint8_t region;
    };
    // Count() is the first index past the end of the table, the closest wrong value. The last two
    // cases pair a valid index with a region beyond 0, 1 and 2, so the region alone must stop the
    // queueing.
    const Case cases[] = {
        {-1, 0},
        {32767, 0},
        {static_cast<int16_t>(mAnims->Count()), 0},
        {static_cast<int16_t>(Index("StandToCrouch")), 7},
        {static_cast<int16_t>(Index("StandToCrouch")), 255},
    };
    for (const Case& c : cases) {
        ClientChannel<LowerBodyAnim> lower(&mCopy->mBody, mCopy);
        lower.SetClientTables(mAnims, mTrans);
        lower.Receive(c.index, c.region);
        lower.Update(0.1f);
        EXPECT_TRUE(Tracks(lower).empty()) << c.index << " " << int(c.region);
    }
}

TEST_F(AnimChannelClientTest, TheAimBlendFollowsTheAimPitch)
{
    // The pitch in degrees, the blend it maps to, and the pose expected for that blend: four
    // frames of the aim record and the weight between them.
    struct Case {
        float degrees;
        float blend;
        uint32_t frames[4];
        float weight;
    };
    // The blend is 0.5 + degrees / 96, held within 0 and 1: 24 gives 0.75. From 0.5 up the frames
    // are 1, 1, 0, 0 with a weight of 2 * (blend - 0.5), here 0.5. Below that they are 2, 2, 1, 1
    // with a weight of 2 * blend, so -24 gives 0.25 and again 0.5.
    const Case cases[] = {
        {0.0f, 0.5f, {1, 1, 0, 0}, 0.0f},
        {24.0f, 0.75f, {1, 1, 0, 0}, 0.5f},
        {48.0f, 1.0f, {1, 1, 0, 0}, 1.0f},
        {80.0f, 1.0f, {1, 1, 0, 0}, 1.0f},
        {-24.0f, 0.25f, {2, 2, 1, 1}, 0.5f},
        {-48.0f, 0.0f, {2, 2, 1, 1}, 0.0f},
        {-80.0f, 0.0f, {2, 2, 1, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        const float pitch = c.degrees * 3.14159265f / 180.0f;
        EXPECT_NEAR(UpperBodyAnim::AimBlendOf(pitch), c.blend, 1e-3f) << c.degrees;
        ClientChannel<UpperBodyAnim> upper(&mCopy->mBody, mCopy);
        upper.SetClientTables(mAnims, mTrans);
        mCopy->mAimPitch = pitch;
        upper.Receive(static_cast<int16_t>(Index("Rifle_Aim")), 2);
        // The first pose has no blend and is reached at once; the next blends in from the aim
        // record itself (the default pair's 0.3 s).
        upper.Update(0.1f);
        EXPECT_NEAR(upper.GetLastAimBlend(), c.blend, 1e-3f) << c.degrees;
        // A value outside 0 to 1 matches no real blend, so the next Update takes the pose again
        // and queues it with a blend time.
        upper.SetLastAimBlend(-1.0f);
        upper.Update(0.1f);
        AnimController* controller = upper.GetAnim().GetController();
        ASSERT_NE(controller, nullptr) << c.degrees;
        ASSERT_EQ(controller->GetTrackCount(), 1) << c.degrees;
        ASSERT_EQ(controller->GetTrack(0)->Kind(), AnimTrack::kKind_Bilinear) << c.degrees;
        const auto* pose = static_cast<AnimBilinearTrack*>(controller->GetTrack(0));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pose->mFrames[i], c.frames[i]) << c.degrees << " " << i;
        EXPECT_NEAR(pose->mV, c.weight, 1e-3f) << c.degrees;
        EXPECT_EQ(pose->mDuration, 300u) << c.degrees;
        EXPECT_EQ(pose->mGroup, 2u) << c.degrees;
        // The aim record stays current: the client keeps posing it.
        EXPECT_EQ(upper.GetCurrent(), Index("Rifle_Aim")) << c.degrees;
    }
}

// Three updates in turn: a small change of pitch, a large one too soon after the pose, and the
// same large one once time has passed. Only the last may replace the pose.
TEST_F(AnimChannelClientTest, AnAimPoseIsTakenAgainWhenThePitchMovesButNeverPlaysItsPosesAsFrames)
{
    ClientChannel<UpperBodyAnim> upper(&mCopy->mBody, mCopy);
    upper.SetClientTables(mAnims, mTrans);
    mCopy->mAimPitch = 0.0f;
    upper.Receive(static_cast<int16_t>(Index("Rifle_Aim")), 2);
    upper.Update(0.1f);
    upper.SetLastAimBlend(-1.0f);
    upper.Update(0.1f);
    AnimController* controller = upper.GetAnim().GetController();
    ASSERT_NE(controller, nullptr);
    // Gives -1, which no pose has as its weight, unless the queue is exactly one bilinear track.
    // The weight checks therefore also catch a wrong kind or number of tracks.
    auto weight = [&] {
        return controller->GetTrackCount() == 1 && controller->GetTrack(0)->Kind() == AnimTrack::kKind_Bilinear
                   ? static_cast<AnimBilinearTrack*>(controller->GetTrack(0))->mV
                   : -1.0f;
    };
    ASSERT_FLOAT_EQ(weight(), 0.0f);
    // A change of the blend within 0.1, or within 0.1 s of the pose, keeps the pose.
    mCopy->mAimPitch = 0.1f;
    // 0.1 rad is about 5.7 degrees and moves the blend by about 0.06, too little for a new pose.
    upper.Update(0.1f);
    EXPECT_FLOAT_EQ(weight(), 0.0f);
    mCopy->mAimPitch = 0.5f;
    // 0.5 rad moves the blend by about 0.3, which is enough, but the clock has not advanced since
    // the pose was taken.
    upper.Update(0.1f);
    EXPECT_FLOAT_EQ(weight(), 0.0f);
    // Two ticks bring the clock past the 0.1 s for which a pose is held, so the pending change of
    // pitch is now taken.
    Tick();
    Tick();
    upper.GetAnim().FrameUpdate(0.1f, 0);
    upper.Update(0.1f);
    EXPECT_NEAR(weight(), 2.0f * (UpperBodyAnim::AimBlendOf(0.5f) - 0.5f), 1e-4f);
    EXPECT_NEAR(upper.GetLastAimBlend(), UpperBodyAnim::AimBlendOf(0.5f), 1e-4f);
    // The pose is held, and never followed by plain tracks of the aim record.
    for (int i = 0; i < 10; ++i) {
        // The pitch no longer changes, so these frames run past the end of the 300 ms blend with
        // nothing new to pose.
        Tick();
        upper.GetAnim().FrameUpdate(0.1f, 0);
        upper.Update(0.1f);
        for (int t = 0; t < controller->GetTrackCount(); ++t)
            EXPECT_EQ(controller->GetTrack(t)->Kind(), AnimTrack::kKind_Bilinear) << i << " " << t;
    }
}

// In follow mode the distance comes from the leader's root motion and only the direction from the
// follower's own target velocity, turned by its heading. Targets of 60 and -30 therefore cover the
// same length, in opposite directions.
TEST_F(AnimChannelClientTest, InFollowModeTheCharacterWalksAsFarAsItsLeadersAnimationMovesIt)
{
    // The leader walks on the client; its controller gives this frame's displacement.
    ClientChannel<LowerBodyAnim> leader(&mCopy->mBody, mCopy);
    leader.SetClientTables(mAnims, mTrans);
    leader.Receive(static_cast<int16_t>(Index("Walk_F_Slow")), 1);
    leader.Update(0.1f);
    Tick();
    leader.GetAnim().FrameUpdate(0.1f, 0);
    const Vector3 shift = leader.GetAnim().GetRootMotion();
    // Only the horizontal part counts; the rise and fall of the root in the animation is left out.
    const float length = std::sqrt(shift.x * shift.x + shift.z * shift.z);
    // With almost no displacement the checks below would pass for a character that stands still.
    ASSERT_GT(length, 0.5f);

    struct Case {
        const char* name;
        float heading;
        Vector3 target;
        Vector3 direction; // of the move; none for a target of zero
    };
    const Case cases[] = {
        {"ahead", 0.0f, {0, 0, 60}, {0, 0, 1}},
        {"turned", 3.14159265f / 2, {0, 0, 60}, {1, 0, 0}},
        {"back", 0.0f, {0, 0, -30}, {0, 0, -1}},
        {"still", 0.0f, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        LowerBodyAnim follower(&mChar->mBody, mChar);
        follower.SetLeader(&leader);
        mChar->mFalling = 0;
        mChar->mCharHeading = c.heading;
        // A leftover velocity that the frame has to replace; if it were kept, the "still" case
        // would move.
        mChar->mPosVel = Vector3{0, 0, 100};
        // Start and step are zero, so the root velocity has no part in the move. The last argument
        // turns following on.
        follower.SetMotion({}, {}, c.target, 1);
        const Vector3 from = mChar->mPos.Get();
        follower.ServerUpdate(0.1f);
        const Vector3 moved = Minus(mChar->mPos.Get(), from);
        EXPECT_NEAR(moved.x, c.direction.x * length, 1e-3f) << c.name;
        EXPECT_NEAR(moved.y, 0.0f, 1e-3f) << c.name;
        EXPECT_NEAR(moved.z, c.direction.z * length, 1e-3f) << c.name;
    }
    // Without the follow flag the root velocity moves it.
    LowerBodyAnim walker(&mChar->mBody, mChar);
    walker.SetLeader(&leader);
    mChar->mCharHeading = 0.0f;
    mChar->mBoundRadius = 16.0f;
    // The leader is still set but the flag is 0, so the move is 20 for 0.1 s, or 2 units, well
    // under the limit of 8 that the radius allows.
    walker.SetMotion({0, 0, 20}, {}, {0, 0, 20}, 0);
    const Vector3 from = mChar->mPos.Get();
    walker.ServerUpdate(0.1f);
    EXPECT_NEAR(mChar->mPos.Get().z - from.z, 2.0f, 1e-3f);
}

// ---- client: footsteps

// The demo's sounds and the step sounds of the footstep prefix "fx": walks on the default
// material (variants 0 and 1) and on carpet, and one run on the default material.
class FootstepTest : public AnimChannelClientTest {
protected:
    // Replaces the file system with one whose sounds.dat is the demo's file plus the step sounds.
    // The rows have to be there before the sound table is next read, so this is done ahead of the
    // start.
    void BeforeStart() override
    {
        std::ifstream demo(TROV_SOURCE_DIR "/content/demo/sounds.dat");
        std::stringstream text;
        text << demo.rdbuf();
        std::string sounds = text.str();
        // The rows go in just after the newline that precedes the closing brace of the section, so
        // they become its last lines and the brace keeps its own line.
        std::string steps;
        for (const char* name : {"fx_walk_0", "fx_walk_1", "fx_walk_Carpet_0", "fx_walk_Carpet_2", "fx_run_2"})
            steps += std::string(name) + " snd_step_tile 40 16 500 0\n";
        // At the end of the "Sounds" section.
        sounds.insert(sounds.find("\n}", sounds.find("Sounds\n{")) + 1, steps);
        auto* memory = new MemorySource;
        memory->Put("sounds.dat", std::vector<uint8_t>(sounds.begin(), sounds.end()));
        auto* dir = new DirFileManager;
        NameSet seen, duplicates;
        dir->Scan(TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data", seen, duplicates);
        auto* files = new FileManagerList;
        // The memory source is added ahead of the directory, which has a sounds.dat of its own;
        // the extended copy has to be the one that is found.
        files->Add(memory);
        files->Add(dir);
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
        // A table loaded from the old file system would lack the added rows, so it is dropped and
        // the next use reads the new file.
        app->mDataTables.Unload("SoundDataTable", "sounds.dat");
    }
    // In these tests thirdTexture supplies the footstep prefix. It is set on the client copy
    // before a test calls SetClientTables, after which the channel's step sounds can be looked up.
    void SetUp() override
    {
        AnimChannelClientTest::SetUp();
        mSkin.thirdTexture = "fx";
        mCopy->mSkinEntry = &mSkin;
    }
    // mSkin belongs to the fixture, so the character's pointer to it is cleared before the base
    // takes the world down.
    void TearDown() override
    {
        mCopy->mSkinEntry = nullptr;
        AnimChannelClientTest::TearDown();
    }
    // Gives 0 for a name the table lacks, the same value the channel uses for no sound. The tests
    // therefore check that an expected sound is not 0 before they compare it.
    static int Sound(const char* name)
    {
        int index = 0;
        GetSoundData(name, &index);
        return index;
    }

    SkinEntry mSkin;
};

TEST_F(FootstepTest, TheTableHoldsTheStepSoundsOfThePrefixByGaitMaterialAndVariant)
{
    LowerBodyAnim lower(&mCopy->mBody, mCopy);
    lower.SetClientTables(mAnims, mTrans);
    struct Case {
        int gait, material, variant;
        const char* sound; // null: none
    };
    // Gait 0 is the walk and 1 the run; material 0 is the default and 5 is carpet. Variants keep
    // their own numbers: carpet has 0 and 2, and the gap at 1 stays empty and is not closed up.
    const Case cases[] = {
        {0, 0, 0, "fx_walk_0"},        {0, 0, 1, "fx_walk_1"},        {0, 0, 2, nullptr},
        {0, 5, 0, "fx_walk_Carpet_0"}, {0, 5, 1, nullptr},            {0, 5, 2, "fx_walk_Carpet_2"},
        {0, 7, 0, nullptr},            {1, 0, 2, "fx_run_2"},         {1, 0, 0, nullptr},
        {1, 5, 0, nullptr},            {0, 11, 2, nullptr},
    };
    for (const Case& c : cases) {
        const int expected = c.sound ? Sound(c.sound) : 0;
        if (c.sound) {
            ASSERT_NE(expected, 0) << c.sound;
        }
        EXPECT_EQ(lower.GetFootstep(c.gait, c.material, c.variant), expected)
            << c.gait << " " << c.material << " " << c.variant;
    }
    // Both feet count as planted before the first update.
    EXPECT_EQ(lower.IsFootPlanted(LowerBodyAnim::kLeft), 1);
    EXPECT_EQ(lower.IsFootPlanted(LowerBodyAnim::kRight), 1);
}

TEST_F(FootstepTest, AStepTakesTheSoundsOfItsMaterialElseOfTheDefaultMaterial)
{
    LowerBodyAnim lower(&mCopy->mBody, mCopy);
    lower.SetClientTables(mAnims, mTrans);
    // Several names mean that the choice is free among them.
    struct Case {
        int gait, material;
        std::vector<const char*> sounds; // the step is one of these; none for silence
    };
    // The fallback changes the material but keeps the gait: carpet has no run sounds, so a run on
    // it takes fx_run_2 and not a carpet walk.
    const Case cases[] = {
        {0, 5, {"fx_walk_Carpet_0", "fx_walk_Carpet_2"}},
        // Wood has no sounds of its own.
        {0, 7, {"fx_walk_0", "fx_walk_1"}},
        // A material outside 0..11 is the default material.
        {0, 200, {"fx_walk_0", "fx_walk_1"}},
        {0, -1, {"fx_walk_0", "fx_walk_1"}},
        {0, 12, {"fx_walk_0", "fx_walk_1"}},
        {1, 5, {"fx_run_2"}},
        {1, 200, {"fx_run_2"}},
    };
    for (const Case& c : cases) {
        std::vector<int> allowed;
        for (const char* name : c.sounds)
            allowed.push_back(Sound(name));
        std::vector<int> heard;
        // Enough draws that missing one of two variants is very unlikely. For carpet they also
        // show that the empty variant 1 is never chosen, since its 0 is not among the allowed
        // sounds.
        for (int i = 0; i < 40; ++i) {
            const int step = lower.ChooseFootstep(c.gait, c.material);
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), step), allowed.end())
                << c.gait << " " << c.material << " " << step;
            // Keeps each sound once, so the size of the list is the number of different variants
            // drawn.
            if (std::find(heard.begin(), heard.end(), step) == heard.end())
                heard.push_back(step);
        }
        EXPECT_EQ(heard.size(), allowed.size()) << "every variant is drawn: " << c.gait << " " << c.material;
    }
}

TEST_F(FootstepTest, WithoutAPrefixThereAreNoSteps)
{
    // Changed before the channel gets its tables, so that no step sounds are found for it.
    mSkin.thirdTexture = "";
    LowerBodyAnim lower(&mCopy->mBody, mCopy);
    lower.SetClientTables(mAnims, mTrans);
    // The default material, one with sounds of its own under "fx", and one out of range: none of
    // them may fall back to a sound.
    for (int material : {0, 5, 200})
        EXPECT_EQ(lower.ChooseFootstep(0, material), 0) << material;
}

} // namespace
