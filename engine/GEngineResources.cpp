#include "engine/GEngine.h"

#include <iterator>

#include "engine/FatalError.h"
#include "engine/SoundManager.h"
#include "engine/UIEvent.h"

// The engine's operations on resources by handle. Until the resource kinds exist, nothing can be
// found or created: loads answer the handle 0 (no resource) and the rest does nothing.

int GEngine::SetGroupVolume(int group, int percent)
{
    if (!mSoundManager || group < 0 || group >= SoundManager::kGroupCount)
        return 0;
    mSoundManager->SetGroupVolume(group, percent);
    return 1;
}

void GEngine::StopAllSounds()
{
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

void GEngine::PauseMovies() {}

void GEngine::ResumeMovies() {}

ResourceHandle GEngine::LoadSoundRes(const char*, int) { return 0; }

ResourceHandle GEngine::LoadSound(ResourceHandle, const char*) { return 0; }

int GEngine::PlaySound(ResourceHandle, int, UIEvent* endMessage)
{
    // The end message is owned from here on; without a sound it is never posted.
    delete endMessage;
    return 0;
}

ResourceHandle GEngine::LoadSprite(const char*, int) { return 0; }

ResourceHandle GEngine::CreateSprite(const char*, int, int) { return 0; }

int GEngine::LockSprite(ResourceHandle) { return 0; }

int GEngine::UnlockSprite(ResourceHandle) { return 0; }

void GEngine::BlitSprite(ResourceHandle, ResourceHandle, const WindowPoint*, const WindowRect*) {}

int GEngine::FillSprite(ResourceHandle, uint32_t, const WindowRect*, int) { return 0; }

int GEngine::DrawSpriteText(ResourceHandle, const char*, WindowPoint, uint32_t, uint32_t) { return 0; }

void GEngine::TrimResourceCache(ResourceManager& manager, uint32_t limit) { manager.TrimToLimit(limit); }

void GEngine::DumpResources(const char* fileName)
{
    const ResourceManager* const managers[] = {&mSounds, &mSoundData, &mScenes,   &mSprites,   &mTextures,
                                               &mMovies, &mSkinDefs,  &mSkins,    &mSkeletons, &mAnims};
    if (!ResourceManager::DumpToFile(fileName, managers, static_cast<int>(std::size(managers))))
        MessageBoxf("Cannot open %s", fileName);
}

void GEngine::ReportNotFound(const char* kindName, const char* resourceName)
{
    mResourceMissing = 1;
    LogResourceNotFound(kindName, resourceName);
}
