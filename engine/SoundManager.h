#pragma once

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
};
