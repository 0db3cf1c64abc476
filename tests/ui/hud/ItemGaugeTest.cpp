// The HUD's item gauges in the real game on the demo's office, the client's copy of Petrov as the
// player with his real inventory, driven by his console item requests and the game's clock: the
// gauge and weapon group each item picks, the dimmed gauge of an item being taken out (its dim
// reticle read back from the screen), the throw meter and the use bit, and which icons the weapon
// status writes for each hand.

#include "ui/hud/ItemGauge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharInv.h"
#include "characters/GunItem.h"
#include "engine/BitmapSurface.h"
#include "engine/EngineGlobals.h"
#include "engine/Sprite.h"
#include "game/EntityServices.h"
#include "game/OfficeGameFixture.h"
#include "objects/Client.h"
#include "ui/hud/HUD.h"
#include "ui/hud/HudState.h"

namespace {

// Runs the office game with a display and compares the HUD's gauges with the inventory of the
// client's character. Items are requested by console on the server's entity, and the helpers then
// tick the game until the client's copy reports the wanted state, so the checks read what has
// arrived on the client. The remaining helpers collect the weapon status icons and read pixels
// back from the screen and from the art. SetUp stops a test that has no client or HUD, because the
// helpers dereference both without asking.
class ItemGaugeTest : public OfficeGameFixture {
protected:
    void BeforeStart() override { UseDisplay(); }
    void AfterStart() override
    {
        Run("ent AI stop");
        Run("ent Petrov aim 180 0");
    }
    void SetUp() override
    {
        OfficeGameFixture::SetUp();
        ASSERT_NE(app->mClient, nullptr);
        ASSERT_NE(hud(), nullptr);
    }
    HUD* hud() const { return app->mClient->GetHud(); }
    Char* player() const { return hud()->GetPlayer(); }
    int Index(const char* item) const { return player()->mInventory.FindItemIndex(item); }
    // The cast yields null for a gauge that is no HudItemIcon, and callers use the result
    // unchecked, so all gauges below kGaugeCount have to be icons.
    HudItemIcon* Icon(int gauge) const { return dynamic_cast<HudItemIcon*>(hud()->GetGauge(gauge)); }
    // The server's Petrov takes the item out; 20 ms ticks until the client's copy holds it ready.
    bool TakeOut(const char* item)
    {
        Run((std::string("ent Petrov transitem ") + item).c_str());
        const int index = Index(item);
        // At most 200 ticks of 20 ms, which is four seconds of game time; after that the caller
        // gets false.
        for (int i = 0; i < 200; ++i) {
            TickAfter(20);
            const CharInv& inv = player()->mInventory;
            // Ready alone would also be true of the item held before, so the index must match and
            // no further change may be pending.
            if (inv.GetCurrentItem() == index && inv.GetState() == kItemState_Ready &&
                player()->GetNextItemIndex() == CharInv::kNoItem)
                return true;
        }
        return false;
    }
    // The gauges whose icons the weapon status writes, in their order.
    std::vector<int> WeaponStatus()
    {
        // The button is pressed only while the status is hidden, so repeated calls in one test
        // leave it shown.
        if (!hud()->IsWeaponStatusShown())
            hud()->HandleCommand(HUD::kButton_WeaponStatus, 1);
        RenderObject* out[64] = {};
        // The main view flag is raised for the collection alone and put back before any further
        // tick.
        hud()->SetRenderingMainView(1);
        const int n = hud()->CollectDrawables(out, 64);
        hud()->SetRenderingMainView(0);
        std::vector<int> gauges;
        // Drawables are matched by the address of each gauge's picture, which keeps their written
        // order and drops backgrounds and other objects.
        for (int i = 0; i < n; ++i)
            for (int g = 0; g < HUD::kGaugeCount; ++g)
                if (out[i] == &Icon(g)->GetPicture())
                    gauges.push_back(g);
        return gauges;
    }
    DDSurface* Screen() { return app->GetSprite(app->mScreenSprite)->GetSurface(); }
    // Expected colours are read from the art itself, so the tests carry no pixel values of their
    // own.
    uint32_t SpritePixel(const char* name, int x, int y)
    {
        return app->GetSprite(app->LoadSprite(name, 1))->GetSurface()->GetPixel(x, y);
    }
};

TEST_F(ItemGaugeTest, TheShownItemPicksItsGaugeAndAPrimaryGunItsWeaponGroup)
{
    // The order of the rows matters: an item that is no primary gun keeps the group of the gun
    // before it. Flashbang stays at 5 after the MP5, the 1911 at 4 after the M4, and everything
    // behind the MP5S at 6.
    const struct {
        const char* item;
        int gauge;
        int group;
    } cases[] = {
        {"MP5", 0, 5},       {"Flashbang", 5, 5}, {"M4", 2, 4},      {"1911", 4, 4},    {"Benelli", 3, 8},
        {"MP5S", 1, 6},      {"Semtex", 8, 6},    {"Toolkit", 9, 6}, {"Chemlite", 7, 6}, {"CSGas", 6, 6},
        {"OptiWand", 11, 6}, {"handcuffs", 10, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(TakeOut(c.item));
        EXPECT_EQ(HUD::GaugeOfItem(Index(c.item)), c.gauge);
        EXPECT_EQ(hud()->GetCurrentGauge(), c.gauge);
        EXPECT_EQ(hud()->GetPanel(HUD::kPanel_Gauge), hud()->GetGauge(c.gauge));
        EXPECT_EQ(hud()->GetWeaponGroup(), c.group);
    }
    for (int outside : {0, 13, 255})
        EXPECT_EQ(HUD::GaugeOfItem(outside), -1) << outside;
    // The handcuffs were the last row, so their gauge 10 is the one that has to remain.
    ASSERT_TRUE(TakeOut("None"));
    EXPECT_EQ(hud()->GetCurrentGauge(), 10) << "empty hands keep the last gauge";
}

TEST_F(ItemGaugeTest, TheFlashbangBeingTakenOutIsDimmedAndDrawsItsDimReticle)
{
    ASSERT_TRUE(TakeOut("MP5"));
    Run("ent Petrov transitem Flashbang");
    bool takingOut = false;
    // Taking out is a passing state, so the loop stops in the very tick that shows it, where
    // TakeOut would run on until the item is ready.
    for (int i = 0; i < 150 && !takingOut; ++i) {
        TickAfter(20);
        takingOut = player()->mInventory.GetState() == kItemState_TakingOut && hud()->GetShownItem() == 3;
    }
    ASSERT_TRUE(takingOut);
    auto* gauge = dynamic_cast<ThrowGauge*>(hud()->GetGauge(5));
    ASSERT_NE(gauge, nullptr);
    // Called by hand so that the gauge reflects the state the loop has just stopped in.
    hud()->UpdateItemState();
    EXPECT_EQ(hud()->GetPanel(HUD::kPanel_Gauge), gauge);
    EXPECT_TRUE(gauge->IsDimmed());
    // The screen is blanked first, so the pixel read below can only come from this draw.
    Screen()->FillRect(0, nullptr, 1.0f);
    gauge->Draw();
    EXPECT_EQ(gauge->GetDrawnSprite(), app->LoadSprite("UI_FLASHBANG_REDICAL_DIM", 1));
    // The reticle's left arm, 37 pixels wide and centred on the screen.
    EXPECT_EQ(gauge->GetReticleX(), EngineGlobals::mClientWidth / 2 - 18);
    EXPECT_EQ(Screen()->GetPixel(gauge->GetReticleX() + 1, gauge->GetReticleY() + 18),
              SpritePixel("UI_FLASHBANG_REDICAL_DIM", 1, 18));

    ASSERT_TRUE(TakeOut("Flashbang"));
    hud()->UpdateItemState();
    EXPECT_FALSE(gauge->IsDimmed());
    Screen()->FillRect(0, nullptr, 1.0f);
    gauge->Draw();
    EXPECT_EQ(Screen()->GetPixel(gauge->GetReticleX() + 1, gauge->GetReticleY() + 18),
              SpritePixel("UI_FLASHBANG_REDICAL", 1, 18));
    for (HudElement* other : {hud()->GetGauge(0), hud()->GetGauge(12), hud()->GetGauge(23)})
        EXPECT_FALSE(dynamic_cast<HudReticle*>(other)->IsDimmed());
}

TEST_F(ItemGaugeTest, HoldingTheButtonWindsTheThrowUpAndTheReleaseThrowsWithThatStrength)
{
    auto* gauge = dynamic_cast<ThrowGauge*>(hud()->GetGauge(5));
    ASSERT_NE(gauge, nullptr);
    Client* client = app->mClient;
    // Each held frame adds 2 and the strength stops at 100: 20 frames give 40, while 60 give 100
    // and not 120.
    const struct {
        int frames;
        int strength;
    } cases[] = {{60, 100}, {20, 40}, {1, 2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(gauge->HandleCommand(ThrowGauge::kUseButton, 1), 1);
        client->SetButton(ThrowGauge::kUseButton, 1);
        for (int i = 0; i < c.frames; ++i)
            gauge->Update();
        EXPECT_EQ(gauge->GetThrowStrength(), c.strength);
        client->SetButton(ThrowGauge::kUseButton, 0);
        // One frame passes between the button going up and the release command, and the strength
        // must survive it, since the command is what hands it to the player.
        gauge->Update();
        // Cleared here so that the use bit found below must come from the release command.
        HudState::mPendingActions = 0;
        EXPECT_EQ(gauge->HandleCommand(ThrowGauge::kUseButton, 0), 1);
        EXPECT_EQ(player()->mUseStrength.Get(), c.strength);
        EXPECT_EQ(HudState::mPendingActions & ItemGauge::kItemUseBit, ItemGauge::kItemUseBit);
        EXPECT_EQ(gauge->GetThrowStrength(), 0);
    }
    EXPECT_EQ(gauge->HandleCommand(12, 1), 0) << "only the left button";

    // Half wound: the slider's sixth frame under the reticle, and none while dimmed.
    client->SetButton(ThrowGauge::kUseButton, 1);
    // 28 frames wind up to 56, and 56 / 10 picks frame 5, counted from zero.
    for (int i = 0; i < 28; ++i)
        gauge->Update();
    client->SetButton(ThrowGauge::kUseButton, 0);
    // The qualified call runs the HudReticle version and no override of it, and the strength of 56
    // is still there for the draw.
    gauge->HudReticle::OnWindowResize();
    WindowPoint slider{};
    app->GetSpriteSize(app->LoadSprite("UI_SLIDER_STRIP", 1), &slider);
    // The strip holds ten frames side by side.
    const int frameWidth = slider.x / 10;
    for (int dimmed : {0, 1}) {
        SCOPED_TRACE(dimmed);
        gauge->SetDimmed(dimmed);
        Screen()->FillRect(0, nullptr, 1.0f);
        gauge->Draw();
        // The sample is the middle column of frame 5, five rows down, which lands on the screen's
        // centre column 65 pixels below the middle. Dimmed, the blanked screen shows through as 0.
        const uint32_t expected = dimmed ? 0 : SpritePixel("UI_SLIDER_STRIP", 5 * frameWidth + frameWidth / 2, 5);
        EXPECT_EQ(Screen()->GetPixel(EngineGlobals::mClientWidth / 2, EngineGlobals::mClientHeight / 2 + 60 + 5), expected);
    }
    gauge->SetDimmed(0);

    // A plain item gauge has no wind-up: its Update raises the use bit in a frame with the button
    // held and leaves it alone otherwise.
    auto* gun = dynamic_cast<ItemGauge*>(hud()->GetGauge(0));
    for (int held : {1, 0}) {
        HudState::mPendingActions = 0;
        client->SetButton(ItemGauge::kUseButton, held);
        gun->Update();
        EXPECT_EQ(HudState::mPendingActions, held ? ItemGauge::kItemUseBit : 0u) << "held " << held;
    }
}

TEST_F(ItemGaugeTest, TheWeaponStatusShowsTheGunsInHandWithTheirAmmunitionOrThePlaceholders)
{
    const std::vector<int> tools = {5, 6, 7, 8, 9, 10, 11};
    // Builds the expected order: guns and their ammunition, then the seven tools, then the
    // placeholders.
    auto with = [&](std::vector<int> first, std::vector<int> last = {}) {
        first.insert(first.end(), tools.begin(), tools.end());
        first.insert(first.end(), last.begin(), last.end());
        return first;
    };
    // The M4 is taken out first so that it is the primary gun carried beside the 1911.
    ASSERT_TRUE(TakeOut("M4"));
    ASSERT_TRUE(TakeOut("1911"));
    EXPECT_EQ(WeaponStatus(), with({2, 4, 14, 21})) << "the 1911 with an M4: no placeholder";
    auto* handgun = dynamic_cast<GunItem*>(player()->GetInventoryItem(Index("1911")));
    ASSERT_NE(handgun, nullptr);
    EXPECT_EQ(Icon(14)->GetLastCount(), handgun->GetPrimaryRounds());
    EXPECT_EQ(Icon(21)->GetLastCount(), handgun->GetSecondaryRounds());
    // An icon whose count is zero turns unavailable, so the selected state is asked for only when
    // rounds are left.
    if (handgun->mAmmoInUse.Get() && handgun->GetPrimaryRounds() > 0) {
        EXPECT_EQ(Icon(14)->GetState(), HudItemIcon::kState_Selected) << "the loaded ammunition";
    }
    EXPECT_EQ(Icon(4)->GetState(), HudItemIcon::kState_Selected) << "the gauge in hand";
    EXPECT_EQ(Icon(2)->GetState(), HudItemIcon::kState_Normal);

    ASSERT_TRUE(TakeOut("MP5"));
    // Ammunition icons follow the gun in hand: 12 and 19 come straight after gauge 0 and before
    // the handgun's 4.
    EXPECT_EQ(WeaponStatus(), with({0, 12, 19, 4}));

    ASSERT_TRUE(TakeOut("Flashbang"));
    EXPECT_EQ(WeaponStatus(), with({0, 4}, {22, 23})) << "no gun in hand: both placeholders";
    EXPECT_EQ(Icon(5)->GetLastCount(), player()->GetItemCount(Index("Flashbang")));

    // gun1 blinks the four primary guns' icons; only the carried one is on screen.
    for (int g = 0; g < HUD::kGaugeCount; ++g)
        EXPECT_EQ(Icon(g)->GetBlink(), 0) << g;
    // Gauges 0 to 3 share this button, so one press starts all four blinking, whether or not their
    // gun is carried.
    hud()->HandleCommand(15, 1);
    for (int g : {0, 1, 2, 3})
        EXPECT_EQ(Icon(g)->GetBlink(), HudItemIcon::kBlinkFrames) << g;
    EXPECT_EQ(Icon(4)->GetBlink(), 0);
    EXPECT_EQ(WeaponStatus(), with({0, 4}, {22, 23}));

    // The status has eleven icons to write at this point, so three slots are sure to be too few.
    RenderObject* few[3] = {};
    hud()->SetRenderingMainView(1);
    EXPECT_LE(hud()->CollectDrawables(few, 3), 3) << "never past the room it is given";
    hud()->SetRenderingMainView(0);
}

TEST_F(ItemGaugeTest, AThrowWoundUpOnTheClientLeavesPetrovsHandAsAFlashbang)
{
    ASSERT_TRUE(TakeOut("Flashbang"));
    const int carried = player()->GetItemCount(Index("Flashbang"));
    app->mClient->SetButton(ThrowGauge::kUseButton, 1);
    // A full second of holding. Only the button's state is set and no command is sent by hand, so
    // the throw has to come out of the game's own ticks.
    for (int i = 0; i < 50; ++i)
        TickAfter(20);
    app->mClient->SetButton(ThrowGauge::kUseButton, 0);
    bool thrown = false;
    for (int i = 0; i < 150 && !thrown; ++i) {
        TickAfter(20);
        // A new iterator in each tick starts again at the first entity and so can find one created
        // since the last pass.
        EntityIterator entities;
        thrown = entities.NextOfClass("flashbang") != nullptr;
    }
    EXPECT_TRUE(thrown) << "no flashbang in the world";
    EXPECT_EQ(player()->GetItemCount(Index("Flashbang")), carried - 1);
}

} // namespace
