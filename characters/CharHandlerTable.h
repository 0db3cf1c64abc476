#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/String.h"
#include "game/tables/StateTable.h"
#include "objects/ScalarProperty.h"

class Char;

// An operation of the character that a state-machine row names; it gets the row's parameter
// text, or the poster's when one was given.
using CharHandler = void (Char::*)(const char* param);

// A character's event-driven state machine: its handlers by name, the rows of its kind's
// "StateTable" section and the default rows that answer an event in any state. Server only.
class CharHandlerTable {
public:
    static constexpr int kMaxHandlers = 64;
    static constexpr int kStandardHandlerCount = 49;
    static constexpr int kStandardDefaultCount = 40;
    // The list of handler names grows by this many at a time.
    static constexpr int kHandlerNameGrowth = 20;

    // An empty machine of the character (not owned): no handlers, state 0, previous state 0,
    // debug flag 0.
    explicit CharHandlerTable(Char* owner);
    ~CharHandlerTable();
    CharHandlerTable(const CharHandlerTable&) = delete;
    CharHandlerTable& operator=(const CharHandlerTable&) = delete;

    // The character's machine as spawning builds it: the 49 handlers in their fixed order, the
    // "StateTable" section of the data file, then the 40 default rows in their fixed order. The
    // rows of a data file are read once per running game: the machines of one kind share them.
    void Build(const char* dataFileName);

    // Stores the operation in the next slot under a copy of the name; answers the slot. More than
    // kMaxHandlers is the owner's fatal error "Too many event handlers".
    int AddHandler(CharHandler handler, const char* name);
    // A row for the event in every state; the handler text is a handler name with an optional
    // "(parameter)", the next-state name "" for none. Errors are the owner's fatal texts. Rows are
    // added to a machine of its own, before any Build (after it they would be its kind's).
    void AddDefault(const char* eventName, const char* handlerText, const char* nextStateName);
    // Reads the "StateTable" section of the file against the registered names; every error is
    // fatal in the owner's name. As AddDefault, before any Build.
    void Load(const char* fileName);

    // The event's index, or -1; with `report` set a miss traces "'%s' is not a valid event".
    int FindEvent(const char* name, int report) const;
    // The current state's name; "(invalid)" when its index names no state.
    const char* GetStateName() const;
    // Previous state := current state, current state := the given one, then EnterState.
    void SetState(int state);
    // Dispatches the event (-1 finds nothing) to the row of the current state, else to the
    // event's default row; `param`, when not null, goes to the handler in place of the row's.
    // Answers 1 when a handler ran, 0 when none did or the row's handler is "DoNothing".
    int PostEvent(int event, const char* param);
    // Sets the owner's posture code (`mState`) from the current state's name; a name outside the
    // posture table is the owner's fatal error "State %s not recognized".
    void EnterState();

    int GetState() const { return mCurrentState.Get(); }
    int GetPreviousState() const { return mPreviousState; }
    // Puts a state back without entering it (a handler that fails returns to where it was).
    void SetPreviousState(int state) { mPreviousState = state; }
    int GetDebug() const { return mDebug; }
    void SetDebug(int on) { mDebug = on ? 1 : 0; }
    int GetHandlerCount() const { return static_cast<int>(mHandlerNames.size()); }
    // The registered name of the slot; null beyond the count.
    const char* GetHandlerName(int slot) const;
    const StateTable& GetStateTable() const { return mRows->states; }

private:
    // The posture code of a state's name, -1 for a name outside the posture table.
    static int FindPosture(const char* stateName);
    void RegisterStandardHandlers();
    void AddStandardDefaults();
    // Previous state := current state, current state := the given one, then the posture.
    void ChangeState(int state);
    void TraceUnhandled(int event) const;
    StateHandlerNames Names() const;

    // The rows of a machine and the posture of each state Build found (-1 for none); after Build
    // they are shared by the machines of the kind.
    struct Rows {
        StateTable states;
        std::vector<int8_t> postures;
    };

    // A kind's rows as the game's data tables keep them.
    class KindRows;

    // Reads the data file into the machine's own rows, adds the default rows and the postures.
    void BuildRows(const char* dataFileName);

    CharHandler mHandlers[kMaxHandlers] = {};
    std::vector<String> mHandlerNames;
    const char* mNameTexts[kMaxHandlers] = {};
    std::shared_ptr<Rows> mRows;
    IntProperty mCurrentState;
    int32_t mPreviousState = 0;
    int32_t mDebug = 0;
    Char* mOwner;
};
