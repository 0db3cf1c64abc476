/*
 * Turns a room's music and ambient indices into two channels, each with a current and an outgoing
 * sound. On every Update, Want works out what a channel should play, Change swaps the handles and
 * records the volumes to fade between, and Fade sets volumes by the time since the swap. A fade
 * start of 0 marks a channel with no fade to run. The small helpers ignore a null engine or a zero
 * handle, so the fading code passes empty slots to them without testing.
 */
#include "ui/hud/CellSoundMixer.h"

#include <algorithm>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Sound.h"
#include "entities/CellEntity.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/SoundDataTables.h"

namespace {

GEngine* Engine() { return EngineGlobals::mApplication; }

bool Plays(ResourceHandle sound)
{
    GEngine* engine = Engine();
    return engine && sound && !engine->IsSoundDone(sound);
}

int VolumeOf(ResourceHandle sound)
{
    GEngine* engine = Engine();
    return engine && sound ? engine->GetSoundVolume(sound) : 0;
}

void SetVolume(ResourceHandle sound, int percent)
{
    if (GEngine* engine = Engine(); engine && sound)
        engine->SetSoundVolume(sound, std::clamp(percent, 0, 100));
}

void Stop(ResourceHandle sound)
{
    if (GEngine* engine = Engine(); engine && sound)
        engine->StopSound(sound, 0);
}

} // namespace

CellSoundMixer::CellSoundMixer()
{
    GEngine* engine = Engine();
    if (!gGameApp || !engine || !gGameApp->mAmbientSound)
        return;
    const ResourceHandle music = gGameApp->mAmbientSound;
    // The mixer takes the handle over and stops it in its destructor, so the application must not
    // keep it.
    gGameApp->mAmbientSound = 0;
    int index = 0;
    // The table index is found by name so that the first Update, asking for the same index, keeps
    // this handle instead of loading the sound again.
    if (Sound* sound = engine->GetSound(music))
        GetSoundData(sound->GetName(), &index);
    mMusic.current = music;
    mMusic.currentIndex = index;
    engine->SetSoundGroup(music, kMusicGroup);
    mMusic.startVolume = VolumeOf(music);
    // Equal volumes and no fade start leave the music as it is until the first change.
    mMusic.targetVolume = mMusic.startVolume;
}

CellSoundMixer::~CellSoundMixer()
{
    for (const Channel* channel : {&mMusic, &mAmbient}) {
        Stop(channel->current);
        Stop(channel->outgoing);
    }
}

CellSoundMixer::Wanted CellSoundMixer::Want(const Channel& channel, int index, float fadeIn, float fadeOut) const
{
    Wanted wanted;
    wanted.fadeIn = fadeIn;
    wanted.fadeOut = fadeOut;
    // An index of 0 or less asks for silence: the handle stays 0 and the caller's default fade
    // times apply.
    if (index <= 0)
        return wanted;
    GEngine* engine = Engine();
    const SoundEntry* entry = GetSoundEntry(index);
    if (entry && entry->data && engine) {
        // The same index keeps its handle, which a new one by the same name would be anyway.
        if (index == channel.currentIndex && channel.current)
            wanted.sound = channel.current;
        else if (index == channel.outgoingIndex && channel.outgoing)
            wanted.sound = channel.outgoing;
        else
            wanted.sound = engine->LoadSound(entry->data, entry->name.Text());
        wanted.index = index;
        wanted.volume = entry->volume;
        // A negative value in the table keeps the default fade-in.
        if (entry->firstValue >= 0.0f)
            wanted.fadeIn = entry->firstValue;
    }
    if (const SoundEntry* before = GetSoundEntry(channel.outgoingIndex); before && channel.outgoingIndex > 0 &&
                                                                         before->secondValue >= 0.0f)
        wanted.fadeOut = before->secondValue;
    return wanted;
}

void CellSoundMixer::Update(GameEntity* entity, int dynamic)
{
    const cell* room = AsCell(entity);
    const int musicIndex = !room ? 0 : dynamic ? room->mDynamicMusicIndex.Get() : room->mStealthMusicIndex.Get();
    const int ambientIndex = room ? room->mAmbientIndex.Get() : 0;
    const Wanted music = Want(mMusic, musicIndex, kMusicFadeIn, kMusicFadeOut);
    const Wanted ambient = Want(mAmbient, ambientIndex, kAmbientFadeIn, kAmbientFadeOut);

    const Rules musicRules{kMusicGroup, kMusicLinger, true};
    const Rules ambientRules{kAmbientGroup, kAmbientLinger, false};
    // Change runs before Fade so that a swap made in this frame gets its first volumes in the same
    // frame.
    Change(mMusic, music, musicRules, dynamic, &mMusicFadeStart, &mMusicFadeIn, &mMusicFadeOut);
    Fade(mMusic, musicRules, &mMusicFadeStart, mMusicFadeIn, mMusicFadeOut);
    Change(mAmbient, ambient, ambientRules, dynamic, &mAmbientFadeStart, &mAmbientFadeIn, &mAmbientFadeOut);
    Fade(mAmbient, ambientRules, &mAmbientFadeStart, mAmbientFadeIn, mAmbientFadeOut);
}

void CellSoundMixer::Change(Channel& channel, const Wanted& wanted, const Rules& rules, int dynamic, float* fadeStart,
                            float* fadeIn, float* fadeOut)
{
    // Compared by handle, so two indices that share a sound cause no fade; silence after silence
    // ends here too.
    if (wanted.sound == channel.current)
        return;
    // The wanted sound is still playing as the outgoing one, so it can go on from where it is. For
    // music this holds only outside the dynamic mode.
    const bool resume = (!rules.musicResume || !dynamic) && channel.outgoing &&
                        channel.outgoingIndex == wanted.index && Plays(channel.outgoing);
    *fadeStart = GameApp::mGameTime;
    // The outgoing slot is about to be overwritten, so the sound in it must be stopped now or it
    // would play on with its handle lost. When resuming, that sound is the wanted one and has to
    // keep running.
    if (!resume)
        Stop(channel.outgoing);
    channel.outgoing = channel.current;
    channel.outgoingIndex = channel.currentIndex;
    channel.outgoingVolume = VolumeOf(channel.current);
    channel.current = wanted.sound;
    channel.currentIndex = wanted.index;
    *fadeIn = wanted.fadeIn;
    *fadeOut = wanted.fadeOut;
    if (!wanted.sound)
        return;
    // A sound still audible fades in from its present volume, not from 0.
    channel.startVolume = Plays(wanted.sound) ? VolumeOf(wanted.sound) : 0;
    channel.targetVolume = wanted.volume;
    // Keeps the start from lying above the target, so a fade-in never goes downwards.
    channel.startVolume = std::min(channel.startVolume, channel.targetVolume);
    if (resume)
        return;
    // Not null here: Want gives a non-zero handle only when there is an engine.
    GEngine* engine = Engine();
    engine->SetSoundGroup(wanted.sound, rules.group);
    SetVolume(wanted.sound, channel.startVolume);
    engine->PlaySound(wanted.sound, 1, nullptr);
    // Set on both sides of the start, so the sound has its starting volume whether or not
    // PlaySound changes it.
    SetVolume(wanted.sound, channel.startVolume);
}

void CellSoundMixer::Fade(Channel& channel, const Rules& rules, float* fadeStart, float fadeIn, float fadeOut)
{
    if (*fadeStart == 0.0f)
        return;
    const float t = GameApp::mGameTime - *fadeStart;
    // A fade-in of 0 fails this test at once, which also keeps the division from being by zero.
    // From 0 to 80 over 1.5, the volume at 0.75 is 40.
    if (t < fadeIn)
        SetVolume(channel.current, channel.startVolume +
                                       static_cast<int>(static_cast<float>(channel.targetVolume - channel.startVolume) *
                                                        t / fadeIn));
    else
        SetVolume(channel.current, channel.targetVolume);
    if (t < fadeOut) {
        SetVolume(channel.outgoing, static_cast<int>(static_cast<float>(channel.outgoingVolume) * (1.0f - t / fadeOut)));
    } else {
        // Silenced, not stopped: the sound can run on at volume 0, and Change may still resume it.
        SetVolume(channel.outgoing, 0);
        if (t > fadeOut + rules.linger) {
            Stop(channel.outgoing);
            channel.outgoing = 0;
            channel.outgoingIndex = 0;
        }
    }
    if (t >= fadeIn && t >= fadeOut)
        *fadeStart = 0.0f;
}
