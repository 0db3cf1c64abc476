/*
 * Sets up the worlds in which effects and sounds are tested: the fixtures write small data files
 * into a fresh temporary directory, put their own file list and tables into the engine's globals,
 * start a server and a client, and undo the swaps at the end. TestEffect objects report through
 * one static list that outlives them, so a test can read it after they are gone. The sound fixture
 * wraps the plain one, building its sound engine before the base set-up and dropping it after the
 * base tear-down.
 */
#include "support/Carriers.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>

#include "engine/EngineGlobals.h"
#include "game/EntityServices.h"
#include "game/tables/ParamList.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"
#include "objects/SoundProperty.h"
#include "support/DirectorySource.h"
#include "support/FatalCapture.h"
#include "support/KindFiles.h"
#include "tools/lib/SoundWriter.h"
#include "support/TestClasses.h"

std::vector<TestEffect::Seen> TestEffect::sSeen;

Char* CarrierTest::SpawnChar(const char* name, int id, const char* charName, int type)
{
    // These strings own the text that params points into, so they have to live until the entity
    // has been created.
    const std::string keys[] = {std::string("TargetName=") + name, "Position=" + std::to_string(id),
                                "Type=" + std::to_string(type)};
    const char* params[] = {keys[0].c_str(), keys[1].c_str(), keys[2].c_str()};
    const char* kind = type == 1 ? Char::kOfficerClassName : "BG1";
    Char* character = AsChar(CreateEntityOn(worlds->mServer, kind, params, 3));
    if (character)
        character->mCharName.Set(charName);
    return character;
}

namespace {

PluginRecord gTestEffectRecord{kPluginType_Effect, TestEffect::kClassName, TestEffect::kClassId,
                               &NewPlugin<Effect, TestEffect>};

// A class the table knows by name that makes no objects.
PluginRecord gNoObjectRecord{kPluginType_Effect, "NoObjectEffect", 9951, nullptr};

}  // namespace

void TestEffect::Register()
{
    PluginRegistry::Global().Register(&gTestEffectRecord);
    PluginRegistry::Global().Register(&gNoObjectRecord);
}

// The index is taken before the new record is appended, so the first object after a Reset gets 0.
// An index stays valid when the vector grows and moves its records; a pointer would not.
TestEffect::TestEffect() : mIndex(sSeen.size())
{
    sSeen.emplace_back();
}

TestEffect::~TestEffect()
{
    // A Reset may have emptied the list while this object was alive; the bounds check then drops
    // the report.
    if (mIndex < sSeen.size())
        sSeen[mIndex].deleted = true;
}

void TestEffect::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    if (mIndex >= sSeen.size())
        return;
    Seen& seen = sSeen[mIndex];
    // The flag tells a missing position apart from one given as the default vector.
    seen.hadPosition = position != nullptr;
    if (position)
        seen.position = *position;
    seen.direction = *direction;
    for (int i = 0; i < params.Count(); ++i)
        seen.params += std::string(params.KeyAt(i)) + "=" + params.ValueAt(i) + ";";
    seen.tag = params.GetString("tag");
    // found separates a missing "life", which becomes 1, from a given one. A given 0 still gets
    // one update, since the count is raised before it is compared.
    int found = 0;
    const int life = params.GetInt("life", &found);
    mLife = found ? life : 1;
    mSpawn = params.GetString("spawn");
}

int TestEffect::Update(float)
{
    if (mIndex >= sSeen.size())
        return 0;
    // The count is copied out because an effect made by the spawn below can append to sSeen and
    // move the records.
    const int updates = ++sSeen[mIndex].updates;
    if (updates == 1 && !mSpawn.empty())
        SpawnEffect(mSpawn.c_str(), nullptr, nullptr, nullptr);
    // With life=3 the first two updates return 1 and the third, 3 < 3, returns 0.
    return updates < mLife;
}

ResourceHandle CarrierResources::LoadSoundRes(const char* name)
{
    if (engineSounds)
        return TableResources::LoadSoundRes(name);
    // Handles start at 1, which leaves 0 for "no sound". Nothing is looked up, so loading the same
    // name twice gives two handles.
    names.emplace_back(name ? name : "");
    return static_cast<ResourceHandle>(names.size());
}

float CarrierResources::GetSoundResLength(ResourceHandle sound)
{
    if (engineSounds)
        return TableResources::GetSoundResLength(sound);
    if (sound == 0 || sound > names.size())
        return 0.0f;
    // Handle 1 is names[0]. Only the first run of digits counts: "A1500" gives 1500 / 1000 = 1.5
    // seconds, and a name without digits gives 0.
    const std::string& name = names[sound - 1];
    const size_t digits = name.find_first_of("0123456789");
    return digits == std::string::npos ? 0.0f : static_cast<float>(std::atoi(name.c_str() + digits)) / 1000.0f;
}

std::string CarrierTest::EffectsText()
{
    return "Effects\n{\n"
           "fx_default TestEffect (tag=default)\n"
           "fx_a      TestEffect (tag=a, size=5)\n"
           "fx_b      TestEffect (tag=b, dir=0 -1 0)\n"
           "fx_b_low  TestEffect (tag=b_low)\n"
           "fx_c      TestEffect (tag=c, life=3)\n"
           "fx_spawner TestEffect (tag=spawner, spawn=fx_a, life=2)\n"
           "fx_none   NoObjectEffect (tag=none)\n"
           "}\n";
}

void CarrierTest::SetUp()
{
    static std::atomic<int> serial{0};
    std::random_device random;
    // The random number keeps test processes running at the same time apart, the serial the
    // fixtures within one process.
    mDir = std::filesystem::temp_directory_path() /
           ("carriers-" + std::to_string(random()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(mDir);
    mFiles.Add(new DirectorySource(mDir));
    mPreviousFiles = EngineGlobals::mFileManagers;
    EngineGlobals::mFileManagers = &mFiles;
    mPreviousResources = SetTableResources(&mResources);

    RegisterAllClasses();
    TestEffect::Register();
    // The list is static, so records from an earlier test would otherwise shift the indexes this
    // test expects.
    TestEffect::Reset();
    Write("fx.dat", EffectsText());
    Write("TRV_data.dat", KindFiles::kText);
    Write("BG1_data.dat", KindFiles::kText);
    // A fatal text while loading fails the test here and leaves the function before the worlds are
    // made.
    ASSERT_EQ(CaptureFatal([&] { mEffects.Load("fx.dat", 1); }), "");
    SetEffectTable(&mEffects);

    // The effects table is already installed when the worlds start, and the player is chosen
    // before the client starts.
    worlds = std::make_unique<TwoWorlds>();
    worlds->mServer.Start();
    player = worlds->SpawnAs<TestCrate>();
    worlds->SetPlayer(player->GetRecord());
    worlds->StartClient();
    worlds->Round();
}

void CarrierTest::TearDown()
{
    // The worlds go first, while the tables and files they were started with are still installed.
    // The directory is removed last, once the file list no longer points to it.
    worlds.reset();
    SetEffectTable(nullptr);
    SetTableResources(mPreviousResources);
    EngineGlobals::mFileManagers = mPreviousFiles;
    std::filesystem::remove_all(mDir);
}

void CarrierTest::Write(const std::string& name, const std::string& text)
{
    std::ofstream out(mDir / name, std::ios::binary);
    out << text;
}

std::vector<std::string> CarrierSoundTest::sTraces;

std::string CarrierSoundTest::SoundsText()
{
    return "Sounds\n{\n"
           "default   snd_default\n"
           "beep      snd_beep     100   0    0  0\n"
           "far_hit   snd_hit      100  10  500  0\n"
           "flat_hit  snd_hit      100   0  500  0\n"
           "hum       snd_hum       60  64  900  1\n"
           "}\n";
}

void CarrierSoundTest::SetUp()
{
    // Both globals are saved before the SoundFixture is built, so TearDown brings back what stood
    // there before it.
    mPreviousRegistry = EngineGlobals::mObjectRegistry;
    mPreviousEngine = EngineGlobals::mApplication;
    mSound = std::make_unique<SoundFixture>();
    sTraces.clear();
    // The hook captures nothing, which is why the traces go into a static list; it is cleared
    // first to drop those of an earlier test.
    mPreviousHook = SetDebugTraceHook([](const char* text) { sTraces.emplace_back(text); });
    // Set before the base set-up, so that a sound asked for during it already takes the engine's
    // path.
    mResources.engineSounds = true;
    CarrierTest::SetUp();
    // The tones need the directory made by the base set-up, and they are written before the table
    // that names them is loaded.
    WriteTone("snd_default", 0.25);
    WriteTone("snd_beep", 0.5);
    WriteTone("snd_hit", 1.0);
    WriteTone("snd_hum", 2.0);
    Write("sounds.dat", SoundsText());
    ASSERT_EQ(CaptureFatal([&] { mSounds.Load("sounds.dat", 1); }), "");
    mPreviousSounds = SetSoundTable(&mSounds);
}

void CarrierSoundTest::TearDown()
{
    // The reverse of SetUp: the worlds end while the sound engine still exists, and the saved
    // globals return only after the fixture is destroyed.
    CarrierTest::TearDown();
    SetSoundTable(mPreviousSounds);
    SetDebugTraceHook(mPreviousHook);
    mSound.reset();
    EngineGlobals::mObjectRegistry = mPreviousRegistry;
    EngineGlobals::mApplication = mPreviousEngine;
}

void CarrierSoundTest::WriteTone(const std::string& name, double seconds)
{
    const std::vector<uint8_t> wav = sound_writer::MakeWav(sound_writer::Tone(440.0, seconds, 8000));
    Write(name + ".wav", std::string(wav.begin(), wav.end()));
}

void CarrierSoundTest::Pass(uint32_t milliseconds) { mSound->Frame(milliseconds); }

std::vector<Sound*> CarrierSoundTest::Playing() const
{
    std::vector<Sound*> playing;
    SoundManager& manager = mSound->Manager();
    // A slot may hold no sound, so null entries are skipped and the result can be shorter than the
    // slot count.
    for (int slot = 0; slot < manager.GetPlayingSlots(); ++slot)
        if (Sound* sound = manager.GetPlayingAt(slot))
            playing.push_back(sound);
    return playing;
}

int CarrierSoundTest::PlayingOf(const char* dataName) const
{
    int count = 0;
    // Names are compared by content and case; each match adds 1.
    for (Sound* sound : Playing())
        count += std::string(sound->GetData()->GetName()) == dataName;
    return count;
}
