// A rat of the demo's dock heard through SDL's disk audio driver: its idle squeak, a high
// chirping over the dock's low hum, reaches a listener beside it when the rat makes it, with the
// dock's echoes after it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "entities/Rat.h"
#include "game/EntityServices.h"
#include "game/HeardOfficeGame.h"
#include "support/SoundCapture.h"

namespace {

// Sample to sample differences: a hum of a few hundred Hz nearly vanishes, a squeak of some
// thousands stays as loud.
std::vector<int16_t> Rises(const std::vector<int16_t>& samples)
{
    std::vector<int16_t> out(samples.size(), 0);
    for (size_t i = 1; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>((samples[i] - samples[i - 1]) / 2);
    return out;
}

class HeardRat : public HeardOfficeGame {
protected:
    HeardRat() : HeardOfficeGame(Vector3{860.0f, 20.0f, 300.0f}) {}
};

TEST_F(HeardRat, ARatsSqueakIsHeardWhenItMakesIt)
{
    auto* near = static_cast<rat*>(FindEntity("rat", "rat1"));
    auto* far = static_cast<rat*>(FindEntity("rat", "rat2"));
    ASSERT_TRUE(near && far);
    // The people's lines would be heard too: the AI stops thinking.
    Run("ent AI stop");
    // Both quiet until the test asks; the near one held where the listener is.
    near->mSoundTime = 1000.0f;
    far->mSoundTime = 1000.0f;
    near->mMoveAxes = Vector3{0.0f, 0.0f, 0.0f};
    Play(1200);
    const size_t asked = SoundCapture::Read(mCapturePath).left.size();
    near->mSoundTime = 0.0f;
    Play(1500);

    const SoundCapture heard = SoundCapture::Read(mCapturePath);
    ASSERT_GT(heard.left.size(), asked);
    const std::vector<SampleSpan> squeaks = Bursts(Rises(heard.left), 600);
    // Its chirps, with the dock's stairwell echoes among them.
    ASSERT_FALSE(squeaks.empty());
    for (const SampleSpan& s : squeaks)
        EXPECT_GE(s.first, asked) << "nothing as high before the rat squeaked";
    const double heardFor = (squeaks.back().last - squeaks.front().first) / double(SoundCapture::kRate);
    EXPECT_GT(heardFor, 0.3);
    EXPECT_LT(heardFor, 1.5);
    EXPECT_GT(CrossingFrequency(heard.left, squeaks[0]), 2000.0);
    EXPECT_GE(near->mSoundTime.Get(), 29.0f) << "the next squeak in 30 to 60 seconds";
}

}  // namespace
