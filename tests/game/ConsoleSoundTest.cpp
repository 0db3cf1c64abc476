// The console's "sound" command on the running engine: the listing of muted and audible
// instances, starting and stopping sounds by name, and switching the sound manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GEngine.h"
#include "engine/Sound.h"
#include "game/Console.h"
#include "game/NameTable.h"
#include "support/SoundFixture.h"
#include "tools/lib/SoundWriter.h"

namespace {

// SoundFixture supplies the engine, the file source and the sound manager; this class adds a
// console whose commands act on them.
class ConsoleSoundTest : public ::testing::Test, public SoundFixture {
protected:
    ConsoleSoundTest()
    {
        // Stored before any test body runs, so that both the command and LoadSoundRes can find the
        // tone by this name.
        mFiles->Put("hum.wav", sound_writer::MakeWav(sound_writer::Tone(100.0, 2.0, 1000)));
    }

    // Clears the console first, so the result holds this one command's output; an empty list means
    // that it printed nothing.
    std::vector<std::string> Run(const char* line)
    {
        mConsole.ClearLines();
        mConsole.Execute(line);
        std::vector<std::string> lines;
        for (int i = 0; i < mConsole.GetLineCount(); ++i)
            lines.emplace_back(mConsole.GetLine(i));
        return lines;
    }

    // The cast is unchecked and the callers dereference the result, so the name has to belong to
    // an existing instance.
    Sound* Named(const char* name) { return static_cast<Sound*>(mEngine->mSounds.FindByName(name)); }

    // Declared before the console, which takes its address on construction, so the table is built
    // first and destroyed last.
    KeyNameTable mKeys;
    Console mConsole{WindowRect{0, 400, 800, 600}, &mKeys};
};

TEST_F(ConsoleSoundTest, StartListStopAndSwitch)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(Run("sound start"), Lines{"Usage: sound start <resource name> [loop]"});
    EXPECT_EQ(Run("sound start hum"), Lines{"Sound resource 'hum' not found (be sure to include the extension)"});
    // Numbering starts at 0 here because the two failed starts above used up no instance number.
    EXPECT_EQ(Run("sound start hum.wav loop"), Lines{"Sound started as instance StartCmdSound0"});
    EXPECT_EQ(Run("sound start hum.wav"), Lines{"Sound started as instance StartCmdSound1"});
    EXPECT_TRUE(Named("StartCmdSound0")->GetFlags() & Sound::kFlag_Looping);

    // A third instance, made directly through the engine, with a position and range so that it is
    // muted: it lies 3 units off while its maximum range is 2. The two started by command have no
    // range and are listed as audible.
    ResourceHandle placed = mEngine->LoadSound(mEngine->LoadSoundRes("hum.wav", 0), "placed");
    mEngine->SetSoundPositional(placed, 1);
    mEngine->SetSoundRange(placed, 1.0f, 2.0f);
    mEngine->SetSoundPosition(placed, Vector3{0.0f, 0.0f, 3.0f});
    mEngine->PlaySound(placed, 1, nullptr);
    EXPECT_EQ(Run("sound"), (Lines{"-------------------------------------", "Muted sounds:",
                                   "    resource=hum.wav, instance=placed, dist=3.00, minrange=1.00, maxrange=2.00, state=muted",
                                   "Total muted sounds: 1", "Audible sounds:",
                                   "    resource=hum.wav, instance=StartCmdSound0, audible=audible",
                                   "    resource=hum.wav, instance=StartCmdSound1, audible=audible",
                                   "Total audible sounds: 2", "-------------------------------------"}));

    EXPECT_EQ(Run("sound stop"), Lines{"Usage: sound stop <instance name>|all"});
    EXPECT_EQ(Run("sound stop nothing"), Lines{"Sound instance 'nothing' not found"});
    EXPECT_EQ(Run("sound stop StartCmdSound1"), Lines{});
    // A stopped instance can still be found by name; it is only marked as done.
    EXPECT_TRUE(Named("StartCmdSound1")->IsDone());
    EXPECT_EQ(Run("sound stop all"), Lines{});
    // "all" also covers the muted instance, which was started with PlaySound and not by the
    // command.
    EXPECT_EQ(Manager().GetPlayingCount(), 0);

    // Switching to the state already in force prints nothing; a message appears only when the
    // state changes. The subcommand is matched without regard to case.
    EXPECT_EQ(Run("sound enable"), Lines{});
    EXPECT_EQ(Run("sound DISABLE"), Lines{"Sound manager disabled"});
    EXPECT_EQ(Manager().IsEnabled(), 0);
    EXPECT_EQ(Run("sound disable"), Lines{});
    EXPECT_EQ(Run("sound enable"), Lines{"Sound manager enabled"});
    EXPECT_EQ(Run("sound louder"), Lines{"Usage: sound [enable|disable|start|stop]"});
}

} // namespace
