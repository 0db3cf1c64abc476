// The cell sound mixer in the demo's office game with the sound output on (no device output): a
// storeroom's stealth and dynamic music and ambient loop, their volumes read from the playing
// sounds at steps of the game clock: the ambient's fade-in, the stealth music fading out while the
// dynamic one comes in at once, the stealth music resumed where its fade had got to, the table's
// own fade times, and every sound stopped with the mixer.

#include "ui/hud/CellSoundMixer.h"

#include <gtest/gtest.h>

#include <memory>

#include "entities/CellEntity.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"
#include "game/tables/SoundDataTables.h"

namespace {

class CellSoundMixerTest : public OfficeGameFixture {
protected:
    void BeforeStart() override { app->InitSound(); }
    void SetUp() override
    {
        OfficeGameFixture::SetUp();
        room = AsCell(FindEntity("cell", "store6"));
        ASSERT_NE(room, nullptr);
        stealth = Entry("amb_dock_hum", 80, -1.0f, -1.0f, &stealthIndex);
        dynamic = Entry("amb_yard_wind", 60, -1.0f, -1.0f, &dynamicIndex);
        ambient = Entry("gun_dry", 60, -1.0f, -1.0f, &ambientIndex);
        room->mStealthMusicIndex = static_cast<int16_t>(stealthIndex);
        room->mDynamicMusicIndex = static_cast<int16_t>(dynamicIndex);
        room->mAmbientIndex = static_cast<int16_t>(ambientIndex);
        GameApp::mGameTime = 100.0f;
    }
    // A demo sound entry that nothing else plays here, given the case's volume and fade times.
    SoundEntry* Entry(const char* name, int volume, float fadeIn, float fadeOut, int* index)
    {
        SoundEntry* entry = GetSoundData(name, index);
        EXPECT_NE(*index, 0) << name;
        entry->volume = volume;
        entry->firstValue = fadeIn;
        entry->secondValue = fadeOut;
        return entry;
    }
    int Volume(ResourceHandle sound) { return sound ? app->GetSoundVolume(sound) : -1; }
    bool Plays(ResourceHandle sound) { return sound && !app->IsSoundDone(sound); }
    // The mixer's frame `seconds` after the last.
    void At(CellSoundMixer& mixer, float seconds, int dynamicMode)
    {
        GameApp::mGameTime += seconds;
        mixer.Update(room, dynamicMode);
    }

    cell* room = nullptr;
    SoundEntry* stealth = nullptr;
    SoundEntry* dynamic = nullptr;
    SoundEntry* ambient = nullptr;
    int stealthIndex = 0, dynamicIndex = 0, ambientIndex = 0;
};

TEST_F(CellSoundMixerTest, EnteringACellStartsItsMusicAtOnceAndFadesItsAmbientIn)
{
    CellSoundMixer mixer;
    At(mixer, 0.0f, 0);
    const ResourceHandle music = mixer.GetMusic().current;
    const ResourceHandle loop = mixer.GetAmbient().current;
    ASSERT_TRUE(Plays(music));
    ASSERT_TRUE(Plays(loop));
    EXPECT_EQ(mixer.GetMusic().currentIndex, stealthIndex);
    const struct {
        float after;
        int music, ambient;
    } steps[] = {{0.0f, 80, 0}, {0.75f, 80, 30}, {0.75f, 80, 60}, {1.5f, 80, 60}};
    float elapsed = 0.0f;
    for (const auto& s : steps) {
        elapsed += s.after;
        SCOPED_TRACE(elapsed);
        At(mixer, s.after, 0);
        EXPECT_EQ(Volume(music), s.music);
        EXPECT_EQ(Volume(loop), s.ambient);
    }
    EXPECT_EQ(mixer.GetAmbientFadeStart(), 0.0f) << "the fade is over";

    mixer.Update(nullptr, 0);
    GameApp::mGameTime += 1.5f;
    mixer.Update(nullptr, 0);
    EXPECT_EQ(Volume(music), 40) << "out of every cell both fade out over 3 s";
    EXPECT_EQ(Volume(loop), 30);
}

TEST_F(CellSoundMixerTest, GoingDynamicFadesTheStealthMusicOutAndBackResumesIt)
{
    CellSoundMixer mixer;
    At(mixer, 0.0f, 0);
    const ResourceHandle quiet = mixer.GetMusic().current;
    At(mixer, 2.0f, 0);
    At(mixer, 0.0f, 1);
    const ResourceHandle busy = mixer.GetMusic().current;
    ASSERT_NE(busy, quiet);
    const struct {
        float after;
        int quiet, busy;
    } steps[] = {{0.0f, 80, 60}, {1.5f, 40, 60}};
    for (const auto& s : steps) {
        At(mixer, s.after, 1);
        EXPECT_EQ(Volume(quiet), s.quiet) << s.after;
        EXPECT_EQ(Volume(busy), s.busy) << s.after;
    }

    // Back to stealth halfway: the stealth music still plays and comes back from where it is,
    // over its own fade-in time of 2 s, while the dynamic one fades out.
    stealth->firstValue = 2.0f;
    At(mixer, 0.0f, 0);
    EXPECT_EQ(mixer.GetMusic().current, quiet);
    EXPECT_TRUE(Plays(quiet));
    EXPECT_EQ(Volume(quiet), 40);
    At(mixer, 1.0f, 0);
    EXPECT_EQ(Volume(quiet), 60) << "resumed at 40, not started again at 0";
    At(mixer, 1.0f, 0);
    EXPECT_EQ(Volume(quiet), 80);
    At(mixer, 1.0f, 0);
    EXPECT_EQ(Volume(busy), 0);

    // In dynamic mode the fading music is started again instead.
    At(mixer, 0.0f, 1);
    At(mixer, 1.5f, 1);
    At(mixer, 0.0f, 1);
    EXPECT_EQ(Volume(busy), 60);
}

TEST_F(CellSoundMixerTest, TheTablesFadeTimesReplaceTheDefaultsAndTheMixerStopsItsSoundsAtTheEnd)
{
    ambient->firstValue = 0.5f;
    ResourceHandle music = 0, loop = 0;
    {
        CellSoundMixer mixer;
        At(mixer, 0.0f, 0);
        At(mixer, 0.25f, 0);
        loop = mixer.GetAmbient().current;
        EXPECT_EQ(Volume(loop), 30) << "half of a 0.5 s fade-in";
        At(mixer, 0.25f, 0);
        EXPECT_EQ(Volume(loop), 60);
        music = mixer.GetMusic().current;
        ASSERT_TRUE(Plays(music));
    }
    EXPECT_FALSE(Plays(music));
    EXPECT_FALSE(Plays(loop));
}

} // namespace
