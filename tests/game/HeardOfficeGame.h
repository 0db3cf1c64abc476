#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/SoundManager.h"
#include "game/OfficeGameFixture.h"
#include "support/TempDir.h"

// The running office game heard through SDL's disk audio driver (SDL_DISKAUDIOFILE), with the
// listener standing where the derived test puts it.
class HeardOfficeGame : public OfficeGameFixture {
protected:
    explicit HeardOfficeGame(const Vector3& listener) : mListener(listener) {}

    void BeforeStart() override
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mCapturePath.c_str(), 1);
        app->InitSound();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(app->mSoundManager, nullptr);
        app->SetListener(mListener, Vector3{});
        mStart = std::chrono::steady_clock::now();
    }
    // Ticks of 20 ms in step with the real time the mixer plays in.
    void Play(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 20) {
            TickAfter(20);
            app->mSoundManager->Update();
            EngineGlobals::mObjectRegistry->DispatchMessages();
            mPlayed += 20;
            std::this_thread::sleep_until(mStart + std::chrono::milliseconds(mPlayed));
        }
    }

    Vector3 mListener;
    TempDir mDir;
    std::string mCapturePath = mDir / "heard.raw";
    std::chrono::steady_clock::time_point mStart;
    int mPlayed = 0;
};
