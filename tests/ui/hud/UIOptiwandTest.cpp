// The optiwand view in the demo's office game on the fake display, the client's Petrov
// as its owner: the tip 50 units out along the aim or 4 units short of the lobby's west wall
// (where its render starts), the frame laid out in the top-right corner, and the wand steered by
// mouse steps while the left button is held, clamped to 89 degrees and recentred by its button.

#include "ui/hud/UIOptiwand.h"

#include <gtest/gtest.h>

#include <cmath>

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "game/OfficeGameFixture.h"
#include "game/WorldTrace.h"
#include "objects/Client.h"
#include "platform/Input.h"
#include "ui/hud/HUD.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

class UIOptiwandTest : public OfficeGameFixture {
protected:
    void BeforeStart() override { UseDisplay(); }
    void AfterStart() override { Run("ent AI stop"); }
    void SetUp() override
    {
        OfficeGameFixture::SetUp();
        ASSERT_NE(app->mClient, nullptr);
        ASSERT_NE(app->mClient->GetHud(), nullptr);
        player = app->mClient->GetHud()->GetPlayer();
        ASSERT_NE(player, nullptr);
    }
    // The client's Petrov moved so that his eye stands at x, aiming along the heading, level.
    void Stand(float x, float heading)
    {
        Vector3 pos = player->mPos.Get();
        pos.x += x - player->GetAimPosition().x;
        player->mPos = pos;
        player->mAimHeading = heading;
        player->mAimPitch = 0.0f;
    }
    // The lobby's west wall as the view's trace meets it, from the eye looking along -x.
    float WestWall()
    {
        Stand(192.0f, -kHalfPi);
        const Vector3 eye = player->GetAimPosition();
        const TraceResult hit = ClientWorldTrace(eye, Vector3{-500.0f, eye.y, eye.z}, player, UIOptiwand::kTraceMask, 0);
        EXPECT_LT(hit.mDistance, kTraceNoHit);
        return hit.mPoint.x;
    }
    Char* player = nullptr;
};

TEST_F(UIOptiwandTest, TheTipIsFiftyUnitsOutOrFourShortOfAWallAndTheViewStartsThere)
{
    const float wall = WestWall();
    const struct {
        float eyeX;
        float tipX;
    } cases[] = {{wall + 20.0f, wall + 4.0f}, {wall + 52.0f, wall + 2.0f}, {wall + 120.0f, wall + 70.0f}};
    UIOptiwand wand(player);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eyeX - wall);
        Stand(c.eyeX, -kHalfPi);
        const Vector3 eye = player->GetAimPosition();
        wand.Draw();
        EXPECT_NEAR(wand.GetTip().x, c.tipX, 0.01f);
        EXPECT_NEAR(wand.GetTip().y, eye.y, 0.01f);
        EXPECT_NEAR(wand.GetTip().z, eye.z, 0.01f);
        EXPECT_NEAR(wand.GetFrom().x, wand.GetTip().x, 0.01f) << "the render starts at the tip";
        EXPECT_NEAR(wand.GetTo().x, wand.GetTip().x - 1.0f, 0.01f) << "looking along the aim";
    }
    EXPECT_EQ(EngineGlobals::mApplication->mViewMask, 1u) << "the view bit back to the main view's";
}

TEST_F(UIOptiwandTest, TheFrameSitsInTheTopRightCornerAroundTheView)
{
    UIOptiwand wand(player);
    EXPECT_FALSE(wand.IsLaidOut());
    Stand(192.0f, 0.0f);
    wand.Draw();
    ASSERT_TRUE(wand.IsLaidOut()) << "laid out on its first draw";
    const WindowPoint top = wand.GetFramePosition(0);
    const WindowPoint left = wand.GetFramePosition(1);
    const WindowPoint right = wand.GetFramePosition(2);
    const WindowPoint bottom = wand.GetFramePosition(3);
    EXPECT_EQ(top.y, UIOptiwand::kEdgeGap);
    EXPECT_EQ(left.x, top.x);
    EXPECT_GT(left.y, top.y);
    EXPECT_GT(bottom.y, left.y);
    EXPECT_GT(right.x, left.x);
    const WindowRect view = wand.GetViewport();
    EXPECT_GT(view.left, left.x);
    EXPECT_EQ(view.top, left.y);
    EXPECT_EQ(view.right, right.x + 1);
    EXPECT_EQ(view.bottom, bottom.y + 1);
    EXPECT_LT(wand.GetIconPosition().x, right.x);
    EXPECT_LT(wand.GetIconPosition().y, bottom.y);
    EXPECT_LE(view.right, EngineGlobals::mClientWidth - UIOptiwand::kEdgeGap + 1);
}

TEST_F(UIOptiwandTest, HoldingTheLeftButtonSteersTheWandUpTo89DegreesAndItsButtonRecentresIt)
{
    UIOptiwand wand(player);
    WindowPoint centre{};
    EngineGlobals::mApplication->GetViewportCenter(&centre);
    GetInput().SetCursorPos(centre.x + 100, centre.y);
    EXPECT_EQ(wand.MouseStep(), 0) << "not steering: the player view takes the mouse";
    EXPECT_EQ(wand.HandleCommand(UIOptiwand::kButton_LMouse, 1), 1);
    const struct {
        int dx, dy;
        float heading, pitch;
    } steps[] = {
        {100, 0, 0.5f, 0.0f},
        {0, -40, 0.5f, -0.2f},
        {1000, 1000, UIOptiwand::kMaxOffset, UIOptiwand::kMaxOffset},
        {-4000, -4000, -UIOptiwand::kMaxOffset, -UIOptiwand::kMaxOffset},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.dx);
        GetInput().SetCursorPos(centre.x + s.dx, centre.y + s.dy);
        EXPECT_EQ(wand.MouseStep(), 1);
        EXPECT_NEAR(wand.GetHeadingOffset(), s.heading, 1e-4f);
        EXPECT_NEAR(wand.GetPitchOffset(), s.pitch, 1e-4f);
        EXPECT_EQ(GetInput().GetCursorPos().x, centre.x) << "the cursor back at the centre";
    }
    // The view looks along the aim turned by the offsets, its pitch within 89 degrees.
    Stand(192.0f, 0.0f);
    wand.Draw();
    EXPECT_NEAR(wand.GetTo().y - wand.GetFrom().y, std::sin(UIOptiwand::kMaxOffset), 1e-3f) << "89 degrees up";

    EXPECT_EQ(wand.HandleCommand(UIOptiwand::kButton_Optiwand, 1), 1);
    EXPECT_EQ(wand.GetHeadingOffset(), 0.0f);
    EXPECT_EQ(wand.GetPitchOffset(), 0.0f);
    EXPECT_EQ(wand.HandleCommand(UIOptiwand::kButton_LMouse, 0), 1);
    EXPECT_EQ(wand.MouseStep(), 0);
    EXPECT_EQ(wand.HandleCommand(12, 1), 0);
}

} // namespace
