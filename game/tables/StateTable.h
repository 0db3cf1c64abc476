#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/KeyIndex.h"
#include "engine/String.h"

class GameEntity;

struct StateTransition {
    int state = 0;      // -1 for an any-state transition
    int event = 0;
    int handler = 0;    // position in the client's handler list
    String param;       // the handler's parameter text, "" when none
    int nextState = 0;  // -1: stay (any-state transitions without a next state)
};

// The client's handler list by name, in its own order: names[i] is handler i's name, null for an
// empty element. The table stores positions, never the names.
using StateHandlerNames = std::span<const char* const>;

// The data-driven event table of a state machine: for a state and an event, which of the
// client's handlers runs, with which parameter, and which state follows. States and events are
// numbered in the order they are first named; numbers are stable once assigned.
class StateTable {
public:
    static constexpr int kHandlerTextSize = 300; // a bound handler text keeps 299 characters

    StateTable();
    ~StateTable();
    StateTable(const StateTable&) = delete;
    StateTable& operator=(const StateTable&) = delete;

    // Deletes every name and transition; the table is empty afterwards.
    void Release();

    // Reads the "StateTable" section of the file: lines "state event handler[(param)] [next]".
    // Every error is the owner's fatal error (the owner's name in front; plain when owner is
    // null): "Error opening %s", "Section 'StateTable' not found", "Error reading %s, line %d",
    // "Unknown event handler %s, file=%s, line=%d, state=%s, event=%s". Adds to what is there.
    void Load(const char* fileName, StateHandlerNames handlers, GameEntity* owner);

    // Adds a transition that answers the event in any state. An empty next state means none (-1).
    // Errors are the owner's fatal "Invalid handler parameter format" or "Event handler %s not found".
    void BindHandler(GameEntity* owner, StateHandlerNames handlers, const char* eventName, const char* handlerText,
                     const char* nextStateName);

    // The handler of (state, event) with its parameter and next state; -1 when none (the outs are
    // then left as they are). Of several lines with one pair, the first loaded answers.
    int FindTransition(int state, int event, const char** param, int* nextState) const;

    // The same for the any-state transition of the event.
    int FindAnyStateTransition(int event, const char** param, int* nextState) const;

    // Numbers by name without regard to case; -1 when unknown.
    int FindState(const char* name) const;
    int FindEvent(const char* name) const;

    // Names by number; null when the number is not below the count.
    const char* StateName(int number) const;
    const char* EventName(int number) const;

    int StateCount() const;
    int EventCount() const;

private:
    struct NameSet;
    struct TransitionSet;

    // Whether a line may add that many states and events and one transition to the set: each
    // collection holds at most KeyIndex::kMaxItems names or records.
    bool HasRoom(int states, int events, const TransitionSet& transitions) const;

    std::unique_ptr<NameSet> mEvents;
    std::unique_ptr<NameSet> mStates;
    std::unique_ptr<TransitionSet> mTransitions;
    std::unique_ptr<TransitionSet> mAnyStateTransitions;
};
