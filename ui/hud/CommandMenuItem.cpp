/*
 * Draws menu lines with their open children, decides which are offered, and handles the digit that
 * opens one. Draw applies the door, mode and place rules and records the outcome in mListed, which
 * HandleCommand reads, so a button acts on the lines as last drawn. Opening a line hides its
 * siblings, shows its children or collapses the menu, and hands the order to the menu. Sprites
 * come and go with the shown flag through SetShown.
 */
#include <cstdio>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Sprite.h"
#include "engine/TextUtils.h"
#include "entities/Door.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "ui/Font.h"
#include "ui/hud/CommandMenu.h"

namespace {

GEngine* Engine() { return EngineGlobals::mApplication; }

// Text sprites need a display; in-process runs without one keep the items' logic only.
bool CanMakeSprites()
{
    GEngine* engine = Engine();
    return engine && engine->mDirectDraw;
}

bool SameCaption(const char* caption, const char* doorCaption)
{
    // An empty caption (a missing text) is never taken for one of the door lines.
    return doorCaption[0] && StrEqualNoCase(caption, doorCaption);
}

constexpr int kTextWidth = 250;
constexpr int kTextHeight = 30;
constexpr int kMaxText = 160;

} // namespace

// The number goes into the sprite's name, so it is taken before SetShown may create the sprite.
// When gGameApp exists and its map check returns zero, the line starts hidden whatever its flags;
// mInitialFlags still keeps the flags as passed for Reset.
CommandMenuItem::CommandMenuItem(const char* captionKey, int key, const char* team, const char* code,
                                 CommandMenu* menu, int order, uint32_t flags)
    : mCaption(GetString(captionKey)), mKey(key), mTeam(team), mCode(code), mMenu(menu), mFlags(flags),
      mInitialFlags(flags)
{
    mCommand.mCode = order;
    mNumber = menu ? menu->NextItemNumber() : 0;
    SetShown(gGameApp && !gGameApp->GetMapFlagBit3OrNotBit0() ? 0 : IsShown());
}

// Children belong to their parent line, so deleting a line deletes its whole subtree.
CommandMenuItem::~CommandMenuItem()
{
    ReleaseSprite();
    for (int i = 0; i < mChildren.GetCount(); ++i)
        delete mChildren.Get(i);
}

CommandMenuItem* CommandMenuItem::AddChild(const char* captionKey, int key, const char* team, const char* code,
                                           CommandMenu* menu, int order, uint32_t flags)
{
    auto* child = new CommandMenuItem(captionKey, key, team, code, menu, order, flags);
    child->SetParent(this);
    mChildren.Add(child);
    return child;
}

// The sprite is made once and kept on repeated calls; a caption of 10 characters gives a width of
// 25 * 10 = 250. Without a display or with an empty caption the flag is still set but there is no
// sprite, so Draw tests for one.
void CommandMenuItem::SetShown(int on)
{
    if (!on) {
        mFlags &= ~kFlag_Shown;
        ReleaseSprite();
        return;
    }
    mFlags |= kFlag_Shown;
    const int width = kCharWidth * mCaption.Length();
    if (mSprite || !CanMakeSprites() || width <= 0)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "UICommandItem_%d", mNumber);
    GEngine* engine = Engine();
    mSprite = engine->CreateSprite(name, width, kSpriteHeight);
    engine->SetSpriteTransparent(mSprite, 1);
    ClearSprite();
}

void CommandMenuItem::ClearSprite()
{
    if (mSprite)
        Engine()->FillSprite(mSprite, kColourKey, nullptr, 1.0f);
}

void CommandMenuItem::ReleaseSprite()
{
    GEngine* engine = Engine();
    if (!mSprite || !engine)
        return;
    // Taking the name out deletes the sprite.
    engine->UnlockSprite(mSprite);
    engine->mSprites.Delete(engine->GetSprite(mSprite));
    mSprite = 0;
}

// Without an order, a leaf is available and a parent depends on what lies below it; with an order,
// only its own mAvailable counts.
int CommandMenuItem::IsAvailable() const
{
    if (mCommand.mCode == kOrder_None)
        return mChildren.GetCount() == 0 ? 1 : AnyChildAvailable();
    return mCommand.mAvailable ? 1 : 0;
}

// Unlike in IsAvailable, a leaf with no order and mAvailable unset gives 0, so it cannot make its
// parent available. An unavailable order ends the search of its branch.
int CommandMenuItem::AnyChildAvailable() const
{
    if (mCommand.mAvailable)
        return 1;
    if (mCommand.mCode != kOrder_None)
        return 0;
    for (int i = 0; i < mChildren.GetCount(); ++i)
        if (GetChild(i)->AnyChildAvailable())
            return 1;
    return 0;
}

void CommandMenuItem::Reset()
{
    mFlags = mInitialFlags;
    for (int i = 0; i < mChildren.GetCount(); ++i)
        GetChild(i)->Reset();
    // The flags were overwritten directly, so SetShown brings the sprite into line with them; a
    // sprite that is kept may still hold old text.
    SetShown(IsShown());
    ClearSprite();
}

// No entity, or one that is not a door, counts as not closed.
bool CommandMenuItem::DoorInViewClosed() const
{
    GameEntity* entity = mCommand.mDoor.ResolveServer();
    return entity && entity->IsKindOf("door") && static_cast<door*>(entity)->mState.Get() == door::kDoorState_Closed;
}

bool CommandMenuItem::PassesRules() const
{
    const char* caption = mCaption.Text();
    const bool mirror = mMenu->IsDoorLineAvailable(0);
    const bool pickLock = mMenu->IsDoorLineAvailable(1);
    const bool tryDoor = mMenu->IsDoorLineAvailable(2);
    const bool isMirror = SameCaption(caption, mMenu->GetDoorCaption(0));
    const bool isPickLock = SameCaption(caption, mMenu->GetDoorCaption(1));
    const bool isTryDoor = SameCaption(caption, mMenu->GetDoorCaption(2));
    const bool isStack = SameCaption(caption, mMenu->GetDoorCaption(3));
    // One door line of the four is offered: mirror, else pick lock, else try door, else stack.
    if (mirror && (isStack || isTryDoor || isPickLock))
        return false;
    if (pickLock && (isStack || isTryDoor))
        return false;
    if (tryDoor && isStack)
        return false;
    // Stack has no entry of its own to check, which makes it the fallback. With mirror 0, pick
    // lock 1 and try door 1, only pick lock of the four passes.
    if ((isMirror && !mirror) || (isPickLock && !pickLock) || (isTryDoor && !tryDoor))
        return false;
    return true;
}

void CommandMenuItem::FormatText(char* out, int size) const
{
    // Keys 32 to 40 give the digits 1 to 9, and key 41 gives 0.
    if (!IsOpen() && mKey >= kFirstKey && mKey <= kLastKey)
        std::snprintf(out, static_cast<size_t>(size), "%d %s", mKey == kLastKey ? 0 : mKey - kFirstKey + 1,
                      mCaption.Text());
    else
        std::snprintf(out, static_cast<size_t>(size), "%s", mCaption.Text());
}

void CommandMenuItem::Draw(WindowPoint& pen, int depth, int visible)
{
    // Cleared first, so that a line failing a rule below takes no button.
    mListed = 0;
    if (!mMenu || !PassesRules())
        return;
    const bool closed = DoorInViewClosed();
    // With visible 0 the shown flag is ignored and nothing is blitted, yet lines are still listed
    // and the pen still moves.
    if (visible && !IsShown())
        return;
    if (!IsAlwaysDrawn()) {
        if ((NeedsDoorNotClosed() && closed) || (NeedsDoorClosed() && !closed))
            return;
        // Mode and place must both match: a stealth, inside line is dropped in stealth mode while
        // the menu is outside.
        if (!((IsStealth() && mMenu->IsStealth()) || (IsDynamic() && mMenu->IsDynamic())))
            return;
        if (!((IsInside() && mMenu->IsInside()) || (IsOutside() && mMenu->IsOutside())))
            return;
    }
    Font* font = IsOpen() ? mMenu->GetGoldFont()
                 : (IsEnabled() && IsAvailable()) ? mMenu->GetBlueFont()
                                                  : mMenu->GetGrayFont();
    if (!IsOpen())
        mListed = 1;
    if (visible && mSprite) {
        char text[kMaxText];
        FormatText(text, kMaxText);
        if (font)
            font->DrawText(text, mSprite, WindowPoint{0, 0}, WindowRect{0, 0, kTextWidth, kTextHeight},
                           Font::kAlign_Left, 0);
        const WindowPoint at{pen.x + CommandMenu::kIndent * depth, pen.y};
        Engine()->BlitSprite(Engine()->mScreenSprite, mSprite, &at, nullptr);
    }
    pen.y += CommandMenu::kLineHeight;
    if (IsOpen())
        for (int i = 0; i < mChildren.GetCount(); ++i)
            GetChild(i)->Draw(pen, depth + 1, visible);
}

int CommandMenuItem::HandleCommand(int button, int down, PtrArrayOf<CommandMenuItem>& siblings, CommandMenu* menu)
{
    if (down && IsEnabled() && mListed) {
        if (button == mKey && !IsOpen() && IsAvailable()) {
            SetOpen(1);
            for (int i = 0; i < siblings.GetCount(); ++i) {
                siblings.Get(i)->SetEnabled(0);
                siblings.Get(i)->SetShown(0);
            }
            // The loop also covers this line when it is among the siblings, so it is enabled and
            // shown again here.
            SetEnabled(1);
            SetShown(1);
            if (mChildren.GetCount() > 0) {
                for (int i = 0; i < mChildren.GetCount(); ++i)
                    GetChild(i)->SetShown(1);
            } else {
                menu->Collapse(false);
            }
            menu->SetLastChosen(this);
            menu->SendOrder(this);
            // An open line loses its digit, so the old text must be wiped before the next Draw.
            ClearSprite();
            return 1;
        }
        if (button == kCollapseButton) {
            if (!menu->IsCollapsed())
                menu->Collapse(true);
            return 1;
        }
    }
    // The first child to take the button ends the walk.
    if (IsOpen())
        for (int i = 0; i < mChildren.GetCount(); ++i)
            if (GetChild(i)->HandleCommand(button, down, mChildren, menu))
                return 1;
    return 0;
}
