// The hall's camera in pictures of the running office game through OpenGL: the corona at its
// lens and the light spot on the wall where it looks, both gone once it is switched off.

#include <gtest/gtest.h>

#include <algorithm>

#include "entities/SecurityCam.h"
#include "game/EntityServices.h"
#include "game/OfficeGamePicture.h"
#include "world/Sprite3D.h"

namespace {

class SecurityCamPictures : public OfficeGamePicture {
protected:
    void SetUp() override
    {
        OfficeGamePicture::SetUp();
        if (!HasDevice())
            GTEST_SKIP() << "no OpenGL device here";
        app->mRasterizerChoice = GEngine::kRasterizer_Primary;
        app->mPreferences.mDetail = 2;
        cam = static_cast<securitycam*>(FindEntity("securitycam", "cam1"));
        ASSERT_NE(cam, nullptr);
        // Without ranges it holds its rest direction, down across the hall at the north wall.
        cam->mYawRange = 0.0f;
        cam->mPitchRange = 0.0f;
        Frames(20);
        copy = static_cast<securitycam*>(ClientCopyOf(cam));
        ASSERT_NE(copy, nullptr);
    }
    // Game frames of 50 ms, each drawn as the running game draws every frame (coronas fade in by
    // being drawn).
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            TickAfter(50);
            Picture();
        }
    }
    // The summed channels of the few pixels around where the point shows.
    long Around(const Pixels& p, const Vector3& at)
    {
        int x = 0, y = 0;
        EXPECT_TRUE(OnScreen(at, x, y));
        EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << x << " " << y;
        x = std::clamp(x, 2, W - 3);
        y = std::clamp(y, 2, H - 3);
        return Brightness(p, x - 2, y - 2, x + 2, y + 2);
    }

    securitycam* cam = nullptr;
    securitycam* copy = nullptr;
};

TEST_F(SecurityCamPictures, TheLensGlowsAndTheWallIsLitWhereItLooksUntilItIsSwitchedOff)
{
    auto* corona = dynamic_cast<CoronaSprite*>(copy->mCorona.GetSprite());
    ASSERT_NE(corona, nullptr);
    const Vector3 lens = corona->mPosition;
    EXPECT_NEAR(lens.z, 110.0f, 1e-3f) << "the lens before the pivot at rest";
    ASSERT_NE(copy->mLight.GetLight(), nullptr);
    EXPECT_TRUE(copy->mLight.IsEnabled());
    // The ray meets the north wall 21 units up; the light stands 6 units back along it.
    const Vector3 spot = copy->mLight.GetPosition();
    const Vector3 v = securitycam::ViewDirection(copy->mYaw.Get(), copy->mPitch.Get());
    const Vector3 onWall{spot.x + 6.0f * v.x, spot.y + 6.0f * v.y, spot.z + 6.0f * v.z};
    EXPECT_NEAR(onWall.z, 224.0f, 0.01f);
    EXPECT_NEAR(onWall.y, 21.0f, 0.5f);

    // From below and in front of the lens, while the corona fades in; from across the hall at the
    // spot.
    const Vector3 lensEye{lens.x, lens.y - 25.0f, lens.z + 40.0f};
    Look(lensEye, lens);
    Frames(10);
    const Vector3 spotEye{spot.x, 64.0f, 140.0f};
    Look(lensEye, lens);
    const long lensOn = Around(Picture(), lens);
    Look(spotEye, onWall);
    const long spotOn = Around(Picture(), onWall);

    Run("ent cam1 off");
    Frames(4);
    EXPECT_FALSE(copy->mLight.IsEnabled());
    Look(lensEye, lens);
    const long lensOff = Around(Picture(), lens);
    Look(spotEye, onWall);
    const long spotOff = Around(Picture(), onWall);
    EXPECT_GT(lensOn, lensOff + 25 * 100) << "the corona brightens the lens by at least 100 a pixel";
    EXPECT_GT(spotOn, spotOff + 25 * 60) << "the light spot brightens the wall";
}

} // namespace
