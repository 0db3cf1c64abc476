/*
 * Tests how the dialog player turns a dialog entry into timed lines, and how the client handles
 * them. A command or play call puts a line in one of four slots, the server tick sends the slot
 * values, and the entry's next line waits in a pending list until the current one is over. The
 * first fixture reads the slot values from the records bound for the client; the second listens to
 * the sounds a client really plays. Both load the same dialog text and install it as the shared
 * table before each test, and take it out again afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/MathUtils.h"
#include "entities/DialogPlayer.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"
#include "support/Carriers.h"
#include "support/FatalCapture.h"

namespace {

// The sounds' digits are their lengths in milliseconds (CarrierResources).
const char* const kDialogText =
    "KOL Message Editor   export\nProject\n-----\n"
    "DEMO  THREE\n  LINES\n"
    "   1 RED_TEAM  First.\n   A 2000\n"
    "   2 BLU_TEAM  Second.\n   A 1500\n"
    "   3 RED_TEAM  Third.\n   A 1000\n"
    "GREET  Reyes\n  HELLO\n   1 RED_TEAM  Hello Reyes.\n   A 1000\n"
    "GREET  TRV\n  HELLO\n   1 RED_TEAM  Hello officer.\n   A 1000\n"
    "GREET  ANY\n  HELLO\n   1 RED_TEAM  Hello anyone.\n   A 1000\n"
    "REYES  RANDOM_1\n  IDLE\n   1 RED_TEAM  One.\n   A 1000\n   2 RED_TEAM  More.\n   A 1000\n"
    "REYES  RANDOM_2\n  IDLE\n   1 RED_TEAM  Two.\n   A 1000\n   2 RED_TEAM  More.\n   A 1000\n"
    "REYES  RANDOM_4\n  IDLE\n   1 RED_TEAM  Four.\n   A 1000\n   2 RED_TEAM  More.\n   A 1000\n"
    "TALK  SELF\n  SAY\n   1 PLAYER  Me first.\n   A 1000\n   2 RED_TEAM  Then red.\n   A 1000\n";

// Works on slot values alone, so timing and choice of entry can be checked without playing sound.
class DialogPlayerTest : public CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        Write("Dialog.dat", kDialogText);
        // The capture answers the text of a fatal error, so an empty result means that the table
        // loaded.
        ASSERT_EQ(CaptureFatal([&] { mDialog.Load("Dialog.dat", 1); }), "");
        SetDialogTable(&mDialog);
    }

    void TearDown() override
    {
        // The table is a member of this fixture, so the shared pointer is cleared while the table
        // still exists and before the base class shuts down.
        SetDialogTable(nullptr);
        CarrierTest::TearDown();
    }

    DialogPlayer* Player() const { return Service<DialogPlayer>(); }

    static int Entry(const char* noun, const char* verb, const char* dialogCase, DialogDataTable& table)
    {
        int index = 0;
        table.Lookup(noun, verb, dialogCase, &index);
        return index;
    }
    int Slot(const char* noun, const char* verb, const char* dialogCase, int line = 0)
    {
        return (Entry(noun, verb, dialogCase, mDialog) + 1) * DialogPlayer::kSlotEntryScale + line;
    }

    // One server tick at the game time; answers the slot values the tick sent the client (the
    // player's members on the wire are its four slots, 32-bit records), then the client's frame.
    std::vector<int32_t> LinesSentInRound()
    {
        // The records have to be read between the two halves of the round: the server tick
        // produces them, and the client update comes only after they were looked at.
        worlds->ServerTick();
        std::vector<int32_t> values;
        for (const SeenRecord& r : worlds->PendingForClient()) {
            // Other entities and other kinds of message may be in the same batch, so only property
            // updates of the player's own entity index count.
            if (r.type != kNetMsg_Entity || r.messageId != kEntityMsg_PropertyUpdate ||
                r.entityIndex != static_cast<uint32_t>(Player()->GetRecord()->mIndex))
                continue;
            // Each property takes 7 bytes, with its 32-bit value at offset 3, so the second value
            // is read at byte 10. The loop ends at the marker, or earlier if fewer than 7 bytes
            // are left, which keeps the reads inside the body.
            for (size_t at = 0; at + 7 <= r.body.size() && GetU16(&r.body[at]) != kPropertyList_EndMarker;
                 at += 7) {
                const int32_t value = static_cast<int32_t>(GetU32(&r.body[at + 3]));
                // A zero is a slot being emptied, not a line being sent.
                if (value != 0)
                    values.push_back(value);
            }
        }
        worlds->ClientUpdate();
        return values;
    }

    void Run(const char* command) { Player()->ExecuteCommandString(command, nullptr); }

    DialogDataTable mDialog;
};

TEST_F(DialogPlayerTest, LaterLinesFollowAtTheLengthOfTheLineBeforePlusAQuarterSecond)
{
    // The world and the application each keep a game time, and both start at 10 so that the
    // expected times below can be worked out from it.
    worlds->mGameTime = 10.0f;
    GameApp::mGameTime = 10.0f;
    Run("dialog DEMO LINES THREE");
    struct Sent {
        float time;
        int32_t value;
    };
    std::vector<Sent> sent;
    std::vector<float> tickTimes;
    // The ticks have to reach past the two waits of 2.25 and 1.75 seconds. Every tick time is
    // kept, because a line can only go out on a tick.
    for (int tick = 0; tick < 60; ++tick) {
        const float time = worlds->mGameTime;
        tickTimes.push_back(time);
        for (int32_t value : LinesSentInRound())
            sent.push_back({time, value});
    }
    ASSERT_EQ(sent.size(), 3u);
    // Gives the first tick at or after a due time, or -1, which no line's time can equal, if the
    // run ended earlier.
    auto firstTickFrom = [&](float t) {
        for (float time : tickTimes)
            if (time >= t)
                return time;
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(sent[0].time, 10.0f);
    // The first line lasts 2000 ms, so the second is due at 10 + 2 + 0.25 = 12.25.
    EXPECT_FLOAT_EQ(sent[1].time, firstTickFrom(12.25f));
    // The wait of 1.5 + 0.25 seconds counts from the tick that sent the second line, not from the
    // moment it was due, so tick rounding adds up.
    EXPECT_FLOAT_EQ(sent[2].time, firstTickFrom(sent[1].time + 1.75f));
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(sent[line].value, Slot("DEMO", "LINES", "THREE", line)) << line;
    EXPECT_EQ(Player()->GetPendingCount(), 0);
}

TEST_F(DialogPlayerTest, PlayChoosesTheSubjectsOwnEntryThenItsClassThenTheCase)
{
    // The text has a GREET entry for Reyes but none for Nobody, so the second officer has to be
    // matched by class, which is TRV.
    Char* reyes = SpawnChar("officer1", 9, "Reyes", 1);
    Char* nameless = SpawnChar("officer2", 10, "Nobody", 1);
    struct Case {
        const char* what;
        GameEntity* subject;
        const char* dialogCase;
        int32_t slot;  // 0: nothing played
        float length;
    };
    const Case cases[] = {
        {"own entry beats the case", reyes, "ANY", Slot("GREET", "HELLO", "Reyes"), 1.0f},
        {"the class next", nameless, "ANY", Slot("GREET", "HELLO", "TRV"), 1.0f},
        {"no subject: the case", nullptr, "ANY", Slot("GREET", "HELLO", "ANY"), 1.0f},
        {"nothing found", nullptr, "NONE", 0, 0.0f},
    };
    for (const Case& c : cases) {
        // The answer is the length of the first line in seconds, 1000 ms giving 1.0, or 0 when no
        // entry was found.
        EXPECT_FLOAT_EQ(PlayDialog("GREET", "HELLO", c.dialogCase, nullptr, c.subject), c.length) << c.what;
        const std::vector<int32_t> expected = c.slot ? std::vector<int32_t>{c.slot} : std::vector<int32_t>{};
        // Running the round inside the loop sends each case's line before the next case plays, so
        // lines do not mix.
        EXPECT_EQ(LinesSentInRound(), expected) << c.what;
    }
}

TEST_F(DialogPlayerTest, RandomVariantsAreCountedUpToTheFirstGap)
{
    Char* reyes = SpawnChar("officer1", 9, "Reyes", 1);
    // The text has variants 1, 2 and 4. Counting stops at the absent 3, so RANDOM_4 must never be
    // chosen.
    const int variant1 = Entry("REYES", "IDLE", "RANDOM_1", mDialog);
    const int variant2 = Entry("REYES", "IDLE", "RANDOM_2", mDialog);
    std::set<int> chosen;
    // Forty fixed seeds make the choices repeatable and are enough for both variants to turn up.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        // The subject speaks its own variant; which entry it was shows in the pending second line.
        EXPECT_FLOAT_EQ(PlayDialogRandom(reyes, "IDLE"), 1.0f);
        ASSERT_EQ(Player()->GetPendingCount(), 1);
        chosen.insert(Player()->mPendingLines.Get(0)->mEntry);
        // Removes the waiting second line, so that the next pass again finds exactly one pending.
        Player()->mPendingLines.DeleteAll(0);
    }
    EXPECT_EQ(chosen, (std::set<int>{variant1, variant2}));
    // Neither its name nor its class has variants.
    Char* kessler = SpawnChar("suspect1", 12, "Kessler", 3);
    // With nothing to choose from, the call answers a length of 0 and queues nothing.
    EXPECT_FLOAT_EQ(PlayDialogRandom(kessler, "IDLE"), 0.0f);
    EXPECT_EQ(Player()->GetPendingCount(), 0);
}

TEST_F(DialogPlayerTest, SlotLimitsRepeatsAndThePlayersOwnLines)
{
    // Five lines in one frame: four go out, the fifth is lost.
    for (int i = 0; i < 5; ++i)
        Run("dialog GREET HELLO ANY");
    // The expected list is the same value four times, one for each slot.
    EXPECT_EQ(LinesSentInRound(), std::vector<int32_t>(4, Slot("GREET", "HELLO", "ANY")));
    // The same line from the same slot in the next frames goes out again each time.
    for (int frame = 0; frame < 3; ++frame) {
        Run("dialog GREET HELLO ANY");
        EXPECT_EQ(LinesSentInRound(), std::vector<int32_t>{Slot("GREET", "HELLO", "ANY")}) << frame;
    }
    // A "PLAYER" line while there is no player is dropped; the entry's next line still follows.
    Run("dialog TALK SAY SELF");
    EXPECT_TRUE(LinesSentInRound().empty());
    std::vector<int32_t> later;
    // Stops at the first tick that sends something; twenty ticks are the limit, and the exact
    // delay is not checked here.
    for (int tick = 0; tick < 20 && later.empty(); ++tick)
        later = LinesSentInRound();
    // The line number is 1, so the dropped line keeps its place in the count and the second is not
    // renumbered.
    EXPECT_EQ(later, std::vector<int32_t>{Slot("TALK", "SAY", "SELF", 1)});
}

TEST_F(DialogPlayerTest, TheDialogCommandsNeedTheirWordsAndAnExistingEntry)
{
    // One word too few, one too many, and three words that name no entry: each leaves the slots
    // empty.
    for (const char* command : {"dialog GREET HELLO", "dialog GREET HELLO ANY extra", "dialog NO SUCH ENTRY"}) {
        Run(command);
        EXPECT_TRUE(LinesSentInRound().empty()) << command;
    }
    // The console form takes the three words as one text and answers 0 when one is lacking, 1 when
    // the line was played.
    EXPECT_EQ(Console::CmdDialog(nullptr, "GREET HELLO"), 0);
    EXPECT_EQ(Console::CmdDialog(nullptr, "GREET HELLO ANY"), 1);
    EXPECT_EQ(LinesSentInRound(), std::vector<int32_t>{Slot("GREET", "HELLO", "ANY")});
}

// Slot values the client cannot find in its table are zeroed unplayed.
TEST_F(DialogPlayerTest, TheClientZeroesSlotsThatNameNoEntryOrLine)
{
    // The values are written straight into the client's copy, since the server's commands would
    // not produce them.
    auto* copy = worlds->ClientCopy<DialogPlayer>(Player());
    ASSERT_NE(copy, nullptr);
    // The first value decodes to an entry index equal to the table's count, one past the last. The
    // value 1 has an entry part of 0, which stands for no entry because entries are counted from
    // one. The negative and very large values check that decoding does not index outside the
    // table.
    const int32_t cases[] = {
        (mDialog.Count() + 1) * DialogPlayer::kSlotEntryScale,   // past the table
        Slot("GREET", "HELLO", "ANY", 1),                       // past the entry's lines
        Slot("GREET", "HELLO", "ANY", 0xFFFF),
        -1,
        INT32_MIN,
        0x7FFFFFFF,
        1,  // entry 0
    };
    for (int32_t value : cases) {
        copy->mLineSlots[0] = value;
        worlds->ClientUpdate();
        // The slot reads 0 after one client update, so a bad value is dropped at once and not
        // tried again.
        EXPECT_EQ(copy->GetLineSlot(0), 0) << value;
    }
}

}  // namespace

namespace {

// The dialog player's slot lines heard on a client whose engine plays: the line sounds are tones
// as long as their names' digits say.
class DialogSoundTest : public CarrierSoundTest {
protected:
    void SetUp() override
    {
        CarrierSoundTest::SetUp();
        // The number after the first letter is the length in milliseconds: "A1500" gives a tone of
        // 1.5 seconds. The tones' real lengths thus agree with those the line timing uses.
        for (const char* name : {"A2000", "A1500", "A1000"})
            WriteTone(name, std::atoi(name + 1) / 1000.0);
        Write("Dialog.dat", kDialogText);
        ASSERT_EQ(CaptureFatal([&] { mDialog.Load("Dialog.dat", 1); }), "");
        SetDialogTable(&mDialog);
    }
    void TearDown() override
    {
        // Cleared first for the same reason as in the other fixture: the table belongs to this
        // object.
        SetDialogTable(nullptr);
        CarrierSoundTest::TearDown();
    }
    DialogPlayer* Player() const { return Service<DialogPlayer>(); }
    // Runs server and client once and then lets the given time pass for the sound engine, so tones
    // play on and end.
    void Round(uint32_t ms = 100)
    {
        worlds->Round();
        Pass(ms);
    }
    std::vector<std::string> Heard() const
    {
        std::vector<std::string> names;
        // Takes the name of the sound data, which matches the dialog text, and not the name of the
        // playing instance.
        for (Sound* sound : Playing())
            names.emplace_back(sound->GetData()->GetName());
        return names;
    }

    DialogDataTable mDialog;
};

TEST_F(DialogSoundTest, SlotLinesPlayWithoutPositionInTheDialogGroupOneAfterTheOther)
{
    GameApp::mGameTime = worlds->mGameTime = 10.0f;
    Player()->ExecuteCommandString("dialog DEMO LINES THREE", nullptr);
    std::vector<std::pair<float, std::string>> started;
    std::vector<std::string> seen;  // instance names: every line is an instance of its own
    for (int tick = 0; tick < 60; ++tick) {
        // Taken before the round, because this is the time at which the round's server tick runs.
        const float time = worlds->mGameTime;
        worlds->Round();
        for (Sound* sound : Playing()) {
            // A tone lasts over many rounds, so sounds already noted are skipped and each start is
            // recorded once.
            if (std::find(seen.begin(), seen.end(), sound->GetName()) != seen.end())
                continue;
            seen.emplace_back(sound->GetName());
            started.emplace_back(time, sound->GetData()->GetName());
            EXPECT_EQ(sound->GetGroup(), 2);
            // Dialog from a slot has no place in the world: it plays at full volume in its own
            // group, and does not loop.
            EXPECT_FALSE(sound->GetFlags() & Sound::kFlag_Positional);
            EXPECT_EQ(sound->GetVolume(), 100);
            EXPECT_FALSE(sound->GetFlags() & Sound::kFlag_Looping);
        }
        Pass(100);
    }
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].second, "A2000");
    EXPECT_EQ(started[1].second, "A1500");
    EXPECT_EQ(started[2].second, "A1000");
    EXPECT_FLOAT_EQ(started[0].first, 10.0f);
    // The line is due at 12.25 and starts on the next tick, near 12.3.
    EXPECT_NEAR(started[1].first, 12.3f, 0.06f);
    // Likewise 1.5 + 0.25 = 1.75 seconds becomes about 1.8 on a tick.
    EXPECT_NEAR(started[2].first - started[1].first, 1.8f, 0.06f);
    // The last tone lasts one second and has ended within the sixty rounds, and no further line
    // follows it.
    EXPECT_TRUE(Playing().empty());
}

TEST_F(DialogSoundTest, ANewSlotLineCutsOffTheOneBefore)
{
    Player()->ExecuteCommandString("dialog DEMO LINES THREE", nullptr);
    Round();
    EXPECT_EQ(Heard(), std::vector<std::string>{"A2000"});
    Player()->ExecuteCommandString("dialog GREET HELLO ANY", nullptr);
    // Only one round of 100 ms has passed, so the two-second tone would still be heard if the new
    // line did not stop it.
    Round();
    EXPECT_EQ(Heard(), std::vector<std::string>{"A1000"});
    // Two lines in one frame: the second is what is heard.
    Player()->ExecuteCommandString("dialog DEMO LINES THREE", nullptr);
    // Both lines travel in the same round in different slots, and the later one wins on the
    // client.
    Player()->ExecuteCommandString("dialog GREET HELLO ANY", nullptr);
    Round();
    EXPECT_EQ(Heard(), std::vector<std::string>{"A1000"});
}

TEST_F(DialogSoundTest, FindDialogDurationPlaysTheEntryAndAnswersItsFirstLinesLength)
{
    int index = 0;
    mDialog.Lookup("DEMO", "LINES", "THREE", &index);
    // Asking for the length also starts the entry: the answer is 2.0 for the 2000 ms line, and the
    // checks below find that line playing.
    EXPECT_FLOAT_EQ(FindDialogDuration(index, 0), 2.0f);
    // The entry has two more lines, but only the next one waits; lines are queued one at a time.
    EXPECT_EQ(Player()->GetPendingCount(), 1);
    Round();
    EXPECT_EQ(Heard(), std::vector<std::string>{"A2000"});
    // An index past the table or below zero answers 0 instead of reading an entry.
    EXPECT_FLOAT_EQ(FindDialogDuration(mDialog.Count() + 5, 0), 0.0f);
    EXPECT_FLOAT_EQ(FindDialogDuration(-1, 0), 0.0f);
}

}  // namespace
