#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/Char.h"
#include "effects/Effect.h"
#include "engine/FileManager.h"
#include "engine/Vector3.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/tables/PresentationDataTables.h"
#include "game/tables/SoundDataTables.h"
#include "game/tables/TableResources.h"
#include "objects/StringPairProperty.h"
#include "support/SoundFixture.h"
#include "support/TwoWorlds.h"

// An effect class of the test (plugin kind 2, "TestEffect") that writes down what each of its
// objects was given and how often it was updated. It lives for its "life" parameter's number of
// updates (1 when missing) and spawns the effect named by "spawn" at its first update.
class TestEffect : public Effect {
public:
    static constexpr uint32_t kClassId = 9950;
    static constexpr const char* kClassName = "TestEffect";

    struct Seen {
        bool hadPosition = false;
        Vector3 position;
        Vector3 direction;
        std::string params;  // "key=value;" for every pair in list order
        std::string tag;     // the parameter "tag"
        int updates = 0;
        bool deleted = false;
    };
    // Every object made since the last Reset, in creation order.
    static std::vector<Seen> sSeen;
    static void Reset() { sSeen.clear(); }
    // Registers the class with the program's registry (once).
    static void Register();

    TestEffect();
    ~TestEffect() override;
    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;

private:
    size_t mIndex;
    int mLife = 1;
    std::string mSpawn;  // the parameter "spawn": an effect spawned at the first update
};

// A table provider with a settable detail level and sound lengths by sound name: the digits of
// the name are milliseconds ("A1500" lasts 1.5 s). With engineSounds the engine loads the sounds.
class CarrierResources : public TableResources {
public:
    ResourceHandle LoadSoundRes(const char* name) override;
    float GetSoundResLength(ResourceHandle sound) override;
    int GetDetailLevel() override { return detail; }

    std::vector<std::string> names;
    int detail = 2;
    bool engineSounds = false;
};

// The real Server and Client (TwoWorlds) with a started client, the program's entity classes,
// TestEffect, and tables written by the test: the effects table of `EffectsText()`, installed
// for both worlds.
class CarrierTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the test's data directory.
    void Write(const std::string& name, const std::string& text);
    // The effects file's entries: "fx_default" (entry 0, never sent), "fx_a", "fx_b" (with
    // "dir=0 -1 0"), "fx_b_low", "fx_c" (lives 3 updates), "fx_spawner" (spawns "fx_a"),
    // "fx_none" (a class that makes no objects).
    static std::string EffectsText();

    // A server character with that entity name, number, character name and type: an officer
    // (type 1) of the kind "TRV", anybody else of "BG1", whose data files the test writes.
    Char* SpawnChar(const char* name, int id, const char* charName, int type);

    // The server's carrier of that class (made by the server's start).
    template <class T>
    T* Service() const
    {
        return static_cast<T*>(FindEntity(nullptr, T::kClassName));
    }

    std::filesystem::path mDir;
    FileManagerList mFiles;
    FileManagerList* mPreviousFiles = nullptr;
    CarrierResources mResources;
    TableResources* mPreviousResources = nullptr;
    EffectDataTable mEffects;
    std::unique_ptr<TwoWorlds> worlds;
    TestCrate* player = nullptr;
};

// A CarrierTest whose engine plays: a sound manager on a mixer without output and a clock the test
// advances (SoundFixture), the tables' sounds loaded by the engine from the test's data directory.
// The sounds table of SoundsText() is installed for both worlds; every debug trace is kept.
class CarrierSoundTest : public CarrierTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // "default" (entry 0), "beep" (0.5 s, not positional), "far_hit" (1 s, near 10, far 500),
    // "flat_hit" (1 s, near 0, far 500), "hum" (2 s, looping, near 64, far 900).
    static std::string SoundsText();
    // Writes NAME.wav: a 440 Hz tone of that many seconds.
    void WriteTone(const std::string& name, double seconds);
    // Advances the clock and runs the sound manager's frame.
    void Pass(uint32_t milliseconds);
    // The sounds now playing, in the manager's list order.
    std::vector<Sound*> Playing() const;
    // The playing sounds whose data has that name.
    int PlayingOf(const char* dataName) const;

    static std::vector<std::string> sTraces;

    std::unique_ptr<SoundFixture> mSound;
    SoundDataTable mSounds;
    SoundDataTable* mPreviousSounds = nullptr;
    ObjectRegistry* mPreviousRegistry = nullptr;
    GEngine* mPreviousEngine = nullptr;
    DebugTraceHook mPreviousHook = nullptr;
};
