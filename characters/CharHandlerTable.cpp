/*
 * Runs a character's state machine: events are looked up in rows read from a data file, and the
 * row found names a member function of the character to call and the state to enter. Build
 * registers the standard handlers, then takes rows already kept for the same file or reads the
 * file and adds the default rows. PostEvent does the work at run time, trying the current state's
 * rows before those valid in any state. The rows may be shared between machines, while the current
 * state and the handler list belong to each machine alone.
 */
#include "characters/CharHandlerTable.h"

#include "characters/Char.h"
#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/tables/DataTable.h"

namespace {

struct HandlerEntry {
    CharHandler handler;
    const char* name;
};

// Registration order gives each handler its index; rows of every kind's file refer to the names.
const HandlerEntry kStandardHandlers[CharHandlerTable::kStandardHandlerCount] = {
    {&Char::HandleDoNothing, "DoNothing"},
    {&Char::HandlePlay, "Play"},
    {&Char::HandlePlayRandom, "PlayRandom"},
    {&Char::HandleLowerDone, "LowerDone"},
    {&Char::HandleUpperDone, "UpperDone"},
    {&Char::HandleDebug, "Debug"},
    {&Char::HandleItemTrans, "ItemTrans"},
    {&Char::HandleItemUse, "ItemUse"},
    {&Char::HandleItemOnTime, "ItemOnTime"},
    {&Char::HandleItemDone, "ItemDone"},
    {&Char::HandleItemCanceled, "ItemCanceled"},
    {&Char::HandleItemTrigger, "ItemTrigger"},
    {&Char::HandleItemTakeOutDone, "ItemTakeOutDone"},
    {&Char::HandleItemTakeOutCanceled, "ItemTakeOutCanceled"},
    {&Char::HandleItemPutAwayDone, "ItemPutAwayDone"},
    {&Char::HandleItemPutAwayCanceled, "ItemPutAwayCanceled"},
    {&Char::HandleItemLink, "ItemLink"},
    {&Char::HandleItemUnlink, "ItemUnlink"},
    {&Char::HandleItemReload, "ItemReload"},
    {&Char::HandleItemReloadDone, "ItemReloadDone"},
    {&Char::HandleItemReloadCanceled, "ItemReloadCanceled"},
    {&Char::HandleItemReloadLink, "ItemReloadLink"},
    {&Char::HandleItemReloadUnlink, "ItemReloadUnlink"},
    {&Char::HandleItemDrop, "ItemDrop"},
    {&Char::HandleSpawnInventoryEvidence, "SpawnInventoryEvidence"},
    {&Char::HandleItemDropMag, "ItemDropMag"},
    {&Char::HandleGenericUse, "GenericUse"},
    {&Char::HandleGenericOnTime, "GenericOnTime"},
    {&Char::HandleGenericDone, "GenericDone"},
    {&Char::HandleGenericCanceled, "GenericCanceled"},
    {&Char::HandleGenericTrigger, "GenericTrigger"},
    {&Char::HandleStandToCrouch, "StandToCrouch"},
    {&Char::HandleCrouchToStand, "CrouchToStand"},
    {&Char::HandleExplicitCrouch, "ExplicitCrouch"},
    {&Char::HandleTurn, "Turn"},
    {&Char::HandleDowned, "Downed"},
    {&Char::HandleKilled, "Killed"},
    {&Char::HandleFlashlight, "flashlight"},
    {&Char::HandleAim, "aim"},
    {&Char::HandleLLean, "LLean"},
    {&Char::HandleRLean, "RLean"},
    {&Char::HandleNoLean, "NoLean"},
    {&Char::HandlePlayMove, "PlayMove"},
    {&Char::HandlePlayBase, "PlayBase"},
    {&Char::HandlePlayDialog, "PlayDialog"},
    {&Char::HandlePlayHide, "PlayHide"},
    {&Char::HandlePlayUnhide, "PlayUnhide"},
    {&Char::HandlePlayHideDie, "PlayHideDie"},
    {&Char::HandleUnhideDone, "UnhideDone"},
};

// The handler text may carry more than a name: both debug rows name Debug, with on or off in
// parentheses.
struct DefaultRow {
    const char* event;
    const char* handler;
};

const DefaultRow kStandardDefaults[CharHandlerTable::kStandardDefaultCount] = {
    {"Play", "Play"},
    {"PlayRandom", "PlayRandom"},
    {"timer", "LowerDone"},
    {"timer2", "UpperDone"},
    {"debugon", "Debug(on)"},
    {"debugoff", "Debug(off)"},
    {"GenericUse", "GenericUse"},
    {"GenericOnTime", "GenericOnTime"},
    {"GenericCanceled", "GenericCanceled"},
    {"GenericDone", "GenericDone"},
    {"GenericTrigger", "GenericTrigger"},
    {"ItemTrans", "ItemTrans"},
    {"ItemUse", "ItemUse"},
    {"ItemOnTime", "ItemOnTime"},
    {"ItemDone", "ItemDone"},
    {"ItemCanceled", "ItemCanceled"},
    {"ItemTrigger", "ItemTrigger"},
    {"ItemTakeOutDone", "ItemTakeOutDone"},
    {"ItemTakeOutCanceled", "ItemTakeOutCanceled"},
    {"ItemPutAwayDone", "ItemPutAwayDone"},
    {"ItemPutAwayCanceled", "ItemPutAwayCanceled"},
    {"ItemLink", "ItemLink"},
    {"ItemUnlink", "ItemUnlink"},
    {"ItemReload", "ItemReload"},
    {"ItemReloadDone", "ItemReloadDone"},
    {"ItemReloadCanceled", "ItemReloadCanceled"},
    {"ItemReloadLink", "ItemReloadLink"},
    {"ItemReloadUnlink", "ItemReloadUnlink"},
    {"flashlight", "Flashlight"},
    {"aim", "Aim"},
    {"dialog", "PlayDialog"},
    {"llean", "LLean"},
    {"rlean", "RLean"},
    {"nolean", "NoLean"},
    {"ItemDrop", "ItemDrop"},
    {"SpawnInventoryEvidence", "SpawnInventoryEvidence"},
    {"ItemDropMag", "ItemDropMag"},
    {"UnhideDone", "UnhideDone"},
    {"lturn", "Turn"},
    {"rturn", "Turn"},
};

struct Posture {
    const char* stateName;
    uint8_t code;
};

// Maps a state's name to the code kept in the owner's mState. Standing and crouching share 0, so
// mState alone cannot tell them apart. A state the character enters must be named here, or
// EnterState reports a fatal error.
const Posture kPostures[] = {
    {"standing", 0}, {"crouching", 0}, {"complying", 1}, {"secured", 2},
    {"downed", 3},   {"dead", 4},      {"hiding", 5},
};

// Must stay the index of DoNothing, the first row of kStandardHandlers, because PostEvent compares
// slots with it.
constexpr int kDoNothing = 0;

// Nothing is parsed through the table's own entries: the rows come built.
struct NoEntry : DataEntry {};

} // namespace

// The rows of one data file, kept by the game's data tables for the time of the running game.
// The machine that read the file loads them, since the errors name that character.
class CharHandlerTable::KindRows : public DataTable {
public:
    static constexpr const char* kClassName = "StateTable";

    KindRows(const char* fileName, std::shared_ptr<Rows> built) : rows(std::move(built)) { SetFileName(fileName); }
    int Load(const char*, int) override { return 1; }
    const char* GetClassName() const override { return kClassName; }

    // Shared with each machine that took these rows, so they live as long as this table or any
    // such machine holds them.
    std::shared_ptr<Rows> rows;

protected:
    std::unique_ptr<DataEntry> NewEntry() const override { return std::make_unique<NoEntry>(); }
    bool ParseEntry(DataEntry&, const char*, DataFileReader&, const char**) override { return false; }
    const char* EntryKey(const DataEntry&) const override { return ""; }
};

// The current state is never sent, and it stays out of the owner's member list: the client's copy has
// no machine, and the lists of both copies must number their members alike.
CharHandlerTable::CharHandlerTable(Char* owner)
    : mRows(std::make_shared<Rows>()), mCurrentState(kPropertyMode_Unregistered, 0), mOwner(owner)
{
}

CharHandlerTable::~CharHandlerTable() = default;

void CharHandlerTable::Build(const char* dataFileName)
{
    // Handlers come first: loading binds rows to their names, and the check below counts them.
    RegisterStandardHandlers();
    // Rows name handlers by slot: only fresh machines of the standard handlers alone share them.
    const bool fresh = GetHandlerCount() == kStandardHandlerCount && mRows->states.EventCount() == 0;
    // Without a running game, or with extra handlers or events already present, tables stays null
    // and the machine builds rows of its own.
    DataTableManager* tables = gGameApp && fresh ? &gGameApp->mDataTables : nullptr;
    const char* file = dataFileName ? dataFileName : "";
    if (auto* kept = tables ? static_cast<KindRows*>(tables->Find(KindRows::kClassName, file)) : nullptr) {
        // Takes the place of this machine's empty rows. From here on mRows is shared, so a row
        // added later with AddDefault shows up in the other machines using it too.
        mRows = kept->rows;
        return;
    }
    BuildRows(file);
    // Kept only once the whole file was read: a fatal error leaves nothing half built behind.
    if (tables)
        tables->Keep(std::make_unique<KindRows>(file, mRows));
}

void CharHandlerTable::BuildRows(const char* dataFileName)
{
    Load(dataFileName);
    // Added after the file is loaded and before the states are counted, so the posture list covers
    // both sources.
    AddStandardDefaults();
    // Every state a row can enter is known now; their postures are looked up once.
    const int states = mRows->states.StateCount();
    // An unknown name keeps -1 here and becomes an error only if the character enters that state.
    mRows->postures.assign(static_cast<size_t>(states), -1);
    for (int state = 0; state < states; ++state)
        mRows->postures[static_cast<size_t>(state)] = static_cast<int8_t>(FindPosture(mRows->states.StateName(state)));
}

int CharHandlerTable::FindPosture(const char* stateName)
{
    // Case is ignored, so "Standing" in a data file also gives 0.
    for (const Posture& posture : kPostures)
        if (StrEqualNoCase(posture.stateName, stateName))
            return posture.code;
    return -1;
}

void CharHandlerTable::RegisterStandardHandlers()
{
    // On an empty table each handler's slot equals its row number, which puts DoNothing in slot 0.
    for (const HandlerEntry& entry : kStandardHandlers)
        AddHandler(entry.handler, entry.name);
}

void CharHandlerTable::AddStandardDefaults()
{
    for (const DefaultRow& row : kStandardDefaults)
        AddDefault(row.event, row.handler, "");
}

int CharHandlerTable::AddHandler(CharHandler handler, const char* name)
{
    int slot = GetHandlerCount();
    // Checked before the slot is used to index mNameTexts and mHandlers.
    if (slot >= kMaxHandlers)
        mOwner->Fatal("Too many event handlers");
    if (mHandlerNames.size() == mHandlerNames.capacity())
        mHandlerNames.reserve(mHandlerNames.capacity() + kHandlerNameGrowth);
    mHandlerNames.emplace_back(name);
    // The names' texts do not move when the list grows: each String owns its own array.
    mNameTexts[slot] = mHandlerNames.back().Text();
    // The same slot holds the name and the function. Rows refer to the slot alone, which is why
    // machines can share rows only if their handlers were registered in the same order.
    mHandlers[slot] = handler;
    return slot;
}

StateHandlerNames CharHandlerTable::Names() const
{
    // Covers the handlers registered up to this call; names added later need a new one.
    return StateHandlerNames(mNameTexts, mHandlerNames.size());
}

void CharHandlerTable::AddDefault(const char* eventName, const char* handlerText, const char* nextStateName)
{
    mRows->states.BindHandler(mOwner, Names(), eventName, handlerText, nextStateName);
}

void CharHandlerTable::Load(const char* fileName)
{
    mRows->states.Load(fileName, Names(), mOwner);
}

const char* CharHandlerTable::GetHandlerName(int slot) const
{
    return slot >= 0 && slot < GetHandlerCount() ? mNameTexts[slot] : nullptr;
}

int CharHandlerTable::FindEvent(const char* name, int report) const
{
    int event = mRows->states.FindEvent(name ? name : "");
    if (event < 0 && report)
        DebugTrace("'%s' is not a valid event", name ? name : "");
    return event;
}

const char* CharHandlerTable::GetStateName() const
{
    const char* name = mRows->states.StateName(mCurrentState.Get());
    // The result is never null, so the traces and the fatal message can print it directly.
    return name ? name : "(invalid)";
}

void CharHandlerTable::EnterState()
{
    const int state = mCurrentState.Get();
    // States outside the posture list, including those entered before Build has filled it, are
    // looked up by name instead.
    const bool cached = state >= 0 && state < static_cast<int>(mRows->postures.size());
    const int code = cached ? mRows->postures[static_cast<size_t>(state)] : FindPosture(GetStateName());
    if (code < 0)
        mOwner->Fatal("State %s not recognized", GetStateName());
    mOwner->mState = static_cast<uint8_t>(code);
}

void CharHandlerTable::ChangeState(int state)
{
    mPreviousState = mCurrentState.Get();
    mCurrentState = state;
    EnterState();
}

void CharHandlerTable::SetState(int state)
{
    ChangeState(state);
}

int CharHandlerTable::PostEvent(int event, const char* param)
{
    const int current = mCurrentState.Get();
    const char* rowParam = "";
    int next = -1;
    // Rows of the current state win over the rows valid in any state, which are tried only when
    // this finds none.
    int handler = mRows->states.FindTransition(current, event, &rowParam, &next);
    if (handler >= 0) {
        // A DoNothing row swallows the event: the any-state rows are not consulted, its next state
        // is ignored, and the caller gets 0 just as for an event without a row.
        if (handler == kDoNothing)
            return 0;
        if (mDebug)
            DebugTrace("state=%s, event=%s, calling handler=%s", GetStateName(), mRows->states.EventName(event),
                       mNameTexts[handler]);
        // The state changes before the handler runs, so the handler already sees the new state,
        // with the old one in mPreviousState.
        if (next != current)
            ChangeState(next);
    } else {
        handler = mRows->states.FindAnyStateTransition(event, &rowParam, &next);
        if (handler < 0) {
            TraceUnhandled(event);
            return 0;
        }
        if (handler == kDoNothing)
            return 0;
        if (mDebug)
            DebugTrace("state=%s, event=%s, calling default handler=%s", GetStateName(), mRows->states.EventName(event),
                       mNameTexts[handler]);
        // Set even when the state stays the same, unlike in the branch above, so after a default
        // row it names the state the event arrived in.
        mPreviousState = current;
        if (next != -1 && next != current)
            ChangeState(next);
    }
    const CharHandler call = mHandlers[handler];
    // The caller's param, even an empty one, takes precedence over the row's own.
    if (call)
        (mOwner->*call)(param ? param : rowParam);
    return 1;
}

void CharHandlerTable::TraceUnhandled(int event) const
{
    if (!mDebug)
        return;
    // EventName can give null for a number it does not know, and then the number itself is
    // printed.
    if (const char* name = mRows->states.EventName(event))
        DebugTrace("state=%s, msg=%s: (no handler specified)", GetStateName(), name);
    else
        DebugTrace("state=%s: unrecognized msg (%d)", GetStateName(), event);
}
