#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "platform/AudioDevice.h"
#include "platform/FakeClock.h"
#include "support/EngineStub.h"
#include "support/MemorySource.h"

// An engine with a sound manager on a mixer without output (the test mixes by hand), sound files
// served from memory, an object registry for end messages and a clock the test sets.
class SoundFixture {
public:
    SoundFixture()
    {
        mPreviousClock = SetClock(&mClock);
        EngineGlobals::mObjectRegistry = &mRegistry;
        mEngine = new EngineStub;
        EngineGlobals::mApplication = mEngine;
        mEngine->mSoundManager = new SoundManager;
        mEngine->mSoundManager->SetDevice(&mDevice);
        auto* files = new FileManagerList;
        mFiles = new MemorySource;
        files->Add(mFiles);
        mEngine->SetFileSystem(files);
    }
    ~SoundFixture()
    {
        delete mEngine;
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mObjectRegistry = nullptr;
        SetClock(mPreviousClock);
    }
    SoundFixture(const SoundFixture&) = delete;
    SoundFixture& operator=(const SoundFixture&) = delete;

    SoundManager& Manager() { return *mEngine->mSoundManager; }
    // Advances the clock and runs the frame's sound update and message delivery.
    void Frame(uint32_t milliseconds)
    {
        mClock.Advance(milliseconds);
        Manager().Update();
        mRegistry.DispatchMessages();
    }
    int Messages(int code) const
    {
        int count = 0;
        for (const std::string& call : mEngine->mCalls)
            count += call == "Message " + std::to_string(code);
        return count;
    }

    FakeClock mClock;
    Clock* mPreviousClock = nullptr;
    AudioDevice mDevice;
    ObjectRegistry mRegistry;
    EngineStub* mEngine = nullptr;
    MemorySource* mFiles = nullptr;
};
