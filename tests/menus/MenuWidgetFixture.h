#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sprite.h"
#include "engine/UIObject.h"
#include "menus/MenuMessage.h"
#include "support/DirectorySource.h"
#include "support/DisplayFixture.h"
#include "support/MixerClock.h"
#include "support/TempDir.h"
#include "tools/lib/MenuArtWriter.h"

// The menus' widgets on the fake display, their files in a directory of the test's own, the sound
// output on SDL's disk driver so what they play can be heard.
class MenuWidgetFixture : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        platform.clock.now = 10000;
        // The engine's start-up opens the sound output, as the program's does.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mCapturePath.c_str(), 1);
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(engine->GetAudioDevice(), nullptr);
        mMixer = std::make_unique<MixerClock>(*engine->GetAudioDevice());
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(dir.Path()));
        engine->SetFileSystem(files);
    }

    // A strip drawn by the menus' art writer.
    void WriteStrip(const char* name, int frameWidth, int height, int frames, uint32_t colour)
    {
        dir.Write(std::string(name) + ".bmp", EncodeBmp24(menu_art::DrawStrip(frameWidth, height, frames, colour)));
    }

    // The screen's pixel value of a 0xRRGGBB colour: the display's 16-bit channels, read back as
    // a Windows colour value.
    static uint32_t OnScreen(uint32_t rgb)
    {
        const uint32_t r = (rgb >> 16) & 0xF8, g = (rgb >> 8) & 0xFC, b = rgb & 0xF8;
        return r | g << 8 | b << 16;
    }
    DDSurface* Screen() { return engine->GetSprite(engine->mScreenSprite)->GetSurface(); }
    void ClearScreen() { Screen()->FillRect(0, nullptr, 1.0f); }

    void Listen(uint32_t milliseconds) { ASSERT_TRUE(mMixer->WaitUntil(mMixer->GetTime() + milliseconds)); }

    TempDir dir;
    std::string mCapturePath = dir / "heard.raw";
    std::unique_ptr<MixerClock> mMixer;
};

// A receiver of posted menu messages that writes down what arrived.
class MessageLog : public UIObject {
public:
    struct Arrival {
        int code;
        const MenuMessage* message;
        int size;
    };
    int HandleMessage(int code, void* data, int size) override
    {
        arrivals.push_back({code, static_cast<const MenuMessage*>(data), size});
        return 0;
    }
    // "code:type:action" of each arrival.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const Arrival& a : arrivals)
            lines.push_back(std::to_string(a.code) + ":" + std::to_string(a.message->mType) + ":" +
                            a.message->mAction.Text());
        return lines;
    }
    std::vector<Arrival> arrivals;
};
