/*
 * Builds the tree of orders the player can give and turns a chosen line into radio speech and an
 * AI command. The constructor makes the tree from the tables below and flattens it into mAllItems.
 * Draw refreshes the items' targets before it draws, and HandleCommand offers buttons to the
 * roots. SendOrder queues the speech and puts most orders into mPending, from which Update
 * releases them when they are due. Both Draw and Update must therefore keep running: without the
 * first, targets go stale, and without the second, queued orders stay unsent.
 */
#include "ui/hud/CommandMenu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/CommandTargeting.h"
#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "menus/Career.h"
#include "objects/Client.h"
#include "ui/QuitPrompt.h"

namespace {

using Item = CommandMenuItem;

// Rule bits that the table rows combine; AddOrderList copies them into the flags of each item.
constexpr uint32_t kS = Item::kFlag_Stealth;
constexpr uint32_t kD = Item::kFlag_Dynamic;
constexpr uint32_t kIn = Item::kFlag_Inside;
constexpr uint32_t kOut = Item::kFlag_Outside;
constexpr uint32_t kAnyPlace = kIn | kOut;
constexpr uint32_t kBothModes = kS | kD;
constexpr uint32_t kOpenDoor = Item::kFlag_DoorNotClosed;
constexpr uint32_t kShutDoor = Item::kFlag_DoorClosed;

// Names the list that hangs under a line.
enum SubList { kSub_None, kSub_Search, kSub_Deploy, kSub_Orders, kSub_Report };

// One line of the order list. Rows may share a digit, and so a key, and differ in their rules:
// digit 2 is ui_enterClear in stealth outside but ui_clear in stealth inside. A row whose order is
// kOrder_None only opens its sub-list.
struct OrderRow {
    int digit;
    const char* caption;
    const char* code;
    int order;
    uint32_t rules;
    SubList sub;
};

// Built three times, under the element and under each team.
constexpr OrderRow kOrderList[] = {
    {1, "ui_mirror", "STK_INT_MIRROR", kOrder_Mirror, kS | kAnyPlace | kOpenDoor, kSub_None},
    {1, "ui_pickLock", "STK_INT_PK_LCK", kOrder_PickLock, kS | kAnyPlace | kShutDoor, kSub_None},
    {1, "ui_tryDoor", "STK_INT_TRY_DOR", kOrder_TryDoor, kS | kAnyPlace | kShutDoor, kSub_None},
    {1, "ui_stack", "STK_INT", kOrder_Stack, kS | kAnyPlace, kSub_None},
    {1, "ui_breachBangMakeEntry", "BREACH_CLR_EXT", kOrder_BangClear, kD | kOut, kSub_None},
    {1, "ui_bangClear", "BANG_CLR", kOrder_BangClear, kD | kIn | kOpenDoor, kSub_None},
    {1, "ui_breachBangClear", "BREACH_CLR_INT", kOrder_BangClear, kD | kIn | kShutDoor, kSub_None},
    {2, "ui_enterClear", "STK_EXT_CLEAR", kOrder_StackClear, kS | kOut, kSub_None},
    {2, "ui_clear", "STK_INT_CLEAR", kOrder_StackClear, kS | kIn, kSub_None},
    {2, "ui_breachMakeEntry", "CLR_EXT", kOrder_Clear, kD | kOut, kSub_None},
    {2, "ui_moveClear", "CLR", kOrder_Clear, kD | kIn | kOpenDoor, kSub_None},
    {2, "ui_breachClear", "CLR_INT", kOrder_Clear, kD | kIn | kShutDoor, kSub_None},
    {3, "ui_search", "SEARCH", kOrder_None, kS | kAnyPlace, kSub_Search},
    {3, "ui_search", "SEARCH", kOrder_None, kD | kAnyPlace, kSub_Search},
    {4, "ui_cover", "COVER", kOrder_StealthCover, kS | kAnyPlace, kSub_None},
    {4, "ui_cover", "COVER", kOrder_Cover, kD | kAnyPlace, kSub_None},
    {5, "ui_fallIn", "FALL_IN", kOrder_StealthFallIn, kS | kAnyPlace, kSub_None},
    {5, "ui_fallIn", "FALL_IN", kOrder_FallIn, kD | kAnyPlace, kSub_None},
    {6, "ui_deployChemlite", "DEPLOY_CHEM", kOrder_StealthChemlite, kS | kAnyPlace, kSub_None},
    {6, "ui_deploy", "DEPLOY", kOrder_None, kD | kAnyPlace, kSub_Deploy},
    {7, "ui_disable", "DISABLE", kOrder_StealthDisable, kS | kAnyPlace, kSub_None},
    {7, "ui_disable", "DISABLE", kOrder_Disable, kD | kAnyPlace, kSub_None},
    {8, "ui_restrain", "RESTRAIN", kOrder_StealthRestrain, kS | kAnyPlace, kSub_None},
    {8, "ui_restrain", "RESTRAIN", kOrder_Restrain, kD | kAnyPlace, kSub_None},
};

// Lists whose lines take the mode of their parent: the order of each mode.
struct SubRow {
    int digit;
    const char* caption;
    const char* code;
    int stealthOrder;
    int dynamicOrder;
};

constexpr SubRow kSearchList[] = {
    {1, "ui_left", "SEARCH_LEFT", kOrder_StealthSearchLeft, kOrder_SearchLeft},
    {2, "ui_right", "SEARCH_RIGHT", kOrder_StealthSearchRight, kOrder_SearchRight},
    {3, "ui_continue", "SEARCH_CONT", kOrder_StealthSearchContinue, kOrder_SearchContinue},
};

// Hung only under the dynamic deploy line. Both order columns are equal, as these orders do not
// depend on the mode.
constexpr SubRow kDeployList[] = {
    {1, "ui_chemlite", "DEPLOY_CHEM", kOrder_DeployChemlite, kOrder_DeployChemlite},
    {2, "ui_c2", "DEPLOY_C2", kOrder_DeployC2, kOrder_DeployC2},
    {3, "ui_flashbang", "DEPLOY_BANG", kOrder_DeployFlashbang, kOrder_DeployFlashbang},
    {4, "ui_gas", "DEPLOY_GAS", kOrder_DeployGas, kOrder_DeployGas},
    {5, "ui_shotgun", "DEPLOY_1OZ", kOrder_Deploy1oz, kOrder_Deploy1oz},
};

// The two order columns must stay equal: BuildTree passes both mode bits for this list, and
// AddSubList then takes the stealth column.
constexpr SubRow kReportList[] = {
    {1, "ui_down", "DOWN", kOrder_Down, kOrder_Down},
    {2, "ui_evacuate", "EVAC", kOrder_Evacuate, kOrder_Evacuate},
    {3, "ui_neutralized", "NEUT", kOrder_Neutralized, kOrder_Neutralized},
    {4, "ui_contact", "CONTACT", kOrder_Contact, kOrder_Contact},
    {5, "ui_missionComplete", "COMPLETE", kOrder_Complete, kOrder_Complete},
};

// One top line. The team and code words become the noun and verb of the radio line, and teams is 0
// for lines that address no team.
struct RootRow {
    int digit;
    const char* caption;
    const char* team;
    const char* code;
    int order;
    uint32_t teams;
    SubList sub;
};

constexpr RootRow kRoots[] = {
    {1, "ui_element", "ELEMENT", "TEAM_NAME", kOrder_Element, Item::kFlag_Red | Item::kFlag_Blue, kSub_Orders},
    {2, "ui_red", "RED_TEAM", "TEAM_NAME", kOrder_Red, Item::kFlag_Red, kSub_Orders},
    {3, "ui_blue", "BLUE_TEAM", "TEAM_NAME", kOrder_Blue, Item::kFlag_Blue, kSub_Orders},
    {4, "ui_report", "REPORT", "ALL", kOrder_None, 0, kSub_Report},
    {5, "ui_areaCleared", "PLAYER", "CLEARED", kOrder_Cleared, 0, kSub_None},
    {6, "ui_compromised", "PLAYER", "COMPROMISED", kOrder_Compromised, 0, kSub_None},
    {7, "ui_compliance", "PLAYER", "COMPLIANCE", kOrder_Compliance, 0, kSub_None},
};

// The order matters: all four captions are looked up, but Draw checks the first three for
// availability.
constexpr const char* kDoorCaptionKeys[4] = {"ui_mirror", "ui_pickLock", "ui_tryDoor", "ui_stack"};
// Report lines are spoken under this word, not under the REPORT of their root.
constexpr const char* kReportTeam = "PLAYER";

// Digits count from 1, so digit 1 is kFirstKey itself and digit 3 is kFirstKey + 2.
int KeyOf(int digit) { return Item::kFirstKey + digit - 1; }

template <int N>
void AddSubList(Item* parent, const SubRow (&rows)[N], const char* team, uint32_t flags, CommandMenu* menu)
{
    // Flags holding both modes count as stealth here.
    const bool stealth = (flags & kS) != 0;
    for (const SubRow& row : rows)
        parent->AddChild(row.caption, KeyOf(row.digit), team, row.code, menu,
                         stealth ? row.stealthOrder : row.dynamicOrder, flags);
}

void AddOrderList(Item* root, const char* team, uint32_t teams, CommandMenu* menu)
{
    for (const OrderRow& row : kOrderList) {
        const uint32_t flags = Item::kFlag_Enabled | row.rules | teams;
        Item* item = root->AddChild(row.caption, KeyOf(row.digit), team, row.code, menu, row.order, flags);
        // A sub-list keeps its parent's mode and teams but drops the place and door conditions.
        // The dynamic search line, for example, gives children with kD, kIn and kOut, which take
        // the dynamicOrder column.
        const uint32_t subFlags = Item::kFlag_Enabled | (row.rules & kBothModes) | kAnyPlace | teams;
        if (row.sub == kSub_Search)
            AddSubList(item, kSearchList, team, subFlags, menu);
        else if (row.sub == kSub_Deploy)
            AddSubList(item, kDeployList, team, subFlags, menu);
    }
}

GEngine* Engine() { return EngineGlobals::mApplication; }

// The character the orders go into: the client's local object.
Char* LocalCharacter(Char* fallback)
{
    Client* client = GetClient();
    GameEntity* local = client ? client->GetLocalObject() : nullptr;
    // The fallback serves only when there is no client or no local object; a local object of
    // another kind gives whatever AsChar answers.
    return local ? AsChar(local) : fallback;
}

void WriteOrder(Char* character, int code, const EntityHandleProperty& target, const EntityHandleProperty& door,
                const Vector3& point, uint32_t red, uint32_t blue)
{
    // With no character to carry it, the order is dropped without notice.
    if (character)
        character->SetAICommand(code, &target, &door, point, static_cast<int>(red), static_cast<int>(blue));
}

// The part of the verb before the marker, then the number.
void ReplaceMarker(String& verb, char marker, int number)
{
    const char* text = verb.Text();
    const char* at = std::strchr(text, marker);
    // A word without the marker is left as it is, so callers need not check for it first.
    if (!at)
        return;
    char out[96];
    // CIVI_COMPLY_* with 2 becomes CIVI_COMPLY_2, and anything after the marker is lost. The
    // result is built in a separate buffer because text points into the string being replaced; it
    // is cut at 95 characters.
    std::snprintf(out, sizeof out, "%.*s%d", static_cast<int>(at - text), text, number);
    verb = out;
}

} // namespace

// --- The pending orders

CommandQueue::~CommandQueue()
{
    // Orders still waiting are deleted without being carried out.
    for (int i = 0; i < mOrders.GetCount(); ++i)
        delete mOrders.Get(i);
}

const QueuedCommand* CommandQueue::GetAt(int index) const
{
    return index >= 0 && index < mOrders.GetCount() ? mOrders.Get(index) : nullptr;
}

void CommandQueue::Add(int code, const EntityHandleProperty& target, const EntityHandleProperty& door,
                       const Vector3& point, uint32_t red, uint32_t blue, float dueTime)
{
    auto* order = new QueuedCommand;
    order->mCode = code;
    // The handles are taken by value now, so when the menu item is given a new target later, the
    // queued order keeps the one it was given with.
    order->mTarget = target.Get();
    order->mDoor = door.Get();
    order->mPoint = point;
    order->mRed = red;
    order->mBlue = blue;
    order->mDueTime = dueTime;
    mOrders.Add(order);
}

void CommandQueue::ProcessDue()
{
    // Only the front order is looked at, and one call releases one order at most. A later order
    // waits behind it even if its own time has already come.
    if (mOrders.GetCount() == 0 || GameApp::mGameTime < mOrders.Get(0)->mDueTime)
        return;
    QueuedCommand* order = mOrders.Get(0);
    // Taken out before it is carried out, so nothing called below can find it still queued.
    mOrders.RemoveAt(0);
    // This order is not for the AI: it opens the quit prompt.
    if (order->mCode == kOrder_Complete) {
        if (gGameApp)
            gGameApp->OpenScreen(new QuitPrompt(gGameApp));
    } else {
        WriteOrder(LocalCharacter(nullptr), order->mCode, order->mTarget, order->mDoor, order->mPoint, order->mRed,
                   order->mBlue);
    }
    delete order;
}

// --- The menu

CommandMenu::CommandMenu(int, int second)
{
    SetAnchor(kAnchor_TopLeft);
    // The starting mode follows the career; without one the menu starts dynamic.
    const Career* career = gGameApp ? gGameApp->mCareer : nullptr;
    if (career && career->mStealth)
        SetStealth(1);
    else
        SetDynamic(1);
    SetInside(second != 0);
    // Kept apart from mRoots with no key of its own, so it is not in the flat list and has to be
    // drawn and deleted separately.
    mCancel = new CommandMenuItem("ui_cancel", -1, "", "", this, kOrder_None,
                                  Item::kFlag_Enabled | Item::kFlag_Shown | Item::kFlag_AlwaysDrawn);
    if (gGameApp) {
        mBlueFont = gGameApp->GetFont(kBlueFont);
        mGrayFont = gGameApp->GetFont(kGrayFont);
        mGoldFont = gGameApp->GetFont(kGoldFont);
    }
    for (int i = 0; i < 4; ++i)
        mDoorCaptions[i] = GetString(kDoorCaptionKeys[i]);
    BuildTree();
    // Done once, when the tree is complete. An item added afterwards would get no targets and
    // would be missed by the caption check. The list only borrows the items, as the destructor
    // deletes through the roots.
    for (int i = 0; i < mRoots.GetCount(); ++i)
        ListSubtree(mRoots.Get(i));
    mSquelch.soundName = kSquelchSound;
    if (GEngine* engine = Engine())
        mSquelch.soundData = engine->LoadSoundRes(kSquelchSound, 1);
}

CommandMenu::~CommandMenu()
{
    // The radio may still hold the address of mSquelch, a member of this menu, so it is stopped
    // while that still exists.
    mRadio.Stop();
    for (int i = 0; i < mRoots.GetCount(); ++i)
        delete mRoots.Get(i);
    delete mCancel;
}

void CommandMenu::BuildTree()
{
    // Top lines start shown and carry both modes and both places, so those rules do not single any
    // of them out.
    const uint32_t rootFlags = Item::kFlag_Enabled | Item::kFlag_Shown | kBothModes | kAnyPlace;
    for (const RootRow& row : kRoots) {
        auto* root = new CommandMenuItem(row.caption, KeyOf(row.digit), row.team, row.code, this, row.order,
                                         rootFlags | row.teams);
        if (row.sub == kSub_Orders)
            AddOrderList(root, row.team, row.teams, this);
        else if (row.sub == kSub_Report)
            AddSubList(root, kReportList, kReportTeam, Item::kFlag_Enabled | kBothModes | kAnyPlace, this);
        mRoots.Add(root);
    }
}

void CommandMenu::ListSubtree(CommandMenuItem* item)
{
    // A parent comes before its children, which fixes the order in which UpdateTargets fills its
    // limited scratch array.
    mAllItems.Add(item);
    for (int i = 0; i < item->GetChildCount(); ++i)
        ListSubtree(item->GetChild(i));
}

void CommandMenu::SetPlayer(Char* player) { mPlayer = player; }

void CommandMenu::SetLook(const Vector3& position, float heading, float pitch)
{
    mLookPosition = position;
    mLookHeading = heading;
    mLookPitch = pitch;
}

void CommandMenu::Collapse(bool squelch)
{
    for (int i = 0; i < mRoots.GetCount(); ++i)
        mRoots.Get(i)->Reset();
    // Queued by address, so the same message object serves each time.
    if (squelch)
        mRadio.Enqueue(&mSquelch);
    mCollapsed = 1;
}

void CommandMenu::UpdateTargets()
{
    GEngine* engine = Engine();
    const float now = engine ? static_cast<float>(engine->GetTime()) : 0.0f;
    // Draw calls this every frame, but the targeting runs only once per kTargetingPeriodMs of
    // engine time. Without an engine the time stays 0.
    if (!(now > mNextTargeting))
        return;
    // Set before the checks below, so a pass that ends early also waits a full period.
    mNextTargeting = now + kTargetingPeriodMs;
    // A look position at the origin, within 0.001 on each axis, is taken as not given yet; SetLook
    // has to supply one first.
    if (std::fabs(mLookPosition.x) <= 0.001f && std::fabs(mLookPosition.y) <= 0.001f &&
        std::fabs(mLookPosition.z) <= 0.001f)
        return;
    CommandLook look;
    look.mEye = mLookPosition;
    look.mHeading = mLookHeading;
    look.mPitch = mLookPitch;
    int count = 0;
    for (int i = 0; i < mAllItems.GetCount() && count < kItemCount; ++i) {
        CommandMenuItem* item = mAllItems.Get(i);
        // Lines that only open a list have nothing to aim.
        if (!item->IsEnabled() || item->GetCommand().mCode == kOrder_None)
            continue;
        // The records are passed by address, so what the targeting writes lands in the items that
        // SendOrder reads later.
        mTargetScratch[count++] = &item->GetCommand();
        // Hidden items still get targets, but only those on show decide which teams the look
        // stands for.
        if (item->IsShown()) {
            look.mRed |= item->IsForRed();
            look.mBlue |= item->IsForBlue();
        }
    }
    // An installed hook replaces the built-in targeting. With nothing collected neither runs, and
    // look keeps its initial values.
    if (count > 0 && mTargetingHook)
        mTargetingHook(mTargetingContext, mTargetScratch, count, look);
    else if (count > 0)
        CommandTargeting::Update(mTargetScratch, count, look);
    mLookedAtArmed = look.mArmed;
    mLookedAtCompliance = look.mCompliance;
    // Where the player looks decides between the outside and inside lines, so the captions have to
    // be checked after this.
    SetOutside(look.mExterior);
}

void CommandMenu::FindAvailableCaptions(const char* const captions[3], uint8_t out[3]) const
{
    for (int c = 0; c < 3; ++c) {
        out[c] = 0;
        if (!captions[c] || !captions[c][0])
            continue;
        // The same caption hangs under the element and under each team, so the search stops at the
        // first available copy.
        for (int i = 0; i < mAllItems.GetCount() && !out[c]; ++i) {
            const CommandMenuItem* item = mAllItems.Get(i);
            out[c] = StrEqualNoCase(item->GetCaption(), captions[c]) && item->IsAvailable() ? 1 : 0;
        }
    }
}

void CommandMenu::Draw()
{
    UpdateTargets();
    const char* captions[3] = {mDoorCaptions[0].Text(), mDoorCaptions[1].Text(), mDoorCaptions[2].Text()};
    FindAvailableCaptions(captions, mDoorLines);
    WindowPoint pen{kPenX, kPenY};
    // mVisible is handed down instead of being tested here, so each item decides for itself what
    // to draw while the menu is hidden.
    for (int i = 0; i < mRoots.GetCount(); ++i)
        mRoots.Get(i)->Draw(pen, 0, mVisible);
    // A pen of its own at a fixed height, so the cancel line does not depend on how far the tree
    // is open.
    WindowPoint cancel{kPenX, kCancelY};
    mCancel->Draw(cancel, 0, mVisible);
}

void CommandMenu::Update()
{
    // While the player is down, the radio queue and the pending orders both stand still; they are
    // not cleared.
    if (!mPlayer || mPlayer->mHealth.Get() <= kDownHealth)
        return;
    mRadio.Update();
    mPending.ProcessDue();
}

int CommandMenu::HandleCommand(int button, int down)
{
    // Comes first, so when the map flags rule orders out, no button can change the mode or the
    // visibility either.
    if (gGameApp && !gGameApp->GetMapFlagBit3OrNotBit0())
        return 0;
    if (down) {
        if (button == kButton_Dynamic) {
            if (IsStealth())
                SetStealth(0);
            // Answers 0 although the button did its work, so the caller sees it as not taken. The
            // stealth button does the same.
            return 0;
        }
        if (button == kButton_Stealth) {
            if (IsDynamic())
                SetDynamic(0);
            return 0;
        }
        if (button == kButton_Toggle) {
            mVisible = !mVisible;
            // Runs on opening as well as closing, so the menu comes up with its lists reset; no
            // squelch is played.
            Collapse(false);
            return 1;
        }
    }
    for (int i = 0; i < mRoots.GetCount(); ++i) {
        if (mRoots.Get(i)->HandleCommand(button, down, mRoots, this)) {
            // Any other button that is taken means a list is in use again. The collapse button
            // must not clear the flag, or it would undo what Collapse set.
            if (button != kButton_Collapse)
                mCollapsed = 0;
            return 1;
        }
    }
    return 0;
}

// Chooses the three keys under which SendOrder looks up the radio line. It can also raise the
// player's compliance level, so call it once per order and not merely to look up the words.
void CommandMenu::RadioWords(const CommandMenuItem& item, String& noun, String& verb, String& dialogCase)
{
    const CommandRecord& command = item.GetCommand();
    const uint32_t kind = command.mTargetKind;
    noun = item.GetTeamWord();
    verb = item.GetCodeWord();
    dialogCase = IsStealth() ? "STEALTH" : "DYNAMIC";
    // Points into verb, so it must not be read once verb has been assigned; the branches that
    // assign return without using it again.
    const char* v = verb.Text();
    if (std::strcmp(v, "COMPLIANCE") == 0) {
        switch (kind) {
        case kTargetKind_None:
            verb = "DEFAULT_COMPLY^";
            dialogCase = "HIDDEN";
            break;
        case kTargetKind_Officer: noun = ""; break;
        case kTargetKind_Civilian:
            verb = "CIVI_COMPLY_*";
            dialogCase = "UNARMED";
            break;
        case kTargetKind_Suspect:
            verb = "SUS_COMPLY_*";
            dialogCase = mLookedAtArmed ? "ARMED" : "UNARMED";
            break;
        case kTargetKind_Hostage: {
            GameEntity* target = command.mTarget.ResolveClient();
            // The word for a kid has no marker, so no number is put into it.
            verb = target && target->IsKindOf("kid") ? "HOST_C_COMPLY" : "HOST_COMPLY_*";
            dialogCase = "UNARMED";
            break;
        }
        default: break;
        }
        ReplaceMarker(verb, '*', mLookedAtCompliance);
        if (std::strchr(verb.Text(), '^') && mPlayer) {
            // The level is read before it is raised: at level 1 the word becomes DEFAULT_COMPLY1,
            // and the next shout uses the raised level.
            ReplaceMarker(verb, '^', mPlayer->mComplianceLevel.Get());
            mPlayer->RaiseCompliance();
        }
        return;
    }
    if (std::strcmp(v, "COMPLETE") == 0) {
        Career* career = gGameApp ? gGameApp->mCareer : nullptr;
        // Only an answer of exactly 1 counts as success; with no career the word is INCOMPLETE.
        verb = career && career->IsMissionSuccessful(career->mRecord) == 1 ? "COMPLETE" : "INCOMPLETE";
        // This line is looked up under STEALTH in both modes.
        dialogCase = "STEALTH";
        return;
    }
    // Indexed by target kind, with the hostage last. Null keeps the general word: CONTACT becomes
    // HOST_CONTACT for a hostage and stays CONTACT for a suspect. A new kind needs an entry in all
    // four tables and a wider bound below.
    static const char* const kDown[] = {nullptr, "OFFICER_DOWN", "CIVI_DOWN", "SUSPECT_DOWN", "HOST_DOWN"};
    static const char* const kEvac[] = {nullptr, "OFFICER_EVAC", "CIVI_EVAC", "SUSPECT_EVAC", "HOST_EVAC"};
    static const char* const kNeut[] = {nullptr, nullptr, "CIVI_NEUT", "SUSPECT_NEUT", "HOST_NEUT"};
    static const char* const kContact[] = {nullptr, nullptr, nullptr, nullptr, "HOST_CONTACT"};
    struct Refinement {
        const char* verb;
        const char* const* byKind;
    };
    static const Refinement kRefinements[] = {{"DOWN", kDown}, {"EVAC", kEvac}, {"NEUT", kNeut}, {"CONTACT", kContact}};
    for (const Refinement& r : kRefinements)
        if (std::strcmp(verb.Text(), r.verb) == 0 && kind <= kTargetKind_Hostage && r.byKind[kind])
            verb = r.byKind[kind];
}

// Time until the radio falls silent: the length of the queued lines plus what is left of the
// current one. Queued lines of 1.5 and 2 with 0.5 left to play give 4.
float CommandMenu::RadioDelay() const
{
    float delay = 0.0f;
    for (int i = 0; i < mRadio.GetQueuedCount(); ++i)
        delay += DialogLineLength(mRadio.GetQueued(i));
    const float left = mRadio.GetEndTime() - GameApp::mGameTime;
    if (mRadio.GetCurrent() && left > 0.0f)
        delay += left;
    return delay;
}

void CommandMenu::SendOrder(CommandMenuItem* item)
{
    if (!item)
        return;
    String noun;
    String verb;
    String dialogCase;
    RadioWords(*item, noun, verb, dialogCase);
    const DialogMessage* entry = GetDialogLine(noun.Text(), verb.Text(), dialogCase.Text());
    // With no matching dialog the order still goes out, only unspoken. The radio gets plain
    // pointers, so the dialog entry keeps ownership of its lines.
    if (entry)
        for (const auto& line : entry->lines)
            mRadio.Enqueue(line.get());
    const CommandRecord& command = item->GetCommand();
    // Passed on as flag bits, not as 0 or 1.
    const uint32_t red = item->IsForRed() ? uint32_t{Item::kFlag_Red} : 0u;
    const uint32_t blue = item->IsForBlue() ? uint32_t{Item::kFlag_Blue} : 0u;
    // Tested after the speech is queued, so a line without an order is still spoken.
    if (command.mCode == kOrder_None)
        return;
    // Compliance acts at once instead of waiting for the speech, and falls back to mPlayer when
    // there is no local object.
    if (command.mCode == kOrder_Compliance) {
        WriteOrder(LocalCharacter(mPlayer), command.mCode, command.mTarget, command.mDoor, command.mPoint, red, blue);
        return;
    }
    // RadioDelay has to be read after the lines above are queued, so that it counts them and the
    // order takes effect when they have been spoken. At game time 100 with 2.5 of speech waiting,
    // it is due at 102.5.
    mPending.Add(command.mCode, command.mTarget, command.mDoor, command.mPoint, red, blue,
                 GameApp::mGameTime + RadioDelay());
}
