#pragma once

#include <cstdint>

#include "ai/CommandRecord.h"
#include "engine/PtrArray.h"
#include "engine/Resource.h"
#include "engine/String.h"
#include "engine/Vector3.h"
#include "game/tables/DialogDataTable.h"
#include "platform/WindowMessages.h"
#include "ui/hud/HudElement.h"
#include "ui/hud/VoiceQueue.h"

class Char;
class CommandMenu;
class Font;

// One line of the command menu: its caption and digit, the radio line it speaks, the order it
// carries with what the targeting found for it, its display flags and its children.
class CommandMenuItem {
public:
    enum Flag : uint32_t {
        kFlag_Enabled = 0x1,
        kFlag_Shown = 0x2,
        kFlag_Blue = 0x4,
        kFlag_Red = 0x8,
        kFlag_Stealth = 0x10,
        kFlag_Dynamic = 0x20,
        kFlag_Inside = 0x40,
        kFlag_Outside = 0x80,
        kFlag_DoorNotClosed = 0x100,
        kFlag_DoorClosed = 0x200,
        kFlag_Open = 0x1000,
        kFlag_AlwaysDrawn = 0x2000,
    };
    // The buttons "uicommand0" to "uicommand9" that choose lines.
    static constexpr int kFirstKey = 32;
    static constexpr int kLastKey = 41;
    static constexpr int kCollapseButton = 43;
    static constexpr int kCharWidth = 25;
    static constexpr int kSpriteHeight = 19;
    static constexpr uint32_t kColourKey = 0xFF00FF;

    // The caption is a key of the Strings table (an unknown key gives an empty caption).
    CommandMenuItem(const char* captionKey, int key, const char* team, const char* code, CommandMenu* menu,
                    int order, uint32_t flags);
    virtual ~CommandMenuItem();
    CommandMenuItem(const CommandMenuItem&) = delete;
    CommandMenuItem& operator=(const CommandMenuItem&) = delete;

    virtual CommandMenuItem* AddChild(const char* captionKey, int key, const char* team, const char* code,
                                      CommandMenu* menu, int order, uint32_t flags);
    // Moves the pen down a line when the item passes its display rules; draws it when visible.
    virtual void Draw(WindowPoint& pen, int depth, int visible);
    virtual int HandleCommand(int button, int down, PtrArrayOf<CommandMenuItem>& siblings, CommandMenu* menu);

    int IsEnabled() const { return Has(kFlag_Enabled); }
    void SetEnabled(int on) { Set(kFlag_Enabled, on); }
    int IsShown() const { return Has(kFlag_Shown); }
    // Shown items own a text sprite; hidden ones none.
    void SetShown(int on);
    int IsForBlue() const { return Has(kFlag_Blue); }
    void SetForBlue(int on) { Set(kFlag_Blue, on); }
    int IsForRed() const { return Has(kFlag_Red); }
    void SetForRed(int on) { Set(kFlag_Red, on); }
    int IsStealth() const { return Has(kFlag_Stealth); }
    void SetStealth(int on) { Set(kFlag_Stealth, on); }
    int IsDynamic() const { return Has(kFlag_Dynamic); }
    void SetDynamic(int on) { Set(kFlag_Dynamic, on); }
    int IsInside() const { return Has(kFlag_Inside); }
    void SetInside(int on) { Set(kFlag_Inside, on); }
    int IsOutside() const { return Has(kFlag_Outside); }
    void SetOutside(int on) { Set(kFlag_Outside, on); }
    int NeedsDoorNotClosed() const { return Has(kFlag_DoorNotClosed); }
    void SetNeedsDoorNotClosed(int on) { Set(kFlag_DoorNotClosed, on); }
    int NeedsDoorClosed() const { return Has(kFlag_DoorClosed); }
    void SetNeedsDoorClosed(int on) { Set(kFlag_DoorClosed, on); }
    int IsOpen() const { return Has(kFlag_Open); }
    void SetOpen(int on) { Set(kFlag_Open, on); }
    int IsAlwaysDrawn() const { return Has(kFlag_AlwaysDrawn); }
    void SetAlwaysDrawn(int on) { Set(kFlag_AlwaysDrawn, on); }

    int IsAvailable() const;
    int AnyChildAvailable() const;
    // Back to the flags it was built with, for the whole subtree.
    void Reset();
    CommandRecord& GetCommand() { return mCommand; }
    const CommandRecord& GetCommand() const { return mCommand; }
    void SetParent(CommandMenuItem* parent) { mParent = parent; }
    CommandMenuItem* GetParent() const { return mParent; }
    int GetKey() const { return mKey; }

    const char* GetCaption() const { return mCaption.Text(); }
    const char* GetTeamWord() const { return mTeam.Text(); }
    const char* GetCodeWord() const { return mCode.Text(); }
    uint32_t GetFlags() const { return mFlags; }
    int IsListed() const { return mListed; }
    int GetNumber() const { return mNumber; }
    ResourceHandle GetSprite() const { return mSprite; }
    PtrArrayOf<CommandMenuItem>& GetChildren() { return mChildren; }
    int GetChildCount() const { return mChildren.GetCount(); }
    CommandMenuItem* GetChild(int index) const { return mChildren.Get(index); }
    // The line as drawn: the caption, with its digit in front unless the item is open.
    void FormatText(char* out, int size) const;

private:
    int Has(uint32_t bit) const { return (mFlags & bit) ? 1 : 0; }
    void Set(uint32_t bit, int on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }
    // Whether the menu's door-line and mode/place rules let the item show now.
    bool PassesRules() const;
    bool DoorInViewClosed() const;
    void ClearSprite();
    void ReleaseSprite();

    String mCaption;
    int32_t mKey = -1;
    String mTeam;
    String mCode;
    CommandMenu* mMenu = nullptr;
    CommandRecord mCommand;
    uint32_t mFlags = 0;
    uint32_t mInitialFlags = 0;
    ResourceHandle mSprite = 0;
    PtrArrayOf<CommandMenuItem> mChildren{4};
    CommandMenuItem* mParent = nullptr;
    int32_t mListed = 0;
    int32_t mNumber = 0;
};

// An order waiting for its radio line to be spoken.
struct QueuedCommand {
    int32_t mCode = kOrder_None;
    EntityHandleProperty mTarget;
    EntityHandleProperty mDoor;
    Vector3 mPoint;
    uint32_t mRed = 0;
    uint32_t mBlue = 0;
    float mDueTime = 0.0f;
};

// The orders waiting for their lines, oldest first.
class CommandQueue {
public:
    CommandQueue() = default;
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Hands the oldest order on once the game time reaches its due time (one a call).
    void ProcessDue();
    void Add(int code, const EntityHandleProperty& target, const EntityHandleProperty& door, const Vector3& point,
             uint32_t red, uint32_t blue, float dueTime);

    int GetCount() const { return mOrders.GetCount(); }
    const QueuedCommand* GetAt(int index) const;

private:
    PtrArrayOf<QueuedCommand> mOrders{8};
};

// The officers' order menu in the HUD's panel 1: a tree of numbered lines at the top left walked
// with the digit buttons. A chosen line speaks its radio line and, once spoken, writes its order
// into the local player's character, which carries it to the server.
class CommandMenu : public HudElement {
public:
    enum ModeBit : uint32_t { kMode_Stealth = 0x10, kMode_Dynamic = 0x20, kMode_Inside = 0x40, kMode_Outside = 0x80 };
    enum { kButton_Dynamic = 28, kButton_Stealth = 29, kButton_Toggle = 42, kButton_Collapse = 43 };
    static constexpr int kItemCount = 117;
    static constexpr int kPenX = 20;
    static constexpr int kPenY = 20;
    static constexpr int kCancelY = 200;
    static constexpr int kLineHeight = 15;
    static constexpr int kIndent = 10;
    static constexpr int kDownHealth = 15;
    static constexpr float kTargetingPeriodMs = 0.5f;
    static constexpr const char* kBlueFont = "UI_Hel_12pt_blue-Communications";
    static constexpr const char* kGrayFont = "UI_Hel_12pt_gray-Communications";
    static constexpr const char* kGoldFont = "UI_Hel_12pt_gold-Communications";
    static constexpr const char* kSquelchSound = "SQUELCH";

    // Only the second flag is read: non-zero starts inside, else outside looking in.
    CommandMenu(int first, int second);
    ~CommandMenu() override;

    void Draw() override;
    void Update() override;
    int HandleCommand(int button, int down) override;
    int MouseStep() override { return 0; }

    virtual void Collapse(bool squelch);
    int IsCollapsed() const { return mCollapsed; }
    int NextItemNumber() { return mItemCounter++; }
    void ResetItemNumber() { mItemCounter = 1; }
    void SetLastChosen(CommandMenuItem* item) { mLastChosen = item; }
    CommandMenuItem* GetLastChosen() const { return mLastChosen; }
    virtual void SetLook(const Vector3& position, float heading, float pitch);
    void UpdateTargets();
    int IsStealth() const { return (mMode & kMode_Stealth) ? 1 : 0; }
    void SetStealth(int on) { SetPair(kMode_Stealth, kMode_Dynamic, on); }
    int IsDynamic() const { return (mMode & kMode_Dynamic) ? 1 : 0; }
    void SetDynamic(int on) { SetPair(kMode_Dynamic, kMode_Stealth, on); }
    int IsInside() const { return (mMode & kMode_Inside) ? 1 : 0; }
    void SetInside(int on) { SetPair(kMode_Inside, kMode_Outside, on); }
    int IsOutside() const { return (mMode & kMode_Outside) ? 1 : 0; }
    void SetOutside(int on) { SetPair(kMode_Outside, kMode_Inside, on); }
    virtual void SendOrder(CommandMenuItem* item);
    int IsVisible() const { return mVisible; }
    void FindAvailableCaptions(const char* const captions[3], uint8_t out[3]) const;
    Font* GetBlueFont() const { return mBlueFont; }
    Font* GetGrayFont() const { return mGrayFont; }
    Font* GetGoldFont() const { return mGoldFont; }
    virtual void SetPlayer(Char* player);

    Char* GetPlayer() const { return mPlayer; }
    const Vector3& GetLookPosition() const { return mLookPosition; }
    float GetLookHeading() const { return mLookHeading; }
    float GetLookPitch() const { return mLookPitch; }
    int GetRootCount() const { return mRoots.GetCount(); }
    CommandMenuItem* GetRoot(int index) const { return mRoots.Get(index); }
    int GetItemCount() const { return mAllItems.GetCount(); }
    CommandMenuItem* GetItem(int index) const { return mAllItems.Get(index); }
    CommandMenuItem* GetCancelLine() const { return mCancel; }
    // Mirror, pick lock and try door: some line of the caption is available (set by Draw).
    int IsDoorLineAvailable(int which) const { return which >= 0 && which < 3 ? mDoorLines[which] : 0; }
    // The captions of the mirror, pick lock, try door and stack lines.
    const char* GetDoorCaption(int which) const { return which >= 0 && which < 4 ? mDoorCaptions[which].Text() : ""; }
    int GetLookedAtArmed() const { return mLookedAtArmed; }
    int GetLookedAtCompliance() const { return mLookedAtCompliance; }
    VoiceQueue& GetRadio() { return mRadio; }
    const CommandQueue& GetPending() const { return mPending; }
    const DialogLine& GetSquelch() const { return mSquelch; }

    // Stands in for the targeting service (null: the service again); tests mark orders with it.
    using TargetingHook = void (*)(void* context, CommandRecord* const* records, int count, CommandLook& look);
    void SetTargetingHook(TargetingHook hook, void* context)
    {
        mTargetingHook = hook;
        mTargetingContext = context;
    }

private:
    void SetPair(uint32_t on, uint32_t off, int set)
    {
        mMode = set ? ((mMode | on) & ~off) : ((mMode | off) & ~on);
    }
    void BuildTree();
    void ListSubtree(CommandMenuItem* item);
    // Picks the radio line's words for what the item addresses.
    void RadioWords(const CommandMenuItem& item, String& noun, String& verb, String& dialogCase);
    float RadioDelay() const;

    PtrArrayOf<CommandMenuItem> mRoots{8};
    PtrArrayOf<CommandMenuItem> mAllItems{128};
    uint8_t mDoorLines[3] = {};
    String mDoorCaptions[4];
    uint32_t mMode = 0;
    int32_t mItemCounter = 0;
    int32_t mVisible = 1;
    CommandMenuItem* mLastChosen = nullptr;
    CommandMenuItem* mCancel = nullptr;
    float mNextTargeting = 0.0f;
    VoiceQueue mRadio;
    CommandQueue mPending;
    Font* mBlueFont = nullptr;
    Font* mGrayFont = nullptr;
    Font* mGoldFont = nullptr;
    Vector3 mLookPosition;
    float mLookHeading = 0.0f;
    float mLookPitch = 0.0f;
    int32_t mLookedAtArmed = 0;
    int32_t mLookedAtCompliance = 1;
    // The squelch as a line of its own, so that the radio queue plays it in turn.
    DialogLine mSquelch;
    int32_t mCollapsed = 1;
    Char* mPlayer = nullptr;
    TargetingHook mTargetingHook = nullptr;
    void* mTargetingContext = nullptr;
    // Scratch for the targeting pass, so that a frame allocates nothing.
    CommandRecord* mTargetScratch[kItemCount] = {};
};
