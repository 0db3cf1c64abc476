#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/SoundManager.h"
#include "game/OfficeGameFixture.h"
#include "platform/AudioDevice.h"
#include "support/MixerClock.h"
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
        ASSERT_NE(app->GetAudioDevice(), nullptr);
        app->SetListener(mListener, Vector3{});
    }
    // Ticks of 20 ms in step with the time the mixer plays in: each tick waits until the output
    // has mixed up to it, however slowly a busy machine lets the disk driver run. The time played
    // counts from the first call, so the map's loading does not take from it.
    void Play(int milliseconds)
    {
        if (!mMixer) {
            // The HUD would put the listener at the player's eye every frame.
            if (app->mClient)
                app->mClient->HideHud();
            app->SetListener(mListener, Vector3{});
            mMixer = std::make_unique<MixerClock>(*app->GetAudioDevice());
        }
        for (int t = 0; t < milliseconds; t += 20) {
            TickAfter(20);
            app->mSoundManager->Update();
            EngineGlobals::mObjectRegistry->DispatchMessages();
            mPlayed += 20;
            ASSERT_TRUE(mMixer->WaitUntil(static_cast<uint32_t>(mPlayed))) << "the output stalled";
        }
    }

    // The capture's sample heard at the time played.
    std::size_t SampleAt(int played) const
    {
        const uint64_t start = mMixer ? mMixer->GetStartFrame() : 0;
        return static_cast<std::size_t>(start + uint64_t(played) * AudioDevice::kRate / 1000);
    }

    Vector3 mListener;
    TempDir mDir;
    std::string mCapturePath = mDir / "heard.raw";
    std::unique_ptr<MixerClock> mMixer;
    int mPlayed = 0;
};
