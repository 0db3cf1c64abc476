// The waits of an AI character and its speech gate: the transitions, the overdue notice, the
// one-check-a-second rule and the chance of a line, against the game's seeded generator.

#include <gtest/gtest.h>

#include <vector>

#include "ai/AIParameters.h"
#include "ai/AIWaitState.h"
#include "engine/MathUtils.h"

namespace {

// Checks the wait states by writing fields directly or calling the transitions, then comparing the
// results with tables of expected values. The fixture puts the global AI parameters back to their
// defaults before and after each test, so the expected times rest on those defaults. Time is
// passed in as plain numbers and the generator is seeded where a draw matters, which makes each
// outcome repeatable.
class WaitStates : public ::testing::Test {
protected:
    void SetUp() override { gAIParams = AIParameters{}; }
    void TearDown() override { gAIParams = AIParameters{}; }
};

// Writes the fields without going through the transitions, so a case can begin from a mix of old
// values and show which of them an operation clears.
AIWaitState InState(uint8_t state, uint32_t id, float until, float since)
{
    AIWaitState w;
    w.mState = state;
    w.mNoticeId = id;
    w.mUntil = until;
    w.mSince = since;
    return w;
}

TEST_F(WaitStates, TransitionsLeaveTheFieldsAsTheOperationSays)
{
    enum Op { Reset, Start, WaitForNotice, WaitUntil };
    const struct {
        AIWaitState before;
        Op op;
        float arg;
        uint8_t state;
        uint32_t id;
        float until, since;
    } cases[] = {
        {InState(4, 7, 9.0f, 2.0f), Reset, 0.0f, 0, 0, 0.0f, 0.0f},
        {InState(2, 7, 9.0f, 2.0f), Start, 5.0f, 1, 0, 0.0f, 5.0f},
        {InState(4, 0, 9.0f, 2.0f), WaitForNotice, 5.0f, 2, 33, 0.0f, 5.0f},
        {InState(2, 7, 0.0f, 2.0f), WaitUntil, 8.0f, 4, 7, 8.0f, 2.0f},
    };
    // Start and WaitForNotice clear the old end time, while WaitUntil keeps both the notice id and
    // the start: from id 7 and start 2 it changes only the state and the end, to 8.
    for (const auto& c : cases) {
        AIWaitState w = c.before;
        switch (c.op) {
        case Reset: w.Reset(); break;
        case Start: w.Start(c.arg); break;
        case WaitForNotice: w.WaitForNotice(c.arg, 33); break;
        case WaitUntil: w.WaitUntil(c.arg); break;
        }
        EXPECT_EQ(w.mState, c.state) << c.op;
        EXPECT_EQ(w.mNoticeId, c.id) << c.op;
        EXPECT_EQ(w.mUntil, c.until) << c.op;
        EXPECT_EQ(w.mSince, c.since) << c.op;
    }
}

TEST_F(WaitStates, ATimedWaitRunsOnlyOnceItsEndHasPassedAndANoticeWaitNever)
{
    // Of the states listed, only 4 depends on the clock; 0, 1 and 3 run at once and keep their
    // state, since nothing had to be resumed.
    const struct {
        uint8_t state;
        float until, now;
        bool resumes, runs;
        uint8_t after;
    } cases[] = {
        {4, 5.0f, 5.0f, false, false, 4},  // at the end itself it still waits
        {4, 5.0f, 5.5f, true, true, 1},
        {2, 5.0f, 9.0f, false, false, 2},
        {0, 0.0f, 9.0f, false, true, 0},
        {1, 0.0f, 9.0f, false, true, 1},
        {3, 0.0f, 9.0f, false, true, 3},
    };
    for (const auto& c : cases) {
        AIWaitState a = InState(c.state, 3, c.until, 1.0f);
        EXPECT_EQ(a.ResumeIfDue(c.now), c.resumes) << int(c.state) << " at " << c.now;
        // A fresh copy is needed because ResumeIfDue may already have changed the first one.
        // IsRunning has to do the resuming itself: with an end of 5.0 and a time of 5.5 it leaves
        // state 1 and a start of 5.5.
        AIWaitState b = InState(c.state, 3, c.until, 1.0f);
        EXPECT_EQ(b.IsRunning(c.now), c.runs) << int(c.state) << " at " << c.now;
        EXPECT_EQ(b.mState, c.after) << int(c.state) << " at " << c.now;
        if (c.resumes) {
            EXPECT_EQ(b.mSince, c.now);
        }
    }
}

TEST_F(WaitStates, ANoticeIsOverdueAfterDelayedTimeAndAFifthMoreWithoutTheAlarm)
{
    // No director: the alarm counts as down, so 0.3 + 0.2 seconds.
    AIWaitState w = InState(2, 3, 0.0f, 10.0f);
    // The wait began at 10, so the limit is 10.5; the two probes stand 0.05 to either side and
    // don't depend on float rounding at the limit.
    EXPECT_FALSE(w.IsOverdue(10.45f));
    EXPECT_TRUE(w.IsOverdue(10.55f));
    w.mState = 4;
    EXPECT_FALSE(w.IsOverdue(99.0f));
}

TEST_F(WaitStates, SpeechIsHeldOrSpeakingOrGrantedAtMostOnceASecond)
{
    AISpeechTimer t;
    t.Start(0.0f);
    EXPECT_EQ(t.mLastCheck, -999.0f);
    // From e = 30 whole seconds on a very-often line is always granted, without a draw.
    SeedRandom(5);
    EXPECT_TRUE(t.MaySpeak(30.0f, AISpeechTimer::kFrequency_VeryOften));
    EXPECT_TRUE(t.MaySpeak(30.0f, AISpeechTimer::kFrequency_VeryOften)) << "the same instant passes";
    EXPECT_FALSE(t.MaySpeak(30.5f, AISpeechTimer::kFrequency_VeryOften));
    EXPECT_FALSE(t.MaySpeak(31.0f, AISpeechTimer::kFrequency_VeryOften)) << "one second is still too soon";
    // Passing here shows that a check refused for coming too soon doesn't move the last check: it
    // is still 30.0, whereas counting from 30.5 would leave only 0.51 seconds.
    EXPECT_TRUE(t.MaySpeak(31.01f, AISpeechTimer::kFrequency_VeryOften));
    EXPECT_FALSE(t.MaySpeak(40.0f, 5)) << "no frequency above 4";
    EXPECT_EQ(t.mLastCheck, 40.0f) << "even a refused frequency counts as the check";

    t.WaitForNotice(50.0f, 9);
    EXPECT_FALSE(t.MaySpeak(100.0f, 0));
    // The start stays at the 50 set by WaitForNotice, so at 121 e is 71, well past the 30 seconds
    // of frequency 4, and no draw decides.
    t.WaitUntil(120.0f);
    EXPECT_FALSE(t.MaySpeak(120.0f, 4));
    // The line has ended: the timer runs again from now, and e is measured from before.
    EXPECT_TRUE(t.MaySpeak(121.0f, 4));
    EXPECT_EQ(t.mState, AIWaitState::kState_Running);
    EXPECT_EQ(t.mSince, 121.0f);
}

// Below T the check is granted when one draw % (T - e) is 0: the same draw decides as the table
// of divisors says.
TEST_F(WaitStates, BelowTheFrequencyALineIsGrantedWithChanceOneInTheSecondsLeft)
{
    // e counts in whole seconds: 12.7 becomes 12 and gives 30 - 12 = 18, and 29.9 gives 1, which
    // grants on every draw.
    const struct {
        int frequency;
        float e;
        int divisor;
    } cases[] = {
        {4, 0.0f, 30}, {4, 29.9f, 1}, {4, 12.7f, 18}, {3, 100.0f, 20}, {0, 3000.5f, 840},
    };
    for (const auto& c : cases) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SeedRandom(seed);
            const int draw = NextRandom();
            // Seeding again makes MaySpeak take the very draw just read; this holds only while the
            // check is the first to use the generator after seeding.
            SeedRandom(seed);
            AISpeechTimer t;
            t.Start(1000.0f);
            EXPECT_EQ(t.MaySpeak(1000.0f + c.e, c.frequency), draw % c.divisor == 0)
                << "frequency " << c.frequency << " e " << c.e << " seed " << seed;
        }
    }
}

TEST_F(WaitStates, HoldIfFreeHoldsAFreeOrDueTimerAndLeavesABusyOne)
{
    // The hold is tried at time 5, so a timed wait ending at 4 is due and gets taken over, while
    // one ending at 6 refuses and keeps its notice id 3.
    const struct {
        uint8_t state;
        float until;
        bool held;
        uint32_t id;
    } cases[] = {
        {0, 0.0f, true, 77}, {1, 0.0f, true, 77}, {4, 4.0f, true, 77}, {4, 6.0f, false, 3}, {2, 0.0f, false, 3},
    };
    for (const auto& c : cases) {
        AISpeechTimer t;
        t.mState = c.state;
        t.mUntil = c.until;
        t.mNoticeId = 3;
        EXPECT_EQ(t.HoldIfFree(5.0f, 77), c.held) << int(c.state);
        EXPECT_EQ(t.mNoticeId, c.id) << int(c.state);
        if (c.held) {
            EXPECT_EQ(t.mState, AIWaitState::kState_WaitingForNotice);
            EXPECT_EQ(t.mSince, 5.0f);
        }
    }
}

}  // namespace
