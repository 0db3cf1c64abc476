#include <gtest/gtest.h>

#include "game/OfficeGamePicture.h"

// The engine's colour scale on the OpenGL device, as the view effects set it: the lobby drawn
// darker by the scale's factor and tinted by its channels, as the software rasteriser draws it.

namespace {

class ColourScalePicture : public OfficeGamePicture {
protected:
    void TearDown() override
    {
        SetScale(1.0f, 1.0f, 1.0f);
        OfficeGamePicture::TearDown();
    }
    void SetScale(float r, float g, float b)
    {
        app->mBrightness[0] = r;
        app->mBrightness[1] = g;
        app->mBrightness[2] = b;
    }
    // The summed red, green and blue over the picture.
    static Rgb Channels(const Pixels& p)
    {
        Rgb sum;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgb c = At(p, x, y);
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
            }
        return sum;
    }
};

TEST_F(ColourScalePicture, TheScaleDarkensAndTintsWhatTheDeviceDraws)
{
    if (!HasDevice())
        GTEST_SKIP() << "no OpenGL device";
    Look({100, 48, 160}, {700, 48, 160});
    const Rgb normal = Channels(Picture());
    ASSERT_GT(normal.Sum(), W * H * 60) << "the lobby is lit";

    const struct {
        const char* what;
        float r, g, b;
    } cases[] = {{"half", 0.5f, 0.5f, 0.5f}, {"red only", 1.0f, 0.0f, 0.0f}, {"black", 0.0f, 0.0f, 0.0f},
                 {"above one counts as one", 2.0f, 2.0f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetScale(c.r, c.g, c.b);
        const Rgb scaled = Channels(Picture());
        const auto expect = [](int channel, float f) { return channel * std::min(f, 1.0f); };
        EXPECT_NEAR(scaled.r, expect(normal.r, c.r), normal.r * 0.05 + W * H * 8);
        EXPECT_NEAR(scaled.g, expect(normal.g, c.g), normal.g * 0.05 + W * H * 8);
        EXPECT_NEAR(scaled.b, expect(normal.b, c.b), normal.b * 0.05 + W * H * 8);
    }
    SetScale(1.0f, 1.0f, 1.0f);
    const Rgb again = Channels(Picture());
    EXPECT_EQ(again.Sum(), normal.Sum()) << "a scale of 1 draws nothing over the picture";
}

}  // namespace
