// The AI character base on the demo's own people: binding to a Char, the condition upkeep with
// its gas rolls, one flash and one stress step per call, the skill and the compliance it writes,
// warnings, remembered sound, the reactions by distance band, the flash-bang, speech,
// evacuation and the completion notices.

#include <gtest/gtest.h>

#include <memory>

#include "ai/AIHostage.h"
#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AISuspect.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "game/EntityServices.h"
#include "game/OfficeGameFixture.h"
#include "objects/NotifyProperty.h"

namespace {

// Checks the behaviour that hostages, suspects and officers share by binding fresh records to
// people of the running demo level, making single calls and reading the fields back. Civilian,
// Suspect and Officer return records the test owns, while the Char behind them belongs to the
// level and is shared, so what one record or test step writes to a Char is still there for the
// next. Time is passed in as an argument and the random generator is reseeded where a roll
// decides, so exact numbers can be compared. Tests of calls that look through other people's
// records use the director's own arrays in gAIEntity instead.
class AICharacterOnDemo : public OfficeGameFixture {
protected:
    // The expected numbers in these tests rest on the default delays and strengths, and the
    // parameters are one global, so each test starts from a fresh set.
    void AfterStart() override { gAIParams = AIParameters{}; }
    void TearDown() override
    {
        // Put back once more so that a value changed by a test does not reach other suites in the
        // same process.
        gAIParams = AIParameters{};
        OfficeGameFixture::TearDown();
    }
    // The demo's first person of the type (1 officer, 3 suspect, 4 hostage), or of the other.
    static Char* Person(int type, int otherType = -1)
    {
        EntityIterator it;
        // The first match in iteration order wins, so repeated calls hand out the same Char.
        // Taking either of two types is what finds the hostage again after a test has made a
        // civilian of her.
        while (Char* c = AsChar(it.NextOfClass("Char")))
            if (c->mCharType.Get() == type || c->mCharType.Get() == otherType)
                return c;
        // The ASSERT macros need a void function, so a missing person is recorded as a failure
        // here and the caller gets null.
        ADD_FAILURE() << "no person of type " << type;
        return nullptr;
    }
    // The demo's hostage, or the civilian a test made of her.
    static Char* HostageOrCivilian() { return Person(Char::kCharType_Hostage, Char::kCharType_Civilian); }
    // A hostage record bound to the demo's hostage turned into a civilian of the start mode (a
    // civilian does not comply at once).
    std::unique_ptr<AIHostage> Civilian(int startMode = 1)
    {
        Char* c = HostageOrCivilian();
        // Type and start mode go in before the binding because InitFromCharacter reads them: a
        // Char still typed as hostage would comply at once, whatever its mode.
        c->mCharType = Char::kCharType_Civilian;
        c->mStartMode = uint8_t(startMode);
        auto r = std::make_unique<AIHostage>();
        r->InitFromCharacter(3, c, 1);
        return r;
    }
    // Unlike Civilian, this leaves the Char's fields alone; a test that wants a certain mode,
    // aggression or skill writes them to the suspect's Char first.
    std::unique_ptr<AISuspect> Suspect()
    {
        auto r = std::make_unique<AISuspect>();
        r->InitFromCharacter(4, Person(Char::kCharType_Suspect), 1);
        return r;
    }
    // The slot is the record's index, which decides the radio name and whether the skill is
    // lowered. Officers of different slots made here all share one Char.
    std::unique_ptr<AIOfficer> Officer(int slot)
    {
        auto r = std::make_unique<AIOfficer>();
        r->InitFromCharacter(slot, Person(Char::kCharType_Officer), 1);
        return r;
    }
};

TEST_F(AICharacterOnDemo, BindingReadsTheCharAndDrawsComposureFromItsStress)
{
    ASSERT_NE(gAIEntity, nullptr);
    // The hiding place must be the whole word, in upper or lower case: "BEDROOM" starts with it
    // and still does not make a bed hider.
    const struct {
        const char* hide;
        uint8_t bed;
    } cases[] = {{"BED", 1}, {"bed", 1}, {"Bed", 1}, {"BEDROOM", 0}, {"", 0}, {"closet", 0}};
    for (const auto& c : cases) {
        Char* host = HostageOrCivilian();
        host->mCharType = Char::kCharType_Civilian;
        host->mStartMode = 1;
        host->mHideLocation.Set(c.hide);
        // Written again in each round, since the binding sets the Char's stress to 0. Stress 7
        // adds 7 x 8 - 10 = 46 to the composure, which so lands between 46 and 66.
        host->mAIStress = 7;
        host->mAIAggression = 5;
        host->mAIExperience = 4;
        SeedRandom(11);
        // Draws the numbers the binding is about to draw, each from 0 to 20. The order matters:
        // boldness first, then steadiness, then composure. A further draw put between them in the
        // binding would shift the later values and fail the checks below.
        const int boldness = NextRandom() % 21, steadiness = NextRandom() % 21, composure = NextRandom() % 21;
        // Back to the same seed, so the binding sees the sequence just noted.
        SeedRandom(11);
        auto r = std::make_unique<AIHostage>();
        r->InitFromCharacter(6, host, 1);
        EXPECT_EQ(r->mBedHider, c.bed) << c.hide;
        EXPECT_EQ(r->mChar, host);
        EXPECT_EQ(r->mActive, 1);
        EXPECT_EQ(r->mClass, AICharacter::kClass_Hostage);
        EXPECT_EQ(r->mIndex, 6);
        EXPECT_EQ(r->mBehaviour, AIHostage::kBehaviour_Wait);
        EXPECT_STREQ(r->mStatus, "Initializing");
        EXPECT_STREQ(r->mMoveStatus, "Initializing");
        EXPECT_EQ(r->mComposure.Get(), composure + 7 * 8 - 10) << c.hide;
        EXPECT_EQ(r->mBoldness.Get(), boldness + 40);
        EXPECT_EQ(r->mSteadiness.Get(), steadiness + 10);
        EXPECT_EQ(host->mAIStress.Get(), 0) << "the stress is spent on the composure";
        // Where the Char stands in AI units (a figure's spawn keeps its "Origin" there), and the
        // cell from the director's map.
        AIPoint expected;
        const Vector3 o = host->mPos.Get();
        expected.FromWorld(o.x, o.y, o.z);
        // The current point, the previous one and the navigator's goal all start at the same spot,
        // so a new record has nowhere to walk to yet.
        EXPECT_TRUE(r->mPosition.IsSame(expected));
        EXPECT_TRUE(r->mPreviousRecentPoint.IsSame(expected));
        EXPECT_TRUE(r->mMovement.mNavigator.mGoal.IsSame(expected));
        EXPECT_EQ(r->mCell, gAIEntity->mMap.CellOfPoint(expected));
        // Rules out a point outside every cell; without this the comparison above could pass with
        // both sides at no cell.
        EXPECT_GE(r->mCell, 0);
        EXPECT_EQ(r->mPreviousCell, r->mCell);
    }
}

// The hostage half has to come first: Civilian turns the same Char into a civilian, and she stays
// one for the rest of the test.
TEST_F(AICharacterOnDemo, AHostageCompliesAtOnceAndACivilianStartsByItsMode)
{
    auto hostage = std::make_unique<AIHostage>();
    Char* host = HostageOrCivilian();
    // For a civilian mode 4 gives behaviour 1. Here the type decides instead, and the mode is
    // overwritten with 5.
    host->mStartMode = 4;
    hostage->InitFromCharacter(0, host, 1);
    EXPECT_EQ(hostage->mBehaviour, AIHostage::kBehaviour_Comply);
    EXPECT_EQ(host->mStartMode.Get(), 5);
    EXPECT_TRUE(hostage->IsPoliceSide());

    const struct {
        int mode;
        uint8_t civilian;
        int8_t suspect;
    } cases[] = {{1, 3, 3}, {5, 3, 3}, {2, 6, 6}, {3, 5, 5}, {4, 1, 1}, {0, 4, 4}, {9, 4, 4}};
    // Modes 1 and 5 share a behaviour, and 0 and 9, which lie outside 1 to 5, both end in 4.
    // Civilian and suspect follow the same table.
    for (const auto& c : cases) {
        auto civilian = Civilian(c.mode);
        EXPECT_EQ(civilian->mBehaviour, c.civilian) << c.mode;
        EXPECT_FALSE(civilian->IsPoliceSide()) << "a civilian is friendly only by its flag";
        Char* guard = Person(Char::kCharType_Suspect);
        // Has to be set before Suspect() in the next line binds the record, as the behaviour is
        // chosen during the binding.
        guard->mStartMode = uint8_t(c.mode);
        EXPECT_EQ(Suspect()->mBehaviour, c.suspect) << c.mode;
    }
}

TEST_F(AICharacterOnDemo, BoldnessStopsAtEightyAndTheSuspectDrawsAggressionThenExperience)
{
    Char* host = HostageOrCivilian();
    host->mAIAggression = 10;
    // No seed is needed, as the limit of 80 swallows whatever was drawn.
    EXPECT_EQ(Civilian()->mBoldness.Get(), 80);

    Char* guard = Person(Char::kCharType_Suspect);
    guard->mAIAggression = 6;
    guard->mAIExperience = 3;
    guard->mAIMarksmanship = 7;
    guard->mAIFriendly = 1;
    SeedRandom(3);
    // A suspect's first draw goes to the boldness and its second to the steadiness, on bases of 50
    // and 5 for aggression 6 and experience 3.
    const int a = NextRandom() % 21, x = NextRandom() % 21;
    SeedRandom(3);
    auto s = Suspect();
    EXPECT_EQ(s->mBoldness.Get(), 50 + a);
    EXPECT_EQ(s->mSteadiness.Get(), 5 + x);
    EXPECT_EQ(s->mMarksmanship.Get(), 70);
    EXPECT_EQ(s->GetBaseSkill(), 70);
    // The Char's friendly flag alone puts even a suspect on the police side.
    EXPECT_TRUE(s->IsPoliceSide());
    EXPECT_EQ(s->mClass, AICharacter::kClass_Suspect);
    EXPECT_EQ(s->mAttackRefused, 1);
    EXPECT_EQ(s->mBlocked, 1);
    // Either item is enough to count as armed. The expectation is taken from the Char, so the test
    // does not depend on what the demo's suspect carries.
    EXPECT_EQ(s->HasWeapon(), guard->mPrimaryItem.Get() != 0 || guard->mSecondaryItem.Get() != 0);
}

TEST_F(AICharacterOnDemo, TheTeamOfficersGetTheirRadioNames)
{
    // Only slots 8 to 11 have a name here; 7 is the last one before the team and stays empty.
    const struct {
        int slot;
        const char* name;
    } cases[] = {{0, ""}, {7, ""}, {8, "RED_1"}, {9, "RED_2"}, {10, "BLUE_1"}, {11, "BLUE_2"}};
    for (const auto& c : cases) {
        auto o = Officer(c.slot);
        EXPECT_STREQ(o->mRadioName, c.name) << c.slot;
        EXPECT_EQ(o->mClass, AICharacter::kClass_Officer);
        EXPECT_EQ(o->mIndex, c.slot);
        EXPECT_TRUE(o->mStopCheckPoint.IsSame(o->mPosition));
    }
}

// Gas: the rolls run when the exposure rises above the stored level and GasDelay (plus up to two
// seconds) has passed since the last reaction.
TEST_F(AICharacterOnDemo, GasRollsReactOnlyToARisingExposureAndFailingRolls)
{
    // The stored level counts ten for each whole unit of gas. In the last row 2.5 is above the
    // stored 20, so the rolls run, yet 20 is stored again because the half is dropped. In the row
    // that comes too soon, 1.5 s after the last reaction, the level still rises to 30 but nothing
    // is rolled and the gas time stays.
    const struct {
        const char* what;
        bool suspect;
        uint8_t immune;
        float gas;
        int16_t storedLevel;
        float gasTime;
        int16_t composure;
        int16_t level;   // gas level after
        bool reacted;    // gassed: stress, react now, the line
        bool rolled;     // gas time := now
    } cases[] = {
        {"immune", false, 1, 5.0f, 0, 0.0f, 0, 0, false, false},
        {"rolls hold", false, 0, 3.0f, 0, 0.0f, 100, 30, false, true},
        {"rolls fail", false, 0, 3.0f, 0, 0.0f, 0, 30, true, true},
        {"a suspect's rolls fail", true, 0, 3.0f, 0, 0.0f, 0, 30, true, true},
        {"too soon after the last", false, 0, 3.0f, 0, 98.5f, 0, 30, false, false},
        {"not rising", false, 0, 3.0f, 30, 0.0f, 0, 30, false, false},
        {"a fraction stays below", false, 0, 2.5f, 20, 0.0f, 0, 20, true, true},
    };
    // Late enough that a gas time of 0 is well past the longest delay; only the row with 98.5 is
    // held back.
    const float now = 100.0f;
    for (const auto& c : cases) {
        auto suspect = Suspect();
        auto civilian = Civilian();
        // The cast gives both branches one common type. Both records are built in each round,
        // though only one is used.
        AICharacter* r = c.suspect ? static_cast<AICharacter*>(suspect.get()) : civilian.get();
        r->mChar->mImmuneToCSGas = c.immune;
        r->mChar->mCSGasLevel = c.gas;
        r->mGasLevel.mValue = c.storedLevel;
        r->mGasTime = c.gasTime;
        // Composure and steadiness get the same value: at 100 the rolls hold, at 0 they fail, so
        // the outcome does not hang on the draw.
        r->mComposure.mValue = c.composure;
        r->mSteadiness.mValue = c.composure;
        // Seeded only now, because building the records above draws numbers too.
        SeedRandom(21);
        r->UpdateCondition(now);
        EXPECT_EQ(r->mGasLevel.Get(), c.level) << c.what;
        EXPECT_EQ(r->mReactNow, c.reacted ? 1 : 0) << c.what;
        EXPECT_EQ(r->mStress.Get() > 0, c.reacted) << c.what;
        EXPECT_EQ(r->mGasTime, c.rolled ? now : c.gasTime) << c.what;
        // Only the suspect is stunned by gas, here until 100 + 2 + 1 = 103; a civilian who fails
        // the same rolls keeps 0.
        EXPECT_EQ(r->mStunnedUntil, c.reacted && c.suspect ? now + 2.0f + 1.0f : 0.0f) << c.what;
    }
}

TEST_F(AICharacterOnDemo, AFailedGasRollAddsStressByTheLevelAndComposure)
{
    auto r = Civilian();
    // Gives level 40 against a stored 0, and the gas time of a new record is long past at 100, so
    // the rolls are due.
    r->mChar->mCSGasLevel = 4.0f;
    r->mComposure.mValue = 0;
    r->mSteadiness.mValue = 0;
    SeedRandom(21);
    r->UpdateCondition(100.0f);
    // (40 / 2) x 100 / 100 + 40 / 4 = 30, from no stress: 30 exactly.
    EXPECT_EQ(r->mStress.Get(), 30);
    EXPECT_EQ(r->mSpeech.mInterruptLine, 1) << "GAS is said as an interrupt line";
}

TEST_F(AICharacterOnDemo, FlashAndStressFallOneStepPerCallAndNotAnOfficersFlash)
{
    auto r = Civilian();
    // The levels are chosen so that the first step comes out whole and no fraction clouds the
    // comparison.
    r->mFlashLevel.mValue = 60;
    r->mStress.mValue = 80;
    r->mComposure.mValue = 90;
    SeedRandom(2);
    r->UpdateCondition(50.0f);
    // 15 % of 60 is 9 exactly; composure 90 lowers stress by 10 % of 80, 8 exactly.
    EXPECT_EQ(r->mFlashLevel.Get(), 51);
    EXPECT_EQ(r->mStress.Get(), 72);
    // Flash and stress keep a time each, stamped when a step is taken, so one can come due without
    // the other.
    EXPECT_EQ(r->mFlashTime, 50.0f);
    EXPECT_EQ(r->mStressTime, 50.0f);
    // A second call at the same time, and one a second later, must change nothing: the fall
    // depends on time passed and not on how often the condition is updated.
    r->UpdateCondition(50.0f);
    r->UpdateCondition(51.0f);
    EXPECT_EQ(r->mFlashLevel.Get(), 51) << "FlashbangDelay has not passed again";
    EXPECT_EQ(r->mStress.Get(), 72) << "StressDelay has not passed again";
    // 1.6 s after the first step the flash is due again, while the stress delay is longer and
    // still running.
    r->UpdateCondition(51.6f);
    // 15 % of 51 is 7.65, not a whole number, so only a fall is asked for.
    EXPECT_LT(r->mFlashLevel.Get(), 51);
    EXPECT_EQ(r->mStress.Get(), 72);

    auto o = Officer(9);
    // Written by hand, since OnFlashbang leaves an officer's level at 0.
    o->mFlashLevel.mValue = 60;
    o->UpdateCondition(50.0f);
    EXPECT_EQ(o->mFlashLevel.Get(), 60);
}

// The skill written to the Char: the base skill lowered by gas, flash and stress, and by 20 %
// more for a non-officer whose weapon was just raised; the players' officers keep theirs.
TEST_F(AICharacterOnDemo, TheEffectiveSkillIsLoweredExceptForThePlayersOfficers)
{
    // Each condition at 50 halves what is left: 80, 40, 20, 10. The raised weapon takes 20 % off,
    // 80 to 64. Slots 0 to 7 are the players' officers and keep 80 whatever their state; from slot
    // 8 on stress counts, but the weapon penalty still does not.
    const struct {
        const char* what;
        int slot;  // -1 a suspect
        int16_t gas, flash, stress;
        uint8_t penalty;
        int skill;
    } cases[] = {
        {"a suspect at ease", -1, 0, 0, 0, 0, 80},
        {"a suspect under stress", -1, 0, 0, 50, 0, 40},
        {"gassed, flashed and stressed", -1, 50, 50, 50, 0, 10},
        {"a suspect raising its weapon", -1, 0, 0, 0, 1, 64},
        {"a player's officer under stress", 3, 50, 50, 50, 1, 80},
        {"officer 7 keeps it too", 7, 0, 0, 50, 0, 80},
        {"a team officer under stress", 8, 0, 0, 50, 0, 40},
        {"a team officer has no penalty", 10, 0, 0, 0, 1, 80},
    };
    for (const auto& c : cases) {
        auto suspect = Suspect();
        auto officer = Officer(c.slot < 0 ? 0 : c.slot);
        AIArmedCharacter* r = c.slot < 0 ? static_cast<AIArmedCharacter*>(suspect.get()) : officer.get();
        r->mMarksmanship.mValue = 80;
        r->mGasLevel.mValue = c.gas;
        r->mFlashLevel.mValue = c.flash;
        // Flash and stress times far ahead of the update at 10 keep both from falling during the
        // call, so the skill is worked out from exactly the levels given here.
        r->mFlashTime = 1000.0f;
        r->mStress.mValue = c.stress;
        r->mStressTime = 1000.0f;
        r->mAimPenalty = c.penalty;
        // Immunity keeps the Char's own exposure from touching the gas level set above or adding
        // stress through a roll.
        r->mChar->mImmuneToCSGas = 1;
        // The lowering's random step, as these draws give it.
        SeedRandom(2);
        r->UpdateCondition(10.0f);
        EXPECT_EQ(r->mChar->mSkill.Get(), c.skill) << c.what;
    }
}

TEST_F(AICharacterOnDemo, ComplianceFollowsTheWarningLevelFromOneToThree)
{
    // Indexed by warning level: 0 gives 1, levels 1 and 2 give 2, and from 3 on it stays at 3. The
    // value returned and the one written to the Char must agree.
    const int expected[] = {1, 2, 2, 3, 3, 3, 3, 3};
    auto r = Civilian();
    for (int level = 0; level <= 7; ++level) {
        r->mWarningLevel = int8_t(level);
        EXPECT_EQ(r->UpdateCondition(1.0f), expected[level]) << level;
        EXPECT_EQ(r->mChar->mComplianceLevel.Get(), expected[level]) << level;
    }
}

TEST_F(AICharacterOnDemo, WarningsStopAtSevenAndFallOneAWhileUnseen)
{
    auto r = Civilian();
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(r->RaiseWarning(float(i), 9), i < 7 ? i : 7);
    // At the limit of 7 the level stands still, but the officer and the time are still renewed:
    // the ninth warning leaves time 9.
    EXPECT_EQ(r->mWarnedBy, 9);
    EXPECT_EQ(r->mWarningTime, 9.0f);
    EXPECT_EQ(r->UpdateCondition(9.0f), 3);
    // A warning at time 0 counts but keeps neither the officer nor the time.
    auto fresh = Civilian();
    EXPECT_EQ(fresh->RaiseWarning(0.0f, 9), 1);
    EXPECT_EQ(fresh->mWarnedBy, AICharacter::kNoOfficer);
    EXPECT_EQ(fresh->mWarningTime, 0.0f);

    // Seen at 9: NotSeenDelay 10 s, then one level every WarningDropDelay 15 s.
    r->mPerception.mLastSeenTime = 9.0f;
    r->DecayWarnings(19.0f);
    EXPECT_EQ(r->mWarningLevel, 7) << "still seen recently";
    // The last warning was at 9, so 15.5 s have passed and one level goes. The drop also forgets
    // the officer and clears the warned flag, though the level is still 6.
    r->DecayWarnings(24.5f);
    EXPECT_EQ(r->mWarningLevel, 6);
    EXPECT_EQ(r->mWarned, 0);
    EXPECT_EQ(r->mWarnedBy, AICharacter::kNoOfficer);
    // The wait is counted from the drop at 24.5: at 39.0 only 14.5 s have passed, at 39.6 it is
    // 15.1 s.
    r->DecayWarnings(39.0f);
    EXPECT_EQ(r->mWarningLevel, 6);
    r->DecayWarnings(39.6f);
    EXPECT_EQ(r->mWarningLevel, 5);
}

TEST_F(AICharacterOnDemo, AnOfficersWarningReleasesTheOthersHeWarned)
{
    ASSERT_NE(gAIEntity, nullptr);
    AI_Entity& ai = *gAIEntity;
    // The director's own records are used, since a warning looks through them for others the same
    // officer warned. Officer 9 warns suspect 2: those he warned before are released to 255,
    // except records with index 2, and whoever was warned by officer 8 is left alone.
    const struct {
        AICharacter* record;
        int8_t index;
        uint8_t warnedBy;
        uint8_t after;
    } cases[] = {
        {&ai.mSuspects[0], 0, 9, 255},
        {&ai.mSuspects[1], 1, 8, 8},
        {&ai.mSuspects[2], 2, 9, 9},   // the warned character's own index
        {&ai.mHostages[2], 2, 9, 9},   // the index is compared without the class
        {&ai.mHostages[5], 5, 9, 255},
        {&ai.mOfficers[4], 4, 9, 9},   // officers are not warned
    };
    for (const auto& c : cases) {
        c.record->mIndex = c.index;
        c.record->mWarnedBy = c.warnedBy;
    }
    AISuspect& warned = ai.mSuspects[2];
    // Cleared first, so that the 9 found at the end can only come from this warning.
    warned.mWarnedBy = AICharacter::kNoOfficer;
    warned.RaiseWarning(5.0f, 9);
    for (const auto& c : cases) {
        // The warned record is one of the rows and is checked by itself below.
        if (c.record != &warned) {
            EXPECT_EQ(c.record->mWarnedBy, c.after) << int(c.index);
        }
    }
    EXPECT_EQ(warned.mWarnedBy, 9);
}

TEST_F(AICharacterOnDemo, ARememberedSoundFadesFromItsStoredStrengthAndIsForgotten)
{
    auto r = Civilian();
    const AIPoint here{100, 0, 100};
    r->RememberSound(here, 10.0f, 40, 101, 1);
    EXPECT_EQ(r->mHasSound, 1);
    EXPECT_EQ(r->mNewSound, 1);
    // The sound loses 5 a second: 40 at time 10 is 30 at time 12. The value is worked out from the
    // stored strength and the age, so asking twice at one time gives the same answer. The call
    // also marks the sound as no longer new.
    EXPECT_EQ(r->DecaySoundMemory(12.0f), 30);
    EXPECT_EQ(r->mNewSound, 0);
    EXPECT_EQ(r->mSoundStrength, 40) << "the stored strength is never lowered";
    EXPECT_EQ(r->DecaySoundMemory(12.0f), 30);
    // A weaker one nearby is not louder; the remembered one is, until it fades to RememberSound.
    EXPECT_TRUE(r->RemembersLouder(12.0f, 29));
    EXPECT_FALSE(r->RemembersLouder(12.0f, 30));
    // Asking for a time far ahead does not forget the sound. The faded strength stops at -100,
    // which is louder than -101 but not than -100, and the calls below still find the sound
    // remembered.
    EXPECT_TRUE(r->RemembersLouder(60.0f, -101)) << "the fading stops at RememberSound";
    EXPECT_FALSE(r->RemembersLouder(60.0f, -100));
    // 27.9 s of fading take 139.5 off 40, which leaves -99.5 and is cut to -99. A tenth of a
    // second later it reaches -100 and the sound is dropped, with 0 returned.
    EXPECT_EQ(r->DecaySoundMemory(37.9f), -99);
    EXPECT_EQ(r->DecaySoundMemory(38.0f), 0);
    EXPECT_EQ(r->mHasSound, 0);
    EXPECT_FALSE(r->mSoundPoint.IsValid());
    EXPECT_EQ(r->mSoundKind, 101) << "the kind stays";
    // With nothing remembered there is nothing to be louder, however weak the other sound.
    EXPECT_FALSE(r->RemembersLouder(38.0f, -500));
}

TEST_F(AICharacterOnDemo, ASoundIsNewWhenLouderOrFarOff)
{
    // Loudness is compared with the stored strength and not the faded one: by time 2 the first
    // sound has faded to 35, yet 39 still counts as weaker than 40. The clearance is 24 units and
    // includes its edge.
    const struct {
        const char* what;
        int16_t strength;
        AIPoint at;
        uint8_t isNew;
    } cases[] = {
        {"as loud", 40, {100, 0, 100}, 1},
        {"weaker, near", 39, {110, 0, 100}, 0},
        {"weaker, at the clearance", 39, {124, 0, 100}, 0},
        {"weaker, beyond the clearance", 39, {125, 0, 100}, 1},
    };
    for (const auto& c : cases) {
        auto r = Civilian();
        r->RememberSound(AIPoint{100, 0, 100}, 1.0f, 40, 101, 0);
        // Clears the flag left by the first sound, so the check below speaks for the second alone.
        r->DecaySoundMemory(1.0f);
        r->RememberSound(c.at, 2.0f, c.strength, 20, 1);
        EXPECT_EQ(r->mNewSound, c.isNew) << c.what;
        // Even a sound that is not new replaces the remembered strength, place and source.
        EXPECT_EQ(r->mSoundStrength, c.strength) << c.what;
        EXPECT_TRUE(r->mSoundPoint.IsSame(c.at)) << c.what;
        EXPECT_EQ(r->mSoundByOfficer, 1) << c.what;
    }
}

TEST_F(AICharacterOnDemo, ReactionsRaiseStressByTheDistanceBand)
{
    // The limits are squared distances of 100, 200 and 400 units, and a distance right at a limit
    // already belongs to the farther band.
    const struct {
        int64_t d2;
        int band;
    } bands[] = {{0, 10}, {9999, 10}, {10000, 8}, {39999, 8}, {40000, 6}, {159999, 6}, {160000, 3}};
    for (const auto& b : bands)
        EXPECT_EQ(AICharacter::DistanceBand(b.d2), b.band) << b.d2;

    enum Kind { Shot, Noise, FromShot, Yell };
    // Composure 50 halves what comes in. A shot brings 8 times the band, a noise 4 times, a
    // character's own fire at it 2 times and a yell once: a noise at 50000 is in band 6, so 24
    // halved is 12. Warning level 5 triples the yell. Stress from a shot is the one kind that does
    // not ask for a new reaction.
    const struct {
        Kind kind;
        int64_t d2;
        int8_t warningLevel;
        int16_t stress;  // from 0 with composure 50
        uint8_t react;
    } cases[] = {
        {Shot, 100, 0, 40, 1},      // 50 x 80 / 100
        {Shot, 200000, 0, 12, 1},   // 50 x 24 / 100
        {Noise, 100, 0, 20, 1},
        {Noise, 50000, 0, 12, 1},
        {FromShot, 100, 0, 10, 0},
        {Yell, 100, 0, 5, 1},       // waiting civilians react
        {Yell, 100, 5, 15, 1},
    };
    for (const auto& c : cases) {
        // A new record for each row, as the stress has to start from 0.
        auto r = Civilian();
        r->mComposure.mValue = 50;
        r->mWarningLevel = c.warningLevel;
        switch (c.kind) {
        case Shot: r->OnShotNearby(c.d2, 5.0f); break;
        case Noise: r->OnNoise(c.d2, 5.0f); break;
        case FromShot: r->AddStressFromShot(c.d2, 5.0f); break;
        case Yell: r->OnYelledAt(c.d2, 5.0f); break;
        }
        EXPECT_EQ(r->mStress.Get(), c.stress) << c.kind << " " << c.d2;
        EXPECT_EQ(r->mReactNow, c.react) << c.kind << " " << c.d2;
    }
}

TEST_F(AICharacterOnDemo, RepeatedNoiseAndShotStressWaitForTheirTimes)
{
    auto r = Civilian();
    r->mComposure.mValue = 50;
    r->AddStressFromShot(100, 5.0f);
    // Exactly two seconds after the first, which is not yet enough; the time stays at 5 and so
    // does the stress of 10 checked below.
    r->AddStressFromShot(100, 7.0f);
    EXPECT_EQ(r->mStressTime, 5.0f) << "two seconds must pass";
    r->OnNoise(100, 5.0f);
    EXPECT_EQ(r->mStress.Get(), 10) << "no noise stress at the stress time itself";
    // A fleeing character does not re-choose; an officer says nothing at a shot.
    auto fleeing = Civilian(4);
    fleeing->OnShotNearby(100, 5.0f);
    EXPECT_EQ(fleeing->mReactNow, 0);
    EXPECT_EQ(fleeing->mSpeech.mInterruptLine, 1) << "SHOT is said as an interrupt line";
    auto o = Officer(9);
    o->OnShotNearby(100, 5.0f);
    EXPECT_EQ(o->mSpeech.mInterruptLine, 0);
}

TEST_F(AICharacterOnDemo, AFlashbangStunsUnlessBothRollsHold)
{
    const struct {
        const char* what;
        int16_t composure, steadiness;
        float stunnedUntil;
        uint8_t react;
    } cases[] = {
        {"both hold", 100, 100, 0.0f, 0},
        {"steadiness 50 fails", 0, 50, 12.0f, 1},  // 10 + 3 - 50 x 0.02
    };
    for (const auto& c : cases) {
        auto r = Civilian();
        r->mChar->mFlashbangLevel = 3.0f;
        r->mComposure.mValue = c.composure;
        r->mSteadiness.mValue = c.steadiness;
        // A steadiness of 50 can hold or fail, so the seed settles it; 100 holds on any draw.
        SeedRandom(8);
        r->OnFlashbang(10.0f);
        // The flash level, its time and the line come with the bang itself, whether or not the
        // rolls hold; only the stun and the new reaction depend on them.
        EXPECT_EQ(r->mFlashLevel.Get(), 30) << c.what;
        EXPECT_EQ(r->mFlashTime, 10.0f) << c.what;
        EXPECT_FLOAT_EQ(r->mStunnedUntil, c.stunnedUntil) << c.what;
        EXPECT_EQ(r->mReactNow, c.react) << c.what;
        EXPECT_EQ(r->mSpeech.mInterruptLine, 1) << c.what;
    }
    // (100 - 0) x 30 / 100 + 15 = 45.
    auto r = Civilian();
    r->mChar->mFlashbangLevel = 3.0f;
    r->mComposure.mValue = 0;
    r->mSteadiness.mValue = 50;
    SeedRandom(8);
    r->OnFlashbang(10.0f);
    EXPECT_EQ(r->mStress.Get(), 45);
    auto o = Officer(9);
    o->mChar->mFlashbangLevel = 3.0f;
    o->OnFlashbang(10.0f);
    EXPECT_EQ(o->mFlashLevel.Get(), 0) << "officers are not flashed here";
}

// A line plays only when none is playing, unless an interrupt line cuts into one that was not an
// interrupt itself, or into any within 0.3 s of the last granted check.
TEST_F(AICharacterOnDemo, SayCutsInOnlyAsTheInterruptRulesAllow)
{
    // State 1 is a free timer, 4 a line being spoken and 2 a wait for a notice. A last check at
    // 9.8 is 0.2 s before the call at 10, inside the 0.3 s; -999 stands for long ago.
    const struct {
        const char* what;
        uint8_t state;
        uint8_t playingInterrupt;
        float lastCheck;
        int interrupt;
        bool spoke;
    } cases[] = {
        {"free", 1, 0, -999.0f, 0, true},
        {"speaking", 4, 0, -999.0f, 0, false},
        {"an interrupt into a plain line", 4, 0, -999.0f, 1, true},
        {"an interrupt into an interrupt", 4, 1, -999.0f, 1, false},
        {"an interrupt into an interrupt, just checked", 4, 1, 9.8f, 1, true},
        {"held for a notice", 2, 0, -999.0f, 0, false},
        {"an interrupt while held", 2, 0, -999.0f, 1, true},
    };
    for (const auto& c : cases) {
        auto r = Civilian();
        r->mSpeech.mState = c.state;
        // Later than the call at 10, so a line in state 4 is still being spoken.
        r->mSpeech.mUntil = 20.0f;
        r->mSpeech.mInterruptLine = c.playingInterrupt;
        r->mSpeech.mLastCheck = c.lastCheck;
        EXPECT_EQ(r->Say(10.0f, "NOTHING_TO_SAY", c.interrupt), c.spoke) << c.what;
        // A refused line must leave the flag of the one that is playing as it was, or the next
        // call would be judged by the wrong line.
        EXPECT_EQ(r->mSpeech.mInterruptLine, c.spoke ? c.interrupt : c.playingInterrupt) << c.what;
    }
    // A line that has ended is over: the timer runs again.
    auto r = Civilian();
    r->mSpeech.WaitUntil(5.0f);
    EXPECT_TRUE(r->Say(10.0f, "NOTHING_TO_SAY", 0));
    EXPECT_EQ(r->mSpeech.mState, AIWaitState::kState_Running);
}

TEST_F(AICharacterOnDemo, ASecuredOrDownedCharacterWaitsForEvacuationOnce)
{
    auto r = Civilian();
    Char* c = r->mChar;
    // The posture is what makes AnswerEvacuation start the wait; the deadline is 20 s after the
    // answer.
    c->mState = AICharacter::kPosture_Secured;
    r->AnswerEvacuation(10.0f);
    EXPECT_EQ(r->mEvacuating, 1);
    EXPECT_FLOAT_EQ(r->mDeadline, 30.0f);
    EXPECT_EQ(c->mMarkedToEvac.Get(), 1);
    // A second answer would move the deadline to 35 if it were taken.
    r->AnswerEvacuation(15.0f);
    EXPECT_FLOAT_EQ(r->mDeadline, 30.0f) << "only once";

    // Leaves once the wait is over and nobody has seen it for NotSeenDelay.
    r->mPerception.mLastSeenTime = 25.0f;
    // The deadline of 30 is over, but the character was seen at 25. At 35.5 it has been unseen for
    // 10.5 s and both conditions hold.
    r->UpdateEvacuation(31.0f);
    EXPECT_EQ(r->mActive, 1) << "seen six seconds ago";
    r->UpdateEvacuation(35.5f);
    EXPECT_EQ(r->mActive, 0);

    auto dead = Civilian();
    dead->mChar->mState = AICharacter::kPosture_Downed;
    dead->AnswerEvacuation(1.0f);
    // Dies after the wait has begun, so this checks the leaving and not the answer.
    dead->mChar->mState = AICharacter::kPosture_Dead;
    dead->UpdateEvacuation(100.0f);
    EXPECT_EQ(dead->mActive, 1) << "the dead are not walked out";

    auto standing = Civilian();
    standing->AnswerEvacuation(1.0f);
    EXPECT_EQ(standing->mEvacuating, 0);
}

TEST_F(AICharacterOnDemo, TheNearestTeamOfficerAnswersAndMustNotBeSpeaking)
{
    ASSERT_NE(gAIEntity, nullptr);
    AI_Entity& ai = *gAIEntity;
    Char* officerChar = Person(Char::kCharType_Officer);
    // Everyone is taken out first, so that the three slots below are the only candidates.
    for (int slot = 0; slot < AI_Entity::kMaxOfficers; ++slot)
        ai.mOfficers[slot].mActive = 0;
    for (int slot : {8, 9, 10}) {
        // All three share one Char, which is why their places are set on the records below.
        ai.mOfficers[slot].InitFromCharacter(slot, officerChar, 1);
        // A started timer counts as not speaking, whereas a running line or a wait for a notice
        // takes the officer out of the choice.
        ai.mOfficers[slot].mSpeech.Start(0.0f);
    }
    ai.mOfficers[8].mPosition = AIPoint{1000, 0, 0};
    ai.mOfficers[9].mPosition = AIPoint{300, 0, 0};
    ai.mOfficers[10].mPosition = AIPoint{300, 0, 0};
    AIPoint from{0, 0, 0};
    EXPECT_EQ(ai.FindNearestTeamOfficer(from), &ai.mOfficers[9]) << "a tie keeps the earlier";
    // The search leaves the squared distance of the chosen officer in the point it was given: 300
    // x 300.
    EXPECT_EQ(from.mDistSq, 90000);
    // Set against the director's clock, because the search takes no time of its own.
    ai.mOfficers[9].mSpeech.WaitUntil(ai.mClock + 50.0f);
    EXPECT_EQ(ai.FindNearestTeamOfficer(from), &ai.mOfficers[10]) << "9 is speaking";
    ai.mOfficers[10].mSpeech.WaitForNotice(0.0f, 5);
    EXPECT_EQ(ai.FindNearestTeamOfficer(from), &ai.mOfficers[8]);
    // The distance limit holds even when he is the only one free to answer.
    ai.mOfficers[8].mPosition = AIPoint{16013, 0, 0};
    EXPECT_EQ(ai.FindNearestTeamOfficer(from), nullptr) << "beyond the first one's reach";
}

TEST_F(AICharacterOnDemo, ANoticeIsTakenByTheWaitThatAwaitsIt)
{
    auto r = Civilian();
    NotifyProperty notice;
    notice.mSerial = 41;
    EXPECT_FALSE(r->OnDoorState(&notice, 5.0f)) << "nobody waits for 41";

    // A wait takes a notice by its serial number. Once taken, the timer runs again from the time
    // of the notice and the door is let go.
    r->mDoorWait.WaitForNotice(1.0f, 41);
    // The character itself serves as the door, just so that there is something to be cleared.
    r->mDoor.SetFromRecord(r->mChar);
    EXPECT_TRUE(r->OnDoorState(&notice, 5.0f));
    EXPECT_EQ(r->mDoorWait.mState, AIWaitState::kState_Running);
    EXPECT_EQ(r->mDoorWait.mSince, 5.0f);
    EXPECT_EQ(r->mDoor.ResolveServer(), nullptr);

    // The speech timer held for an officer's door notice: running again, the line by the code.
    notice.mSerial = 42;
    notice.mCode = 1002;
    r->mSpeech.WaitForNotice(1.0f, 42);
    EXPECT_TRUE(r->OnDoorState(&notice, 6.0f));
    EXPECT_EQ(r->mSpeech.mState, AIWaitState::kState_Running);
    EXPECT_EQ(r->mSpeech.mSince, 6.0f);

    // A path search takes its notice at once; a dead or unplaced character none.
    notice.mSerial = 43;
    r->mMovement.mState.WaitForNotice(1.0f, 43);
    // While nodes are being searched the notice counts as taken but the movement goes on waiting.
    // That is why the same serial can be given again below, where the idle navigator lets the
    // timer run.
    r->mMovement.mNavigator.mMode = AINavigator::kMode_SearchNodes;
    EXPECT_TRUE(r->OnDoorState(&notice, 7.0f));
    EXPECT_EQ(r->mMovement.mState.mState, AIWaitState::kState_WaitingForNotice);
    r->mMovement.mNavigator.mMode = AINavigator::kMode_Idle;
    EXPECT_TRUE(r->OnDoorState(&notice, 7.0f));
    EXPECT_EQ(r->mMovement.mState.mState, AIWaitState::kState_Running);
    r->mChar->mState = AICharacter::kPosture_Dead;
    EXPECT_FALSE(r->OnDoorState(&notice, 8.0f));
    r->mChar->mState = AICharacter::kPosture_Hiding;
    // The wait has to be set up again, as the idle case above has used it up.
    r->mMovement.mState.WaitForNotice(8.0f, 43);
    EXPECT_TRUE(r->OnDoorState(&notice, 8.0f)) << "a hiding character still takes its notices";
    r->mPosition.Clear();
    EXPECT_FALSE(r->OnDoorState(&notice, 8.0f));
}

TEST_F(AICharacterOnDemo, TheNearestCharacterIsTheNearestOtherLiveRecord)
{
    ASSERT_NE(gAIEntity, nullptr);
    AI_Entity& ai = *gAIEntity;
    // Leaves only the three records bound below, so the demo's other people cannot be nearer.
    ai.ForEachRecord([](AICharacter& r) { r.mActive = 0; });
    AIOfficer& officer = ai.mOfficers[0];
    AIHostage& hostage = ai.mHostages[0];
    AISuspect& suspect = ai.mSuspects[0];
    officer.InitFromCharacter(0, Person(Char::kCharType_Officer), 0);
    hostage.InitFromCharacter(0, HostageOrCivilian(), 1);
    suspect.InitFromCharacter(0, Person(Char::kCharType_Suspect), 1);
    officer.mPosition = AIPoint{0, 0, 0};
    hostage.mPosition = AIPoint{50, 0, 0};
    suspect.mPosition = AIPoint{0, 10, 40};  // 40 across, 10 up: not weighted within 36
    // The suspect's squared distance is at most 1600 + 100 = 1700, against 2500 for the hostage at
    // 50.
    EXPECT_EQ(officer.FindNearestCharacter(100), &suspect);
    EXPECT_EQ(officer.FindNearestCharacter(40), nullptr) << "within the radius, not at it";
    suspect.mPosition = AIPoint{0, 40, 20};  // 40 up weighs 16000
    // With the height weighted the suspect is at 16000 + 400 = 16400, so the hostage at 2500 is
    // nearer. The suspect is still inside the radius, 200 x 200 = 40000, and is found once the
    // hostage is dead.
    EXPECT_EQ(officer.FindNearestCharacter(200), &hostage);
    hostage.mChar->mState = AICharacter::kPosture_Dead;
    EXPECT_EQ(officer.FindNearestCharacter(200), &suspect);
    EXPECT_EQ(suspect.FindNearestCharacter(200), &officer) << "never itself";
}

}  // namespace
