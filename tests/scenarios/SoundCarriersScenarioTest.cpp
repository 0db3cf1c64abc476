// The sound carriers heard: the real game on the demo's "office" with SDL's disk audio driver
// (SDL_DISKAUDIOFILE), in process with its console lines run between ticks, and the real program.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "game/HeardOfficeGame.h"
#include "platform/AudioDevice.h"
#include "support/DemoMapPeople.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"
#include "support/TempDir.h"

namespace {

// Where the HUD's view will put the listener: in the back office, by the hum.
class HeardHum : public HeardOfficeGame {
protected:
    HeardHum() : HeardOfficeGame(Vector3{584.0f, 64.0f, 340.0f}) {}
    // The view stands where the tests put it, not at the map's officer's eyes.
    void AfterStart() override { RemoveDemoMapOfficer(); }

    // The lines the console command "sound" prints that name the resource.
    std::vector<std::string> Listed(const std::string& resource)
    {
        const int before = app->mConsole->GetLineCount();
        Run("sound");
        std::vector<std::string> lines;
        for (int i = before; i < app->mConsole->GetLineCount(); ++i) {
            std::string line = app->mConsole->GetLine(i);
            if (line.find("resource=" + resource + ",") != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

};

TEST_F(HeardHum, TheHumStopsAndBothDialogLinesAreHeardOneAfterTheOther)
{
    // The lobby's people would be heard greeting among the lines: the AI stops thinking.
    Run("ent AI stop");
    Play(600);
    const std::vector<std::string> hum = Listed("snd_hum_quiet");
    ASSERT_EQ(hum.size(), 1u);
    EXPECT_NE(hum[0].find("dist="), std::string::npos) << hum[0];
    EXPECT_NE(hum[0].find("state=audible"), std::string::npos) << hum[0];

    Run("ent office_hum Stop");
    Play(400);
    EXPECT_TRUE(Listed("snd_hum_quiet").empty());

    Run("dialog DISPATCHER BRIEF START");
    Play(20);
    const std::vector<std::string> first = Listed("A1005");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].find("audible=audible"), std::string::npos) << first[0];
    EXPECT_TRUE(Listed("A1006").empty());
    // The second line follows the first line's length and a quarter second.
    int waited = 0;
    while (Listed("A1006").empty() && waited < 2000) {
        Play(20);
        waited += 20;
    }
    EXPECT_NEAR(waited / 1000.0, 0.4 + 0.25, 0.15);
    EXPECT_TRUE(Listed("A1005").empty());
    Play(1000);

    const SoundCapture heard = SoundCapture::Read(mCapturePath);
    const std::vector<SampleSpan> lines = Bursts(heard.left, 2000);
    ASSERT_EQ(lines.size(), 2u);
    const double gap = (lines[1].first - lines[0].last) / double(SoundCapture::kRate);
    EXPECT_NEAR(lines[0].Seconds(), 0.4, 0.1);
    EXPECT_NEAR(lines[1].Seconds(), 0.4, 0.1);
    EXPECT_NEAR(gap, 0.25, 0.12);
    for (const SampleSpan& line : lines)
        EXPECT_NEAR(CrossingFrequency(heard.left, line), 660.0, 30.0);
    // Before the lines: the hum's 60 Hz, then the silence after it stopped.
    const std::size_t tenth = SoundCapture::kRate / 10;
    const std::vector<int16_t> silence = Slice(heard.left, lines[0].first - 2 * tenth, lines[0].first - tenth / 2);
    EXPECT_LT(Rms(silence), 20.0);
    const std::size_t loudest = lines[0].first - 5 * tenth;
    const std::vector<int16_t> humming = Slice(heard.left, loudest - 4 * tenth, loudest);
    EXPECT_GT(ComponentAt(humming, 60.0), 100.0);
}

TEST_F(HeardHum, TheListenerFollowsTheViewCamera)
{
    // The camera the 3D mode makes, standing where the listener was put.
    app->SetDefaultViewport(640, 480);
    ASSERT_NE(app->mCamera, nullptr);
    app->mClient->mViewPlaced = 1;
    app->mCamera->PlaceEye(mListener, 0.5f);
    app->SetListener(Vector3{}, Vector3{});
    Run("ent office_hum Stop");
    Play(100);
    const Camera& camera = *app->mCamera;
    const Vector3 eye = camera.mEye;
    EXPECT_NEAR(app->mSoundManager->GetListenerPosition().x, eye.x, 0.01f);
    EXPECT_NEAR(app->mSoundManager->GetListenerPosition().z, eye.z, 0.01f);

    // A voice 150 units to the view's right, looped; then the view turns about, so it is on the
    // left.
    const Vector3 at{eye.x + 150.0f * camera.mRight.x, eye.y, eye.z + 150.0f * camera.mRight.z};
    const ResourceHandle voice = app->LoadSound(app->LoadSoundRes("snd_voice", 1), "probe");
    ASSERT_NE(voice, 0u);
    app->SetSoundPositional(voice, 1);
    app->SetSoundRange(voice, 50.0f, 1000.0f);
    app->SetSoundPosition(voice, at);
    app->PlaySound(voice, 1, nullptr);
    const struct {
        float yaw;
        bool louderRight;
    } turns[] = {{camera.mYaw, true}, {camera.mYaw + 3.1415927f, false}};
    const std::size_t quarter = SoundCapture::kRate / 4;
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.yaw);
        app->mCamera->PlaceEye(eye, turn.yaw);
        Play(700);
        const Sound* sound = app->GetSound(voice);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->GetBuffer(), nullptr);
        const int32_t pan = sound->GetBuffer()->GetDeviceBuffer()->GetPan();
        EXPECT_EQ(pan > 0, turn.louderRight) << pan;
        // Heard: the last quarter second is louder on the voice's side.
        const SoundCapture heard = SoundCapture::Read(mCapturePath);
        ASSERT_GT(heard.left.size(), 2 * quarter);
        const std::size_t end = heard.left.size() - 4096;
        const double left = Rms(Slice(heard.left, end - quarter, end));
        const double right = Rms(Slice(heard.right, end - quarter, end));
        EXPECT_GT(turn.louderRight ? right : left, 1.5 * (turn.louderRight ? left : right)) << left << " " << right;
    }
    app->StopSound(voice, 0);
}

}  // namespace

namespace {

// The samples through three 2 ms running means: the hum passes, the people's soft lines at
// 990 Hz and above, which the lobby's people say to the officer, fade below it.
std::vector<int16_t> BelowTheLines(std::vector<int16_t> samples)
{
    constexpr std::size_t kWidth = SoundCapture::kRate / 500;
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<int16_t> out(samples.size());
        long sum = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            sum += samples[i];
            if (i >= kWidth)
                sum -= samples[i - kWidth];
            out[i] = int16_t(sum / long(std::min(i + 1, kWidth)));
        }
        samples = std::move(out);
    }
    return samples;
}

// The real program on the demo map, stopped after a few seconds: the lobby's vent, which starts
// at the first update, is heard from the world view at the first officer start.
TEST(SoundCarriersProgram, TheRealProgramOnTheDemoMapHumsFromTheFirstUpdate)
{
    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    game.RunScriptUntilPlay("", "-map office", 2500);
    const std::vector<int16_t> left = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(left.size(), std::size_t(2 * SoundCapture::kRate)) << game.LastErrors();
    const std::vector<int16_t> last = Slice(left, left.size() - SoundCapture::kRate - 4096, left.size() - 4096);
    EXPECT_GT(ComponentAt(last, 60.0), 500.0) << game.LastErrors();
    const std::vector<int16_t> low = BelowTheLines(last);
    EXPECT_NEAR(CrossingFrequency(low, SampleSpan{0, low.size() - 1}), 60.0, 30.0);
}

}  // namespace
