// The face of a character in the real game on the demo map: the server's line with its notice
// and its word, the client's sound by the line's mode, malformed words, and the eyes and mouth
// painted into the character's own face texture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharFace.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/Sound.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "world/Skin.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/DialogDataTable.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

constexpr int kUnanswered = 1;  // no answer code is positive

class CharFaceTest : public MapLogicTest {
protected:
    // The mixer runs (on the dummy driver) so that the lines' sounds play; textures load in the
    // display's 16-bit format, as a window would have them.
    void BeforeStart() override
    {
        app->InitSound();
        mMasks = EngineGlobals::mScreenMasks;
        EngineGlobals::mScreenMasks = kMasks565;
    }
    void TearDown() override
    {
        MapLogicTest::TearDown();
        EngineGlobals::mScreenMasks = mMasks;
    }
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
    // A character in the demo's hostage suit that stays where it is put, in the lobby.
    Char* Speaker(const std::string& name, const char* kind, int type)
    {
        return Make<Char>(kind, {"TargetName=" + name, "Type=" + std::to_string(type), "Position=20", "Skin=fh1_suit",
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
    // The client's face hears what the server said: one tick, then its update, the character
    // in sight throughout.
    void Deliver()
    {
        InSight();
        Tick();
        InSight();
        ClientFace().Update(0.1f);
    }
    // The character was drawn just now, so its face keeps moving.
    void InSight() const
    {
        if (Skin* skin = mCopy->mSkins[0].GetSkin())
            skin->mLastDrawnTime = GameApp::mGameTime;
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

    ChannelMasks mMasks{};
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

// Directional lines (mode 1) by the listener's distance, with the default settings. The HUD
// puts the sound listener where the local player stands: a line spoken right there is heard
// flat, as every sound at the listener is.
TEST_F(CharFaceTest, DirectionalLinesFallOffWithDistanceToTheirMinimum)
{
    const struct {
        float distance;
        int volume;
        bool positional;
    } cases[] = {{0, 100, false}, {200, 100, true}, {240, 100, true}, {300, 93, true},
                 {620, 70, true}, {999, 70, true},  {1000, 70, true}, {5000, 70, true}};
    Char* listener = MakeLocalPlayer(Vector3{300, 0, 300});
    ASSERT_NE(listener, nullptr);
    Char* listenerOnServer = AsChar(FindEntity(nullptr, "player"));
    ASSERT_NE(listenerOnServer, nullptr);
    for (const auto& c : cases) {
        listenerOnServer->mPos = Vector3{300.0f + c.distance, 0.0f, 300.0f};
        // A frame for the listener to follow the player there.
        Deliver();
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
        EXPECT_EQ((sound->GetFlags() & Sound::kFlag_Positional) != 0, c.positional) << c.distance;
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

// The face painted into the client's own copy of the figure's "FACE" texture.
class CharFacePaintTest : public CharFaceTest {
protected:
    void SetUp() override
    {
        CharFaceTest::SetUp();
        ASSERT_NE(ClientFace().mFaceTexture, 0u) << "the figure's FACE panel and the host's atlas";
        ASSERT_NE(ClientFace().mExpressionAtlas, 0u);
    }
    // The 16-bit texels of the texture inside the rectangle, row by row.
    std::vector<uint16_t> Texels(ResourceHandle texture, const WindowRect& r) const
    {
        std::vector<uint16_t> texels;
        const TextureSurfaceBase* level = app->GetTexture(texture)->GetLevel(0);
        const uint16_t* all = level ? level->Texels() : nullptr;
        if (all)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    texels.push_back(all[y * level->GetWidth() + x]);
        return texels;
    }
    std::vector<uint16_t> Face(const WindowRect& r = kWhole) const { return Texels(ClientFace().mFaceTexture, r); }
    std::vector<uint16_t> Atlas(const WindowRect& r) const { return Texels(ClientFace().mExpressionAtlas, r); }
    // The texels of the whole face outside the rectangle.
    std::vector<uint16_t> Outside(const WindowRect& r) const
    {
        std::vector<uint16_t> all = Face();
        std::vector<uint16_t> outside;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
                    outside.push_back(all[static_cast<size_t>(y * kSide + x)]);
        return outside;
    }
    // Client frames of `step` seconds for `seconds`, calling `look` after each.
    template <class Look>
    void Frames(float seconds, float step, Look look)
    {
        for (int i = 0; i < static_cast<int>(seconds / step + 0.5f); ++i) {
            GameApp::mGameTime += step;
            InSight();
            ClientFace().Update(step);
            look();
        }
    }

    static constexpr int kSide = 128;
    static constexpr WindowRect kWhole{0, 0, kSide, kSide};
    static constexpr WindowRect kEyes{32, 40, 96, 64};
    static constexpr WindowRect kMouth{48, 88, 80, 104};
};

// Source in the atlas (its frame's left, top and right edges, the bottom at top + the skin
// row's strip height) and destination (the row's rectangle in the face) of every frame.
TEST_F(CharFacePaintTest, EachFrameCopiesItsAtlasStripIntoItsRectangleOfTheFace)
{
    const struct {
        int expression, mouth;  // -1: not this kind
        WindowRect source, dest;
    } frames[] = {
        {1, -1, {64, 0, 128, 24}, kEyes},   {2, -1, {0, 32, 64, 56}, kEyes},    {3, -1, {64, 32, 128, 56}, kEyes},
        {4, -1, {0, 64, 64, 88}, kEyes},    {5, -1, {64, 64, 128, 88}, kEyes},  {0, -1, {0, 0, 64, 24}, kEyes},
        {-1, 1, {32, 96, 64, 112}, kMouth}, {-1, 2, {64, 96, 96, 112}, kMouth}, {-1, 3, {96, 96, 128, 112}, kMouth},
        {-1, 0, {0, 96, 32, 112}, kMouth},
    };
    CharFace& face = ClientFace();
    const std::vector<uint16_t> own = Texels(LoadTextureFile("figure_face", nullptr), kWhole);
    // Away from the eyes and the mouth the copy is the figure's face (they may be painted already).
    auto features = [](const std::vector<uint16_t>& all) {
        std::vector<uint16_t> rest;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool eyes = x >= kEyes.left && x < kEyes.right && y >= kEyes.top && y < kEyes.bottom;
                const bool mouth = x >= kMouth.left && x < kMouth.right && y >= kMouth.top && y < kMouth.bottom;
                if (!eyes && !mouth)
                    rest.push_back(all[static_cast<size_t>(y * kSide + x)]);
            }
        return rest;
    };
    EXPECT_EQ(features(Face()), features(own)) << "a copy of the figure's face";
    Skin* skin = app->GetSkin(mCopy->mSkins[0].GetInstanceHandle(-1));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->FindPart("FACE")->mTexture, app->GetTexture(face.mFaceTexture)) << "the skin shows the copy";
    for (const auto& f : frames) {
        const std::string what = f.expression >= 0 ? "expression " + std::to_string(f.expression)
                                                   : "mouth " + std::to_string(f.mouth);
        const std::vector<uint16_t> before = Outside(f.dest);
        const std::vector<uint16_t> was = Face(f.dest);
        if (f.expression >= 0)
            face.SetExpression(f.expression);
        else
            face.SetMouth(f.mouth);
        EXPECT_EQ(f.expression >= 0 ? face.mExpression : face.mMouthShape, f.expression >= 0 ? f.expression : f.mouth);
        EXPECT_EQ(Face(f.dest), Atlas(f.source)) << what;
        EXPECT_NE(Face(f.dest), was) << what << " changed the face";
        EXPECT_EQ(Outside(f.dest), before) << what << " painted outside its rectangle";
    }
    EXPECT_EQ(Texels(LoadTextureFile("figure_face", nullptr), kWhole), own) << "the figure's own face is untouched";
}

TEST_F(CharFacePaintTest, TheFrameNowPaintedIsNotPaintedAgain)
{
    CharFace& face = ClientFace();
    face.SetExpression(2);
    const std::vector<uint16_t> painted = Face();
    face.SetExpression(2);
    face.SetMouth(0);
    EXPECT_EQ(Face(), painted);
    face.SetExpression(CharFace::kExpressionCount);
    face.SetMouth(-1);
    EXPECT_EQ(Face(), painted) << "no such frame";
    EXPECT_EQ(face.mExpression, 2);
    EXPECT_EQ(face.mMouthShape, 0);
}

// The eyes blink (0.1 s) twice as often as they glance (0.5 to 1 s), and rest 0.5 to 3 s between.
TEST_F(CharFacePaintTest, AHealthyFaceBlinksAndGlancesAndRestsBetween)
{
    CharFace& face = ClientFace();
    std::vector<std::pair<int, float>> shown;  // expression, since
    Frames(120.0f, 0.01f, [&] {
        if (shown.empty() || shown.back().first != face.mExpression) {
            shown.emplace_back(face.mExpression, GameApp::mGameTime);
            const int e = face.mExpression;
            if (shown.size() > 1) {
                EXPECT_EQ(Face(kEyes), Atlas(WindowRect{64 * (e % 2), 32 * (e / 2), 64 * (e % 2) + 64, 32 * (e / 2) + 24}))
                    << "the frame shown is the one painted";
            }
        }
    });
    ASSERT_GT(shown.size(), 40u);
    int blinks = 0, glances = 0;
    for (size_t i = 1; i + 1 < shown.size(); ++i) {
        const int e = shown[i].first;
        const float held = shown[i + 1].second - shown[i].second;
        if (e == 3) {
            ++blinks;
            EXPECT_NEAR(held, 0.1f, 0.0151f) << i;
        } else if (e == 4 || e == 5) {
            ++glances;
            EXPECT_GE(held, 0.49f) << i;
            EXPECT_LE(held, 1.02f) << i;
        } else {
            EXPECT_EQ(e, 0) << i;
            EXPECT_GE(held, 0.49f) << i;
            EXPECT_LE(held, 3.02f) << i;
        }
    }
    EXPECT_GT(blinks, glances);
    EXPECT_GT(glances, 0);
}

TEST_F(CharFacePaintTest, TheWoundedRestNarrowedOrClosedAndTheDeadKeepTheirEyesClosed)
{
    const struct {
        int health;
        int controlled;
        std::vector<int> rests;  // the expressions seen between blinks and glances
        int moves;               // 0: the face is still from the first frame on
    } cases[] = {
        {100, 0, {0}, 1}, {16, 0, {0}, 1}, {15, 0, {1, 3}, 1}, {1, 0, {1, 3}, 1}, {10, 1, {3}, 0}, {0, 0, {3}, 0},
    };
    for (const auto& c : cases) {
        CharFace& face = ClientFace();
        face.SetMouth(2);
        face.SetExpression(2);
        mCopy->mHealth = static_cast<uint8_t>(c.health);
        mCopy->mIsClientControlled = static_cast<uint8_t>(c.controlled);
        std::set<int> rests;
        std::set<int> seen;
        Frames(40.0f, 0.02f, [&] {
            seen.insert(face.mExpression);
            if (face.mExpressionHoldEnd == 0.0f)
                rests.insert(face.mExpression);
        });
        if (!c.moves) {
            EXPECT_EQ(seen, std::set<int>{3}) << c.health;
            EXPECT_EQ(face.mMouthShape, 0) << c.health;
            EXPECT_EQ(Face(kMouth), Atlas(WindowRect{0, 96, 32, 112})) << c.health;
            continue;
        }
        rests.erase(2);  // the first frame's
        EXPECT_EQ(rests, std::set<int>(c.rests.begin(), c.rests.end())) << c.health;
        EXPECT_TRUE(seen.count(3)) << c.health << " blinks";
    }
}

// While a line plays the mouth changes at most every 0.1 s and never to the shape it shows;
// the line's expression shows at once and the eyes do not blink; afterwards the mouth closes.
TEST_F(CharFacePaintTest, TheMouthMovesWhileTheLineIsHeardAndTheLinesExpressionShows)
{
    const struct {
        int line;
        int expression;
    } lines[] = {{0, 2}, {1, 1}};
    CharFace& face = ClientFace();
    for (const auto& l : lines) {
        Play(l.line);
        Deliver();
        ASSERT_NE(Heard(), nullptr);
        EXPECT_EQ(face.mExpression, l.expression) << l.line;
        EXPECT_EQ(face.mTalkExpression, l.expression) << l.line;
        int shape = face.mMouthShape;
        float changed = GameApp::mGameTime;
        int changes = 0;
        Frames(0.5f, 0.02f, [&] {
            EXPECT_EQ(face.mExpression, l.expression) << "no blink while the line asks for an expression";
            if (face.mMouthShape == shape)
                return;
            EXPECT_GT(GameApp::mGameTime - changed, 0.1f - 1e-4f);
            changed = GameApp::mGameTime;
            shape = face.mMouthShape;
            ++changes;
            EXPECT_EQ(Face(kMouth), Atlas(WindowRect{32 * shape, 96, 32 * shape + 32, 112}));
        });
        EXPECT_GE(changes, 3) << l.line;
        face.mDialogSound.Stop();
        Frames(0.02f, 0.02f, [] {});
        EXPECT_EQ(face.mMouthShape, 0) << l.line;
        EXPECT_EQ(face.mLastExpression, l.expression) << l.line;
    }
}

// Rows whose rectangles are empty or lie off the textures paint nothing and read nothing outside.
TEST_F(CharFacePaintTest, ASkinRowOfZeroOrWildSizesPaintsNothing)
{
    const float nan = std::nanf("");
    const struct {
        const char* what;
        SkinRegion eyes, mouth;
    } rows[] = {
        {"zero sizes", {}, {}},
        {"past the face", {0.5f, 0.5f, 1.5f, 1.5f, 0.1875f}, {0.9f, 0.9f, 2.0f, 2.0f, 0.125f}},
        {"negative", {-0.5f, -0.2f, 0.1f, 0.1f, 0.1875f}, {-1.0f, -1.0f, -0.5f, -0.5f, 0.125f}},
        {"strip past the atlas", {0.25f, 0.3125f, 0.75f, 0.5f, 5.0f}, {0.375f, 0.6875f, 0.625f, 0.8125f, 1.0f}},
        {"huge", {1e30f, -1e30f, 3e38f, 3e38f, 1e30f}, {3e38f, 3e38f, -3e38f, 1e20f, -1e30f}},
        {"not numbers", {nan, nan, nan, nan, nan}, {nan, 0.0f, nan, 1.0f, nan}},
        {"reversed", {0.75f, 0.5f, 0.25f, 0.3125f, 0.1875f}, {0.625f, 0.8125f, 0.375f, 0.6875f, 0.125f}},
    };
    CharFace& face = ClientFace();
    const std::vector<uint16_t> untouched = Face();
    for (const auto& r : rows) {
        SkinEntry row;
        row.name = "wild";
        row.firstRegion = r.eyes;
        row.secondRegion = r.mouth;
        mCopy->mSkinEntry = &row;
        for (int n = 1; n < CharFace::kExpressionCount; ++n)
            face.SetExpression(n);
        for (int n = 1; n < CharFace::kMouthCount; ++n)
            face.SetMouth(n);
        face.SetExpression(0);
        face.SetMouth(0);
        mCopy->mSkinEntry = nullptr;
        EXPECT_EQ(Face(), untouched) << r.what;
    }
}

// Without an expression atlas ("default_face_exp" is none) the face is not painted, yet the
// character speaks.
TEST_F(CharFaceTest, AFaceWithoutAtlasStillSpeaks)
{
    Char* plain = Make<Char>("FH1", {"TargetName=plain", "Type=4", "Position=21", "Skin=default", "Origin=300 0 360",
                                     "CollideWorld=0", "CollideActors=0", "MoveAxes=0 0 0"});
    ASSERT_NE(plain, nullptr);
    Tick();
    Char* copy = AsChar(ClientCopyOf(plain));
    ASSERT_NE(copy, nullptr);
    CharFace& face = copy->mBody.GetFace();
    face.CreateSceneObjects();
    EXPECT_EQ(face.mExpressionAtlas, 0u);
    EXPECT_EQ(face.mFaceTexture, 0u);
    plain->mBody.GetFace().PlayDialog(0, mEntry, 0, nullptr);
    Tick();
    face.Update(0.1f);
    EXPECT_TRUE(face.mDialogSound.IsPlaying());
    GameApp::mGameTime += 0.5f;
    face.Update(0.1f);
    EXPECT_EQ(face.mMouthShape, 0);
    EXPECT_EQ(face.mExpression, 0);
}

}  // namespace
