// The director's characters on a compiled map, real records: binding officers into their slots
// and elements (with both fatal texts), suspects and hostages up to their limits, the sender's
// first flags, the four-frame cycle and the passes' budgets on a scripted tick counter, notices,
// look-ups and the alarm.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/AISender.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "platform/Clock.h"
#include "support/FatalCapture.h"
#include "ai/TwoRoomMap.h"
#include "ai/navigation/AIWorldFixture.h"

namespace {

// The tick counter the passes read: the listed values first, then one more millisecond at
// every read.
class ScriptedTicks : public Clock {
public:
    // The script is used up one value a read. With {100, 100} the first two reads give 100 and the
    // later ones 101, 102 and so on, so a loop that polls the counter sees time pass without any
    // real waiting.
    explicit ScriptedTicks(std::deque<uint32_t> ticks) : mTicks(std::move(ticks)) {}
    // Asking for the time hands back the last tick given out and does not use up a scripted value.
    uint32_t GetTime() override { return mLast; }
    uint32_t GetTickCount() override
    {
        // The value is an unsigned 32-bit one, so the read after 0xFFFFFFFF gives 0. The wrap case
        // further down depends on this.
        if (mTicks.empty())
            return ++mLast;
        mLast = mTicks.front();
        mTicks.pop_front();
        return mLast;
    }
    void Sleep(uint32_t) override {}

private:
    std::deque<uint32_t> mTicks;
    uint32_t mLast = 0;
};

// Installed for its lifetime.
class TicksInstalled {
public:
    // SetClock hands back the clock it replaces, and that one is kept for the destructor. Only
    // pointers are stored, so the clock passed in must outlive this object.
    explicit TicksInstalled(Clock& clock) { mPrevious = SetClock(&clock); }
    ~TicksInstalled() { SetClock(mPrevious); }

private:
    Clock* mPrevious = nullptr;
};

// One person of the map: its kind, "Type", "Position" and where it stands.
struct Person {
    const char* kind;
    int type;
    int position;
    float x;
    float z;
};

// Fixture for the director on the two-room map. The pass cursors and the tuning parameters are
// globals that outlive a director, so they are reset or restored around each case; otherwise one
// case's budgets and cursor positions would leak into the next.
class DirectorRecords : public AIWorldFixture {
protected:
    void SetUp() override
    {
        AIWorldFixture::SetUp();
        StartMap(kTwoRoomMap);
        gAIPassState = AIPassState{};
        mSavedParams = gAIParams;
    }
    void TearDown() override
    {
        gAIParams = mSavedParams;
        gAIPassState = AIPassState{};
        AIWorldFixture::TearDown();
    }
    // Creates the character through the entity service from key=value texts. The result can be
    // null, so callers check it. The cases add their people before Create(), because the director
    // binds its records while it is being made.
    Char* Add(const Person& p)
    {
        const std::string name = "p" + std::to_string(mPeople++);
        const std::string pairs[] = {"TargetName=" + name, "Type=" + std::to_string(p.type),
                                     "Position=" + std::to_string(p.position),
                                     "Origin=" + std::to_string(p.x) + " 0 " + std::to_string(p.z)};
        // These pointers refer to the strings in `pairs`, which therefore have to stay alive until
        // CreateEntity returns.
        const char* texts[] = {pairs[0].c_str(), pairs[1].c_str(), pairs[2].c_str(), pairs[3].c_str()};
        return AsChar(CreateEntity(p.kind, texts, 4));
    }
    // A gtest ASSERT needs a function returning void and leaves only that function, so after a
    // failed creation the calling case still runs on with the people added so far.
    void AddAll(const std::vector<Person>& people)
    {
        for (const Person& p : people)
            ASSERT_NE(Add(p), nullptr) << p.kind;
    }
    // The director made now; its fatal text, if any, in `fatal`.
    AI_Entity* Create(std::string* fatal = nullptr)
    {
        // Starts null, so a creation cut off before the assignment in the lambda yields null.
        AI_Entity* ai = nullptr;
        const std::string text =
            CaptureFatal([&] { ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr)); });
        // A caller that passes no string expects no fatal text, so getting one fails the case
        // here.
        if (fatal)
            *fatal = text;
        else
            EXPECT_EQ(text, "");
        return ai;
    }
    // Copies the four seats in order, so one comparison covers them all and a failure prints the
    // full row. An empty seat is -1.
    static std::vector<int> Members(const TeamElement& element)
    {
        return {element.mMembers[0], element.mMembers[1], element.mMembers[2], element.mMembers[3]};
    }
    // Updates the director once over the scripted counter.
    static void UpdateOver(AI_Entity& ai, float dt, std::deque<uint32_t> ticks = {100, 100})
    {
        // The order matters: `installed` is declared after `clock` and so destroyed first, which
        // puts the previous clock back before the scripted one dies.
        ScriptedTicks clock(std::move(ticks));
        TicksInstalled installed(clock);
        ai.Update(dt);
    }

    int mPeople = 0;
    AIParameters mSavedParams;
};

// An officer's "Position" is its slot and must be unique on a map. Suspects all share 21 and
// hostages 20 without complaint, because their records are filled in order of binding.
Person Officer(int slot, float x = 120, float z = 60) { return {"TRV", Char::kCharType_Officer, slot, x, z}; }
Person Suspect(float x = 60, float z = 180) { return {"BG1", Char::kCharType_Suspect, 21, x, z}; }
Person Hostage(float x = 180, float z = 180) { return {"FH1", Char::kCharType_Hostage, 20, x, z}; }

// The officers placed and what the director should hold afterwards. `count` is one past the
// highest slot used, not the number of people: slots 8 and 10 give 11. In `whole` the seat is the
// slot less 8, so slot 10 sits in seat 2.
struct ElementCase {
    std::vector<Person> officers;
    int count;
    std::vector<int> red, blue, whole;
    int redValid, blueValid, allValid;
};

class OfficerSlots : public DirectorRecords, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(OfficerSlots, TeamOfficersJoinTheirElementsAndTheSenderTellsWhichStartInACell)
{
    const ElementCase& c = GetParam();
    AddAll(c.officers);
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->mOfficerCount, c.count);
    EXPECT_EQ(Members(ai->mElements[0]), c.red);
    EXPECT_EQ(Members(ai->mElements[1]), c.blue);
    EXPECT_EQ(Members(ai->mElements[2]), c.whole);
    for (int slot = 0; slot < AI_Entity::kMaxOfficers; ++slot) {
        bool placed = false;
        for (const Person& p : c.officers)
            placed = placed || p.position == slot;
        // Checked both ways: a slot with an officer must be active and every other one inactive.
        // In the first case slot 9 lies below the count of 11 and is still empty, so the count
        // alone does not tell which records are in use.
        EXPECT_EQ(ai->mOfficers[slot].mActive != 0, placed) << slot;
    }
    ASSERT_NE(ai->mSender, nullptr);
    // The sender is an entity of the world, so a look-up by kind and name has to lead to the very
    // object the director points to.
    EXPECT_EQ(FindEntity("AISender", "AISender"), ai->mSender);
    EXPECT_EQ(ai->mSender->mRedValid.Get(), c.redValid);
    EXPECT_EQ(ai->mSender->mBlueValid.Get(), c.blueValid);
    EXPECT_EQ(ai->mSender->mAllValid.Get(), c.allValid);
    EXPECT_EQ(ai->mLeadership, AI_Entity::kDefaultLeadership) << "no officer in slot 0";
    EXPECT_EQ(ai->FirstOfficerCell(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, OfficerSlots,
    ::testing::Values(
        // Red and blue in room a.
        ElementCase{{Officer(8), Officer(10, 160)}, 11, {8, -1, -1, -1}, {10, -1, -1, -1}, {8, -1, 10, -1}, 1, 1, 1},
        // Blue alone: red has no lead point, so blue's flag stays cleared.
        ElementCase{{Officer(10), Officer(11, 160)}, 12, {-1, -1, -1, -1}, {10, 11, -1, -1}, {-1, -1, 10, 11}, 0, 0,
                    1}));

struct FatalCase {
    std::vector<Person> officers;
    const char* text;
};

// Slot 11 binds in the suite above, so 12 is the first number refused. The second case puts two
// officers into slot 3 at different places, showing that the slot alone makes a duplicate.
class BrokenOfficers : public DirectorRecords, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(BrokenOfficers, EndTheProgramWithTheirText)
{
    AddAll(GetParam().officers);
    std::string fatal;
    {
        LeaksIgnored pause;
        Create(&fatal);
    }
    EXPECT_EQ(fatal, GetParam().text);
    // The program would have ended; the half-made director is gone.
    gAIEntity = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Maps, BrokenOfficers,
                         ::testing::Values(FatalCase{{Officer(8), Officer(12)}, "Invalid officer # 12 defined in the map."},
                                           FatalCase{{Officer(3), Officer(3, 160)},
                                                     "Duplicate officers at position 3 found."}));

TEST_F(DirectorRecords, FiftySuspectsAreDrivenTheFirstOneAndTheHostagesAfterStillBind)
{
    std::vector<Char*> suspects;
    // One more than the limit, laid out ten to a row and 20 units apart; the last, index 50, lands
    // at x 20, z 120.
    for (int i = 0; i < AI_Entity::kMaxSuspects + 1; ++i)
        suspects.push_back(Add(Suspect(20.0f + float(i % 10) * 20.0f, 20.0f + float(i / 10) * 20.0f)));
    Char* hostage = Add(Hostage());
    Char* player = Add(Officer(0));
    ASSERT_NE(hostage, nullptr);
    ASSERT_NE(player, nullptr);
    // Has to be set before the director exists, which takes its leadership from the officer in
    // slot 0 while it is being made.
    player->mAILeadership = 70;
    std::vector<std::string> traces;
    // The hook's lambda captures nothing, so it reaches the local vector through a static pointer.
    static std::vector<std::string>* sink = nullptr;
    sink = &traces;
    const DebugTraceHook previous = SetDebugTraceHook([](const char* text) { sink->push_back(text); });
    AI_Entity* ai = Create();
    // Put back before the first ASSERT after creation. An early return with the hook still
    // installed would leave it writing into a vector that is gone.
    SetDebugTraceHook(previous);
    ASSERT_NE(ai, nullptr);

    EXPECT_EQ(ai->mSuspectCount, AI_Entity::kMaxSuspects);
    EXPECT_EQ(ai->mHostageCount, 1);
    EXPECT_EQ(ai->mOfficerCount, 1);
    // 50 suspects, 1 hostage and 1 officer make 52; without the officer the civilians are 51. The
    // suspect over the limit counts in neither.
    EXPECT_EQ(ai->mCharacterTotal, 52);
    EXPECT_EQ(ai->mCivilianTotal, 51);
    EXPECT_EQ(ai->mLeadership, 70) << "the player's";
    EXPECT_EQ(ai->FindCharacter(suspects.front()), &ai->mSuspects[0]);
    EXPECT_EQ(ai->FindCharacter(suspects[49]), &ai->mSuspects[49]);
    EXPECT_EQ(ai->FindCharacter(suspects.back()), nullptr) << "the 51st is nobody's";
    EXPECT_EQ(ai->FindCharacter(hostage), &ai->mHostages[0]);
    EXPECT_EQ(ai->FindCharacter(player), &ai->mOfficers[0]);
    EXPECT_EQ(ai->FirstOfficerCell(), ai->mOfficers[0].mCell);
    EXPECT_EQ(ai->mSuspects[0].mClass, AICharacter::kClass_Suspect);
    EXPECT_EQ(ai->mHostages[0].mClass, AICharacter::kClass_Hostage);
    // Going over the limit is only traced, unlike a bad officer slot, and creation still runs on
    // to its last trace.
    EXPECT_NE(std::find(traces.begin(), traces.end(), "Too many Suspects in this map.  Limit is 50"), traces.end());
    EXPECT_EQ(traces.back(), "AI Entity created.");
}

TEST_F(DirectorRecords, FindCharacterAnswersOnlyBoundRecords)
{
    Char* hostage = Add(Hostage());
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    ASSERT_EQ(ai->FindCharacter(hostage), &ai->mHostages[0]);
    EXPECT_EQ(ai->FindCharacter(nullptr), nullptr);
    EXPECT_EQ(ai->FindCharacter(ai), nullptr) << "no record has that entity";
    // The record still points to the hostage; clearing mActive alone is enough to hide it from the
    // look-up.
    ai->mHostages[0].mActive = 0;
    EXPECT_EQ(ai->FindCharacter(hostage), nullptr);
}

TEST_F(DirectorRecords, ACharacterThatLeavesTheWorldIsLetGoOfAndTheRestThinkOn)
{
    Char* player = Add(Officer(0));
    Char* gone = Add(Hostage(60));
    Char* stays = Add(Hostage(100));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(stays, nullptr);
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    ASSERT_EQ(ai->FindCharacter(gone), &ai->mHostages[0]);
    ASSERT_GE(ai->FirstOfficerCell(), 0);

    player->Remove();
    gone->Remove();
    // The server frees them at the end of a tick; the director's passes run on over the records.
    for (int i = 0; i < 8; ++i)
        TickAfter(20);
    // No record awaits this notice, so the search finds no taker and has to cope with the records
    // whose characters are gone.
    NotifyProperty notice(nullptr, nullptr);
    ai->Notify(&notice);

    // Letting go clears both mActive and mChar. Records do not move up: the remaining hostage
    // keeps index 1 although index 0 is free, so pointers to live records stay valid.
    const struct {
        const AICharacter& record;
        bool bound;
    } records[] = {{ai->mOfficers[0], false}, {ai->mHostages[0], false}, {ai->mHostages[1], true}};
    for (const auto& r : records) {
        EXPECT_EQ(r.record.mActive != 0, r.bound) << int(r.record.mIndex);
        EXPECT_EQ(r.record.mChar != nullptr, r.bound) << int(r.record.mIndex);
    }
    EXPECT_EQ(ai->FindCharacter(stays), &ai->mHostages[1]);
    EXPECT_EQ(ai->FirstOfficerCell(), -1);
}

TEST_F(DirectorRecords, TheAlarmIsWhatIsAIReadyAnswers)
{
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(IsAIReady(), 0);
    // A clock value other than zero, so the time stamped by RaiseAlarm can be told from a field
    // that was never written.
    ai->mClock = 3.5f;
    ai->RaiseAlarm();
    EXPECT_EQ(ai->mAlarm, 1);
    EXPECT_FLOAT_EQ(ai->mAlarmTime, 3.5f);
    EXPECT_EQ(IsAIReady(), 1);
    // The director still exists here, so the answer 0 comes from the flag and not from a missing
    // director.
    ai->mAlarm = 0;
    EXPECT_EQ(IsAIReady(), 0);
}

// Where each pass's round robin stands.
std::vector<int> Cursors()
{
    return {gAIPassState.mCivilianIndex, gAIPassState.mPerceptionIndex, gAIPassState.mOfficerIndex};
}

TEST_F(DirectorRecords, FramesCycleCiviliansPerceptionOfficersPerceptionAndEachPassKeepsToItsBudget)
{
    // Eight hostages: civilians think within 3 + 8 / 6 ms, perception runs within 5 + 8 / 10 ms
    // less one, officers within 3 ms; the counter moves one millisecond a record.
    for (int i = 0; i < 8; ++i)
        Add(Hostage(20.0f + float(i) * 20.0f, 200));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    // The divisions are integer ones: 3 + 8 / 6 is 4 ms for the civilians and 5 + 8 / 10 - 1 is
    // also 4 ms for perception. Elapsed times 0 to 4 fit, which makes five records each; the
    // officers' 3 ms make four visits.
    gAIParams.mLOSTime = 5;
    gAIParams.mThinkTime = 3;
    // The cursors wrap at the number of records: 5 + 5 over eight records gives 2, and four visits
    // over three elements give 1. The paused frame does not use up a step of the cycle, since the
    // officers still get their turn right after it.
    const struct {
        float dt;
        std::vector<int> cursors;   // civilian, perception, officer
    } frames[] = {
        {0.1f, {5, 0, 0}},   // civilians: 5 records
        {0.1f, {5, 5, 0}},   // perception: 5 records
        {0.0f, {5, 5, 0}},   // a paused frame runs nothing
        {0.1f, {5, 5, 1}},   // officers: the three elements, then the first again
        {0.1f, {5, 2, 1}},   // perception: records 5, 6, 7, 0, 1
        {0.1f, {2, 2, 1}},   // civilians: records 5, 6, 7, 0, 1
    };
    float clock = ai->mClock;
    for (const auto& frame : frames) {
        // Each update gets a fresh counter that starts at 100, so the time used in one frame does
        // not eat into the next frame's budget.
        UpdateOver(*ai, frame.dt);
        clock += frame.dt;
        EXPECT_EQ(Cursors(), frame.cursors) << "after " << clock;
    }
    EXPECT_FLOAT_EQ(ai->mClock, clock);

    // Stopped, only the clock moves.
    ai->mRunning = 0;
    // Perception and officers would be next in the cycle. Two updates are made so that either
    // pass, had it run, would have moved its cursor.
    UpdateOver(*ai, 0.1f);
    UpdateOver(*ai, 0.1f);
    EXPECT_EQ(Cursors(), (std::vector<int>{2, 2, 1}));
    EXPECT_FLOAT_EQ(ai->mClock, clock + 0.2f);
}

TEST_F(DirectorRecords, AZeroPerceptionBudgetDoesNothingAZeroThinkBudgetStillThinksOnce)
{
    for (int i = 0; i < 3; ++i)
        Add(Hostage(20.0f + float(i) * 20.0f, 200));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    // With three hostages the shares per record come to 0, so the think budgets are 0 ms and
    // elapsed time 0 still fits once. The one millisecond taken off perception leaves it below
    // zero, and nothing fits.
    gAIParams.mLOSTime = 0;
    gAIParams.mThinkTime = 0;
    UpdateOver(*ai, 0.1f);
    EXPECT_EQ(Cursors(), (std::vector<int>{1, 0, 0})) << "one civilian";
    UpdateOver(*ai, 0.1f);
    EXPECT_EQ(Cursors(), (std::vector<int>{1, 0, 0})) << "no perception";
    UpdateOver(*ai, 0.1f);
    EXPECT_EQ(Cursors(), (std::vector<int>{1, 0, 1})) << "one element";
}

TEST_F(DirectorRecords, APassBegunJustBeforeTheCounterWrapsEnds)
{
    for (int i = 0; i < 8; ++i)
        Add(Hostage(20.0f + float(i) * 20.0f, 200));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    gAIParams.mThinkTime = 3;
    // Civilians' budget: 3 + 8 / 6 = 4 ms, begun where start + budget is the counter's last value.
    const uint32_t start = 0xFFFFFFFFu - 4u;
    // The reads go from 0xFFFFFFFB up to 0xFFFFFFFF and then to 0. No value can exceed a deadline
    // of 0xFFFFFFFF, so a pass comparing against it would not end; the difference from the start
    // grows to 5 across the wrap and stops it after five records.
    UpdateOver(*ai, 0.1f, {start, start});
    EXPECT_EQ(gAIPassState.mCivilianIndex, 5);
}

// Each record of `waiting` awaits the notice with its door wait.
void Await(const NotifyProperty& notice, std::initializer_list<AICharacter*> waiting)
{
    // Waiting again replaces the earlier serial, which lets records still waiting for the first
    // notice be used again for the second.
    for (AICharacter* record : waiting)
        record->mDoorWait.WaitForNotice(0.0f, notice.mSerial);
}

TEST_F(DirectorRecords, ANoticeGoesToTheFirstLiveRecordThatAwaitsItOfficersFirst)
{
    Char* officer = Add(Officer(8));
    Add(Hostage(60));
    Add(Hostage(100));
    Add(Hostage(140));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    AICharacter& team = ai->mOfficers[8];
    AICharacter& secured = ai->mHostages[0];
    AICharacter& first = ai->mHostages[1];
    AICharacter& second = ai->mHostages[2];
    constexpr uint8_t kWaiting = AIWaitState::kState_WaitingForNotice;

    // A wait is matched by the notice's serial, so the null arguments play no part. All three
    // records wait for the same serial, and the order of the search alone decides who gets it.
    NotifyProperty toAll(nullptr, nullptr);
    Await(toAll, {&team, &first, &second});
    ai->Notify(&toAll);
    EXPECT_NE(team.mDoorWait.mState, kWaiting) << "officers are offered first";
    EXPECT_EQ(first.mDoorWait.mState, kWaiting);
    EXPECT_EQ(second.mDoorWait.mState, kWaiting);

    // The posture lives on the character, not in the record. Without it mHostages[0] would be the
    // first taker, ahead of mHostages[1].
    secured.mChar->mState = AICharacter::kPosture_Secured;
    NotifyProperty toHostages(nullptr, nullptr);
    Await(toHostages, {&secured, &first, &second});
    ai->Notify(&toHostages);
    EXPECT_EQ(secured.mDoorWait.mState, kWaiting) << "a secured record is not offered";
    EXPECT_NE(first.mDoorWait.mState, kWaiting);
    EXPECT_EQ(second.mDoorWait.mState, kWaiting) << "the first taker ends the search";
    EXPECT_NE(officer, nullptr);
}

}  // namespace
