#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "platform/MovieDecoder.h"
#include "platform/WindowMessages.h"

class BitmapSurface;
class Stream;
class StreamingSoundBuffer;
class UIEvent;

// An AVI movie played one frame per engine frame onto a 2D target (a sprite, by default the
// screen sprite, or level 0 of a texture), with its sound track through the sound manager unless
// it was made silent. Positions are frame numbers. The sound track is decoded as it plays, so a
// long movie holds no more in memory than a short one.
class Movie : public Resource {
public:
    static constexpr const char* kTypeName = "movie";
    static constexpr int kPathSize = 300;
    static constexpr uint32_t kFlag_Playing = 1;
    static constexpr uint32_t kFlag_Paused = 2;
    static constexpr uint32_t kFlag_Silent = 4;
    static constexpr uint32_t kFlag_Loop = 8;
    static constexpr uint32_t kFlag_Texture = 32;
    static constexpr uint32_t kFlag_Stretch = 64;

    Movie(const char* name, int silent);
    ~Movie() override;

    // Finds the file (with the engine's missing-file fallback, "default.avi") and opens it; a
    // file that cannot be found or read is the fatal "Error opening %s".
    void Load() override;
    void Unload() override;
    const char* TypeName() const override { return kTypeName; }

    // Plays from frame 0 onto the target (a Sprite, or a Texture with `texture` set; null: no
    // target) at the point, or stretched over it; the end message (owned from here on, may be
    // null) is posted at the end of each run.
    void Play(Resource* target, WindowPoint point, int loop, UIEvent* endMessage, int stretch, int texture);
    // Stops; with post the end message is posted, otherwise deleted.
    void Stop(int post);
    void Seek(int64_t frame);
    void Pause();
    void Resume();
    // The per-frame step: the next frame while playing, the target refreshed while paused.
    void Update();
    bool IsDone() const { return !(mFlags & (kFlag_Playing | kFlag_Paused)); }

    uint32_t GetFlags() const { return mFlags; }
    Resource* GetTarget() const { return mTarget; }
    WindowPoint GetPoint() const { return mPoint; }
    // The number of the frame shown last (-1 before the first).
    int64_t GetFrameNumber() const { return mShown; }
    // The frame shown last as RGB565 pixels, rows top down.
    const uint16_t* GetFramePixels() const { return mDecoder.GetPixels(); }
    int GetFrameWidth() const { return mDecoder.GetWidth(); }
    int GetFrameHeight() const { return mDecoder.GetHeight(); }
    // Whether the sound track plays now, and the buffer it plays through (null when it does not).
    bool IsSoundPlaying() const { return mSoundBuffer != nullptr; }
    StreamingSoundBuffer* GetSoundBuffer() const { return mSoundBuffer; }
    // The sound track's length in PCM bytes as the file states it; 0 without one or when silent.
    uint32_t GetSoundBytes() const { return mSoundBytes; }

private:
    void EnsureLoaded();
    // The stream state: running pulls frames and plays the sound track from the frame's time.
    void Run();
    void Halt();
    void EndOfRun();
    void CopyToTarget();
    void CopyToTexture();
    bool Decode();

    MovieDecoder mDecoder;
    // The decoded frame in the display's format, made when a sprite is first drawn on.
    BitmapSurface* mFrameSurface = nullptr;
    MovieSoundDecoder mSoundTrack;
    // The PCM stream over the sound track that the streaming buffer reads.
    Stream* mSoundStream = nullptr;
    uint32_t mSoundBytes = 0;
    StreamingSoundBuffer* mSoundBuffer = nullptr;
    WindowPoint mPoint{0, 0};
    Resource* mTarget = nullptr;
    UIEvent* mEndMessage = nullptr;
    uint32_t mFlags = 0;
    bool mRunning = false;
    int64_t mShown = -1;
};
