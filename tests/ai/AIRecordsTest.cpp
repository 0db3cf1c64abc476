// The AI records as the director constructs them, before any is bound: their defaults and what
// each class answers of the shared operations.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ai/AIArmedCharacter.h"
#include "ai/AIHostage.h"
#include "ai/AIOfficer.h"
#include "ai/AISuspect.h"

namespace {

// Reads the base class's fields only, so one helper serves the hostage, the suspect and the
// officer. The expectations are non-fatal: a wrong default is reported and the rest are still
// checked.
void ExpectUnbound(const AICharacter& r)
{
    EXPECT_EQ(r.mChar, nullptr);
    EXPECT_EQ(r.mActive, 0);
    EXPECT_EQ(r.mClass, -1);
    EXPECT_EQ(r.mIndex, -1);
    EXPECT_STREQ(r.mStatus, "Invalid");
    EXPECT_STREQ(r.mMoveStatus, "Invalid");
    // The list holds addresses, so the record's own points are tested and not copies. An unset
    // point has to be invalid and also carry a squared distance of 0.
    for (const AIPoint* p : {&r.mPosition, &r.mProgressPoint, &r.mRecentPoint, &r.mPreviousRecentPoint,
                             &r.mCellChangePoint, &r.mOrderTarget, &r.mSoundPoint}) {
        EXPECT_FALSE(p->IsValid());
        EXPECT_EQ(p->mDistSq, 0);
    }
    EXPECT_EQ(r.mCell, -1);
    EXPECT_EQ(r.mPreviousCell, -1);
    EXPECT_EQ(r.mMovement.mState.mState, AIWaitState::kState_Idle);
    EXPECT_EQ(r.mDoorWait.mState, AIWaitState::kState_Idle);
    EXPECT_EQ(r.mSpeech.mState, AIWaitState::kState_Idle);
    EXPECT_EQ(r.mSpeech.mLastCheck, -999.0f);
    EXPECT_EQ(r.mEngageFlag, 1);
    EXPECT_EQ(r.mOfficerFlag, 1);
    EXPECT_EQ(r.mWarnedBy, AICharacter::kNoOfficer);
    EXPECT_EQ(r.mPerception.mLastSeenTime, -1000.0f);
    EXPECT_EQ(r.mStress.Get(), 0);
}

TEST(AIRecords, EveryClassStartsUnboundWithTheSameDefaults)
{
    auto hostage = std::make_unique<AIHostage>();
    auto suspect = std::make_unique<AISuspect>();
    auto officer = std::make_unique<AIOfficer>();
    ExpectUnbound(*hostage);
    ExpectUnbound(*suspect);
    ExpectUnbound(*officer);

    EXPECT_EQ(hostage->mBehaviour, AIHostage::kBehaviour_Wait);
    EXPECT_EQ(hostage->mPersistence, 4);
    EXPECT_FALSE(hostage->mDestination.IsValid());
    EXPECT_FALSE(hostage->mLookPoint.IsValid());
    EXPECT_EQ(hostage->mCaptor, nullptr);

    EXPECT_EQ(suspect->mBehaviour, AISuspect::kBehaviour_None);
    EXPECT_EQ(suspect->mHeldHostage, nullptr);
    EXPECT_FALSE(suspect->IsPoliceSide());
    for (const AIPoint* p : {&suspect->mDestination, &suspect->mThreatPoint, &suspect->mRememberedThreatPoint,
                             &suspect->mActionPoint, &suspect->mOrderedPoint, &suspect->mItemAction.mPoint})
        EXPECT_FALSE(p->IsValid());
    EXPECT_EQ(suspect->mItemAction.mKind, AIItemAction::kKind_None);
    EXPECT_EQ(suspect->mAction, AIArmedCharacter::kAction_None);
    EXPECT_STREQ(officer->mRadioName, "");
}

// What the base, the hostage and the armed classes answer before anything happens.
TEST(AIRecords, TheSharedOperationsAnswerByClass)
{
    auto hostage = std::make_unique<AIHostage>();
    auto suspect = std::make_unique<AISuspect>();
    auto officer = std::make_unique<AIOfficer>();
    AICharacter* records[] = {hostage.get(), suspect.get(), officer.get()};
    // Row i belongs to records[i], so the two lists must keep the same order: hostage, suspect,
    // officer.
    const struct {
        bool policeSide, readying, blocked, weapon, fleeing, waiting;
        int8_t element;
    } expected[] = {
        {false, true, false, false, false, true, -1},   // a hostage waits until bound
        {false, false, false, false, false, false, -1}, // no behaviour yet
        {true, false, false, false, false, false, -1},
    };
    for (int i = 0; i < 3; ++i) {
        // The calls go through the base reference, and only the table knows which class answers.
        // The hostage alone answers that it is readying a weapon and waiting; the officer alone is
        // on the police side.
        AICharacter& r = *records[i];
        EXPECT_EQ(r.IsPoliceSide(), expected[i].policeSide) << i;
        EXPECT_EQ(r.IsReadyingWeapon(), expected[i].readying) << i;
        EXPECT_EQ(r.IsLineOfFireBlocked(), expected[i].blocked) << i;
        EXPECT_EQ(r.HasWeapon(), expected[i].weapon) << i;
        EXPECT_EQ(r.IsFleeing(), expected[i].fleeing) << i;
        EXPECT_EQ(r.IsWaiting(), expected[i].waiting) << i;
        EXPECT_EQ(r.GetElement(), expected[i].element) << i;
        EXPECT_FALSE(r.Reserved()) << i;
        EXPECT_EQ(r.GetTarget(), nullptr) << i;
        EXPECT_FALSE(r.IsBusy()) << i;
    }

    // The look point is the hostage's own, the armed classes' item-action point.
    AIPoint p{10, 20, 30};
    hostage->SetLookPoint(p);
    suspect->SetLookPoint(p);
    EXPECT_EQ(hostage->GetLookPoint(), &hostage->mLookPoint);
    EXPECT_EQ(suspect->GetLookPoint(), &suspect->mItemAction.mPoint);
    // The pointer comparison above shows which member is returned, this one that SetLookPoint
    // wrote the point into it.
    EXPECT_TRUE(suspect->GetLookPoint()->IsSame(p));

    // Taking a captor also changes the behaviour, from waiting to moving to the captor, so this
    // must come after the loop that expects a waiting hostage.
    hostage->SetCaptor(suspect.get());
    EXPECT_TRUE(hostage->HasCaptor());
    EXPECT_EQ(hostage->GetCaptor(), suspect.get());
    EXPECT_EQ(hostage->mBehaviour, AIHostage::kBehaviour_MoveToCaptor);

    // IsBusy follows the kind of the item action: false with none in the loop above, true with a
    // burst, false again once ClearAction has run.
    suspect->mItemAction.mKind = AIItemAction::kKind_FireBurst;
    EXPECT_TRUE(suspect->IsBusy());
    suspect->ClearAction();
    EXPECT_FALSE(suspect->IsBusy());
    // The count starts at 0 in a new record, so two calls make exactly 2.
    suspect->CountShot();
    suspect->CountShot();
    EXPECT_EQ(suspect->mShotCount, 2);
}

TEST(AIRecords, TheLeanSideTakesTheSignOfASideWithinTwo)
{
    // Sides -2 and -1 give 1, side 0 gives 0, sides 1 and 2 give 2. Sides 3 and -3 are out of
    // range and leave the lean as it was; -3 giving 2 and not 1 shows that its sign is not used.
    const struct {
        int side;
        int32_t lean;
    } cases[] = {{-2, 1}, {-1, 1}, {0, 0}, {1, 2}, {2, 2}, {3, 2}, {-3, 2}};
    auto m = std::make_unique<AIMovement>();
    for (const auto& c : cases) {
        // One record serves all cases, so the side is put back first; the two out-of-range rows
        // expect this value to survive.
        m->mLeanSide = AIMovement::kLean_Right;
        m->SetLeanSide(c.side);
        EXPECT_EQ(m->mLeanSide, c.lean) << c.side;
    }
}

}  // namespace
