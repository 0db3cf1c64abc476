/*
 * Checks how HUD event codes get from the server's GameEventSender to the client's copy of it.
 * Codes are queued on the server by Send, by the event command or by SendGameEvent; one round
 * carries the queue over, and the client takes codes out with PopEvent until it reads 0. A code
 * holds the event in its low byte, the object's character id in the next and the subject's in the
 * third. At most 100 codes go in one frame, and a bare code 19 puts the characters' own events in
 * front of itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/GameEventSender.h"
#include "game/GameServices.h"
#include "support/Carriers.h"

namespace {

class GameEventSenderTest : public CarrierTest {
protected:
    GameEventSender* Sender() const { return Service<GameEventSender>(); }

    // One round, then every code the client's HUD would take out this frame.
    std::vector<uint32_t> PoppedInRound()
    {
        worlds->Round();
        std::vector<uint32_t> codes;
        GameEventSender* copy = worlds->mClient.mGameEventSender;
        if (!copy)
            return codes;
        while (uint32_t code = copy->PopEvent())
            codes.push_back(code);
        return codes;
    }

    void Run(const char* command) { Sender()->ExecuteCommandString(command, nullptr); }
};

TEST_F(GameEventSenderTest, EachCodeReachesTheClientQueueOnceUpToAHundredAFrame)
{
    struct Case {
        int sent;
        int popped;
    };
    // What goes beyond 100 is dropped, not kept for the second round. The codes run from 1 to 28
    // so that none is 0, which would end the PopEvent loop early; the 19 among them adds nothing,
    // as no character is spawned here.
    for (const Case& c : {Case{1, 1}, Case{100, 100}, Case{101, 100}, Case{150, 100}}) {
        for (int i = 0; i < c.sent; ++i)
            Sender()->Send(static_cast<uint32_t>(1 + i % 28));
        EXPECT_EQ(Sender()->GetNumQueued(), c.popped) << c.sent;
        std::vector<uint32_t> codes = PoppedInRound();
        ASSERT_EQ(static_cast<int>(codes.size()), c.popped) << c.sent;
        for (int i = 0; i < c.popped; ++i)
            EXPECT_EQ(codes[i], static_cast<uint32_t>(1 + i % 28)) << c.sent;
        EXPECT_TRUE(PoppedInRound().empty()) << c.sent;
    }
}

TEST_F(GameEventSenderTest, TheSameCodeInConsecutiveFramesIsDeliveredEachTime)
{
    for (int frame = 0; frame < 3; ++frame) {
        Sender()->Send(7);
        EXPECT_EQ(PoppedInRound(), std::vector<uint32_t>{7}) << frame;
    }
}

TEST_F(GameEventSenderTest, TheEventCommandNamesCharactersWhoseIdsGoIntoTheCode)
{
    SpawnChar("officer1", 9, "Reyes", 1);
    SpawnChar("suspect2", 13, "Kessler", 3);
    struct Case {
        const char* command;
        std::vector<uint32_t> codes;
    };
    // Secured is 7. With officer1 (id 9) and suspect2 (id 13) the code is 7 + 3328 + 589824 =
    // 593159. A name that fits nobody leaves its byte 0.
    const Case cases[] = {
        {"event Secured", {7}},
        {"event Secured officer1 suspect2", {7 + 256 * 13 + 65536 * 9}},
        {"event secured officer1", {7 + 65536 * 9}},
        {"event Secured nobody ghost", {7}},
        {"event NoSuchEvent", {}},  // code 0 is queued and read as the end of the queue
        {"event", {}},
    };
    for (const Case& c : cases) {
        Run(c.command);
        EXPECT_EQ(PoppedInRound(), c.codes) << c.command;
    }
}

TEST_F(GameEventSenderTest, TheServicePutsSubjectAndObjectIntoTheirBytes)
{
    Char* officer = SpawnChar("officer1", 9, "Reyes", 1);
    Char* suspect = SpawnChar("suspect2", 13, "Kessler", 3);
    SendGameEvent(7, officer, suspect);
    SendGameEvent(15, suspect, nullptr);
    // A null character gives 255 in its byte here, where the event command leaves 0 for a missing
    // name.
    EXPECT_EQ(PoppedInRound(), (std::vector<uint32_t>{7 | 13 << 8 | 9 << 16, 15 | 255 << 8 | 13 << 16}));
}

// The bomb exploding sets off every character first, whose events queue in front of it.
TEST_F(GameEventSenderTest, BombExplodedWithoutCharactersSetsOffEveryCharacterFirst)
{
    struct Case {
        bool withCharacters;
        std::vector<uint32_t> codes;
    };
    // The order matters, since the characters spawned in the second round stay for the rest of the
    // test.
    const Case cases[] = {
        {false, {19}},
        {true, {4 | 255 << 8 | 9 << 16, 6 | 255 << 8 | 13 << 16, 19}},
    };
    for (const Case& c : cases) {
        Char* officer = nullptr;
        Char* suspect = nullptr;
        if (c.withCharacters) {
            officer = SpawnChar("officer1", 9, "Reyes", 1);
            suspect = SpawnChar("suspect2", 13, "Kessler", 3);
        }
        Sender()->Send(19);
        EXPECT_EQ(PoppedInRound(), c.codes) << c.withCharacters;
        if (officer) {
            EXPECT_EQ(officer->mHealth.Get(), 15);
            EXPECT_EQ(suspect->mHealth.Get(), 0);
        }
    }
    // A code 19 with a character byte set is only queued.
    Sender()->Send(19 | 9 << 16);
    EXPECT_EQ(PoppedInRound(), std::vector<uint32_t>{19 | 9 << 16});
}

}  // namespace
