// The team's handling of the demo office's people with the real director and its records: who
// is whose business, the reports spoken once, the order to comply by warning level and range,
// cuffing and its wait, gas kept off the immune, the fetch of a gun beside a cuffed suspect, and
// the element's deploys, cuffing and disarming. The director's passes stop; each test moves the
// people, refreshes the officers' sight and calls the handling itself.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "characters/Char.h"
#include "game/GameServices.h"
#include "entities/Trigger.h"
#include "game/OfficeGameFixture.h"

namespace {

// Calls the officers' and elements' handling methods directly and reads the result from command
// states, actions and spoken lines. A dialog observer writes each spoken line into gLines as noun,
// verb and case, and Count and SaidExactly search them. A test places the people, calls See so
// that the officer's perception matches the places and the clock, frees the speech and then calls
// the handling with the same time. Skipping See leaves the officer with its old sight, and
// skipping FreeSpeech can hold a line back. gLines is shared by the tests, so set-up empties it
// and tests with several cases empty it again.
std::vector<std::string> gLines;

void RecordLine(const char* noun, const char* verb, const char* dialogCase, GameEntity*, GameEntity*)
{
    // A null case becomes an empty string, but the blank after the verb stays, so Count still
    // finds the verb between two blanks.
    gLines.push_back(std::string(noun) + " " + verb + " " + (dialogCase ? dialogCase : ""));
}

class DemoHandling : public OfficeGameFixture {
protected:
    void AfterStart() override
    {
        // The previous observer is kept so that TearDown can put it back.
        gLines.clear();
        mBefore = SetDialogObserver(RecordLine);
    }
    void SetUp() override
    {
        OfficeGameFixture::SetUp();
        ASSERT_NE(gAIEntity, nullptr);
        ai = gAIEntity;
        ai->mRunning = 0;
        // Most tests pass 100 as their first time, so the clock starts there, and a deadline of 0
        // already lies in the past.
        ai->mClock = 100.0f;
        // The fixed seed makes draws from std::rand repeat from run to run.
        std::srand(1234);
        // Lines spoken while the game started are dropped, so the tests count their own.
        gLines.clear();
    }
    void TearDown() override
    {
        // Put back before the game is taken down, so that lines spoken on the way out do not reach
        // this recorder.
        SetDialogObserver(mBefore);
        OfficeGameFixture::TearDown();
    }
    // The team members used in these tests are slots 8 to 11. The slot is also the number that
    // mWarnedBy holds.
    AIOfficer& Officer(int slot) { return ai->mOfficers[slot]; }
    AICharacter& Person(const char* name)
    {
        AICharacter* c = ai->FindCharacter(FindEntity("Char", name));
        EXPECT_NE(c, nullptr) << name;
        // Officer 0 is returned when the name has no record, so the reference stays valid while
        // the failed expectation marks the test.
        return c ? *c : ai->mOfficers[0];
    }
    // The record and its Char stand at the world point, facing along the yaw.
    void Place(AICharacter& c, float x, float z, float yaw = 0.0f)
    {
        // The height is kept from the Char, so callers move people over the floor by x and z
        // alone.
        const float y = c.mChar->mPos.Get().y;
        c.mChar->SetPosition(Vector3{x, y, z});
        // Yaw is in radians: 1.5708 faces toward greater x, -1.5708 toward smaller x and 0 toward
        // greater z.
        c.mChar->mAimHeading = yaw;
        c.mPosition.FromWorld(x, y, z);
        // The cell is found from mPosition, so it is set after it. Reach and sight are judged by
        // the cell as well as by distance.
        c.mCell = ai->mMap.CellOfPoint(c.mPosition);
    }
    // Everyone but the listed officer and people leaves the way.
    void KeepOnly(std::initializer_list<AICharacter*> kept)
    {
        auto away = [&](AICharacter& c, float z) {
            for (AICharacter* k : kept)
                if (k == &c)
                    return;
            if (c.mActive && c.mChar && c.mIndex != 0)
                Place(c, 1500.0f, z);
        };
        // Each call raises z by 40 first, so the first slot gets 80 and the next 120. A slot that
        // is skipped still uses up its place, and no two people are put on the same spot.
        float z = 40.0f;
        for (int i = 0; i < ai->mOfficerCount; ++i)
            away(ai->mOfficers[i], z += 40.0f);
        for (int i = 0; i < ai->mSuspectCount; ++i)
            away(ai->mSuspects[i], z += 40.0f);
        for (int i = 0; i < ai->mHostageCount; ++i)
            away(ai->mHostages[i], z += 40.0f);
        // Officer 0 is passed over by the lambda and moved here, whether or not it is listed.
        if (ai->mOfficers[0].mChar)
            Place(ai->mOfficers[0], 1500.0f, 20.0f);
    }
    // Sets the clock and refreshes the officer's sight of both classes at that same time.
    // Civilians are found under the hostage class, so these two updates cover everyone the tests
    // handle.
    void See(AIOfficer& o, float now)
    {
        ai->mClock = now;
        o.mPerception.Update(o, AICharacter::kClass_Suspect, now);
        o.mPerception.Update(o, AICharacter::kClass_Hostage, now);
    }
    // Ends the wait after a spoken line; an officer still speaking does not take another one.
    static void FreeSpeech(AICharacter& c) { c.mSpeech.Reset(); }
    int Count(const std::string& verb) const
    {
        int n = 0;
        // The verb is matched with a blank on each side, so a shorter verb does not match a longer
        // one: COMPROMISED is found in "ELEMENT COMPROMISED ALL", while COMPROMISE would not be.
        for (const std::string& l : gLines)
            n += l.find(" " + verb + " ") != std::string::npos ? 1 : 0;
        return n;
    }
    bool SaidExactly(const std::string& line) const
    {
        for (const std::string& l : gLines)
            if (l == line)
                return true;
        return false;
    }

    AI_Entity* ai = nullptr;
    DialogObserver mBefore = nullptr;
};

// Officer 8 in the hall's west end, guard0 facing it 150 units east.
class DemoHallSuspect : public DemoHandling {
protected:
    void SetUp() override
    {
        DemoHandling::SetUp();
        // A failed assertion in the base SetUp leaves that function alone, so without this check
        // the code below would go on with a null director.
        if (HasFatalFailure())
            return;
        o8 = &Officer(8);
        o9 = &Officer(9);
        s = static_cast<AISuspect*>(&Person("guard0"));
        ASSERT_TRUE(o8->mActive && o9->mActive && s->mActive);
        KeepOnly({o8, o9, s});
        Place(*o8, 480.0f, 150.0f, 1.5708f);
        Place(*o9, 470.0f, 190.0f, 1.5708f);
        Place(*s, 630.0f, 160.0f, -1.5708f);
        // A suspect newly in sight starts a think at once; the tests start from what follows.
        See(*o8, 100.0f);
        See(*o9, 100.0f);
        ASSERT_TRUE(o8->mPerception.Knows(s, true)) << "officer 8 must see guard0 down the hall";
        // The first sight may already have warned guard0 or raised the alarm, so both officers and
        // the suspect are set back to a state of no contact.
        s->mWarned = 0;
        s->mWarnedBy = AICharacter::kNoOfficer;
        s->mWarningLevel = 0;
        ai->mAlarm = 0;
        for (AIOfficer* o : {o8, o9}) {
            FreeSpeech(*o);
            o->SetCommandState(kOfficerCmd_None, AIOfficer::kKeepTeam);
            o->ClearAction();
        }
        gLines.clear();
    }
    AIOfficer* o8 = nullptr;
    AIOfficer* o9 = nullptr;
    AISuspect* s = nullptr;
};

TEST_F(DemoHallSuspect, AComplyingSuspectIsTheBusinessOfTheOfficerThatWarnedItAndIsReportedOnce)
{
    s->mChar->mState = AICharacter::kPosture_Complying;
    s->mWarned = 1;
    s->mWarnedBy = 9;
    // The return value tells whether the officer had business with a suspect: 0 here, and 1 for
    // officer 9 just below.
    EXPECT_EQ(o8->ReportSuspect(100.0f), 0) << "officer 9's suspect is not officer 8's";
    EXPECT_EQ(Count("SUS_COMPLIED"), 0);
    EXPECT_EQ(o9->ReportSuspect(100.0f), 1);
    EXPECT_EQ(Count("SUS_COMPLIED"), 1);
    // Released again, the suspect is officer 8's now, but the report was made.
    s->mWarnedBy = AICharacter::kNoOfficer;
    FreeSpeech(*o8);
    See(*o8, 110.0f);
    EXPECT_EQ(o8->ReportSuspect(110.0f), 1);
    EXPECT_EQ(Count("SUS_COMPLIED"), 1);
    EXPECT_TRUE(SaidExactly("ELEMENT SUS_COMPLIED ALL") || SaidExactly("RED_TEAM SUS_COMPLIED ALL")) << gLines[0];
}

TEST_F(DemoHallSuspect, AComplyingSuspectInReachIsCuffedAgainOnlyAfterTheRestraintWait)
{
    s->mChar->mState = AICharacter::kPosture_Complying;
    // A deadline in the past means that the cuffing is due at once.
    s->mDeadline = 0.0f;
    ASSERT_TRUE(o8->IsInReach(*s));
    o8->ReportSuspect(100.0f);
    EXPECT_EQ(o8->mCommandState, kOfficerCmd_Handcuffing);
    // Starting the cuffing moves the deadline on by the restraint wait and makes the suspect
    // officer 8's, so no second start follows straight away.
    EXPECT_FLOAT_EQ(s->mDeadline, 100.0f + gAIParams.mRestraintWait);
    EXPECT_EQ(s->mWarnedBy, 8);
    struct Case {
        float at;
        uint8_t state;
    };
    // At 105 the wait is still running and no cuffing starts; half a second after its end it
    // starts again. The suspect counts as handled both times, so the return value stays 1.
    for (const Case& c : {Case{105.0f, kOfficerCmd_None}, Case{100.0f + gAIParams.mRestraintWait + 0.5f,
                                                           kOfficerCmd_Handcuffing}}) {
        o8->SetCommandState(kOfficerCmd_None, AIOfficer::kKeepTeam);
        See(*o8, c.at);
        EXPECT_EQ(o8->ReportSuspect(c.at), 1);
        EXPECT_EQ(o8->mCommandState, c.state) << c.at;
    }
}

TEST_F(DemoHallSuspect, TheOrderToComplyFollowsTheWarningLevelAndReachesNoFurtherThanCoverDistance)
{
    struct Case {
        int8_t warning;
        float x;
        const char* key;
    };
    // CoverDistance is 800 AI units: 1200 world units.
    for (const Case& c : {Case{0, 630.0f, "SUS_COMPLY_1"}, Case{2, 630.0f, "SUS_COMPLY_2"},
                          Case{1, 480.0f + 1150.0f, "SUS_COMPLY_2"}, Case{0, 480.0f + 1350.0f, nullptr}}) {
        gLines.clear();
        FreeSpeech(*o8);
        ai->mAlarm = 0;
        s->mWarningLevel = c.warning;
        s->mWarned = 0;
        Place(*s, c.x, 160.0f);
        o8->OrderCompliance(s, 100.0f);
        // A null key marks the case out of range, where no line is spoken, no alarm raised and
        // nobody warned.
        if (!c.key) {
            EXPECT_TRUE(gLines.empty()) << c.x;
            EXPECT_EQ(ai->mAlarm, 0);
            EXPECT_EQ(s->mWarned, 0);
            continue;
        }
        ASSERT_EQ(gLines.size(), 1u) << c.x;
        EXPECT_NE(gLines[0].find(std::string(" ") + c.key + " ARMED"), std::string::npos) << gLines[0];
        EXPECT_EQ(ai->mAlarm, 1);
        // Everyone who knows the officer is warned, the character with them, and then once more
        // in the officer's name.
        EXPECT_EQ(s->mWarningLevel, c.warning + 2);
        EXPECT_EQ(s->mWarnedBy, 8);
        // Released again, so that the next round shows a fresh claim by officer 8.
        s->mWarnedBy = AICharacter::kNoOfficer;
    }
}

TEST_F(DemoHallSuspect, AtTheWarningsTopTheOrderIsTheThirdTwoTimesInThree)
{
    int third = 0;
    int second = 0;
    constexpr int kOrders = 3000;
    for (int i = 0; i < kOrders; ++i) {
        gLines.clear();
        FreeSpeech(*o8);
        // The level is set in each round, because an order changes it and the choice under test
        // depends on it.
        s->mWarningLevel = 5;
        o8->OrderCompliance(s, 100.0f);
        ASSERT_EQ(gLines.size(), 1u);
        third += gLines[0].find("SUS_COMPLY_3") != std::string::npos ? 1 : 0;
        second += gLines[0].find("SUS_COMPLY_2") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(third + second, kOrders);
    // Two in three of 3000 orders is 2000. The bounds are 1800 and 2190, each more than seven
    // standard deviations of about 26 away, so chance alone will hardly fail the test.
    EXPECT_GT(third, kOrders * 60 / 100);
    EXPECT_LT(third, kOrders * 73 / 100);
}

// The first case meets all the conditions for gas. Each of the others breaks one of them: the
// suspect is another officer's, is armed, or the officer has no gas.
TEST_F(DemoHallSuspect, AWarnedStubbornSuspectIsGassedOnlyByItsOfficerWithGasAndUnarmed)
{
    struct Case {
        uint8_t warnedBy;
        bool armed;
        int officer;
        bool gassed;
    };
    // Officer 11 carries no CS gas in the demo.
    for (const Case& c : {Case{8, false, 8, true}, Case{9, false, 8, false}, Case{8, true, 8, false},
                          Case{11, false, 11, false}}) {
        AIOfficer& o = Officer(c.officer);
        // Officer 11 takes the place from which guard0 can be seen, and is sent away again at the
        // end of its round.
        if (&o != o8)
            Place(o, 480.0f, 150.0f, 1.5708f);
        See(o, 100.0f);
        o.SetCommandState(kOfficerCmd_None, AIOfficer::kKeepTeam);
        s->mWarned = 1;
        s->mWarnedBy = c.warnedBy;
        s->mWarningLevel = AICharacter::kMaxWarningLevel;
        s->mChar->mAimType = 0;
        s->mHasWeapon = c.armed ? 1 : 0;
        // Still speaking: the next order is not due.
        o.mSpeech.WaitUntil(200.0f);
        // The state is set by hand so that the speech counts as busy until 200, well past the time
        // of the call.
        o.mSpeech.mState = AIWaitState::kState_WaitingUntil;
        // Unlike a complying suspect, one who still stands is also handled by an officer who did
        // not warn it; it is just the gas that is held back.
        EXPECT_EQ(o.ReportSuspect(100.0f), 1);
        EXPECT_EQ(o.mCommandState == kOfficerCmd_Gas, c.gassed) << int(c.warnedBy) << " " << c.armed << " " << c.officer;
        if (&o != o8)
            Place(o, 1500.0f, 500.0f);
    }
}

TEST_F(DemoHallSuspect, AnUnseenCharacterOutsideTheOfficersCellIsOutOfReachWhileItCovers)
{
    EXPECT_TRUE(o8->IsInReach(*s));
    o8->SetCommandState(kOfficerCmd_Covering, AIOfficer::kKeepTeam);
    EXPECT_TRUE(o8->IsInReach(*s)) << "seen now in the officer's own cell";
    // The new place lies in another cell and out of sight, and See has to follow so that the
    // perception drops the old sighting.
    Place(*s, 700.0f, 400.0f);
    See(*o8, 101.0f);
    // The covering state is taken away before the check, so the refusal rests on cell and sight
    // alone.
    o8->SetCommandState(kOfficerCmd_None, AIOfficer::kKeepTeam);
    EXPECT_FALSE(o8->IsInReach(*s)) << "another cell, unseen";
}

TEST_F(DemoHallSuspect, TheArmedSuspectWhoSeesTheTeamFirstMakesItCompromisedAndItsPartnerHunts)
{
    ai->mAlarm = 0;
    s->mWarned = 0;
    Place(*s, 630.0f, 160.0f, -1.5708f);
    // Officer 9 looks away and sees no suspect.
    o9->mPerception.Update(*o9, AICharacter::kClass_Suspect, 100.0f);
    Place(*o9, 1500.0f, 400.0f);
    See(*o9, 100.0f);
    // Moved back without another See, so its perception still holds the view from (1500, 400),
    // which has no suspect in it.
    Place(*o9, 470.0f, 190.0f);
    EXPECT_EQ(o8->ReportSuspect(100.0f), 1);
    EXPECT_EQ(Count("COMPROMISED"), 1);
    EXPECT_EQ(ai->mAlarm, 1);
    // The report also reaches the partner: officer 9 has not seen guard0, yet gets it as the
    // character to hunt.
    EXPECT_EQ(o9->mHuntPending, 1);
    EXPECT_EQ(o9->mActionCharacter, s);
}

// An officer speaks one line at a time: the order refused while "COMPROMISED" plays is not lost,
// it is given at the next handling once the line has ended.
TEST_F(DemoHallSuspect, TheOrderHeldBackByTheCompromisedLineIsGivenOnceTheLineHasEnded)
{
    EXPECT_EQ(o8->ReportSuspect(100.0f), 1);
    ASSERT_EQ(Count("COMPROMISED"), 1);
    EXPECT_EQ(Count("SUS_COMPLY_1"), 0);
    EXPECT_EQ(s->mWarned, 0) << "warned by an order nobody heard";
    // FreeSpeech is left out on purpose: two seconds on the clock must be enough to end the line
    // by themselves.
    See(*o8, 102.0f);
    EXPECT_EQ(o8->ReportSuspect(102.0f), 1);
    EXPECT_EQ(Count("SUS_COMPLY_1"), 1);
    EXPECT_EQ(Count("COMPROMISED"), 1);
    EXPECT_EQ(s->mWarned, 1);
}

class DemoPeople : public DemoHandling {
protected:
    void SetUp() override
    {
        DemoHandling::SetUp();
        if (HasFatalFailure())
            return;
        o8 = &Officer(8);
        KeepOnly({o8});
        // Officer 8 faces toward greater z, where the tests put their people at z 200.
        Place(*o8, 200.0f, 60.0f, 0.0f);
    }
    AIOfficer* o8 = nullptr;
};

TEST_F(DemoPeople, FourDownedHostagesAndCiviliansGiveOneMultiDownInsteadOfSingleReports)
{
    ASSERT_GE(ai->mHostageCount, 4);
    for (int i = 0; i < 4; ++i) {
        AIHostage& h = ai->mHostages[i];
        ASSERT_TRUE(h.mActive);
        // The four lie in a row at x 140, 180, 220 and 260, before the officer.
        Place(h, 140.0f + 40.0f * float(i), 200.0f);
        h.mChar->mState = AICharacter::kPosture_Downed;
        h.mReported = 0;
    }
    See(*o8, 100.0f);
    ASSERT_GE(o8->mPerception.CountOfClass(AICharacter::kClass_Hostage, true), 3);
    // The speech is freed before each of the six calls, so a repeated report would be heard and
    // not just held back.
    for (int i = 0; i < 6; ++i) {
        FreeSpeech(*o8);
        // The downed give a spoken report but no further business, so the result stays 0.
        EXPECT_EQ(o8->ReportCivilian(100.0f + float(i)), 0);
    }
    EXPECT_EQ(Count("MULTI_DOWN"), 1);
    EXPECT_EQ(Count("HOST_DOWN") + Count("CIVI_DOWN"), 0);
}

TEST_F(DemoPeople, AStubbornCivilianImmuneToGasIsNeverGassed)
{
    AICharacter& c = Person("civilian");
    Place(c, 200.0f, 200.0f);
    See(*o8, 100.0f);
    ASSERT_EQ(o8->mPerception.FindVisible(*o8, o8->mPosition, AICharacter::kClass_Hostage), &c);
    // The same civilian is tried immune and then not. The second round shows that immunity alone
    // kept the gas away in the first.
    for (uint8_t immune : {1, 0}) {
        o8->SetCommandState(kOfficerCmd_None, AIOfficer::kKeepTeam);
        c.mChar->mImmuneToCSGas = immune;
        // The civilian is set up as already met and warned to the top level by officer 8, which
        // leaves gas as the next step.
        c.mWarned = 1;
        c.mWarnedBy = 8;
        c.mContact = 1;
        c.mWarningLevel = AICharacter::kMaxWarningLevel;
        o8->mSpeech.WaitUntil(200.0f);
        o8->mSpeech.mState = AIWaitState::kState_WaitingUntil;
        EXPECT_EQ(o8->ReportCivilian(100.0f), 1);
        EXPECT_EQ(o8->mCommandState == kOfficerCmd_Gas, immune == 0) << int(immune);
    }
}

TEST_F(DemoPeople, ACivilianIsReportedOnContactOrderedToComplyAndReportedOnceWhenComplying)
{
    AICharacter& c = Person("civilian");
    Place(c, 200.0f, 200.0f);
    See(*o8, 100.0f);
    EXPECT_EQ(o8->ReportCivilian(100.0f), 1);
    EXPECT_EQ(Count("CIVI_CONTACT"), 1);
    FreeSpeech(*o8);
    // The warning is cleared so that the next call has a first order to give, which is
    // CIVI_COMPLY_1.
    c.mWarned = 0;
    EXPECT_EQ(o8->ReportCivilian(101.0f), 1);
    EXPECT_EQ(Count("CIVI_COMPLY_1"), 1);
    EXPECT_EQ(c.mWarnedBy, 8);
    c.mChar->mState = AICharacter::kPosture_Complying;
    // Two calls ten seconds apart, each with fresh sight and free speech, show that the report is
    // spoken once, although a complying civilian stays the officer's business and returns 1.
    for (float t : {110.0f, 120.0f}) {
        FreeSpeech(*o8);
        See(*o8, t);
        EXPECT_EQ(o8->ReportCivilian(t), 1);
    }
    EXPECT_EQ(Count("CIVI_COMPLIED"), 1);
    EXPECT_EQ(Count("CIVI_CONTACT"), 1);
}

}  // namespace

namespace {

class DemoCuffing : public DemoHallSuspect {
protected:
    // One step of the cuffing; calling it again with a later time continues it from the officer's
    // present place.
    void CuffAt(float now) { o8->Handcuff(s, now, 0); }
    // Element 0, whose mAction tells Handcuff whether the team is under a restrain order.
    TeamElement& Red() { return *TeamElement::At(0); }
};

TEST_F(DemoCuffing, TheOfficerWalksUpToAComplyingSuspectAndCuffsItOnceWithinReach)
{
    s->mChar->mState = AICharacter::kPosture_Complying;
    CuffAt(100.0f);
    EXPECT_EQ(o8->mCommandState, kOfficerCmd_Handcuffing);
    EXPECT_EQ(o8->mActionCharacter, s);
    ASSERT_TRUE(o8->mMovement.mNavigator.mGoal.IsValid());
    const int64_t clearance = gAIParams.mCharacterClearance;
    // The walk's goal must lie within two clearances of the suspect. Both sides are squares, so
    // two clearances become 4 times the square, worked in 64 bits against overflow.
    EXPECT_LT(AILevelWeightedDistanceSq(o8->mMovement.mNavigator.mGoal, s->mPosition), 4 * clearance * clearance);
    EXPECT_NE(o8->mAction, AIArmedCharacter::kAction_Handcuffs);
    // Beside the suspect the handcuffs come out.
    Place(*o8, 600.0f, 160.0f, 1.5708f);
    CuffAt(101.0f);
    EXPECT_EQ(o8->mCommandState, kOfficerCmd_Handcuffing);
    EXPECT_EQ(o8->mAction, AIArmedCharacter::kAction_Handcuffs);
    EXPECT_TRUE(o8->mActionPoint.IsSame(s->mPosition));
}

TEST_F(DemoCuffing, ASuspectThatStopsComplyingEndsTheCuffingWithRestrainNotOnlyUnderTheRestrainOrder)
{
    struct Case {
        uint8_t action;
        int refusals;
    };
    for (const Case& c : {Case{TeamElement::kAction_Handcuff, 1}, Case{TeamElement::kAction_CoverExits, 0}}) {
        gLines.clear();
        FreeSpeech(*o8);
        // Under the restrain order the broken-off cuffing is answered with RESTRAIN_NOT. With the
        // element covering exits it ends without a word, and in both cases the officer goes over
        // to covering.
        Red().mAction = c.action;
        o8->SetCommandState(kOfficerCmd_Handcuffing, 0);
        s->mChar->mState = AICharacter::kPosture_Standing;
        CuffAt(100.0f);
        EXPECT_EQ(o8->mCommandState, kOfficerCmd_WaitAndCover);
        EXPECT_EQ(Count("RESTRAIN_NOT"), c.refusals) << int(c.action);
    }
}

TEST_F(DemoCuffing, OnceSecuredTheSuspectsGunLyingBesideItIsFetchedBeforeTheOfficerCovers)
{
    GameEntity* pistol = FindEntity("Gun", "pistol");
    ASSERT_NE(pistol, nullptr);
    // The suspect is already secured, so what is left of the cuffing is to look for a gun nearby.
    s->mChar->mState = AICharacter::kPosture_Secured;
    o8->SetCommandState(kOfficerCmd_Handcuffing, 0);
    struct Case {
        float x;
        float z;
        uint32_t action;
        uint8_t state;
    };
    // The pistol lies at (650, 300): 2 x CharacterProximity is 108 world units.
    for (const Case& c : {Case{650.0f, 360.0f, AIArmedCharacter::kAction_FetchWeapon, kOfficerCmd_Handcuffing},
                          Case{630.0f, 160.0f, AIArmedCharacter::kAction_None, kOfficerCmd_WaitAndCover}}) {
        // The fetch started in the first case is cleared, or it would still show as the action in
        // the second.
        o8->ClearAction();
        // At (650, 360) the suspect is 60 units from the pistol, inside the 108. At (630, 160) it
        // is about 141 away, so no fetch starts and the officer covers.
        Place(*s, c.x, c.z);
        CuffAt(100.0f);
        EXPECT_EQ(o8->mAction, c.action) << c.z;
        // While the gun is being fetched the officer stays in the cuffing state, so a later call
        // can finish from there.
        EXPECT_EQ(o8->mCommandState, c.state) << c.z;
    }
}

TEST_F(DemoCuffing, ARestrainOrderForSomeoneWithoutARecordLeavesTheOfficerCoveringInSilence)
{
    o8->SetCommandState(kOfficerCmd_Handcuffing, 0);
    // The order stands, yet a null character ends the cuffing without the RESTRAIN_NOT that a
    // suspect who stops complying would bring.
    Red().mAction = TeamElement::kAction_Handcuff;
    o8->Handcuff(nullptr, 100.0f, 0);
    EXPECT_EQ(o8->mCommandState, kOfficerCmd_WaitAndCover);
    EXPECT_TRUE(gLines.empty());
    // Its think goes on from there and never back to the cuffing.
    ai->mClock = 100.5f;
    o8->RunCommandState(100.5f);
    EXPECT_NE(o8->mCommandState, kOfficerCmd_Handcuffing);
    EXPECT_TRUE(gLines.empty());
}

TEST_F(DemoHandling, AnOfficerUsesGasOnlyWhenItCarriesSomeAndStandsOnItsFeet)
{
    struct Case {
        int officer;
        int kind;
        uint8_t posture;
        bool usable;
    };
    // Blue 2 (officer 11) carries no CS gas.
    for (const Case& c : {Case{8, AIOfficer::kItemKind_CSGas, AICharacter::kPosture_Standing, true},
                          Case{11, AIOfficer::kItemKind_CSGas, AICharacter::kPosture_Standing, false},
                          Case{8, AIOfficer::kItemKind_CSGas, AICharacter::kPosture_Downed, false},
                          Case{8, AIOfficer::kItemKind_Flashbang, AICharacter::kPosture_Complying, true},
                          Case{8, 1, AICharacter::kPosture_Dead, false}, Case{8, 8, AICharacter::kPosture_Hiding, true},
                          Case{8, 9, AICharacter::kPosture_Standing, false}}) {
        AIOfficer& o = Officer(c.officer);
        // The posture is put back after each case, since officer 8 is used in several of them.
        const uint8_t before = o.mChar->mState.Get();
        o.mChar->mState = c.posture;
        // Downed and dead officers can use nothing here, while complying and hiding ones still
        // can. Kind 9 is refused even to an officer who is standing.
        EXPECT_EQ(o.CanUseItemKind(c.kind), c.usable) << c.officer << " kind " << c.kind << " posture " << int(c.posture);
        o.mChar->mState = before;
    }
}

class DemoDisarm : public DemoHandling {
protected:
    void SetUp() override
    {
        DemoHandling::SetUp();
        if (HasFatalFailure())
            return;
        o8 = &Officer(8);
        KeepOnly({o8});
        Place(*o8, 600.0f, 400.0f, 0.0f);
        bomb = FindEntity("trigger", "bomb1");
        ASSERT_NE(bomb, nullptr);
        device.SetFromRecord(bomb);
        // The handle names the device and the point says where to work on it. From (600, 400) the
        // officer has about 172 units to go.
        point = At(740.0f, 0.0f, 300.0f);
        FreeSpeech(*o8);
    }
    static AIPoint At(float x, float y, float z)
    {
        AIPoint p;
        p.FromWorld(x, y, z);
        return p;
    }
    AIOfficer* o8 = nullptr;
    GameEntity* bomb = nullptr;
    EntityHandle device;
    AIPoint point;
};

TEST_F(DemoDisarm, TheOfficerWalksToTheDeviceWorksItAndReportsOnceItIsDisabled)
{
    // Disarm is called once per step. The first call starts the walk and readies the toolkit.
    o8->Disarm(device, point, 100.0f, 0);
    EXPECT_EQ(o8->mCommandState, kOfficerCmd_Disarm);
    EXPECT_EQ(o8->mInPosition, 1);
    EXPECT_EQ(o8->mAction, AIArmedCharacter::kAction_Toolkit);
    EXPECT_EQ(o8->mUseNow, 0) << "the toolkit is only readied on the way";
    // No frames run here, so the walk is cut short by hand. A call that finds the officer no
    // longer walking puts the toolkit to use.
    o8->StopMoving(100.5f, 0);
    ASSERT_FALSE(o8->IsWalkingPath());
    o8->Disarm(device, point, 101.0f, 0);
    EXPECT_EQ(o8->mUseNow, 1);
    EXPECT_EQ(Count("DISABLE_YES"), 0);
    // The trigger is set to disabled by the test and the toolkit action cleared, so the next call
    // finds the work done, reports it and gives up the disarm state.
    AsTrigger(bomb)->mState = trigger::kTriggerState_Disabled;
    o8->ClearAction();
    o8->Disarm(device, point, 102.0f, 0);
    EXPECT_EQ(Count("DISABLE_YES"), 1);
    EXPECT_TRUE(SaidExactly(std::string(o8->TeamWordOfElement()) + " DISABLE_YES ALL"));
    EXPECT_EQ(o8->mCommandState, kOfficerCmd_InPosition);
    EXPECT_EQ(o8->mInPosition, 0);
}

TEST_F(DemoDisarm, WithoutADeviceTheOfficerWaits)
{
    // An empty handle resolves to no device, so the officer falls back to waiting and does not set
    // out for the point.
    o8->Disarm(EntityHandle{}, point, 100.0f, 0);
    EXPECT_EQ(o8->mCommandState, kOfficerCmd_Wait);
}

}  // namespace

namespace {

// The team in the lobby, the hall's point before it and the lobby's hall door.
class DemoDeploys : public DemoHandling {
protected:
    void SetUp() override
    {
        DemoHandling::SetUp();
        if (HasFatalFailure())
            return;
        KeepOnly({&Officer(8), &Officer(9), &Officer(10), &Officer(11)});
        // The four stand two by two, all turned toward greater x, where the hall lies.
        const float spots[4][2] = {{200, 120}, {200, 200}, {260, 120}, {260, 200}};
        for (int i = 0; i < 4; ++i) {
            AIOfficer& o = Officer(8 + i);
            Place(o, spots[i][0], spots[i][1], 1.5708f);
            FreeSpeech(o);
            o.SetCommandState(kOfficerCmd_None, AIOfficer::kKeepTeam);
            // States, actions and speech are cleared for each member, so none starts out busy when
            // an element picks whom to send.
            o.ClearAction();
        }
        hall = At(600.0f, 0.0f, 160.0f);
        door.SetFromRecord(FindEntity("door", "front_door"));
        gLines.clear();
    }
    static AIPoint At(float x, float y, float z)
    {
        AIPoint p;
        p.FromWorld(x, y, z);
        return p;
    }
    TeamElement& Element(int index) { return ai->mElements[index]; }
    // The members of the element in the state.
    int InState(int element, uint8_t state)
    {
        int n = 0;
        TeamElement& e = Element(element);
        // A slot without an officer is skipped, so the result counts living records and not slots.
        for (int slot = 0; slot < e.mMemberCount; ++slot)
            if (AIOfficer* o = e.Member(slot))
                n += o->mCommandState == state ? 1 : 0;
        return n;
    }
    AIPoint hall;
    EntityHandle door;
};

TEST_F(DemoDeploys, EachDeploySendsOneMemberWithItsItemAndKeepsItsAction)
{
    struct Case {
        const char* what;
        // One signature serves all the deploys, so each lambda takes both the point and the door
        // and uses the one it needs. Without captures they convert to plain function pointers.
        void (*deploy)(TeamElement&, const AIPoint&, const EntityHandle&, float);
        uint8_t action;
        uint8_t state;
    };
    const Case cases[] = {
        {"flashbang", [](TeamElement& e, const AIPoint& p, const EntityHandle&, float t) { e.DeployFlashbang(p, t); },
         TeamElement::kAction_Flashbang, kOfficerCmd_UseFlashbang},
        {"gas", [](TeamElement& e, const AIPoint& p, const EntityHandle&, float t) { e.DeployGas(p, t); },
         TeamElement::kAction_Gas, kOfficerCmd_Gas},
        {"chemlight", [](TeamElement& e, const AIPoint& p, const EntityHandle&, float t) { e.DeployChemlite(p, t); },
         TeamElement::kAction_Chemlite, kOfficerCmd_Chemlite},
        {"breaching shot", [](TeamElement& e, const AIPoint&, const EntityHandle& d, float t) { e.Deploy1oz(d, t); },
         TeamElement::kAction_1oz, kOfficerCmd_Breach},
    };
    float now = 100.0f;
    for (const Case& c : cases) {
        // Members sent by the previous deploy are released, so that the count of 1 below belongs
        // to the present case.
        for (int i = 0; i < 4; ++i)
            Officer(8 + i).SetCommandState(kOfficerCmd_None, AIOfficer::kKeepTeam);
        TeamElement& whole = Element(AI_Entity::kWholeElement);
        c.deploy(whole, hall, door, now);
        EXPECT_EQ(whole.mAction, c.action) << c.what;
        EXPECT_EQ(InState(AI_Entity::kWholeElement, c.state), 1) << c.what;
        // Each deploy is given ten seconds after the one before.
        now += 10.0f;
    }
}

TEST_F(DemoDeploys, WithoutTheItemTheNearestMemberSaysSoAndWithoutMembersNobodySpeaks)
{
    // Blue carries no breaching rounds.
    TeamElement& blue = Element(1);
    ASSERT_GT(blue.mMemberCount, 0);
    blue.Deploy1oz(door, 100.0f);
    // The element keeps the action although no member could be sent; the refusal shows in the
    // spoken line and the unchanged states.
    EXPECT_EQ(blue.mAction, TeamElement::kAction_1oz);
    EXPECT_EQ(Count("DEPLOY_NO_1OZ"), 1);
    EXPECT_EQ(InState(1, kOfficerCmd_Breach), 0);
    gLines.clear();
    for (int i = 0; i < 4; ++i) {
        // With the speech freed, the silence below comes from the downed members and not from a
        // line still playing.
        FreeSpeech(Officer(8 + i));
        Officer(8 + i).mChar->mState = AICharacter::kPosture_Downed;
    }
    blue.Deploy1oz(door, 110.0f);
    EXPECT_EQ(blue.mAction, TeamElement::kAction_1oz);
    EXPECT_TRUE(gLines.empty());
}

TEST_F(DemoDeploys, AGasDeployHandedOverToAHalfIsRepeatedThereAndStaysSet)
{
    TeamElement& whole = Element(AI_Entity::kWholeElement);
    whole.DeployGas(hall, 100.0f);
    ASSERT_EQ(whole.mAction, TeamElement::kAction_Gas);
    // Selecting blue splits the whole element, and the gas goes to the other half. Red sends its
    // own member to the same point, and the whole element's action is cleared so that the deploy
    // is not held twice.
    ai->SelectElement(1);
    EXPECT_EQ(Element(0).mAction, TeamElement::kAction_Gas) << "red takes the gas over";
    EXPECT_EQ(InState(0, kOfficerCmd_Gas), 1);
    EXPECT_TRUE(Element(0).mTargetPoint.IsSame(hall));
    EXPECT_EQ(whole.mAction, TeamElement::kAction_None);
}

TEST_F(DemoDeploys, ARestrainOrderWithoutACharacterSendsNobody)
{
    TeamElement& whole = Element(AI_Entity::kWholeElement);
    whole.StartHandcuff(nullptr, 100.0f);
    // The order is still recorded as the element's action, but with no character there is nobody
    // to cover or to walk to.
    EXPECT_EQ(whole.mAction, TeamElement::kAction_Handcuff);
    EXPECT_EQ(whole.mCoverThreat, nullptr);
    EXPECT_EQ(InState(AI_Entity::kWholeElement, kOfficerCmd_Handcuffing), 0);
    EXPECT_TRUE(gLines.empty());
}

TEST_F(DemoDeploys, TheDisarmSendsOneMemberToTheDeviceAndTheCuffingOneToTheCharacter)
{
    TeamElement& whole = Element(AI_Entity::kWholeElement);
    EntityHandle bomb;
    bomb.SetFromRecord(FindEntity("trigger", "bomb1"));
    whole.StartDisarm(bomb, At(740.0f, 0.0f, 300.0f), 100.0f);
    EXPECT_EQ(whole.mAction, TeamElement::kAction_Disarm);
    EXPECT_EQ(InState(AI_Entity::kWholeElement, kOfficerCmd_Disarm), 1);
    AICharacter& c = Person("civilian");
    // The civilian complies within the lobby near the team, so one of the four can be sent to cuff
    // it.
    Place(c, 300.0f, 160.0f);
    c.mChar->mState = AICharacter::kPosture_Complying;
    // The restrain order takes the place of the disarm in mAction and makes the civilian the
    // character the others cover.
    whole.StartHandcuff(&c, 110.0f);
    EXPECT_EQ(whole.mAction, TeamElement::kAction_Handcuff);
    EXPECT_EQ(whole.mCoverThreat, &c);
    EXPECT_EQ(InState(AI_Entity::kWholeElement, kOfficerCmd_Handcuffing), 1);
}

}  // namespace
