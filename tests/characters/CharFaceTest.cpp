// The face of a character in the real game on the demo map: the server's line with its notice
// and its word, the client's sound by the line's mode, malformed words, and the eyes and mouth
// painted into the character's own face texture.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharFace.h"
#include "engine/Sound.h"
#include "engine/Texture.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/DialogDataTable.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

constexpr int kUnanswered = 1;  // no answer code is positive

class CharFaceTest : public MapLogicTest {
protected:
    // The mixer runs (on the dummy driver) so that the lines' sounds play.
    void BeforeStart() override { app->InitSound(); }
    void SetUp() override
    {
        MapLogicTest::SetUp();
        mScripts = MakeRecorder("scripts");
        ASSERT_NE(mScripts, nullptr);
        mHost = Speaker("host0", "FH1", 4);
        ASSERT_NE(mHost, nullptr);
        Tick();
        mCopy = AsChar(ClientCopyOf(mHost));
        ASSERT_NE(mCopy, nullptr);
        ClientFace().CreateSceneObjects();
        mEntry = 0;
        GetDialogLine("HOST0", "PLEAD", "ALL", &mEntry);
        ASSERT_GT(mEntry, 0) << "the demo's lines for host0";
    }
    // A character that stays where it is put, in the lobby.
    Char* Speaker(const std::string& name, const char* kind, int type)
    {
        return Make<Char>(kind, {"TargetName=" + name, "Type=" + std::to_string(type), "Position=20",
                                 "Origin=300 0 300", "CollideWorld=0", "CollideActors=0", "MoveAxes=0 0 0"});
    }
    CharFace& ServerFace() const { return mHost->mBody.GetFace(); }
    CharFace& ClientFace() const { return mCopy->mBody.GetFace(); }
    static int32_t Word(int entry, int line) { return ((entry + 1) << 16) | line; }
    // The codes the scripts were answered with since the last call, once delivered.
    std::vector<int> Answers()
    {
        Tick();
        std::vector<int> codes;
        codes.swap(mScripts->mNotices);
        return codes;
    }
    // Server plays the line with a notice for the scripts.
    void Play(int line, int entry = -1)
    {
        NotifyProperty notice(mScripts, mHost);
        ServerFace().PlayDialog(line, entry < 0 ? mEntry : entry, line, &notice);
    }
    // The client's face hears what the server said: one tick, then its update.
    void Deliver()
    {
        Tick();
        ClientFace().Update(0.1f);
    }
    // The dialog sound the client's face plays now, null when none.
    Sound* Heard() const
    {
        const SoundProperty& sound = ClientFace().mDialogSound;
        return sound.IsPlaying() ? app->GetSound(sound.GetInstance()) : nullptr;
    }
    std::string HeardName() const
    {
        Sound* sound = Heard();
        return sound ? sound->GetData()->GetName() : "-";
    }

    CommandRecorder* mScripts = nullptr;
    Char* mHost = nullptr;
    Char* mCopy = nullptr;
    int mEntry = 0;
};

TEST_F(CharFaceTest, ALineCutShortAnswersMinusTwoAndOneThatRunsOutZero)
{
    CharFace& face = ServerFace();
    Play(0);
    EXPECT_EQ(face.mLineWord.Get(), Word(mEntry, 0));
    EXPECT_GT(face.mLineEndTime, GameApp::mGameTime);
    EXPECT_TRUE(Answers().empty());
    Play(1);
    EXPECT_EQ(Answers(), std::vector<int>{-2}) << "cut short by the next line";
    EXPECT_EQ(face.mLineWord.Get(), Word(mEntry, 1));
    face.StopDialog();
    EXPECT_EQ(Answers(), std::vector<int>{-2}) << "cut short by the stop";
    EXPECT_EQ(face.mLineWord.Get(), CharFace::kWord_Stop);
    EXPECT_EQ(face.mLineEndTime, 0.0f);

    Play(0);
    const float end = face.mLineEndTime;
    const DialogLine* line = CharFace::FindLine(Word(mEntry, 0));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(end - GameApp::mGameTime, line->GetDuration(), 1e-4f);
    std::vector<int> codes;
    for (int i = 0; i < 20 && codes.empty(); ++i) {
        face.ServerUpdate(0.1f);
        EXPECT_EQ(face.mLineEndTime == 0.0f, GameApp::mGameTime >= end);
        codes = Answers();
    }
    EXPECT_EQ(codes, std::vector<int>{0}) << "ran out";
    EXPECT_EQ(face.mLineWord.Get(), CharFace::kWord_None);
    face.StopDialog();
    EXPECT_TRUE(Answers().empty()) << "answered once";
}

TEST_F(CharFaceTest, TheDialogCommandSpeaksThroughTheFaceAndEachReplayReachesTheClient)
{
    const std::string command = "dialog " + std::to_string(mEntry) + " 0";
    for (int replay = 0; replay < 3; ++replay) {
        ClientFace().mDialogSound.Stop();
        mHost->ExecuteCommandString(command.c_str(), nullptr);
        Deliver();
        EXPECT_EQ(HeardName(), "A2005") << replay;
        EXPECT_EQ(ClientFace().mLineWord.Get(), 0) << "reset on the client";
    }
    ServerFace().StopDialog();
    Deliver();
    EXPECT_EQ(HeardName(), "-") << "stopped";
}

TEST_F(CharFaceTest, TheDialogPlayerHasItsSpeakerSayTheFirstLine)
{
    EXPECT_GT(PlayDialog("HOST0", "PLEAD", "ALL", mHost, nullptr), 0.0f);
    EXPECT_EQ(ServerFace().mLineWord.Get(), Word(mEntry, 0));
    Deliver();
    EXPECT_EQ(HeardName(), "A2005");
}

// Directional lines (mode 1) by the listener's distance, with the default settings.
TEST_F(CharFaceTest, DirectionalLinesFallOffWithDistanceToTheirMinimum)
{
    const struct {
        float distance;
        int volume;
    } cases[] = {{0, 100}, {200, 100}, {240, 100}, {300, 93}, {620, 70}, {999, 70}, {1000, 70}, {5000, 70}};
    Char* listener = MakeLocalPlayer(Vector3{300, 0, 300});
    ASSERT_NE(listener, nullptr);
    Char* listenerOnServer = AsChar(FindEntity(nullptr, "player"));
    ASSERT_NE(listenerOnServer, nullptr);
    for (const auto& c : cases) {
        listenerOnServer->mPos = Vector3{300.0f + c.distance, 0.0f, 300.0f};
        Play(0);
        Deliver();
        ASSERT_FLOAT_EQ(listener->mPos.Get().Distance(mCopy->mPos.Get()), c.distance);
        Sound* sound = Heard();
        ASSERT_NE(sound, nullptr) << c.distance;
        EXPECT_EQ(sound->GetVolume(), c.volume) << c.distance;
        EXPECT_EQ(CharFace::DirectionalVolume(c.distance), c.volume) << c.distance;
        float nearDistance = 0.0f, farDistance = 0.0f;
        sound->GetRange(&nearDistance, &farDistance);
        EXPECT_EQ(nearDistance, 10000.0f);
        EXPECT_EQ(farDistance, 10000.0f);
        EXPECT_TRUE(sound->GetFlags() & Sound::kFlag_Positional);
        EXPECT_EQ(sound->GetGroup(), 2);
    }
}

// 3D lines (mode 2): the near range for a listener who sees the speaker, else the far range,
// quieter when the two stand at heights more than 72 apart.
TEST_F(CharFaceTest, ThreeDLinesTakeTheRangeOfWhatTheListenerSees)
{
    const struct {
        int seen;
        float height;
        float nearDistance, farDistance;
        int volume;
    } cases[] = {
        {1, 0, 60, 600, 100},  {1, 200, 60, 600, 100}, {0, 0, 10, 120, 100},
        {0, 72, 10, 120, 100}, {0, 73, 10, 120, 70},   {0, -100, 10, 120, 70},
    };
    Char* listener = MakeLocalPlayer(Vector3{400, 0, 300});
    ASSERT_NE(listener, nullptr);
    Char* listenerOnServer = AsChar(FindEntity(nullptr, "player"));
    ASSERT_NE(listenerOnServer, nullptr);
    const int bit = 1 << listener->mCharID.Get();
    for (const auto& c : cases) {
        listenerOnServer->mPos = Vector3{400.0f, c.height, 300.0f};
        mHost->mPlayersVisible = static_cast<int16_t>(c.seen ? bit : 0x7F & ~bit);
        Play(1);
        Deliver();
        Sound* sound = Heard();
        ASSERT_NE(sound, nullptr);
        float nearDistance = 0.0f, farDistance = 0.0f;
        sound->GetRange(&nearDistance, &farDistance);
        EXPECT_EQ(nearDistance, c.nearDistance) << c.seen << " " << c.height;
        EXPECT_EQ(farDistance, c.farDistance) << c.seen << " " << c.height;
        EXPECT_EQ(sound->GetVolume(), c.volume) << c.seen << " " << c.height;
        EXPECT_TRUE(sound->GetFlags() & Sound::kFlag_Positional);
    }
}

TEST_F(CharFaceTest, APlainLinePlaysWithoutPosition)
{
    int entry = 0;
    GetDialogLine("LT", "HOST_EVAC_DONE", "ALL", &entry);
    ASSERT_GT(entry, 0);
    Play(0, entry);
    Deliver();
    Sound* sound = Heard();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(HeardName(), "A2001");
    EXPECT_FALSE(sound->GetFlags() & Sound::kFlag_Positional);
    EXPECT_EQ(sound->GetVolume(), 100);
}

// Words no line answers: each stops what plays, is reset and reads nothing outside the table.
TEST_F(CharFaceTest, AWordThatNamesNoLineStopsTheSoundAndIsReset)
{
    DialogDataTable* table = GetDialogDataTable();
    ASSERT_NE(table, nullptr);
    const int entries = table->Count();
    const int lines = static_cast<int>(table->GetEntry(mEntry)->lines.size());
    const struct {
        const char* what;
        int32_t word;
    } cases[] = {
        {"entry past the table", Word(entries, 0)},
        {"entry far past the table", Word(30000, 0)},
        {"line past the entry", Word(mEntry, lines)},
        {"largest line", Word(mEntry, 0xFFFF)},
        {"0x7FFF0000", 0x7FFF0000},
        {"-2", -2},
        {"negative entry", static_cast<int32_t>(0x80000000u)},
        {"entry -1", 0x0000FFFF},
        {"stop", CharFace::kWord_Stop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharFace::FindLine(c.word), nullptr) << c.what;
        Play(0);
        Deliver();
        ASSERT_EQ(HeardName(), "A2005") << c.what;
        ClientFace().mLineWord = c.word;
        ClientFace().Update(0.1f);
        EXPECT_EQ(HeardName(), "-") << c.what;
        EXPECT_EQ(ClientFace().mLineWord.Get(), 0) << c.what;
    }
    EXPECT_NE(CharFace::FindLine(Word(mEntry, lines - 1)), nullptr);
}

TEST_F(CharFaceTest, AHealthChangeOfTheDownedCutsTheLine)
{
    const struct {
        int health;
        const char* heard;
    } steps[] = {{100, "A2005"}, {40, "A2005"}, {15, "-"}};
    for (const auto& s : steps) {
        Play(0);
        Deliver();
        mHost->mHealth = static_cast<uint8_t>(s.health);
        Deliver();
        EXPECT_EQ(HeardName(), s.heard) << s.health;
    }
    // Unchanged, a downed character speaks a new line.
    Play(0);
    Deliver();
    EXPECT_EQ(HeardName(), "A2005");
}

}  // namespace
