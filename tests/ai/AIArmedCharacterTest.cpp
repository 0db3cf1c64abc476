// The armed records of the demo office with the director running and the real guns: throw
// strengths, the tense room's refusal, the item use while the old item is put away, the aim's
// tolerances, the raise factor, the fire and reload rules, the weapon choice and the officer who
// holds fire at a complying target.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIArmedCharacter.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "characters/GunItem.h"
#include "characters/MagazineGun.h"
#include "entities/CellEntity.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameAppFixture.h"
#include "game/GameServices.h"
#include "objects/Client.h"

namespace {

// At 20 ms a frame, 50 frames make one second of game time; the frame counts in the tests below
// rest on this.
constexpr uint32_t kFrameMs = 20;
// The hall, clear for a long way east.
const Vector3 kHallWest{420.0f, 36.0f, 160.0f};

// Launches the demo office for each test and hands out the AI entity, the officer Petrov and the
// suspect guard0. The tests change the records directly and call the AI methods themselves,
// running frames only where the game has to move on.
class AIArmedTest : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        TickAfter(kFrameMs);
        // The tests drive Petrov and read the client's events themselves, so the HUD stands
        // aside once its start-up take-out is done.
        ASSERT_NE(app->mClient, nullptr);
        app->mClient->HideHud();
        // 60 frames are 1.2 seconds, the time given to the start-up take-out before a test asks
        // for items of its own.
        Frames(60);
        ai = gAIEntity;
        ASSERT_NE(ai, nullptr);
        // Copied once the map is running, so TearDown puts back the values that were in force when
        // the test began.
        mSavedParams = gAIParams;
        petrov = Armed("Petrov");
        guard = Armed("guard0");
        ASSERT_TRUE(petrov && guard);
        ASSERT_EQ(petrov, &ai->mOfficers[0]);
    }
    void TearDown() override
    {
        gAIParams = mSavedParams;
        app->StopGame();
        GameAppFixture::TearDown();
    }
    AIArmedCharacter* Armed(const char* name)
    {
        // The cast is unchecked, so the name must belong to an armed record. A null from
        // FindCharacter stays null, which SetUp asserts against.
        return static_cast<AIArmedCharacter*>(ai->FindCharacter(FindEntity("Char", name)));
    }
    // The Char and its record stand at the world point.
    void Place(AICharacter& c, const Vector3& at)
    {
        // The record holds its own point and cell beside the Char's position. All three are set
        // together, since moving the Char alone would leave the other two at the old place until
        // something refreshed them.
        c.mChar->SetPosition(at);
        c.mPosition.FromWorld(at.x, at.y, at.z);
        c.mCell = ai->mMap.CellOfPoint(c.mPosition);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            TickAfter(kFrameMs);
    }
    // Frames until the item is out and ready in the hand (three seconds at most).
    bool TakeOut(Char* c, const char* item)
    {
        c->ExecuteCommandString((std::string("transitem ") + item).c_str(), nullptr);
        const int index = c->mInventory.FindItemIndex(item);
        for (int i = 0; i < 150; ++i) {
            // Ready alone could still describe the old item before the change begins, so the index
            // has to match as well.
            if (c->mInventory.GetCurrentItem() == index && c->mInventory.GetState() == kItemState_Ready)
                return true;
            TickAfter(kFrameMs);
        }
        return false;
    }
    static MagazineGun* Magazines(Char* c, const char* name)
    {
        // Null when the item is not a magazine gun, so callers check the result before using it.
        return dynamic_cast<MagazineGun*>(c->mInventory.FindItemByName(name));
    }

    AI_Entity* ai = nullptr;
    AIArmedCharacter* petrov = nullptr;
    AIArmedCharacter* guard = nullptr;
    AIParameters mSavedParams;
};

TEST_F(AIArmedTest, ThrowStrengthsByDistanceStrongFlagAndHeight)
{
    struct Case {
        const char* name;
        AIPoint offset;
        int strong;
        int strength;
    };
    // Height changes the strength of a throw by units of height, not by a share of the throw. The
    // 40-unit distance gives 27; 40 down takes off 20, leaving 7, and 40 up adds a quarter of the
    // 40, which is 10, making 37.
    const Case cases[] = {
        {"60 away on the level", {60, 0, 0}, 0, 35},
        {"60 away, strong", {60, 0, 0}, 1, 50},
        {"40 straight down: 27, less 20 for the height", {0, -40, 0}, 0, 7},
        {"40 straight up: 27, plus a quarter", {0, 40, 0}, 0, 37},
        {"200 away is capped", {200, 0, 0}, 0, 90},
        {"no point: the short throw", {kAINoCoord, kAINoCoord, kAINoCoord}, 0, 12},
    };
    const Vector3 from{300.0f, 36.0f, 160.0f};
    AIPoint p;
    p.FromWorld(from.x, from.y, from.z);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The x coordinate alone marks the case without a point. It gets a default AIPoint,
        // because adding the marker to p would produce an ordinary looking coordinate instead.
        petrov->mItemAction.mPoint =
            c.offset.x == kAINoCoord ? AIPoint{} : AIPoint{p.x + c.offset.x, p.y + c.offset.y, p.z + c.offset.z};
        EXPECT_EQ(petrov->ComputeThrowStrength(from, c.strong), c.strength);
    }
}

TEST_F(AIArmedTest, ATenseRoomRefusesTheUnsteadyOnlyWhenTheItemIsUsedNow)
{
    Place(*petrov, kHallWest);
    cell* room = AsCell(PointInCell(kHallWest));
    ASSERT_NE(room, nullptr);
    // The item rules tested here apply in a room with this atmosphere; it is set back to 0 at the
    // end to show the difference.
    room->mAtmosphere = 1;
    const AIPoint at = petrov->mPosition;
    struct Case {
        const char* name;
        int16_t stress, boldness, steadiness;
        bool allowed;
    };
    // The first row sits exactly on the limits: 60 / 2 + 90 is 120 and steadiness is 10. Each
    // later row breaks one rule: 58 / 2 + 90 is 119; 200 / 2 + 69 is 169, but boldness 69 is under
    // 70; steadiness 11 is one too many.
    const Case cases[] = {
        {"steady and bold", 60, 90, 10, true},
        {"stress / 2 + boldness below 120", 58, 90, 10, false},
        {"boldness below 70", 200, 69, 0, false},
        {"steadiness above 10", 60, 90, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        petrov->mStress.mValue = c.stress;
        petrov->mBoldness.mValue = c.boldness;
        petrov->mSteadiness.mValue = c.steadiness;
        EXPECT_EQ(petrov->MayUseItemsAt(kHallWest), c.allowed);
        // Cleared before each throw so that mAction shows the result of this call and not that of
        // the one before.
        petrov->ClearAction();
        EXPECT_EQ(petrov->ThrowFlashbang(at, 1, 0), c.allowed);
        EXPECT_EQ(petrov->mAction, c.allowed ? uint32_t(AIArmedCharacter::kAction_Flashbang) : 0u);
        petrov->ClearAction();
        // The same values that refuse a throw with use now set to 1 are accepted with 0, since the
        // flash-bang then only comes to the hand.
        EXPECT_TRUE(petrov->ThrowFlashbang(at, 0, 0)) << "only taken out and held";
        EXPECT_EQ(petrov->mItemAction.mKind, uint32_t(AIItemAction::kKind_Flashbang));
        EXPECT_EQ(petrov->mUseNow, 0);
    }
    room->mAtmosphere = 0;
    // The values of the last, refused row are still set, so passing here shows that the room alone
    // caused the refusal.
    EXPECT_TRUE(petrov->MayUseItemsAt(kHallWest));
}

TEST_F(AIArmedTest, AFlashbangHeldUntilUseNowThenThrownOnce)
{
    Place(*petrov, kHallWest);
    Char* c = petrov->mChar;
    AIPoint target = petrov->mPosition;
    target.x += 60;
    ASSERT_TRUE(petrov->ThrowFlashbang(target, 0, 0));
    const int flashbang = c->mInventory.FindItemIndex("Flashbang");
    const int count = c->GetItemCount(flashbang);
    // Drives the item action by hand until the flash-bang is ready, for 100 frames or two seconds
    // at most, so a failure ends in the assertion below and not in an endless loop.
    for (int i = 0; i < 100 && !(c->mInventory.GetCurrentItem() == flashbang &&
                                 c->mInventory.GetState() == kItemState_Ready);
         ++i) {
        // Each pass starts with no order given, whatever the pass before it left in the flag.
        petrov->mOrdered = 0;
        petrov->UpdateItemAction(ai->mClock);
        Frames(1);
    }
    ASSERT_EQ(c->mInventory.GetCurrentItem(), flashbang);
    // Ten more passes with the item ready in the hand: if use now were ignored, the throw would be
    // posted here and the count would drop.
    for (int i = 0; i < 10; ++i) {
        petrov->mOrdered = 0;
        petrov->UpdateItemAction(ai->mClock);
        Frames(1);
    }
    EXPECT_EQ(petrov->mItemAction.mPosted, 0) << "held while use now is 0";
    EXPECT_EQ(c->GetItemCount(flashbang), count);

    // The same target with use now set to 1 releases the held flash-bang. The loop ends when the
    // action clears itself, and the count taken before the hold then shows exactly one gone.
    ASSERT_TRUE(petrov->ThrowFlashbang(target, 1, 0));
    for (int i = 0; i < 150 && petrov->mAction != AIArmedCharacter::kAction_None; ++i) {
        petrov->mOrdered = 0;
        petrov->UpdateItemAction(ai->mClock);
        Frames(1);
    }
    EXPECT_EQ(petrov->mAction, 0u) << "the use is over";
    EXPECT_EQ(c->GetItemCount(flashbang), count - 1) << "one thrown";
    EXPECT_NE(FindEntity("flashbang", nullptr), nullptr);
}

TEST_F(AIArmedTest, WhileTheOldItemIsPutAwayTheNextItemCountsAsInHand)
{
    Char* c = petrov->mChar;
    ASSERT_TRUE(TakeOut(c, "M4"));
    c->ExecuteCommandString("transitem Flashbang", nullptr);
    // One frame is enough to start the change but not to finish it: the M4 is still being put away
    // while the selected index already names the flash-bang.
    Frames(1);
    ASSERT_EQ(c->mInventory.GetState(), kItemState_PuttingAway);
    const int flashbang = c->mInventory.FindItemIndex("Flashbang");
    ASSERT_EQ(c->GetSelectedItemIndex(), flashbang);
    petrov->mItemAction.mKind = AIItemAction::kKind_Flashbang;
    // The -1 is a marker. It would be overwritten if UseItem asked for the flash-bang again, so
    // finding it unchanged proves the early return.
    petrov->mItemAction.mStrength = -1;
    petrov->mItemAction.mPosted = 0;
    AIPoint target = petrov->mPosition;
    target.x += 60;
    petrov->UseItem(c, target, nullptr, "flashbang", 1, AIItemAction::kKind_Flashbang, 0);
    EXPECT_EQ(petrov->mItemAction.mStrength, -1) << "the flash-bang is the item in hand: nothing asked again";
    EXPECT_EQ(c->mInventory.GetState(), kItemState_PuttingAway);

    // With the use already posted, the same call ends the item action instead of waiting, even
    // though the old item is still being put away.
    petrov->mItemAction.mPosted = 1;
    petrov->UseItem(c, target, nullptr, "flashbang", 1, AIItemAction::kKind_Flashbang, 0);
    EXPECT_EQ(petrov->mItemAction.mKind, 0u) << "a posted use of the item in hand is over";
}

TEST_F(AIArmedTest, AimPassesWithinTheToleranceOfStressSkillAndDistance)
{
    Place(*petrov, kHallWest);
    // Out of the line down the hall.
    Place(*guard, Vector3{200.0f, 36.0f, 300.0f});
    Char* c = petrov->mChar;
    c->mAimPitch = 0.0f;
    AIPoint eye;
    // The look points below take the height of this eye point, and the aim pitch is 0, so the
    // heading is the only error left to measure.
    AI_Entity::BuildTargetPoint(petrov->mPosition, petrov->mCell, petrov->Crouched(), &eye);
    struct Case {
        const char* name;
        int dx;
        int16_t stress, skill;
        double error;
        int blind;
        bool aims;
    };
    // In the far rows the heading error is multiplied by k 3.0 before it is compared. 0.17 gives
    // 0.51, under 0.55; 0.20 gives 0.60, over 0.55 but under the 0.7 for blind fire; 0.25 gives
    // 0.75, over both.
    const Case cases[] = {
        {"near, calm and skilled: below 0.5", 30, 0, 100, 0.45, 0, true},
        {"near, calm and skilled: 0.55 is too far off", 30, 0, 100, 0.55, 0, false},
        {"far, stressed and unskilled: k 3.0, tolerance 0.55", 1600, 100, 0, 0.17, 0, true},
        {"far, stressed and unskilled: 0.20 misses", 1600, 100, 0, 0.20, 0, false},
        {"far: 0.20 passes blind (0.7)", 1600, 100, 0, 0.20, 1, true},
        {"far: 0.25 misses even blind", 1600, 100, 0, 0.25, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        petrov->mStress.mValue = k.stress;
        petrov->mMarksmanship.mValue = k.skill;
        // Without a target the aim is judged against the look point that is set next.
        petrov->mTarget = nullptr;
        // The look point at eye height along +x, the aim turned away from it by the error.
        petrov->SetLookPoint(AIPoint{eye.x + k.dx, eye.y, eye.z});
        // atan2(1, 0) is a quarter turn, the heading of +x, because headings are counted from +z.
        // The error is added on top of it.
        c->mAimHeading = float(std::atan2(1.0, 0.0) + k.error);
        EXPECT_EQ(petrov->Aim(k.blind), k.aims);
        // Stays 0 in each row because the guard was moved out of the line; a failed aim here comes
        // from the angle, not from someone standing in the way.
        EXPECT_EQ(petrov->mBlocked, 0);
    }
}

TEST_F(AIArmedTest, RaisingTheWeaponStretchesTheSuspectsFireDelayByDistance)
{
    Place(*petrov, kHallWest);
    ASSERT_TRUE(TakeOut(guard->mChar, "UZI"));
    const float range = float(gAIParams.mSuspectReactionRange_Short) * 1.5f;
    const float med = float(gAIParams.mSuspectReactionRange_Med) * 1.5f;
    struct Case {
        const char* name;
        float dx;
        float factor;
    };
    // The offsets are added to a world x coordinate. Staying 30 inside a limit or 60 beyond it
    // keeps each row clear of the border, so rounding cannot move it into the next factor.
    const Case cases[] = {
        {"within the short range", range - 30.0f, 1.0f},
        {"within the medium range", med - 30.0f, 2.0f},
        {"beyond the medium range", med + 60.0f, 3.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The weapon is lowered again for each row. The delay comes from raising it, so a weapon
        // left raised by the row before would not show the new factor.
        guard->mChar->SetAimState(0, 1.0f);
        guard->ClearAction();
        Place(*guard, Vector3{kHallWest.x + k.dx, 36.0f, 160.0f});
        // The first call only raises the weapon and reports a refusal; the shot has to wait until
        // mCanShootTime, which is now plus the delay times the factor.
        EXPECT_FALSE(guard->Attack(petrov, petrov->mPosition, ai->mClock));
        EXPECT_EQ(guard->mChar->mAimType.Get(), 1);
        EXPECT_EQ(guard->mAimPenalty, 1);
        EXPECT_EQ(guard->mAttackRefused, 1);
        EXPECT_FLOAT_EQ(guard->mChar->mCanShootTime.Get(), GameApp::mGameTime + Char::SuspectFireDelay * k.factor);
    }
}

TEST_F(AIArmedTest, FireAndReloadRulesByRoundsAndTraining)
{
    Char* c = petrov->mChar;
    ASSERT_TRUE(TakeOut(c, "M4"));
    MagazineGun* m4 = Magazines(c, "M4");
    ASSERT_NE(m4, nullptr);
    ASSERT_EQ(m4->GetShotCount(), 3);
    // Training is read from the steadiness value: this number counts as trained, and one less
    // counts as untrained.
    const int16_t trained = gAIParams.mMinReloadExperience;
    struct Case {
        const char* name;
        int rounds;
        int16_t steadiness;
        bool canFire;
        bool needsReload;
    };
    // Firing and reloading are judged separately. With 2 rounds a trained officer will not start a
    // 3-shot burst, while an untrained one fires what is there. With 9 of 30 firing is allowed but
    // a reload is due, being under a third; 10 is exactly a third and needs none.
    const Case cases[] = {
        {"2 of a 3-shot burst, trained", 2, trained, false, true},
        {"2 of a 3-shot burst, untrained", 2, int16_t(trained - 1), true, true},
        {"none", 0, 0, false, true},
        {"9 of 30", 9, trained, true, true},
        {"10 of 30 is a third", 10, trained, true, false},
        {"30", 30, trained, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        m4->DistributeRounds(k.rounds, 0);
        petrov->mSteadiness.mValue = k.steadiness;
        // Confirms that the rounds landed in the gun itself, since the two rules below depend on
        // that number.
        EXPECT_EQ(m4->GetRoundsInGun(), k.rounds);
        EXPECT_EQ(petrov->CanFire(), k.canFire);
        EXPECT_EQ(petrov->NeedsReload(), k.needsReload);
    }
    EXPECT_EQ(petrov->LoadedAmmoType(c->mInventory.FindItemIndex("M4")), 4) << "223";
    EXPECT_EQ(petrov->LoadedAmmoType(c->mInventory.FindItemIndex("Flashbang")), -1);
    // None is asked for by name like any other item, and leaves the officer without a gun.
    ASSERT_TRUE(TakeOut(c, "None"));
    EXPECT_FALSE(petrov->CanFire());
    EXPECT_TRUE(petrov->NeedsReload()) << "no gun in hand";
}

TEST_F(AIArmedTest, AnEmptyPrimaryWithoutSpareRoundsGivesWayToTheLoadedSecondary)
{
    Char* c = petrov->mChar;
    const int primary = c->mPrimaryItem.Get();
    const int secondary = c->mSecondaryItem.Get();
    ASSERT_NE(primary, 0);
    ASSERT_EQ(secondary, c->mInventory.FindItemIndex("1911"));
    ASSERT_TRUE(TakeOut(c, c->mInventory.GetItem(primary)->GetName()));
    auto* gun = dynamic_cast<GunItem*>(c->mInventory.GetItem(primary));
    ASSERT_NE(gun, nullptr);
    // Empties the spare rounds as well as the gun, which the two zeros below confirm; with spares
    // left this would be a case for reloading.
    gun->SetAmmoPercent(0);
    // Started at -1, a value that is not expected back, so a call that wrote nothing could not
    // pass the checks.
    int loaded = -1, spare = -1;
    petrov->GetAmmoState(primary, &loaded, &spare);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(spare, 0);
    petrov->GetAmmoState(secondary, &loaded, &spare);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(spare, 1);

    EXPECT_TRUE(petrov->ChooseWeapon(0));
    // The selected index changes at once, but the current item follows only when the change of
    // hands is done, hence the 100 frames before the second check.
    EXPECT_EQ(c->GetSelectedItemIndex(), secondary) << "the 1911 is coming";
    Frames(100);
    EXPECT_EQ(c->mInventory.GetCurrentItem(), secondary);
    EXPECT_TRUE(petrov->CanFire());
}

TEST_F(AIArmedTest, ATeamOfficerStopsFiringWhenItsTargetComplies)
{
    AIArmedCharacter& sato = ai->mOfficers[8];
    ASSERT_TRUE(sato.mActive);
    ASSERT_TRUE(TakeOut(sato.mChar, "M4"));
    sato.mTarget = guard;
    sato.mItemAction.mKind = AIItemAction::kKind_FireBurst;
    sato.mItemAction.mShotsLeft = 2;
    // Set on the Char, not on the guard's AI record, so FireBurst has to look at the target's Char
    // to see that it complies.
    guard->mChar->mState = AICharacter::kPosture_Complying;
    const int rounds = dynamic_cast<GunItem*>(sato.mChar->mInventory.GetCurrentItemPointer())->GetRoundsInGun();
    sato.FireBurst();
    EXPECT_EQ(sato.mItemAction.mKind, 0u) << "the item use is cleared";
    EXPECT_EQ(sato.mItemAction.mShotsLeft, 0);
    // Two frames give a trigger pull time to show; the unchanged round count proves that no shot
    // left the gun.
    Frames(2);
    EXPECT_EQ(dynamic_cast<GunItem*>(sato.mChar->mInventory.GetCurrentItemPointer())->GetRoundsInGun(), rounds);

    // Without a target an officer holds fire until the players' friendly fire angers it.
    sato.mTarget = nullptr;
    sato.SetLookPoint(guard->mPosition);
    sato.FireBurst();
    EXPECT_EQ(sato.mItemAction.mKind, 0u);
    // The look point and the missing target are the same as in the refused call; these two values
    // alone turn the refusal into a burst.
    ai->mFriendlyFireCount = 3;
    ai->mLeadership = 50;
    sato.SetLookPoint(guard->mPosition);
    sato.FireBurst();
    EXPECT_EQ(sato.mItemAction.mKind, uint32_t(AIItemAction::kKind_FireBurst));
}

TEST_F(AIArmedTest, AWatchedPointIsKeptWithinTwelveUnitsAndEveryMoveWaitsForTheEquipment)
{
    Place(*petrov, kHallWest);
    const AIPoint p{petrov->mPosition.x + 60, petrov->mPosition.y, petrov->mPosition.z};
    struct Case {
        const char* name;
        int dx;
        int orderedX;
    };
    // The rows run in order on one record, and the distance counts from the point last planned,
    // not from the last call. That is why 13 plans again although it is only 1 unit past the row
    // before, and why 10 and 12 leave the ordered point at p.
    const Case cases[] = {
        {"a first watch plans", 0, 0},
        {"10 units on keeps the action", 10, 0},
        {"12 units on keeps it still", 12, 0},
        {"13 units on plans again", 13, 13},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const AIPoint at{p.x + k.dx, p.y, p.z};
        EXPECT_TRUE(petrov->WatchPoint(at, ai->mClock, 1));
        EXPECT_EQ(petrov->mAction, uint32_t(AIArmedCharacter::kAction_Watch));
        EXPECT_EQ(petrov->mOrderedPoint.x, p.x + k.orderedX);
        EXPECT_EQ(petrov->mChar->mAimType.Get(), 1) << "ready: raised";
        EXPECT_EQ(petrov->mOrdered, 1);
    }
    EXPECT_FALSE(petrov->WatchPoint(AIPoint{}, ai->mClock, 0));
    EXPECT_EQ(petrov->mChar->mAimType.Get(), 0) << "lowered before the point is refused";

    // A cover threat within CharacterClearance of the last one keeps the running cover.
    petrov->mOrderedPoint = p;
    // A running cover is planted by hand, so the call below has a last threat point to compare
    // with.
    petrov->mAction = AIArmedCharacter::kAction_TakeCover;
    // Exactly the clearance away, the largest distance along x that still keeps the cover.
    const AIPoint close{p.x + int(gAIParams.mCharacterClearance), p.y, p.z};
    EXPECT_TRUE(petrov->TakeCover(close, ai->mClock, 0));
    EXPECT_EQ(petrov->mOrderedPoint.x, p.x);

    // While one of these three actions is under way, the moves and the attack are refused and the
    // action itself must survive. Engage returns nothing to check, so its flag shows that it got
    // as far as setting it.
    for (uint32_t action : {uint32_t(AIArmedCharacter::kAction_FetchWeapon), uint32_t(AIArmedCharacter::kAction_Semtex),
                            uint32_t(AIArmedCharacter::kAction_Handcuffs)}) {
        SCOPED_TRACE(action);
        petrov->mAction = action;
        petrov->mEngageFlag = 0;
        petrov->mOrdered = 0;
        petrov->Engage(guard, guard->mPosition, ai->mClock, 1, 1);
        EXPECT_EQ(petrov->mEngageFlag, 1) << "the engage flag is set first";
        EXPECT_FALSE(petrov->Advance(p, ai->mClock, nullptr, 0, 1));
        EXPECT_FALSE(petrov->TakeCover(p, ai->mClock, 1));
        EXPECT_FALSE(petrov->WatchPoint(p, ai->mClock, 1));
        EXPECT_FALSE(petrov->Attack(guard, guard->mPosition, ai->mClock));
        EXPECT_EQ(petrov->mAttackRefused, 1);
        EXPECT_EQ(petrov->mAction, action);
        // Still 0 after all five calls: a refused move must not count as an order given.
        EXPECT_EQ(petrov->mOrdered, 0);
    }
}

}  // namespace
