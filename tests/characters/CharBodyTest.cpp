// The body of a character in the real game on the demo map: region play with its priorities,
// the turn, the spine's twist, lean and recoil, the blood drops and the animation events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/AnimChannel.h"
#include "characters/BloodDrops.h"
#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharTurn.h"
#include "characters/SpineAim.h"
#include "entities/EffectSender.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/PresentationDataTables.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

constexpr float kDegree = 0.017453292f;

// A kind whose records show the priorities (the names are the demo's animations, so each has
// its resource): a looping idle of priority 0, a looping lower walk (10), a lower run (10), a
// full-body record (20), upper records of 20, 10 and 0.
const char* const kBodyKind =
    "Animation\n{\n"
    "StandIdle_0  StandIdle_0 full  0    0  (0,0,0,0,0,0,0,0,0)     0 0 0        0          0\n"
    "Walk_F_Slow  Walk_F_Slow lower walk 10 (0,0,10,0,0,5,0,0,60)   0 0 0        0          0\n"
    "Walk_F_Fast  0           lower run  10 (1,2,3,4,5,6,7,8,9)     0 0 LowDone  LowCancel  0\n"
    "Gassed       0           full  abs  20 (0,0,0,0,0,0,0,0,0)     0 0 FullDone FullCancel 0\n"
    "Flinch_0     0           upper rel  20 (0,0,0,0,0,0,0,0,0)     0 0 UpDone   UpCancel   0\n"
    "Flinch_1     0           upper rel  10 (0,0,0,0,0,0,0,0,0)     0 0 0        0          0\n"
    "CrouchIdle_0 0           upper 0    0  (0,0,0,0,0,0,0,0,0)     0 0 0        0          0\n"
    "Flashbanged  0           upper abs  5  (0,0,0,0,0,0,0,0,0)     0 0 0        0          0\n"
    "}\nTransition\n{\ndefault default 0.2\n}\n"
    "InventoryItems\n{\nNone 0 0 0 0 0 0 0 0 0 0 0 0\n}\n"
    // Rows with a handler, so that the events show in the state machine's trace.
    "StateTable\n{\n"
    "standing LowDone PlayDialog\n"
    "standing LowCancel PlayDialog\n"
    "standing FullDone PlayDialog\n"
    "standing FullCancel PlayDialog\n"
    "standing UpDone PlayDialog\n"
    "standing UpCancel PlayDialog\n"
    "standing timer PlayDialog\n"
    "standing timer2 PlayDialog\n"
    "}\n";

// Long enough that nothing ends while a case runs.
constexpr float kHold = 30.0f;

class CharBodyTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        WriteSource("BG2_data.dat", kBodyKind);
        mChar = Make<Char>("BG2", {"TargetName=bg2", "Skin=bg1_jacket", "Origin=0 0 0", "MoveAxes=0 0 0"});
        ASSERT_NE(mChar, nullptr);
        mRecorder = MakeRecorder("waiter");
        ASSERT_NE(mRecorder, nullptr);
    }
    CharBody& Body() { return mChar->mBody; }
    // Plays with a notice for the recorder; answers PlayAnim's result.
    int Play(const char* name, float minTime = kHold)
    {
        NotifyProperty notice(mRecorder, mChar);
        return Body().PlayAnim(name, &notice, minTime);
    }
    // The recorder's notice codes since the last call (delivered on the next tick).
    std::vector<int> Answers()
    {
        Tick();
        std::vector<int> codes = mRecorder->mNotices;
        mRecorder->mNotices.clear();
        return codes;
    }
    // The events posted since the last call but the "aim" that the server's frame posts for a
    // character its client sees.
    std::vector<std::string> BodyEvents()
    {
        std::vector<std::string> events = PostedEvents();
        std::erase(events, "aim");
        return events;
    }
    std::string Current(const AnimChannel& channel) const
    {
        const AnimEntry* record = channel.GetCurrentRecord();
        return record ? record->name.Text() : "-";
    }

    Char* mChar = nullptr;
    CommandRecorder* mRecorder = nullptr;
};

TEST_F(CharBodyTest, PriorityAndReplayDecideWhatStarts)
{
    // Each case starts from an idle body: first is played, then second.
    const struct {
        const char* first;
        const char* second;
        int started;
        std::vector<int> answers;  // the second's notice, then the first's when cancelled
        const char* lower;
        const char* upper;
    } cases[] = {
        // The record already playing on the channel outranks a lower one.
        {"Gassed", "Walk_F_Fast", 0, {-3}, "Gassed", "-"},
        // A full-body record on the other channel outranks one of the upper body.
        {"Gassed", "Flinch_1", 0, {-3}, "Gassed", "-"},
        {"Flinch_0", "Flinch_1", 0, {-3}, "-", "Flinch_0"},
        // Equal or higher priority takes the channel; the first record is cancelled.
        {"Flinch_1", "Flinch_0", 1, {-2}, "-", "Flinch_0"},
        // A record that is current is not replayed, unless it loops or has priority 0.
        {"Walk_F_Fast", "Walk_F_Fast", 0, {-3}, "Walk_F_Fast", "-"},
        {"Walk_F_Slow", "Walk_F_Slow", 1, {-2}, "Walk_F_Slow", "-"},
        {"CrouchIdle_0", "CrouchIdle_0", 1, {-2}, "-", "CrouchIdle_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        Body().CancelLower();
        Body().CancelUpper();
        Answers();
        ASSERT_EQ(Play(c.first), 1);
        EXPECT_EQ(Play(c.second), c.started);
        EXPECT_EQ(Answers(), c.answers);
        EXPECT_EQ(Current(Body().GetLower()), c.lower);
        EXPECT_EQ(Current(Body().GetUpper()), c.upper);
    }
}

TEST_F(CharBodyTest, ALowerRecordWithNothingInHandPlaysOnTheFullBodyAndStopsTheUpperOne)
{
    RecordEvents(mChar);
    ASSERT_EQ(Play("Flinch_0"), 1);
    EXPECT_EQ(Body().GetUpper().GetRegion(), CharBody::kRegion_Upper);
    ASSERT_EQ(Play("Walk_F_Fast"), 1);
    EXPECT_EQ(Body().GetLower().GetRegion(), CharBody::kRegion_Full);
    EXPECT_EQ(Body().GetUpper().GetCurrent(), -1);
    EXPECT_EQ(Answers(), std::vector<int>{-2});
    const std::vector<std::string> events = PostedEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "UpCancel"), events.end());
    // A full-body record on the lower channel outranks upper records below it.
    EXPECT_EQ(Play("Flinch_1"), 1);
    EXPECT_EQ(Body().GetLower().GetCurrent(), -1) << "the upper record stops the full-body one";
}

TEST_F(CharBodyTest, TheLowerChannelTakesTheRecordsMotion)
{
    const struct {
        bool direct;
        Vector3 direction;
        int follow;
        Vector3 start, step, target;
    } cases[] = {
        {false, {}, 0, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
        // Along a direction the record's forward speeds are turned its way.
        {true, {0, 0, -2}, 1, {0, 0, -6}, {0, 0, -12}, {0, 0, -18}},
        {true, {-1, 0, 0}, 0, {-3, 0, 0}, {-6, 0, 0}, {-9, 0, 0}},
        {true, {0.5f, 0, 0.5f}, 0, {1.5f, 0, 1.5f}, {3, 0, 3}, {4.5f, 0, 4.5f}},
    };
    for (const auto& c : cases) {
        Body().CancelLower();
        if (c.direct)
            EXPECT_EQ(Body().PlayAnimDir("Walk_F_Fast", c.direction, c.follow), 0);
        else
            EXPECT_EQ(Body().PlayAnim("Walk_F_Fast", nullptr, 0.0f), 1);
        const LowerBodyAnim& lower = Body().GetLower();
        EXPECT_EQ(Current(lower), "Walk_F_Fast");
        EXPECT_EQ(lower.GetFollow(), c.follow);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ((&lower.GetVelocityStep().x)[axis], (&c.step.x)[axis]) << axis;
            EXPECT_FLOAT_EQ((&lower.GetTargetVelocity().x)[axis], (&c.target.x)[axis]) << axis;
        }
    }
    // An upper record is not played along a direction.
    EXPECT_EQ(Body().PlayAnimDir("Flinch_0", Vector3{0, 0, 1}, 0), 0);
    EXPECT_EQ(Body().GetUpper().GetCurrent(), -1);
}

TEST_F(CharBodyTest, EndingARecordAndTheIdleQueries)
{
    EXPECT_EQ(Body().IsLowerIdle(), 1);
    EXPECT_EQ(Body().GetLowerAnim(), -1);
    ASSERT_EQ(Play("Gassed"), 1);
    EXPECT_EQ(Body().IsLowerIdle(), 0);
    EXPECT_EQ(Body().GetLowerAnim(), Body().GetAnimTable()->IndexOfName("Gassed"));
    RecordEvents(mChar);
    Body().PostToLower(1);
    EXPECT_EQ(Body().IsLowerIdle(), 1);
    EXPECT_EQ(Answers(), std::vector<int>{0});
    EXPECT_EQ(BodyEvents(), std::vector<std::string>{"FullDone"});
    ASSERT_EQ(Play("Flinch_0"), 1);
    Body().PostToUpper(0);
    EXPECT_EQ(Answers(), std::vector<int>{0});
    EXPECT_TRUE(BodyEvents().empty());
}

// A body heading 90 degrees off turns in 0.45 s and stops on the heading; the server does not
// send the angle it turned, and a held notice is answered once the heading is reached.
TEST_F(CharBodyTest, TheTurnReachesTheHeadingAtItsRate)
{
    constexpr float kStart = 0.3f;
    mChar->SetHeading(kStart);
    mChar->mCharHeading = kStart;
    Tick();
    Char* copy = AsChar(ClientCopyOf(mChar));
    ASSERT_NE(copy, nullptr);
    ASSERT_FLOAT_EQ(copy->mAngle.Get(), kStart);
    mChar->mCharHeading = kStart + 90.0f * kDegree;
    CharTurn& turn = Body().GetTurn();
    NotifyProperty notice(mRecorder, mChar);
    turn.mNotify.Assign(&notice);
    for (int i = 0; i < 8; ++i)
        turn.ServerUpdate(0.05f);
    EXPECT_NEAR(mChar->mAngle.Get(), kStart + 80.0f * kDegree, 1e-4f);
    EXPECT_TRUE(Answers().empty());
    EXPECT_NEAR(copy->mAngle.Get(), kStart + 20.0f * kDegree, 1e-4f)
        << "each side turns its own copy: the client one frame at 200 degrees a second";
    turn.ServerUpdate(0.05f);
    EXPECT_FLOAT_EQ(mChar->mAngle.Get(), kStart + 90.0f * kDegree);
    EXPECT_EQ(Answers(), std::vector<int>{0});
    turn.ServerUpdate(0.05f);
    EXPECT_FLOAT_EQ(mChar->mAngle.Get(), kStart + 90.0f * kDegree);
    EXPECT_TRUE(Answers().empty()) << "the notice is answered once";
    // The client's copy turns toward the replicated heading by itself.
    for (int i = 0; i < 9; ++i)
        copy->mBody.GetTurn().Update(0.05f);
    EXPECT_FLOAT_EQ(copy->mAngle.Get(), kStart + 90.0f * kDegree);
}

TEST(TurnAngleTowardTest, StepsSnapsAndTakesTheShortWay)
{
    const struct {
        float angle, target, rate, dt;
        float expected;
        int reached;
    } cases[] = {
        {0.0f, 90.0f, 200.0f, 0.05f, 10.0f, 0},
        {0.0f, -90.0f, 200.0f, 0.05f, -10.0f, 0},
        {0.0f, 10.0f, 200.0f, 0.05f, 10.0f, 1},   // the step reaches it
        {0.0f, 12.0f, 200.0f, 0.05f, 10.0f, 0},
        {0.0f, 15.0f, 200.0f, 0.1f, 15.0f, 1},    // the step would pass it
        {0.0f, 0.9f, 1.0f, 0.05f, 0.9f, 1},       // within a degree
        {170.0f, -170.0f, 200.0f, 0.05f, 180.0f, 0},  // over the back, not the long way round
        {-170.0f, 170.0f, 200.0f, 0.05f, -180.0f, 0},
        {359.5f, 0.0f, 40.0f, 0.05f, 0.0f, 1},    // a whole turn apart is the same heading
        {5.0f, 5.0f, 40.0f, 0.05f, 5.0f, 1},
        {0.0f, 30.0f, 40.0f, 0.05f, 2.0f, 0},     // the pitch rate
    };
    for (const auto& c : cases) {
        float angle = c.angle * kDegree;
        EXPECT_EQ(TurnAngleToward(angle, c.target * kDegree, c.rate * kDegree, c.dt), c.reached)
            << c.angle << " to " << c.target;
        EXPECT_NEAR(angle, c.expected * kDegree, 1e-4f) << c.angle << " to " << c.target;
    }
}

TEST_F(CharBodyTest, TheSpineTwistsWithinItsLimits)
{
    SpineAim& spine = Body().GetSpine();
    const struct {
        float aimOffset;  // aim heading minus body heading, degrees
        float twist;      // the twist it settles at
    } cases[] = {{70.0f, -50.0f}, {-70.0f, 50.0f}, {30.0f, -30.0f}, {0.0f, 0.0f}, {200.0f, 50.0f}};
    for (const auto& c : cases) {
        mChar->SetHeading(0.0f);
        mChar->mCharHeading = 0.0f;
        mChar->mAimHeading = c.aimOffset * kDegree;
        for (int i = 0; i < 20; ++i)
            spine.ServerUpdate(0.05f);
        EXPECT_NEAR(spine.mTwist, c.twist * kDegree, 1e-5f) << c.aimOffset;
    }
    // 50 degrees at 200 degrees per second: a quarter second from 0.
    spine.mTwist = 0.0f;
    mChar->mAimHeading = -70.0f * kDegree;
    spine.ServerUpdate(0.125f);
    EXPECT_NEAR(spine.mTwist, 25.0f * kDegree, 1e-5f);
    spine.ServerUpdate(0.125f);
    EXPECT_NEAR(spine.mTwist, 50.0f * kDegree, 1e-5f);
}

TEST_F(CharBodyTest, TheTorsoCanTurnWithinTheTolerance)
{
    SpineAim& spine = Body().GetSpine();
    const struct {
        int charId;
        float aimOffset;  // body heading minus aim heading, degrees
        float twistOff;   // twist minus that offset, radians
        int expected;
    } cases[] = {
        {3, 20.0f, 0.05f, 1},  {3, 20.0f, 0.15f, 0},  {8, 20.0f, 0.05f, 0},  {11, 20.0f, 0.005f, 1},
        {12, 20.0f, 0.05f, 1}, {7, 20.0f, 0.05f, 1},  {3, 60.0f, 0.0f, 0},   {9, -40.0f, -0.009f, 1},
    };
    for (const auto& c : cases) {
        mChar->mCharID = static_cast<uint8_t>(c.charId);
        mChar->SetHeading(0.0f);
        mChar->mAimHeading = -c.aimOffset * kDegree;
        spine.mTwist = c.aimOffset * kDegree + c.twistOff;
        EXPECT_EQ(Body().CanTorsoTurn(), c.expected) << "id " << c.charId << " offset " << c.aimOffset;
    }
}

// A lean to the left reaches -30 degrees in 0.1875 s and comes back at the same rate; the
// recoil falls by 10 degrees a second.
TEST_F(CharBodyTest, TheSpineLeansAndRecovers)
{
    SpineAim& spine = Body().GetSpine();
    const struct {
        int side;
        float seconds;
        float lean;
    } steps[] = {
        {SpineAim::kLean_Left, 0.09375f, -15.0f}, {SpineAim::kLean_Left, 0.09375f, -30.0f},
        {SpineAim::kLean_Left, 0.5f, -30.0f},     {SpineAim::kLean_None, 0.09375f, -15.0f},
        {SpineAim::kLean_None, 0.5f, 0.0f},       {SpineAim::kLean_Right, 0.1875f, 30.0f},
        {SpineAim::kLean_Right, 1.0f, 30.0f},     {7, 0.1875f, 0.0f},
    };
    for (const auto& s : steps) {
        Body().SetSpineFlag(s.side);
        spine.Update(s.seconds);
        EXPECT_NEAR(spine.mLeanAngle, s.lean * kDegree, 1e-5f) << s.side << " " << s.seconds;
    }
    Body().SetRecoil(1.0f * kDegree);
    spine.Update(0.05f);
    EXPECT_NEAR(spine.mRecoil, 0.5f * kDegree, 1e-6f);
    spine.Update(0.1f);
    EXPECT_EQ(spine.mRecoil, 0.0f);
}

// What the client's body makes of what the server plays: the upper body aims unless the lower
// channel plays on the full body or the upper one an "abs" record; a region the wire brings
// outside 0..2 is not the full body.
TEST_F(CharBodyTest, TheClientAimsUnlessTheFullBodyOrAnAbsRecordPlays)
{
    const struct {
        const char* record;  // "" plays nothing
        int region;          // -1: the record's own
        int aimAllowed;
    } cases[] = {
        {"", -1, 1}, {"Flinch_0", -1, 1}, {"Gassed", -1, 0}, {"Walk_F_Fast", -1, 0},
        {"Flashbanged", -1, 0}, {"Walk_F_Fast", 7, 1}, {"Walk_F_Fast", CharBody::kRegion_Lower, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " as " + std::to_string(c.region));
        Char* server = Make<Char>("BG2", {"TargetName=aim" + std::to_string(n++), "Origin=0 0 0"});
        ASSERT_NE(server, nullptr);
        CharBody& body = server->mBody;
        body.SetSpineFlag(SpineAim::kLean_Left);
        if (c.region >= 0) {
            AnimDataTable* table = body.GetAnimTable();
            const int index = table->IndexOfName(c.record);
            body.GetLower().Play(table->GetEntry(index), index, "timer", nullptr, kHold, c.region);
        } else if (*c.record) {
            ASSERT_EQ(body.PlayAnim(c.record, nullptr, kHold), 1);
        }
        Tick();
        Char* copy = AsChar(ClientCopyOf(server));
        ASSERT_NE(copy, nullptr);
        copy->mBody.FindLegBones();
        copy->mBody.GetUpper().SetLastAimBlend(0.5f);
        for (int i = 0; i < 3; ++i)
            copy->mBody.Update(0.1f);
        EXPECT_EQ(copy->mBody.IsAimAllowed(), c.aimAllowed);
        EXPECT_EQ(copy->mBody.GetUpper().GetLastAimBlend() == -1.0f, c.aimAllowed == 0);
        EXPECT_EQ(copy->mBody.GetSpine().mLeanSide.Get(), c.aimAllowed ? SpineAim::kLean_Left : SpineAim::kLean_None);
    }
}

// The nine leg bones are the lower body's, every other bone the upper body's; a leg bone the
// skeleton lacks is named in the trace.
TEST_F(CharBodyTest, TheLegBonesAreMarkedForTheLowerBody)
{
    Tick();
    Char* copy = AsChar(ClientCopyOf(mChar));
    ASSERT_NE(copy, nullptr);
    sTraces.clear();
    copy->mBody.FindLegBones();
    Skeleton* skeleton = copy->mSkins[0].GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    const std::vector<std::string> legs = {"Biped Pelvis", "Biped R Thigh", "Biped R Calf", "Biped R Foot",
                                           "Biped R Toe0", "Biped L Thigh", "Biped L Calf", "Biped L Foot",
                                           "Biped L Toe0"};
    std::vector<int> legIndexes;
    for (const std::string& leg : legs) {
        const int index = skeleton->FindBone(leg.c_str());
        EXPECT_EQ(Traced("Bone '" + leg + "' not found"), index < 0) << leg;
        legIndexes.push_back(index);
    }
    for (int i = 0; i < skeleton->GetBoneCount(); ++i) {
        const bool leg = std::find(legIndexes.begin(), legIndexes.end(), i) != legIndexes.end();
        EXPECT_EQ(skeleton->GetBone(i).mGroup, leg ? 1 : 2) << i;
    }
    EXPECT_EQ(copy->mBody.GetAnimTable(), Body().GetAnimTable()) << "the client loads the same tables";
    EXPECT_NE(Body().GetAnimTable(), nullptr);
    EXPECT_NE(Body().GetTransTable(), nullptr);
}

TEST_F(CharBodyTest, AnimationEventsPlaySoundsAndMoveTheFeet)
{
    Tick();
    Char* copy = AsChar(ClientCopyOf(mChar));
    ASSERT_NE(copy, nullptr);
    copy->mBody.FindLegBones();
    CharBody& body = copy->mBody;
    const LowerBodyAnim& lower = body.GetLower();
    // The sound member moves to the character for each sound it plays; what is heard is the
    // scenario's to capture.
    const struct {
        const char* text;
        const char* trace;  // "" none
        int sound;          // 1: the body's sound stands at the character afterwards
        int left, right;    // the feet afterwards
    } cases[] = {
        {"LLIFT", "", 0, 0, 1},
        {"RLIFT", "", 0, 0, 0},
        {"lplant", "", 0, 1, 0},
        {"RPLANT", "", 0, 1, 1},
        {"sound=footstep", "Sound event: footstep", 1, 1, 1},
        {"SOUND=   footstep", "Sound event: footstep", 1, 1, 1},
        {"sound=nosuchsound", "Sound event: nosuchsound", 1, 1, 1},
        {"itemsound=reload", "", 0, 1, 1},
        {"wave", "Unknown animation event received: 'wave'", 0, 1, 1},
        {"soun", "Unknown animation event received: 'soun'", 0, 1, 1},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        sTraces.clear();
        copy->mPos = Vector3{++x, 0.0f, 7.0f};
        body.OnAnimEvent(c.text);
        if (*c.trace) {
            EXPECT_TRUE(Traced(c.trace)) << c.text;
        } else {
            for (const std::string& t : sTraces)
                EXPECT_EQ(t.find("animation event"), std::string::npos) << c.text;
        }
        EXPECT_EQ(body.GetSound().GetPosition().x == x, c.sound == 1) << c.text;
        EXPECT_EQ(lower.IsFootPlanted(LowerBodyAnim::kLeft), c.left) << c.text;
        EXPECT_EQ(lower.IsFootPlanted(LowerBodyAnim::kRight), c.right) << c.text;
    }
}

// Blood drops of a wounded character: the drop's size and interval follow its health, they fall
// for 30 s after the wound, a new wound starts the 30 s again.
class BloodDropsTest : public CharBodyTest {
protected:
    // The drops sent while the server's drops run for `seconds` in 100 ms steps of the game
    // clock, with the game time of each. The drops run alone (a tick would also run them in the
    // character's frame, and empty the sender's slots before they are read), and the slots are
    // emptied after each step as a frame's end does.
    struct Drop {
        float time;
        std::string name;
        Vector3 at;
    };
    std::vector<Drop> Run(float seconds)
    {
        std::vector<Drop> drops;
        EffectSender* sender = app->mServer->GetEffectSender();
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i) {
            GameApp::mGameTime += 0.1f;
            Body().GetBlood().ServerUpdate(0.1f);
            for (const EffectRecord& slot : sender->mSlots) {
                const EffectEntry* effect = GetEffectEntry(slot.mIndex.Get() - 1);
                if (slot.mIndex.Get() > 0 && effect && std::string(effect->name.Text()).rfind("blood_drop_", 0) == 0)
                    drops.push_back({GameApp::mGameTime, effect->name.Text(), slot.mPosition.Get()});
            }
            sender->EndFrame();
        }
        return drops;
    }
};

TEST_F(BloodDropsTest, DropsFollowTheHealthForHalfAMinuteAfterTheWound)
{
    ASSERT_TRUE(app->IsBloodShown());
    const struct {
        int health;
        const char* size;
        float interval;
    } cases[] = {{89, "sm", 8.9f}, {50, "sm", 5.0f}, {20, "lg", 2.0f}, {3, "lg", 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.health);
        // Each case's health is below the last one's: a new wound.
        mChar->mHealth = static_cast<uint8_t>(c.health);
        const float wound = GameApp::mGameTime + 0.1f;
        const std::vector<Drop> drops = Run(32.0f);
        ASSERT_FALSE(drops.empty());
        for (size_t i = 0; i < drops.size(); ++i) {
            EXPECT_EQ(drops[i].name.substr(0, 13), std::string("blood_drop_") + c.size);
            EXPECT_LE(drops[i].time - wound, 30.05f);
            if (i > 0) {
                EXPECT_GT(drops[i].time - drops[i - 1].time, c.interval - 0.05f);
                EXPECT_LT(drops[i].time - drops[i - 1].time, c.interval + 0.15f);
            }
            const Vector3 at = drops[i].at;
            const Vector3 pos = mChar->mPos.Get();
            EXPECT_LE(std::hypot(at.x - pos.x, at.z - pos.z), 10.5f) << "a drop falls near the body";
            EXPECT_LT(at.y, pos.y + 60.0f);
        }
        EXPECT_GT(drops.back().time - wound, 30.0f - c.interval - 0.2f) << "drops last the half minute";
    }
}

TEST_F(BloodDropsTest, ANewWoundStartsAgainAndTheHealthyOrTheKidDoNotBleed)
{
    mChar->mHealth = 60;
    ASSERT_FALSE(Run(12.0f).empty());
    Run(19.5f);
    EXPECT_TRUE(Run(10.0f).empty()) << "the half minute has passed";
    mChar->mHealth = 50;
    EXPECT_FALSE(Run(6.0f).empty()) << "a further wound";
    mChar->mHealth = 95;
    EXPECT_TRUE(Run(10.0f).empty());
    WriteSource("KID_data.dat", kBodyKind);
    Char* kid = Make<Char>("KID", {"TargetName=kid", "Origin=0 0 0", "health=40"});
    ASSERT_NE(kid, nullptr);
    for (int i = 0; i < 30; ++i) {
        Tick();
        kid->mBody.GetBlood().ServerUpdate(0.1f);
        for (const EffectRecord& slot : app->mServer->GetEffectSender()->mSlots)
            EXPECT_EQ(slot.mIndex.Get(), 0);
    }
}

TEST_F(BloodDropsTest, ADropWithNoFloorBelowLeavesNothingButWaitsItsInterval)
{
    // High in the open yard, the spine (41 units above the feet) at 240: nothing within 120 units
    // below it, and still inside the yard's air.
    mChar->SetPosition(Vector3{1360.0f, 199.0f, 276.0f});

    mChar->mHealth = 50;
    EXPECT_TRUE(Run(12.0f).empty());
    EXPECT_GT(Body().GetBlood().mLastDropTime, 0.0f);
    const float last = Body().GetBlood().mLastDropTime;
    Run(2.0f);
    EXPECT_EQ(Body().GetBlood().mLastDropTime, last) << "the interval restarted with the missed drop";
}

}  // namespace
