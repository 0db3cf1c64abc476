// What the HUD, the items and the AI read and set on a character: the eye and aim points with
// the lean, the aim setters and their bounded wrap, the HUD's requests, compliance, the tutorial
// text and the player slots' names, on the real game with the demo office.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharHandlerTable.h"
#include "engine/MathUtils.h"
#include "entities/MapLogicFixture.h"
#include "game/GameApp.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegree = 0.017453292f;
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The fixture gives each test its own character with the eye 20 above its position. PostedEvents
// is compared with exact lists round after round, so the tests rely on it handing over only what
// was posted since the last call.
class CharQueryTest : public MapLogicTest {
protected:
    void SetUp() override
    {
        MapLogicTest::SetUp();
        mChar = Make<Char>("BG1", {"TargetName=asked", "Origin=700 40 160", "EyeHeight=20"});
        ASSERT_NE(mChar, nullptr);
        // Read back from the character rather than copied from the Origin key, so the expected
        // points hold wherever the character really stands.
        mPos = mChar->mPos.Get();
        RecordEvents(mChar);
    }
    static void ExpectNear(const Vector3& v, const Vector3& expected)
    {
        EXPECT_NEAR(v.x, expected.x, 1e-3f);
        EXPECT_NEAR(v.y, expected.y, 1e-3f);
        EXPECT_NEAR(v.z, expected.z, 1e-3f);
    }
    // Whether all twelve change bits of the member are set.
    static bool AllChangeBits(const PropertyValue& member)
    {
        // Comparing with the whole mask makes a partly set member fail; a plain non-zero test
        // would let it pass.
        return (member.GetFlags() & kPropertyFlag_ChangeBits) == kPropertyFlag_ChangeBits;
    }

    Char* mChar = nullptr;
    Vector3 mPos;
};

TEST_F(CharQueryTest, TheEyeStandsAtTheViewOffsetTurnedByTheLeanAndTheHeading)
{
    const float lean = 5 * kDegree;
    // The roll turns the sideways and vertical parts together before the heading turns the result.
    // For the last row, 10 aside and 12 down at a roll of -5 degrees give 9.96 - 1.05 = 8.92 aside
    // and -0.87 - 11.95 = -12.83 vertically.
    const struct {
        const char* what;
        Vector3 offset;  // sideways, vertical, roll
        float heading;
        Vector3 fromAbove;  // the eye minus the point mEyeHeight above the position
    } cases[] = {
        {"standing still", {0, 0, 0}, 1.0f, {0, 0, 0}},
        {"ten to the side", {10, 0, 0}, 0.0f, {10, 0, 0}},
        {"ten to the side facing a quarter turn", {10, 0, 0}, kPi / 2, {0, 0, -10}},
        {"crouched", {0, -12, 0}, 0.3f, {0, -12, 0}},
        {"rolled a quarter turn", {10, 0, kPi / 2}, 0.0f, {0, 10, 0}},
        {"leaning left", {-10, 0, lean}, 0.0f, {-10 * std::cos(lean), -10 * std::sin(lean), 0}},
        {"leaning right crouched", {10, -12, -lean}, 0.0f,
         {10 * std::cos(lean) - 12 * std::sin(lean), -10 * std::sin(lean) - 12 * std::cos(lean), 0}},
    };
    // Each round sets one of the two offsets and zeroes the other, then swaps them. A getter that
    // read the wrong member would answer the plain point 20 above the position, or miss it where
    // that is expected.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        mChar->mAimHeading = k.heading;
        mChar->mViewOffset = k.offset;
        mChar->mClientViewOffset = Vector3{};
        const Vector3 above{mPos.x, mPos.y + 20, mPos.z};
        ExpectNear(mChar->GetEyePosition(), Plus(above, k.fromAbove));
        // The aim point reads the client copy's own offset.
        ExpectNear(mChar->GetAimPosition(), above);
        mChar->mViewOffset = Vector3{};
        mChar->mClientViewOffset = k.offset;
        ExpectNear(mChar->GetAimPosition(), Plus(above, k.fromAbove));
        ExpectNear(mChar->GetEyePosition(), above);
    }
}

TEST_F(CharQueryTest, AimAnglesAreClampedWrappedStoredAndPostedAndNonFiniteOnesDropped)
{
    // The rows run in order on one character, and the three non-finite rows expect what the fourth
    // row stored. Pitch is held at 89 degrees, 1.5533431 radians, either way; the heading loses or
    // gains whole turns, so 540 degrees is stored as 180 and -400 as -40.
    const struct {
        float heading, pitch;
        float storedHeading, storedPitch;
        bool posted;
    } cases[] = {
        {90 * kDegree, 100 * kDegree, 90 * kDegree, 1.5533431f, true},
        {540 * kDegree, -100 * kDegree, 540 * kDegree - kTwoPi, -1.5533431f, true},
        {-400 * kDegree, 0, -400 * kDegree + kTwoPi, 0, true},
        {kTwoPi, 0, kTwoPi, 0, true},  // not above 2 pi
        {0.5f, kInf, kTwoPi, 0, false},  // dropped: the last stored angles stay
        {kNaN, 0.25f, kTwoPi, 0, false},
        {-kInf, 0, kTwoPi, 0, false},
        {0.5f, 0.25f, 0.5f, 0.25f, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.heading) + " " + std::to_string(k.pitch));
        mChar->SetAimAngles(k.heading, k.pitch);
        EXPECT_NEAR(mChar->mAimHeading.Get(), k.storedHeading, 1e-5f);
        EXPECT_NEAR(mChar->mAimPitch.Get(), k.storedPitch, 1e-5f);
        // A dropped call must post nothing, even when only one of its two angles is not finite.
        EXPECT_EQ(PostedEvents(), k.posted ? std::vector<std::string>{"aim"} : std::vector<std::string>{});
    }
}

TEST_F(CharQueryTest, AHugeHeadingWrapsInBoundedTimeIntoTwoTurns)
{
    // Near 1e30 neighbouring floats lie far more than a turn apart, so taking 2 pi away leaves the
    // number unchanged and a loop of plain subtractions would never end. At 16777216 such a loop
    // would move, but needs about 2.7 million rounds. The angle that remains is not checked, just
    // its range.
    for (float huge : {1e30f, -1e30f, 3.0e38f, 1e10f, 16777216.0f}) {
        SCOPED_TRACE(huge);
        mChar->SetAimAngles(huge, 0);
        EXPECT_LE(std::fabs(mChar->mAimHeading.Get()), kTwoPi);
        EXPECT_TRUE(std::isfinite(mChar->mAimHeading.Get()));
    }
}

TEST_F(CharQueryTest, WrapAngleAddsOrTakesTurnsUntilWithinTwoTurnsAndGivesZeroForNonFinite)
{
    // The range is two turns wide with both ends included, so 6.0 and -2 pi stay as they are and
    // are not brought to the nearest half turn. -7 gains one turn and becomes about -0.717; five
    // turns and 0.5 lose five.
    const struct {
        float in, out;
    } cases[] = {
        {0, 0},
        {3 * kPi, 3 * kPi - kTwoPi},
        {-7.0f, -7.0f + kTwoPi},
        {6.0f, 6.0f},
        {-kTwoPi, -kTwoPi},
        {5 * kTwoPi + 0.5f, 0.5f},
        {kInf, 0},
        {-kInf, 0},
        {kNaN, 0},
    };
    for (const auto& k : cases)
        EXPECT_NEAR(WrapAngle(k.in), k.out, 1e-4f) << k.in;
    for (float huge : {1e30f, -1e30f, std::numeric_limits<float>::max()}) {
        const float w = WrapAngle(huge);
        // Written as two comparisons that are both false for NaN, so a NaN result fails here too.
        EXPECT_TRUE(w >= -kTwoPi && w <= kTwoPi) << huge;
    }
}

TEST_F(CharQueryTest, AimingAtAPointAimsFromTheLeanedEye)
{
    const float lean = 5 * kDegree;
    // The eye without any offset. Rows that have a crouch or a lean build their target from mPos
    // instead.
    const Vector3 eye{mPos.x, mPos.y + 20, mPos.z};
    // Heading 0 looks along z and a quarter turn along x; pitch is positive downwards, so a target
    // 100 up and 100 ahead gives -45 degrees. In the leaning row the roll turns the height of 20
    // but the sideways 10 does not enter, so the point aimed from is not the one GetEyePosition
    // gives.
    const struct {
        const char* what;
        Vector3 offset;
        Vector3 target;
        float heading, pitch;
    } cases[] = {
        {"ahead at eye height", {0, 0, 0}, Plus(eye, {0, 0, 100}), 0, 0},
        {"to the right", {0, 0, 0}, Plus(eye, {100, 0, 0}), kPi / 2, 0},
        {"behind", {0, 0, 0}, Plus(eye, {0, 0, -100}), kPi, 0},
        {"up ahead", {0, 0, 0}, Plus(eye, {0, 100, 100}), 0, -kPi / 4},
        {"steeply down", {0, 0, 0}, Plus(eye, {0, -1000, 1}), 0, 1.5533431f},  // held at 89 degrees
        // Crouched by 12: the eye is 8 above the position, so a target there is level.
        {"crouched", {0, -12, 0}, Plus(mPos, {0, 8, 50}), 0, 0},
        // Leaning, the eye swings about the feet: 20 sin 5 degrees aside and 20 cos 5 degrees up.
        {"leaning", {-10, 0, lean}, Plus(mPos, {-20 * std::sin(lean), 20 * std::cos(lean), 50}), 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        mChar->mViewOffset = k.offset;
        mChar->AimAtPoint(k.target);
        // A target behind may come out as pi or -pi, which are the same direction. Wrapping the
        // difference keeps that from counting as an error of a full turn.
        EXPECT_NEAR(WrapHalfTurn(mChar->mAimHeading.Get() - k.heading), 0.0f, 1e-3f);
        EXPECT_NEAR(mChar->mAimPitch.Get(), k.pitch, 1e-3f);
        EXPECT_EQ(PostedEvents(), std::vector<std::string>{"aim"});
    }
    // One non-finite coordinate is enough to drop the call: no event is posted, and the heading of
    // 0 from the last row stays.
    mChar->AimAtPoint(Vector3{kNaN, 0, 0});
    mChar->AimAtPoint(Vector3{0, kInf, 0});
    EXPECT_EQ(PostedEvents(), std::vector<std::string>{});
    EXPECT_NEAR(mChar->mAimHeading.Get(), 0.0f, 1e-3f);
}

TEST_F(CharQueryTest, TheHudsAimRequestIsTextInDegreesSentAgainWhenUnchanged)
{
    const struct {
        float heading, pitch;
        const char* text;
    } cases[] = {
        {kPi, 0, "180.00 0.00"},
        {-kPi / 2, 0.25f, "-90.00 14.32"},
        {kPi, 0, "180.00 0.00"},
    };
    // With the bits taken before each call, the ones checked afterwards can only come from this
    // round's SetAimCmd. The text has two decimals, so 0.25 radians reads 14.32.
    for (const auto& k : cases) {
        Tick();  // replication takes the change bits
        mChar->SetAimCmd(k.heading, k.pitch);
        EXPECT_STREQ(mChar->mAimCmd.Get(), k.text);
        EXPECT_TRUE(AllChangeBits(mChar->mAimCmd)) << k.text;
    }
    // A bad value in either argument drops the whole request, and the text of the last row
    // remains.
    mChar->SetAimCmd(kNaN, 0);
    mChar->SetAimCmd(0, kInf);
    EXPECT_STREQ(mChar->mAimCmd.Get(), "180.00 0.00");
}

TEST_F(CharQueryTest, TheHudsSettersStoreTheirRequests)
{
    mChar->SetActions(Char::kAction_Crouch | Char::kAction_Forward);
    // The member holds a signed word, so it is compared as unsigned, the type of the action flags.
    EXPECT_EQ(uint32_t(mChar->mActions.Get()), Char::kAction_Crouch | Char::kAction_Forward);
    EXPECT_TRUE(AllChangeBits(mChar->mActions));
    mChar->SetUseStrength(70);
    EXPECT_EQ(mChar->mUseStrength.Get(), 70);
    mChar->SetNextItem(4);
    EXPECT_EQ(mChar->mNextItem.Get(), 4);

    auto* door = static_cast<actor*>(FindEntity("door", "door1"));
    ASSERT_NE(door, nullptr);
    EntityHandleProperty doorHandle, target;
    doorHandle.SetFromRecord(door);
    target.SetFromRecord(mChar);
    // Takes the bits left from earlier changes, so that those found on mAICmd below were set by
    // SetAICommand.
    Tick();
    mChar->SetAICommand(6, &target, &doorHandle, Vector3{1, 2, 3}, 1, 2);
    // The command is stored plus one: 6 becomes 7, and command 0 below becomes 1, not zero.
    EXPECT_EQ(mChar->mAICmd.Get(), 7);
    EXPECT_TRUE(AllChangeBits(mChar->mAICmd));
    EXPECT_EQ(mChar->mAICmdEntity.ResolveServer(), mChar);
    EXPECT_EQ(mChar->mAICmdDoor.ResolveServer(), door);
    ExpectNear(mChar->mAICmdPoint.Get(), {1, 2, 3});
    // Team and option share one byte, the team in the upper four bits: 1 * 16 + 2 is 0x12. An
    // option of 15 is the largest that leaves the team intact.
    EXPECT_EQ(mChar->mAICmdTeam.Get(), 0x12);
    // The element (team 2) with option 15 still fits the byte; no handles clear them.
    mChar->SetAICommand(0, nullptr, nullptr, Vector3{}, 2, 15);
    EXPECT_EQ(mChar->mAICmd.Get(), 1);
    EXPECT_EQ(mChar->mAICmdTeam.Get(), 0x2F);
    EXPECT_EQ(mChar->mAICmdEntity.ResolveServer(), nullptr);
    EXPECT_EQ(mChar->mAICmdDoor.ResolveServer(), nullptr);
}

TEST_F(CharQueryTest, ComplianceRisesToThreeAndThenNotEvenItsTimeChanges)
{
    mChar->mComplianceLevel = 1;
    // Each raise that counts sets the time 0.3 seconds ahead of the game time. At 12.0 the level
    // is already 3, so the time stays 11.3 instead of moving to 12.3.
    const struct {
        float now;
        int level;
        float time;
    } calls[] = {{10.0f, 2, 10.3f}, {11.0f, 3, 11.3f}, {12.0f, 3, 11.3f}, {13.0f, 3, 11.3f}};
    for (const auto& k : calls) {
        // The clock is set by hand, as RaiseCompliance takes its time from it and no frame runs
        // between the calls.
        GameApp::mGameTime = k.now;
        mChar->RaiseCompliance();
        EXPECT_EQ(mChar->mComplianceLevel.Get(), k.level) << k.now;
        EXPECT_FLOAT_EQ(mChar->mComplianceTime.Get(), k.time) << k.now;
    }
}

TEST_F(CharQueryTest, ATutorialTextIsTakenOnceAndNoTextLeavesTheBufferAlone)
{
    char buffer[16];
    // The fill makes a missing terminator visible: without one, x's would follow the copied text.
    std::memset(buffer, 'x', sizeof buffer);
    mChar->mTutorialMsg.Set("Press C to crouch");
    // A size of 8 holds seven characters and the terminator. The rest of the message is lost,
    // since taking it empties the member even when it did not fit.
    EXPECT_EQ(mChar->PopTutorialMsg(buffer, 8), 1);
    EXPECT_STREQ(buffer, "Press C");
    EXPECT_STREQ(mChar->mTutorialMsg.Get(), "");
    std::strcpy(buffer, "kept");
    EXPECT_EQ(mChar->PopTutorialMsg(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "kept");
}

TEST(CharQueryNames, PlayerSlotsAndElementOfficersHaveNamesAndOthersTheirNumber)
{
    const struct {
        int number;
        const char* name;
    } cases[] = {{0, "player0"}, {3, "player3"}, {7, "player7"}, {8, "red1"},     {9, "red2"},
                 {10, "blue1"},  {11, "blue2"},  {12, "id=12"},  {-1, "id=-1"},   {255, "id=255"}};
    // Each name is compared before the next call, which matters for the numbers that share the
    // buffer.
    for (const auto& k : cases)
        EXPECT_STREQ(GetPlayerColourName(k.number), k.name) << k.number;
    // Other numbers share one buffer, which the next call overwrites.
    const char* first = GetPlayerColourName(40);
    // Called just for its effect on the buffer that first still points to. A caller who needs two
    // such names at once must copy the first.
    GetPlayerColourName(41);
    EXPECT_STREQ(first, "id=41");
}

}  // namespace
