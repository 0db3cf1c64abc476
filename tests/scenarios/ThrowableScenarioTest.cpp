/*
 * Checks throwable and dropped items in the running office game: the demo's pistol and ledger come
 * to rest, and a spawned grenade and flash-bang go off and are spent. The tests steer entities
 * with console commands, let game time pass, then read the entities' fields or the console's
 * lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ObjectRegistry.h"
#include "entities/Grenade.h"
#include "entities/Gun.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"

namespace {

class ThrowableScenario : public OfficeGameFixture {
protected:
    // Looks through the whole console, so a line printed by an earlier command counts too. The
    // match is exact, including the two leading spaces of a listents entry.
    bool ConsoleHas(const std::string& line) const
    {
        for (int i = 0; i < app->mConsole->GetLineCount(); ++i)
            if (line == app->mConsole->GetLine(i))
                return true;
        return false;
    }
};

TEST_F(ThrowableScenario, TheDemosPistolAndLedgerLieOnTheBackOfficeFloor)
{
    // Gives both items time to finish falling before mFalling is read.
    Seconds(2.0f);
    auto* pistol = static_cast<Gun*>(FindEntity("Gun", "pistol"));
    auto* ledger = static_cast<Evidence*>(FindEntity("Evidence", "ledger"));
    ASSERT_NE(pistol, nullptr);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(pistol->mFalling.Get(), 0);
    EXPECT_EQ(ledger->mFalling.Get(), 0);
    // Without the map's rooms a flight lands where it starts.
    if (PointInCell(pistol->mPos.Get())) {
        EXPECT_LT(pistol->mPos.Get().y, 10.0f);
    }
    EXPECT_STREQ(pistol->mItemName.Get(), "1911");
    EXPECT_GT(pistol->mRounds1.Get(), 0);
    EXPECT_STREQ(ledger->mItemName.Get(), "ledger");
    Run("listents");
    EXPECT_TRUE(ConsoleHas("  Gun: 'pistol'"));
    EXPECT_TRUE(ConsoleHas("  Evidence: 'ledger'"));
}

TEST_F(ThrowableScenario, SpawnedGrenadesGoThroughTheirStates)
{
    Run("spawn grenade targetname=g1");
    Run("spawn flashbang targetname=fb1");
    auto* g = static_cast<grenade*>(FindEntity("grenade", "g1"));
    ASSERT_NE(g, nullptr);
    Run("ent g1 set Pos 192 60 160");
    Run("ent fb1 set Pos 200 60 160");
    Run("ent g1 set State 2");
    Run("ent fb1 set State 2");
    // With the timers at zero the test need not wait out a fuse: two ticks are enough to find the
    // grenade exploding.
    Run("ent g1 set Timer 0");
    Run("ent fb1 set Timer 0");
    TickAfter(100);
    TickAfter(100);
    EXPECT_EQ(g->mState.Get(), grenade::kGrenade_Exploding);
    // Listed now, while both still exist; a second later the flash-bang is gone.
    Run("listents");
    EXPECT_TRUE(ConsoleHas("  grenade: 'g1'"));
    EXPECT_TRUE(ConsoleHas("  flashbang: 'fb1'"));
    Seconds(1.0f);
    EXPECT_EQ(g->mState.Get(), grenade::kGrenade_Done);
    EXPECT_EQ(FindEntity("flashbang", "fb1"), nullptr) << "a spent flash-bang is removed";
    EXPECT_NE(FindEntity("grenade", "g1"), nullptr) << "a plain grenade stays, spent";
}

}  // namespace
