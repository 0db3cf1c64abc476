// The player view on the local player of the running office game: the game buttons as action
// bits, movement keys and item selections, the ammunition request, the stealth and dynamic lines,
// mouse look with its wrap and clamp, and the view effects the viewport starts for the player.

#include "ui/hud/PlayerView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "characters/GunItem.h"
#include "engine/SoundManager.h"
#include "game/OfficeGameFixture.h"
#include "objects/Client.h"
#include "ui/hud/HudState.h"

namespace {

// Puts a PlayerView on the client's copy of the player and feeds it button commands, cursor
// positions and effect modes. Commands only record state; Update turns it into the action bits in
// HudState, MouseStep turns cursor movement into the shared aim and the aim command, and Draw
// passes the aim and effects on to the viewport. HudState is static, so SetUp resets it for each
// test and FrameAfter clears the bits before each frame. Some tests also tick the game to see the
// server's or the client's character follow.
class PlayerViewTest : public OfficeGameFixture {
protected:
    void SetUp() override
    {
        OfficeGameFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // before the client is used.
        if (HasFatalFailure())
            return;
        local = AsChar(app->mClient->GetLocalObject());
        ASSERT_NE(local, nullptr);
        // As the HUD sets it before it makes its views.
        HudState::mPlayer = local;
        // These values are static and would otherwise carry over from the test before.
        HudState::mAimHeading = 0.0f;
        HudState::mAimPitch = 0.0f;
        HudState::mPendingActions = 0;
    }
    void TearDown() override
    {
        // Cleared before the game is taken down, because the static pointer would outlive the
        // character it points to.
        HudState::mPlayer = nullptr;
        OfficeGameFixture::TearDown();
    }
    // The bits the view hands on for one frame after the presses and releases (button, pressed).
    uint32_t FrameAfter(PlayerView& view, const std::vector<std::pair<int, int>>& changes)
    {
        // Clearing first means the returned bits belong to this one frame and not to an earlier
        // call.
        HudState::mPendingActions = 0;
        for (const auto& [button, pressed] : changes)
            EXPECT_EQ(view.HandleCommand(button, pressed), 0) << "every button stays offered";
        // The commands above only note what was pressed; the bits are raised here.
        view.Update();
        return HudState::mPendingActions;
    }

    // Belongs to the running game; the tests change its fields but do not delete it.
    Char* local = nullptr;
};

// Present in each frame in which no movement direction is in force, and replaced by the direction
// bits otherwise.
constexpr uint32_t kStop = PlayerView::kAction_Stop;
// The bits set only in the frame of a press.
constexpr uint32_t kPressBits = 0x10000 | 0x20000 | 0x400000 | 0x800000 | 0x1000000 | 0x2000000 | 0x4000000 | 0x20000000;

TEST_F(PlayerViewTest, ButtonsBecomeActionBitsAndHeldKeysMoveWithUpOverDownAndLeftOverRight)
{
    const int up = PlayerView::kButton_Up, down = PlayerView::kButton_Down;
    const int left = PlayerView::kButton_Left, right = PlayerView::kButton_Right;
    // Up beats down and left beats right in whichever order they were pressed, while the two axes
    // combine, so up and right give 0x1 | 0x8 without the stop bit. Releasing up brings a still
    // held down back. Buttons outside the table, such as -1 or 200, change nothing.
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> changes;
        uint32_t bits; // dynamic mode off
    } cases[] = {
        {"nothing held", {}, kStop},
        {"up", {{up, 1}}, 0x1},
        {"down", {{down, 1}}, 0x2},
        {"up and down", {{up, 1}, {down, 1}}, 0x1},
        {"down then up", {{down, 1}, {up, 1}}, 0x1},
        {"left and right", {{right, 1}, {left, 1}}, 0x4},
        {"right", {{right, 1}}, 0x8},
        {"up and right", {{up, 1}, {right, 1}}, 0x1 | 0x8},
        {"all four released", {{up, 1}, {down, 1}, {left, 1}, {right, 1}, {up, 0}, {down, 0}, {left, 0}, {right, 0}}, kStop},
        {"up released, down still held", {{up, 1}, {down, 1}, {up, 0}}, 0x2},
        {"right button", {{PlayerView::kButton_RMouse, 1}}, kStop | 0x20},
        {"right button released", {{PlayerView::kButton_RMouse, 1}, {PlayerView::kButton_RMouse, 0}}, kStop},
        {"crouch", {{3, 1}}, kStop | 0x20000},
        {"stand", {{4, 1}}, kStop | 0x10000},
        {"llean", {{5, 1}}, kStop | 0x1000000},
        {"rlean", {{6, 1}}, kStop | 0x2000000},
        {"nolean", {{7, 1}}, kStop | 0x4000000},
        {"usegeneric", {{12, 1}}, kStop | 0x400000},
        {"reload", {{13, 1}}, kStop | 0x800000},
        {"flashlight", {{14, 1}}, kStop | 0x20000000},
        {"crouch released only", {{3, 0}}, kStop},
        {"lmouse", {{1, 1}}, kStop},
        {"weaponstatus", {{31, 1}}, kStop},
        {"beyond the table", {{50, 1}, {51, 1}, {-1, 1}, {200, 1}}, kStop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view for each row, so keys held in one row are not still down in the next.
        PlayerView view(local);
        // Dynamic mode would add 0x10 to every result.
        view.SetDynamicMode(0);
        EXPECT_EQ(FrameAfter(view, c.changes), c.bits);
        // A second frame without new commands tells held state from presses: up gives 0x1 again,
        // while crouch falls from stop | 0x20000 back to stop.
        EXPECT_EQ(FrameAfter(view, {}), c.bits & ~kPressBits)
            << "held keys and the right button stay, presses do not repeat";
    }
}

TEST_F(PlayerViewTest, DynamicModeSetsItsBitEveryFrameAndTheItemButtonsChooseTheNextItem)
{
    PlayerView view(local);
    view.SetDynamicMode(1);
    EXPECT_EQ(FrameAfter(view, {}), kStop | 0x10);
    EXPECT_EQ(FrameAfter(view, {}), kStop | 0x10);

    // The last row reads its item from the character, since button 15 asks for whichever primary
    // gun he carries.
    const struct {
        int button;
        int item;
    } items[] = {{19, 3}, {20, 10}, {21, 9}, {22, 1}, {23, 2}, {24, 12}, {25, 11}, {16, 7},
                 {15, local->mPrimaryItem.Get()}};
    for (const auto& c : items) {
        SCOPED_TRACE(c.button);
        // Overwritten before the press, so an item left by the previous row cannot pass for this
        // one's choice.
        local->mNextItem = 255;
        // All item buttons raise the same select bit; which item is meant travels in mNextItem
        // alone.
        EXPECT_EQ(FrameAfter(view, {{c.button, 1}}), kStop | 0x10 | 0x8000000);
        EXPECT_EQ(local->mNextItem.Get(), c.item);
        local->mNextItem = 255;
        EXPECT_EQ(FrameAfter(view, {{c.button, 0}}), kStop | 0x10) << "a release selects nothing";
        EXPECT_EQ(local->mNextItem.Get(), 255);
    }
}

TEST_F(PlayerViewTest, AmmunitionButtonsAskTheSelectedGunOnlyForTheNextMagazine)
{
    PlayerView view(local);
    view.SetDynamicMode(0);
    const int selected = local->GetSelectedItemIndex();
    // The ammunition buttons act on the item in hand, so the first half only makes sense with a
    // gun selected.
    ASSERT_EQ(selected, local->mPrimaryItem.Get()) << "the officer starts with his primary gun";
    CharItem* item = local->GetInventoryItem(selected);
    ASSERT_TRUE(item && item->IsGun());
    // The static cast is valid only because IsGun was checked just above.
    auto* gun = static_cast<GunItem*>(item);
    gun->mAmmoRequest = 0;
    // Asking for ammunition raises 0x800000, the same bit as the reload button, and the request
    // field says which kind.
    EXPECT_EQ(FrameAfter(view, {{PlayerView::kButton_Ammo2, 1}}), kStop | 0x800000);
    EXPECT_EQ(gun->mAmmoRequest.Get(), 2);
    EXPECT_EQ(FrameAfter(view, {{PlayerView::kButton_Ammo1, 1}}), kStop | 0x800000);
    EXPECT_EQ(gun->mAmmoRequest.Get(), 1);

    // With the flash-bang in hand the buttons do nothing at all.
    Run("ent Petrov setitem Flashbang");
    // The command runs on the server, so up to 40 ticks, 800 ms, are given for the client's copy
    // to change its item.
    for (int i = 0; i < 40 && local->GetSelectedItemIndex() == selected; ++i)
        TickAfter(20);
    const int flashbang = local->GetSelectedItemIndex();
    ASSERT_NE(flashbang, selected);
    ASSERT_FALSE(local->GetInventoryItem(flashbang)->IsGun());
    // This is still the primary gun, now out of the hand; its request must stay 0 through both
    // presses.
    gun->mAmmoRequest = 0;
    HudState::mPendingActions = 0;
    EXPECT_EQ(FrameAfter(view, {{PlayerView::kButton_Ammo1, 1}}), kStop);
    EXPECT_EQ(FrameAfter(view, {{PlayerView::kButton_Ammo2, 1}}), kStop);
    EXPECT_EQ(gun->mAmmoRequest.Get(), 0);
}

TEST_F(PlayerViewTest, ModeButtonsQueueALineOnlyWhenTheModeChanges)
{
    // Each row lists the mode to start in, the buttons pressed (28 for dynamic, 29 for stealth),
    // the mode at the end and the lines queued. Stealth, stealth, dynamic from dynamic gives two
    // lines, as the repeated stealth adds none.
    const struct {
        const char* what;
        int startDynamic;
        std::vector<int> buttons;
        int dynamic;
        int lines;
    } cases[] = {
        {"dynamic while dynamic", 1, {28}, 1, 0},
        {"stealth while stealth", 0, {29}, 0, 0},
        {"stealth then dynamic", 1, {29, 28}, 1, 2},
        {"dynamic twice from stealth", 0, {28, 28}, 1, 1},
        {"stealth, stealth, dynamic", 1, {29, 29, 28}, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerView view(local);
        view.SetDynamicMode(c.startDynamic);
        // Counted after the starting mode is set, because that call can queue a line of its own.
        const int before = view.GetVoiceQueue().GetQueuedCount();
        for (int button : c.buttons)
            view.HandleCommand(button, 1);
        EXPECT_EQ(view.IsDynamic(), c.dynamic);
        EXPECT_EQ(view.GetVoiceQueue().GetQueuedCount() - before, c.lines);
    }
    // The frame is the dynamic flag plus 2 for a held right button, so both together give 3.
    const struct {
        int dynamic, rightButton, frame;
    } frames[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}};
    for (const auto& c : frames) {
        PlayerView view(local);
        view.SetDynamicMode(c.dynamic);
        view.HandleCommand(PlayerView::kButton_RMouse, c.rightButton);
        EXPECT_EQ(view.GetModeFrame(), c.frame) << c.dynamic << c.rightButton;
    }

    // The director's call announces only a change.
    PlayerView view(local);
    view.SetDynamicMode(0);
    // The call above may or may not have changed the mode, so the count is taken only once stealth
    // is certain.
    const int before = view.GetVoiceQueue().GetQueuedCount();
    view.SetDynamicMode(0);
    EXPECT_EQ(view.GetVoiceQueue().GetQueuedCount(), before);
    view.SetDynamicMode(1);
    EXPECT_EQ(view.IsDynamic(), 1);
    EXPECT_EQ(view.GetVoiceQueue().GetQueuedCount(), before + 1);
}

TEST_F(PlayerViewTest, TheMouseTurnsTheAimByItsWayFromTheCentreWrapsTheHeadingAndClampsThePitch)
{
    {
        // The inner scope ends the view, and its end is what gives the mouse back.
        PlayerView held(local);
        EXPECT_TRUE(platform.input.relativeMouse) << "the mouse is held while there is a view";
    }
    EXPECT_FALSE(platform.input.relativeMouse);
    PlayerView view(local);
    WindowPoint centre;
    app->GetViewportCenter(&centre);
    const float kTwoPi = PlayerView::kTwoPi;
    // One pixel turns the aim by 0.005 radians, so 100 pixels are 0.5 and 40 are 0.2. A heading
    // past a whole turn loses one turn: 6.2 + 0.5 = 6.7 becomes about 0.417. Smaller negative
    // headings stay negative, as -0.5 shows. A pitch of 1.5 + 0.5 is held at the limit.
    const struct {
        const char* what;
        float heading, pitch;  // before
        int dx, dy;            // the cursor's way from the centre
        float wantHeading, wantPitch;
    } cases[] = {
        {"still", 0.5f, 0.1f, 0, 0, 0.5f, 0.1f},
        {"right and down", 0.0f, 0.0f, 100, 40, 0.5f, 0.2f},
        {"left and up", 0.0f, 0.0f, -100, -40, -0.5f, -0.2f},
        {"past a whole turn", 6.2f, 0.0f, 100, 0, 6.7f - kTwoPi, 0.0f},
        {"past minus a whole turn", -6.2f, 0.0f, -100, 0, -6.7f + kTwoPi, 0.0f},
        {"pitch past 89 degrees down", 0.0f, 1.5f, 0, 100, 0.0f, PlayerView::kMaxPitch},
        {"pitch past 89 degrees up", 0.0f, -1.5f, 0, -100, 0.0f, -PlayerView::kMaxPitch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HudState::mAimHeading = c.heading;
        HudState::mAimPitch = c.pitch;
        platform.input.cursor = {centre.x + c.dx, centre.y + c.dy};
        // Emptied so that the size check below counts this step's cursor moves alone.
        platform.input.cursorMoves.clear();
        EXPECT_EQ(view.MouseStep(), 1) << "the panels after it get no mouse step";
        EXPECT_NEAR(HudState::mAimHeading, c.wantHeading, 1e-4f);
        EXPECT_NEAR(HudState::mAimPitch, c.wantPitch, 1e-4f);
        // Movement is measured from the centre, so a cursor left where it was would be counted
        // again at the next step.
        ASSERT_EQ(platform.input.cursorMoves.size(), 1u);
        EXPECT_EQ(platform.input.cursorMoves[0].x, centre.x) << "the cursor goes back to the centre";
        EXPECT_EQ(platform.input.cursorMoves[0].y, centre.y);
        // The aim command goes to the server in degrees.
        float heading = 0.0f, pitch = 0.0f;
        // The command is text holding heading and then pitch; 0.5 radians arrive as about 28.65
        // degrees.
        ASSERT_EQ(std::sscanf(local->mAimCmd.Get(), "%f %f", &heading, &pitch), 2);
        EXPECT_NEAR(heading, c.wantHeading * 57.29578f, 0.01f);
        EXPECT_NEAR(pitch, c.wantPitch * 57.29578f, 0.01f);
    }

    // A scale that is no number leaves the aim where it was.
    Run("set UIAimHeadingScale nan");
    // The view picks the console value up in Update, so the frame has to run before the mouse
    // step.
    view.Update();
    HudState::mAimHeading = 0.7f;
    platform.input.cursor = {centre.x + 10, centre.y};
    view.MouseStep();
    // Each step adds to the heading, so a single NaN let in here would stay in it for good.
    EXPECT_FLOAT_EQ(HudState::mAimHeading, 0.7f);

    // The console's scales take effect at the next step.
    Run("set UIAimHeadingScale 0.01");
    HudState::mAimHeading = 0.0f;
    view.Update();
    platform.input.cursor = {centre.x + 10, centre.y};
    view.MouseStep();
    // Ten pixels at the new scale of 0.01 make 0.1.
    EXPECT_NEAR(HudState::mAimHeading, 0.1f, 1e-5f);
}

// The aim command reaches the server: Petrov there turns by the mouse's 200 pixels.
TEST_F(PlayerViewTest, AMouseMoveTurnsThePlayersCharacterOnTheServer)
{
    Char* petrov = AsChar(FindEntity(nullptr, "Petrov"));
    ASSERT_NE(petrov, nullptr);
    // Two objects stand for one officer: the view writes to the client's copy, and the result is
    // read from the server's.
    ASSERT_EQ(ClientCopyOf(petrov), local);
    PlayerView view(local);
    WindowPoint centre;
    app->GetViewportCenter(&centre);
    const float start = 0.3f;
    HudState::mAimHeading = start;
    HudState::mAimPitch = 0.0f;
    platform.input.cursor = {centre.x + 200, centre.y};
    view.MouseStep();
    // 200 pixels at 0.005 are exactly one radian, well short of a wrap from 0.3.
    ASSERT_NEAR(HudState::mAimHeading, start + 1.0f, 1e-4f);
    // The ticks carry the aim command to the server. The mouse step runs in each of them too, so a
    // cursor that had not gone back to the centre would add another radian every time.
    for (int i = 0; i < 10; ++i) {
        TickAfter(20);
        view.MouseStep();
    }
    float heading = 0.0f;
    petrov->GetAimAngles(&heading, nullptr);
    EXPECT_NEAR(heading, start + 1.0f, 0.01f);
    EXPECT_NEAR(HudState::mAimHeading, start + 1.0f, 1e-4f) << "the cursor stayed at the centre";
}

TEST_F(PlayerViewTest, TheViewLooksFromTheEyeAlongTheLocalAim)
{
    // The listener's position and angles are read back below, so a sound manager has to exist
    // before the view draws.
    if (!app->mSoundManager)
        app->mSoundManager = new SoundManager; // a listener without a sound device
    PlayerView view(local);
    HudState::mAimHeading = 1.0f;
    HudState::mAimPitch = 0.4f;
    view.Draw();
    const HudViewport& port = view.GetViewport();
    const Vector3 eye = local->GetAimPosition();
    EXPECT_NEAR(port.GetFrom().x, eye.x, 1e-3f);
    EXPECT_NEAR(port.GetFrom().y, eye.y, 1e-3f);
    EXPECT_NEAR(port.GetFrom().z, eye.z, 1e-3f);
    const Vector3& d = port.GetDirection();
    // Heading 0 looks along +z and grows towards +x. With heading 1.0 and pitch 0.4 the direction
    // is about (0.775, -0.389, 0.498).
    EXPECT_NEAR(d.x, std::cos(0.4f) * std::sin(1.0f), 1e-3f);
    EXPECT_NEAR(d.y, -std::sin(0.4f), 1e-3f) << "a positive pitch looks down";
    EXPECT_NEAR(d.z, std::cos(0.4f) * std::cos(1.0f), 1e-3f);
    EXPECT_FLOAT_EQ(port.GetHeading(), 1.0f);
    EXPECT_FLOAT_EQ(port.GetPitch(), 0.4f);
    // Without a display too, the ears stand a step behind the eye, turned the way it looks.
    const Vector3& ears = app->mSoundManager->GetListenerPosition();
    // The direction has length one, so subtracting it puts the ears one unit behind the eye.
    EXPECT_NEAR(ears.x, eye.x - d.x, 1e-3f);
    EXPECT_NEAR(ears.y, eye.y - d.y, 1e-3f);
    EXPECT_NEAR(ears.z, eye.z - d.z, 1e-3f);
    const Vector3& angles = app->mSoundManager->GetListenerAngles();
    EXPECT_NEAR(angles.x, 0.4f, 1e-3f) << "pitch";
    EXPECT_NEAR(angles.y, 1.0f, 1e-3f) << "yaw";
}

// The viewport's effects for the player, by rasteriser: where they start, and whether the picture
// is tinted through the colour scale or covered by the overlay.
TEST_F(PlayerViewTest, EffectsStartByModeAndRasteriserAndShotsCountOnlyTheHealthLostSinceTheLast)
{
    const Vector3 white{1, 1, 1}, red{1, 0, 0};
    // Intensity starts at 1 plus the strength, and a flash's strength is its level / 10, so level
    // 3 gives 1.3. The overlay's alpha is 200 times the excess over 1: 1.3 gives 60 (0x3C), 1.5
    // gives 100 (0x64), 2.0 gives 200 (0xC8), and 3.0 would give 400 and is held at 0xFE. In
    // software no overlay is used, and the red effects start at 1.5.
    const struct {
        const char* what;
        int software;
        int mode;
        float flashLevel;
        std::vector<int> healths; // the player's health before each start of the mode
        float intensity, rate, amplitude;
        Vector3 tint;
        uint32_t overlay; // after a render: the overlay's colour, or off with the scale
    } cases[] = {
        {"flash, OpenGL", 0, 1, 10.0f, {100}, 2.0f, -0.5f, 1.0f, white, 0xC8FFFFFFu},
        {"flash, software", 1, 1, 10.0f, {100}, 2.0f, -0.5f, 1.0f, white, HudOverlay::kOff},
        {"weak flash, OpenGL", 0, 1, 3.0f, {100}, 1.3f, -0.5f, 0.3f, white, 0x3CFFFFFFu},
        // Alpha 400 does not carry into the red byte, and a full white would read as "off".
        {"blinding flash, OpenGL", 0, 1, 20.0f, {100}, 3.0f, -0.5f, 2.0f, white, 0xFEFFFFFFu},
        {"downed, OpenGL", 0, 2, 0.0f, {10}, 2.0f, -0.01f, 0.0f, red, 0xC8FF0000u},
        {"downed, software", 1, 2, 0.0f, {10}, 1.5f, -0.01f, 0.0f, red, HudOverlay::kOff},
        {"bomb, OpenGL", 0, 3, 0.0f, {100}, 2.0f, -0.5f, 0.0f, red, 0xC8FF0000u},
        {"bomb, software", 1, 3, 0.0f, {100}, 1.5f, -0.5f, 0.0f, red, HudOverlay::kOff},
        {"shot losing 60, OpenGL", 0, 4, 0.0f, {40}, 2.0f, -0.5f, 1.0f, red, 0xC8FF0000u},
        {"shot losing 60, software", 1, 4, 0.0f, {40}, 1.5f, -0.5f, 1.0f, red, HudOverlay::kOff},
        {"shot losing 3", 0, 4, 0.0f, {97}, 1.3f, -0.5f, 0.3f, red, 0x3CFF0000u},
        {"second shot: 15 since the first", 0, 4, 0.0f, {40, 25}, 1.5f, -0.5f, 0.5f, red, 0x64FF0000u},
        {"fade", 0, 5, 0.0f, {100}, 1.0f, -0.01f, 0.0f, white, HudOverlay::kOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app->mRasterizerChoice = c.software ? GEngine::kRasterizer_Software : GEngine::kRasterizer_Primary;
        // Health is set before the view is made, because the viewport notes it then as the value
        // to measure the first shot's loss from.
        local->mHealth = 100;
        local->mFlashbangLevel = c.flashLevel;
        PlayerView view(local);
        HudViewport& port = view.GetViewport();
        EXPECT_EQ(port.GetPreviousHealth(), 100);
        // Each start measures from the health at the one before: after 40, a drop to 25 counts 15
        // and gives 0.5, not the 75 lost since 100. Only the last start's values are checked.
        for (int health : c.healths) {
            local->mHealth = static_cast<uint8_t>(health);
            port.SetEffect(c.mode);
        }
        EXPECT_EQ(port.GetEffectMode(), c.mode);
        EXPECT_NEAR(port.GetIntensity(), c.intensity, 1e-5f);
        EXPECT_FLOAT_EQ(port.GetEffectRate(), c.rate);
        EXPECT_NEAR(port.GetAmplitude(), c.amplitude, 1e-5f);
        EXPECT_FLOAT_EQ(port.GetTint().x, c.tint.x);
        EXPECT_FLOAT_EQ(port.GetTint().y, c.tint.y);
        EXPECT_FLOAT_EQ(port.GetTint().z, c.tint.z);

        // Drawing is the step that applies the effect, either to the overlay's colour or to the
        // app's colour scale.
        view.Draw();
        EXPECT_EQ(port.GetOverlayColour(), c.overlay);
        RenderObject* drawn[4] = {};
        // The overlay is the view's one drawable here, and it is offered only while it has a
        // colour.
        EXPECT_EQ(view.CollectDrawables(drawn, 4), c.overlay != HudOverlay::kOff ? 1 : 0);
        EXPECT_EQ(view.CollectDrawables(drawn, 0), 0) << "no room";
        // The tint goes one way or the other, never both: with the overlay on, the scale stays
        // white. The software bomb, for example, scales by 1.5 * (1, 0, 0).
        const Vector3 scale = c.overlay == HudOverlay::kOff
                                  ? Vector3{c.intensity * c.tint.x, c.intensity * c.tint.y, c.intensity * c.tint.z}
                                  : white;
        EXPECT_NEAR(app->mBrightness[0], scale.x, 1e-5f);
        EXPECT_NEAR(app->mBrightness[1], scale.y, 1e-5f);
        EXPECT_NEAR(app->mBrightness[2], scale.z, 1e-5f);
    }
    // The choice is kept on the app and not on the view, so the loop's last value would otherwise
    // stay behind.
    app->mRasterizerChoice = GEngine::kRasterizer_Software;
}

// The flash's steps in game time: bright, then darker than normal, then back to normal and over.
TEST_F(PlayerViewTest, AFlashGoesFromBrightToDarkAndBackAndTheOtherEffectsEndBelowOne)
{
    // Level 5 gives a strength of 0.5, so the flash starts at 1.5 and may darken to 0.5.
    local->mFlashbangLevel = 5.0f;
    PlayerView view(local);
    HudViewport& port = view.GetViewport();
    // The effect runs on this static clock, so it gets a known value before the effect starts and
    // is then moved on by hand.
    GameApp::mGameTime = 100.0f;
    port.SetEffect(HudViewport::kEffect_Flashbang);
    ASSERT_NEAR(port.GetIntensity(), 1.5f, 1e-5f);
    std::vector<char> phases; // 'b' bright, 'd' dark, 'n' ended
    // The frame limit, 100 seconds of game time, keeps an effect that never ends from hanging the
    // test.
    for (int frame = 0; frame < 2000 && port.GetEffectMode() != 0; ++frame) {
        GameApp::mGameTime += 0.05f;
        port.Update();
        // The ended case is asked first, because an ended effect has intensity 1.0 and would
        // otherwise be taken for dark.
        const char phase = port.GetEffectMode() == 0 ? 'n' : port.GetIntensity() > 1.0f ? 'b' : 'd';
        // Repeats are folded into one letter, so "bdn" also proves that no phase came back.
        if (phases.empty() || phases.back() != phase)
            phases.push_back(phase);
        if (phase == 'd') {
            EXPECT_GE(port.GetIntensity(), 0.5f - 1e-4f) << "never darker than 1 - amplitude";
        }
    }
    EXPECT_EQ(std::string(phases.begin(), phases.end()), "bdn");
    EXPECT_FLOAT_EQ(port.GetIntensity(), 1.0f);
    EXPECT_FLOAT_EQ(port.GetTint().y, 1.0f);

    // The fade is the one mode that does not end by itself; it keeps its mode while the intensity
    // stays at or above zero.
    const struct {
        int mode;
        bool ends;
    } others[] = {{2, true}, {3, true}, {4, true}, {5, false}};
    for (const auto& c : others) {
        SCOPED_TRACE(c.mode);
        port.SetEffect(c.mode);
        // 4000 frames are 200 seconds, long enough for the slow rate of -0.01.
        for (int frame = 0; frame < 4000 && port.GetEffectMode() != 0; ++frame) {
            GameApp::mGameTime += 0.05f;
            port.Update();
        }
        EXPECT_EQ(port.GetEffectMode() == 0, c.ends);
        EXPECT_GE(port.GetIntensity(), 0.0f) << "the fade stops at black";
        // The fade is left out, since an effect still running has not reset its tint and overlay.
        if (c.ends) {
            EXPECT_FLOAT_EQ(port.GetTint().y, 1.0f);
            EXPECT_EQ(port.GetOverlayColour(), HudOverlay::kOff);
        }
    }
    // The fade from the table's last row is still running, so both calls must leave mode 5 in
    // place; 0 does not work as a way to switch an effect off.
    port.SetEffect(0);
    port.SetEffect(6);
    EXPECT_EQ(port.GetEffectMode(), 5) << "modes outside 1 to 5 change nothing";
}

}  // namespace
