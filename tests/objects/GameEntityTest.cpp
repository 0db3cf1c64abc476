/*
 * Drives a test entity with command strings and messages, then checks the return value, the
 * entity's state and the lines it reports. The fixture puts one record into a live Server and
 * installs a log hook, so that reported text travels from the entity through CaptureReport into
 * two file-level vectors, which the tests compare. Those vectors outlive a single test, so SetUp
 * empties them, and a test that compares the output of several commands clears gReports in
 * between. Tests that need the split words or an entity without a class row build a Recorder on
 * the stack, outside the server's list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestEntities.h"
#include "objects/NotifyProperty.h"
#include "objects/Server.h"
#include "support/FatalCapture.h"

namespace {

// The hook is a plain function without a context argument, so what it sees has to be kept at file
// level. Each report adds one entry to both vectors, but Run clears only this one.
std::vector<std::string> gReports;
std::vector<int> gLogFlagsSeen;

// The flag is read while the report is being made, which shows a value that the command may change
// back before it returns.
void CaptureReport(const GameEntity* entity, const char* text)
{
    gReports.emplace_back(text);
    gLogFlagsSeen.push_back(entity->mLogFlag);
}

// An entity that records what reaches its HandleCommand.
class Recorder : public GameEntity {
public:
    // Copies the words before the base class handles them. assign replaces the earlier list, so
    // mWords holds only the words of the last command that got here.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override
    {
        mWords.assign(argv, argv + argc);
        return GameEntity::HandleCommand(argv, argc, notice);
    }
    std::vector<std::string> mWords;
};

class GameEntityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gReports.clear();
        gLogFlagsSeen.clear();
        mPreviousHook = SetEntityLogHook(&CaptureReport);
        mServer = std::make_unique<Server>();
        mRecord = CreateTestRecord(1, "testderived", 77);
        ASSERT_NE(mRecord, nullptr);
        // Add returns the position in the list, and the record stores it so that record and list
        // agree.
        mRecord->mIndex = mServer->mAllEntities.Add(mRecord);
        mEntity = EntityOf<TestDerived>(mRecord);
        mEntity->SetName("crate1");
    }
    void TearDown() override
    {
        // The server goes while the capture hook is still installed, so a report made during its
        // destruction doesn't reach the previous hook, which is put back last.
        mServer.reset();
        SetEntityLogHook(mPreviousHook);
    }

    std::vector<std::string> Run(const char* command)
    {
        gReports.clear();
        mEntity->ExecuteCommandString(command, nullptr);
        return gReports;
    }

    EntityLogHook mPreviousHook = nullptr;
    std::unique_ptr<Server> mServer;
    EntityRecord* mRecord = nullptr;
    TestDerived* mEntity = nullptr;
};

// recognised is the expected return value: 1 says that the command word is known, even when its
// arguments are missing or wrong.
struct CommandCase {
    const char* command;
    int recognised;
    std::vector<std::string> reports;
};

TEST_F(GameEntityTest, BaseCommandsReportInTheirOwnWords)
{
    // The rows run in order on one entity and build on each other: "get Health" finds the 60 of
    // the second row because "many" changed nothing. Spaces, tabs and commas separate words and
    // letter case is ignored, while names are echoed as typed. A set or get with the wrong number
    // of words stays silent.
    const CommandCase cases[] = {
        {"set Health 50", 1, {"variable 'Health' set to '50'"}},
        {"SET,health\t60", 1, {"variable 'health' set to '60'"}},
        {"set Pos 1  2,3", 1, {"variable 'Pos' set to '1 2 3'"}},
        {"set Health many", 1, {"variable 'Health' didn't recognize 'many'"}},
        {"set Mana 5", 1, {"variable 'Mana' not found"}},
        {"set Health", 1, {}},
        {"get Health", 1, {"variable 'Health' = '60'"}},
        {"Get POS", 1, {"variable 'POS' = '1.000000 2.000000 3.000000'"}},
        {"get Mana", 1, {"variable 'Mana' not found"}},
        {"get Health Armor", 1, {}},
        {"get", 1, {}},
        {"log on", 1, {}},
        {"trigger", 1, {}},
        {"jump high", 0, {}},
        {"", 0, {}},
        {" ,\t", 0, {}},
    };
    for (const CommandCase& c : cases) {
        gReports.clear();
        EXPECT_EQ(mEntity->ExecuteCommandString(c.command, nullptr), c.recognised) << c.command;
        EXPECT_EQ(gReports, c.reports) << c.command;
    }
    EXPECT_EQ(mEntity->mHealth.Get(), 60);
    EXPECT_EQ(mEntity->mTriggers, 1);
}

TEST_F(GameEntityTest, DumpListsTheChainRootClassFirstWithTheLogFlagOn)
{
    mEntity->mHealth = 5;
    // The flag starts at 0, has to read 1 in each of the eight reports, and is 0 again afterwards:
    // dump raises it for its own output only.
    mEntity->mLogFlag = 0;
    const std::vector<std::string> expected = {
        "--------------- testbase variables ---------------",
        "Health = 5",
        "Armor = 0",
        "Speed = 0.000000",
        "--------------- testderived variables ---------------",
        "Pos = 0.000000 0.000000 0.000000",
        "Actions = 0",
        "Count = 0",
    };
    EXPECT_EQ(Run("dump"), expected);
    EXPECT_EQ(gLogFlagsSeen, std::vector<int>(expected.size(), 1));
    EXPECT_EQ(mEntity->mLogFlag, 0);
}

TEST_F(GameEntityTest, LogTakesExactlyOneWordAndOnInAnyCase)
{
    // With exactly one argument, "on" sets the flag and another word, such as "yes", clears it.
    // The starting values make a wrong change visible: "log on now" starts at 0, where obeying its
    // first argument would give 1.
    const struct {
        const char* command;
        int flagBefore;
        int flagAfter;
    } cases[] = {
        {"log on", 0, 1}, {"LOG ON", 0, 1}, {"log off", 1, 0}, {"log yes", 1, 0},
        {"log", 1, 1},    {"log on now", 0, 0},
    };
    for (const auto& c : cases) {
        mEntity->mLogFlag = c.flagBefore;
        EXPECT_EQ(mEntity->ExecuteCommandString(c.command, nullptr), 1);
        EXPECT_EQ(mEntity->mLogFlag, c.flagAfter) << c.command;
    }
}

TEST_F(GameEntityTest, DeleteAsksTheServerToRemoveTheEntity)
{
    // The command marks and queues the record instead of destroying it, so the entity is still
    // alive when its own method returns.
    EXPECT_EQ(mEntity->ExecuteCommandString("delete", nullptr), 1);
    EXPECT_EQ(mRecord->mRemoved, 1);
    EXPECT_GE(mServer->mRemovals.Find(mRecord), 0);
    EXPECT_GE(mServer->mAllEntities.Find(mRecord), 0);   // released at the end of the tick
}

TEST_F(GameEntityTest, AnUnknownCommandSchedulesTheGivenNoticeWithCodeMinusOne)
{
    NotifyProperty notice;
    notice.mTarget.SetFromRecordPtr(mRecord);
    EXPECT_EQ(mEntity->ExecuteCommandString("jump", &notice), 0);
    // A highest used index of 0 means one queued entry. The recognised command below must leave
    // the queue as it is.
    ASSERT_EQ(mServer->mNotifyQueue.GetHighestUsed(), 0);
    EXPECT_EQ(mServer->mNotifyQueue.GetEntry(0)->mCode, static_cast<uint32_t>(-1));

    EXPECT_EQ(mEntity->ExecuteCommandString("trigger", &notice), 1);
    EXPECT_EQ(mServer->mNotifyQueue.GetHighestUsed(), 0);
}

TEST_F(GameEntityTest, SetAndGetDoNothingWithoutAClassRow)
{
    EntityRecord plainRecord;
    // The record is set just around the constructor, which takes no record argument, and cleared
    // right after so that a later entity isn't tied to it.
    EntityRecord::SetUnderConstruction(&plainRecord);
    Recorder plain;
    EntityRecord::SetUnderConstruction(nullptr);
    plainRecord.mEntity = nullptr;   // the test owns the entity
    gReports.clear();
    // Both commands still count as recognised, but not even the "not found" line is reported.
    EXPECT_EQ(plain.ExecuteCommandString("set Health 1", nullptr), 1);
    EXPECT_EQ(plain.ExecuteCommandString("get Health", nullptr), 1);
    EXPECT_TRUE(gReports.empty());
}

TEST_F(GameEntityTest, CommandTextsAreCutAtTheirLimits)
{
    EntityRecord recorderRecord;
    EntityRecord::SetUnderConstruction(&recorderRecord);
    Recorder recorder;
    EntityRecord::SetUnderConstruction(nullptr);
    recorderRecord.mEntity = nullptr;   // the test owns the entity

    // The 150 numbers take 20 + 270 + 200 = 490 characters with their spaces, so only the word
    // limit can cut them: 0 to 99 stay, which makes 100 words.
    std::string manyWords;
    for (int i = 0; i < 150; ++i)
        manyWords += std::to_string(i) + " ";
    ASSERT_LT(manyWords.size(), 599u);
    EXPECT_EQ(recorder.ExecuteCommandString(manyWords.c_str(), nullptr), 0);
    ASSERT_EQ(recorder.mWords.size(), static_cast<size_t>(GameEntity::kMaxCommandWords));
    EXPECT_EQ(recorder.mWords.back(), "99");

    const std::string longWord(700, 'x');
    recorder.ExecuteCommandString(longWord.c_str(), nullptr);
    ASSERT_EQ(recorder.mWords.size(), 1u);
    EXPECT_EQ(recorder.mWords[0].size(), static_cast<size_t>(GameEntity::kMaxCommandChars));

    // The spaces put "log" at offsets 595 to 597 and the "o" of "on" at 599, past the text that is
    // kept. Leading separators thus count against the limit.
    const std::string straddling = std::string(595, ' ') + "log on";
    recorder.ExecuteCommandString(straddling.c_str(), nullptr);
    EXPECT_EQ(recorder.mWords, (std::vector<std::string>{"log"}));
}

TEST_F(GameEntityTest, CommandAndNotifyMessages)
{
    // sizeof includes the closing zero, so this text arrives terminated. The seven bytes further
    // down don't, and the x and y behind them must not join the word.
    char command[] = "trigger";
    EXPECT_EQ(mEntity->HandleMessage(kEntityMsg_Command, command, sizeof command), 1);
    EXPECT_EQ(mEntity->mTriggers, 1);
    char unknown[] = "jump";
    EXPECT_EQ(mEntity->HandleMessage(kEntityMsg_Command, unknown, sizeof unknown), 0);

    // The text ends with the bytes given, terminated or not.
    char unterminated[] = {'t', 'r', 'i', 'g', 'g', 'e', 'r', 'x', 'y'};
    EXPECT_EQ(mEntity->HandleMessage(kEntityMsg_Command, unterminated, 7), 1);
    EXPECT_EQ(mEntity->mTriggers, 2);
    EXPECT_EQ(mEntity->HandleMessage(kEntityMsg_Command, nullptr, 0), 0);

    NotifyProperty notice;
    EXPECT_EQ(mEntity->HandleMessage(kEntityMsg_Notify, &notice, sizeof notice), 1);
    EXPECT_EQ(mEntity->mNotices, 1);
    EXPECT_EQ(mEntity->HandleMessage(1234, nullptr, 0), 0);
}

TEST_F(GameEntityTest, FatalNamesTheServerEntityOrTheClient)
{
    EXPECT_EQ(CaptureFatal([&] { mEntity->Fatal("bad key %d", 3); }), "Server entity 'crate1': bad key 3");
    // Side 0 makes this a client record, and the message then leaves out the entity name.
    mRecord->mSide = 0;
    EXPECT_EQ(CaptureFatal([&] { mEntity->Fatal("bad key %d", 3); }), "Client: bad key 3");
}

TEST_F(GameEntityTest, NamesAndMagicComeFromTheRecord)
{
    EXPECT_EQ(mEntity->GetMagic(), 77u);
    EXPECT_EQ(mEntity->GetRecord(), mRecord);
    mEntity->SetName("a_name_that_is_longer_than_thirty_one_characters");
    EXPECT_EQ(std::strlen(mEntity->GetName()), static_cast<size_t>(GameEntity::kMaxNameChars));
    EXPECT_STREQ(mEntity->GetClassName(), "testderived");
    EXPECT_EQ(mEntity->GetTypeId(), kTestDerivedId);
}

} // namespace
