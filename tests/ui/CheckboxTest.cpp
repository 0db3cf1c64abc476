// The checkbox on the fake display: its hit rectangle, the states, the frame it draws, the message
// it posts and its "click" sound, heard through SDL's disk audio driver.

#include "ui/Checkbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/FileManager.h"
#include "engine/Sprite.h"
#include "engine/UIEvent.h"
#include "support/DirectorySource.h"
#include "support/DisplayFixture.h"
#include "support/MixerClock.h"
#include "support/RecordingScreen.h"
#include "support/SoundCapture.h"
#include "support/TempDir.h"
#include "tools/lib/ImageWriter.h"
#include "tools/lib/SoundWriter.h"

namespace {

constexpr int kFrame = 20; // frame width; the strip is three frames
const WindowPoint kAt{100, 100};
// The frames' colours: disabled grey, off red, on green.
const uint32_t kFrameColour[] = {0x808080, 0x0000F8, 0x00F800};

class CheckboxTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // The engine's start-up opens the sound output, as the program's does; opened before it,
        // the start-up would switch the sound manager off again.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mCapturePath.c_str(), 1);
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(engine->GetAudioDevice(), nullptr);
        mMixer = std::make_unique<MixerClock>(*engine->GetAudioDevice());
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(dir.Path()));
        engine->SetFileSystem(files);
        dir.Write("box.bmp", EncodeBmp24(Strip(3 * kFrame)));
        dir.Write("click.wav", sound_writer::MakeWav(sound_writer::Tone(660.0, 0.25, 12000)));
    }
    static RgbaImage Strip(int width)
    {
        RgbaImage strip(width, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t c = kFrameColour[std::min(x / kFrame, 2)];
                strip.Set(x, y, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            }
        return strip;
    }
    // The checkbox's sound: "click" on the sound data "click".
    ResourceHandle Click() { return engine->LoadSound(engine->LoadSoundRes("click", 0), "click"); }
    DDSurface* Screen() { return engine->GetSprite(engine->mScreenSprite)->GetSurface(); }

    // Lets the output mix the milliseconds more.
    void Listen(uint32_t milliseconds) { ASSERT_TRUE(mMixer->WaitUntil(mMixer->GetTime() + milliseconds)); }

    TempDir dir;
    std::string mCapturePath = dir / "heard.raw";
    std::unique_ptr<MixerClock> mMixer;
    std::vector<std::string> log;
};

TEST_F(CheckboxTest, ClicksOnThePictureOrLabelToggleClickAndPost)
{
    RecordingScreen prompt("prompt", log);
    Checkbox box("box", kAt, "Doors", new UIEvent(prompt, 42));
    box.Show();
    EXPECT_TRUE(engine->IsSoundDone(Click()));
    const struct {
        WindowPoint point;
        int answer;
        int state;
    } clicks[] = {
        {{100 + 26 - kFrame - 1, 110}, 0, 1}, // left of the picture
        {{100 + 26 - kFrame, 107}, 1, 2},     // the picture's corner
        {{300, 120}, 1, 1},                   // on the label
        {{599, 134}, 1, 2},                   // the last column and row
        {{600, 120}, 0, 2},                   // right of the label
        {{300, 135}, 0, 2},                   // the label rectangle's last rows
        {{300, 139}, 0, 2},
        {{300, 106}, 0, 2},                   // above
    };
    for (const auto& c : clicks) {
        EXPECT_EQ(box.OnLButtonDown(c.point), c.answer) << c.point.x << "," << c.point.y;
        EXPECT_EQ(box.GetState(), c.state) << c.point.x << "," << c.point.y;
    }
    Listen(500);
    EngineGlobals::mObjectRegistry->DispatchMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"prompt message 42", "prompt message 42", "prompt message 42"}));
    box.SetState(Checkbox::kState_Disabled);
    EXPECT_EQ(box.OnLButtonDown({300, 120}), 0);
    box.SetState(Checkbox::kState_Off);
    box.Hide();
    EXPECT_EQ(box.OnLButtonDown({300, 120}), 0);
    EXPECT_EQ(box.GetState(), Checkbox::kState_Off);
    EXPECT_FALSE(engine->IsSoundDone(Click())) << "the click plays";
    Listen(500);
    // Heard: the clicks, quick after one another, as one quarter second of "click"; the clicks on
    // the disabled and the hidden box add none. The last tenth may still be in the writer's buffer.
    const SoundCapture heard = SoundCapture::Read(mCapturePath);
    ASSERT_GT(heard.left.size(), std::size_t(SoundCapture::kRate / 2));
    const std::vector<SampleSpan> bursts = Bursts(heard.left, 2000);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].Seconds(), 0.25, 0.03);
    EXPECT_NEAR(CrossingFrequency(heard.left, bursts[0]), 660.0, 10.0);
    const std::vector<int16_t> middle = Slice(heard.left, bursts[0].first + 1000, bursts[0].last - 1000);
    EXPECT_NEAR(ComponentAt(middle, 660.0), 12000.0, 600.0);
    EXPECT_NEAR(Rms(Slice(heard.right, bursts[0].first, bursts[0].last)), Rms(Slice(heard.left, bursts[0].first, bursts[0].last)), 1.0)
        << "in the middle";
}

TEST_F(CheckboxTest, DrawsTheFrameOfItsState)
{
    Checkbox box("box", kAt, "", nullptr);
    box.Show();
    for (int state : {Checkbox::kState_Disabled, Checkbox::kState_Off, Checkbox::kState_On}) {
        box.SetState(state);
        Screen()->FillRect(0, nullptr, 1.0f);
        box.Draw();
        EXPECT_EQ(Screen()->GetPixel(kAt.x, kAt.y), kFrameColour[state]) << state;
        EXPECT_EQ(Screen()->GetPixel(kAt.x + kFrame - 1, kAt.y + 9), kFrameColour[state]) << state;
        EXPECT_EQ(Screen()->GetPixel(kAt.x + kFrame, kAt.y), 0u) << "one frame only";
    }
}

TEST_F(CheckboxTest, AStripWhoseWidthIsNotThreeFramesIsReportedAndCut)
{
    dir.Write("odd.bmp", EncodeBmp24(Strip(3 * kFrame + 1)));
    Checkbox box("odd", kAt, "", nullptr);
    EXPECT_EQ(box.GetFrameWidth(), kFrame);
    ASSERT_FALSE(platform.messageBoxes.boxes.empty());
    EXPECT_EQ(platform.messageBoxes.boxes.back().text, "Checkbox sprite 'odd' width is incorrect");
}

} // namespace
