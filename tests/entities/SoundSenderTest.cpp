// The sound sender on the real Server and Client with an engine that plays: the slots and their
// change bits on the server, and each slot played once on the client's first idle channel.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entities/SoundSender.h"
#include "game/GameServices.h"
#include "support/Carriers.h"

namespace {

class SoundSenderTest : public CarrierSoundTest {
protected:
    SoundSender* Sender() const { return Service<SoundSender>(); }
    SoundSender* Copy() const { return worlds->ClientCopy<SoundSender>(Sender()); }

    int FilledSlots() const
    {
        int filled = 0;
        for (int i = 0; i < SoundSender::kSlots; ++i)
            filled += Sender()->GetSlot(i) != 0;
        return filled;
    }
    // A round of the worlds, then the frame's sounds.
    void Round()
    {
        worlds->Round();
        Pass(20);
    }
};

TEST_F(SoundSenderTest, TheSlotsThenThePositionsThenTheChannelsAreTheMembersInOrder)
{
    for (int i = 0; i < SoundSender::kSlots; ++i) {
        EXPECT_EQ(Sender()->mSoundIndex[i].GetIndex(), i);
        EXPECT_EQ(Sender()->mSoundPos[i].GetIndex(), SoundSender::kSlots + i);
        EXPECT_EQ(Sender()->mSoundIndex[i].GetMode(), kPropertyMode_ServerToClient);
        EXPECT_EQ(Sender()->mSoundPos[i].GetMode(), kPropertyMode_ServerToClient);
        EXPECT_FALSE(Sender()->mSoundIndex[i].IsReliable());
    }
    for (int i = 0; i < SoundSender::kChannels; ++i) {
        EXPECT_EQ(Sender()->mChannels[i].GetIndex(), 2 * SoundSender::kSlots + i);
        EXPECT_EQ(Sender()->mChannels[i].GetMode(), kPropertyMode_Local);
    }
}

TEST_F(SoundSenderTest, SixteenSoundsAFrameFillTheSlotsInCallOrderAndTheSeventeenthIsDropped)
{
    for (int frame = 0; frame < 2; ++frame) {
        sTraces.clear();
        const Vector3 at{1.0f, 2.0f, 3.0f};
        for (int i = 0; i < 17; ++i) {
            SendSound(i == 16 ? "beep" : "no_such_sound", i % 2 ? &at : nullptr);
            EXPECT_EQ(FilledSlots(), std::min(i + 1, 16)) << frame << " " << i;
        }
        EXPECT_EQ(sTraces, std::vector<std::string>{"Unable to send beep -- too many sounds"}) << frame;
        // Unknown names send entry 0 (index + 1 = 1).
        EXPECT_EQ(Sender()->GetSlot(15), 1);
        Round();
        EXPECT_EQ(FilledSlots(), 0) << frame;
        // Sixteen channels, sixteen sounds: all of them play, the dropped one nowhere.
        EXPECT_EQ(PlayingOf("snd_default"), 16) << frame;
        EXPECT_EQ(PlayingOf("snd_beep"), 0) << frame;
        Pass(1000);
    }
}

TEST_F(SoundSenderTest, SendMarksTheSlotForEveryPeerAndEndFrameZeroesItByTheOrdinaryStore)
{
    SendSound("beep", nullptr);
    for (int peer = 0; peer < 12; ++peer)
        EXPECT_TRUE(Sender()->mSoundIndex[0].IsChangedFor(peer)) << peer;
    EXPECT_FALSE(Sender()->mSoundIndex[1].IsChangedFor(0));
    worlds->ServerTick();
    // The zero of the end of the frame waits, marked changed, for the next update.
    EXPECT_EQ(Sender()->GetSlot(0), 0);
    EXPECT_TRUE(Sender()->mSoundIndex[0].IsQueued());
    worlds->ClientUpdate();
    EXPECT_EQ(Copy()->GetSlot(0), 0);
    EXPECT_EQ(PlayingOf("snd_beep"), 1);
}

TEST_F(SoundSenderTest, EachSlotPlaysOnceAndTheSameSoundNextFrameAgain)
{
    SendSound("beep", nullptr);
    Round();
    EXPECT_EQ(PlayingOf("snd_beep"), 1);
    // Nothing new arrives: nothing is played again, the first ends.
    for (int i = 0; i < 10; ++i) {
        Round();
        Pass(100);
    }
    EXPECT_EQ(PlayingOf("snd_beep"), 0);
    // The same sound in the same slot in consecutive frames plays each time.
    for (int frame = 1; frame <= 3; ++frame) {
        SendSound("beep", nullptr);
        Round();
        EXPECT_EQ(PlayingOf("snd_beep"), frame) << frame;
    }
}

TEST_F(SoundSenderTest, TheChannelIsPlacedWhereTheSlotsPositionLastWas)
{
    struct Case {
        const char* what;
        const char* name;
        bool withPosition;
        Vector3 at;
        bool positional;
        Vector3 heardAt;
    };
    const Case cases[] = {
        {"positional", "far_hit", true, {100, 0, 0}, true, {100, 0, 0}},
        {"near distance 0 still takes its position", "flat_hit", true, {150, 60, 70}, true, {150, 60, 70}},
        {"no position: the slot's last one", "far_hit", false, {}, true, {150, 60, 70}},
        {"not positional", "beep", true, {9, 9, 9}, false, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        SendSound(c.name, c.withPosition ? &c.at : nullptr);
        Round();
        std::vector<Sound*> playing = Playing();
        ASSERT_EQ(playing.size(), 1u) << c.what;
        EXPECT_EQ((playing[0]->GetFlags() & Sound::kFlag_Positional) != 0, c.positional) << c.what;
        const SoundProperty& channel = Copy()->mChannels[0];
        EXPECT_EQ(mSound->mEngine->GetSound(channel.GetInstance()), playing[0]) << c.what;
        EXPECT_FLOAT_EQ(channel.GetPosition().x, c.heardAt.x) << c.what;
        EXPECT_FLOAT_EQ(channel.GetPosition().z, c.heardAt.z) << c.what;
        if (c.positional) {
            EXPECT_FLOAT_EQ(playing[0]->GetPosition().y, c.heardAt.y) << c.what;
        }
        Pass(1500);
        ASSERT_TRUE(Playing().empty()) << c.what;
    }
}

TEST_F(SoundSenderTest, ASoundArrivingWhileAllSixteenChannelsPlayIsNeverPlayed)
{
    for (int i = 0; i < 16; ++i)
        SendSound("hum", nullptr);
    Round();
    EXPECT_EQ(PlayingOf("snd_hum"), 16);
    SendSound("beep", nullptr);
    for (int i = 0; i < 5; ++i)
        Round();
    EXPECT_EQ(PlayingOf("snd_beep"), 0);
    EXPECT_EQ(Copy()->GetSlot(0), 0);
    // A channel freed later takes the next sound, not the dropped one.
    Copy()->mChannels[3].Stop();
    Round();
    EXPECT_EQ(PlayingOf("snd_beep"), 0);
    SendSound("far_hit", nullptr);
    Round();
    EXPECT_EQ(PlayingOf("snd_hit"), 1);
    EXPECT_TRUE(Copy()->mChannels[3].IsPlaying());
}

TEST_F(SoundSenderTest, TheClientZeroesSlotsOutsideTheSoundsTableUnplayed)
{
    const int16_t cases[] = {static_cast<int16_t>(mSounds.Count() + 1), 9999, -1, INT16_MIN};
    for (int16_t value : cases) {
        Copy()->mSoundIndex[4] = value;
        worlds->ClientUpdate();
        EXPECT_EQ(Copy()->GetSlot(4), 0) << value;
        EXPECT_TRUE(Playing().empty()) << value;
    }
    // The table's last entry is still in range.
    Copy()->mSoundIndex[4] = static_cast<int16_t>(mSounds.Count());
    worlds->ClientUpdate();
    EXPECT_EQ(PlayingOf("snd_hum"), 1);
}

}  // namespace
