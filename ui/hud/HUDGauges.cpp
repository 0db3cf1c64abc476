// The HUD's item gauges: the table of the 24 gauges, the shown item and its dimming, the use
// progress slider and the weapon-status display.

#include <algorithm>

#include "characters/Char.h"
#include "characters/CharInv.h"
#include "characters/GunItem.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "ui/hud/HUD.h"
#include "ui/hud/ItemGauge.h"

namespace {

// One row of the gauge table: the gauge's kind, its reticle sprites (normal, lit, dim), its icon
// and the icon's offset from the screen centre, the game button that selects its item, the
// inventory index whose count it shows and whether it shows the count.
struct GaugeRow {
    bool thrown;
    const char* normal;
    const char* lit;
    const char* dim;
    const char* icon;
    int x;
    int y;
    // The button code, or -1 in the two placeholder rows, which no button selects.
    int key;
    // It is 0 in rows 12 to 23: the ammunition icons and placeholders stand for no inventory item
    // of their own.
    int item;
    int showsCount;
};

// The names are joined as adjacent string literals, so the argument must be a literal:
// "UI_M4_REDICAL" gives that name twice, as normal and lit, then "UI_M4_REDICAL_DIM".
#define TROV_RETICLE(name) name, name, name "_DIM"
#define TROV_TOOL_RETICLE(name) name, name "_SELECT", name "_DIM"
#define TROV_CROSSHAIR "Crosshair", "LitCrosshair", "Crosshair"

// The row number is the gauge number used by mGauges, kItemGauge, kAmmoIcons and the constants
// below, so moving a row means changing those too. Rows 0 to 4 are the guns, 5 to 11 the other
// items, 12 to 16 the primary and 17 to 21 the secondary ammunition icons, 22 and 23 the
// placeholders. Rows 12 to 16 and 22 share one place on the screen, as do 17 to 21 and 23, so one
// of each set at most should be written at a time.
constexpr GaugeRow kGaugeTable[HUD::kGaugeCount] = {
    {false, TROV_RETICLE("UI_MP5_REDICAL"), "UI_MP5", -161, -70, 15, 5, 0},
    {false, TROV_RETICLE("UI_MP5S_REDICAL"), "UI_MP5S", -161, -70, 15, 6, 0},
    {false, TROV_RETICLE("UI_M4_REDICAL"), "UI_M4", -161, -70, 15, 4, 0},
    {false, TROV_RETICLE("UI_BENN_REDICAL"), "UI_BENNELLI", -161, -70, 15, 8, 0},
    {false, "UI_1911 REDICAL", "UI_1911 REDICAL", "UI_1911_REDICAL_DIM", "UI_1911", -161, -33, 16, 7, 0},
    {true, TROV_RETICLE("UI_FLASHBANG_REDICAL"), "UI_FLASHBANG!", -161, 4, 19, 3, 1},
    {true, TROV_RETICLE("UI_CS_REDICAL"), "UI_CSGAS", -161, 41, 20, 10, 1},
    {true, TROV_RETICLE("UI_GLOWSTICK_REDICAL"), "UI_GLOWSTICK", 84, -70, 21, 9, 1},
    {false, TROV_TOOL_RETICLE("UI_C2_REDICAL"), "UI_C2", 84, -33, 22, 1, 1},
    {false, TROV_TOOL_RETICLE("UI_PICKLOCK_REDICAL"), "UI_PICKLOCK", 84, 4, 23, 2, 1},
    {false, TROV_TOOL_RETICLE("UI_HCUFF_REDICAL"), "UI_HANDCUFFS", 84, 41, 24, 12, 1},
    {false, TROV_RETICLE("UI_OPTIWAND_REDICAL"), "UI_OPTIWAND", -39, -107, 25, 11, 0},
    {false, TROV_RETICLE("UI_MP5_REDICAL"), "UI_MP5_PRIMARY", -80, 78, 17, 0, 1},
    {false, TROV_RETICLE("UI_MP5S_REDICAL"), "UI_MP5S_PRIMARY", -80, 78, 17, 0, 1},
    {false, TROV_CROSSHAIR, "UI_1911_PRIMARY", -80, 78, 17, 0, 1},
    {false, TROV_RETICLE("UI_M4_REDICAL"), "UI_M4_PRIMARY", -80, 78, 17, 0, 1},
    {false, TROV_RETICLE("UI_BENN_REDICAL"), "UI_BENN_PRIMARY", -80, 78, 17, 0, 1},
    {false, TROV_RETICLE("UI_BENN_REDICAL"), "UI_BENN_SECONDARY", 2, 78, 18, 0, 1},
    {false, TROV_RETICLE("UI_M4_REDICAL"), "UI_M4_SECONDARY", 2, 78, 18, 0, 1},
    {false, TROV_RETICLE("UI_MP5_REDICAL"), "UI_MP5_SECONDARY", 2, 78, 18, 0, 1},
    {false, TROV_RETICLE("UI_MP5S_REDICAL"), "UI_MP5S_SECONDARY", 2, 78, 18, 0, 1},
    {false, TROV_CROSSHAIR, "UI_1911_SECONDARY", 2, 78, 18, 0, 1},
    {false, TROV_CROSSHAIR, "UI_F11_GREYED", -80, 78, -1, 0, 1},
    {false, TROV_CROSSHAIR, "UI_F12_GREYED", 2, 78, -1, 0, 1},
};

#undef TROV_RETICLE
#undef TROV_TOOL_RETICLE
#undef TROV_CROSSHAIR

// Inventory indices 1 to 12 to their gauges; the primary guns also name the weapon group.
constexpr int kItemGauge[13] = {-1, 8, 9, 5, 2, 0, 1, 4, 3, 7, 6, 11, 10};
constexpr int kHandgunGauge = 4;
constexpr int kFirstToolGauge = 5;
constexpr int kLastToolGauge = 11;
constexpr int kPrimaryPlaceholder = 22;
constexpr int kSecondaryPlaceholder = 23;

// A gun's ammunition icons: its inventory index, the primary and the secondary icon's gauges.
struct AmmoIcons {
    int item;
    int primary;
    int secondary;
};
// The secondary icons stand in another order than the primary ones, so no fixed step leads from
// one to the other: item 4 has 15 and 18, but item 5 has 12 and 19.
constexpr AmmoIcons kAmmoIcons[] = {{4, 15, 18}, {5, 12, 19}, {6, 13, 20}, {8, 16, 17}, {7, 14, 21}};

// Item 7 is left out: it has the handgun gauge, and selecting it must not replace the weapon
// group.
bool IsPrimaryGun(int item) { return item == 4 || item == 5 || item == 6 || item == 8; }

// Null for an empty slot as well as for a gauge that is no HudItemIcon, so callers need one test
// for both.
HudItemIcon* IconOf(HudElement* gauge) { return dynamic_cast<HudItemIcon*>(gauge); }

} // namespace

int HUD::GaugeOfItem(int item) { return item >= 1 && item <= 12 ? kItemGauge[item] : -1; }

// Builds the gauge from its table row and puts it in the slot of the same number, which owns it:
// the gauge that stood there before is deleted. Numbers outside the table are ignored.
void HUD::CreateItemGauge(int number)
{
    if (number < 0 || number >= kGaugeCount)
        return;
    const GaugeRow& row = kGaugeTable[number];
    HudElement* gauge = nullptr;
    if (row.thrown) {
        auto* thrown = new ThrowGauge(row.normal, row.lit, row.dim);
        thrown->Init(row.icon, row.x, row.y, row.key, row.item, row.showsCount, HudItemIcon::kState_Unavailable);
        gauge = thrown;
    } else {
        auto* used = new ItemGauge(row.normal, row.lit, row.dim);
        used->Init(row.icon, row.x, row.y, row.key, row.item, row.showsCount, HudItemIcon::kState_Unavailable);
        gauge = used;
    }
    delete mGauges[number];
    mGauges[number] = gauge;
}

// Picks the item to show, switches the gauge panel when that item changes, then works out the
// dimming afresh. An item about to be selected goes before the selected one: with 4 selected and 7
// next, 7 is shown at once.
void HUD::UpdateItemState()
{
    if (!mPlayer)
        return;
    const int next = mPlayer->GetNextItemIndex();
    const int selected = mPlayer->GetSelectedItemIndex();
    int shown = mShownItem;
    if (next != CharInv::kNoItem && next != selected)
        shown = next;
    else if (mShownItem != selected)
        shown = selected;
    if (shown != mShownItem) {
        mShownItem = shown;
        const int gauge = GaugeOfItem(shown);
        // An item without a gauge leaves the last gauge in the panel.
        if (gauge >= 0) {
            mCurrentGauge = gauge;
            // The group changes for primary guns alone, so it remembers the last one while the
            // handgun or a tool is in hand. CollectWeaponStatus relies on this to keep that gun's
            // icon on display.
            if (IsPrimaryGun(shown))
                mWeaponGroup = shown;
        }
        if (mCurrentGauge != kNoGauge)
            mPanels[kPanel_Gauge] = mGauges[mCurrentGauge];
    }
    // Every gauge is cleared first, so one that was dimmed when the player switched away does not
    // stay dim.
    for (HudElement* gauge : mGauges)
        if (gauge)
            gauge->SetDimmed(0);
    if (!mPanels[kPanel_Gauge] || !mPlayer->GetInventoryItem(mShownItem))
        return;
    const int state = mPlayer->mInventory.GetState();
    // These are the states in which the shown item is being drawn, stowed or reloaded; an item
    // with a count of 0 is dimmed in the same way.
    const bool busy = state == kItemState_TakingOut || state == kItemState_PuttingAway || state == kItemState_Reloading;
    if (busy || mPlayer->GetItemCount(mShownItem) == 0)
        mPanels[kPanel_Gauge]->SetDimmed(1);
}

void HUD::DrawUseProgress()
{
    if (!mPlayer)
        return;
    const int progress = mPlayer->GetUseProgress();
    // Ten slider positions, 0 to 9: progress 1 to 9 gives 0, 57 gives 5, and 100 would give 10 but
    // is held at 9.
    if (progress > 0 && mPlayer->GetItemCount(mShownItem) > 0)
        DrawHudSlider(std::min(progress / 10, 9));
}

// Writes one gauge's drawables and notes the gauge in mStatusIcons, from which
// DrawWeaponStatusPictures later draws. A missing gauge or a full array writes nothing and is not
// noted.
int HUD::WriteIcon(int gauge, RenderObject** out, int capacity)
{
    HudItemIcon* icon = gauge >= 0 && gauge < kGaugeCount ? IconOf(mGauges[gauge]) : nullptr;
    if (!icon || capacity <= 0)
        return 0;
    // Callers add this result to `out` and take it from the capacity, so it has to stay between 0
    // and the capacity.
    const int written = std::clamp(icon->CollectDrawables(out, capacity), 0, capacity);
    if (written > 0 && mStatusIconCount < kGaugeCount)
        mStatusIcons[mStatusIconCount++] = static_cast<int8_t>(gauge);
    return written;
}

// Writes the primary and secondary ammunition icons of a gun, or nothing when the item is no gun
// or is not carried. The caller has already checked mPlayer.
int HUD::WriteAmmoIcons(int gun, RenderObject** out, int capacity)
{
    const AmmoIcons* icons = nullptr;
    for (const AmmoIcons& row : kAmmoIcons)
        if (row.item == gun)
            icons = &row;
    auto* item = dynamic_cast<GunItem*>(mPlayer->GetInventoryItem(gun));
    if (!icons || !item)
        return 0;
    HudItemIcon* primary = IconOf(mGauges[icons->primary]);
    // This must follow the state loop in CollectWeaponStatus, which sets all icons but the current
    // gauge's to normal and would undo the mark.
    HudItemIcon* secondary = IconOf(mGauges[icons->secondary]);
    (item->mAmmoInUse.Get() ? primary : secondary)->SetState(HudItemIcon::kState_Selected);
    primary->SetCount(item->GetPrimaryRounds());
    secondary->SetCount(item->GetSecondaryRounds());
    int count = WriteIcon(icons->primary, out, capacity);
    count += WriteIcon(icons->secondary, out + count, capacity - count);
    return count;
}

// Resets the icons' states and counts, then writes those that belong to the present weapon and
// rebuilds the mStatusIcons list. With item 4 as the group and in hand, the order is gauge 2, its
// ammunition icons 15 and 18, the handgun's 4, then 5 to 11.
int HUD::CollectWeaponStatus(RenderObject** out, int capacity)
{
    if (!mPlayer)
        return 0;
    for (int g = kGaugeCount - 1; g >= 0; --g) {
        HudItemIcon* icon = IconOf(mGauges[g]);
        if (!icon)
            continue;
        icon->SetState(g == mCurrentGauge ? HudItemIcon::kState_Selected : HudItemIcon::kState_Normal);
        // Icons with item 0 are passed over; the ammunition icons get their counts from the gun's
        // rounds in WriteAmmoIcons.
        if (icon->GetItem())
            icon->SetCount(mPlayer->GetItemCount(icon->GetItem()));
    }
    // The list has to be empty before the first WriteIcon, or icons of the last call would be
    // drawn again.
    mStatusIconCount = 0;
    const int selected = mPlayer->GetSelectedItemIndex();
    bool primaryShown = false;
    bool secondaryShown = false;
    int count = 0;
    // With no weapon group yet, both places count as filled, so no placeholders are written.
    if (mWeaponGroup == 0) {
        primaryShown = secondaryShown = true;
    } else if (IsPrimaryGun(mWeaponGroup)) {
        count += WriteIcon(GaugeOfItem(mWeaponGroup), out + count, capacity - count);
        // The group's gun icon is written even when another item is in hand, but its ammunition
        // icons need the gun itself to be selected.
        if (selected == mWeaponGroup) {
            count += WriteAmmoIcons(mWeaponGroup, out + count, capacity - count);
            primaryShown = secondaryShown = true;
        }
    }
    count += WriteIcon(kHandgunGauge, out + count, capacity - count);
    if (selected == kSecondaryItem) {
        count += WriteAmmoIcons(kSecondaryItem, out + count, capacity - count);
        primaryShown = secondaryShown = true;
    }
    for (int g = kFirstToolGauge; g <= kLastToolGauge; ++g)
        count += WriteIcon(g, out + count, capacity - count);
    // The greyed placeholders lie where the ammunition icons would, so they are written only when
    // no gun has filled those places.
    if (!primaryShown)
        count += WriteIcon(kPrimaryPlaceholder, out + count, capacity - count);
    if (!secondaryShown)
        count += WriteIcon(kSecondaryPlaceholder, out + count, capacity - count);
    GEngine* engine = EngineGlobals::mApplication;
    for (int side = 0; engine && engine->mScreenSprite && side < 2; ++side)
        if (mBracketSprites[side])
            engine->BlitSprite(engine->mScreenSprite, mBracketSprites[side], &mBracketPositions[side], nullptr);
    return count;
}

// Draws the pictures of the gauges noted by the last CollectWeaponStatus, in the same order, so
// that call must come first.
void HUD::DrawWeaponStatusPictures()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!mWeaponStatusShown || !engine || !engine->mScreenSprite)
        return;
    for (int i = 0; i < mStatusIconCount; ++i)
        if (HudItemIcon* icon = IconOf(mGauges[mStatusIcons[i]]))
            icon->DrawPicture();
    // Blitted after the pictures, the brackets end up on top where the two overlap.
    for (int side = 0; side < 2; ++side)
        if (mBracketSprites[side])
            engine->BlitSprite(engine->mScreenSprite, mBracketSprites[side], &mBracketPositions[side], nullptr);
}
