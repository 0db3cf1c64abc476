/*
 * Runs sounds, sound data and movies through their handles: each call finds the object in its
 * manager, then forwards to it. Apart from LoadSound, which uses its new handle directly, the
 * calls check the lookup and skip the work or return a default when it yields null. Calls for the
 * whole sound system go to mSoundManager instead and check that pointer too. PlaySound and
 * PlayMovie take over the end message they are given, even when there is nothing to play.
 */
#include "engine/GEngine.h"

#include "engine/Movie.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "engine/UIEvent.h"

// The engine's operations on sounds and sound data by handle; the handle's slot selects the
// resource, its magic is not compared.

namespace {
// The cast is unchecked, so T must be the type that the given manager stores.
template <class T>
T* At(const ResourceManager& manager, ResourceHandle handle)
{
    return static_cast<T*>(manager.Get(handle));
}
} // namespace

void GEngine::StopAllSounds()
{
    // Without a sound manager the engine stays silent, and the calls on all sounds do nothing.
    if (mSoundManager)
        mSoundManager->StopAll();
}

void GEngine::PauseSounds()
{
    if (mSoundManager)
        mSoundManager->PauseAll();
}

void GEngine::ResumeSounds()
{
    if (mSoundManager)
        mSoundManager->ResumeAll();
}

ResourceHandle GEngine::LoadSoundRes(const char* name, int load)
{
    return mSoundData.LoadByName(name, load, [](const char* n) { return new SoundRes(n); });
}

// A Sound is a named player over a SoundRes, so the data must be loaded first. The factory
// captures the data for a newly built sound; for a name the manager already holds the factory's
// data would not apply, hence the SetData call that follows.
ResourceHandle GEngine::LoadSound(ResourceHandle soundRes, const char* name)
{
    SoundRes* data = GetSoundRes(soundRes);
    ResourceHandle handle = mSounds.LoadByName(name, 0, [data](const char* n) { return new Sound(data, n); });
    // A sound that existed already takes the data it is asked for now.
    GetSound(handle)->SetData(data);
    return handle;
}

int GEngine::PlaySound(ResourceHandle sound, int loop, UIEvent* endMessage)
{
    Sound* target = GetSound(sound);
    if (!target) {
        // The caller has given the message away, so it is freed here when no sound can take it.
        // Callers must not delete or reuse it after either result.
        delete endMessage;
        return 0;
    }
    target->Play(loop, endMessage);
    return 1;
}

Sound* GEngine::GetSound(ResourceHandle sound) const { return At<Sound>(mSounds, sound); }

int GEngine::LockSound(ResourceHandle sound)
{
    Sound* target = GetSound(sound);
    return target ? target->Lock() : 0;
}

int GEngine::UnlockSound(ResourceHandle sound)
{
    Sound* target = GetSound(sound);
    return target ? target->Unlock() : 0;
}

void GEngine::StopSound(ResourceHandle sound, int notify)
{
    if (Sound* target = GetSound(sound))
        target->Stop(notify);
}

void GEngine::SetSoundPosition(ResourceHandle sound, const Vector3& position)
{
    if (Sound* target = GetSound(sound))
        target->SetPosition(position.x, position.y, position.z);
}

void GEngine::SetSoundRange(ResourceHandle sound, float nearDistance, float farDistance)
{
    if (Sound* target = GetSound(sound))
        target->SetRange(nearDistance, farDistance);
}

void GEngine::SetSoundVolume(ResourceHandle sound, int percent)
{
    if (Sound* target = GetSound(sound))
        target->SetVolume(percent);
}

int GEngine::GetSoundVolume(ResourceHandle sound) const
{
    Sound* target = GetSound(sound);
    // A result of 0 can mean a silent sound or a missing one.
    return target ? target->GetVolume() : 0;
}

void GEngine::SetSoundPositional(ResourceHandle sound, int on)
{
    if (Sound* target = GetSound(sound))
        target->SetPositional(on);
}

void GEngine::SetSoundEcho(ResourceHandle sound, const SoundEcho& echo)
{
    if (Sound* target = GetSound(sound))
        target->SetEcho(echo);
}

void GEngine::SetSoundGroup(ResourceHandle sound, int group)
{
    if (Sound* target = GetSound(sound))
        target->SetGroup(group);
}

bool GEngine::IsSoundDone(ResourceHandle sound) const
{
    Sound* target = GetSound(sound);
    // A missing sound counts as done, so code that waits for the end of a sound is not held up by
    // a handle that finds nothing.
    return !target || target->IsDone();
}

int GEngine::SetGroupVolume(int group, int percent)
{
    // Valid groups run from 0 to kGroupCount - 1; anything else is refused with 0 before it
    // reaches the manager.
    if (!mSoundManager || group < 0 || group >= SoundManager::kGroupCount)
        return 0;
    mSoundManager->SetGroupVolume(group, percent);
    return 1;
}

void GEngine::SetListener(const Vector3& position, const Vector3& angles)
{
    if (mSoundManager)
        mSoundManager->SetListener(position, angles);
}

void GEngine::UnloadAllSounds() { mSounds.UnloadAll(); }

int GEngine::UnlockSoundRes(ResourceHandle soundRes)
{
    SoundRes* data = GetSoundRes(soundRes);
    return data ? data->Unlock() : 0;
}

SoundRes* GEngine::GetSoundRes(ResourceHandle soundRes) const { return At<SoundRes>(mSoundData, soundRes); }

double GEngine::GetSoundResLength(ResourceHandle soundRes)
{
    SoundRes* data = GetSoundRes(soundRes);
    // A length of 0.0 also stands for missing data.
    return data ? data->GetLength() : 0.0;
}

void GEngine::PrepareSoundRes(ResourceHandle soundRes)
{
    if (SoundRes* data = GetSoundRes(soundRes))
        data->Preload();
}

void GEngine::UnloadAllSoundRes() { mSoundData.UnloadAll(); }

// ---- movies

ResourceHandle GEngine::LoadMovie(const char* name, int load, int silent)
{
    // The silent flag reaches the movie only through this constructor call, so it has no effect on
    // a movie that the manager already holds.
    return mMovies.LoadByName(name, load, [silent](const char* n) { return new Movie(n, silent); });
}

Movie* GEngine::GetMovie(ResourceHandle movie) const { return At<Movie>(mMovies, movie); }

bool GEngine::IsMovieDone(ResourceHandle movie) const
{
    Movie* target = GetMovie(movie);
    // As with sounds, a movie that cannot be found counts as done.
    return !target || target->IsDone();
}

void GEngine::PlayMovie(ResourceHandle movie, ResourceHandle target, WindowPoint point, int loop,
                        UIEvent* endMessage, int stretch, int texture)
{
    Movie* player = GetMovie(movie);
    if (!player) {
        // Ownership of the message came with the call, so it is freed when there is no movie to
        // pass it to.
        delete endMessage;
        return;
    }
    // Target 0 is the screen sprite.
    ResourceHandle handle = texture || target ? target : mScreenSprite;
    // The texture flag decides which manager reads the handle, so it must match the kind of
    // target. With texture 0 and target 0 the handle becomes mScreenSprite; with texture 1 and
    // target 0 it stays 0 and is looked up among the textures. The cast gives both branches a
    // common pointer type.
    Resource* object = texture ? static_cast<Resource*>(GetTexture(handle)) : GetSprite(handle);
    player->Play(object, point, loop, endMessage, stretch, texture);
}

void GEngine::StopMovie(ResourceHandle movie, int post)
{
    if (Movie* player = GetMovie(movie)) {
        player->Stop(post);
        // Rewinding after the stop makes this different from a pause: the movie is left at its
        // beginning.
        player->Seek(0);
    }
}

void GEngine::UnloadMovie(ResourceHandle movie)
{
    Movie* player = GetMovie(movie);
    // A movie that still holds a lock is left loaded, and the caller is not told.
    if (player && player->GetLockCount() < 1)
        player->Unload();
}

void GEngine::UpdateMovie(ResourceHandle movie)
{
    if (Movie* player = GetMovie(movie))
        player->Update();
}

void GEngine::PauseMovies()
{
    // Walks the manager's slots by index rather than by handle; a slot may yield null, so each one
    // is checked.
    for (int i = 0; i < mMovies.GetCount(); ++i)
        if (auto* movie = static_cast<Movie*>(mMovies.GetAt(i)))
            movie->Pause();
}

void GEngine::ResumeMovies()
{
    for (int i = 0; i < mMovies.GetCount(); ++i)
        if (auto* movie = static_cast<Movie*>(mMovies.GetAt(i)))
            movie->Resume();
}
