#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/OfficeGamePicture.h"

// The lobby mirror of the running office game drawn by the software rasteriser and through
// OpenGL: both show the reflected lobby through the translucent glass, not a black pane.

namespace {

// The engine's "nofilter" debug flag: OpenGL samples the nearest texel, as the software spans do.
constexpr uint32_t kDebugFlag_NoFilter = 1024;

class MirrorPicture : public OfficeGamePicture {
protected:
    void SetUp() override
    {
        OfficeGamePicture::SetUp();
        if (!HasDevice())
            GTEST_SKIP() << "no OpenGL device here";
        // Facing the lobby's west wall, where the mirror hangs (z 120 to 200, y 32 to 96).
        Look({200, 64, 160}, {0, 64, 160});
    }
    // The glass's box on the screen, three pixels in from its edges.
    void GlassBox(int& x0, int& y0, int& x1, int& y1)
    {
        x0 = W, y0 = H, x1 = 0, y1 = 0;
        for (const Vector3& corner : {Vector3{0, 32, 120}, Vector3{0, 96, 120}, Vector3{0, 32, 200}, Vector3{0, 96, 200}}) {
            int x = 0, y = 0;
            ASSERT_TRUE(OnScreen(corner, x, y));
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        x0 += 3, y0 += 3, x1 -= 3, y1 -= 3;
        ASSERT_GT((x1 - x0) * (y1 - y0), 400);
    }
};

TEST_F(MirrorPicture, SoftwareAndOpenGLShowTheReflectionThroughTheGlassAlike)
{
    // Flat textures in both: the software rasteriser draws no lightmaps.
    app->mTextureMode = GEngine::kRenderMode_Flat;
    app->mDebugFlags |= kDebugFlag_NoFilter;
    const Pixels gl = Picture();
    const Pixels soft = SoftwarePicture();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GlassBox(x0, y0, x1, y1);
    ASSERT_FALSE(HasFatalFailure());
    // The software spans blend through four bits a channel, so their panes come out a little
    // darker than OpenGL's.
    constexpr int kTolerance = 40;
    int alike = 0, total = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x, ++total) {
            const Rgb a = At(gl, x, y), b = At(soft, x, y);
            alike += std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
                     std::abs(a.b - b.b) <= kTolerance;
        }
    EXPECT_GE(alike, total * 9 / 10) << alike << " of " << total;
    const long area = long(x1 - x0 + 1) * (y1 - y0 + 1);
    EXPECT_GT(Brightness(soft, x0, y0, x1, y1), area * 200) << "the software glass is not a black pane";
    EXPECT_GT(Brightness(gl, x0, y0, x1, y1), area * 200);
}

} // namespace
