/*
 * Holds a state machine read from text and answers which handler, parameter and next state belong
 * to a state and event. Load and BindHandler turn state and event names into numbers, and handler
 * names into positions in the caller's handler list, so lookups work on integers. Rows from a file
 * go into one transition set; bindings that hold for no particular state go into a second one with
 * its own lookup. Bad input ends in the owner's fatal error.
 */
#include "game/tables/StateTable.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/FatalError.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "game/tables/DataTable.h"
#include "objects/GameEntity.h"

// Names numbered by position, indexed without regard to case.
struct StateTable::NameSet {
    // A name's position is its number, so names are only appended; reordering them would break the
    // numbers held in transitions and by callers.
    std::vector<String> names;
    KeyIndex index;

    int Find(const char* name) const
    {
        return index.Find([&](int item) { return StrCompareNoCase(names[static_cast<size_t>(item)].Text(), name); });
    }

    // The name's number, appending it when it is new.
    int Add(const char* name)
    {
        int found = Find(name);
        if (found >= 0)
            return found;
        names.emplace_back(name);
        int added = static_cast<int>(names.size()) - 1;
        // The name has to be in the list before this call, because the comparison reads
        // names[added]. It must order names the same way as the one in Find.
        index.Insert(added, [&](int a, int b) {
            return StrCompareNoCase(names[static_cast<size_t>(a)].Text(), names[static_cast<size_t>(b)].Text());
        });
        return added;
    }

    const char* Name(int number) const
    {
        if (number < 0 || number >= static_cast<int>(names.size()))
            return nullptr;
        return names[static_cast<size_t>(number)].Text();
    }
};

// Transitions indexed by (state, event); of equal pairs the first added is found. A hash index:
// rows arrive sorted by state, which would make a search tree a list.
struct StateTable::TransitionSet {
    std::vector<StateTransition> records;
    // Maps to positions in records, not pointers, since records may move when the vector grows.
    std::unordered_map<uint64_t, int> index;

    static uint64_t Key(int state, int event)
    {
        // The inner cast to 32 bits keeps a negative number from spreading its sign over the other
        // half. State 2 with event 5 gives 0x0000000200000005.
        return (static_cast<uint64_t>(static_cast<uint32_t>(state)) << 32) | static_cast<uint32_t>(event);
    }

    void Add(StateTransition record)
    {
        // emplace leaves an existing key alone, which is what makes the first pair win. The later
        // record is still stored and counts against the room limit.
        index.emplace(Key(record.state, record.event), static_cast<int>(records.size()));
        records.push_back(std::move(record));
    }

    const StateTransition* Find(int state, int event) const
    {
        auto found = index.find(Key(state, event));
        return found == index.end() ? nullptr : &records[static_cast<size_t>(found->second)];
    }
};

namespace {

// The owner's fatal error: its name in front of the text; the engine's own without an owner.
[[noreturn]] __attribute__((format(printf, 2, 3))) void OwnerFatal(GameEntity* owner, const char* format, ...)
{
    char text[kFatalTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed through "%s" because names from a file may contain percent
    // signs.
    if (owner)
        owner->Fatal("%s", text);
    FatalErrorf("%s", text);
}

// Splits the line at white space into at most `count` words; returns how many it found.
int SplitWords(const char* line, std::string* words, int count)
{
    int found = 0;
    const char* at = SkipSpaces(line);
    // Words beyond `count` are left unread, so a fifth word on a state table line has no effect.
    while (*at && found < count) {
        const char* end = at;
        while (*end && !IsSpaceChar(*end))
            ++end;
        words[found++].assign(at, end);
        at = SkipSpaces(end);
    }
    return found;
}

// Splits "name(param)" into name and param. False when a "(" has no ")" behind it.
bool SplitHandlerText(const std::string& text, std::string& name, std::string& param)
{
    size_t open = text.find('(');
    if (open == std::string::npos) {
        name = text;
        param.clear();
        return true;
    }
    // "Wait(3)" has its brackets at 4 and 6 and gives the name "Wait" and the parameter "3". Text
    // behind the ")" is dropped.
    size_t close = text.find(')', open + 1);
    if (close == std::string::npos)
        return false;
    name = text.substr(0, open);
    param = text.substr(open + 1, close - open - 1);
    return true;
}

int FindHandler(StateHandlerNames handlers, const char* name)
{
    // Null slots are skipped but keep their position, so the result still indexes the caller's
    // list.
    for (size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i] && StrEqualNoCase(handlers[i], name))
            return static_cast<int>(i);
    return -1;
}

} // namespace

StateTable::StateTable()
    : mEvents(std::make_unique<NameSet>()), mStates(std::make_unique<NameSet>()),
      mTransitions(std::make_unique<TransitionSet>()), mAnyStateTransitions(std::make_unique<TransitionSet>())
{
}

// Defined here because unique_ptr needs the complete NameSet and TransitionSet to delete them.
StateTable::~StateTable() = default;

// Empties the sets but keeps the objects, so the table can be filled again. Numbering restarts at
// 0, and numbers and text pointers handed out earlier no longer hold.
void StateTable::Release()
{
    *mEvents = NameSet{};
    *mStates = NameSet{};
    *mTransitions = TransitionSet{};
    *mAnyStateTransitions = TransitionSet{};
}

bool StateTable::HasRoom(int states, int events, const TransitionSet& transitions) const
{
    auto fits = [](size_t size, int more) { return static_cast<int>(size) + more <= KeyIndex::kMaxItems; };
    return fits(mStates->names.size(), states) && fits(mEvents->names.size(), events) &&
           fits(transitions.records.size(), 1);
}

void StateTable::Load(const char* fileName, StateHandlerNames handlers, GameEntity* owner)
{
    const char* file = fileName ? fileName : "";
    std::unique_ptr<Stream> stream = OpenDataFile(file);
    if (!stream)
        OwnerFatal(owner, "Error opening %s", file);
    DataFileReader reader(*stream, file);
    if (!reader.SeekSection("StateTable", 10))
        OwnerFatal(owner, "Section 'StateTable' not found");

    for (;;) {
        const char* line = nullptr;
        DataFileReader::SectionLine kind = reader.NextSectionLine(&line);
        if (kind == DataFileReader::SectionLine::kClosed)
            return;
        // Checks for the worst case before anything is added: a row can bring two new states, its
        // own and the next, one event and one transition.
        if (!HasRoom(2, 1, *mTransitions))
            OwnerFatal(owner, "Error reading %s, line %d", file, reader.LineNumber());
        std::string words[4];
        int count = kind == DataFileReader::SectionLine::kEntry ? SplitWords(line, words, 4) : 0;
        if (count < 3)
            OwnerFatal(owner, "Error reading %s, line %d", file, reader.LineNumber());

        int state = mStates->Add(words[0].c_str());
        int event = mEvents->Add(words[1].c_str());
        std::string name;
        std::string param;
        // Words end at white space, so "Say(a b)" arrives here as "Say(a" and fails for want of a
        // ")".
        if (!SplitHandlerText(words[2], name, param))
            OwnerFatal(owner, "Error reading %s, line %d", file, reader.LineNumber());
        int handler = FindHandler(handlers, name.c_str());
        if (handler < 0)
            OwnerFatal(owner, "Unknown event handler %s, file=%s, line=%d, state=%s, event=%s", name.c_str(), file,
                       reader.LineNumber(), words[0].c_str(), words[1].c_str());
        // Without a fourth word the machine stays in the row's own state.
        int next = count == 4 ? mStates->Add(words[3].c_str()) : state;
        mTransitions->Add(StateTransition{state, event, handler, String(param.c_str()), next});
    }
}

void StateTable::BindHandler(GameEntity* owner, StateHandlerNames handlers, const char* eventName,
                             const char* handlerText, const char* nextStateName)
{
    if (!HasRoom(1, 1, *mAnyStateTransitions))
        OwnerFatal(owner, "Too many state transitions");
    int event = mEvents->Add(eventName ? eventName : "");
    char copy[kHandlerTextSize];
    // The copy is cut to the buffer, so a text whose ")" lies beyond it is refused below.
    StrCopyN(copy, handlerText, sizeof copy);
    std::string name;
    std::string param;
    if (!SplitHandlerText(copy, name, param))
        OwnerFatal(owner, "Invalid handler parameter format");
    int handler = FindHandler(handlers, name.c_str());
    if (handler < 0)
        OwnerFatal(owner, "Event handler %s not found", name.c_str());
    // With no name given, -1 is stored and reaches the caller as the next state; unlike in Load,
    // there is no current state to fall back on.
    int next = nextStateName && nextStateName[0] ? mStates->Add(nextStateName) : -1;
    // State -1 is the shared key of this set, and FindAnyStateTransition searches with the same
    // value.
    mAnyStateTransitions->Add(StateTransition{-1, event, handler, String(param.c_str()), next});
}

namespace {

int Answer(const StateTransition* found, const char** param, int* nextState)
{
    // On a miss neither output is written, so callers must test for -1 before using them.
    if (!found)
        return -1;
    // Points into the stored record, so it must not be kept across Release or further additions to
    // the table.
    if (param)
        *param = found->param.Text();
    if (nextState)
        *nextState = found->nextState;
    return found->handler;
}

} // namespace

int StateTable::FindTransition(int state, int event, const char** param, int* nextState) const
{
    return Answer(mTransitions->Find(state, event), param, nextState);
}

int StateTable::FindAnyStateTransition(int event, const char** param, int* nextState) const
{
    return Answer(mAnyStateTransitions->Find(-1, event), param, nextState);
}

int StateTable::FindState(const char* name) const { return mStates->Find(name); }

int StateTable::FindEvent(const char* name) const { return mEvents->Find(name); }

const char* StateTable::StateName(int number) const { return mStates->Name(number); }

const char* StateTable::EventName(int number) const { return mEvents->Name(number); }

int StateTable::StateCount() const { return static_cast<int>(mStates->names.size()); }

int StateTable::EventCount() const { return static_cast<int>(mEvents->names.size()); }
