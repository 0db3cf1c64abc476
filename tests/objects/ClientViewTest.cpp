// The client's world view in the running office game: with a local character the camera stands
// at that character's eyes every frame and its own skins are kept out of its view.

#include <gtest/gtest.h>

#include <cmath>

#include "characters/Char.h"
#include "engine/Camera.h"
#include "game/OfficeGameFixture.h"
#include "support/DemoMapPeople.h"
#include "ui/hud/HudState.h"

namespace {

// The tests stand their own local player in place of the map's officer.
class ClientViewTest : public OfficeGameFixture {
protected:
    void AfterStart() override { RemoveDemoMapOfficer(); }
};

TEST_F(ClientViewTest, TheCameraFollowsTheLocalCharactersAimEveryFrame)
{
    if (!app->mCamera)
        app->mCamera = new Camera;
    Char* copy = MakeLocalPlayer({300, 36, 160});
    ASSERT_NE(copy, nullptr);
    Char* player = AsChar(FindEntity(nullptr, "player"));
    ASSERT_NE(player, nullptr);
    player->SetSkin(0, "fh1_suit");
    const struct {
        float heading;
        float pitch;
    } aims[] = {{0.0f, 0.0f}, {1.2f, 0.3f}, {-2.5f, -0.6f}};
    // The player view aims the camera by the HUD's local aim, as the mouse turns it.
    for (const auto& aim : aims) {
        HudState::mAimHeading = aim.heading;
        HudState::mAimPitch = aim.pitch;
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

TEST_F(ClientViewTest, OnceTheLocalCharacterIsGoneTheViewReturnsToTheFirstOfficerStart)
{
    if (!app->mCamera)
        app->mCamera = new Camera;
    ASSERT_TRUE(app->mViewStart.found);
    Char* copy = MakeLocalPlayer({300, 36, 160});
    ASSERT_NE(copy, nullptr);
    Char* player = AsChar(FindEntity(nullptr, "player"));
    ASSERT_NE(player, nullptr);
    player->mAimHeading = 1.2f;
    TickAfter(20);
    TickAfter(20);
    EXPECT_NEAR(app->mCamera->mEye.x, copy->GetAimPosition().x, 0.01f);

    player->Remove();
    TickAfter(20);
    TickAfter(20);
    EXPECT_EQ(app->mClient->GetLocalObject(), nullptr);
    const Camera& camera = *app->mCamera;
    const Vector3& start = app->mViewStart.origin;
    EXPECT_NEAR(camera.mEye.x, start.x, 0.01f);
    EXPECT_NEAR(camera.mEye.y, start.y + Client::kViewEyeHeight, 0.01f);
    EXPECT_NEAR(camera.mEye.z, start.z, 0.01f);
    EXPECT_NEAR(camera.mForward.x, std::sin(app->mViewStart.heading), 0.001f);
    EXPECT_NEAR(camera.mForward.z, std::cos(app->mViewStart.heading), 0.001f);
}

// The demo map's own officer, as the map places him.
class MapOfficerViewTest : public OfficeGameFixture {};

TEST_F(MapOfficerViewTest, TheMapsOfficerIsTheLocalPlayerAndTheViewStandsAtHisEyes)
{
    if (!app->mCamera)
        app->mCamera = new Camera;
    Char* officer = AsChar(FindEntity(nullptr, kDemoMapOfficer));
    ASSERT_NE(officer, nullptr);
    TickAfter(20);
    TickAfter(20);
    Char* copy = AsChar(ClientCopyOf(officer));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(app->mClient->GetLocalObject(), copy);
    EXPECT_EQ(officer->mCharID.Get(), 0);
    // He stands at the first officer start and looks along +z, across the lobby at the hostage.
    const Vector3& start = app->mViewStart.origin;
    EXPECT_NEAR(officer->mPos.Get().x, start.x, 0.01f);
    EXPECT_NEAR(officer->mPos.Get().z, start.z, 0.01f);
    const Camera& camera = *app->mCamera;
    const Vector3 eye = copy->GetAimPosition();
    EXPECT_NEAR(camera.mEye.x, eye.x, 0.01f);
    EXPECT_NEAR(camera.mEye.y, eye.y, 0.01f);
    EXPECT_NEAR(camera.mEye.z, eye.z, 0.01f);
    EXPECT_NEAR(camera.mForward.z, 1.0f, 0.001f);
    Char* hostage = AsChar(FindEntity(nullptr, "host0"));
    ASSERT_NE(hostage, nullptr);
    EXPECT_NEAR(hostage->mPos.Get().x, eye.x, 0.01f);
    EXPECT_GT(hostage->mPos.Get().z, eye.z + 100.0f);
}

}  // namespace
