// The hall's camera heard through SDL's disk audio driver by a listener standing below it: its
// servo whines while it turns and stops half a second after it is switched off.

#include <gtest/gtest.h>

#include <vector>

#include "game/HeardOfficeGame.h"
#include "support/DemoMapPeople.h"
#include "support/SoundCapture.h"

namespace {

class HeardCamera : public HeardOfficeGame {
protected:
    HeardCamera() : HeardOfficeGame(Vector3{760.0f, 96.0f, 124.0f}) {}
    // The hall's suspect would draw the camera off its patrol.
    void AfterStart() override { RemoveDemoMapPeople(); }
};

TEST_F(HeardCamera, TheServoWhinesWhileTheCameraTurnsAndNotWhileItIsOff)
{
    // The map's hums would cover the servo.
    Run("ent office_hum Stop");
    Run("ent lobby_vent Stop");
    Run("ent cam1 off");
    Play(1500);
    const int onAt = mPlayed;
    // Patrolling, it turns to its first point at once and to the next within five seconds.
    Run("ent cam1 on");
    Play(6000);
    const int offAt = mPlayed;
    Run("ent cam1 off");
    Play(2000);

    const SoundCapture heard = SoundCapture::Read(mCapturePath);
    ASSERT_FALSE(heard.left.empty());
    const auto at = [](int ms) { return size_t(ms) * SoundCapture::kRate / 1000; };
    // Played in step with the mixer; a few tenths of a second either way are the mixer's and the
    // bursts' joins.
    const int slack = 500;
    std::vector<SampleSpan> turning;
    for (const SampleSpan& b : Bursts(heard.left, 800)) {
        // Before the first command the camera settles from its spawn; that is left out.
        if (b.last < SampleAt(onAt - 1000 + slack))
            continue;
        EXPECT_GE(b.first, SampleAt(onAt - slack)) << "quiet while off";
        EXPECT_LE(b.last, SampleAt(offAt + 500 + slack)) << "quiet half a second after off";
        turning.push_back(b);
    }
    ASSERT_FALSE(turning.empty()) << "the servo is heard";
    EXPECT_GT(turning.back().last - turning.front().first, at(3000)) << "for as long as it turns";
    const double hz = CrossingFrequency(heard.left, turning.front());
    EXPECT_GT(hz, 350.0);
    EXPECT_LT(hz, 600.0);
}

} // namespace
