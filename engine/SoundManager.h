#pragma once

#include <cstdint>

// The pool of streaming sound buffers with the list of playing sounds, owned by GEngine.
class SoundManager {
public:
    static constexpr int kMaxBuffers = 128;

    SoundManager() = default;
    ~SoundManager() = default;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Once per frame after the frame is presented: advances every playing sound to the current
    // multimedia-timer time.
    void Update();
    void StopAll();
    void PauseAll();
    void ResumeAll();

    // Groups 0 (sound), 1 (music) and 2 (dialog), in percent, 100 at first. Another group reads
    // as 0 and is not stored.
    int GetGroupVolume(int group) const;
    void SetGroupVolume(int group, int percent);

    static constexpr int kGroupCount = 3;

private:
    int32_t mGroupVolumes[kGroupCount] = {100, 100, 100};
};
