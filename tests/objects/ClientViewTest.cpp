// The client's world view in the running office game: with a local character the camera stands
// at that character's eyes every frame and its own skins are kept out of its view.

#include <gtest/gtest.h>

#include <cmath>

#include "characters/Char.h"
#include "engine/Camera.h"
#include "game/OfficeGameFixture.h"

namespace {

class ClientViewTest : public OfficeGameFixture {};

TEST_F(ClientViewTest, TheCameraFollowsTheLocalCharactersAimEveryFrame)
{
    if (!app->mCamera)
        app->mCamera = new Camera;
    Char* copy = MakeLocalPlayer({300, 0, 160});
    ASSERT_NE(copy, nullptr);
    Char* player = AsChar(FindEntity(nullptr, "player"));
    ASSERT_NE(player, nullptr);
    player->SetSkin(0, "fh1_suit");
    const struct {
        float heading;
        float pitch;
    } aims[] = {{0.0f, 0.0f}, {1.2f, 0.3f}, {-2.5f, -0.6f}};
    for (const auto& aim : aims) {
        player->mAimHeading = aim.heading;
        player->mAimPitch = aim.pitch;
        TickAfter(20);
        TickAfter(20);
        const Camera& camera = *app->mCamera;
        const Vector3 eye = copy->GetAimPosition();
        EXPECT_NEAR(camera.mEye.x, eye.x, 0.01f);
        EXPECT_NEAR(camera.mEye.y, eye.y, 0.01f);
        EXPECT_NEAR(camera.mEye.z, eye.z, 0.01f);
        const float cp = std::cos(aim.pitch);
        EXPECT_NEAR(camera.mForward.x, cp * std::sin(aim.heading), 0.001f) << aim.heading;
        EXPECT_NEAR(camera.mForward.y, -std::sin(aim.pitch), 0.001f) << aim.pitch;
        EXPECT_NEAR(camera.mForward.z, cp * std::cos(aim.heading), 0.001f) << aim.heading;
    }
    EXPECT_NEAR(copy->GetAimPosition().y - copy->mPos.Get().y, 21.0f, 0.001f);
    // Character 0 is drawn in every view but the player's own (bit 0).
    EXPECT_EQ(copy->mSkins[0].GetColor(), 0xFFFFFEu);
}

}  // namespace
