/*
 * Drives a character's table-driven state machine from data files written for each test, then from
 * the demo's own kind files. Each test loads rows of state, event, handler and optional next
 * state, posts events by name, and checks the state, the previous state, the posture in mState,
 * the handler's parameter and the traced text. A state's own rows are tried before the default
 * rows that hold in every state. The fixture ties a record, a character and a table together, so
 * they must be set up and taken down in order. Errors are read back as text through CaptureFatal,
 * so a test can go on after one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharHandlerTable.h"
#include "engine/DirFileManager.h"
#include "game/DebugTrace.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/DataTableManager.h"
#include "objects/ClassRegistrations.h"
#include "objects/EntityRecord.h"
#include "objects/PluginRegistry.h"
#include "support/FatalCapture.h"
#include "tests/game/tables/DataFileFixture.h"

namespace {

// A character of no kind, enough to own a machine; it writes down each recording handler's call.
class RecordingChar : public Char {
public:
    // posture is mState copied at the moment of the call, which lets a test tell whether the state
    // had already changed when the handler ran.
    struct Call {
        std::string handler;
        std::string param;
        int posture;
    };
    // param becomes a std::string, which must not be built from null, so the machine has to hand
    // its handlers a real string even when neither the row nor the poster gives one.
    void RecordFirst(const char* param) { mCalls.push_back({"First", param, mState}); }
    void RecordSecond(const char* param) { mCalls.push_back({"Second", param, mState}); }

    std::vector<Call> mCalls;
};

// Turns a member pointer of the derived class into the base-class type the table stores. Calling
// through the result is defined only when the object really is a RecordingChar, which holds here
// because SetUp gives the table exactly such an object.
CharHandler AsHandler(void (RecordingChar::*handler)(const char*))
{
    return static_cast<CharHandler>(handler);
}

// Lives outside the fixture so that the trace hook, a lambda that captures nothing, can reach it.
// It therefore outlasts each test, and SetUp has to empty it.
std::vector<std::string> sTraces;

// A server-side character named "host0" owning the machine, and every trace written down.
class CharHandlerTableTest : public DataFileFixture {
protected:
    // The record is the one under construction only while the character's constructor runs. It is
    // reset before the table is made, so a constructor that runs later does not see this record by
    // accident.
    void SetUp() override
    {
        DataFileFixture::SetUp();
        sTraces.clear();
        mPreviousHook = SetDebugTraceHook([](const char* text) { sTraces.emplace_back(text); });
        mRecord = new EntityRecord;
        mRecord->mSide = 1;
        EntityRecord::SetUnderConstruction(mRecord);
        mChar = new RecordingChar;
        EntityRecord::SetUnderConstruction(nullptr);
        // The fatal texts expected below begin with "Server entity 'host0'", so changing this name
        // or the record's side means changing those strings too.
        mChar->SetName("host0");
        mTable = std::make_unique<CharHandlerTable>(mChar);
        // The character holds a plain pointer to a table owned by mTable. Whoever replaces mTable
        // must set this pointer again, as the kind tests do.
        mChar->mStateMachine = mTable.get();
    }
    void TearDown() override
    {
        // Cleared before the table goes, so that the character holds no dangling pointer while its
        // record is being released. The trace hook is put back after that, so traces made during
        // the release still land in sTraces.
        mChar->mStateMachine = nullptr;
        mTable.reset();
        mRecord->Release();
        SetDebugTraceHook(mPreviousHook);
        DataFileFixture::TearDown();
    }

    // The standard machine over a kind file with this section; answers the fatal text, "" when none.
    std::string Build(const std::string& section, const char* file = "FH1_data.dat")
    {
        Write(file, "InventoryItems\n{\n}\nStateTable\n{\n" + section + "}\n");
        return CaptureFatal([&] { mTable->Build(file); });
    }
    int Post(const char* event, const char* param = nullptr)
    {
        // An unknown name gives -1, which PostEvent accepts and answers with 0. The result is 1
        // when a handler was called, and 0 when the event was dropped or its row says DoNothing.
        return mTable->PostEvent(mTable->FindEvent(event, 1), param);
    }
    int State(const char* name) const { return mTable->GetStateTable().FindState(name); }
    bool Traced(const std::string& text) const
    {
        // Compares whole texts and looks at everything since the last clear, so a test that
        // expects silence has to clear sTraces first.
        for (const std::string& t : sTraces)
            if (t == text)
                return true;
        return false;
    }

    EntityRecord* mRecord = nullptr;
    RecordingChar* mChar = nullptr;
    std::unique_ptr<CharHandlerTable> mTable;
    DebugTraceHook mPreviousHook = nullptr;
};

// The first row makes "standing" the initial state. "walking" appears only as a next state and has
// no posture, which matters only once the machine enters it. The "stop" row names no next state,
// so it leaves the state alone.
const char* const kHostageRows = "standing  comply   PlayDialog        complying\n"
                                 "standing  crouch   PlayDialog(c)     crouching\n"
                                 "standing  stop     PlayBase\n"
                                 "complying itemuse  DoNothing\n"
                                 "complying uncomply PlayDialog        standing\n"
                                 "complying secure   PlayDialog        secured\n"
                                 "crouching stand    PlayDialog        standing\n"
                                 "Crouching dance    PlayDialog        Crouching\n"
                                 "standing  wander   PlayDialog        walking\n";

TEST_F(CharHandlerTableTest, StandardHandlersAndDefaultRowsInTheirOrder)
{
    ASSERT_EQ(Build("standing stop PlayBase\n"), "");
    // The position in this list is the handler's index in the table, for instance 0 for DoNothing
    // and 5 for Debug, so inserting a handler shifts all those after it.
    const char* const expected[] = {
        "DoNothing", "Play", "PlayRandom", "LowerDone", "UpperDone", "Debug", "ItemTrans", "ItemUse",
        "ItemOnTime", "ItemDone", "ItemCanceled", "ItemTrigger", "ItemTakeOutDone", "ItemTakeOutCanceled",
        "ItemPutAwayDone", "ItemPutAwayCanceled", "ItemLink", "ItemUnlink", "ItemReload", "ItemReloadDone",
        "ItemReloadCanceled", "ItemReloadLink", "ItemReloadUnlink", "ItemDrop", "SpawnInventoryEvidence",
        "ItemDropMag", "GenericUse", "GenericOnTime", "GenericDone", "GenericCanceled", "GenericTrigger",
        "StandToCrouch", "CrouchToStand", "ExplicitCrouch", "Turn", "Downed", "Killed", "flashlight", "aim",
        "LLean", "RLean", "NoLean", "PlayMove", "PlayBase", "PlayDialog", "PlayHide", "PlayUnhide",
        "PlayHideDie", "UnhideDone"};
    ASSERT_EQ(mTable->GetHandlerCount(), 49);
    for (int i = 0; i < 49; ++i)
        EXPECT_STREQ(mTable->GetHandlerName(i), expected[i]) << i;
    EXPECT_EQ(mTable->GetHandlerName(49), nullptr);

    // Each default row: its event after the file's ("stop" is event 0), its handler and parameter.
    const struct {
        const char* event;
        const char* handler;
        const char* param;
    } defaults[] = {{"Play", "Play", ""},
                    {"PlayRandom", "PlayRandom", ""},
                    {"timer", "LowerDone", ""},
                    {"timer2", "UpperDone", ""},
                    {"debugon", "Debug", "on"},
                    {"debugoff", "Debug", "off"},
                    {"GenericUse", "GenericUse", ""},
                    {"GenericOnTime", "GenericOnTime", ""},
                    {"GenericCanceled", "GenericCanceled", ""},
                    {"GenericDone", "GenericDone", ""},
                    {"GenericTrigger", "GenericTrigger", ""},
                    {"ItemTrans", "ItemTrans", ""},
                    {"ItemUse", "ItemUse", ""},
                    {"ItemOnTime", "ItemOnTime", ""},
                    {"ItemDone", "ItemDone", ""},
                    {"ItemCanceled", "ItemCanceled", ""},
                    {"ItemTrigger", "ItemTrigger", ""},
                    {"ItemTakeOutDone", "ItemTakeOutDone", ""},
                    {"ItemTakeOutCanceled", "ItemTakeOutCanceled", ""},
                    {"ItemPutAwayDone", "ItemPutAwayDone", ""},
                    {"ItemPutAwayCanceled", "ItemPutAwayCanceled", ""},
                    {"ItemLink", "ItemLink", ""},
                    {"ItemUnlink", "ItemUnlink", ""},
                    {"ItemReload", "ItemReload", ""},
                    {"ItemReloadDone", "ItemReloadDone", ""},
                    {"ItemReloadCanceled", "ItemReloadCanceled", ""},
                    {"ItemReloadLink", "ItemReloadLink", ""},
                    {"ItemReloadUnlink", "ItemReloadUnlink", ""},
                    {"flashlight", "flashlight", ""},
                    {"aim", "aim", ""},
                    {"dialog", "PlayDialog", ""},
                    {"llean", "LLean", ""},
                    {"rlean", "RLean", ""},
                    {"nolean", "NoLean", ""},
                    {"ItemDrop", "ItemDrop", ""},
                    {"SpawnInventoryEvidence", "SpawnInventoryEvidence", ""},
                    {"ItemDropMag", "ItemDropMag", ""},
                    {"UnhideDone", "UnhideDone", ""},
                    {"lturn", "Turn", ""},
                    {"rturn", "Turn", ""}};
    const StateTable& table = mTable->GetStateTable();
    for (const auto& row : defaults) {
        // Starts as null so that the comparison with the row's parameter fails if the lookup
        // leaves it unset.
        const char* param = nullptr;
        // Starts at 0 so that the -1 expected below must have been written by the lookup. A next
        // state of -1 means that the row names none.
        int next = 0;
        int handler = table.FindAnyStateTransition(table.FindEvent(row.event), &param, &next);
        EXPECT_STREQ(mTable->GetHandlerName(handler), row.handler) << row.event;
        EXPECT_STREQ(param, row.param) << row.event;
        EXPECT_EQ(next, -1) << row.event;
    }
    // Forty new events after the file's "stop", "rturn" the last.
    EXPECT_EQ(table.FindEvent("rturn"), 40);
    EXPECT_EQ(table.EventCount(), 41);
}

TEST_F(CharHandlerTableTest, RowsOfTheStateThenDefaultRows)
{
    ASSERT_EQ(Build(kHostageRows), "");
    ASSERT_EQ(mTable->GetState(), State("standing"));
    // Without the debug flag, the "calling handler" texts checked below are not traced.
    mTable->SetDebug(1);

    // A row with a next state changes the state before its handler runs; the trace names the state
    // it was in.
    EXPECT_EQ(Post("COMPLY"), 1);
    EXPECT_STREQ(mTable->GetStateName(), "complying");
    EXPECT_EQ(mTable->GetPreviousState(), State("standing"));
    EXPECT_EQ(mChar->mState, 1);
    // The event was posted as "COMPLY", but the trace shows the table's own spelling, since names
    // are matched without regard to case.
    EXPECT_TRUE(Traced("state=standing, event=comply, calling handler=PlayDialog"));

    // "DoNothing" blocks the event although a default row exists for it.
    sTraces.clear();
    EXPECT_EQ(Post("itemuse"), 0);
    EXPECT_STREQ(mTable->GetStateName(), "complying");
    EXPECT_TRUE(sTraces.empty());

    // An event without a row of the state and without a default row is dropped.
    EXPECT_EQ(Post("crouch"), 0);
    EXPECT_TRUE(Traced("state=complying, msg=crouch: (no handler specified)"));
    // -1 is what FindEvent answers for an unknown name, so PostEvent has to take it without using
    // it as an index.
    EXPECT_EQ(mTable->PostEvent(-1, nullptr), 0);
    EXPECT_TRUE(Traced("state=complying: unrecognized msg (-1)"));
    EXPECT_EQ(mTable->FindEvent("jump", 1), -1);
    EXPECT_TRUE(Traced("'jump' is not a valid event"));
    sTraces.clear();
    // The second argument decides whether an unknown name is traced. The answer is -1 either way.
    EXPECT_EQ(mTable->FindEvent("jump", 0), -1);
    EXPECT_TRUE(sTraces.empty());

    // A default row sets the previous state even though the state stays.
    EXPECT_EQ(Post("secure"), 1);
    EXPECT_EQ(mChar->mState, 2);
    EXPECT_EQ(Post("lturn"), 1);
    EXPECT_TRUE(Traced("state=secured, event=lturn, calling default handler=Turn"));
    EXPECT_EQ(Post("RTURN"), 1);
    EXPECT_TRUE(Traced("state=secured, event=rturn, calling default handler=Turn"));
    // After "secure" the previous state was "complying". The two turns, default rows without a
    // next state, overwrote it with the current state.
    EXPECT_EQ(mTable->GetPreviousState(), State("secured"));
    EXPECT_STREQ(mTable->GetStateName(), "secured");
}

TEST_F(CharHandlerTableTest, SameStateRowKeepsThePreviousState)
{
    ASSERT_EQ(Build(kHostageRows), "");
    ASSERT_EQ(Post("crouch"), 1);
    ASSERT_STREQ(mTable->GetStateName(), "crouching");
    // Crouching shares posture 0 with standing, so mState cannot tell the two apart and the
    // state's name has to be checked.
    EXPECT_EQ(mChar->mState, 0);
    EXPECT_EQ(mTable->GetPreviousState(), State("standing"));
    // "Crouching" names the state "crouching" (case does not matter) and its row keeps it.
    EXPECT_EQ(Post("dance"), 1);
    EXPECT_EQ(mTable->GetPreviousState(), State("standing"));
    EXPECT_EQ(Post("stand"), 1);
    EXPECT_EQ(mTable->GetPreviousState(), State("crouching"));
    // A state's own row without a next state leaves the previous state alone, unlike a default
    // row, which overwrites it.
    EXPECT_EQ(Post("stop"), 1);
    EXPECT_EQ(mTable->GetPreviousState(), State("crouching"));
}

TEST_F(CharHandlerTableTest, DebugFlagThroughItsDefaultRows)
{
    ASSERT_EQ(Build(kHostageRows), "");
    EXPECT_EQ(Post("debugon"), 1);
    EXPECT_EQ(mTable->GetDebug(), 1);
    // The flag is still off when the row is chosen, so the first "debugon" goes untraced. The
    // second one finds the flag on and is traced.
    EXPECT_TRUE(sTraces.empty());
    EXPECT_EQ(Post("debugon"), 1);
    EXPECT_TRUE(Traced("state=standing, event=debugon, calling default handler=Debug"));
    EXPECT_EQ(Post("DEBUGOFF"), 1);
    EXPECT_EQ(mTable->GetDebug(), 0);
    // The poster's parameter goes before the row's.
    EXPECT_EQ(Post("debugoff", "ON"), 1);
    // The event's own row says "off", yet the poster's "ON" wins and is matched without regard to
    // case, so the flag goes on.
    EXPECT_EQ(mTable->GetDebug(), 1);
    // A parameter that is not null replaces the row's "on" even when it holds no text, so the flag
    // goes off. A null one, as in the plain posts above, leaves the row's in force.
    EXPECT_EQ(Post("debugon", ""), 1);
    EXPECT_EQ(mTable->GetDebug(), 0);
    // In another state too.
    ASSERT_EQ(Post("comply"), 1);
    EXPECT_EQ(Post("debugon"), 1);
    EXPECT_EQ(mTable->GetDebug(), 1);
}

TEST_F(CharHandlerTableTest, EnteringAStateSetsItsPosture)
{
    // The rows of "x" serve to bring their next states into the table, since a name becomes a
    // state by standing in either column. "x" and "walking" are the two without a posture.
    ASSERT_EQ(Build("crouching stand CrouchToStand standing\n"
                    "standing  a     PlayDialog    Standing\n"
                    "x         x     PlayDialog    complying\n"
                    "x         x     PlayDialog    secured\n"
                    "x         x     PlayDialog    downed\n"
                    "x         x     PlayDialog    DEAD\n"
                    "x         x     PlayDialog    hiding\n"
                    "x         x     PlayDialog    walking\n"),
              "");
    // The first row's state is the initial one; spawning enters nothing.
    EXPECT_STREQ(mTable->GetStateName(), "crouching");
    mChar->mState = 9;
    const struct {
        const char* state;
        int posture;
    } cases[] = {{"standing", 0}, {"crouching", 0}, {"complying", 1}, {"secured", 2},
                 {"downed", 3},   {"dead", 4},      {"Hiding", 5}};
    for (const auto& c : cases) {
        // 9 is none of the postures expected here, so a SetState that left the field alone would
        // be caught, even for the states whose posture is 0.
        mChar->mState = 9;
        mTable->SetState(State(c.state));
        EXPECT_EQ(mChar->mState, c.posture) << c.state;
    }
    mTable->SetState(State("dead"));
    mTable->SetState(State("standing"));
    EXPECT_EQ(mTable->GetPreviousState(), State("dead"));

    // The table knows this state, but it has no posture. The failure comes from entering it and
    // not from loading the row that names it.
    EXPECT_EQ(CaptureFatal([&] { mTable->SetState(State("walking")); }),
              "Server entity 'host0': State walking not recognized");
    EXPECT_EQ(CaptureFatal([&] { mTable->SetState(State("x")); }), "Server entity 'host0': State x not recognized");
    EXPECT_EQ(CaptureFatal([&] { mTable->SetState(99); }), "Server entity 'host0': State (invalid) not recognized");
    // The bad index was stored before the posture check failed, so after the fatal error the
    // machine stays in a state that has no name.
    EXPECT_STREQ(mTable->GetStateName(), "(invalid)");
}

TEST_F(CharHandlerTableTest, RowIntoAnUnknownPostureIsFatal)
{
    ASSERT_EQ(Build(kHostageRows), "");
    // Build accepted the same rows without complaint. The error appears only when the event's row
    // moves the machine into "walking".
    EXPECT_EQ(CaptureFatal([&] { Post("wander"); }), "Server entity 'host0': State walking not recognized");
}

TEST_F(CharHandlerTableTest, HandlersSeeTheNewStateAndTheParameterInForce)
{
    // Build would register the standard handlers, so this test fills the table by hand. Handlers
    // come first because rows refer to them by name, then the file's rows, then the defaults.
    EXPECT_EQ(mTable->AddHandler(static_cast<CharHandler>(&Char::HandleDoNothing), "DoNothing"), 0);
    EXPECT_EQ(mTable->AddHandler(AsHandler(&RecordingChar::RecordFirst), "First"), 1);
    EXPECT_EQ(mTable->AddHandler(AsHandler(&RecordingChar::RecordSecond), "Second"), 2);
    Write("K_data.dat", "StateTable\n{\n"
                        "standing go    First(walk)  complying\n"
                        "complying go   second       complying\n"
                        "complying back First        standing\n"
                        "}\n");
    ASSERT_EQ(CaptureFatal([&] {
                  mTable->Load("K_data.dat");
                  mTable->AddDefault("wave", "second(hello)", "");
                  // A default row may name a next state, even one that no row of the file
                  // mentions: "downed" enters the table here.
                  mTable->AddDefault("sit", "First", "downed");
                  mTable->AddDefault("idle", "DoNothing", "");
              }),
              "");

    EXPECT_EQ(Post("go"), 1);
    // The machine is already in "complying", so this takes that state's own "go" row, and the
    // poster's "run" reaches the second handler.
    EXPECT_EQ(Post("go", "run"), 1);
    EXPECT_EQ(Post("back"), 1);
    EXPECT_EQ(Post("wave"), 1);
    EXPECT_EQ(Post("wave", "bye"), 1);
    EXPECT_EQ(Post("idle", "x"), 0);
    EXPECT_EQ(Post("sit"), 1);
    EXPECT_EQ(mTable->GetPreviousState(), State("standing"));
    // The default row leads to the state the machine is already in, and still makes it the
    // previous one. A state's own row into the same state would have kept "standing".
    EXPECT_EQ(Post("sit"), 1);
    EXPECT_EQ(mTable->GetPreviousState(), State("downed"));

    const struct {
        const char* handler;
        const char* param;
        int posture;
    } expected[] = {{"First", "walk", 1},  {"Second", "run", 1},  {"First", "", 0},   {"Second", "hello", 0},
                    {"Second", "bye", 0}, {"First", "", 3}, {"First", "", 3}};
    // Eight events were posted but seven calls are expected, since "idle" leads to DoNothing and
    // records nothing. The sizes must agree before the loop below may index mCalls.
    ASSERT_EQ(mChar->mCalls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(mChar->mCalls[i].handler, expected[i].handler) << i;
        EXPECT_EQ(mChar->mCalls[i].param, expected[i].param) << i;
        EXPECT_EQ(mChar->mCalls[i].posture, expected[i].posture) << i;
    }
}

// Spawning builds the machine while the character's record is still the one under construction.
TEST_F(CharHandlerTableTest, TheMachineAddsNothingToItsOwnersMembers)
{
    // The count is taken before the record is made the one under construction again, so anything a
    // member of the table added to the record would show as a difference.
    const int members = mRecord->mPropertyList.Count();
    EntityRecord::SetUnderConstruction(mRecord);
    CharHandlerTable table(mChar);
    EntityRecord::SetUnderConstruction(nullptr);
    EXPECT_EQ(mRecord->mPropertyList.Count(), members);
}

TEST_F(CharHandlerTableTest, MoreThanSixtyFourHandlersIsFatal)
{
    // Indices are handed out in order from 0, so filling the table to its limit ends with "H63" at
    // index 63.
    for (int i = 0; i < CharHandlerTable::kMaxHandlers; ++i)
        ASSERT_EQ(mTable->AddHandler(AsHandler(&RecordingChar::RecordFirst), ("H" + std::to_string(i)).c_str()), i);
    EXPECT_STREQ(mTable->GetHandlerName(63), "H63");
    EXPECT_EQ(CaptureFatal([&] { mTable->AddHandler(AsHandler(&RecordingChar::RecordFirst), "H64"); }),
              "Server entity 'host0': Too many event handlers");
    // The refused handler is not counted, so the table stays at its limit after the error.
    EXPECT_EQ(mTable->GetHandlerCount(), 64);
}

TEST_F(CharHandlerTableTest, MalformedKindFilesAreFatalInTheCharactersName)
{
    // "standing stop PlayBase " is 23 characters long, so the row comes to 3013, past the limit of
    // 3000.
    const std::string longRow = "standing stop PlayBase " + std::string(2990, 'x') + "\n";
    // LongParameterReachesItsHandler loads a parameter of the same 299 characters without error,
    // so what fails here is the missing closing brace.
    const std::string longParam = "standing stop Play(" + std::string(299, 'p') + ")\n";
    const struct {
        const char* what;
        std::string file;
        std::string fatal;
    } cases[] = {
        {"two words", "StateTable\n{\nstanding stop PlayBase\nstanding stop\n}\n",
         "Error reading FH1_data.dat, line 4"},
        {"unknown handler", "StateTable\n{\n// a comment\nstanding  stop  Dance(fast) standing\n}\n",
         "Unknown event handler Dance, file=FH1_data.dat, line=4, state=standing, event=stop"},
        {"no closing parenthesis", "StateTable\n{\nstanding stop Play(idle standing\n}\n",
         "Error reading FH1_data.dat, line 3"},
        {"no closing brace", "StateTable\n{\nstanding stop PlayBase\n", "Error reading FH1_data.dat, line 3"},
        {"no section", "InventoryItems\n{\n}\n", "Section 'StateTable' not found"},
        {"a row past 3000 characters", "StateTable\n{\n" + longRow + longRow, "Error reading FH1_data.dat, line 3"},
        {"a long parameter and no closing brace", "StateTable\n{\n" + longParam, "Error reading FH1_data.dat, line 3"},
    };
    for (const auto& c : cases) {
        // Each case gets a table of its own, because a failed load may leave rows and handlers
        // behind. It shares the fixture's character, which supplies the name in the message.
        CharHandlerTable table(mChar);
        Write("FH1_data.dat", c.file);
        EXPECT_EQ(CaptureFatal([&] { table.Build("FH1_data.dat"); }), "Server entity 'host0': " + c.fatal) << c.what;
    }
    CharHandlerTable table(mChar);
    EXPECT_EQ(CaptureFatal([&] { table.Build("BG2_data.dat"); }), "Server entity 'host0': Error opening BG2_data.dat");
}

TEST_F(CharHandlerTableTest, LongParameterReachesItsHandler)
{
    const std::string param(299, 'p');
    ASSERT_EQ(Build("standing stop Debug(" + param + ")\n"), "");
    // The flag is raised first so that the 0 below proves the handler ran: a parameter other than
    // "on" turns it off.
    mTable->SetDebug(1);
    EXPECT_EQ(Post("stop"), 1);
    EXPECT_EQ(mTable->GetDebug(), 0);
}

// The demo's kinds as the game reads them: the content sources first.
class DemoKindsTest : public CharHandlerTableTest {
protected:
    void SetUp() override
    {
        CharHandlerTableTest::SetUp();
        RegisterAllClasses();
        RegisterGameTables(PluginRegistry::Global());
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        // TROV_SOURCE_DIR must expand to a string literal, since it is joined to the path at
        // compile time.
        source->Scan(TROV_SOURCE_DIR "/content/demo", seen, duplicates);
        mFiles.Add(source);
    }
    void TearDown() override
    {
        // The tables go before the base class takes down the record and the data files, in the
        // reverse of the order they came.
        mTables.ReleaseAll();
        CharHandlerTableTest::TearDown();
    }
    AnimDataTable* Anims(const char* file)
    {
        // Stays null when the load ends in a fatal error. The expectation then fails without
        // stopping the test, so the caller has to check the result before using it.
        AnimDataTable* table = nullptr;
        EXPECT_EQ(CaptureFatal([&] { table = static_cast<AnimDataTable*>(mTables.Get(AnimDataTable::kClassName, file)); }),
                  "");
        return table;
    }
    // The handler and parameter of the state's own row for the event; "" when it has none.
    std::string Row(const char* state, const char* event) const
    {
        const StateTable& table = mTable->GetStateTable();
        const char* param = "";
        // Looks only at the state's own rows. An event that just has a default row therefore
        // counts as having none, and a negative index says so.
        int handler = table.FindTransition(table.FindState(state), table.FindEvent(event), &param, nullptr);
        if (handler < 0)
            return "";
        // A row that gives StandIdle to PlayBase reads "PlayBase(StandIdle)". One without a
        // parameter keeps the empty parentheses, as in "DoNothing()".
        return std::string(mTable->GetHandlerName(handler)) + "(" + param + ")";
    }

    DataTableManager mTables;
};

// What each kind does in its states, and that every state it can reach is a posture.
TEST_F(DemoKindsTest, StateTablesOfTheKinds)
{
    // The flags say whether the kind answers "comply" and "hide" while standing. Where one is
    // false the post must return 0, which also shows that no default row picks the event up.
    const struct {
        const char* kind;
        bool complies;
        bool hides;
    } kinds[] = {{"TRV", false, false}, {"BG1", true, true}, {"FH1", true, true}};
    for (const auto& k : kinds) {
        mTable = std::make_unique<CharHandlerTable>(mChar);
        // The assignment above destroyed the previous table, so the character's pointer has to be
        // renewed before anything uses it.
        mChar->mStateMachine = mTable.get();
        const std::string file = std::string(k.kind) + "_data.dat";
        ASSERT_EQ(CaptureFatal([&] { mTable->Build(file.c_str()); }), "") << k.kind;
        EXPECT_STREQ(mTable->GetStateName(), "standing") << k.kind;
        const StateTable& states = mTable->GetStateTable();
        // Enters every state by index, reachable through an event or not. A state without a
        // posture would answer with a fatal text here.
        for (int s = 0; s < states.StateCount(); ++s)
            EXPECT_EQ(CaptureFatal([&] { mTable->SetState(s); }), "") << k.kind << " " << states.StateName(s);
        // The loop ends in whichever state comes last, and the posts below have to start from
        // "standing".
        mTable->SetState(states.FindState("standing"));

        EXPECT_EQ(Row("standing", "stop"), "PlayBase(StandIdle)") << k.kind;
        EXPECT_EQ(Row("standing", "move"), "PlayMove(Walk)") << k.kind;
        EXPECT_EQ(Row("standing", "crouch"), "StandToCrouch(StandToCrouch)") << k.kind;
        EXPECT_EQ(Row("crouching", "stand"), "CrouchToStand(CrouchToStand)") << k.kind;
        EXPECT_EQ(Row("standing", "shot"), "PlayRandom(Flinch)") << k.kind;
        EXPECT_EQ(Row("standing", "gassed"), "Play(Gassed)") << k.kind;
        EXPECT_EQ(Row("standing", "flashbanged"), "Play(Flashbanged)") << k.kind;
        EXPECT_EQ(Row("standing", "downed"), "Downed(Downed)") << k.kind;
        EXPECT_EQ(Row("standing", "killed"), "Killed(Killed)") << k.kind;
        EXPECT_EQ(Row("dead", "itemuse"), "DoNothing()") << k.kind;

        ASSERT_EQ(Post("comply"), k.complies ? 1 : 0) << k.kind;
        if (k.complies) {
            EXPECT_EQ(mChar->mState, 1) << k.kind;
            EXPECT_EQ(Post("itemuse"), 0) << k.kind;
            EXPECT_EQ(Post("secure"), 1) << k.kind;
            EXPECT_EQ(mChar->mState, 2) << k.kind;
            // The machine is in "secured" by now, while "hide" is to be tried from "standing".
            mTable->SetState(states.FindState("standing"));
        }
        ASSERT_EQ(Post("hide"), k.hides ? 1 : 0) << k.kind;
        if (k.hides) {
            EXPECT_EQ(mChar->mState, 5) << k.kind;
            EXPECT_EQ(Post("unhide"), 1) << k.kind;
            EXPECT_EQ(Post("UnhideDone"), 1) << k.kind;
        }
        EXPECT_EQ(Post("killed"), 1) << k.kind;
        EXPECT_EQ(mChar->mState, 4) << k.kind;
        // In "dead" the state's own DoNothing row blocks the event, although a default row for
        // "itemuse" exists.
        EXPECT_EQ(Post("itemuse"), 0) << k.kind;
        EXPECT_EQ(Post("stop"), 0) << k.kind;
    }
}

// Every animation the kinds' rows name, in the name patterns the handlers build, is a record of
// the kind's "Animation" section.
TEST_F(DemoKindsTest, RowsNameAnimationsTheKindHas)
{
    // The first pattern of the handler (and of the state, when it names one) applies.
    struct Pattern {
        const char* handler;
        // An empty text lets the pattern apply in any state.
        const char* state;
        // Each suffix is added to the row's parameter to make one animation name, so "Walk" with
        // PlayMove stands for eight names from "Walk_F_Slow" to "Walk_R_Fast".
        std::vector<std::string> suffixes;
    };
    const std::vector<std::string> falls = {"_F", "_B", "_L", "_R"};
    // Order matters, because the search stops at the first match: PlayBase in "downed" must come
    // before the general PlayBase entry, or its rows would be checked for "_0" in place of the
    // four directions. Handlers not listed, such as PlayDialog, go unchecked.
    const Pattern patterns[] = {
        {"Play", "", {""}},
        {"PlayRandom", "", {"_0"}},
        {"PlayBase", "downed", falls},
        {"PlayBase", "", {"_0"}},
        {"StandToCrouch", "", {""}},
        {"CrouchToStand", "", {""}},
        {"PlayMove", "", {"_F_Slow", "_F_Fast", "_B_Slow", "_B_Fast", "_L_Slow", "_L_Fast", "_R_Slow", "_R_Fast"}},
        {"Downed", "", falls},
        {"Killed", "", falls},
    };
    for (const char* kind : {"TRV", "BG1", "FH1"}) {
        mTable = std::make_unique<CharHandlerTable>(mChar);
        mChar->mStateMachine = mTable.get();
        const std::string file = std::string(kind) + "_data.dat";
        ASSERT_EQ(CaptureFatal([&] { mTable->Build(file.c_str()); }), "") << kind;
        AnimDataTable* anims = Anims(file.c_str());
        ASSERT_NE(anims, nullptr) << kind;
        const StateTable& states = mTable->GetStateTable();
        int named = 0;
        for (int s = 0; s < states.StateCount(); ++s) {
            for (int e = 0; e < states.EventCount(); ++e) {
                const char* param = "";
                // Only the state's own rows are visited, so default rows add no names to check.
                int handler = states.FindTransition(s, e, &param, nullptr);
                if (handler < 0)
                    continue;
                for (const Pattern& pattern : patterns) {
                    if (std::string(mTable->GetHandlerName(handler)) != pattern.handler ||
                        (pattern.state[0] && std::string(states.StateName(s)) != pattern.state))
                        continue;
                    // Counts rows and not animations: a PlayMove row adds one, although eight
                    // names are checked for it.
                    ++named;
                    for (const std::string& suffix : pattern.suffixes) {
                        const std::string name = param + suffix;
                        // Compares the name in the record that was found, so a lookup that
                        // answered with some other record would fail as well.
                        EXPECT_TRUE(anims->FindByName(name.c_str())->name.EqualsNoCase(name.c_str())) << kind << " " << states.StateName(s) << " " << states.EventName(e) << " "
                                            << name;
                    }
                    break;
                }
            }
        }
        // Guards against an empty success: if the loops matched no rows, none of the checks above
        // would run and the test would pass without having looked at anything.
        EXPECT_GT(named, 10) << kind;
    }
}

} // namespace
