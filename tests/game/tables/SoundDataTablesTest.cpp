/*
 * Checks the sound and sound environment tables: which lines are accepted, what omitted fields
 * become, and how numbers are converted. The sound tests also compare the calls recorded by
 * mResources, which show when a sound is prepared or unlocked.
 */
#include <gtest/gtest.h>

#include "game/tables/SoundDataTables.h"
#include "tests/game/tables/GameTableFixture.h"

namespace {

class SoundTables : public GameTableFixture {};

std::string Section(const char* word, const std::string& lines) { return std::string(word) + "\n{\n" + lines + "}\n"; }

TEST_F(SoundTables, SoundLinesAndTheirDefaults)
{
    ExpectFatals<SoundDataTable>({
        {"one word", Section("Sounds", "s\n"), "Error reading 't.dat', line 3  "},
        {"missing section", Section("Sound", ""), "Section 'Sounds' not found"},
    });

    SoundDataTable sounds;
    ASSERT_EQ(LoadText(sounds, Section("Sounds", "first d0\nbare data\nfull d2 80 16 900 1 0.5 0.25 1\n")), "");
    SoundEntry* bare = sounds.Lookup("BARE");
    // A name and its data are enough. The omitted volume becomes 100, and the last two values
    // become -1, which keeps them apart from a given 0.
    EXPECT_EQ(bare->volume, 100);
    EXPECT_FLOAT_EQ(bare->nearDistance, 0.0f);
    EXPECT_FLOAT_EQ(bare->farDistance, 0.0f);
    EXPECT_EQ(bare->loop, 0);
    EXPECT_FLOAT_EQ(bare->firstValue, -1.0f);
    EXPECT_FLOAT_EQ(bare->secondValue, -1.0f);
    EXPECT_EQ(bare->data, mResources.Handle("data"));
    SoundEntry* full = sounds.Lookup("full");
    EXPECT_EQ(full->volume, 80);
    EXPECT_FLOAT_EQ(full->farDistance, 900.0f);
    EXPECT_FLOAT_EQ(full->secondValue, 0.25f);
    // Just the line whose last field is 1 asks for preparation during the load.
    EXPECT_EQ(mResources.calls, (std::vector<std::string>{"prepare d2"}));
    int index = -1;
    EXPECT_EQ(sounds.Lookup("missing", &index), sounds.GetEntry(0));
    EXPECT_EQ(index, 0);
}

TEST_F(SoundTables, LockedSoundsAreUnlockedWhenReplacedOrDeleted)
{
    {
        SoundDataTable sounds;
        ASSERT_EQ(LoadText(sounds, Section("Sounds", "s first\n")), "");
        // Set by hand to stand for a sound in use. Loading another entry of the same name must
        // unlock the old data first, and the end of the scope unlocks the second.
        sounds.Lookup("s")->locked = 1;
        ASSERT_EQ(LoadText(sounds, Section("Sounds", "s second\n"), "u.dat"), "");
        sounds.Lookup("s")->locked = 1;
    }
    EXPECT_EQ(mResources.calls, (std::vector<std::string>{"unlocksound first", "unlocksound second"}));
}

TEST_F(SoundTables, SoundEnvironmentRanges)
{
    const char* range = "Error reading 't.dat', line 3  Parameter out of range";
    // The numbers after the name are the echo count, up to 3, two shifts and a delay in seconds,
    // up to 4. The limits themselves are accepted, so 4.0 loads and 4.0001 does not.
    ExpectFatals<SoundEnvDataTable>({
        {"four seconds", Section("SoundEnv", "e 3 4 4 4.0\n"), ""},
        {"longer", Section("SoundEnv", "e 3 4 4 4.0001\n"), range},
        {"negative delay", Section("SoundEnv", "e 0 0 0 -1\n"), range},
        {"four echoes", Section("SoundEnv", "e 4 0 0 0\n"), range},
        {"shift 5", Section("SoundEnv", "e 0 0 5 0\n"), range},
        {"negative shift", Section("SoundEnv", "e 0 -1 0 0\n"), range},
        {"four fields", Section("SoundEnv", "e 0 0 0\n"), "Error reading 't.dat', line 3  "},
        {"missing section", Section("Sounds", ""), "Section 'SoundEnv' not found"},
    });

    SoundEnvDataTable envs;
    ASSERT_EQ(LoadText(envs, Section("SoundEnv", "e 3 4 4 4.0\nf 1 2 3 0.5\n")), "");
    // Seconds are stored as a count at 22050 per second: 4.0 gives 88200, and 0.5 below gives
    // 11025.
    EXPECT_EQ(envs.FindByName("e")->delay, 88200u);
    SoundEnvEntry* f = envs.FindByName("F");
    EXPECT_EQ(f->echoCount, 1u);
    EXPECT_EQ(f->stepShift, 3u);
    EXPECT_EQ(f->delay, 11025u);
}

} // namespace
