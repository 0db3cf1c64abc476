/*
 * Plays an AVI as a small state machine: Play rewinds the decoder and takes a resource lock,
 * Update decodes one frame per call and copies it to the target, and Stop gives the lock back. Run
 * and Halt switch frame decoding and sound together; Run derives the sound offset from the
 * decoder's position, so picture and sound start from the same time after a play, resume or seek.
 * The streaming buffer pulls sound from the track and must be released before the stream is sought
 * or deleted. When frames run out, EndOfRun stops the movie or plays it again.
 */
#include "engine/Movie.h"

#include <algorithm>
#include <cstdio>

#include "engine/BitmapSurface.h"
#include "engine/ByteOrder.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "engine/Sprite.h"
#include "engine/Stream.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "engine/UIEvent.h"

namespace {
// Keeps a Play from running inside another (through the update it calls).
int gPlayDepth = 0;

SoundManager* GetSoundManager()
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine ? engine->mSoundManager : nullptr;
}

// The sound track as the PCM byte stream a streaming buffer plays: read by the buffer's worker
// under the buffer's lock, sought by the movie while no buffer plays it.
class MovieSoundStream : public Stream {
public:
    static constexpr uint32_t kPiece = 1024;

    MovieSoundStream(MovieSoundDecoder& track, uint32_t bytes) : mTrack(track), mBytes(bytes)
    {
        SetMode(kStreamMode_Read);
    }
    uint32_t Tell() override { return mPosition; }
    bool Seek(uint32_t position) override
    {
        // Clamps to the track and rounds down to a whole 16-bit sample, since the decoder seeks in
        // samples: byte 4411 becomes 4410, sample 2205.
        mPosition = std::min(position, mBytes) & ~1u;
        mTrack.Seek(mPosition / 2);
        return true;
    }
    uint32_t Read(void* buffer, uint32_t n) override
    {
        auto* out = static_cast<uint8_t*>(buffer);
        int16_t samples[kPiece];
        uint32_t done = 0;
        // Works in whole samples, so a request for 5 bytes writes at most 4; a short read from the
        // decoder ends the loop, and the byte count returned tells the caller.
        while (n - done >= 2) {
            uint32_t want = std::min(kPiece, (n - done) / 2);
            uint32_t got = mTrack.Read(samples, want);
            for (uint32_t i = 0; i < got; ++i)
                PutU16(out + done + 2 * i, static_cast<uint16_t>(samples[i]));
            done += 2 * got;
            if (got < want)
                break;
        }
        mPosition += done;
        return done;
    }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    uint32_t Size() override { return mBytes; }

private:
    MovieSoundDecoder& mTrack;
    uint32_t mBytes;
    uint32_t mPosition = 0;
};

// A decoded pixel (5-6-5) in another 16-bit format, opaque.
uint16_t Repack(uint16_t pixel, const ColourFormat& format)
{
    // The low bits are left zero, so white, 0xFFFF, is packed as 248, 252, 248.
    uint32_t r = (pixel >> 11) << 3;
    uint32_t g = ((pixel >> 5) & 0x3F) << 2;
    uint32_t b = (pixel & 0x1F) << 3;
    return format.Pack(r, g, b, 255);
}
} // namespace

Movie::Movie(const char* name, int silent) : Resource(name), mFlags(silent ? kFlag_Silent : 0) {}

Movie::~Movie()
{
    // A movie destroyed while playing still has the lock Play took, so the count is cleared before
    // the unload.
    mLockCount = 0;
    Movie::Unload();
}

void Movie::Load()
{
    if (IsLoaded())
        return;
    Resource::Load();
    FileManagerList* files = EngineGlobals::mFileManagers;
    GEngine* engine = EngineGlobals::mApplication;
    char path[kPathSize] = {};
    bool found = files && files->Exists(mName, path, kPathSize);
    if (!found && files && engine && (engine->mDebugFlags & GEngine::kDebugFlag_MissingFileFallback)) {
        engine->ReportNotFound(kTypeName, mName);
        char fallback[kPathSize];
        std::snprintf(fallback, sizeof fallback, "default%s", ".avi");
        found = files->Exists(fallback, path, kPathSize);
    }
    if (!found || !path[0])
        FatalErrorf("Error opening %s", mName);
    if (!mDecoder.Open(path))
        FatalErrorf("Error opening %s", path);
    // A missing sound track is not fatal: the size stays 0, no stream is made, and Run then moves
    // the picture on alone.
    if (!(mFlags & kFlag_Silent) && mSoundTrack.Open(path))
        mSoundBytes = mSoundTrack.GetSampleCount() * 2;
    if (mSoundBytes)
        mSoundStream = new MovieSoundStream(mSoundTrack, mSoundBytes);
    else
        mSoundTrack.Close();
    mShown = -1;
}

void Movie::Unload()
{
    if (!IsLoaded())
        return;
    // Halt comes first because the buffer's worker may still be reading the stream deleted below;
    // the stream in turn refers to the sound track, which is closed after it.
    Halt();
    mDecoder.Close();
    delete mFrameSurface;
    mFrameSurface = nullptr;
    delete mSoundStream;
    mSoundStream = nullptr;
    mSoundTrack.Close();
    mSoundBytes = 0;
    mTarget = nullptr;
    mFlags &= ~(kFlag_Playing | kFlag_Paused);
    delete mEndMessage;
    mEndMessage = nullptr;
    Resource::Unload();
}

void Movie::EnsureLoaded()
{
    if (!IsLoaded())
        Load();
    Touch();
}

void Movie::Run()
{
    mRunning = true;
    SoundManager* manager = GetSoundManager();
    if (!mSoundStream || mSoundBuffer || !manager || !manager->IsEnabled())
        return;
    // The position is the next frame to decode: 50 at 25 frames a second gives 2 seconds of sound
    // to skip. A rate of 0 starts the sound at its beginning.
    double seconds = mDecoder.GetFrameRate() > 0.0 ? mDecoder.GetPosition() / mDecoder.GetFrameRate() : 0.0;
    uint32_t offset = static_cast<uint32_t>(seconds * kSoundBytesPerSecond) & ~1u;
    if (offset >= GetSoundBytes())
        return;
    mSoundBuffer = manager->GetStreamBuffer();
    if (!mSoundBuffer)
        return;
    mSoundStream->Seek(offset);
    mSoundBuffer->SetVolume(0);
    mSoundBuffer->SetPan(0);
    mSoundBuffer->Play(mSoundStream, offset, 0, GetSoundBytes(), 0);
}

void Movie::Halt()
{
    mRunning = false;
    if (!mSoundBuffer)
        return;
    if (SoundManager* manager = GetSoundManager())
        manager->ReleaseStreamBuffer(mSoundBuffer);
    mSoundBuffer = nullptr;
}

bool Movie::Decode()
{
    // Read before decoding, when the position still names the frame about to be decoded; a failed
    // decode leaves mShown at the last good frame.
    int64_t number = mDecoder.GetPosition();
    if (!mDecoder.DecodeNext())
        return false;
    mShown = number;
    return true;
}

void Movie::Play(Resource* target, WindowPoint point, int loop, UIEvent* endMessage, int stretch, int texture)
{
    EnsureLoaded();
    // The depth is shared by all movies. A looping movie whose first frame fails comes back here
    // through Update and EndOfRun; refusing the nested call ends the recursion, and the message is
    // deleted because Play has taken ownership of it.
    if (gPlayDepth != 0) {
        delete endMessage;
        return;
    }
    gPlayDepth = 1;
    Stop(0);
    EnsureLoaded();
    mDecoder.Seek(0);
    Lock();
    // Only the silent choice, made at construction, outlives a run.
    mFlags = (mFlags & kFlag_Silent) | kFlag_Playing | (stretch ? kFlag_Stretch : 0) | (loop ? kFlag_Loop : 0) |
             (texture ? kFlag_Texture : 0);
    // Frames are written to level 0 alone, so smaller levels would go on showing the old picture.
    if (texture && target)
        static_cast<Texture*>(target)->DropMipLevels();
    mPoint = point;
    mTarget = target;
    delete mEndMessage;
    mEndMessage = endMessage;
    // Run must precede Update, which decodes only while mRunning is set; the first frame is thus
    // drawn before Play returns.
    Run();
    Update();
    --gPlayDepth;
}

void Movie::Update()
{
    if (!(mFlags & (kFlag_Playing | kFlag_Paused)))
        return;
    EnsureLoaded();
    // Paused movies skip the decode and only copy the last frame again.
    if ((mFlags & kFlag_Playing) && mRunning && !Decode()) {
        EndOfRun();
        return;
    }
    CopyToTarget();
}

void Movie::EndOfRun()
{
    if (!(mFlags & kFlag_Loop)) {
        Stop(1);
        return;
    }
    // Each run posts a copy: the registry deletes what it delivers, the original goes on.
    UIEvent* message = mEndMessage;
    mEndMessage = message ? UIEvent::Clone(message) : nullptr;
    Resource* target = mTarget;
    WindowPoint point = mPoint;
    int stretch = (mFlags & kFlag_Stretch) ? 1 : 0;
    int texture = (mFlags & kFlag_Texture) ? 1 : 0;
    // Posts the copy and gives back the lock, so that Play starts from a stopped movie and takes
    // over the original message.
    Stop(1);
    Play(target, point, 1, message, stretch, texture);
}

void Movie::CopyToTarget()
{
    if (!mTarget || mShown < 0)
        return;
    // The flag alone decides the cast, so it must match the target's real type.
    if (mFlags & kFlag_Texture) {
        CopyToTexture();
        return;
    }
    BitmapSurface* destination = static_cast<Sprite*>(mTarget)->GetSurface();
    if (!destination)
        return;
    int width = mDecoder.GetWidth();
    int height = mDecoder.GetHeight();
    if (!mFrameSurface) {
        mFrameSurface = new BitmapSurface;
        mFrameSurface->Create(width, height);
    }
    auto* pixels = static_cast<uint8_t*>(mFrameSurface->Lock());
    if (!pixels)
        return;
    const ColourFormat format = ColourFormat::Display();
    const uint16_t* frame = mDecoder.GetPixels();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * mFrameSurface->GetPitch());
        for (int x = 0; x < width; ++x)
            row[x] = Repack(frame[static_cast<std::size_t>(y) * width + x], format);
    }
    mFrameSurface->Unlock();
    if (mFlags & kFlag_Stretch) {
        WindowRect source{0, 0, width, height};
        WindowRect whole{0, 0, destination->GetWidth(), destination->GetHeight()};
        destination->StretchBlit(mFrameSurface, &whole, &source);
    } else {
        destination->Blit(mFrameSurface, &mPoint, nullptr);
    }
}

void Movie::CopyToTexture()
{
    TextureSurfaceBase* level = static_cast<Texture*>(mTarget)->GetLevel(0);
    auto* texels = level ? static_cast<uint16_t*>(level->Lock()) : nullptr;
    if (!texels)
        return;
    const ColourFormat format = level->IsAlpha() ? ColourFormat::AlphaTexture() : ColourFormat::Display();
    const int frameWidth = mDecoder.GetWidth();
    const int frameHeight = mDecoder.GetHeight();
    const int width = level->GetWidth();
    const int height = level->GetHeight();
    const uint16_t* frame = mDecoder.GetPixels();
    const bool stretch = (mFlags & kFlag_Stretch) != 0;
    // Stretched: every texel takes its nearest frame pixel; else the frame goes to the point,
    // clipped to the level.
    int left = stretch ? 0 : std::max(0, mPoint.x);
    int top = stretch ? 0 : std::max(0, mPoint.y);
    int right = stretch ? width : std::min(width, mPoint.x + frameWidth);
    int bottom = stretch ? height : std::min(height, mPoint.y + frameHeight);
    // Stretching a 320-wide frame over 256 texels, x = 128 reads frame column 160. Unstretched at
    // point x = -10, left is 0 and texel column 0 reads frame column 10. A frame wholly outside
    // the level leaves an empty range.
    for (int y = top; y < bottom; ++y) {
        int fy = stretch ? y * frameHeight / height : y - mPoint.y;
        for (int x = left; x < right; ++x) {
            int fx = stretch ? x * frameWidth / width : x - mPoint.x;
            texels[static_cast<std::size_t>(y) * width + x] =
                Repack(frame[static_cast<std::size_t>(fy) * frameWidth + fx], format);
        }
    }
    level->Unlock();
}

void Movie::Stop(int post)
{
    if (!IsLoaded())
        return;
    Touch();
    // Deleting the message first means the block after Halt has nothing to post.
    if (!post) {
        delete mEndMessage;
        mEndMessage = nullptr;
    }
    Halt();
    if (mEndMessage) {
        if (EngineGlobals::mObjectRegistry)
            EngineGlobals::mObjectRegistry->PostMessage(mEndMessage);
        else
            delete mEndMessage;
        mEndMessage = nullptr;
    }
    // The lock is given back only if a run holds it, so stopping twice unlocks once.
    if (mFlags & (kFlag_Playing | kFlag_Paused)) {
        Unlock();
        mFlags &= ~(kFlag_Playing | kFlag_Paused);
    }
}

void Movie::Pause()
{
    if (!(mFlags & kFlag_Playing))
        return;
    EnsureLoaded();
    mFlags = (mFlags & ~kFlag_Playing) | kFlag_Paused;
    // The frame shown stays in the frame buffer; the next one follows on resume.
    Halt();
}

void Movie::Resume()
{
    if (!(mFlags & kFlag_Paused))
        return;
    EnsureLoaded();
    mFlags = (mFlags & ~kFlag_Paused) | kFlag_Playing;
    Run();
}

void Movie::Seek(int64_t frame)
{
    EnsureLoaded();
    // Halt clears mRunning, so it is saved; releasing the buffer also lets Run seek the sound
    // stream afresh to the new frame's time.
    bool running = mRunning;
    Halt();
    mDecoder.Seek(frame);
    // While paused the frame sought is shown at once; resuming continues after it.
    if (mFlags & kFlag_Paused)
        Decode();
    if (running)
        Run();
}
