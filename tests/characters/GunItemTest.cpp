// The guns in the demo office: the magazine and shell loading rules, the trigger and its fire
// delay, the dry-fire latch, the gunshot report, lowering in front of an obstacle, the world copies
// and the pick-up, and on the client the flash, light and kick of a shot. Officers carry the
// demo's M4 (223, 4 x 30), MP5 (9mmFMJ 4 x 30, 9mmHP 2 x 30), MP5S, Benelli (buckshot 7 of 28,
// breaching 7 of 14) and 1911 (45FMJ, 3 x 7); suspects the Glock_Hip and the UZI.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/GunClasses.h"
#include "characters/ItemFixture.h"
#include "characters/ShotRecorder.h"
#include "engine/MathUtils.h"
#include "entities/CellEntity.h"
#include "entities/GameEventSender.h"
#include "entities/Gun.h"
#include "game/tables/GameEvents.h"
#include "objects/Server.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/LightProperty.h"
#include "objects/PluginRegistry.h"

namespace {

// The lobby, clear of walls for 160 units ahead (+z).
constexpr const char* kLobby = "200 0 160";

// Helpers shared by the tests. They pair the server's item with the client's copy of it and turn
// the two event queues into plain numbers and counts, so that a test can compare them directly.
class GunItemTest : public ItemTest {
protected:
    // The dynamic_cast gives null when the item is not of the class asked for, so a test checks
    // the pointer before it relies on a magazine or shell method.
    template <class T = GunItem>
    T* Item(Char* c, const char* name)
    {
        return dynamic_cast<T*>(c->mInventory.FindItemByName(name));
    }
    // Looks in the inventory of the client's copy of the character, so the result is a different
    // object from the one Item returns. Null when the client has no copy of the character. Callers
    // run a Tick after TakeOut before asking for it.
    template <class T = GunItem>
    T* ClientItem(Char* c, const char* name)
    {
        auto* copy = AsChar(ClientCopyOf(c));
        return copy ? dynamic_cast<T*>(copy->mInventory.FindItemByName(name)) : nullptr;
    }
    // The kind is an index: 0 is primary, 1 is secondary. This is not the coding of mAmmoInUse and
    // mReloadAmmo, where 1 is primary and other values such as 0, 2 or 7 mean the secondary.
    // Mixing the two up selects the wrong magazines.
    static std::vector<int> Mags(MagazineGun* gun, int kind)
    {
        std::vector<int> rounds;
        for (int i = 0; i < gun->GetMagazineCount(kind); ++i)
            rounds.push_back(gun->GetMagazineRounds(kind, i));
        return rounds;
    }
    // The event numbers the server queued since the last call.
    std::vector<int> TakeEvents()
    {
        std::vector<int> events;
        GameEventSender* sender = app->mServer->GetGameEventSender();
        // The event number is the low byte of the queued code, so the mask drops whatever else the
        // code carries. The queue is read before EndFrame closes it.
        for (int i = 0; i < sender->GetNumQueued(); ++i)
            events.push_back(sender->GetEvent(i) & 0xFF);
        sender->EndFrame();
        return events;
    }
    // Pulls the trigger once a tick for the ticks; the FiredShot events the client saw.
    int HoldTrigger(Char* c, int ticks)
    {
        // Drains what earlier ticks left for the client, so that only shots from this call are
        // counted. A code of 0 means the queue is empty, here and in the loop below.
        while (PopClientGameEvent()) {
        }
        int shots = 0;
        for (int i = 0; i < ticks; ++i) {
            // The command is given again before every tick, so the gun is asked to fire each time
            // and its own delay decides which requests become shots. The comparison below adds 1
            // or 0 per event, and a dry click adds nothing.
            Command(c, "useitem 0");
            Tick();
            while (uint32_t code = PopClientGameEvent())
                shots += int(code & 0xFF) == GetGameEventId("FiredShot");
        }
        return shots;
    }
};

// Follows one M4 through a chain of reloads. Each step starts from the magazines the step before
// left behind, so changing a count early on shifts every later expectation.
TEST_F(GunItemTest, MagazinesFillInOrderAndAReloadTakesTheFullestKeepingTheOld)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    auto* m4 = Item<MagazineGun>(c, "M4");
    ASSERT_NE(m4, nullptr);
    EXPECT_EQ(Mags(m4, 0), (std::vector<int>{30, 30, 30, 30}));
    EXPECT_EQ(m4->GetCount(), 30);
    EXPECT_EQ(m4->GetMagazineCount(1), 0);

    // 75 rounds fill the magazines in index order: 30, 30, then the remaining 15, and nothing for
    // the fourth.
    m4->DistributeRounds(75, 0);
    EXPECT_EQ(Mags(m4, 0), (std::vector<int>{30, 30, 15, 0}));
    EXPECT_EQ(m4->GetPrimaryRounds(), 75);
    // The magazine in the gun is already the fullest (ties go to the lowest index).
    int rounds = -1;
    EXPECT_EQ(m4->BestMagazine(&rounds), 0);
    EXPECT_EQ(rounds, 30);
    // The second magazine is just as full, but a reload is offered only when it would bring in a
    // fuller one than the magazine already in the gun.
    EXPECT_EQ(m4->CanReload(), 0);

    // Rounds come out of the current magazine only: 30 - 18 leaves 12 in the first. The second,
    // with 30, is now the better choice, so CanReload turns to 1.
    for (int i = 0; i < 18; ++i)
        m4->ConsumeRound();
    EXPECT_EQ(m4->GetCount(), 12);
    EXPECT_EQ(m4->CanReload(), 1);
    m4->ReloadDone();
    EXPECT_EQ(m4->GetCurrentMagazine(), 1);
    EXPECT_EQ(m4->GetCount(), 30);
    // The magazine taken out keeps its 12 rounds and stays in its slot; a reload changes the
    // current index and moves no rounds.
    EXPECT_EQ(Mags(m4, 0), (std::vector<int>{12, 30, 15, 0}));
    for (int i = 0; i < 20; ++i)
        m4->ConsumeRound();
    // 12, 10, 15: the third is the fullest, then the first comes back.
    m4->ReloadDone();
    EXPECT_EQ(m4->GetCurrentMagazine(), 2);
    // Emptying the third leaves 12, 10, 0, so the choice returns to index 0 with its 12 rounds.
    for (int i = 0; i < 15; ++i)
        m4->ConsumeRound();
    m4->ReloadDone();
    EXPECT_EQ(m4->GetCurrentMagazine(), 0);
    EXPECT_EQ(m4->GetCount(), 12);
    EXPECT_EQ(m4->GetBestReloadRounds(0), 12);

    m4->SetAmmoPercent(0);
    EXPECT_EQ(m4->BestMagazine(&rounds), MagazineGun::kNoMagazine);
    EXPECT_EQ(rounds, 0);
    EXPECT_EQ(m4->CanReload(), 0);
    // Without a loaded magazine a reload at once keeps the one in the gun.
    m4->ReloadPrimaryNow();
    EXPECT_EQ(m4->GetCurrentMagazine(), 0);
    EXPECT_EQ(m4->GetCount(), 0);

    char text[80];
    // A count above the magazine's size is held to it, so 100 becomes the 30 shown in the status
    // text.
    m4->SetCount(100);
    m4->GetStatus(text, sizeof text);
    EXPECT_STREQ(text, "Magazine=0, rounds=30, using=primary, reload=primary");
}

// Reloading to the other kind follows a different rule from reloading the same kind: the new
// magazine need not be fuller than the one in the gun, it only has to hold rounds.
TEST_F(GunItemTest, TheOtherKindReloadsWhenAnyOfItsMagazinesHoldsRounds)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    auto* mp5 = Item<MagazineGun>(c, "MP5");
    ASSERT_NE(mp5, nullptr);
    EXPECT_EQ(Mags(mp5, 1), (std::vector<int>{30, 30}));
    // Still set to reload the primary, whose four magazines are all full, so there is nothing to
    // gain. Choosing the other kind below is what makes a reload possible.
    EXPECT_EQ(mp5->CanReload(), 0);
    EXPECT_EQ(c->mInventory.ChooseReloadAmmo(c->mInventory.FindItemIndex("MP5")), 1);
    EXPECT_EQ(mp5->mReloadAmmo.Get(), 0) << "the reload loads the secondary";
    EXPECT_EQ(mp5->CanReload(), 1);
    // Takes one round from the primary before the change of kind, so that its first magazine can
    // be seen later still holding 29.
    mp5->ConsumeRound();
    mp5->ReloadDone();
    EXPECT_EQ(mp5->mAmmoInUse.Get(), 0);
    EXPECT_EQ(mp5->GetRoundsInGun(), 30);
    EXPECT_EQ(mp5->GetCount(), 30);
    mp5->ConsumeRound();
    EXPECT_EQ(Mags(mp5, 1), (std::vector<int>{29, 30}));
    EXPECT_EQ(Mags(mp5, 0), (std::vector<int>{29, 30, 30, 30})) << "the primary keeps its rounds";
    char text[80];
    mp5->GetStatus(text, sizeof text);
    EXPECT_STREQ(text, "Magazine=0, rounds=29, using=secondary, reload=secondary");

    // A gun without a secondary kind always reloads the primary.
    auto* m4 = Item(c, "M4");
    // The M4 has no secondary magazines, so the request for the secondary is turned back to 1, the
    // primary.
    m4->SetReloadAmmo(0);
    EXPECT_EQ(m4->mReloadAmmo.Get(), 1);
    CharInv::GunInfo info;
    c->mInventory.GetGunInfo(c->mInventory.FindItemIndex("MP5"), &info);
    EXPECT_EQ(info.type[0], GetAmmoTypeId("9mmFMJ"));
    EXPECT_EQ(info.type[1], GetAmmoTypeId("9mmHP"));
    // The first primary magazine still holds 29 rounds, but it is not in the gun while the
    // secondary is in use. Those rounds count as carried instead: 29 + 3 x 30 = 119. The secondary
    // has 29 + 30 = 59, including the rounds in the gun.
    EXPECT_EQ(info.inGun[0], 0);
    EXPECT_EQ(info.inGun[1], 29);
    EXPECT_EQ(info.carried[0], 119);
    EXPECT_EQ(info.carried[1], 59);
    EXPECT_EQ(info.perLoad[0], 30);
    EXPECT_EQ(info.bestReload[1], 30);
}

TEST_F(GunItemTest, AShellGunFillsFromThePocketAndAKindChangeEmptiesTheGun)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    auto* benelli = Item<ShellGun>(c, "Benelli");
    ASSERT_NE(benelli, nullptr);
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInGun), 7);
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInPocket), 21);
    EXPECT_EQ(benelli->CanReload(), 0) << "a full gun";
    // The percentage applies to the gun's capacity and is rounded down: half of 7 gives 3. The
    // total stays at 28, so the other 25 are in the pocket, and the reload below moves 4 of them
    // back.
    benelli->SetAmmoPercent(50);
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInGun), 3);
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInPocket), 25);
    EXPECT_EQ(benelli->CanReload(), 1);
    benelli->ReloadDone();
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInGun), 7);
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInPocket), 21);

    // An officer's loadout leaves the secondary in the pocket; a reload to it empties the gun.
    benelli->SetLoadout(28, 14);
    benelli->SetReloadAmmo(0);
    EXPECT_EQ(benelli->CanReload(), 1);
    // The 7 buckshot shells go back to the pocket, making 21 + 7 = 28, before 7 of the 14
    // breaching shells are loaded. The gun holds one kind at a time, and no shell is lost in the
    // change.
    benelli->ReloadDone();
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInGun), 0);
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInPocket), 28);
    EXPECT_EQ(benelli->GetRoundsInGun(), 7);
    EXPECT_EQ(benelli->GetRounds(1, ShellGun::kInPocket), 7);
    EXPECT_EQ(benelli->GetCount(), 7);
    char text[80];
    benelli->GetStatus(text, sizeof text);
    EXPECT_STREQ(text, "rounds in gun=7, rounds in pocket=7, using=secondary, reload=secondary");
    EXPECT_EQ(benelli->CanReload(), 0) << "full again";

    // A new loadout starts over from its own numbers, whatever the gun held. Of 10 primary shells
    // 7 go into the gun and 3 into the pocket, while all 5 secondary shells go into the pocket,
    // although that kind was loaded a moment ago.
    benelli->SetLoadout(10, 5);
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInGun), 7);
    EXPECT_EQ(benelli->GetRounds(0, ShellGun::kInPocket), 3);
    EXPECT_EQ(benelli->GetRounds(1, ShellGun::kInGun), 0);
    EXPECT_EQ(benelli->GetRounds(1, ShellGun::kInPocket), 5);
}

// For a magazine gun the loadout numbers count magazines, whereas for the shell gun they count
// single shells. Each number is held to the range 0 to 10.
TEST_F(GunItemTest, ALoadoutHoldsEachMagazineCountToTen)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    auto* mp5 = Item<MagazineGun>(c, "MP5");
    const struct {
        int primary, secondary;
        int primaryMags, secondaryMags;
    } cases[] = {{3, 1, 3, 1}, {10, 10, 10, 10}, {25, 40, 10, 10}, {255, 200, 10, 10}, {-4, 0, 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.primary) + " " + std::to_string(k.secondary));
        // Each call replaces the previous loadout, so the cases can share one gun. With 25 and 40
        // both kinds stop at 10 magazines, which is 300 rounds each; -4 gives none.
        mp5->SetLoadout(k.primary, k.secondary);
        EXPECT_EQ(mp5->GetMagazineCount(0), k.primaryMags);
        EXPECT_EQ(mp5->GetMagazineCount(1), k.secondaryMags);
        EXPECT_EQ(mp5->GetPrimaryRounds(), 30 * k.primaryMags);
        EXPECT_EQ(mp5->GetSecondaryRounds(), 30 * k.secondaryMags);
    }
}

TEST_F(GunItemTest, PeerValuesOutOfRangeStayInsideTheMagazines)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    auto* server = Item<MagazineGun>(c, "MP5");
    ASSERT_TRUE(TakeOut(c, "MP5"));
    Tick();
    auto* client = ClientItem<MagazineGun>(c, "MP5");
    ASSERT_NE(client, nullptr);
    // Both copies get the same values, because each side indexes its magazines with fields that
    // can arrive from the other.
    for (MagazineGun* gun : {server, client}) {
        gun->mPrimaryMagCount = 255;
        gun->mSecondaryMagCount = 255;
        gun->mCurrentMag = 40;
        gun->mAmmoInUse = 7;
        gun->mAmmoRequest = 200;
        gun->mShotFlag = 9;
        EXPECT_EQ(gun->GetMagazineCount(0), MagazineGun::kMagazineSlots);
        EXPECT_LT(gun->GetCurrentMagazine(), MagazineGun::kMagazineSlots);
        // Any value of mAmmoInUse other than 1 counts as the secondary kind, so 7 still yields a
        // valid index.
        EXPECT_EQ(gun->GetKindInUse(), 1);
        // The results of these calls do not matter. They are made because each has to work from
        // the oversized counts and the magazine index of 40 without reading outside the slots.
        gun->GetRoundsInGun();
        gun->GetPrimaryRounds();
        gun->GetBestReloadRounds(1);
        gun->CanReload();
        gun->HasRounds(0);
        gun->ConsumeRound();
        char text[80];
        gun->GetStatus(text, sizeof text);
        // Only the start of the text is compared, since the numbers after it depend on how the
        // values were held in range.
        EXPECT_EQ(std::string(text).rfind("Magazine=", 0), 0u);
    }
    // Update is where a pending request is acted on. It turns 200 into the secondary and then
    // clears the request to 0, so that it is not carried out again.
    server->Update(0.1f);
    EXPECT_EQ(server->mReloadAmmo.Get(), 0) << "any request but 1 is the secondary";
    EXPECT_EQ(server->mAmmoRequest.Get(), 0);
    Tick();
    Tick();
}

// A tick is 0.1 s, so a delay is in effect rounded up to whole ticks. With the 1911's 0.25 s,
// shots fall on ticks 1, 4, 7 and 10, which makes four. The Benelli's 0.6 s leaves room for only
// one more after the first.
TEST_F(GunItemTest, AHeldTriggerFiresOnceTheDelayHasPassed)
{
    const struct {
        const char* gun;
        int ticks;
        int shots;
    } cases[] = {
        {"M4", 10, 10},      // 0.09 s: every tick
        {"1911", 10, 4},     // 0.25 s: the frame after, 0.3 s apart
        {"Benelli", 10, 2},  // 0.6 s
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.gun);
        Char* c = Officer(std::string("o_") + k.gun, kLobby, 0.0f);
        GunItem* gun = static_cast<GunItem*>(TakeOut(c, k.gun));
        ASSERT_NE(gun, nullptr);
        // Puts the last shot far in the past, so that the first pull fires at once and the count
        // does not depend on how long the game has been running.
        gun->mLastShotTime = -10.0f;
        const int before = gun->GetCount();
        EXPECT_EQ(HoldTrigger(c, k.ticks), k.shots);
        EXPECT_EQ(gun->GetCount(), before - k.shots);
        // Every case places its officer on the same spot, so the old one is taken away and a tick
        // is run before the next one appears.
        c->Remove();
        Tick();
    }
}

TEST_F(GunItemTest, BuckshotFliesNinePelletsAndEveryOtherRoundOne)
{
    const struct {
        const char* gun;
        int ammoInUse;
        int rays;
    } cases[] = {
        {"M4", 1, 1}, {"1911", 1, 1}, {"Benelli", 1, 9}, {"Benelli", 2, 1},  // buckshot, then breaching
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.gun) + " " + std::to_string(k.ammoInUse));
        Char* c = Officer(std::string("o_") + k.gun, kLobby, 0.0f);
        GunItem* gun = static_cast<GunItem*>(TakeOut(c, k.gun));
        ASSERT_NE(gun, nullptr);
        // Selects the kind directly instead of going through a reload. 1 is the primary; 2, like
        // any value but 1, is the secondary.
        gun->mAmmoInUse = k.ammoInUse;
        gun->mLastShotTime = -10.0f;
        // Lives for one case only, so notices from an earlier gun cannot be counted again.
        ShotRecorder recorder;
        ASSERT_EQ(HoldTrigger(c, 1), 1);
        int rays = 0;
        // Only notices whose source is this shooter are counted. Nine pellets give nine notices,
        // although the client is told of a single FiredShot.
        for (const ShotRecorder::Notice& n : recorder.TakeNotices())
            rays += n.source == c;
        EXPECT_EQ(rays, k.rays) << "each flight ends with its notice to the AI";
        c->Remove();
        Tick();
    }
}

// The delay starts from the row's secondValue, except that ammunition type 7 uses 0.75 s instead.
// The multiplier then applies to suspects only: 0.1 x 1.5 = 0.15 for a suspect, while an officer
// with a multiplier of 0.5 stays at 0.1.
TEST_F(GunItemTest, TheFireDelayFollowsTheAmmunitionAndTheSuspectsMultiplier)
{
    Char* officer = Officer("petrov", kLobby, 0.0f);
    Char* suspect = Person("BG1", "kessler", "100 0 160", 0.0f, 20, Char::kCharType_Suspect);
    // The multiplier is static and so shared by every gun. It is put back at the end, as other
    // tests would otherwise run with the last case's value.
    const float saved = GunItem::GetFireDelayMult();
    GunEntry row;
    row.secondValue = 0.1f;
    row.primaryAmmo.type = 1;
    const struct {
        int ammoType;
        bool suspect;
        float mult;
        float delay;
    } cases[] = {
        {1, false, 0.5f, 0.1f}, {1, true, 0.5f, 0.05f}, {1, true, 1.5f, 0.15f},
        {7, false, 0.5f, 0.75f}, {7, true, 2.0f, 1.5f},
    };
    for (const auto& k : cases) {
        GunItem* gun = Item(k.suspect ? suspect : officer, k.suspect ? "Glock_Hip" : "M4");
        ASSERT_NE(gun, nullptr);
        row.primaryAmmo.type = k.ammoType;
        // The gun keeps a pointer to this local row and outlives it, so the pointer is set back to
        // the real table row before the next case. mAmmoInUse is 1 so that the primary type set
        // above is the one read.
        gun->mGunRow = &row;
        gun->mAmmoInUse = 1;
        GunItem::SetFireDelayMult(k.mult);
        EXPECT_FLOAT_EQ(gun->GetFireDelay(), k.delay) << k.ammoType << " " << k.suspect;
        gun->mGunRow = GetGunData(gun->GetName());
    }
    GunItem::SetFireDelayMult(saved);
}

TEST_F(GunItemTest, TheSpreadNarrowsWithSkillAndWidensWhileMoving)
{
    const struct {
        int skill;
        bool moving;
        float degrees;
    } cases[] = {
        {0, false, 2.5f},   {10, false, 2.5f},  {11, false, 2.475f}, {100, false, 0.25f},
        {100, true, 0.825f}, {110, false, 0.0f}, {15, true, 2.425f},  // s = 5 moving gives 3
    };
    // The first 10 points of skill do not count: s = skill - 10, not below 0, and the spread is
    // 2.5 - 0.025 x s. Skill 100 gives s = 90 and 0.25 degrees. Moving keeps three quarters of s,
    // rounded down: 90 becomes 67, hence 2.5 - 1.675 = 0.825.
    for (const auto& k : cases)
        EXPECT_NEAR(GunItem::GetSpread(k.skill, k.moving), k.degrees, 1e-5f) << k.skill << " " << k.moving;
}

TEST_F(GunItemTest, AnEmptyGunClicksOnceUntilARealShot)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    auto* gun = static_cast<GunItem*>(TakeOut(c, "1911"));
    ASSERT_NE(gun, nullptr);
    gun->SetAmmoPercent(0);
    const uint8_t flag = gun->mShotFlag.Get();
    // Six pulls on an empty gun: the first clicks and sets the latch, and the latch keeps the
    // other five silent. A click advances the shot flag just as a shot would, but sends no
    // FiredShot, so the count is 0.
    EXPECT_EQ(HoldTrigger(c, 6), 0);
    EXPECT_EQ(gun->mDryFireLatch.Get(), 1);
    EXPECT_EQ(gun->mShotFlag.Get(), uint8_t(flag + 1)) << "one click";
    gun->SetAmmoPercent(100);
    // Rounds alone are not shown to release the latch; it is read after a real shot, which leaves
    // it at 0 and lets a later empty pull click again.
    EXPECT_EQ(HoldTrigger(c, 1), 1);
    EXPECT_EQ(gun->mDryFireLatch.Get(), 0);
}

// The flag is a byte, and adding 1 to 255 would wrap to 0. The step passes over that value and
// goes on with 1.
TEST_F(GunItemTest, TheShotFlagNeverLandsOnZero)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    GunItem* gun = Item(c, "M4");
    gun->mShotFlag = 254;
    gun->AdvanceShotFlag();
    EXPECT_EQ(gun->mShotFlag.Get(), 255);
    gun->AdvanceShotFlag();
    EXPECT_EQ(gun->mShotFlag.Get(), 1);
}

TEST_F(GunItemTest, EveryGunButTheMP5SReportsItsShotToTheRoom)
{
    const struct {
        const char* kind;
        const char* gun;
        int type;
        bool reported;
    } cases[] = {
        {"TRV", "M4", Char::kCharType_Officer, true},
        {"TRV", "MP5S", Char::kCharType_Officer, false},
        {"BG1", "UZI", Char::kCharType_Suspect, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.gun);
        Char* shooter = Person(k.kind, std::string("s_") + k.gun, kLobby, 0.0f, k.type == 1 ? 8 : 20, k.type);
        Char* witness = Person("BG1", std::string("w_") + k.gun, "200 0 240", 0.0f, 21, Char::kCharType_Suspect);
        cell* room = AsCell(PointInCell(shooter->mPos.Get()));
        ASSERT_NE(room, nullptr);
        // Makes the report visible: with this atmosphere in the room, a reported shot brings the
        // witness's health to 0. The witness therefore shows whether the report was made, without
        // a look at the AI.
        room->mAtmosphere = 1;
        auto* gun = static_cast<GunItem*>(TakeOut(shooter, k.gun));
        ASSERT_NE(gun, nullptr);
        shooter->SetAimState(1, 0.0f);
        Tick();
        // Fires through Use directly rather than by command, so the witness is checked straight
        // after the shot with no tick in between.
        gun->Use(0, nullptr);
        EXPECT_EQ(witness->mHealth.Get() == 0, k.reported);
        // The cell is part of the level and outlasts both characters, so its atmosphere has to be
        // reset before the next case.
        room->mAtmosphere = 0;
        shooter->Remove();
        witness->Remove();
        Tick();
    }
}

TEST_F(GunItemTest, TheGunIsLoweredBeforeANearWallForHalfASecondAtLeast)
{
    // 20 units before the lobby's north wall, facing it.
    Char* c = Officer("petrov", "200 0 300", 0.0f);
    auto* gun = static_cast<GunItem*>(TakeOut(c, "M4"));
    ASSERT_NE(gun, nullptr);
    // Both times are moved well back, so that neither the two seconds after a shot nor the half
    // second after lowering affects the first checks, and the wall alone decides.
    gun->mLastShotTime = GameApp::mGameTime - 5.0f;
    gun->mLoweredTime = GameApp::mGameTime - 5.0f;
    // Argument 0 asks for the pose without aiming, which is the hold in any case. Argument 1 asks
    // for the aiming pose, and there the hold means that the gun is lowered.
    EXPECT_STREQ(gun->GetAnimName(0), "rifle_hold");
    EXPECT_STREQ(gun->GetAnimName(1), "rifle_hold") << "the wall within 24 units";
    // Turned into the room: still lowered within half a second, raised after it.
    c->mAimHeading = kHalfPi * 2.0f;
    Tick();
    EXPECT_STREQ(gun->GetAnimName(1), "rifle_hold");
    // Together with the tick above this makes 0.6 s since the turn, just past the half second for
    // which the gun stays down.
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_STREQ(gun->GetAnimName(1), "rifle_aim");
    // Facing the wall again within two seconds of a shot the gun stays raised.
    c->mAimHeading = 0.0f;
    // The time since the shot is set by moving mLastShotTime, so no ticks are needed. At 1 s the
    // recent shot outweighs the wall, and at 2.5 s the wall counts again.
    gun->mLastShotTime = GameApp::mGameTime - 1.0f;
    EXPECT_STREQ(gun->GetAnimName(1), "rifle_aim");
    gun->mLastShotTime = GameApp::mGameTime - 2.5f;
    EXPECT_STREQ(gun->GetAnimName(1), "rifle_hold");
}

TEST_F(GunItemTest, ADroppedGunLeavesAWorldGunWithItsRoundsAndThePickUpRefillsIt)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    auto* m4 = static_cast<MagazineGun*>(TakeOut(c, "M4"));
    ASSERT_NE(m4, nullptr);
    m4->DistributeRounds(42, 0);
    TakeEvents();
    Command(c, "drop");
    Tick();
    Gun* dropped = Find<Gun>("Gun", "gun");
    ASSERT_NE(dropped, nullptr);
    // The world gun carries only the total, not how it was split among magazines. The pick-up
    // therefore fills them anew in order: 42 becomes 30 and 12.
    EXPECT_EQ(dropped->mRounds1.Get(), 42);
    EXPECT_EQ(dropped->mGunType.Get(), 1);
    // The item stays in the inventory, marked as dropped and without rounds. That is why it can
    // still be found by name for the pick-up below.
    EXPECT_EQ(m4->IsDropped(), 1);
    EXPECT_EQ(m4->GetPrimaryRounds(), 0);
    EXPECT_EQ(m4->IsLinked(), 0);

    Tick();
    EntityHandleProperty record;
    record.SetFromRecord(dropped);
    c->mInventory.PickUp(c->mInventory.FindItemIndex("M4"), &record);
    EXPECT_EQ(m4->IsDropped(), 0);
    EXPECT_EQ(Mags(m4, 0), (std::vector<int>{30, 12, 0, 0}));
}

TEST_F(GunItemTest, AWorldGunOfModelZeroIsNotPickedUpByEmptyHands)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    auto* mp5s = static_cast<MagazineGun*>(TakeOut(c, "MP5S"));
    ASSERT_NE(mp5s, nullptr);
    Command(c, "drop");
    Tick();
    Gun* dropped = Find<Gun>("Gun", "gun");
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->mGunType.Get(), 0);
    EXPECT_EQ(dropped->mRounds1.Get(), 120);
    for (int i = 0; i < 10; ++i)
        Tick();
    // Clears earlier traces, so that a matching line can only come from this attempt.
    sTraces.clear();
    EntityHandleProperty record;
    record.SetFromRecord(dropped);
    CharItem* hands = c->mInventory.GetItem(0);
    hands->mUseTarget.Set(record.Get());
    hands->GenericTrigger();
    // Model id 0 maps to an empty class name, which leaves the gap of two spaces in the message
    // and matches nothing in the inventory. The attempt has to stop there, before the world gun is
    // removed.
    EXPECT_TRUE(Traced("Cannot pick up  -- not in inventory list"));
    EXPECT_EQ(Find<Gun>("Gun", "gun"), dropped);
    EXPECT_EQ(dropped->mVisible.Get(), 1) << "the world gun keeps its rounds";
}

TEST_F(GunItemTest, ASecuredCharacterLeavesALinkedCopyWithItsRounds)
{
    Char* c = Person("BG1", "kessler", kLobby, 0.0f, 20, Char::kCharType_Suspect);
    auto* uzi = static_cast<MagazineGun*>(TakeOut(c, "UZI"));
    ASSERT_NE(uzi, nullptr);
    c->mPrimaryItem = static_cast<uint8_t>(c->mInventory.FindItemIndex("UZI"));
    // Read before the copy is made, because SpawnEvidence takes the rounds out of the item.
    const int rounds = uzi->GetPrimaryRounds();
    // Discards what taking out the gun queued. The check at the end expects exactly one event, and
    // no tick is run before it.
    TakeEvents();
    c->mInventory.SpawnEvidence();
    auto* copy = Find<LinkedGun>("LinkedGun", "gun");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mRounds1.Get(), rounds);
    EXPECT_EQ(copy->mGunType.Get(), 9);
    EXPECT_EQ(copy->mLinkedChar.ResolveServer(), c);
    EXPECT_EQ(uzi->IsDropped(), 1);
    EXPECT_EQ(uzi->GetPrimaryRounds(), 0);
    EXPECT_EQ(TakeEvents(), std::vector<int>{GetGameEventId("DroppedWeapon")});
}

TEST_F(GunItemTest, AShotShowsTheFlashAndTheLightOnTheClientForATenthOfASecond)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    c->SetSkin(0, "trv_elem");
    c->mRender = actor::kRender_Skin;
    ASSERT_TRUE(TakeOut(c, "M4"));
    Tick();
    auto* client = ClientItem(c, "M4");
    ASSERT_NE(client, nullptr);
    Char* clientChar = AsChar(ClientCopyOf(c));
    RenderObject* objects[16];
    // The second argument is the room in the array. Before a shot the gun adds nothing to the
    // picture; the check with room for 2 further down shows that the list is cut to fit.
    EXPECT_EQ(client->GetRenderObjects(objects, 8), 0);
    // A drawn frame loads the figure and the gun in its hand.
    ASSERT_GT(clientChar->GetRenderObjects(objects, 16), 1);
    ASSERT_TRUE(clientChar->mSkins[1].IsLoaded());
    // Its single tick both fires the shot and brings it to the client. The two ticks further down
    // add 0.2 s, which is past the tenth of a second that the flash and light last.
    HoldTrigger(c, 1);
    EXPECT_EQ(client->GetRenderObjects(objects, 8), 3);
    EXPECT_EQ(client->GetRenderObjects(objects, 2), 2);
    EXPECT_EQ(clientChar->mInventory.GetMuzzleLight().IsEnabled(), 1);
    Tick();
    Tick();
    EXPECT_EQ(client->GetRenderObjects(objects, 8), 0);
    EXPECT_EQ(clientChar->mInventory.GetMuzzleLight().IsEnabled(), 0);
}

TEST_F(GunItemTest, TheClassesDifferInCarryFlashlightFlashScaleAndModel)
{
    const struct {
        const char* name;
        int carry;
        int flashlight;
        float scale;
        int model;
    } cases[] = {
        {"M4", GunItem::kCarry_Back, 1, 0.75f, 1},          {"MP5", GunItem::kCarry_Back, 1, 0.75f, 2},
        {"MP5S", GunItem::kCarry_Back, 1, 0.25f, 0},        {"AK47", GunItem::kCarry_Back, 0, 0.75f, 8},
        {"UZI", GunItem::kCarry_None, 0, 0.75f, 9},         {"Scorpion", GunItem::kCarry_None, 0, 0.75f, 12},
        {"AUG", GunItem::kCarry_Back, 0, 0.75f, 13},        {"AR15", GunItem::kCarry_Back, 0, 0.75f, 10},
        {"Benelli", GunItem::kCarry_Back, 1, 1.0f, 4},      {"1187", GunItem::kCarry_Back, 1, 1.0f, 14},
        {"WIN70", GunItem::kCarry_Back, 1, 1.0f, 16},       {"1911", GunItem::kCarry_Holster, 1, 0.5f, 3},
        {"CZ75", GunItem::kCarry_Holster, 0, 0.5f, 11},     {"Makarov", GunItem::kCarry_Holster, 0, 0.5f, 15},
        {"Glock_Hip", GunItem::kCarry_Holster, 0, 0.5f, 5}, {"Glock_Shld", GunItem::kCarry_Holster, 0, 0.5f, 6},
        {"Glock_Ankle", GunItem::kCarry_Holster, 0, 0.5f, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each gun is created by name from the registry, with no character to carry it, so the
        // answers come from the class itself. The unique_ptr owns the object for the length of one
        // case.
        std::unique_ptr<CharItem> item(PluginRegistry::Global().CreateAs<CharItem>(kPluginType_CharItem, k.name, 0));
        auto* gun = dynamic_cast<GunItem*>(item.get());
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->GetCarry(), k.carry);
        EXPECT_EQ(gun->HasFlashlight(), k.flashlight);
        EXPECT_FLOAT_EQ(gun->GetEffectScale(), k.scale);
        EXPECT_EQ(gun->GetModelId(), k.model);
        // The world copies map the model id back to the class (the MP5S to none).
        EXPECT_STREQ(GetGunModelName(k.model), k.model ? k.name : "");
    }
}

TEST_F(GunItemTest, APutAwayLongGunHangsOnTheBackAndAPistolInItsHolster)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    ASSERT_TRUE(TakeOut(c, "M4"));
    auto* pistol = Item<Handgun>(c, "1911");
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->mHolsterRequest.Get(), Handgun::kHolster_Show) << "a loaded pistol shows in its holster";
    // Only one gun is in the hand at a time, so taking out the pistol puts the M4 away, and both
    // the back and the holster change in one step.
    ASSERT_TRUE(TakeOut(c, "1911"));
    EXPECT_EQ(c->mSkinLink[GunItem::kSkinSlot_Carry].Get(), 1) << "the M4 on the back";
    EXPECT_EQ(pistol->mHolsterRequest.Get(), Handgun::kHolster_Hide);
    ASSERT_TRUE(TakeOut(c, "M4"));
    EXPECT_EQ(c->mSkinLink[GunItem::kSkinSlot_Carry].Get(), 0) << "off the back while in hand";
    EXPECT_EQ(pistol->mHolsterRequest.Get(), Handgun::kHolster_Show);
    // Concealed on a character whose figure has no "handgun" part (here no figure at all).
    EXPECT_EQ(pistol->IsConcealed(), 1);
    c->SetSkin(0, "trv_elem");
    EXPECT_EQ(pistol->IsConcealed(), 0);
}

TEST_F(GunItemTest, ALessThanLethalShotShowsNoFlashOrLight)
{
    Char* c = Officer("petrov", kLobby, 0.0f);
    c->SetSkin(0, "trv_elem");
    c->mRender = actor::kRender_Skin;
    ASSERT_TRUE(TakeOut(c, "M4"));
    Tick();
    auto* client = ClientItem(c, "M4");
    ASSERT_NE(client, nullptr);
    Char* clientChar = AsChar(ClientCopyOf(c));
    RenderObject* objects[16];
    // Loads the figure and the gun as in the test of the flash, so that the empty list after the
    // shot is due to the ammunition and not to a gun that was never loaded.
    ASSERT_GT(clientChar->GetRenderObjects(objects, 16), 1);
    // A copy of the real row in which only the ammunition type differs. It is given to the
    // client's gun alone: the server fires as usual, and the client decides from its own row to
    // show nothing.
    GunEntry row = *client->mGunRow;
    row.primaryAmmo.type = GunItem::kAmmo_LessThanLethal;
    client->mGunRow = &row;
    EXPECT_EQ(HoldTrigger(c, 1), 1);
    EXPECT_EQ(client->GetRenderObjects(objects, 8), 0);
    EXPECT_EQ(clientChar->mInventory.GetMuzzleLight().IsEnabled(), 0);
    // The row is a local, so the client's gun must point at the table again before the test
    // returns.
    client->mGunRow = GetGunData("M4");
}

}  // namespace
