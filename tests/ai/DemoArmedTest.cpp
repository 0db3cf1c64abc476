// Armed records in the demo office with the director, real guns and the server's notice queue:
// guard0's burst at Petrov, shot by shot on the UZI's fire delay; an emptied UZI that sends
// guard0 to the back office's pistol; a breaching round that opens door1; and what must stay
// harmless: a target gone mid-burst, a fetched gun removed, shot counts of 0 and 255, no look point.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ai/AIArmedCharacter.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "characters/GunItem.h"
#include "characters/ShotRecorder.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "entities/Door.h"
#include "entities/GameEventSender.h"
#include "entities/Gun.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameAppFixture.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/Client.h"
#include "objects/NotifyProperty.h"
#include "objects/Server.h"

namespace {

// Works the records of guard0 and Petrov by hand in the launched office map. SetUp clears the
// director's mRunning, so a record moves on through the calls a test makes and through the timed
// notices that frames deliver. Frame advances the game by 20 ms and Think gives an item action the
// step it would get at the end of its owner's think. A burst runs on frames alone, while a weapon
// fetch and a lock shot need Think and Frame in turn. GuardReadyAtPetrov leaves guard0 one Attack
// away from its first shot, and the burst tests start from there.
constexpr uint32_t kFrameMs = 20;
constexpr float kFrameSeconds = 0.02f;

class DemoArmed : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        TickAfter(kFrameMs);
        ai = gAIEntity;
        ASSERT_NE(ai, nullptr);
        petrov = Armed("Petrov");
        guard = Armed("guard0");
        ASSERT_TRUE(petrov && guard);
        ai->mRunning = 0;
        // The tests drive Petrov and read the client's events themselves, so the HUD stands
        // aside once its start-up take-out is done.
        ASSERT_NE(app->mClient, nullptr);
        app->mClient->HideHud();
        // 60 frames of 20 ms give the take-out 1.2 seconds to finish.
        for (int i = 0; i < 60; ++i)
            Frame();
    }
    void TearDown() override
    {
        app->StopGame();
        GameAppFixture::TearDown();
    }
    // The cast is unchecked, so the name must belong to an armed record. A null from FindCharacter
    // passes through and is caught by the assertion in SetUp.
    AIArmedCharacter* Armed(const char* name)
    {
        return static_cast<AIArmedCharacter*>(ai->FindCharacter(FindEntity("Char", name)));
    }
    // Moves the Char and its record together, since the record keeps its own position and
    // navigation cell. The cell is looked up from mPosition, so it has to come last.
    void Place(AICharacter& c, const Vector3& at)
    {
        c.mChar->SetPosition(at);
        c.mPosition.FromWorld(at.x, at.y, at.z);
        c.mCell = ai->mMap.CellOfPoint(c.mPosition);
    }
    void Frame()
    {
        // Raised by hand before the tick, so that code comparing frame numbers sees a new frame at
        // each step.
        ++EngineGlobals::mFrameCounter;
        TickAfter(kFrameMs);
    }
    // Gives the take-out command and waits at most 150 frames, or 3 seconds, for the item. The
    // test comes before each frame, so an item already in hand returns true with no time passed.
    bool TakeOut(Char* c, const char* item)
    {
        c->ExecuteCommandString((std::string("transitem ") + item).c_str(), nullptr);
        const int index = c->mInventory.FindItemIndex(item);
        for (int i = 0; i < 150; ++i) {
            // The index alone does not do: the item must also have reached Ready before a test may
            // use it.
            if (c->mInventory.GetCurrentItem() == index && c->mInventory.GetState() == kItemState_Ready)
                return true;
            Frame();
        }
        return false;
    }
    // The owner's think end: its ordered flag cleared, then the item use's and action's step.
    void Think(AIArmedCharacter& c)
    {
        c.mOrdered = 0;
        c.UpdateItemAction(ai->mClock);
    }
    // guard0 in the hall with the UZI out, Petrov down the hall before him; guard0's weapon is
    // raised and may fire.
    GunItem* GuardReadyAtPetrov()
    {
        Place(*petrov, Vector3{500.0f, 36.0f, 160.0f});
        Place(*guard, Vector3{700.0f, 36.0f, 160.0f});
        EXPECT_TRUE(TakeOut(guard->mChar, "UZI"));
        guard->mChar->SetAimState(0, 1.0f);
        // Stress and marksmanship get fixed values, so that what the map gives guard0 has no
        // bearing on the shots.
        guard->mStress.mValue = 0;
        guard->mMarksmanship.mValue = 100;
        guard->mChar->AimAtPoint(petrov->mPosition.ToWorldPoint());
        EXPECT_FALSE(guard->Attack(petrov, petrov->mPosition, ai->mClock)) << "the first attack raises the weapon";
        // Waits for the game time to reach mCanShootTime, at most 200 frames or 4 seconds. Running
        // out of frames is not reported here; the caller's own Attack has to show it.
        for (int i = 0; i < 200 && GameApp::mGameTime < guard->mChar->mCanShootTime.Get(); ++i)
            Frame();
        guard->mChar->AimAtPoint(petrov->mPosition.ToWorldPoint());
        Frame();
        // Null when the item in hand is not a gun, which is why the callers assert on the result.
        return dynamic_cast<GunItem*>(guard->mChar->mInventory.GetCurrentItemPointer());
    }
    // The FiredShot events the client has seen since the last call.
    static int FiredShots()
    {
        // Drains the queue up to the 0 that marks its end and drops the other events. The low byte
        // of a code is the event id, so the higher bits are masked off before comparing. Calling
        // it and ignoring the result sets the count back to zero.
        int shots = 0;
        while (uint32_t code = PopClientGameEvent())
            shots += int(code & 0xFF) == GetGameEventId("FiredShot");
        return shots;
    }

    AI_Entity* ai = nullptr;
    AIArmedCharacter* petrov = nullptr;
    AIArmedCharacter* guard = nullptr;
    ShotRecorder recorder;
};

TEST_F(DemoArmed, Guard0sBurstAtPetrovFiresTheUzisShotCountOnItsFireDelay)
{
    GunItem* uzi = GuardReadyAtPetrov();
    ASSERT_NE(uzi, nullptr);
    ASSERT_STREQ(uzi->GetName(), "UZI");
    const int shots = uzi->GetShotCount();
    ASSERT_EQ(shots, 4);
    const int rounds = uzi->GetRoundsInGun();
    // Both records are emptied here, so that whatever came before the burst is not counted with
    // it.
    recorder.TakeNotices();
    FiredShots();

    ASSERT_TRUE(guard->Attack(petrov, petrov->mPosition, ai->mClock));
    EXPECT_TRUE(guard->IsBusy());
    // The first shot falls inside Attack itself, so its time is already in the gun. The loop then
    // has to find three more for a count of 4.
    std::vector<float> shotTimes{uzi->mLastShotTime};
    std::set<uint32_t> noticeIds{guard->mItemAction.mNoticeId};
    int fired = FiredShots();
    for (int i = 0; i < 100 && guard->IsBusy(); ++i) {
        Frame();
        fired += FiredShots();
        // A shot is recognised by the change of mLastShotTime, which holds as long as no two shots
        // fall in one frame.
        if (uzi->mLastShotTime != shotTimes.back())
            shotTimes.push_back(uzi->mLastShotTime);
        if (guard->mItemAction.mNoticeId)
            noticeIds.insert(guard->mItemAction.mNoticeId);
    }
    EXPECT_FALSE(guard->IsBusy()) << "the burst is over";
    EXPECT_EQ(guard->mItemAction.mKind, 0u);
    EXPECT_EQ(fired, shots);
    EXPECT_EQ(uzi->GetRoundsInGun(), rounds - shots);
    EXPECT_EQ(int(recorder.TakeNotices().size()), shots) << "one ray a shot, each flight told to the AI";
    ASSERT_EQ(int(shotTimes.size()), shots);
    for (size_t i = 1; i < shotTimes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(shotTimes[i] - shotTimes[i - 1], uzi->GetFireDelay() - 1e-4f);
        // Shots land on frames, so one may come up to a frame late: a delay of 0.09 s would be
        // seen as 0.10 s.
        EXPECT_LE(shotTimes[i] - shotTimes[i - 1], uzi->GetFireDelay() + kFrameSeconds + 1e-4f);
    }
    EXPECT_EQ(int(noticeIds.size()), shots) << "one timed notice a shot";
    // A notice already taken is not taken again.
    NotifyProperty replay(ai, guard->mChar);
    // The set is ordered, so rbegin gives the highest id the burst has used.
    replay.mSerial = *noticeIds.rbegin();
    EXPECT_FALSE(guard->OnNotice(&replay, ai->mClock));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(uzi->GetRoundsInGun(), rounds - shots) << "no shot after the burst";
}

TEST_F(DemoArmed, AnEmptyUziSendsGuard0ToThePistolWhichHeTakesUp)
{
    auto* pistol = static_cast<Gun*>(FindEntity("Gun", "pistol"));
    ASSERT_NE(pistol, nullptr);
    ASSERT_GT(pistol->mRounds1.Get(), 0);
    Place(*petrov, Vector3{120.0f, 36.0f, 120.0f});
    // Guard0 stands 30 units from the pistol, so the fetch is a short walk.
    Place(*guard, Vector3{pistol->mPos.Get().x - 30.0f, 36.0f, pistol->mPos.Get().z});
    ASSERT_TRUE(TakeOut(guard->mChar, "UZI"));
    auto* uzi = dynamic_cast<GunItem*>(guard->mChar->mInventory.GetCurrentItemPointer());
    ASSERT_NE(uzi, nullptr);
    uzi->SetAmmoPercent(0);
    EXPECT_FALSE(guard->CanFire());

    // Called directly, the upkeep finds the empty UZI and sets both the action and the item
    // action, with the pistol as target.
    guard->WeaponUpkeep(0);
    ASSERT_EQ(guard->mAction, uint32_t(AIArmedCharacter::kAction_FetchWeapon));
    EXPECT_EQ(guard->mItemAction.mKind, uint32_t(AIItemAction::kKind_FetchWeapon));
    EXPECT_EQ(guard->mItemAction.mTarget.ResolveServer(), pistol);
    // Think comes before Frame in each round, for at most 300 frames or 6 seconds.
    for (int i = 0; i < 300 && guard->mAction == AIArmedCharacter::kAction_FetchWeapon; ++i) {
        Think(*guard);
        Frame();
    }
    EXPECT_EQ(guard->mAction, 0u);
    // Taking the gun up hides the entity and does not delete it, so the pointer can still be read.
    EXPECT_EQ(pistol->mVisible.Get(), 0) << "taken up";
    const int index = guard->mChar->mInventory.FindItemIndex("1911");
    EXPECT_EQ(guard->mChar->mInventory.GetCurrentItem(), index);
    EXPECT_TRUE(guard->HasWeapon());
    EXPECT_TRUE(guard->CanFire());
}

TEST_F(DemoArmed, ABreachingRoundFromTheBenelliOpensDoor1)
{
    auto* door1 = static_cast<door*>(FindEntity("door", "door1"));
    ASSERT_NE(door1, nullptr);
    ASSERT_EQ(door1->mState.Get(), door::kDoorState_Closed);
    Char* c = petrov->mChar;
    // In the hall before door1, clear of its leaf.
    Place(*petrov, Vector3{584.0f, 36.0f, 150.0f});
    const int benelli = c->mInventory.FindItemIndex("Benelli");
    // ShootLock depends on the primary item: with the M4 set there, as in the next test, it
    // refuses.
    c->mPrimaryItem = uint8_t(benelli);
    auto* gun = dynamic_cast<GunItem*>(c->mInventory.GetItem(benelli));
    ASSERT_NE(gun, nullptr);
    gun->SetAmmoPercent(100);
    ASSERT_TRUE(TakeOut(c, "Benelli"));
    ASSERT_EQ(petrov->LoadedAmmoType(benelli), 5) << "buckshot first";

    ASSERT_EQ(door1->mState.Get(), door::kDoorState_Closed);
    ASSERT_TRUE(petrov->ShootLock(door1, 1));
    EXPECT_EQ(petrov->mAction, uint32_t(AIArmedCharacter::kAction_ShootLock));
    for (int i = 0; i < 300 && door1->mState.Get() == door::kDoorState_Closed; ++i) {
        Think(*petrov);
        Frame();
    }
    EXPECT_NE(door1->mState.Get(), door::kDoorState_Closed) << "the lock is shot open";
    // The door opens during a frame, so the record needs one more think to notice it, end the
    // action and change the ammunition back.
    Think(*petrov);
    EXPECT_EQ(petrov->mItemAction.mKind, 0u);
    EXPECT_EQ(petrov->mAction, 0u);
    EXPECT_EQ(petrov->LoadedAmmoType(benelli), 5) << "the buckshot is back in at once";
}

TEST_F(DemoArmed, WithoutBreachingRoundsTheLockIsNotShot)
{
    auto* door1 = static_cast<door*>(FindEntity("door", "door1"));
    ASSERT_NE(door1, nullptr);
    Char* c = petrov->mChar;
    c->mPrimaryItem = uint8_t(c->mInventory.FindItemIndex("M4"));
    EXPECT_FALSE(petrov->ShootLock(door1, 1));
    EXPECT_EQ(petrov->mAction, 0u);
    // A null door is refused with false, like a missing round.
    EXPECT_FALSE(petrov->ShootLock(nullptr, 1));
}

TEST_F(DemoArmed, ATargetGoneMidBurstAndAFetchedGunRemovedEndCleanly)
{
    GunItem* uzi = GuardReadyAtPetrov();
    ASSERT_NE(uzi, nullptr);
    ASSERT_TRUE(guard->Attack(petrov, petrov->mPosition, ai->mClock));
    // The record is released while shots are still due, so the remaining notices find a target
    // that is gone.
    ai->ReleaseCharacter(petrov->mChar);
    for (int i = 0; i < 100 && guard->IsBusy(); ++i)
        Frame();
    EXPECT_FALSE(guard->IsBusy());
    EXPECT_FALSE(guard->Attack(petrov, guard->mPosition, ai->mClock)) << "a released record is no target";
    EXPECT_EQ(guard->mTarget, nullptr);

    auto* pistol = static_cast<Gun*>(FindEntity("Gun", "pistol"));
    ASSERT_NE(pistol, nullptr);
    AIPoint at;
    at.FromWorld(pistol->mPos.Get().x, pistol->mPos.Get().y, pistol->mPos.Get().z);
    EntityHandle handle;
    // The fetch holds a handle and not a pointer, so the deleted pistol can be found missing at
    // the next think.
    handle.SetFromRecord(pistol);
    Place(*guard, Vector3{pistol->mPos.Get().x - 20.0f, 36.0f, pistol->mPos.Get().z});
    guard->ClearAction();
    guard->FetchWeapon(at, handle);
    pistol->ExecuteCommandString("delete", nullptr);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_EQ(FindEntity("Gun", "pistol"), nullptr);
    Think(*guard);
    EXPECT_EQ(guard->mAction, 0u) << "nothing left to fetch";
    EXPECT_EQ(guard->mItemAction.mKind, 0u);
}

TEST_F(DemoArmed, BurstsOfNoShotAndOfTheMostShotsRunWithinTheirCounts)
{
    GunItem* uzi = GuardReadyAtPetrov();
    ASSERT_NE(uzi, nullptr);
    GunEntry* row = GetGunData("UZI");
    ASSERT_NE(row, nullptr);
    // The row belongs to the shared weapon table, so the old count is kept and written back at the
    // end.
    const auto saved = row->lastValue;
    // An untrained shooter fires whatever is left in the gun.
    guard->mSteadiness.mValue = 0;
    struct Case {
        int count;
        int firstShotsLeft;
    };
    // After the first shot mShotsLeft is the count less one: 255 gives 254, and 0 gives -1, which
    // must not wrap round to a large number.
    for (const Case& k : {Case{0, -1}, Case{255, 254}}) {
        SCOPED_TRACE(k.count);
        row->lastValue = k.count;
        guard->ClearAction();
        ASSERT_TRUE(guard->Attack(petrov, petrov->mPosition, ai->mClock));
        EXPECT_EQ(guard->mItemAction.mShotsLeft, k.firstShotsLeft);
        for (int i = 0; i < 10; ++i)
            Frame();
        // After 200 ms the long burst is still running, while the count of 0 has ended.
        EXPECT_EQ(guard->IsBusy(), k.count > 1);
        guard->ClearAction();
        EXPECT_FALSE(guard->IsBusy());
        // Ten more frames let a notice still queued from the cleared burst arrive with nothing to
        // act on.
        for (int i = 0; i < 10; ++i)
            Frame();
    }
    row->lastValue = saved;
}

TEST_F(DemoArmed, WithoutALookPointNothingIsAimedAtAndNoLineIsDrawn)
{
    GEngine* engine = EngineGlobals::mApplication;
    ASSERT_NE(engine, nullptr);
    guard->SetLookPoint(AIPoint{});
    // The target is cleared too, so that Aim has neither a character nor a point to turn to.
    guard->mTarget = nullptr;
    EXPECT_FALSE(guard->Aim(0));
    EXPECT_FALSE(guard->Aim(1));
    Vector3 from;
    Vector3 to{1.0f, 2.0f, 3.0f};
    guard->GetShotLine(&from, &to);
    // With no point to aim at, the line's ends must still be finite and not NaN from a direction
    // of zero length.
    EXPECT_TRUE(std::isfinite(from.x) && std::isfinite(to.x));
    // Emptying the lines first makes the count after ShowShots its own.
    engine->SetDebugLines(nullptr, 0, 0);
    guard->ShowShots(0);
    EXPECT_EQ(engine->mDebugLineCount, 0) << "no line toward no point";

    EXPECT_FALSE(guard->AttackPoint(AIPoint{}, ai->mClock));
    EXPECT_EQ(guard->mItemAction.mKind, 0u);

    // With a look point the shot line and the facing line; an officer of the players draws none.
    Place(*guard, Vector3{700.0f, 36.0f, 160.0f});
    guard->SetLookPoint(AIPoint{guard->mPosition.x - 100, guard->mPosition.y, guard->mPosition.z});
    guard->ShowShots(0);
    EXPECT_EQ(engine->mDebugLineCount, 4);
    engine->SetDebugLines(nullptr, 0, 0);
    petrov->SetLookPoint(guard->mPosition);
    petrov->ShowShots(0);
    EXPECT_EQ(engine->mDebugLineCount, 0);
}

}  // namespace
