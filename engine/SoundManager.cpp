#include "engine/SoundManager.h"

// No sound device exists yet: nothing plays, so there is nothing to advance, stop or pause.
void SoundManager::Update() {}

void SoundManager::StopAll() {}

void SoundManager::PauseAll() {}

void SoundManager::ResumeAll() {}

int SoundManager::GetGroupVolume(int group) const
{
    return group >= 0 && group < kGroupCount ? mGroupVolumes[group] : 0;
}

// Playing sounds take the new volume once sounds exist; until then the value is only kept.
void SoundManager::SetGroupVolume(int group, int percent)
{
    if (group >= 0 && group < kGroupCount)
        mGroupVolumes[group] = percent;
}
