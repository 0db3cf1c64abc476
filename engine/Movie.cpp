#include "engine/Movie.h"

#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "engine/Stream.h"
#include "engine/UIEvent.h"

namespace {
// Keeps a Play from running inside another (through the update it calls).
int gPlayDepth = 0;

SoundManager* GetSoundManager()
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine ? engine->mSoundManager : nullptr;
}
} // namespace

Movie::Movie(const char* name, int silent) : Resource(name), mFlags(silent ? kFlag_Silent : 0) {}

Movie::~Movie()
{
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
    if (!(mFlags & kFlag_Silent))
        mSound = mDecoder.DecodeAudio(path);
    if (!mSound.empty()) {
        mSoundStream = new MemoryStream;
        mSoundStream->SetBuffer(reinterpret_cast<uint8_t*>(mSound.data()), GetSoundBytes(), false, kStreamMode_Read);
    }
    mShown = -1;
}

void Movie::Unload()
{
    if (!IsLoaded())
        return;
    Halt();
    mDecoder.Close();
    delete mSoundStream;
    mSoundStream = nullptr;
    mSound.clear();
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
    int64_t number = mDecoder.GetPosition();
    if (!mDecoder.DecodeNext())
        return false;
    mShown = number;
    return true;
}

void Movie::Play(Resource* target, WindowPoint point, int loop, UIEvent* endMessage, int stretch, int texture)
{
    EnsureLoaded();
    if (gPlayDepth != 0) {
        delete endMessage;
        return;
    }
    gPlayDepth = 1;
    Stop(0);
    EnsureLoaded();
    mDecoder.Seek(0);
    Lock();
    mFlags = (mFlags & kFlag_Silent) | kFlag_Playing | (stretch ? kFlag_Stretch : 0) | (loop ? kFlag_Loop : 0) |
             (texture ? kFlag_Texture : 0);
    // GAP(texture): drop the target texture's mip levels once textures exist.
    mPoint = point;
    mTarget = target;
    delete mEndMessage;
    mEndMessage = endMessage;
    Run();
    Update();
    --gPlayDepth;
}

void Movie::Update()
{
    if (!(mFlags & (kFlag_Playing | kFlag_Paused)))
        return;
    EnsureLoaded();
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
    Stop(1);
    Play(target, point, 1, message, stretch, texture);
}

void Movie::CopyToTarget()
{
    // GAP(display): blit the frame onto the target sprite's surface (or the texture's level 0),
    // stretched or at the point, once sprites and textures have surfaces; until then the frame
    // stays in GetFramePixels().
}

void Movie::Stop(int post)
{
    if (!IsLoaded())
        return;
    Touch();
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
    bool running = mRunning;
    Halt();
    mDecoder.Seek(frame);
    // While paused the frame sought is shown at once; resuming continues after it.
    if (mFlags & kFlag_Paused)
        Decode();
    if (running)
        Run();
}
