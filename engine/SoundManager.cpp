#include "engine/SoundManager.h"

// No sound device exists yet: nothing plays, so there is nothing to advance, stop or pause.
void SoundManager::Update() {}

void SoundManager::StopAll() {}

void SoundManager::PauseAll() {}

void SoundManager::ResumeAll() {}
