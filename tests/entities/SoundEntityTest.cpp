// The placed sound on the real Server and Client with an engine that plays: its keys, the start at
// the first update, the commands and Trigger heard on the client, and the sound following moves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/SoundEntity.h"
#include "game/EntityServices.h"
#include "support/Carriers.h"

namespace {

class SoundEntityTest : public CarrierSoundTest {
protected:
    soundent* Spawn(const std::vector<std::string>& keys)
    {
        std::vector<const char*> params;
        for (const std::string& key : keys)
            params.push_back(key.c_str());
        auto* sound = static_cast<soundent*>(
            CreateEntityOn(worlds->mServer, "soundent", params.data(), static_cast<int>(params.size())));
        return sound;
    }
    soundent* Copy(soundent* sound) const { return worlds->ClientCopy<soundent>(sound); }
    void Run(soundent* sound, const char* command) { EXPECT_EQ(sound->ExecuteCommandString(command, nullptr), 1); }
    void Round()
    {
        worlds->Round();
        Pass(20);
    }
    // The data names of what plays now.
    std::vector<std::string> Heard() const
    {
        std::vector<std::string> names;
        for (Sound* sound : Playing())
            names.emplace_back(sound->GetData()->GetName());
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(SoundEntityTest, SpawnFlagsThreeStartTheSoundAtTheFirstUpdateWhereTheEntityIs)
{
    soundent* hum = Spawn({"TargetName=hum1", "Origin=300 40 -200", "SoundName=hum", "spawnflags=3"});
    EXPECT_STREQ(hum->mSoundName.Get(), "hum");
    EXPECT_EQ(hum->mState.Get(), 0);
    Round();
    EXPECT_EQ(hum->mFlags.Get(), 2);
    EXPECT_EQ(hum->mState.Get(), 1);
    ASSERT_EQ(Heard(), Names{"snd_hum"});
    const Sound* playing = Playing()[0];
    EXPECT_TRUE(playing->GetFlags() & Sound::kFlag_Positional);
    EXPECT_FLOAT_EQ(playing->GetPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(playing->GetPosition().z, -200.0f);
    EXPECT_EQ(playing->GetGroup(), 0);
    // It starts once: later updates change nothing.
    for (int i = 0; i < 5; ++i)
        Round();
    EXPECT_EQ(hum->mFlags.Get(), 2);
    EXPECT_EQ(Heard(), Names{"snd_hum"});
}

TEST_F(SoundEntityTest, WithoutSoundNameItSaysSoAndPlaysEntryZero)
{
    sTraces.clear();
    soundent* sound = Spawn({"TargetName=quiet", "Origin=100 0 0"});
    EXPECT_EQ(sTraces, Names{"sound name not set."});
    EXPECT_STREQ(sound->mSoundName.Get(), "");
    EXPECT_EQ(sound->mFlags.Get(), 0);
    Round();
    EXPECT_TRUE(Heard().empty());
    Run(sound, "on");
    Round();
    EXPECT_EQ(Heard(), Names{"snd_default"});
}

TEST_F(SoundEntityTest, TheCommandsPlayRestartStopAndQueueOnTheClient)
{
    soundent* sound = Spawn({"TargetName=radio", "Origin=200 0 0", "SoundName=far_hit"});
    Round();
    struct Step {
        const char* command;  // null: a frame passes
        uint32_t passMs;      // sound time after the round
        Names heard;
        int state;
        const char* name;
    };
    const Step steps[] = {
        {"Play", 0, {"snd_hit"}, 1, "far_hit"},
        // Play while it plays is dropped.
        {"PLAY beep", 0, {"snd_hit"}, 1, "beep"},
        // StopPlay cuts it off.
        {"StopPlay beep", 0, {"snd_beep"}, 1, "beep"},
        {"Stop", 0, {}, 0, "beep"},
        {"On hum", 0, {"snd_hum"}, 1, "hum"},
        {"off", 0, {}, 0, "hum"},
    };
    for (const Step& step : steps) {
        Run(sound, step.command);
        Round();
        EXPECT_EQ(Heard(), step.heard) << step.command;
        EXPECT_EQ(sound->mState.Get(), step.state) << step.command;
        EXPECT_STREQ(sound->mSoundName.Get(), step.name) << step.command;
    }
}

TEST_F(SoundEntityTest, QueuedNamesPlayBackToBackInArgumentOrder)
{
    soundent* sound = Spawn({"TargetName=radio", "Origin=200 0 0", "SoundName=hum"});
    Round();
    Run(sound, "Queue beep far_hit beep");
    EXPECT_STREQ(sound->mSoundName.Get(), "beep");
    EXPECT_EQ(sound->mState.Get(), 1);
    EXPECT_EQ(sound->mChannel.GetQueue().size(), 3u);
    // One queued sound goes out per server frame; the client plays them as each ends.
    std::vector<std::string> order;
    for (int frame = 0; frame < 40; ++frame) {
        Round();
        Pass(80);
        for (const std::string& name : Heard())
            if (order.empty() || order.back() != name)
                order.push_back(name);
    }
    EXPECT_EQ(order, (Names{"snd_beep", "snd_hit", "snd_beep"}));
    // Without a name the current sound is queued.
    Run(sound, "Queue");
    EXPECT_EQ(sound->mChannel.GetQueue().size(), 1u);
    EXPECT_EQ(sound->mChannel.GetQueue()[0], SoundProperty::FindSound("beep"));
}

TEST_F(SoundEntityTest, TriggerStartsAStoppedSoundAndStopsAStartedOne)
{
    soundent* sound = Spawn({"TargetName=alarm", "Origin=200 0 0", "SoundName=hum"});
    Round();
    for (int i = 0; i < 4; ++i) {
        sound->Trigger();
        Round();
        const bool started = i % 2 == 0;
        EXPECT_EQ(sound->mState.Get(), started ? 1 : 0) << i;
        EXPECT_EQ(Heard(), started ? Names{"snd_hum"} : Names{}) << i;
    }
}

TEST_F(SoundEntityTest, TheSoundFollowsMovesOfAThousandthOrMore)
{
    soundent* sound = Spawn({"TargetName=hum1", "Origin=300 0 0", "SoundName=hum", "spawnflags=1"});
    Round();
    ASSERT_EQ(Playing().size(), 1u);
    const Sound* playing = Playing()[0];
    Run(sound, "set Pos 300 0 400");
    Round();
    EXPECT_FLOAT_EQ(playing->GetPosition().z, 400.0f);
    EXPECT_FLOAT_EQ(Copy(sound)->mLastPos.Get().z, 400.0f);
    // A move below a thousandth on every axis is not followed by the sound.
    Copy(sound)->mPos = Vector3{300.0005f, 0.0f, 400.0005f};
    Round();
    EXPECT_FLOAT_EQ(playing->GetPosition().x, 300.0f);
    Copy(sound)->mPos = Vector3{300.0f, 0.0f, 401.0f};
    worlds->ClientUpdate();
    EXPECT_FLOAT_EQ(playing->GetPosition().z, 401.0f);
}

}  // namespace
