// The hostage and civilian AI on a compiled map of three rooms in a row with real records: the
// weights of the draw, when the draw runs and what it may give, the persistence count, and the
// fallbacks of the behaviours. The director is stopped; the tests think for the records.

#include <gtest/gtest.h>

#include <string>

#include "ai/AIHostage.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/AIPeopleFixture.h"
#include "characters/CharFace.h"
#include "engine/MathUtils.h"
#include "entities/DialogPlayer.h"
#include "game/tables/DialogDataTable.h"

namespace {

// West room a has one doorway (no exits), middle room b two (exits), east room c one. Room a holds
// two waypoints, b four, c two.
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
end
)";

// Officer 0 (the player) in a; suspect 0 in c; hostage 0 (a hostage) and civilian 1 in b, civilian
// 2 in a.
class AIHostageTest : public AIPeopleFixture {
protected:
    void SetUp() override
    {
        AIPeopleFixture::SetUp();
        StartWithPeople(kMap, {AIOfficerAt(0, 60, 60), AISuspectAt(640, 120), AIHostageAt(330, 120),
                               {"FH1", Char::kCharType_Civilian, 20, 400, 120},
                               {"FH1", Char::kCharType_Civilian, 20, 120, 200}});
        ai->mRunning = 0;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(ai->mHostages[i].mActive, 1) << i;
    }
    AIHostage& Hostage(int i) { return ai->mHostages[i]; }
    AICharacter& Officer() { return ai->mOfficers[0]; }
    AICharacter& Suspect() { return ai->mSuspects[0]; }

    // Knows nobody.
    static void ForgetAll(AICharacter& c)
    {
        c.mPerception.Allocate();
        for (int k = 0; k < AIPerception::kClassCount; ++k)
            c.mPerception.mKnownCount[k] = c.mPerception.mVisibleCount[k] = 0;
    }
    // The observer knows the other (seen now, or only remembered), as its perception would after
    // an update at now.
    static void Know(AICharacter& observer, AICharacter& other, bool seenNow, float now)
    {
        AIPerception& p = observer.mPerception;
        p.mLastUpdateTime = now;
        p.SetEntry(&other, seenNow ? now : now - 1.0f);
        ++p.mKnownCount[other.mClass - 1];
        if (seenNow)
            ++p.mVisibleCount[other.mClass - 1];
    }
    // A regular round heard a second before now at full strength.
    static void HearGunshot(AICharacter& c, float now)
    {
        c.RememberSound(c.mPosition, now - 1.0f, gAIParams.mShootRegularAmmo, gAIParams.mShootRegularAmmo, 1);
    }
};

// One character's state for the weights.
struct WeightCase {
    const char* what;
    int hostage;
    bool friendly;
    uint8_t behaviour;
    int8_t persistence;
    bool exits;
    int16_t stress, boldness;
    uint8_t health;
    int8_t warningLevel;  // warned when above 0
    bool officerKnown, suspectKnown, gunshot, engaged, seenRecently;
    int32_t expected[AIHostage::kBehaviourCount];
};

TEST_F(AIHostageTest, EachWeightIsWhatItsRuleGivesForTheState)
{
    constexpr float now = 100.0f;
    // PreviousActionInfluence 200, WarningStrength 10, OfficerPresenceStrength 20.
    const WeightCase cases[] = {
        {"a calm civilian waiting keeps waiting", 1, false, 3, 4, true, 0, 20, 100, 0, false, false, false, false,
         false, {0, 0, 0, 100 + 800, 10, 0, 0, 0}},
        {"a calm civilian wandering keeps wandering", 1, false, 4, 2, true, 0, 20, 100, 0, false, false, false,
         false, false, {0, 0, 0, 10, 100 + 400, 0, 0, 0}},
        {"a civilian hears a shot in a room with exits", 1, false, 3, 4, true, 30, 20, 100, 0, false, false, true,
         false, false, {0, 30 + 50, 30 + 30, 0, 0, 50, 0, 0}},
        {"the same in a room without exits, taking cover", 1, false, 5, 1, false, 30, 20, 100, 0, false, false, true,
         false, false, {0, 0, 30 + 30 + 80, 0, 0, 30 + 50 + 200, 0, 0}},
        {"a warned, hurt hostage seen among police and suspect", 0, true, 2, 3, true, 60, 50, 80, 2, true, true,
         false, false, true, {20 + 60 + 40 + 50 + 20, 60 + 20 + 20, 0, 0, 0, 0, 0, 0}},
        {"the same without exits keeps seeking its hiding place", 0, true, 2, 3, false, 60, 50, 80, 2, true, true,
         false, false, true, {190, 0, 60 + 20 + 50 + 600, 0, 0, 0, 0, 0}},
        {"the same complying: its bonus, and no flight while seen", 0, true, 0, 2, true, 60, 50, 80, 2, true, true,
         false, false, true, {190 + 400, 0, 0, 0, 0, 0, 0, 0}},
        {"an engaged civilian takes cover", 1, false, 3, 4, true, 10, 40, 100, 0, false, true, false, true, false,
         {0, 10 + 20, 0, 0, 0, 100 + 20, 0, 0}},
        {"a friendly civilian seeks the police it knows", 1, true, 6, 1, true, 25, 40, 100, 0, true, false, false,
         false, false, {0, 0, 0, 0, 0, 0, 40 + 200, 0}},
        {"an unfriendly one runs from them, its enemies", 1, false, 6, 1, true, 25, 40, 100, 0, true, false, false, false, false,
         {0, 25 + 20, 0, 0, 0, 0, 0, 0}},
        {"a held hostage waits without anybody known", 0, true, 3, 0, true, 0, 10, 100, 0, false, false, false, false,
         false, {0, 0, 0, 100, 0, 0, 0, 0}},
    };
    for (const WeightCase& c : cases) {
        AIHostage& h = Hostage(c.hostage);
        h.mBehaviour = c.behaviour;
        h.mPersistence = c.persistence;
        h.mStress.Set(c.stress);
        h.mBoldness.Set(c.boldness);
        h.mChar->mHealth = c.health;
        h.mWarned = c.warningLevel > 0;
        h.mWarningLevel = c.warningLevel;
        ForgetAll(h);
        if (c.officerKnown)
            Know(h, Officer(), true, now);
        if (c.suspectKnown)
            Know(h, Suspect(), true, now);
        h.mFriendly = c.friendly;
        h.mSoundKind = 0;
        h.mSoundStrength = 0;
        h.mHasSound = h.mNewSound = 0;
        if (c.gunshot)
            HearGunshot(h, now);
        h.mEngaged = c.engaged;
        h.mPerception.mLastSeenTime = c.seenRecently ? now - 1.0f : AIPerception::kNotSeenYet;
        int32_t w[AIHostage::kBehaviourCount];
        h.ComputeWeights(now, c.exits, w);
        for (int i = 0; i < AIHostage::kBehaviourCount; ++i)
            EXPECT_EQ(w[i], c.expected[i]) << c.what << ": w" << i;
    }
}

TEST_F(AIHostageTest, TheRoomsExitsAreTheLinksIntoTwoOtherCells)
{
    EXPECT_TRUE(Hostage(0).RoomHasExits()) << "the middle room";
    EXPECT_FALSE(Hostage(2).RoomHasExits()) << "the west room has one way out";
    Hostage(2).mCell = -1;
    EXPECT_TRUE(Hostage(2).RoomHasExits()) << "without a cell the first cell's one link is enough";
}

// A police-side hostage hunting while it knows a suspect, in a room without exits: every weight
// is 0, so nothing is drawn and the hunt runs on.
TEST_F(AIHostageTest, WithEveryWeightZeroNothingIsDrawnAndTheBehaviourRunsOn)
{
    constexpr float now = 50.0f;
    AIHostage& h = Hostage(2);
    h.mFriendly = 1;
    Know(h, Suspect(), false, now);
    for (uint8_t behaviour : {AIHostage::kBehaviour_Wander, AIHostage::kBehaviour_Hunt}) {
        h.mBehaviour = behaviour;
        int32_t w[AIHostage::kBehaviourCount];
        h.ComputeWeights(now, h.RoomHasExits(), w);
        for (int i = 0; i < AIHostage::kBehaviourCount; ++i)
            EXPECT_EQ(w[i], 0) << int(behaviour) << ": w" << i;
    }
    SeedRandom(7);
    const int first = NextRandom();
    SeedRandom(7);
    h.mDrawTime = 0.0f;
    h.SelectBehaviour(now);
    EXPECT_EQ(h.mDrawTime, now) << "the draw was due";
    EXPECT_EQ(h.mBehaviour, AIHostage::kBehaviour_Hunt);
    EXPECT_STREQ(h.mStatus, "Hunting");
    EXPECT_EQ(NextRandom(), first) << "no number was drawn";
}

TEST_F(AIHostageTest, AnOfficerWithinCharacterProximityMakesItComplyWhateverItDid)
{
    constexpr float now = 30.0f;
    AIHostage& h = Hostage(1);
    for (uint8_t behaviour = AIHostage::kBehaviour_Flee; behaviour <= AIHostage::kBehaviour_Hunt; ++behaviour) {
        SeedRandom(behaviour);
        Officer().mPosition = h.mPosition;
        Officer().mPosition.x += gAIParams.mCharacterProximity - 1;
        ForgetAll(h);
        Know(h, Officer(), true, now);
        HearGunshot(h, now);
        h.mWarned = 1;
        h.mWarningLevel = 1;
        h.mStress.Set(0);
        h.mBoldness.Set(100);
        h.mPerception.mLastSeenTime = now;
        h.mBehaviour = behaviour;
        h.mReactNow = 1;
        h.SelectBehaviour(now);
        EXPECT_EQ(h.mBehaviour, AIHostage::kBehaviour_Comply) << int(behaviour);
        EXPECT_STREQ(h.mStatus, "Surrendering") << int(behaviour);
        EXPECT_EQ(h.mReactNow, 0) << int(behaviour);
    }
    // One unit farther it is left to the draw.
    Officer().mPosition.x += 1;
    h.mBehaviour = AIHostage::kBehaviour_Hunt;
    h.mDrawTime = now;
    h.SelectBehaviour(now + 1.0f);
    EXPECT_EQ(h.mBehaviour, AIHostage::kBehaviour_Hunt);
}

// Hostage 0 started in mode 5: whatever it knows and heard, the draw never gives a wander or a
// hunt, and a wait never sends it anywhere.
TEST_F(AIHostageTest, AHostageInStartMode5NeverWandersNorSeeksThePolice)
{
    AIHostage& h = Hostage(0);
    ASSERT_EQ(h.mChar->mStartMode.Get(), AIHostage::kStartMode_Held);
    ASSERT_EQ(h.mBehaviour, AIHostage::kBehaviour_Comply);
    float now = 10.0f;
    for (int seed = 1; seed <= 40; ++seed) {
        SeedRandom(uint32_t(seed));
        now += 3.0f;
        ForgetAll(h);
        if (seed % 2)
            Know(h, Officer(), false, now);
        h.mHasSound = h.mNewSound = uint8_t(seed % 3 == 0);
        const uint8_t from[] = {AIHostage::kBehaviour_Flee, AIHostage::kBehaviour_SeekHidingPlace,
                                AIHostage::kBehaviour_Wait, AIHostage::kBehaviour_TakeCover};
        h.mBehaviour = from[seed % 4];
        h.mDestination.Clear();
        int32_t w[AIHostage::kBehaviourCount];
        h.ComputeWeights(now, true, w);
        EXPECT_EQ(w[AIHostage::kBehaviour_Wander], 0) << seed;
        EXPECT_EQ(w[AIHostage::kBehaviour_Hunt], 0) << seed;
        h.mReactNow = 1;
        h.SelectBehaviour(now);
        EXPECT_NE(h.mBehaviour, AIHostage::kBehaviour_Wander) << seed;
        EXPECT_NE(h.mBehaviour, AIHostage::kBehaviour_Hunt) << seed;
    }
    h.mBehaviour = AIHostage::kBehaviour_Wait;
    h.mDestination.Clear();
    const AIPoint goal = h.mMovement.mNavigator.mGoal;
    h.Wait(true, now);
    EXPECT_FALSE(h.mDestination.IsValid()) << "a held hostage waits where it is";
    EXPECT_TRUE(h.mMovement.mNavigator.mGoal.IsSameLoose(goal));
}

TEST_F(AIHostageTest, ANewFleeFromARoomWithoutExitsSeeksAHidingPlace)
{
    constexpr float now = 20.0f;
    AIHostage& h = Hostage(2);
    Know(h, Suspect(), true, now);
    h.mBehaviour = AIHostage::kBehaviour_Flee;
    h.Flee(now, true);
    EXPECT_EQ(h.mBehaviour, AIHostage::kBehaviour_SeekHidingPlace);
    EXPECT_TRUE(h.mLookPoint.IsValid());
    EXPECT_TRUE(h.mDestination.IsValid()) << "a hiding place from the suspect was searched";
    const std::string status = h.mStatus;
    EXPECT_TRUE(status == "Seeking Hiding Place" || status == "In Hiding Place") << status;
}

// The count starts at 4, falls by one each StateChangeDelay (10 s) but not while fleeing or
// seeking a hiding place, and at 0 the next check makes it draw at once.
TEST_F(AIHostageTest, PersistenceFallsEachStateChangeDelayExceptInFleeAndHiding)
{
    const struct {
        uint8_t behaviour;
        int8_t after[4];  // at 11, 15, 22 and 33 s
    } cases[] = {
        {AIHostage::kBehaviour_Flee, {4, 4, 4, 4}},
        {AIHostage::kBehaviour_SeekHidingPlace, {4, 4, 4, 4}},
        {AIHostage::kBehaviour_Wait, {3, 3, 2, 1}},
        {AIHostage::kBehaviour_TakeCover, {3, 3, 2, 1}},
        {AIHostage::kBehaviour_Hunt, {3, 3, 2, 1}},
    };
    const float times[] = {11.0f, 15.0f, 22.0f, 33.0f};
    AIHostage& h = Hostage(1);
    for (const auto& c : cases) {
        h.mPersistence = AIHostage::kPersistence;
        h.mBehaviourTime = 0.0f;
        for (int i = 0; i < 4; ++i) {
            h.mBehaviour = c.behaviour;
            h.mDrawTime = times[i];
            h.SelectBehaviour(times[i]);
            EXPECT_EQ(h.mPersistence, c.after[i]) << int(c.behaviour) << " at " << times[i];
        }
    }
    h.mBehaviour = AIHostage::kBehaviour_Hunt;
    h.mPersistence = 0;
    h.mBehaviourTime = 40.0f;
    h.mDrawTime = 50.5f;
    h.mDestination = h.mPosition;
    h.SelectBehaviour(51.0f);
    EXPECT_EQ(h.mDrawTime, 51.0f) << "drawn at once, though the last draw was 0.5 s before";
}

TEST_F(AIHostageTest, AFlightWithNowhereToGoSeeksAHidingPlace)
{
    // The middle room has exits, but the suspect's room, its own and the first officer's are all
    // the map has.
    constexpr float now = 20.0f;
    AIHostage& h = Hostage(1);
    ASSERT_TRUE(h.RoomHasExits());
    Know(h, Suspect(), true, now);
    h.mBehaviour = AIHostage::kBehaviour_Flee;
    h.Flee(now, true);
    EXPECT_EQ(h.mBehaviour, AIHostage::kBehaviour_SeekHidingPlace);
}

TEST_F(AIHostageTest, AWaitInACellOfThreeWaypointsOrFewerWandersInstead)
{
    constexpr float now = 20.0f;
    const struct {
        int hostage;
        int16_t cell;  // where a wait in place picks its waypoint
        bool wanders;
    } cases[] = {{2, 0, true}, {1, 1, false}};
    for (const auto& c : cases) {
        AIHostage& h = Hostage(c.hostage);
        h.mBehaviour = AIHostage::kBehaviour_Wait;
        h.mDestination.Clear();
        SeedRandom(5);
        h.mStatus[0] = '\0';
        h.Wait(true, now);
        EXPECT_EQ(h.mBehaviour, AIHostage::kBehaviour_Wait) << c.hostage << ": a wander ends in a wait";
        ASSERT_TRUE(h.mDestination.IsValid()) << c.hostage;
        EXPECT_STREQ(h.mStatus, c.wanders ? "" : "Waiting") << c.hostage << ": a wander sets no status";
        if (!c.wanders) {
            EXPECT_EQ(ai->mMap.CellOfPoint(h.mDestination), c.cell) << "one of its own cell's waypoints";
        }
    }
}

// A captor's character leaves the world while it holds the hostage: the hostage neither follows
// a freed record nor keeps it as its captor.
TEST_F(AIHostageTest, ACaptorGoneWhileHoldingLetsTheHostageGo)
{
    constexpr float now = 20.0f;
    AIHostage& h = Hostage(1);
    h.SetCaptor(&Suspect());
    ASSERT_EQ(h.mBehaviour, AIHostage::kBehaviour_MoveToCaptor);
    h.MoveToHostageTaker(now);
    EXPECT_STREQ(h.mStatus, "Moving To Hostage Taker");
    EXPECT_EQ(h.mBehaviour, AIHostage::kBehaviour_MoveToCaptor);
    Suspect().mChar->Remove();
    TickAfter(20);
    ASSERT_EQ(Suspect().mChar, nullptr);
    h.MoveToHostageTaker(now + 1.0f);
    EXPECT_EQ(h.mCaptor, nullptr);
    EXPECT_FALSE(h.HasCaptor());
    EXPECT_EQ(h.mBehaviour, AIHostage::kBehaviour_SeekHidingPlace) << "no officer in view";
    h.Think(now + 2.0f);
}

// The dialog entry a character's face plays now; 0 for none.
int LineEntryOf(const AICharacter& c)
{
    const int32_t word = c.mChar->mBody.GetFace().mLineWord.Get();
    return word > 0 ? (word >> 16) - 1 : 0;
}

int EntryOf(const char* noun, const char* verb)
{
    int index = 0;
    GetDialogTable()->Lookup(noun, verb, "RANDOM_1", &index);
    return index;
}

// Shot down or killed by a suspect, the character's fall is the shooter's line; the police say
// nothing, and a shot that leaves it standing only engages it.
TEST_F(AIHostageTest, ASuspectWhoDownsAHostageOrCivilianSaysSo)
{
    constexpr float now = 20.0f;
    const int hostageDown = EntryOf("BG1", "HOST_DOWN");
    const int civilianDown = EntryOf("BG1", "CIVI_DOWN");
    ASSERT_GT(hostageDown, 0);
    ASSERT_GT(civilianDown, 0);
    const struct {
        const char* what;
        int victim;
        bool bySuspect;
        uint8_t posture;
        int line;
    } cases[] = {
        {"a civilian downed by the suspect", 1, true, AICharacter::kPosture_Downed, civilianDown},
        {"a hostage killed by the suspect", 0, true, AICharacter::kPosture_Dead, hostageDown},
        {"a civilian hit and still up", 1, true, AICharacter::kPosture_Standing, 0},
        {"a civilian downed by the officer", 1, false, AICharacter::kPosture_Downed, 0},
    };
    for (const auto& c : cases) {
        AIHostage& h = Hostage(c.victim);
        AICharacter& shooter = c.bySuspect ? Suspect() : Officer();
        shooter.mSpeech.Reset();
        shooter.mChar->mBody.GetFace().mLineWord = 0;
        h.mEngaged = 0;
        h.mStress.Set(0);
        h.mChar->mState = c.posture;
        h.OnDown(&shooter, now);
        EXPECT_EQ(h.mEngaged, 1) << c.what;
        EXPECT_EQ(h.mEngagedWith, &shooter) << c.what;
        EXPECT_EQ(h.mEngagedTime, now) << c.what;
        EXPECT_GT(h.mStress.Get(), 0) << c.what;
        EXPECT_EQ(LineEntryOf(shooter), c.line) << c.what;
    }
}

}  // namespace
