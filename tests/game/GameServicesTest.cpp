/*
 * Exercises the free functions through which game code reaches the server, the event queue, the
 * data tables, textures and animations. The tests run in three settings: a server with an event
 * sender, no world at all, and an application backed by text tables. With a server, a service call
 * changes character health and leaves event codes in the sender's queue, which the tests compare
 * in order. With an application, the services find it and the file list through EngineGlobals, so
 * the fixture installs both and takes them out again. The no-world tests depend on no server being
 * left behind by an earlier test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/Runner.h"
#include "engine/SkeletalAnim.h"
#include "engine/SystemInfo.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "entities/GameEventSender.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/GameEvents.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/ClassRegistrations.h"
#include "objects/ServerTestEntities.h"
#include "platform/Display.h"
#include "platform/FakePlatform.h"
#include "support/DirectorySource.h"
#include "support/KindFiles.h"
#include "support/TempDir.h"

namespace {

// Adds an event sender to the plain server fixture, so that the codes a service sends can be read
// back from the sender's queue.
class GameServicesTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        GameEntity* sender = CreateEntityArgs("GameEventSender", "TargetName=GameEventSender", nullptr);
        ASSERT_NE(sender, nullptr);
        // The services take no sender argument. What they send arrives in this sender's queue
        // because the server's own record names it.
        server->mGameEventSender.SetFromRecord(sender);
        events = static_cast<GameEventSender*>(sender);
    }

    // An officer (type 1) of the kind "TRV", anybody else of "BG1".
    Char* MakeChar(int id, int type)
    {
        // Position is the number that identifies the character in event codes: a character made
        // with id 3 shows up as 0x03 in them.
        const std::string a = "Position=" + std::to_string(id), b = "Type=" + std::to_string(type);
        return AsChar(CreateEntityArgs(type == 1 ? Char::kOfficerClassName : "BG1", a.c_str(), b.c_str(), nullptr));
    }

    // Lists the queued codes in the order they were sent, so a comparison with it checks the
    // sequence as well as the contents.
    std::vector<uint32_t> Queued() const
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < events->GetNumQueued(); ++i)
            out.push_back(uint32_t(events->GetEvent(i)));
        return out;
    }

    // Builds the expected code by hand instead of calling MakeGameEventCode, which is itself under
    // test. The event number sits in the low byte, the second character in bits 8 to 15 and the
    // first in bits 16 to 23, so first 9 and second 3 give 0x0903 above the event's byte.
    static uint32_t Code(const char* event, uint32_t first, uint32_t second = kNoEventCharacter)
    {
        return uint32_t(GetGameEventId(event)) | second << 8 | first << 16;
    }

    GameEventSender* events = nullptr;
    KindFiles mKinds;
};

TEST_F(GameServicesTest, GameEventCodesCarryTheEventAndBothCharacters)
{
    Char* a = MakeChar(3, 1);
    Char* b = MakeChar(9, 3);
    ASSERT_TRUE(a && b);
    // The first character, 3, lands in the top byte, the second, 9, in the middle one, and the
    // event number 1 in the lowest.
    EXPECT_EQ(MakeGameEventCode(GetGameEventId("ShotThreat"), a, b), 0x030901u);
    EXPECT_EQ(MakeGameEventCode(GetGameEventId("FiredShot"), a, nullptr), 0x03FF0Au);
    // Absent characters are encoded differently by place: an absent second one becomes 0xFF, an
    // absent first one 0.
    EXPECT_EQ(MakeGameEventCode(GetGameEventId("BombExploded"), nullptr, nullptr), 0x00FF13u);
    SendGameEvent(GetGameEventId("Secured"), b, a);
    EXPECT_EQ(Queued(), (std::vector<uint32_t>{Code("Secured", 9, 3)}));
}

TEST_F(GameServicesTest, SettingOffDownsOfficersAndKillsEveryoneElse)
{
    std::vector<Char*> officers = {MakeChar(8, 1), MakeChar(9, 1)};
    std::vector<Char*> others = {MakeChar(20, 3), MakeChar(21, 3), MakeChar(22, 4)};
    SetOffAllCharacters();
    // An officer is left with 15 health, while the other types tested here, 3 and 4, drop to 0.
    // The event follows the same split: downed for officers, killed for the rest.
    for (Char* c : officers)
        EXPECT_EQ(c->mHealth.Get(), 15);
    for (Char* c : others)
        EXPECT_EQ(c->mHealth.Get(), 0);
    // One event is queued per character, with no second character. The order is part of the
    // expectation: 8 and 9, then 20 to 22, as they were created.
    EXPECT_EQ(Queued(), (std::vector<uint32_t>{Code("DownedNonThreat", 8), Code("DownedNonThreat", 9),
                                               Code("KilledNonThreat", 20), Code("KilledNonThreat", 21),
                                               Code("KilledNonThreat", 22)}));
    // The health stores are changes the clients will hear of.
    EXPECT_GT(server->mChangedRecords.GetCount(), 0);
}

TEST_F(GameServicesTest, TheBombCodeSetsOffEveryoneBeforeItIsQueued)
{
    Char* officer = MakeChar(8, 1);
    ASSERT_NE(officer, nullptr);
    // Sending this code does more than queue it: the sender sets off all characters first, so
    // their events stand in the queue ahead of the bomb's own.
    events->Send(GameEventSender::kBombExplodedCode);
    EXPECT_EQ(officer->mHealth.Get(), 15);
    // 19 is 0x13, the bare event number with both character bytes zero. It therefore differs from
    // the 0x00FF13 that MakeGameEventCode gives for the same event without characters.
    EXPECT_EQ(Queued(), (std::vector<uint32_t>{Code("DownedNonThreat", 8), 19u}));
    // Only the exact code does.
    officer->mHealth = 100;
    // The event byte is still 0x13, but the second character's byte is now 1. The sender compares
    // the whole code, so nobody is set off and the restored health of 100 stays.
    events->Send(GameEventSender::kBombExplodedCode | 0x0100);
    EXPECT_EQ(officer->mHealth.Get(), 100);
}

TEST_F(GameServicesTest, ALoudActOutsideAnyCellChangesNothing)
{
    Char* officer = MakeChar(0, 1);
    ASSERT_NE(officer, nullptr);
    // No cell contains the point, so the check ends without harming the officer or queueing an
    // event.
    ExplosiveAtmosphereCheck({0, 0, 0});
    EXPECT_EQ(officer->mHealth.Get(), 100);
    EXPECT_TRUE(Queued().empty());
}

// Uses no fixture on purpose: each service has to cope with a missing server, client or
// application by returning zero, null or the caller's default.
TEST(GameServicesNoWorld, EverythingAnswersNothingWithoutItsObject)
{
    ASSERT_EQ(GetServer(), nullptr);
    SendSound("default", nullptr);
    SendEffect("spark", nullptr, nullptr, "");
    SendGameEvent(1, nullptr, nullptr);
    SetOffAllCharacters();
    ExplosiveAtmosphereCheck({0, 0, 0});
    EXPECT_EQ(PlayDialog("a", "b", "c", nullptr, nullptr), 0.0f);
    EXPECT_EQ(PlayDialogRandom(nullptr, "x"), 0.0f);
    EXPECT_EQ(FindDialogDuration(1, 0), 0.0f);
    EXPECT_EQ(PopClientGameEvent(), 0u);
    EXPECT_EQ(PointInCell({0, 0, 0}), nullptr);
    EXPECT_EQ(ClientPointInCell({0, 0, 0}), nullptr);
    EXPECT_EQ(GetAmmoTable("TRV"), nullptr);
    EXPECT_EQ(GetSkinData("x"), nullptr);
    // The second argument is the fallback, handed back when there is nowhere to look the variable
    // up.
    EXPECT_STREQ(GetConsoleVariable("Gravity", "384.00"), "384.00");
    EXPECT_EQ(IsHardwareRasterizer(), 0);
    // A mask of all ones would match any set bit, so 0 shows that no flag word is consulted as
    // set.
    EXPECT_EQ(IsDebugFlagSet(~0u), 0);
    EXPECT_EQ(IsAIReady(), 0);
    EXPECT_EQ(AIEitherKnowsOther(nullptr, nullptr), 0);
    EXPECT_EQ(GetAnimDuration(0), 0.0f);
    CreateTextTexture(0, "Hel_11pt_Blue", "x", 0xFFFFFF);
}

TEST(GameServicesNoWorld, MaterialNames)
{
    const char* names[] = {"Default", "Liquid", "Mud",  "Gravel", "Plaster",    "Carpet",
                           "Glass",   "Wood",   "CreakyWood", "Brick", "SheetMetal", "Steel"};
    // The list must hold at least kMaterialCount names in index order. A material added to the
    // game needs its name here too, or the loop reads past the end of the array.
    for (int i = 0; i < kMaterialCount; ++i)
        EXPECT_STREQ(GetMaterialName(i), names[i]);
    // An index just outside either end gives an empty string, not null, so callers can use the
    // result as text directly.
    EXPECT_STREQ(GetMaterialName(-1), "");
    EXPECT_STREQ(GetMaterialName(kMaterialCount), "");
}

// An application whose tables read the demo's text tables and, before them, a directory of the
// test's own files.
class GameServicesTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateEngineServices();
        app = new GameApp(nullptr, 0);
        EngineGlobals::mApplication = app;
        RegisterAllClasses();
        dir.Write("own_ammo.dat", "Ammo\n{\n}\n");
        // Sources are searched in the order they are added, so the test's own directory has to
        // come first.
        files.Add(new DirectorySource(dir.Path()));
        files.Add(new DirectorySource(std::string(TROV_SOURCE_DIR) + "/content/demo"));
        files.Add(new DirectorySource(std::string(TROV_DEMO_DIR) + "/data"));
        previousFiles = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = &files;
    }
    void TearDown() override
    {
        // The list is a member of this fixture, so the global must stop pointing at it before the
        // fixture is destroyed.
        EngineGlobals::mFileManagers = previousFiles;
        delete app;
        EngineGlobals::mApplication = nullptr;
        // The registry goes only after the application, so it still exists while the application's
        // destructor runs.
        delete EngineGlobals::mObjectRegistry;
        EngineGlobals::mObjectRegistry = nullptr;
        delete EngineGlobals::mSystemInfo;
        EngineGlobals::mSystemInfo = nullptr;
    }

    FakePlatform platform;
    GameApp* app = nullptr;
    TempDir dir;
    // Declared after dir and so destroyed before it: the temporary directory outlives the list
    // that reads from it.
    FileManagerList files;
    FileManagerList* previousFiles = nullptr;
};

TEST_F(GameServicesTablesTest, AmmunitionComesFromTheClassesOwnFileOrTheDefault)
{
    // The class name is put in front of "_ammo.dat". "own" finds the file written in SetUp, while
    // "TRV" has none and gets default_ammo.dat.
    AmmoDataTable* own = GetAmmoTable("own");
    AmmoDataTable* fallback = GetAmmoTable("TRV");
    ASSERT_TRUE(own && fallback);
    EXPECT_STREQ(own->GetFileName(), "own_ammo.dat");
    EXPECT_STREQ(fallback->GetFileName(), "default_ammo.dat");
    EXPECT_EQ(GetAmmoTable("BG1"), fallback);  // loaded once
}

TEST_F(GameServicesTablesTest, TheFirstSoundCountsAsMissing)
{
    // HasSoundData gives the same 0 for "default" as for an unknown name, so its answer alone does
    // not tell the two apart.
    EXPECT_EQ(HasSoundData("default"), 0);
    EXPECT_EQ(HasSoundData("gun_m4_fire"), 1);
    EXPECT_EQ(HasSoundData("no_such_sound"), 0);
    // Starts at -1 so that an index left unwritten shows up: GetSoundEntry(-1) is null and could
    // not equal the entry found by name.
    int index = -1;
    EXPECT_NE(GetSoundData("gun_m4_fire", &index), nullptr);
    EXPECT_EQ(GetSoundEntry(index), GetSoundData("gun_m4_fire"));
    EXPECT_EQ(GetSoundEntry(-1), nullptr);
    EXPECT_EQ(GetSoundEntry(1 << 20), nullptr);
}

TEST_F(GameServicesTablesTest, SettingsFollowTheApplication)
{
    // The game's debug word, not the engine's flags that "debugflag" toggles.
    EXPECT_EQ(app->mPreferences.mDebugWord, 0u);
    const struct {
        uint32_t engine;
        uint32_t word;
        uint32_t mask;
        int set;
    } flags[] = {
        {0xFFFFFFFF, 0, 1, 0}, {0, 9, 1, 1}, {0, 9, 6, 0}, {0, 0x80, 0x88, 1}, {8, 0, 8, 0},
    };
    // One shared bit is enough and the answer is exactly 1, not the masked value: word 0x80 with
    // mask 0x88 gives 1, while word 9 with mask 6 shares no bit and gives 0. The first and last
    // rows show that engine flags do not count.
    for (const auto& f : flags) {
        app->mDebugFlags = f.engine;
        SetDebugFlagWord(f.word);
        EXPECT_EQ(IsDebugFlagSet(f.mask), f.set) << f.engine << " " << f.word << " " << f.mask;
    }
    SetDebugFlagWord(0);
    app->mRasterizerChoice = GEngine::kRasterizer_Software;
    EXPECT_EQ(IsHardwareRasterizer(), 0);
    app->mRasterizerChoice = GEngine::kRasterizer_Primary;
    EXPECT_EQ(IsHardwareRasterizer(), 1);

    struct {
        int flags;
        int bit0, bit1, bit3OrNotBit0, bits0And2, bloodShown;
    } maps[] = {{0, 0, 0, 1, 0, 1}, {1, 1, 0, 0, 0, 0}, {9, 1, 0, 1, 0, 0}, {5, 1, 0, 0, 1, 0},
                {2, 0, 1, 1, 0, 1}, {4, 0, 0, 1, 0, 1}};
    app->mPreferences.mBlood = 1;
    // Flags 9 are bits 0 and 3, so the third getter gives 1 through bit 3; flags 1 give 0 there,
    // and flags 0 give 1 because bit 0 is clear. Blood needs bit 0 clear as well as the preference
    // on.
    for (const auto& m : maps) {
        SCOPED_TRACE(m.flags);
        app->mMapFlags = m.flags;
        EXPECT_EQ(app->GetMapFlagBit0(), m.bit0);
        EXPECT_EQ(app->GetMapFlagBit1(), m.bit1);
        EXPECT_EQ(app->GetMapFlagBit3OrNotBit0(), m.bit3OrNotBit0);
        EXPECT_EQ(app->GetMapFlagBits0And2(), m.bits0And2);
        EXPECT_EQ(app->IsBloodShown(), m.bloodShown);
    }
    app->mPreferences.mBlood = 0;
    app->mMapFlags = 0;
    EXPECT_EQ(app->IsBloodShown(), 0);
    EXPECT_STREQ(app->GetMapName(), "");
}

TEST_F(GameServicesTablesTest, TexturesAreFoundSizedAndCopied)
{
    struct {
        const char* name;
        int exists;
    } cases[] = {{"wall_brick", 1}, {"glass_blue", 1}, {"wall_brick.bmp", 1}, {"wall_brick.tga", 0},
                 {"no_such_texture", 0}};
    // A name works without an extension or with .bmp. Another extension is not swapped for the one
    // on disk, so wall_brick.tga counts as absent although wall_brick exists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int exists = -1;
        LoadTextureFile(c.name, &exists);
        EXPECT_EQ(exists, c.exists);
    }
    const ResourceHandle wall = LoadTextureFile("wall_brick", nullptr);
    int size[2] = {};
    GetTextureSize(wall, size);
    EXPECT_GE(size[0], Texture::kMinSide);
    EXPECT_GE(size[1], Texture::kMinSide);

    const ResourceHandle first = CreateTexture(wall);
    const ResourceHandle second = CreateTexture(wall);
    char a[64], b[64];
    app->GetTextureName(first, a, sizeof a);
    app->GetTextureName(second, b, sizeof b);
    int na = 0, nb = 0;
    ASSERT_EQ(std::sscanf(a, "(CreateTexture%d)", &na), 1) << a;
    ASSERT_EQ(std::sscanf(b, "(CreateTexture%d)", &nb), 1) << b;
    // Only the step between the two names is checked, since the counter's value depends on how
    // many textures were made before.
    EXPECT_EQ(nb, na + 1);
    int copied[2] = {};
    GetTextureSize(first, copied);
    EXPECT_EQ(copied[0], size[0]);
    EXPECT_EQ(copied[1], size[1]);
    TextureSurfaceBase* from = app->GetTexture(wall)->GetLevel(0);
    TextureSurfaceBase* to = app->GetTexture(first)->GetLevel(0);
    // Texels are 16 bits wide, hence the factor 2. The comparison covers the whole of level 0.
    EXPECT_EQ(std::memcmp(from->Texels(), to->Texels(), size_t(size[0]) * size[1] * 2), 0);
}

TEST_F(GameServicesTablesTest, AnimationDurationsAreInSeconds)
{
    const ResourceHandle fall = app->LoadAnim("Killed_F", 0);
    const float seconds = GetAnimDuration(fall);
    const uint32_t frames = app->GetAnim(fall)->GetFrameCount();
    ASSERT_GT(frames, 1u);
    // The last frame ends the animation, so n frames span n - 1 steps of 0.1 s: 11 frames last 1.0
    // s. The check above keeps the unsigned subtraction from giving zero.
    EXPECT_FLOAT_EQ(seconds, float(frames - 1) * 0.1f);
}

// The text's pixels land in level 0 from its corner, in the colour, on the texels left as they were.
TEST_F(GameServicesTablesTest, TextIsDrawnIntoTheTexture)
{
    constexpr int kW = 64, kH = 32;
    const ResourceHandle label = app->CreateTexture("label", kW, kH);
    TextureSurfaceBase* level = app->GetTexture(label)->GetLevel(0);
    ASSERT_NE(level, nullptr);
    // A copy, because the text is drawn into these same texels and the untouched state is needed
    // to tell ink from background.
    std::vector<uint16_t> blank(level->Texels(), level->Texels() + kW * kH);
    CreateTextTexture(label, "Hel_11pt_Blue", "HI", 0x0000FF);
    level = app->GetTexture(label)->GetLevel(0);
    const uint16_t* texels = level->Texels();
    int textWidth = 0, textHeight = 0;
    DisplaySurface::MeasureText("HI", &textWidth, &textHeight);
    ASSERT_GT(textWidth, 4);
    int ink = 0;
    uint16_t inkValue = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint16_t t = texels[y * kW + x];
            if (t == blank[y * kW + x])
                continue;
            ++ink;
            inkValue = t;
            EXPECT_LT(x, textWidth) << y;
            EXPECT_LT(y, textHeight) << x;
        }
    }
    EXPECT_GT(ink, 10) << "the strokes of H and I";
    EXPECT_NE(inkValue, 0);

    // A second text in another colour: its own ink only.
    const ResourceHandle other = app->CreateTexture("label2", kW, kH);
    CreateTextTexture(other, "Hel_11pt_Blue", "HI", 0xFF0000);
    const uint16_t* blue = app->GetTexture(other)->GetLevel(0)->Texels();
    int same = 0;
    // Visits just the texels the first text changed. Each must differ in value between the two
    // colours, and same counts those the second text changed too; blank serves both textures, as
    // both start out alike.
    for (int i = 0; i < kW * kH; ++i) {
        if (texels[i] != blank[i]) {
            EXPECT_NE(blue[i], texels[i]) << i;
            same += blue[i] != blank[i];
        }
    }
    EXPECT_EQ(same, ink) << "the same strokes";
}

}  // namespace
