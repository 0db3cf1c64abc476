#pragma once

#include <cstdint>

#include "engine/Resource.h"

class GameEntity;
struct SoundEntry;

// Cross-fades the music and the ambient loop of the cell the player is in: the cell's stealth or
// dynamic music by the player's mode, and its ambient sound, each fading in over its sound
// table entry's fade-in time (or the default) while the sound before fades out. Going back to
// the stealth music while it still plays resumes it instead of starting it again.
class CellSoundMixer {
public:
    static constexpr float kMusicFadeIn = 0.0f;
    static constexpr float kMusicFadeOut = 3.0f;
    static constexpr float kAmbientFadeIn = 1.5f;
    static constexpr float kAmbientFadeOut = 3.0f;
    // How long after its fade-out an outgoing sound is stopped and forgotten.
    static constexpr float kMusicLinger = 5.0f;
    static constexpr float kAmbientLinger = 1.5f;
    static constexpr int kMusicGroup = 1;
    static constexpr int kAmbientGroup = 0;

    // One channel: the sound fading in or playing and the one fading out, with their sound
    // table indices and volumes in percent.
    struct Channel {
        ResourceHandle current = 0;
        int32_t currentIndex = 0;
        int32_t startVolume = 0;
        int32_t targetVolume = 0;
        ResourceHandle outgoing = 0;
        int32_t outgoingIndex = 0;
        int32_t outgoingVolume = 0;
    };

    // Takes over the music the mission's launch started, when there is one.
    CellSoundMixer();
    // Stops every sound of both channels.
    virtual ~CellSoundMixer();
    CellSoundMixer(const CellSoundMixer&) = delete;
    CellSoundMixer& operator=(const CellSoundMixer&) = delete;

    // Every frame in which the player view is the main view and the eye lies in a cell (null:
    // no cell, both channels fade to silence).
    virtual void Update(GameEntity* cell, int dynamic);

    const Channel& GetMusic() const { return mMusic; }
    const Channel& GetAmbient() const { return mAmbient; }
    float GetMusicFadeStart() const { return mMusicFadeStart; }
    float GetAmbientFadeStart() const { return mAmbientFadeStart; }

private:
    // What a channel is asked to play this frame.
    struct Wanted {
        ResourceHandle sound = 0;
        int32_t index = 0;
        int32_t volume = 0;
        float fadeIn = 0.0f;
        float fadeOut = 0.0f;
    };
    // The rules a channel fades by.
    struct Rules {
        int group;
        float linger;
        bool musicResume; // resuming needs the stealth mode
    };

    Wanted Want(const Channel& channel, int index, float fadeIn, float fadeOut) const;
    void Change(Channel& channel, const Wanted& wanted, const Rules& rules, int dynamic, float* fadeStart,
                float* fadeIn, float* fadeOut);
    void Fade(Channel& channel, const Rules& rules, float* fadeStart, float fadeIn, float fadeOut);

    Channel mMusic;
    Channel mAmbient;
    float mMusicFadeStart = 0.0f;
    float mAmbientFadeStart = 0.0f;
    float mMusicFadeIn = 0.0f;
    float mMusicFadeOut = 0.0f;
    float mAmbientFadeIn = 0.0f;
    float mAmbientFadeOut = 0.0f;
};
