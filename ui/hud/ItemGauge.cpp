#include "ui/hud/ItemGauge.h"

#include "objects/Client.h"
#include "ui/hud/HudState.h"

void HudItemIcon::Init(const char*, int offsetX, int offsetY, int key, int item, int showsCount, int state)
{
    mIconOffsetX = offsetX;
    mIconOffsetY = offsetY;
    mKey = key;
    mItem = item;
    mShowsCount = showsCount;
    mState = state;
    mBlink = 0;
    mLastCount = 0;
}

void HudItemIcon::TickBlink()
{
    if (mBlink > 0)
        --mBlink;
}

int HudItemIcon::OnKey(int, int) { return 0; }

int HudItemIcon::CollectDrawables(RenderObject**, int) { return 0; }

void HudItemIcon::SetCount(int count) { mLastCount = count; }

void ItemGauge::Update()
{
    const Client* client = GetClient();
    if (client && client->GetButton(kUseButton))
        HudState::mPendingActions |= kItemUseBit;
}
