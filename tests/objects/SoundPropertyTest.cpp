// The sound member: its wire record and saved form, the server's commands and queue reaching
// every peer written in a tick, indices from the wire outside the table, and the client playing
// an entity's sounds one at a time through the engine; the sound playing functions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/GEngine.h"
#include "engine/Sound.h"
#include "engine/Stream.h"
#include "game/tables/SoundDataTables.h"
#include "objects/SoundProperty.h"
#include "support/SoundFixture.h"
#include "tools/lib/SoundWriter.h"

namespace {

// The tests refer to entries by position, counted from 0: default, beep, distant, hum. The first
// number is the volume, the third the far distance and the last the loop flag. With four entries,
// 4 is the first index outside the table.
const char* const kTable = "Sounds\n{\n"
                           "default   snd_a\n"
                           "beep      snd_a   100   0    0  0\n"
                           "distant   snd_b    80  10  100  0\n"
                           "hum       snd_c    50   0    0  1\n"
                           "}\n";

// Puts a small table and three generated waves into the fixture's file store and makes the table
// the current one for the length of a test.
class SoundPropertyTest : public ::testing::Test, public SoundFixture {
protected:
    SoundPropertyTest()
    {
        mFiles->Put("sounds.dat", std::vector<uint8_t>(kTable, kTable + std::strlen(kTable)));
        mFiles->Put("snd_a.wav", sound_writer::MakeWav(sound_writer::Tone(440.0, 0.5, 1000)));
        mFiles->Put("snd_b.wav", sound_writer::MakeWav(sound_writer::Tone(220.0, 3.0, 1000)));
        mFiles->Put("snd_c.wav", sound_writer::MakeWav(sound_writer::Tone(110.0, 1.0, 1000)));
        mTable.Load("sounds.dat", 1);
        mPrevious = SetSoundTable(&mTable);
    }
    // Runs before mTable is destroyed, so the global table pointer is never left on a dead object.
    ~SoundPropertyTest() override { SetSoundTable(mPrevious); }

    // The value bytes of the member's record.
    std::vector<uint8_t> Written(SoundProperty& member)
    {
        uint8_t buffer[16] = {};
        EXPECT_EQ(member.NetWrite(buffer), 7);
        // Skips the 3-byte record header and keeps the four value bytes: index, command and a
        // zero.
        return {buffer + 3, buffer + 7};
    }
    static std::vector<uint8_t> Record(int16_t index, uint8_t command)
    {
        // The index goes out low byte first. Going through uint16_t keeps the sign out of the
        // shift: -5 is 0xFFFB and gives 0xFB, 0xFF.
        return {static_cast<uint8_t>(index), static_cast<uint8_t>(static_cast<uint16_t>(index) >> 8), command, 0};
    }
    void Receive(SoundProperty& member, int16_t index, uint8_t command)
    {
        std::vector<uint8_t> record = Record(index, command);
        // NetRead gets the value without the record header, hence 4 bytes here against the 7 that
        // NetWrite produces.
        EXPECT_EQ(member.NetRead(record.data(), 4), 4);
    }
    Sound* Playing(SoundProperty& member) { return mEngine->GetSound(member.GetInstance()); }

    SoundDataTable mTable;
    SoundDataTable* mPrevious = nullptr;
};

TEST_F(SoundPropertyTest, EveryPeerOfATickGetsTheCommandAndTheQueueGoesOutOnePerFrame)
{
    SoundProperty member;
    EXPECT_EQ(member.GetCommand(), SoundProperty::kCommand_None);
    member.Restart(SoundProperty::FindSound("distant"));
    // Two peers written in the same tick both receive the restart.
    EXPECT_EQ(Written(member), Record(2, 1));
    EXPECT_EQ(Written(member), Record(2, 1));
    EXPECT_EQ(member.CheckChanged(), 0);
    // The second argument 1 selects the server's side of the update. Writing leaves the command in
    // place for the next peer; it is this update, after the writes, that drops it. The index
    // stays, so the next record carries 2 with 255, no command.
    member.FrameUpdate(0.1f, 1);
    EXPECT_EQ(member.GetCommand(), SoundProperty::kCommand_None);
    EXPECT_EQ(member.CheckChanged(), 0);
    EXPECT_EQ(Written(member), Record(2, 255));

    // A command set after the writes and before the next frame is kept for the next writes.
    member.SetSound(1);
    member.FrameUpdate(0.1f, 1);
    EXPECT_EQ(Written(member), Record(1, 2));

    member.FrameUpdate(0.1f, 1);
    // Queue does not touch the current command. Each later server update moves one index, in
    // order, into the member with command 3, and the write in the loop lets the following update
    // replace it.
    for (int16_t index : {3, 1, 2})
        member.Queue(index);
    EXPECT_EQ(member.GetCommand(), SoundProperty::kCommand_None);
    for (int16_t index : {3, 1, 2}) {
        member.FrameUpdate(0.1f, 1);
        EXPECT_EQ(Written(member), Record(index, 3));
    }
    member.FrameUpdate(0.1f, 1);
    EXPECT_EQ(member.GetCommand(), SoundProperty::kCommand_None);
    EXPECT_TRUE(member.GetQueue().empty());
    member.Clear();
    EXPECT_EQ(Written(member), Record(0, 0));
}

TEST_F(SoundPropertyTest, WireTextAndSavedForms)
{
    SoundProperty client;
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        int length;
        int used;
        int16_t index;
        uint8_t command;
    };
    // The rows run in order on one member, so each starts from what the last one left. A short
    // record uses no bytes and changes nothing. An index outside the table still uses its 4 bytes,
    // so a reader stays in step with the data, but index 2 is kept and the command becomes 255,
    // which plays nothing.
    const Case cases[] = {
        {"in the table", Record(2, 1), 4, 4, 2, 1},
        {"too short", Record(3, 1), 3, 0, 2, 1},
        {"past the table", Record(4, 1), 4, 4, 2, 255},
        {"negative", Record(-5, 3), 4, 4, 2, 255},
        {"huge", Record(32000, 2), 4, 4, 2, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(client.NetRead(c.record.data(), c.length), c.used) << c.what;
        EXPECT_EQ(client.GetSoundIndex(), c.index) << c.what;
        EXPECT_EQ(client.GetCommand(), c.command) << c.what;
    }

    SoundProperty member;
    // Leading spaces are skipped and only the first word counts. Setting from text also asks for a
    // restart, which shows as the (1) in the text form.
    EXPECT_EQ(member.FromString("  hum  extra"), 1);
    EXPECT_EQ(member.GetSoundIndex(), 3);
    EXPECT_EQ(member.GetCommand(), SoundProperty::kCommand_Restart);
    // Blank text is refused and leaves the member on hum, as the text form below shows.
    EXPECT_EQ(member.FromString("   "), 0);
    char text[32];
    member.ToString(text, sizeof text);
    EXPECT_STREQ(text, "hum(1)");
    // Room for three characters and the terminator, so the text is cut but still terminated.
    member.ToString(text, 4);
    EXPECT_STREQ(text, "hum");

    MemoryStream saved;
    saved.SetBuffer(nullptr, 8, true, kStreamMode_ReadWrite);
    EXPECT_EQ(member.Save(&saved), 1);
    saved.Seek(0);
    SoundProperty loaded;
    EXPECT_EQ(loaded.Load(&saved), 1);
    EXPECT_EQ(loaded.GetSoundIndex(), 3);
    EXPECT_EQ(loaded.GetCommand(), 1);
    // The first load has used up the saved form, so too little is left and the load reports
    // failure.
    EXPECT_EQ(loaded.Load(&saved), 0);
}

TEST_F(SoundPropertyTest, TheClientPlaysOneSoundAtATime)
{
    SoundProperty member;
    member.SetPosition(Vector3{5.0f, 0.0f, 5.0f});
    Receive(member, 1, 3);
    // The second argument 0 selects the client's side. With nothing playing, a queued sound starts
    // at once instead of waiting.
    member.FrameUpdate(0.01f, 0);
    ASSERT_EQ(member.IsPlaying(), 1);
    ResourceHandle first = member.GetInstance();
    // Copied into a string, because the sound object is gone from the engine by the time the name
    // is compared.
    std::string firstName = Playing(member)->GetName();
    EXPECT_STREQ(Playing(member)->GetData()->GetName(), "snd_a");
    // Far distance 0: heard without position.
    EXPECT_EQ(Playing(member)->GetFlags() & Sound::kFlag_Positional, 0u);

    // Two more while it plays are queued and follow as each ends.
    Receive(member, 2, 3);
    // The member holds one received command at a time, so each must be taken up by an update
    // before the next record arrives.
    member.FrameUpdate(0.01f, 0);
    Receive(member, 3, 3);
    member.FrameUpdate(0.01f, 0);
    EXPECT_EQ(member.GetQueue(), (std::vector<int16_t>{2, 3}));
    EXPECT_EQ(member.GetInstance(), first);
    // Play when idle is dropped while something plays.
    Receive(member, 3, 2);
    member.FrameUpdate(0.01f, 0);
    EXPECT_EQ(member.GetQueue().size(), 2u);

    // Long enough for snd_a to end. The next update then takes index 2 from the front of the queue
    // and leaves 3 waiting.
    Frame(500);
    member.FrameUpdate(0.01f, 0);
    ASSERT_EQ(member.IsPlaying(), 1);
    EXPECT_NE(member.GetInstance(), first);
    EXPECT_STREQ(Playing(member)->GetData()->GetName(), "snd_b");
    // The entry has a far distance: positional at the member's position, with its range.
    EXPECT_NE(Playing(member)->GetFlags() & Sound::kFlag_Positional, 0u);
    EXPECT_FLOAT_EQ(Playing(member)->GetPosition().x, 5.0f);
    EXPECT_EQ(Playing(member)->GetVolume(), 80);
    // The previous instance is gone from the engine.
    EXPECT_EQ(mEngine->mSounds.FindByName(firstName.c_str()), nullptr);
    EXPECT_STRNE(Playing(member)->GetName(), firstName.c_str());

    // Restart cuts the playing sound off and starts the new one; the queue empties.
    ResourceHandle second = member.GetInstance();
    // Index 3 is still queued here, so the empty queue below is the restart's doing.
    Receive(member, 1, 1);
    member.FrameUpdate(0.01f, 0);
    EXPECT_TRUE(member.GetQueue().empty());
    EXPECT_NE(member.GetInstance(), second);
    EXPECT_STREQ(Playing(member)->GetData()->GetName(), "snd_a");
    // Command 0 stops the playing sound and starts nothing in its place.
    Receive(member, 0, 0);
    member.FrameUpdate(0.01f, 0);
    EXPECT_EQ(member.IsPlaying(), 0);
}

TEST_F(SoundPropertyTest, SoundPlayingFunctions)
{
    Vector3 where{1.0f, 2.0f, 3.0f};
    ResourceHandle data = mEngine->LoadSoundRes("snd_b", 0);
    struct Case {
        const char* name;
        const Vector3* position;
        float farDistance;
        float volume;
        bool positional;
        int heardVolume;
    };
    // A sound is positional only with both a position and a far distance above 0. The volume loses
    // its fraction, 45.5 becoming 45, and a negative volume leaves the sound at 100.
    const Case cases[] = {
        {"placed", &where, 100.0f, 60.0f, true, 60},
        {"no far distance", &where, 0.0f, 60.0f, false, 60},
        {"no position", nullptr, 100.0f, 45.5f, false, 45},
        {"volume kept", &where, 100.0f, -1.0f, true, 100},
    };
    for (const Case& c : cases) {
        ResourceHandle instance = PlaySoundFile(c.name, data, c.position, 10.0f, c.farDistance, 0, c.volume, 0);
        EXPECT_EQ(IsSoundPlaying(instance), 1) << c.name;
        Sound* sound = mEngine->GetSound(instance);
        EXPECT_EQ((sound->GetFlags() & Sound::kFlag_Positional) != 0, c.positional) << c.name;
        EXPECT_EQ(GetSoundVolume(instance), c.heardVolume) << c.name;
        // After the stop the old handle may still be passed in: it reads as not playing, with
        // volume 0.
        StopSound(instance);
        EXPECT_EQ(IsSoundPlaying(instance), 0) << c.name;
        EXPECT_EQ(GetSoundVolume(instance), 0) << c.name;
    }
    EXPECT_EQ(IsSoundPlaying(0), 0);
    PlaySoundEntry(3, nullptr);
    // The instance carries the name of its table entry, which is how it is found here without a
    // handle.
    Sound* hum = static_cast<Sound*>(mEngine->mSounds.FindByName("hum"));
    ASSERT_NE(hum, nullptr);
    EXPECT_NE(hum->GetFlags() & Sound::kFlag_Looping, 0u);
    EXPECT_EQ(hum->GetVolume(), 50);
}

} // namespace
