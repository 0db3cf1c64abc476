// What the world tells the director, on a compiled map with real records: the strength a
// listener hears, who hears a stimulus, the three kinds of shot victims, the players' friendly
// fire, forced doors and the waiting elements, flash-bangs, the "alarm" word, the facade with and
// without a director, and the shared queries.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIWorldFixture.h"
#include "characters/Char.h"
#include "entities/CellEntity.h"
#include "entities/GameEventSender.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"
#include "support/FatalCapture.h"

namespace {

// Rooms a and b joined by a doorway; c stands apart. 1.5 world units are one AI unit.
constexpr const char* kMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell c  600 0 0   840 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
entity worldspawn
end
entity cell
  TargetName a
  @cell a
end
entity cell
  TargetName b
  @cell b
end
entity cell
  TargetName c
  @cell c
end
entity waypointnode
  TargetName wa
  Origin 120 30 120
end
entity waypointnode
  TargetName wb
  Origin 360 30 120
end
entity waypointnode
  TargetName wc
  Origin 720 30 120
end
)";

struct Person {
    const char* kind;
    int type;
    int position;
    float x;
    float z;
};

// All the default places lie in room a, whose x and z run from 0 to 240, so by default everybody
// shares one cell.
Person Officer(int slot, float x = 60, float z = 60) { return {"TRV", Char::kCharType_Officer, slot, x, z}; }
Person Suspect(float x = 60, float z = 180) { return {"BG1", Char::kCharType_Suspect, 21, x, z}; }
Person Hostage(float x = 30, float z = 120) { return {"FH1", Char::kCharType_Hostage, 20, x, z}; }

// Converts world units to the director's own, 1.5 to one. Differences in the cases below are
// therefore divided by 1.5: 225 world units are 150 AI units.
AIPoint World(float x, float y, float z)
{
    AIPoint p;
    p.FromWorld(x, y, z);
    return p;
}

// Fixture with two joined rooms and one apart. It puts the global parameters and pass cursors back
// after each case, because cases change the sound decay and the director's updates move the
// cursors.
class Stimuli : public AIWorldFixture {
protected:
    void SetUp() override
    {
        AIWorldFixture::SetUp();
        StartMap(kMap);
        gAIPassState = AIPassState{};
        mSavedParams = gAIParams;
    }
    void TearDown() override
    {
        gAIParams = mSavedParams;
        gAIPassState = AIPassState{};
        AIWorldFixture::TearDown();
    }
    // A failed creation is reported here but the null is still returned, as an ASSERT could not be
    // used in a function with a result.
    Char* Add(const Person& p)
    {
        const std::string name = "p" + std::to_string(mPeople++);
        const std::string pairs[] = {"TargetName=" + name, "Type=" + std::to_string(p.type),
                                     "Position=" + std::to_string(p.position),
                                     "Origin=" + std::to_string(p.x) + " 0 " + std::to_string(p.z)};
        const char* texts[] = {pairs[0].c_str(), pairs[1].c_str(), pairs[2].c_str(), pairs[3].c_str()};
        Char* c = AsChar(CreateEntity(p.kind, texts, 4));
        EXPECT_NE(c, nullptr) << p.kind;
        return c;
    }
    AI_Entity* Create()
    {
        AI_Entity* ai = nullptr;
        const std::string text =
            CaptureFatal([&] { ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr)); });
        EXPECT_EQ(text, "");
        // Starts the director's clock away from zero, so that expected times such as 10 + 0.2
        // differ from fields left at 0.
        if (ai)
            ai->mClock = 10.0f;
        return ai;
    }
    static cell* Room(const char* name) { return static_cast<cell*>(FindEntity("cell", name)); }
    // How many game events of the name the frame's sender holds.
    int EventsNamed(const char* name)
    {
        GameEventSender* sender = app->mServer->GetGameEventSender();
        const int id = GetGameEventId(name);
        int n = 0;
        // The low byte of a queued event is its id; the bits above it are masked off, so events of
        // one name count together whatever else they carry.
        for (int i = 0; i < sender->GetNumQueued(); ++i)
            n += (uint32_t(sender->GetEvent(i)) & 0xFF) == uint32_t(id) ? 1 : 0;
        return n;
    }

    int mPeople = 0;
    AIParameters mSavedParams;
};

// ---- The strength a listener hears

struct HearingCase {
    const char* what;
    float pointX;  // world x of the sound, at the listener's height and depth
    int noiseLevel;
    int unitsPerDecay;
    int heard;
};

// Runs HeardStrength for a listener in room b at x 260. The strength is halved for a sound without
// a known source and again when the cells are not linked, and then loses one point for each full
// decay distance.
class Hearing : public Stimuli, public ::testing::WithParamInterface<HearingCase> {};

TEST_P(Hearing, UnknownSoundsAreHalvedOnceAndAgainBeyondUnlinkedCellsThenFadeWithDistance)
{
    const HearingCase& k = GetParam();
    Add(Hostage(260, 120));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    // The room noise is a threshold and is not subtracted: a sound of 47 is lost in a room at 60
    // but comes through whole in a room at 47.
    Room("b")->mNoiseLevel = uint8_t(k.noiseLevel);
    // Used as a divisor, which is why the table also tries 0.
    gAIParams.mUnitsPerSoundDecay = k.unitsPerDecay;
    AIPoint q = World(k.pointX, 0, 120);
    AIHostage& listener = ai->mHostages[0];
    // The null source is what makes the sound unknown. 101 is odd, so the halving shows its
    // rounding: 101 / 2 gives 50, and halved again 25.
    EXPECT_EQ(ai->HeardStrength(q, nullptr, &listener, 101), k.heard) << k.what;
    EXPECT_EQ(q.mDistSq, AIDistanceSq(q, listener.mPosition)) << "the distance is left in the point";
}

// Worked distances from x 260: 485 is 225 world units or 150 AI units, a loss of 3; 750 is 490 or
// about 327, a loss of 6; 305 is 45 or 30, a loss of 30 when the decay counts as one.
INSTANTIATE_TEST_SUITE_P(
    Table, Hearing,
    ::testing::Values(
        // 150 AI units away in the listener's room: 101 / 2 - 150 / 50.
        HearingCase{"linked", 485, 0, 50, 47},
        HearingCase{"a room as loud as 60 drowns 47", 485, 60, 50, 0},
        HearingCase{"a room at 47 does not", 485, 47, 50, 47},
        // Room c is not joined to b: halved twice, 101 / 4 - 327 / 50.
        HearingCase{"unlinked", 750, 0, 50, 25 - 6},
        // A decay configured below one AI unit counts as one.
        HearingCase{"no decay", 305, 0, 0, 50 - 30}));

TEST_F(Stimuli, NobodyHearsWithoutAListener)
{
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    AIPoint q = World(30, 0, 30);
    EXPECT_EQ(ai->HeardStrength(q, nullptr, nullptr, 101), 0);
}

// ---- Who hears a stimulus

struct AudienceCase {
    // Selects who is offered the sound: 1 and 2 mean the officers, 3 the suspects and hostages.
    // Values outside 1 to 3, tried here with 0 and 4, reach nobody.
    int audience;
    bool officerHears;
    bool suspectHears;
    bool hostageHears;
};

class Audience : public Stimuli, public ::testing::WithParamInterface<AudienceCase> {};

TEST_P(Audience, OfficersOrTheOthersRememberTheSoundWithItsNominalStrength)
{
    const AudienceCase& k = GetParam();
    Add(Officer(8, 60, 60));
    Add(Suspect(60, 180));
    Add(Hostage(30, 120));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    // All three listeners stand in the same room as the sound, so only the audience value can
    // decide who remembers it.
    ai->PostStimulus(World(120, 0, 120), nullptr, k.audience, 80, 1);
    EXPECT_EQ(ai->mOfficers[8].mHasSound != 0, k.officerHears);
    EXPECT_EQ(ai->mSuspects[0].mHasSound != 0, k.suspectHears);
    EXPECT_EQ(ai->mHostages[0].mHasSound != 0, k.hostageHears);
    if (k.hostageHears) {
        // The kind keeps the 80 as it was posted, not the strength that remains after halving and
        // distance.
        EXPECT_EQ(ai->mHostages[0].mSoundKind, 80);
        EXPECT_EQ(ai->mHostages[0].mSoundByOfficer, 1);
    }
    EXPECT_EQ(ai->mAlarm, 0) << "only a regular shot heard by an officer raises it";
}

INSTANTIATE_TEST_SUITE_P(Table, Audience,
                         ::testing::Values(AudienceCase{1, true, false, false}, AudienceCase{2, true, false, false},
                                           AudienceCase{3, false, true, true}, AudienceCase{0, false, false, false},
                                           AudienceCase{4, false, false, false}));

TEST_F(Stimuli, ARegularShotHeardByAnOfficerRaisesTheAlarmWithOneTeamLine)
{
    Add(Officer(8, 60, 60));
    Add(Suspect(60, 180));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    AISuspect& shooter = ai->mSuspects[0];
    AIOfficer& team = ai->mOfficers[8];
    // Posted with audience 1 and the regular-shot strength; both are needed for the alarm, as the
    // cases above show with 80, which raises none.
    ai->PostStimulus(shooter.mPosition, &shooter, 1, gAIParams.mShootRegularAmmo, 0);
    EXPECT_EQ(ai->mAlarm, 1);
    EXPECT_EQ(team.mSpeech.mState, AIWaitState::kState_WaitingUntil) << "\"DYNAMIC_EVENT\"";
    // The speech wait is cleared and the clock moved on 5 seconds, so a second line would not be
    // held back by the first. That it still stays idle is due to the alarm being up already.
    team.mSpeech.Reset();
    ai->mClock += 5.0f;
    ai->PostStimulus(shooter.mPosition, &shooter, 1, gAIParams.mShootRegularAmmo, 0);
    EXPECT_EQ(team.mSpeech.mState, AIWaitState::kState_Idle) << "a second shot adds no line";
}

// ---- Shots

TEST_F(Stimuli, AmmunitionClassesGiveTheirStrengthsAndAnyOtherIsRegular)
{
    // Classes 6 to 9 have strengths of their own, with 8 and 9 sharing one. Everything else tried
    // falls back to the regular strength, including the out-of-range -1 and 200, so the argument
    // needs no check by the caller.
    struct {
        int ammo;
        int16_t strength;
    } const table[] = {
        {0, gAIParams.mShootRegularAmmo},        {5, gAIParams.mShootRegularAmmo},
        {6, gAIParams.mShootOpenDoor},           {7, gAIParams.mShootLessThanLethalAmmo},
        {8, gAIParams.mShootSuppressedAmmo},     {9, gAIParams.mShootSuppressedAmmo},
        {-1, gAIParams.mShootRegularAmmo},       {200, gAIParams.mShootRegularAmmo},
    };
    for (const auto& row : table)
        EXPECT_EQ(AI_Entity::StrengthOfAmmo(row.ammo), row.strength) << row.ammo;
}

// `healthBefore` goes into the call, while `health` is set on the character beforehand: the notice
// comes after the damage is done. The size of the hit is the difference, for example 100 - 50.
struct SuspectHitCase {
    const char* what;
    int ammo;
    int healthBefore;
    int health;
    int posture;
    bool staggers;
    float stunnedFor;
};

// A staggering hit stuns for 1 second, a plain wound for 0.2 and sets a wounded time instead. The
// loss of 50 staggers and the loss of 10 does not, but a loss of 5 does when health is down to 40,
// and so does ammunition class 7 or a suspect in posture 1.
class SuspectHit : public Stimuli, public ::testing::WithParamInterface<SuspectHitCase> {};

TEST_P(SuspectHit, HeavyLessLethalOrComplyingHitsStaggerOthersWound)
{
    const SuspectHitCase& k = GetParam();
    Char* player = Add(Officer(0, 60, 60));
    Char* suspect = Add(Suspect(60, 180));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    suspect->mHealth = uint8_t(k.health);
    suspect->mState = uint8_t(k.posture);
    // Two clocks are involved: the wounded time counts from this game time, the stun from the
    // director's mClock, which Create() set to 10. Different values keep the two from being mixed
    // up.
    GameApp::mGameTime = 3.0f;
    AISuspect& record = ai->mSuspects[0];
    // Set so that the clearing by an officer's hit can be seen.
    record.mFriendly = 1;
    NotifyAIShot(player, suspect, k.ammo, k.healthBefore);
    EXPECT_FLOAT_EQ(record.mStunnedUntil, ai->mClock + k.stunnedFor) << k.what;
    if (!k.staggers) {
        // Steadiness takes a hundredth of a second off per point: at 40 the wounded time would end
        // at 3 + 1.5 - 0.4 = 4.1. Staggering hits are left out, as this value is not checked for
        // them.
        EXPECT_FLOAT_EQ(suspect->mWoundedTime.Get(), 3.0f + 1.5f - record.mSteadiness.Get() * 0.01f) << k.what;
    }
    EXPECT_EQ(record.mFriendly, 0) << "an officer's hit";
    // The player's regular shots raise the alarm; class 7 and the suppressed 8 and 9 leave it
    // down.
    EXPECT_EQ(ai->mAlarm, k.ammo < 7 ? 1 : 0) << k.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SuspectHit,
    ::testing::Values(SuspectHitCase{"a graze", 0, 100, 90, 0, false, 0.2f},
                      SuspectHitCase{"a heavy hit", 0, 100, 50, 0, true, 1.0f},
                      SuspectHitCase{"low health", 0, 45, 40, 0, true, 1.0f},
                      SuspectHitCase{"less-lethal", 7, 100, 99, 0, true, 1.0f},
                      SuspectHitCase{"complying", 8, 100, 95, 1, true, 1.0f},
                      SuspectHitCase{"suppressed graze", 9, 100, 95, 0, false, 0.2f}));

TEST_F(Stimuli, AShotHostageIsStunnedShorterTheSteadierItIs)
{
    Char* shooter = Add(Suspect(60, 180));
    Char* hostage = Add(Hostage(30, 120));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    AIHostage& record = ai->mHostages[0];
    // 40 points take 0.4 off the full second, so with the clock at 10 the stun ends at 10.6.
    record.mSteadiness.Set(40);
    NotifyAIShot(shooter, hostage, 0, 100);
    EXPECT_FLOAT_EQ(record.mStunnedUntil, ai->mClock + 1.0f - 0.4f);
    EXPECT_EQ(ai->mAlarm, 0) << "a suspect's shot";
}

TEST_F(Stimuli, ThreeFriendlyHitsGoRespectNoRespectOffHimAndLeadershipStopsAtThirty)
{
    Char* player = Add(Officer(0, 60, 60));
    Char* red = Add(Officer(8, 90, 60));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    ai->mLeadership = 50;
    AIOfficer& victim = ai->mOfficers[8];
    // What holds after each hit: leadership falls by 10 down to a floor of 30, and the victim
    // stops being friendly at the third. Starting at 50, the floor is reached on the second hit
    // and holds on the third.
    struct {
        int count;
        int leadership;
        int friendly;
    } const expected[] = {{1, 40, 1}, {2, 30, 1}, {3, 30, 0}};
    red->mAIFriendly = 1;
    int hit = 0;
    for (const auto& after : expected) {
        ++hit;
        // Without the reset and the 5 seconds the wait left by the previous line would still be
        // there, and the check below could not tell whether this hit made the officer speak.
        victim.mSpeech.Reset();
        ai->mClock += 5.0f;
        // From 90 to 80 is a light hit that leaves good health, so it counts as one. A badly hurt
        // officer counts as four, as the next case shows.
        red->mHealth = 80;
        NotifyAIShot(player, red, 0, 90);
        EXPECT_EQ(ai->mFriendlyFireCount, after.count) << hit;
        EXPECT_EQ(ai->mLeadership, after.leadership) << hit;
        EXPECT_EQ(red->mAIFriendly.Get(), after.friendly) << hit;
        EXPECT_EQ(victim.mSpeech.mState, AIWaitState::kState_WaitingUntil) << "\"SHOT_OFFICER\" at hit " << hit;
        // No server tick is run between the hits, so the queued events add up and their number
        // equals the number of hits.
        EXPECT_EQ(EventsNamed("DumbOrder"), hit);
    }
    EXPECT_EQ(ai->mRespectSpoken, 1);
    // Angry already: the fourth hit says nothing more. The victim's own think, which would
    // hunt the player, is held off.
    victim.mSpeech.Reset();
    // A stunned record does not think, so what mSpeech shows afterwards comes from the hit alone.
    // The count still goes up to 4 although nothing is said.
    victim.mStunnedUntil = ai->mClock + 10.0f;
    ai->mClock += 5.0f;
    NotifyAIShot(player, red, 0, 90);
    EXPECT_EQ(victim.mSpeech.mState, AIWaitState::kState_Idle);
    EXPECT_EQ(ai->mFriendlyFireCount, 4);
}

TEST_F(Stimuli, ABadlyHurtTeamOfficerCountsFourAndTheCountStopsAtFifty)
{
    Char* player = Add(Officer(0, 60, 60));
    Char* red = Add(Officer(8, 90, 60));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    // Health 10 after the hit is what makes it count four at once. At four a hit the count would
    // pass from 48 to 52, so ending on exactly 50 shows that it is clamped and does not merely
    // stop being added to.
    red->mHealth = 10;
    NotifyAIShot(player, red, 0, 30);
    EXPECT_EQ(ai->mFriendlyFireCount, 4);
    for (int i = 0; i < 20; ++i)
        NotifyAIShot(player, red, 0, 30);
    EXPECT_EQ(ai->mFriendlyFireCount, 50);
}

// ---- Doors, flash-bangs and the facade

class Doors : public Stimuli {
protected:
    // Red waits in position at the door.
    void Wait(AI_Entity& ai, GameEntity* door, uint8_t action)
    {
        // Puts the element into the given action by hand, without an order having been carried
        // out. The target point is the middle of room a, where the officer already stands, so the
        // door's opening can lead straight to the clear.
        TeamElement& red = ai.mElements[0];
        red.mAction = action;
        red.mDoor.SetFromRecord(door);
        red.mTargetCell = 0;
        red.mTargetPoint = World(120, 0, 120);
    }
};

TEST_F(Doors, ABlownDoorSendsTheWaitingElementInAndAStimulusToTheOthers)
{
    Add(Officer(8, 60, 60));
    Add(Hostage(30, 120));
    // x 244 lies in the gap between room a, which ends at 240, and room b, which starts at 248.
    GameEntity* door = CreateEntityArgs("door", "TargetName=d1", "Origin=244 0 120", nullptr);
    ASSERT_NE(door, nullptr);
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    Wait(*ai, door, TeamElement::kAction_InPosition);
    // No opener is named, and this still raises the alarm and starts the waiting element. Compare
    // the next case, where the opener's slot decides.
    NotifyAIDoorNoSource(door);
    EXPECT_EQ(ai->mAlarm, 1);
    // Its officer already stands in the room behind the door: the clear starts at once.
    EXPECT_EQ(ai->mElements[0].mAction, TeamElement::kAction_Clearing);
    EXPECT_EQ(ai->mElements[0].mBang, 1);
    EXPECT_EQ(ai->mHostages[0].mSoundKind, gAIParams.mBlowOpenDoor);
}

TEST_F(Doors, ADoorShotOpenByATeamOfficerStartsNoElement)
{
    Char* team = Add(Officer(8, 60, 60));
    Char* player = Add(Officer(0, 90, 60));
    GameEntity* door = CreateEntityArgs("door", "TargetName=d1", "Origin=244 0 120", nullptr);
    ASSERT_NE(door, nullptr);
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    // The element is still on its way here, not yet in position, and the player's shot starts the
    // clear all the same.
    Wait(*ai, door, TeamElement::kAction_MoveToPosition);
    // The team officer's shot raises the alarm but leaves the element alone. The same door is then
    // opened by the player in slot 0, so the opener is the only difference between the two calls.
    NotifyAIDoor(door, team);
    EXPECT_EQ(ai->mAlarm, 1);
    EXPECT_EQ(ai->mElements[0].mAction, TeamElement::kAction_MoveToPosition) << "slot 8";
    NotifyAIDoor(door, player);
    EXPECT_EQ(ai->mElements[0].mAction, TeamElement::kAction_Clearing) << "slot 0, its officer in the room";
    EXPECT_EQ(ai->mElements[0].mBang, 1);
}

TEST_F(Stimuli, AFlashbangStunsTheListedUpToTheFirstNullAndSendsTheElementWaitingInItsCell)
{
    Add(Officer(8, 60, 60));
    Char* hostage = Add(Hostage(30, 120));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    // Blue has no officers, since slot 8 belongs to red. Its action changes even so, but to the
    // move and not directly to the clear as in the door cases.
    TeamElement& blue = ai->mElements[1];
    blue.mAction = TeamElement::kAction_InPosition;
    blue.mTargetPoint = World(120, 0, 120);
    // The record keeps the level in tenths: 3.0 on the character becomes 30.
    hostage->mFlashbangLevel = 3.0f;
    // The call below claims five entries while the array holds two. The null has to end the
    // reading, or it would run past the array.
    GameEntity* list[] = {hostage, nullptr};
    NotifyAIFlashbang(list, 5, Vector3{120, 0, 120});
    EXPECT_EQ(ai->mAlarm, 1);
    EXPECT_EQ(ai->mHostages[0].mFlashLevel.Get(), 30);
    EXPECT_EQ(ai->mHostages[0].mSoundKind, gAIParams.mFlashbang);
    EXPECT_EQ(blue.mAction, TeamElement::kAction_MoveToClear);
    EXPECT_EQ(blue.mBang, 0);
}

TEST_F(Stimuli, TheFacadeDoesNothingWithoutADirectorAndNothingForUnknownEntities)
{
    Char* player = Add(Officer(0, 60, 60));
    Char* hostage = Add(Hostage(30, 120));
    GameEntity* list[] = {hostage, nullptr};
    NotifyAIFlashbang(list, 9, Vector3{600, 0, 120});
    // Passes the same pair through the facade's calls: `a` is the source wherever one is taken and
    // `b` the victim. The door is null throughout, so the door calls have nothing to act on.
    auto all = [&](GameEntity* a, GameEntity* b, int ammo) {
        NotifyAIShot(a, b, ammo, 100);
        NotifyAINoise(a, Vector3{30, 0, 30}, ammo);
        NotifyAIDoor(nullptr, a);
        NotifyAIDoorNoSource(nullptr);
        NotifyAIItemAtPoint(Vector3{30, 0, 120});
        NotifyAIGas(Vector3{30, 0, 120});
        NotifyAIRestrain(a);
    };
    // The director does not exist yet, so each call has to return without touching one, and the
    // queries answer 0.
    all(player, hostage, 0);
    EXPECT_EQ(IsAIReady(), 0);
    EXPECT_EQ(AIEitherKnowsOther(player, hostage), 0);

    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    for (int ammo : {-1, 200})
        all(nullptr, nullptr, ammo);
    // The director is itself an entity but has no record, so a shot it fires at the player comes
    // from nobody known and raises nothing.
    all(ai, player, 0);
    EXPECT_EQ(ai->mAlarm, 0) << "null and unknown entities, and no door, raise nothing";
    NotifyAIFlashbang(nullptr, 3, Vector3{30, 0, 120});
    NotifyAIFlashbang(list, 9, Vector3{600, 0, 120});
    EXPECT_EQ(ai->mAlarm, 1) << "a flash-bang always does";
    // Lowered again, so that the next answer of 1 can only come from the noise. Its ammunition 200
    // is out of range and counts as regular.
    ai->mAlarm = 0;
    NotifyAINoise(player, Vector3{30, 0, 30}, 200);
    EXPECT_EQ(IsAIReady(), 1) << "an officer's regular noise";
    EXPECT_EQ(AIEitherKnowsOther(player, hostage), 0);
}

TEST_F(Stimuli, TheAlarmWordPostsAtTheNamedTrigger)
{
    Add(Hostage(30, 120));
    ASSERT_NE(CreateEntityArgs("Trigger", "TargetName=t1", "Origin=60 0 120", nullptr), nullptr);
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    // The optional third word is the strength, 500 when left out. Word and target name match in
    // either case. An unknown name, a missing one or a word too many leaves the listener without a
    // sound.
    struct {
        const char* line;
        int kind;  // 0: nothing heard
    } const table[] = {
        {"alarm t1", 500}, {"alarm T1 80", 80}, {"ALARM t1 90", 90}, {"alarm nobody", 0}, {"alarm", 0}, {"alarm t1 80 x", 0},
    };
    AIHostage& listener = ai->mHostages[0];
    for (const auto& row : table) {
        // The listener's memory is emptied for every row; otherwise the 500 of the first would
        // still be there in rows where nothing should be heard.
        listener.mHasSound = 0;
        listener.mSoundKind = 0;
        listener.mSoundStrength = 0;
        // strtok writes terminators into the text it splits, so it works on a copy, not on the
        // literal. The words in argv point into that copy, which lives until the end of the row.
        std::string text = row.line;
        std::vector<char*> argv;
        for (char* word = std::strtok(text.data(), " "); word; word = std::strtok(nullptr, " "))
            argv.push_back(word);
        ai->HandleCommand(argv.data(), int(argv.size()), nullptr);
        EXPECT_EQ(listener.mSoundKind, row.kind) << row.line;
    }
}

// ---- Queries

TEST_F(Stimuli, FindWaypointNearAnswersTheFirstWithinTheRadiusNotTheNearest)
{
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    ASSERT_GE(ai->mWaypointCount, 3);
    // Marks the nearer waypoint, so the cover value tells which one was taken. From x 330 it is 20
    // AI units to wb and 140 to wa; both lie within 400, and wa wins by its place in the list.
    ai->mWaypoints[1].mCover = 1;
    AIPoint near_b = World(330, 30, 120);
    // Filled with 9 so that a value left unwritten shows up. On failure all three are set to 0,
    // which the sum at the end checks in one go.
    uint8_t cover = 9, exit = 9, escape = 9;
    ASSERT_TRUE(ai->FindWaypointNear(near_b, 400, &cover, &exit, &escape));
    EXPECT_EQ(cover, 0) << "wa comes first";
    EXPECT_EQ(near_b.mDistSq, AILevelWeightedDistanceSq(near_b, ai->mWaypoints[0].mPoint));
    // 780 world units past wc, the nearest, are 520 AI units and far outside the radius of 10.
    AIPoint far = World(1500, 30, 120);
    EXPECT_FALSE(ai->FindWaypointNear(far, 10, &cover, &exit, &escape));
    EXPECT_EQ(cover + exit + escape, 0);
}

TEST_F(Stimuli, ThePlayerQueriesWithoutAPlayerAnswerNoPointNoCellAndNoDirection)
{
    // An officer of the team is present on purpose: the player queries look at slot 0 and do not
    // fall back to another officer.
    Add(Officer(8, 60, 60));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    EXPECT_FALSE(ai->GetPlayerPosition().IsValid());
    EXPECT_FALSE(ai->GetPlayerPreviousPoint().IsValid());
    EXPECT_EQ(ai->FirstOfficerCell(), -1);
    // Starts as a real direction, so kNone afterwards proves that the call writes to it even
    // without a player.
    AIDirection d{3};
    ai->GetPlayerDirection(&d);
    EXPECT_EQ(int(d), AIDirection::kNone);
}

TEST_F(Stimuli, AHiddenSuspectOrALiveHostageNearADoorComesOut)
{
    Char* suspect = Add(Suspect(60, 180));
    Add(Hostage(200, 120));
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    // The hostage is about 100 AI units away from this point, too far to be the answer, so the
    // first look-up has only the standing suspect near it and returns null.
    AIPoint at_suspect = World(60, 0, 180);
    EXPECT_EQ(ai->FindHiddenCharacterAt(at_suspect), nullptr) << "standing suspects are not hidden";
    suspect->mState = AICharacter::kPosture_Hiding;
    EXPECT_EQ(ai->FindHiddenCharacterAt(at_suspect), &ai->mSuspects[0]);
    // 10 world units beside the hostage. It is found without being in the hiding posture, which is
    // demanded of suspects.
    AIPoint at_hostage = World(210, 0, 120);
    EXPECT_EQ(ai->FindHiddenCharacterAt(at_hostage), &ai->mHostages[0]);
}

}  // namespace
