// The suspect AI on a compiled map of three rooms in a row with real records: the binding, the
// think and the hit, the weights and the draw, the behaviours and their hand-overs, and the
// director's bomb command. The director is stopped; the tests think for the records.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ai/AIHostage.h"
#include "ai/AIParameters.h"
#include "ai/AIPeopleFixture.h"
#include "ai/AISuspect.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "characters/CharFace.h"
#include "engine/MathUtils.h"
#include "entities/DialogPlayer.h"
#include "entities/Trigger.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"

namespace {

// West room a has one doorway, middle room b two (it has exits), east room c one. Room a holds
// two waypoints, b four, c two; an escape waypoint stands in c. A generic-use trigger waits in c.
constexpr const char* kMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell c  496 0 0   736 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
doorway bc b c 120 64 96
entity worldspawn
end
entity cell
  TargetName a
  @cell a
  lightlevel 80
end
entity cell
  TargetName b
  @cell b
  lightlevel 80
end
entity cell
  TargetName c
  @cell c
  lightlevel 80
end
entity waypointnode
  TargetName wa
  Origin 80 30 120
end
entity waypointnode
  TargetName wa_door
  Origin 220 30 120
end
entity waypointnode
  TargetName wb_west
  Origin 272 30 120
end
entity waypointnode
  TargetName wb_north
  Origin 368 30 60
end
entity waypointnode
  TargetName wb_south
  Origin 368 30 180
end
entity waypointnode
  TargetName wb_east
  Origin 464 30 120
end
entity waypointnode
  TargetName wc_door
  Origin 512 30 120
end
entity waypointnode
  TargetName wc
  Origin 660 30 120
  EscapeNode 1
end
entity trigger
  TargetName bomb_c
  Origin 700 20 200
  spawnflags 16
  ResetDelay -1
end
)";

constexpr float kNow = 40.0f;

// The dialog entry a character's face plays now; 0 for none.
int LineEntryOf(const AICharacter& c)
{
    // The line word carries the entry plus one in its upper 16 bits, so a word of 0x50003 gives 5
    // - 1 = 4. Words of 0 or less mean no line.
    const int32_t word = c.mChar->mBody.GetFace().mLineWord.Get();
    return word > 0 ? (word >> 16) - 1 : 0;
}

int EntryOf(const char* verb)
{
    int index = 0;
    GetDialogTable()->Lookup("BG1", verb, "RANDOM_1", &index);
    return index;
}

// Officer 0 (the player) and team officer 8 in a; suspect 0 in b, suspect 1 in c; hostage 0 in b.
class AISuspectTest : public AIPeopleFixture {
protected:
    void SetUp() override
    {
        AIPeopleFixture::SetUp();
        StartWithPeople(kMap, {AIOfficerAt(0, 60, 60), AIOfficerAt(8, 60, 200), AISuspectAt(330, 120),
                               AISuspectAt(640, 120), AIHostageAt(400, 180)});
        // Stopping the director keeps it from thinking for the records while TickAfter runs the
        // world, so that a test's own Think or RunBehaviour call makes the choice.
        ai->mRunning = 0;
        ASSERT_EQ(ai->mSuspectCount, 2);
        ASSERT_TRUE(Player().mActive && Team().mActive && Hostage().mActive);
        ASSERT_EQ(Team().mIndex, 8);
        for (int i = 0; i < 2; ++i)
            Fresh(ai->mSuspects[i]);
    }
    void TearDown() override
    {
        // The debug word is shared by the whole program; left set, it would send the suspects of
        // later tests into the attack.
        SetDebugFlagWord(0);
        AIPeopleFixture::TearDown();
    }
    AISuspect& Suspect(int i = 0) { return ai->mSuspects[i]; }
    AIOfficer& Player() { return ai->mOfficers[0]; }
    AIOfficer& Team() { return ai->mOfficers[8]; }
    AIHostage& Hostage() { return ai->mHostages[0]; }

    // Knows nobody.
    static void ForgetAll(AICharacter& c)
    {
        c.mPerception.Allocate();
        // The known, visible and newly known counts of each class go to 0, so the record starts
        // with nobody.
        for (int k = 0; k < AIPerception::kClassCount; ++k) {
            c.mPerception.mKnownCount[k] = c.mPerception.mVisibleCount[k] = 0;
            c.mPerception.mNewlyKnown[k] = 0;
        }
    }
    // The observer knows the other (seen now, or only remembered), as after an update at now.
    static void Know(AICharacter& observer, AICharacter& other, bool seenNow, float now = kNow)
    {
        // An entry counts as seen now when its time equals the last update; one a second older is
        // only remembered. At kNow that is 40 against 39.
        AIPerception& p = observer.mPerception;
        p.mLastUpdateTime = now;
        p.SetEntry(&other, seenNow ? now : now - 1.0f);
        // Classes count from 1 and the lists from 0, hence the minus one. The counts are raised
        // here by hand, so calling this twice for the same pair counts the character twice.
        ++p.mKnownCount[other.mClass - 1];
        if (seenNow)
            ++p.mVisibleCount[other.mClass - 1];
    }
    // A regular round heard a second before now at full strength, at the point.
    static void HearGunshot(AICharacter& c, const AIPoint& at, float now = kNow)
    {
        c.RememberSound(at, now - 1.0f, gAIParams.mShootRegularAmmo, gAIParams.mShootRegularAmmo, 1);
    }
    // A calm, bold, armed suspect standing at its place, knowing nothing, out of contact.
    void Fresh(AISuspect& s)
    {
        // What is not set here, such as the position, the cell, the bed flag and the reported
        // flag, carries over from one row to the next, so a test that changes those must put them
        // back or set them itself.
        s.mChar->mState = AICharacter::kPosture_Standing;
        s.mChar->mHealth = 80;
        s.mChar->mStartMode = 0;
        // Without this, LineEntryOf could still report the line of the row before.
        s.mChar->mBody.GetFace().mLineWord = 0;
        s.mBehaviour = AISuspect::kBehaviour_Hunt;
        s.mHoldCount = 0;
        // Both times lie in the past, so the next RunBehaviour weighs anew. A test that wants no
        // weighing sets the weigh time to kNow.
        s.mReevaluateTime = kNow - 1.0f;
        s.mWeighTime = kNow - 3.0f;
        s.mReactNow = 0;
        s.mFriendly = 0;
        s.mEngaged = 0;
        s.mEngagedWith = nullptr;
        s.mStress.Set(0);
        s.mBoldness.Set(50);
        s.mSteadiness.Set(50);
        s.mWarned = 0;
        s.mWarnedBy = AICharacter::kNoOfficer;
        s.mWarningLevel = 0;
        s.mWarningTime = 0.0f;
        s.mHasSound = s.mNewSound = 0;
        s.mSoundKind = 0;
        s.mSoundStrength = 0;
        s.mSoundPoint.Clear();
        s.mHasWeapon = 1;
        s.mStunnedUntil = 0.0f;
        s.mSpeech.Reset();
        s.mSpeech.mLastCheck = -999.0f;
        // Long silent: every class of line but the rarest may be spoken.
        s.mSpeech.mSince = kNow - 1000.0f;
        s.mDestination.Clear();
        s.mThreatPoint.Clear();
        s.mRememberedThreatPoint.Clear();
        s.mHeldHostage = nullptr;
        s.mBombTrigger = EntityHandle{};
        s.mAlerted = 1;
        s.mPerception.mLastSeenTime = AIPerception::kNotSeenYet;
        ForgetAll(s);
        // The officers forget as well, or a suspect watched in one row would still be seen in the
        // next.
        ForgetAll(Player());
        ForgetAll(Team());
    }
    // Seen by the player's officer now, and so in contact.
    void Watch(AISuspect& s)
    {
        Know(Player(), s, true);
        s.mPerception.mLastSeenTime = kNow;
    }
    // The suspect's Char hides in the closet (the figure's hiding place) and settles there.
    bool Hides(AISuspect& s)
    {
        s.mChar->Hide("closet", nullptr);
        // At most 200 steps of 20 ms, four seconds, so a character that never settles ends in
        // false and not in an endless loop.
        for (int i = 0; i < 200 && s.Posture() != AICharacter::kPosture_Hiding; ++i)
            TickAfter(20);
        return s.Posture() == AICharacter::kPosture_Hiding;
    }
    // Within four seconds the Char has come out of its hiding place.
    bool LeftHiding(AISuspect& s)
    {
        for (int i = 0; i < 200 && s.Posture() == AICharacter::kPosture_Hiding; ++i)
            TickAfter(20);
        // The answer is taken before the character is called out by hand. The second loop is only
        // tidying, so that the next row can hide it again, and does not change what is returned.
        const bool left = s.Posture() != AICharacter::kPosture_Hiding;
        if (!left)
            s.mChar->PostUnhide(nullptr);
        for (int i = 0; i < 200 && s.Posture() == AICharacter::kPosture_Hiding; ++i)
            TickAfter(20);
        return left;
    }
    // The record's point moved by dx AI units along x (the Char stays).
    static void Near(AICharacter& mover, const AICharacter& at, int dx)
    {
        mover.mPosition = at.mPosition;
        mover.mPosition.x += dx;
    }
};

TEST_F(AISuspectTest, TheStartModeGivesTheFirstBehaviourAndTheTraitsTheirRanges)
{
    const struct {
        int startMode;
        int8_t behaviour;
    } cases[] = {
        {4, AISuspect::kBehaviour_Flee}, {2, AISuspect::kBehaviour_Hunt}, {3, AISuspect::kBehaviour_Attack},
        {1, AISuspect::kBehaviour_Idle}, {5, AISuspect::kBehaviour_Idle}, {0, AISuspect::kBehaviour_Roam},
        {6, AISuspect::kBehaviour_Roam}, {9, AISuspect::kBehaviour_Roam},
    };
    Char* c = Suspect(1).mChar;
    c->mAIAggression = 5;
    c->mAIExperience = 0;
    c->mAIFriendly = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.startMode);
        c->mStartMode = uint8_t(k.startMode);
        const uint32_t seed = uint32_t(7 + k.startMode);
        SeedRandom(seed);
        // The same seed is set twice: the first run takes the two draws the test expects, the
        // second lets InitFromCharacter take them. They match only if the aggression is drawn
        // before the experience.
        const int a = NextRandom() % 21;
        const int x = NextRandom() % 21;
        SeedRandom(seed);
        AISuspect s;
        EXPECT_EQ(s.mBehaviour, AISuspect::kBehaviour_None);
        s.InitFromCharacter(1, c, 1);
        EXPECT_EQ(s.mBehaviour, k.behaviour);
        // An aggression setting of 5 gives 40 plus a draw of 0 to 20, so 40 to 60. An experience
        // of 0 gives -10 plus such a draw, cut off at 0: a draw of 4 gives 0, one of 17 gives 7.
        EXPECT_EQ(s.Aggression(), 40 + a);
        EXPECT_EQ(s.Experience(), std::max(0, -10 + x));
        EXPECT_GE(s.Aggression(), 40);
        EXPECT_LE(s.Aggression(), 60);
        EXPECT_LE(s.Experience(), 10);
        // The friendly setting comes over from the character, and a friendly suspect answers that
        // it is on the police side.
        EXPECT_EQ(s.mFriendly, 1);
        EXPECT_TRUE(s.IsPoliceSide());
        EXPECT_EQ(s.mClass, AICharacter::kClass_Suspect);
    }
}

TEST_F(AISuspectTest, TheSlotsAnswerFromTheBehaviourAndTheHeldHostage)
{
    AISuspect& s = Suspect();
    const struct {
        int8_t behaviour;
        bool fleeing, waiting, hunting;
    } cases[] = {
        {AISuspect::kBehaviour_Flee, true, false, false},  {AISuspect::kBehaviour_Hide, false, true, false},
        {AISuspect::kBehaviour_Idle, false, true, false},  {AISuspect::kBehaviour_Hunt, false, false, true},
        {AISuspect::kBehaviour_Attack, false, false, false}, {AISuspect::kBehaviour_None, false, false, false},
    };
    for (const auto& c : cases) {
        s.mBehaviour = c.behaviour;
        EXPECT_EQ(s.IsFleeing(), c.fleeing) << int(c.behaviour);
        EXPECT_EQ(s.IsWaiting(), c.waiting) << int(c.behaviour);
        EXPECT_EQ(s.IsHunting(), c.hunting) << int(c.behaviour);
    }
    EXPECT_FALSE(s.IsHoldingHostage());
    // Holding is read from the pointer and not from the behaviour, which is still None from the
    // last row.
    s.mHeldHostage = &Hostage();
    EXPECT_TRUE(s.IsHoldingHostage());
    EXPECT_EQ(s.GetHostage(), &Hostage());
}

TEST_F(AISuspectTest, ATeamOfficerAtArmsLengthForcesSurrenderAPlayersOfficerDoesNot)
{
    const struct {
        const char* what;
        bool team;
        int8_t before;
        bool surrenders;
    } cases[] = {
        {"team officer during a bomb walk", true, AISuspect::kBehaviour_Bomb, true},
        {"team officer while holding a hostage", true, AISuspect::kBehaviour_TakeHostage, true},
        {"team officer while hunting", true, AISuspect::kBehaviour_Hunt, true},
        {"player's officer while hunting", false, AISuspect::kBehaviour_Hunt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AISuspect& s = Suspect();
        Fresh(s);
        // The weighing is marked as just done, so a change to surrender can come only from the
        // check for an officer close by.
        s.mWeighTime = kNow;
        s.mStress.Set(10);
        s.mBehaviour = c.before;
        AIOfficer& officer = c.team ? static_cast<AIOfficer&>(Team()) : Player();
        const AIPoint kept = officer.mPosition;
        Near(officer, s, 30);
        Know(s, officer, true);
        s.mPerception.mLastSeenTime = kNow;
        s.RunBehaviour(kNow);
        // Put back before the checks, as the officers are shared by the rows.
        officer.mPosition = kept;
        EXPECT_EQ(s.mBehaviour == AISuspect::kBehaviour_Surrender, c.surrenders);
        // A forced surrender also raises the stress from 10 to 100.
        EXPECT_EQ(s.mStress.Get() == 100, c.surrenders);
    }
}

TEST_F(AISuspectTest, WithAllWeightsZeroTheBehaviourAndHoldCountStay)
{
    AISuspect& s = Suspect();
    s.mChar->mStartMode = 1;
    s.mBehaviour = AISuspect::kBehaviour_Hunt;
    s.mHoldCount = 2;
    s.mPerception.mLastSeenTime = kNow;
    // The suspect's own position serves as a marker: a new plan would put another destination in
    // its place.
    const AIPoint marker = s.mPosition;
    s.mDestination = marker;
    int32_t w[AISuspect::kBehaviourCount];
    s.Weigh(kNow, s.HasExit(), w);
    for (int i = 0; i < AISuspect::kBehaviourCount; ++i)
        EXPECT_EQ(w[i], 0) << i;
    // With a sum of 0 there is nothing to draw from, so the behaviour, the hold count of 2 and the
    // destination stay. The weigh time still moves from kNow - 3 to kNow, so the weighing counts
    // as done.
    s.RunBehaviour(kNow);
    EXPECT_EQ(s.mBehaviour, AISuspect::kBehaviour_Hunt);
    EXPECT_EQ(s.mHoldCount, 2);
    EXPECT_TRUE(s.mDestination.IsSame(marker)) << "nothing replanned";
    EXPECT_EQ(s.mWeighTime, kNow);
}

TEST_F(AISuspectTest, EachWeightAsWorkedOutByHandForThreeStates)
{
    struct Case {
        const char* what;
        std::function<void(AISuspect&)> setUp;
        int32_t weights[AISuspect::kBehaviourCount];
    };
    // In the second row the 500 and the 10 make a sum of 510, the number the draw test below works
    // with for a hold count of 2.
    const Case cases[] = {
        {"watched, warned twice, stressed short of its aggression, hunting",
         [&](AISuspect& s) {
             s.mStress.Set(30);
             s.mWarned = 1;
             s.mWarningLevel = 2;
             Watch(s);
             Know(s, Player(), true);
         },
         {40, 40, 0, 0, 0, 2, 0, 0, 0, 0}},
        {"quiet and idle with a hold count of 2",
         [&](AISuspect& s) {
             s.mBehaviour = AISuspect::kBehaviour_Idle;
             s.mHoldCount = 2;
         },
         {0, 0, 0, 500, 10, 0, 0, 0, 0, 0}},
        {"hiding after a gunshot, wounded, hold count 1",
         [&](AISuspect& s) {
             s.mBehaviour = AISuspect::kBehaviour_Hide;
             s.mHoldCount = 1;
             s.mBoldness.Set(60);
             s.mStress.Set(40);
             s.mChar->mHealth = 60;
             HearGunshot(s, Player().mPosition);
         },
         {0, 40, 280, 10, 0, 60, 60, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AISuspect& s = Suspect();
        Fresh(s);
        c.setUp(s);
        ASSERT_TRUE(s.HasExit());
        int32_t w[AISuspect::kBehaviourCount];
        s.Weigh(kNow, true, w);
        for (int i = 0; i < AISuspect::kBehaviourCount; ++i)
            EXPECT_EQ(w[i], c.weights[i]) << i;
    }
}

TEST_F(AISuspectTest, ACellWithOneDoorwayHasNoExitAndASuspectWithoutACellNone)
{
    AISuspect& s = Suspect(1);
    EXPECT_FALSE(s.HasExit()) << "room c has one doorway";
    EXPECT_TRUE(Suspect(0).HasExit());
    // One doorway is not an exit; it takes a second. The cell is kept and put back, so the record
    // is not left off the map.
    const int16_t cell = s.mCell;
    s.mCell = -1;
    EXPECT_FALSE(s.HasExit());
    s.mCell = cell;
}

TEST_F(AISuspectTest, ADrawOfTheSameBehaviourKeepsItsHoldUnlessItHasRunOut)
{
    const struct {
        int8_t hold;
        int8_t holdAfter;
        bool restarted;
    } cases[] = {{2, 2, false}, {0, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.hold));
        AISuspect& s = Suspect();
        Fresh(s);
        s.mBehaviour = AISuspect::kBehaviour_Idle;
        s.mHoldCount = c.hold;
        // Idle outweighs roam at least ten to one either way; find a draw that lands on idle.
        const int32_t sum = c.hold ? 510 : 110;
        // The last 10 of the sum belong to roam, so a draw below 500 of 510, or below 100 of 110,
        // is idle. The search stops at the first seed whose first draw falls there.
        uint32_t seed = 1;
        for (;; ++seed) {
            SeedRandom(seed);
            if (NextRandom() % sum < sum - 10)
                break;
        }
        // Seeded again, because the search has used up the draw. RunBehaviour must take the choice
        // as its first random number for this to hold.
        SeedRandom(seed);
        s.RunBehaviour(kNow);
        // Drawing idle again keeps a hold of 2 and its old start time; with a hold of 0 the
        // behaviour starts over, with a hold of 4 and kNow as its time.
        EXPECT_EQ(s.mHoldCount, c.holdAfter);
        EXPECT_EQ(s.mReevaluateTime == kNow, c.restarted);
    }
}

TEST_F(AISuspectTest, TheDebugFlagSendsEverySuspectIntoTheAttack)
{
    SetDebugFlagWord(AISuspect::kDebug_AllAttack);
    const struct {
        bool knowsEnemy;
        int8_t behaviour;
    } cases[] = {{true, AISuspect::kBehaviour_Attack}, {false, AISuspect::kBehaviour_Hunt}};
    for (const auto& c : cases) {
        AISuspect& s = Suspect();
        Fresh(s);
        // A friendly suspect counts only suspects as its enemies.
        s.mFriendly = c.knowsEnemy ? 0 : 1;
        // The suspect starts stressed and surrendering, and the flag still overrides it. Knowing
        // an enemy decides between attack and hunt, and for that an enemy only remembered, not
        // seen now, is enough.
        s.mStress.Set(80);
        s.mBehaviour = AISuspect::kBehaviour_Surrender;
        if (c.knowsEnemy)
            Know(s, Player(), false);
        s.RunBehaviour(kNow);
        EXPECT_EQ(s.mBehaviour, c.behaviour);
        EXPECT_EQ(s.Aggression(), 100);
        EXPECT_EQ(s.mStress.Get(), 0);
        EXPECT_EQ(s.mMarksmanship.Get(), 70);
        EXPECT_EQ(s.mFriendly, 0);
    }
}

TEST_F(AISuspectTest, AHitRecordsTheAttackerCountsItsShotAndAnOfficerEndsFriendliness)
{
    const struct {
        const char* what;
        int attacker;  // 0 the player's officer, 8 the team officer, -1 the other suspect
        uint8_t posture;
        bool friendlyAfter;
        bool dropsWeapon;
        bool reported;
    } cases[] = {
        {"a friendly suspect hit by the player's officer", 0, AICharacter::kPosture_Standing, false, false, false},
        {"a friendly suspect hit by another suspect", -1, AICharacter::kPosture_Standing, true, false, false},
        {"downed by the team officer aiming at it", 8, AICharacter::kPosture_Downed, false, true, true},
        {"killed by the team officer aiming at it", 8, AICharacter::kPosture_Dead, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AISuspect& s = Suspect();
        Fresh(s);
        s.mFriendly = 1;
        // Fresh does not reset the report, so it is done here, and the posture of the row goes in
        // after Fresh has set it to standing.
        s.mReported = 0;
        s.mChar->mState = c.posture;
        AIArmedCharacter& attacker =
            c.attacker < 0 ? static_cast<AIArmedCharacter&>(Suspect(1)) : static_cast<AIArmedCharacter&>(ai->mOfficers[c.attacker]);
        attacker.mTarget = &s;
        // The attackers are shared by the rows and their counts go on, so the check is on the
        // difference of 1.
        const int16_t shots = attacker.mShotCount;
        s.OnHit(&attacker, kNow);
        attacker.mTarget = nullptr;
        EXPECT_EQ(s.mEngaged, 1);
        EXPECT_EQ(s.mEngagedWith, &attacker);
        EXPECT_EQ(s.mEngagedTime, kNow);
        EXPECT_EQ(attacker.mShotCount, shots + 1);
        EXPECT_EQ(s.mFriendly == 1, c.friendlyAfter);
        if (c.dropsWeapon) {
            EXPECT_EQ(s.mHasWeapon, 0);
        }
        EXPECT_EQ(s.mReported == 1, c.reported);
    }
}

TEST_F(AISuspectTest, ADownedSuspectSaysSoAndMakesNoChoice)
{
    AISuspect& s = Suspect();
    s.mChar->mState = AICharacter::kPosture_Downed;
    s.mBehaviour = AISuspect::kBehaviour_Attack;
    // Think stops at the downed state: it speaks and does not weigh, though Fresh has left the
    // weighing due. The line comes out because Fresh also set the speech as long silent.
    s.Think(kNow);
    EXPECT_EQ(LineEntryOf(s), EntryOf("DOWN"));
    EXPECT_EQ(s.mBehaviour, AISuspect::kBehaviour_Attack);
}

TEST_F(AISuspectTest, HidersComeOutWhenWarnedInABedOrOnceTheWarningOfficerHasSpoken)
{
    const struct {
        const char* what;
        uint8_t bed;
        uint8_t warnedBy;
        uint8_t speech;
        bool leaves;
    } cases[] = {
        {"a bed hider, warned", 1, AICharacter::kNoOfficer, AIWaitState::kState_Idle, true},
        {"a closet hider whose officer still speaks", 0, 8, AIWaitState::kState_WaitingForNotice, false},
        {"a closet hider whose officer's line runs", 0, 8, AIWaitState::kState_WaitingUntil, false},
        {"a closet hider whose officer has spoken", 0, 8, AIWaitState::kState_Idle, true},
        {"a closet hider warned by an unbound officer record", 0, 5, AIWaitState::kState_Idle, true},
        {"a closet hider warned by a record past the officers", 0, 200, AIWaitState::kState_Idle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AISuspect& s = Suspect();
        Fresh(s);
        ASSERT_TRUE(Hides(s));
        s.mBedHider = c.bed;
        s.mWarned = 1;
        s.mWarnedBy = c.warnedBy;
        s.mWarningTime = kNow - 1.0f;
        s.mHasSound = 1;
        // The warning names its officer by slot. 200 is past the officers' slots, so the speech is
        // prepared only for a number below the limit.
        if (c.warnedBy < AI_Entity::kMaxOfficers) {
            AISpeechTimer& speech = ai->mOfficers[c.warnedBy].mSpeech;
            speech.Reset();
            speech.mState = c.speech;
            // The line ends 5 seconds after the think, so a running line is not over yet; in the
            // idle state the time does not matter.
            speech.mUntil = kNow + 5.0f;
        }
        // A bed hider leaves on the warning alone. A closet hider waits until the officer who
        // warned it is idle in its speech, which an unbound record also is; with a number past the
        // officers it stays where it is.
        s.Think(kNow);
        EXPECT_EQ(s.mBehaviour, AISuspect::kBehaviour_Hunt) << "a hider makes no choice";
        EXPECT_EQ(LeftHiding(s), c.leaves);
        Team().mSpeech.Reset();
    }
}

}  // namespace

namespace {

TEST_F(AISuspectTest, TheSurrenderCompliesByStressAndWarningsOrGivesUpItsWeapon)
{
    // The suspect complies when its stress plus 20 for each warning is above its aggression of 50:
    // 15 + 2 x 20 = 55 does, 15 + 20 = 35 does not, and four warnings make 95. The line follows
    // the warnings: the first for none or one, the second at two, the third at four.
    const struct {
        const char* what;
        int16_t stress;
        int8_t warnings;
        const char* line;
        const char* status;
        int16_t aggressionAfter;
        bool complies;
    } cases[] = {
        {"15 + 40 = 55 above 50", 15, 2, "COMPLY_2", "Complying", 50, true},
        {"15 + 20 = 35 not above 50", 15, 1, "SURRENDER", "Surrendering", 45, false},
        {"four warnings", 15, 4, "COMPLY_3", "Complying", 50, true},
        {"no warning, stress above aggression", 60, 0, "COMPLY_1", "Complying", 50, true},
        {"one warning, 40 + 20 above 50", 40, 1, "COMPLY_1", "Complying", 50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AISuspect& s = Suspect();
        Fresh(s);
        s.mStress.Set(c.stress);
        s.mWarningLevel = c.warnings;
        s.mWarned = 1;
        Watch(s);
        Know(s, Player(), true);
        s.Surrender(kNow, 0);
        EXPECT_EQ(LineEntryOf(s), EntryOf(c.line));
        EXPECT_STREQ(s.mStatus, c.status);
        // A surrender that does not comply lowers the aggression by 5, from 50 to 45, so the next
        // attempt needs less stress.
        EXPECT_EQ(s.Aggression(), c.aggressionAfter);
        EXPECT_EQ(s.mHasWeapon, 0) << "the weapon drops either way";
        EXPECT_EQ(s.mBehaviour, AISuspect::kBehaviour_Surrender);
        if (c.complies) {
            EXPECT_EQ(s.mDeadline, kNow + gAIParams.mRestraintWait);
        }
        // The release is only posted, so a tick must pass before the next row sets up the suspect
        // again.
        s.mChar->PostUncomply(nullptr);
        TickAfter(20);
    }
}

TEST_F(AISuspectTest, AFleeingSuspectEscapesAtAnEscapeNodeOnlyAfterTheTimeAndUnseen)
{
    const CubeCell* c = ai->mMap.GetCell(Suspect(1).mCell);
    ASSERT_NE(c, nullptr);
    AIPoint escape;
    // The escape point is taken from the cell's own waypoints, so it is the navigation's point and
    // not the map's numbers. Only one waypoint of this room is an escape node.
    for (int i = 0; i < c->mWaypointCount; ++i)
        if (c->mWaypoints[i]->mEscape)
            escape = c->mWaypoints[i]->mPoint;
    ASSERT_TRUE(escape.IsValid());
    const float canEscape = gAIParams.mCanEscapeNow;
    const struct {
        const char* what;
        float now;
        bool watched;
        bool escapes;
    } cases[] = {
        {"before the time", canEscape - 1.0f, false, false},
        {"after the time, unseen", canEscape + 1.0f, false, true},
        {"after the time, seen", canEscape + 1.0f, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        AISuspect& s = Suspect(1);
        Fresh(s);
        // An escape shows in the character turning invisible, so it is made visible again before
        // each row.
        s.mChar->mVisible = 1;
        s.mPosition = escape;
        // Position and destination are the same point, so the suspect has already arrived and only
        // the time and the officers decide.
        s.mDestination = escape;
        // The entry is dated with the row's own time, since these rows do not run at kNow.
        if (k.watched)
            Know(Player(), s, true, k.now);
        s.Flee(k.now, 0);
        EXPECT_EQ(s.mChar->mVisible.Get() == 0, k.escapes);
    }
}

TEST_F(AISuspectTest, FiringBlindJittersTheHeardPointInXThenZThenY)
{
    // North of room b by the wall: the sound in room a lies behind it, within blind range.
    const AIPoint where = At(260, 36, 20);
    const AIPoint heard = At(200, 36, 100);
    const struct {
        const char* what;
        int16_t aggression;
        uint8_t friendly;
        bool blind;
    } cases[] = {
        {"bold and hostile", 80, 0, true},
        {"aggression 70 is not enough", 70, 0, false},
        {"friendly", 80, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AISuspect& s = Suspect();
        Fresh(s);
        s.mPosition = where;
        s.mBoldness.Set(c.aggression);
        s.mFriendly = c.friendly;
        HearGunshot(s, heard);
        // Seeded, drawn in the order the test expects, then seeded again for Attack. A draw of 47
        // would give 47 % 21 - 10 = -5; x and z move by -10 to 10, y only upwards by 0 to 7.
        SeedRandom(5);
        const int dx = NextRandom() % 21 - 10;
        const int dz = NextRandom() % 21 - 10;
        const int dy = NextRandom() % 8;
        SeedRandom(5);
        s.Attack(1, kNow);
        if (c.blind) {
            EXPECT_STREQ(s.mStatus, "Firing Blind");
            EXPECT_EQ(s.mThreatPoint.x, heard.x + dx);
            EXPECT_EQ(s.mThreatPoint.z, heard.z + dz);
            EXPECT_EQ(s.mThreatPoint.y, heard.y + dy);
        } else {
            // Without the blind fire the threat point is exactly the heard one, with no draw
            // added. The behaviour is attack either way; the status tells the two apart.
            EXPECT_STREQ(s.mStatus, "Taking Cover from Noise");
            EXPECT_TRUE(s.mThreatPoint.IsSame(heard));
        }
        EXPECT_EQ(s.mBehaviour, AISuspect::kBehaviour_Attack);
    }
}

// The hand-overs of the routines, each row of their table with the state that makes it.
TEST_F(AISuspectTest, TheRoutinesHandOverAsTheirPlansFail)
{
    // run puts the suspect into a state and calls one routine directly, past the weighing. A
    // behaviour of -2 means anything but surrender, and a null status is not checked.
    struct Row {
        const char* what;
        int suspect;
        std::function<void(AISuspect&)> run;
        int8_t behaviour;
        const char* status;
    };
    auto blownTrigger = [&] {
        trigger* t = AsTrigger(FindEntity("Trigger", "bomb_c"));
        // A disabled trigger is what Bomb takes for one that has gone off. No later row needs it
        // working again.
        t->mState = trigger::kTriggerState_Disabled;
        return t;
    };
    const Row rows[] = {
        {"hiding settled while watched flees next", 0,
         [&](AISuspect& s) {
             Watch(s);
             s.mDestination = s.mPosition;
             s.mRememberedThreatPoint = Player().mPosition;
             s.Hide(0, kNow);
         },
         AISuspect::kBehaviour_Flee, "Seeking Hiding Place"},
        {"hiding without a threat attacks", 0,
         [&](AISuspect& s) {
             // The player's officer is taken out of play for this one call and put back inside the
             // row, as later rows need it.
             Player().mActive = 0;
             s.Hide(1, kNow);
             Player().mActive = 1;
         },
         AISuspect::kBehaviour_Attack, nullptr},
        {"a new loud sound and a won roll end the quiet", 0,
         [&](AISuspect& s) {
             s.mBoldness.Set(100);
             HearGunshot(s, Player().mPosition);
             s.Idle(1, kNow);
         },
         AISuspect::kBehaviour_Attack, nullptr},
        {"quiet in a cell of two waypoints roams to a waypoint and idles", 1,
         [&](AISuspect& s) { s.Idle(1, kNow); }, AISuspect::kBehaviour_Idle, nullptr},
        {"no friendly hostage to shoot", 0, [&](AISuspect& s) { s.ShootHostage(kNow); }, AISuspect::kBehaviour_Attack,
         nullptr},
        {"a known hostage is shot", 0,
         [&](AISuspect& s) {
             Know(s, Hostage(), true);
             s.ShootHostage(kNow);
         },
         AISuspect::kBehaviour_ShootHostage, "Shooting a Hostage"},
        {"no trigger", 0, [&](AISuspect& s) { s.Bomb(nullptr, kNow); }, AISuspect::kBehaviour_Attack, nullptr},
        {"the trigger went off: blown up, then idle", 1,
         [&](AISuspect& s) {
             trigger* t = blownTrigger();
             s.mBehaviour = AISuspect::kBehaviour_Bomb;
             // Standing at the threat point with the behaviour already Bomb, the suspect counts as
             // arrived, and finds the trigger spent.
             s.mThreatPoint = s.mPosition;
             s.Bomb(t, kNow);
         },
         AISuspect::kBehaviour_Idle, nullptr},
        {"no hostage to hold", 0, [&](AISuspect& s) { s.TakeHostage(kNow); }, AISuspect::kBehaviour_Attack, nullptr},
        {"unarmed with a hostage", 0,
         [&](AISuspect& s) {
             Know(s, Hostage(), true);
             s.mHasWeapon = 0;
             s.TakeHostage(kNow);
         },
         AISuspect::kBehaviour_Attack, nullptr},
        {"holding a hostage under fire, bold and calm", 0,
         [&](AISuspect& s) {
             Know(s, Hostage(), true);
             s.mBoldness.Set(90);
             // The engagement, the aggression of 90 and the stress of 0 together turn the holding
             // into a shot.
             s.mEngaged = 1;
             s.mEngagedWith = &Player();
             s.TakeHostage(kNow);
         },
         AISuspect::kBehaviour_ShootHostage, "Shooting a Hostage"},
        {"surrendering unseen with nobody known runs", 0,
         [&](AISuspect& s) {
             // Stress 90 is above the aggression of 50, which would be enough to comply, but
             // nobody is known or watching, so the suspect runs.
             s.mStress.Set(90);
             HearGunshot(s, Player().mPosition);
             s.Surrender(kNow, 0);
         },
         -2, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        AISuspect& s = Suspect(r.suspect);
        Fresh(s);
        r.run(s);
        if (r.behaviour == -2) {
            EXPECT_NE(s.mBehaviour, AISuspect::kBehaviour_Surrender) << "handed over to the flight";
        } else {
            EXPECT_EQ(s.mBehaviour, r.behaviour);
        }
        if (r.status) {
            EXPECT_STREQ(s.mStatus, r.status);
        }
        if (s.IsComplying())
            s.mChar->PostUncomply(nullptr);
        TickAfter(20);
    }
}

TEST_F(AISuspectTest, AtTheTriggerTheSuspectSetsItOffUnlessItIsStillSpeaking)
{
    AISuspect& s = Suspect(1);
    GameEntity* t = FindEntity("Trigger", "bomb_c");
    ASSERT_NE(t, nullptr);
    // The first call only starts the walk: it speaks, remembers the trigger by handle and sets the
    // threat point to walk to.
    s.Bomb(t, kNow);
    EXPECT_EQ(s.mBehaviour, AISuspect::kBehaviour_Bomb);
    EXPECT_EQ(LineEntryOf(s), EntryOf("BOMB"));
    EXPECT_EQ(s.mBombTrigger.ResolveServer(), t);
    EXPECT_EQ(s.mAlerted, 1);
    // The walk is skipped by moving the record to the goal. The line still runs until kNow + 5, so
    // at kNow + 1 the suspect waits; once the speech is reset, the next call uses the trigger.
    s.mPosition = s.mThreatPoint;
    s.mSpeech.mState = AIWaitState::kState_WaitingUntil;
    s.mSpeech.mUntil = kNow + 5.0f;
    s.Bomb(t, kNow + 1.0f);
    EXPECT_STREQ(s.mStatus, "Heroicly Speaking");
    s.mSpeech.Reset();
    s.Bomb(t, kNow + 2.0f);
    EXPECT_STREQ(s.mStatus, "Blowing a Bomb");
    EXPECT_EQ(s.mChar->mUseTarget.Get().ResolveServer(), t) << "the Char's use goes to the trigger";
}

TEST_F(AISuspectTest, BombtimeSendsTheSuspectAlreadySentElseTheNearestStandingHostileOne)
{
    auto command = [&](std::vector<std::string> words) {
        // The pointers lead into the strings' own buffers, so the strings must outlive the call;
        // words is this function's own copy and lasts until HandleCommand has returned.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        ai->HandleCommand(argv.data(), int(argv.size()), nullptr);
    };
    GameEntity* t = FindEntity("Trigger", "bomb_c");
    // No name and an unknown name both send nobody.
    command({"bombtime"});
    command({"bombtime", "nosuch"});
    EXPECT_NE(Suspect(0).mBehaviour, AISuspect::kBehaviour_Bomb);
    EXPECT_NE(Suspect(1).mBehaviour, AISuspect::kBehaviour_Bomb);
    // The trigger is at (700, 200). Suspect 1 at (640, 120) is 60 and 80 away, so 100; suspect 0
    // at (330, 120) is about 379 away. Suspect 0 is therefore chosen only when suspect 1 is ruled
    // out or suspect 0 already carries this trigger.
    const struct {
        const char* what;
        std::function<void()> setUp;
        int chosen;  // -1 none
    } cases[] = {
        {"the nearest", [] {}, 1},
        {"the nearest is on the police side", [&] { Suspect(1).mFriendly = 1; }, 0},
        {"the nearest complies", [&] { Suspect(1).mChar->mState = AICharacter::kPosture_Complying; }, 0},
        {"the farther one was sent already", [&] { Suspect(0).mBombTrigger.SetFromRecord(t); }, 0},
        {"the nearer one was sent elsewhere", [&] { Suspect(1).mBombTrigger.SetFromRecord(ai); }, 0},
        {"nobody stands", [&] {
             Suspect(0).mChar->mState = AICharacter::kPosture_Hiding;
             Suspect(1).mChar->mState = AICharacter::kPosture_Downed;
         }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 2; ++i) {
            Fresh(Suspect(i));
            Suspect(i).mBehaviour = AISuspect::kBehaviour_Idle;
        }
        c.setUp();
        // Upper case here and lower case above: the command word is matched in either.
        command({"BOMBTIME", "bomb_c"});
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Suspect(i).mBehaviour == AISuspect::kBehaviour_Bomb, i == c.chosen) << i;
    }
}

// Malformed states: a cell without waypoints, a suspect without a cell, the trigger deleted on
// the way, the held hostage gone. None reads past a list; each falls back.
TEST_F(AISuspectTest, MissingCellsWaypointsTriggersAndHostagesFallBack)
{
    AISuspect& s = Suspect(1);
    CubeCell* cell = ai->mMap.GetCell(s.mCell);
    ASSERT_NE(cell, nullptr);
    // The real count is kept, because the list is only made to look empty and must be whole again
    // for the later rounds.
    const uint8_t waypoints = cell->mWaypointCount;
    const AIPoint kept = At(600, 36, 60);
    for (int startMode : {0, 1}) {
        SCOPED_TRACE(startMode);
        for (int noCell = 0; noCell < 2; ++noCell) {
            Fresh(s);
            s.mChar->mStartMode = uint8_t(startMode);
            const int16_t own = s.mCell;
            cell->mWaypointCount = 0;
            // The second round takes the cell away as well, so the routines must manage with
            // neither waypoints nor a room.
            if (noCell)
                s.mCell = -1;
            s.mThreatPoint = kept;
            s.Idle(1, kNow);
            // Start mode 1 stays on its spot. The kept point shows that no patrol point was picked
            // from the empty list.
            if (startMode == 1) {
                EXPECT_STREQ(s.mStatus, "Waiting") << "guards its spot";
                EXPECT_TRUE(s.mThreatPoint.IsSame(kept)) << "no patrol point";
            }
            s.mThreatPoint.Clear();
            s.Attack(1, kNow);
            EXPECT_STREQ(s.mStatus, "Cover Entrance");
            EXPECT_FALSE(s.mThreatPoint.IsValid()) << "no cover entrance";
            s.mBehaviour = AISuspect::kBehaviour_Flee;
            s.Flee(kNow, 1);
            // No result is checked here: fleeing and weighing have only to get through without a
            // waypoint or a cell.
            s.RunBehaviour(kNow + 5.0f);
            s.mCell = own;
            cell->mWaypointCount = waypoints;
        }
    }
    GameEntity* t = FindEntity("Trigger", "bomb_c");
    Fresh(s);
    s.Bomb(t, kNow);
    ASSERT_EQ(s.mBehaviour, AISuspect::kBehaviour_Bomb);
    t->ExecuteCommandString("delete", nullptr);
    // The deletion takes effect in a tick. After it the stored handle leads to no entity, so the
    // suspect drops it and attacks.
    TickAfter(20);
    s.RunBehaviour(kNow + 1.0f);
    EXPECT_EQ(s.mBehaviour, AISuspect::kBehaviour_Attack);
    EXPECT_EQ(s.mBombTrigger.mMagic, 0u);

    AISuspect& taker = Suspect(0);
    Fresh(taker);
    Know(taker, Hostage(), true);
    Know(taker, Player(), true);
    taker.mBoldness.Set(10);
    taker.TakeHostage(kNow);
    EXPECT_EQ(taker.mHeldHostage, &Hostage());
    // Releasing the character unbinds the hostage's record while the taker still points at it. The
    // next call has to notice that, let go and attack.
    ai->ReleaseCharacter(Hostage().mChar);
    taker.TakeHostage(kNow + 1.0f);
    EXPECT_EQ(taker.mHeldHostage, nullptr);
    EXPECT_EQ(taker.mBehaviour, AISuspect::kBehaviour_Attack);
}

}  // namespace
