/*
 * Checks the table that maps a state and an event to a handler, a parameter text and a next state.
 * Transitions come from the StateTable section of a file or from BindHandler, which adds ones that
 * hold for any state; the two kinds are looked up by separate calls. Handlers are named in the
 * text but answered as positions in kHandlers. Fatal texts gain the owner's name in front when an
 * owner is passed.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/tables/StateTable.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "support/FatalCapture.h"
#include "tests/game/tables/DataFileFixture.h"

namespace {

// Positions are the handler numbers the tests expect, so the order matters. The null slot must
// never match a name, and Walk ahead of walk shows that names ignore case and the first match
// wins, giving 2.
const char* const kHandlers[] = {"Idle", nullptr, "Walk", "PlayAnim", "walk"};

// A server-side entity named "guard", the owner whose fatal texts the table raises.
class Owner {
public:
    Owner()
    {
        mRecord = new EntityRecord;
        // The expected texts begin with "Server entity" because of this side.
        mRecord->mSide = 1;
        // The record has to be announced before the entity is created and withdrawn right after,
        // so that the entity is built for this record and later ones are not.
        EntityRecord::SetUnderConstruction(mRecord);
        mEntity = new GameEntity;
        EntityRecord::SetUnderConstruction(nullptr);
        mEntity->SetName("guard");
    }
    // Just the record is released; the entity is not deleted separately.
    ~Owner() { mRecord->Release(); }
    GameEntity* Get() const { return mEntity; }

private:
    EntityRecord* mRecord;
    GameEntity* mEntity;
};

class StateTableTest : public DataFileFixture {
protected:
    // Answers the fatal text of the load, or an empty string when it succeeded. Without an owner
    // the text has no prefix.
    std::string Load(const std::string& text, GameEntity* owner = nullptr)
    {
        Write("char_data.dat", text);
        return CaptureFatal([&] { mTable.Load("char_data.dat", kHandlers, owner); });
    }

    StateTable mTable;
};

TEST_F(StateTableTest, TransitionsByStateAndEvent)
{
    ASSERT_EQ(Load("Animation\n{\nnot a state line\n}\n"
                   "stateTABLE of the character\n"
                   "{\n"
                   "Standing  hit   PlayAnim(flinch)  Falling\n"
                   "STANDING  walk  walk\n"
                   "standing  hit   Idle              Standing   // never found: the first line wins\n"
                   "Falling   land  PlayAnim()        Lying\n"
                   "}\n"
                   "Standing bogus Unknown\n"),
              "");
    int standing = mTable.FindState("standing");
    int falling = mTable.FindState("FALLING");
    int lying = mTable.FindState("Lying");
    // States are numbered as they first appear, also when named as a next state: the first line
    // brings Standing as 0 and Falling as 1, the Falling line adds Lying as 2.
    EXPECT_EQ(standing, 0);
    EXPECT_EQ(falling, 1);
    EXPECT_EQ(lying, 2);
    EXPECT_EQ(mTable.StateCount(), 3);
    EXPECT_STREQ(mTable.StateName(lying), "Lying");
    EXPECT_EQ(mTable.StateName(3), nullptr);
    EXPECT_EQ(mTable.EventName(mTable.EventCount()), nullptr);
    // The line behind the closing brace must not be read, so its event is unknown.
    EXPECT_EQ(mTable.FindEvent("bogus"), -1);

    const char* param = "unset";
    // Neither value can come from a match, so they show below that a failed search leaves the
    // outputs alone.
    int next = -7;
    EXPECT_EQ(mTable.FindTransition(standing, mTable.FindEvent("HIT"), &param, &next), 3);
    EXPECT_STREQ(param, "flinch");
    EXPECT_EQ(next, falling);
    // Three words: the next state is the state itself; "walk" is the first handler of that name.
    EXPECT_EQ(mTable.FindTransition(standing, mTable.FindEvent("walk"), &param, &next), 2);
    EXPECT_STREQ(param, "");
    EXPECT_EQ(next, standing);
    EXPECT_EQ(mTable.FindTransition(falling, mTable.FindEvent("land"), &param, &next), 3);
    EXPECT_STREQ(param, "");
    EXPECT_EQ(next, lying);

    param = "unset";
    next = -7;
    EXPECT_EQ(mTable.FindTransition(lying, mTable.FindEvent("hit"), &param, &next), -1);
    EXPECT_STREQ(param, "unset");
    EXPECT_EQ(next, -7);
}

TEST_F(StateTableTest, AnyStateTransitions)
{
    ASSERT_EQ(Load("StateTable\n{\nStanding hit Idle\n}\n"), "");
    ASSERT_EQ(CaptureFatal([&] {
                  mTable.BindHandler(nullptr, kHandlers, "itemuse", "PlayAnim(fire)", "");
                  mTable.BindHandler(nullptr, kHandlers, "HIT", "walk", "Dead");
                  // A second binding for the same event does not replace the first: itemuse still
                  // answers PlayAnim, number 3, with the parameter fire.
                  mTable.BindHandler(nullptr, kHandlers, "itemuse", "Idle", "Standing");
              }),
              "");
    int itemuse = mTable.FindEvent("ITEMUSE");
    ASSERT_GE(itemuse, 0);
    const char* param = nullptr;
    int next = 0;
    // No fallback happens here: a caller that wants transitions for any state has to ask for them
    // separately.
    EXPECT_EQ(mTable.FindTransition(mTable.FindState("standing"), itemuse, &param, &next), -1);
    EXPECT_EQ(mTable.FindAnyStateTransition(itemuse, &param, &next), 3);
    EXPECT_STREQ(param, "fire");
    // An empty next state is reported as -1, unlike a file line of three words, which stays in its
    // own state.
    EXPECT_EQ(next, -1);
    EXPECT_EQ(mTable.FindAnyStateTransition(mTable.FindEvent("hit"), &param, &next), 2);
    // Dead occurs in no file line; binding the handler added it as a state.
    EXPECT_EQ(next, mTable.FindState("dead"));
    EXPECT_EQ(mTable.FindTransition(mTable.FindState("standing"), mTable.FindEvent("hit"), &param, &next), 0);

    mTable.Release();
    EXPECT_EQ(mTable.FindEvent("hit"), -1);
    EXPECT_EQ(mTable.StateCount(), 0);
}

TEST_F(StateTableTest, MalformedFilesAreTheOwnersFatalError)
{
    const std::string head = "StateTable\n{\n";
    const struct {
        const char* what;
        std::string text;
        const char* fatal;
    } cases[] = {
        {"missing section", "Animation\n{\n}\n", "Section 'StateTable' not found"},
        {"missing closing brace", head + "a b Idle\n\n// c\n", "Error reading char_data.dat, line 5"},
        {"two words", head + "// c\na b\n}\n", "Error reading char_data.dat, line 4"},
        {"parameter not closed", head + "a b PlayAnim(x\n}\n", "Error reading char_data.dat, line 3"},
        {"line over 2999 characters", head + "a b PlayAnim(" + std::string(3000, 'p') + ")\n}\n",
         "Error reading char_data.dat, line 3"},
        {"unknown handler", head + "a b Idle\n\nStand Hit Run(fast) Fall\n}\n",
         "Unknown event handler Run, file=char_data.dat, line=5, state=Stand, event=Hit"},
        {"empty handler slot is no handler", head + "a b (x)\n}\n",
         "Unknown event handler , file=char_data.dat, line=3, state=a, event=b"},
    };
    for (const auto& c : cases) {
        StateTable table;
        Write("char_data.dat", c.text);
        EXPECT_EQ(CaptureFatal([&] { table.Load("char_data.dat", kHandlers, nullptr); }), c.fatal) << c.what;
    }
    EXPECT_EQ(CaptureFatal([&] { mTable.Load("absent.dat", kHandlers, nullptr); }), "Error opening absent.dat");
}

TEST_F(StateTableTest, OwnerNamesItselfInFrontOfTheText)
{
    Owner owner;
    EXPECT_EQ(Load("StateTable\n{\nStand Hit Run\n}\n", owner.Get()),
              "Server entity 'guard': Unknown event handler Run, file=char_data.dat, line=3, state=Stand, event=Hit");
    // A binding has no file behind it, so its messages carry neither file nor line.
    EXPECT_EQ(CaptureFatal([&] { mTable.BindHandler(owner.Get(), kHandlers, "hit", "Run(x)", ""); }),
              "Server entity 'guard': Event handler Run not found");
    EXPECT_EQ(CaptureFatal([&] { mTable.BindHandler(owner.Get(), kHandlers, "hit", "Idle(x", ""); }),
              "Server entity 'guard': Invalid handler parameter format");
}

} // namespace
