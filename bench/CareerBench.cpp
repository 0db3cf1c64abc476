// Crediting a mission's game events: 1,000 events over 100 characters, as the HUD hands them to
// the career frame by frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "game/tables/ObjectiveTables.h"
#include "menus/MissionRecord.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"
#include "support/DirectorySource.h"
#include "support/TempDir.h"

namespace {

constexpr int kCharacters = 100;
constexpr int kEvents = 1000;

// Ids 0 and 8 to 11 officers, then suspects, hostages and civilians in turn.
int TypeOf(int id)
{
    // Five ids are officers: 0 and 8 to 11. Testing them first matters, because 0, 8, 9, 10 and 11
    // would otherwise get a type from the remainder below.
    if (id == 0 || (id >= 8 && id <= 11))
        return kCharType_Officer;
    // The order of this array fixes the types: 12 % 3 is 0, so char12 is a suspect, and 13 % 3 is
    // 1, so char13 is a hostage. The objectives file below arrests the one and rescues the other
    // by name.
    static const int kPeople[] = {kCharType_Suspect, kCharType_Hostage, kCharType_Civilian};
    return kPeople[id % 3];
}

// The record's characters answer the objectives' checks.
class BenchCast : public MissionCast {
public:
    explicit BenchCast(const MissionRecord& record) : mRecord(record) {}
    // Writes kind only when the name is found. Everyone who is not a suspect is reported as a
    // hostage, officers and civilians included.
    bool FindCharacter(const char* name, MissionCharKind* kind) const override
    {
        const MissionCharacter* c = mRecord.FindNamedRecord(name);
        if (c)
            *kind = c->mCharType == kCharType_Suspect ? kMissionChar_Suspect : kMissionChar_Hostage;
        return c != nullptr;
    }
    int CountCharacters(MissionCharKind) const override { return kCharacters; }
    int CountEvidence() const override { return 10; }
    int CountBombs() const override { return 0; }
    void ShowMessage(const char*) const override {}

private:
    // Held by reference, so the record has to outlive the cast.
    const MissionRecord& mRecord;
};

std::unique_ptr<MissionRecord> MakeRecord()
{
    auto record = std::make_unique<MissionRecord>();
    char name[16];
    for (int id = 0; id < kCharacters; ++id) {
        std::snprintf(name, sizeof name, "char%d", id);
        record->AddCharacter(name, id, TypeOf(id), 100);
    }
    record->mObjectives = std::make_unique<MODataTable>();
    // The cast lives on this stack frame and is installed just for the load. The previous one goes
    // back before the return, or the global would point at a dead object.
    BenchCast cast(*record);
    MissionCast* previous = SetMissionCast(&cast);
    record->mObjectives->Load("objectives.dat", "Objectives_bench");
    SetMissionCast(previous);
    return record;
}

void OnGameEvent1000Events100Characters(benchmark::State& state)
{
    RegisterGameTables(PluginRegistry::Global());
    TempDir dir;
    dir.Write("objectives.dat", "Objectives_bench\n{\nchar12 Arrest 1\nchar13 Rescue 1\nsuspect Neutralize 20\n"
                                "hostage Rescue 20\nOfficer SecureEvidence 5\nDumbOrder PreventEvents 1\n"
                                "Custom2 RequireEvents 3\n}\n");
    FileManagerList files;
    files.Add(new DirectorySource(dir.Path()));
    EngineGlobals::mFileManagers = &files;

    // A mix of hits, shots fired, arrests, rescues, kills and officers' events.
    static const int kIds[] = {1, 10, 2, 7, 9, 10, 3, 5, 10, 6, 16, 17, 23, 11, 10, 4};
    std::vector<uint32_t> words;
    for (int i = 0; i < kEvents; ++i) {
        const uint32_t id = static_cast<uint32_t>(kIds[i % 16]);
        // 37 and 11 share no factor with 100, so every run of 100 events names each character once
        // as subject and once as other.
        const uint32_t subject = static_cast<uint32_t>((i * 37) % kCharacters);
        const uint32_t other = static_cast<uint32_t>((i * 11) % kCharacters);
        // The id takes the low byte, other the next byte and subject the bits from 16 up. For i =
        // 1 that is id 10, other 11 and subject 37, giving 0x250B0A.
        words.push_back(id | other << 8 | subject << 16);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration credits a fresh record, so nothing carries over from the last one;
        // building and destroying it stay outside the timing.
        std::unique_ptr<MissionRecord> record = MakeRecord();
        record->mEvents.reserve(kEvents);
        state.ResumeTiming();
        for (uint32_t word : words)
            record->OnGameEvent(word);
        benchmark::DoNotOptimize(record->mCounters);
        state.PauseTiming();
        record.reset();
        state.ResumeTiming();
    }
    // The file list is a local, so the global must let go of it before the function ends.
    EngineGlobals::mFileManagers = nullptr;
}
BENCHMARK(OnGameEvent1000Events100Characters)->Unit(benchmark::kMicrosecond);

} // namespace
