// The helmet-camera and death-camera views in the real game on the demo's office: the frame's
// layout at 640, 800 and 1024 with the name plate's font; the static of a downed officer, never
// the same frame twice running, with its noise, read back from the screen; the death camera's
// stage timelines in game time with the mission end they post, the framing without an attacker,
// the clearance it keeps from others and the quit button.

#include "ui/hud/RemoteView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sprite.h"
#include "characters/Char.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"
#include "ui/Font.h"
#include "ui/hud/HUD.h"

namespace {

// Fixture for views that the tests build and drive by hand: each test sets game time, health or
// map flags, calls the view's Update or Draw itself, and reads the outcome from getters, from
// screen pixels or from the growth of the object registry's queue.
class RemoteViewTest : public OfficeGameFixture {
protected:
    // Both are needed here: tests read pixels back from the screen surface and check whether the
    // static's noise is playing.
    void BeforeStart() override
    {
        UseDisplay();
        app->InitSound();
    }
    void SetUp() override
    {
        OfficeGameFixture::SetUp();
        HUD* hud = app->mClient ? app->mClient->GetHud() : nullptr;
        ASSERT_NE(hud, nullptr);
        hud->Hide();
        player = hud->GetPlayer();
        // Slots other than the first may stay null, because only officers[0] is asserted below; a
        // loop over the array has to skip nulls.
        for (int slot = 0; slot < HUD::kOfficerCount; ++slot)
            officers[slot] = hud->GetOfficer(slot);
        ASSERT_NE(officers[0], nullptr) << "the demo has no officer with id 8";
    }
    void TearDown() override
    {
        // The tests write mMapFlags on the app directly, so it is cleared before the base fixture
        // takes the game down.
        app->mMapFlags = 0;
        OfficeGameFixture::TearDown();
    }
    DDSurface* Screen() { return app->GetSprite(app->mScreenSprite)->GetSurface(); }
    // Tests compare this count with one taken earlier and never with a fixed number, since other
    // entries may already be queued.
    int Queued() const { return EngineGlobals::mObjectRegistry->GetQueueCount(); }

    Char* player = nullptr;
    Char* officers[HUD::kOfficerCount] = {};
};

TEST_F(RemoteViewTest, TheFrameIsLaidOutByTheDisplayWidth)
{
    // Expected sizes per display width. At 640 the top piece starts at 640 - 160 - 10 = 470, which
    // leaves a 10-pixel gap to the screen's right edge.
    struct Case {
        int width;
        int topX, topH, leftW, leftH, rightW;
    } cases[] = {
        // The small set's top is 160 x 6, its sides 6 x 120; the large set's 240 x 8 and 8 x 180.
        {640, 640 - 160 - 10, 6, 6, 120, 6},
        {800, 800 - 160 - 10, 6, 6, 120, 6},
        {1024, 1024 - 240 - 10, 8, 8, 180, 8},
    };
    // The width lives in two globals shared with the running game. The checks in the loop are all
    // EXPECTs, which don't leave the test, so the restoring lines after it are reached even when
    // one fails.
    const int savedWidth = EngineGlobals::mClientWidth;
    const int savedChosen = app->mPreferences.mWidth;
    for (const Case& c : cases) {
        // Both widths must be set before the view is constructed: the positions are read with no
        // Draw in between.
        EngineGlobals::mClientWidth = c.width;
        app->mPreferences.mWidth = c.width;
        RemoteView view(officers[0]);
        const std::string what = std::to_string(c.width);
        // The span from the frame's left edge to the right gap, equal to the top piece's width:
        // 640 - 10 - 470 = 160.
        const int bottomW = c.width - 10 - c.topX;
        EXPECT_EQ(view.GetPiecePosition(RemoteView::kTop).x, c.topX) << what;
        EXPECT_EQ(view.GetPiecePosition(RemoteView::kTop).y, 10) << what;
        EXPECT_EQ(view.GetPiecePosition(RemoteView::kLeft).x, c.topX) << what;
        EXPECT_EQ(view.GetPiecePosition(RemoteView::kLeft).y, 10 + c.topH) << what;
        // The right piece ends flush with the top one: at 640 its x is 470 - 6 + 160 = 624, and
        // its 6 pixels reach 630.
        EXPECT_EQ(view.GetPiecePosition(RemoteView::kRight).x, c.topX - c.rightW + bottomW) << what;
        EXPECT_EQ(view.GetPiecePosition(RemoteView::kBottom).y, 10 + c.topH + c.leftH) << what;
        EXPECT_EQ(view.GetPictureCorner().x, c.topX + c.leftW) << what;
        const WindowRect& r = view.GetViewport();
        EXPECT_EQ(r.left, c.topX + c.leftW) << what;
        EXPECT_EQ(r.top, 10 + c.topH) << what;
        // The viewport's right and bottom lie one past the x of the right piece and the y of the
        // bottom piece: 625 and 137 at 640.
        EXPECT_EQ(r.right, c.topX - c.rightW + bottomW + 1) << what;
        EXPECT_EQ(r.bottom, 10 + c.topH + c.leftH + 1) << what;
        EXPECT_EQ(view.GetNamePosition().x, c.topX + 5) << what;
        EXPECT_EQ(view.GetNamePosition().y, 10 + c.topH + c.leftH - 17) << what;
        EXPECT_EQ(view.IsLaidOut(), 1);
    }
    EngineGlobals::mClientWidth = savedWidth;
    app->mPreferences.mWidth = savedChosen;
}

TEST_F(RemoteViewTest, TheNamePlateIsBlueForTheBlueTeam)
{
    for (Char* officer : officers) {
        if (!officer)
            continue;
        RemoteView view(officer);
        const int id = officer->mCharID.Get();
        ASSERT_NE(view.GetNameFont(), nullptr) << id;
        const std::string font = view.GetNameFont()->GetName();
        // Ids 10 and 11 are the blue team and the others red. The font name may spell the colour
        // in either case, so both are tried.
        EXPECT_EQ(font.find(id == 10 || id == 11 ? "blue" : "red") != std::string::npos ||
                      font.find(id == 10 || id == 11 ? "BLUE" : "RED") != std::string::npos,
                  true)
            << id << " " << font;
    }
    // A view without an officer must survive construction and a Draw.
    RemoteView none(nullptr);
    none.Draw();
    EXPECT_EQ(none.IsNoisePlaying(), 0) << "no officer, no noise";
}

TEST_F(RemoteViewTest, ADownedOfficerShowsStaticThatNeverRepeatsItself)
{
    RemoteView view(officers[0]);
    // Health 10 brings up the static and 100 further down brings the picture back; the view picks
    // this up on its next Draw.
    officers[0]->mHealth.Set(10);
    const WindowPoint corner = view.GetPictureCorner();
    std::vector<int> frames;
    std::set<uint32_t> colours;
    for (int i = 0; i < 40; ++i) {
        // Slightly more than the tenth of a second a static frame lasts, so each Draw has to
        // choose a new one.
        GameApp::mGameTime += 0.11f;
        view.Draw();
        frames.push_back(view.GetStaticFrame());
        // One fixed pixel inside the picture is enough to tell the frames apart, as long as the
        // three pictures differ in colour there.
        colours.insert(Screen()->GetPixel(corner.x + 70, corner.y + 60));
        ASSERT_EQ(view.IsNoisePlaying(), 1) << "the noise plays while the static shows";
    }
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << i;
    // Forty draws must show all three frames, so merely alternating between two would fail.
    EXPECT_EQ(std::set<int>(frames.begin(), frames.end()).size(), 3u);
    EXPECT_EQ(colours.size(), 3u) << "each frame shows its own picture";

    // Within the tenth the frame holds.
    const int held = view.GetStaticFrame();
    GameApp::mGameTime += 0.05f;
    view.Draw();
    EXPECT_EQ(view.GetStaticFrame(), held);

    officers[0]->mHealth.Set(100);
    view.Draw();
    EXPECT_EQ(view.IsNoisePlaying(), 0) << "the picture is back and the noise stops";
    // A further Draw with a healthy officer comes before he goes down again, so the noise has to
    // restart from a silent state.
    view.Draw();
    officers[0]->mHealth.Set(10);
    view.Draw();
    EXPECT_EQ(view.IsNoisePlaying(), 1);
    // The officer is still down here: StopSound must silence the noise without a Draw or a change
    // of health.
    view.StopSound();
    EXPECT_EQ(view.IsNoisePlaying(), 0);
}

struct Timeline {
    int mapFlags;
    int mode;
    // Seconds after the start; in frames of 50 ms each stage starts a frame or so after its deadline.
    float stage2, stage3, stage4;
};

// One game a timeline: the mission end it posts would end the next.
class DeathCameraTimeline : public RemoteViewTest, public ::testing::WithParamInterface<Timeline> {};

TEST_P(DeathCameraTimeline, TheStagesRunInGameTimeAndEndTheMission)
{
    const Timeline& c = GetParam();
    // The flags decide the camera's mode, so they are set before it is built and started.
    app->mMapFlags = c.mapFlags;
    CameraView camera(player);
    camera.Start();
    ASSERT_EQ(camera.GetMode(), c.mode);
    const float start = GameApp::mGameTime;
    // Time at which each stage was first seen, indexed by stage number; -1 means not reached.
    // Index 0 stays unused because stage 0 is not recorded.
    float reached[5] = {-1, -1, -1, -1, -1};
    int ended = 0;
    const int queued = Queued();
    // At most 800 frames of 0.05 s, or 40 s of game time, which leaves room beyond the 30 s at
    // which the longer timeline enters its last stage.
    for (int frame = 0; frame < 40 * 20 && !ended; ++frame) {
        GameApp::mGameTime += 0.05f;
        camera.Update();
        camera.Draw();
        const int stage = camera.GetStage();
        if (stage >= 1 && stage <= 4 && reached[stage] < 0)
            reached[stage] = GameApp::mGameTime - start;
        // Any growth of the queue counts as the posted mission end and stops the loop in that same
        // frame, so the stage checked afterwards is the one the ending left.
        ended = Queued() > queued;
    }
    ASSERT_EQ(ended, 1) << "no mission end was posted";
    EXPECT_NEAR(reached[1], 0.05f, 0.001f);
    // The tolerance is four frames, because the late start of each stage adds to that of the next.
    EXPECT_NEAR(reached[2], c.stage2, 0.2f);
    EXPECT_NEAR(reached[3], c.stage3, 0.2f);
    EXPECT_NEAR(reached[4], c.stage4, 0.2f);
    EXPECT_EQ(camera.GetStage(), 0) << "the sequence is over";
    EXPECT_EQ(camera.GetViewport().GetEffectMode(), HudViewport::kEffect_FadeToBlack);
}

// Flight spends about 10 s in stage 1, 15 s in stage 2 and 5 s in stage 3; the fixed camera 2, 2
// and 5 s.
INSTANTIATE_TEST_SUITE_P(FlightAndFixed, DeathCameraTimeline,
                         ::testing::Values(Timeline{0, CameraView::kMode_Flight, 10.0f, 25.0f, 30.0f},
                                           Timeline{1, CameraView::kMode_Fixed, 2.0f, 4.0f, 9.0f}));

TEST_F(RemoteViewTest, WithoutAnAttackerTheBodyIsFramedFromTheAimPlusThirtyDegrees)
{
    player->mAttacker.Set(EntityHandle{});
    CameraView camera(player);
    camera.Start();
    GameApp::mGameTime += 0.05f;
    camera.Update();
    ASSERT_EQ(camera.GetStage(), 1);
    EXPECT_EQ(camera.GetFollowFactor(), 0.7f);
    // The first update only enters stage 1; the look target and goal are read after a second one.
    GameApp::mGameTime += 0.05f;
    camera.Update();
    float heading = 0.0f;
    player->GetAimAngles(&heading, nullptr);
    const Vector3 centre = camera.GetLookTarget();
    const Vector3 goal = camera.GetGoal();
    const float turned = heading + 0.5235988f;
    // The goal is the candidate unless a wall stands between; the look is the body's middle.
    if (std::fabs(goal.y - centre.y - 60.0f) < 0.01f) {
        // The candidate lies 72 units out horizontally and 60 up. With a heading of 0 the turn is
        // 30 degrees, giving offsets of 36 in x and about 62.4 in z.
        EXPECT_NEAR(goal.x - centre.x, 72.0f * std::sin(turned), 0.01f);
        EXPECT_NEAR(goal.z - centre.z, 72.0f * std::cos(turned), 0.01f);
    } else {
        // Fails openly, since otherwise a blocked candidate would skip both checks and the test
        // would pass without testing the angle.
        ADD_FAILURE() << "the candidate was blocked; place the player in open floor";
    }
    const Vector3 out = Minus(camera.GetCameraPoint(), centre);
    EXPECT_GE(out.Length(), 72.0f - 0.01f) << "the camera keeps its distance from the body";
}

// Distance in the floor plane; height is ignored.
float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The camera stays 8 units clear of anyone but the player: pushed out when the free point is in a
// room, else held where it was for good. Petrov's own body never counts.
TEST_F(RemoteViewTest, TheDeathCameraKeepsClearOfOthersOrFreezesOutsideTheRooms)
{
    const Vector3 lobby{192.0f, 36.0f, 160.0f};
    const Vector3 outside{20000.0f, 5000.0f, 20000.0f};
    struct Case {
        const char* what;
        Vector3 at;
        bool someoneNear;
        bool moved, frozen;
    } cases[] = {
        {"nobody near in the lobby", lobby, false, false, false},
        {"an officer at the eye in the lobby", lobby, true, true, false},
        {"an officer at the eye outside the rooms", outside, true, false, true},
    };
    Char* other = officers[0];
    const Vector3 otherHome = other->mPos.Get();
    for (const Case& c : cases) {
        player->mPos.Set(c.at);
        // Checks the premise of the cases: the lobby point lies in a cell and the outside point in
        // none. The two differ in x, so comparing x tells them apart.
        ASSERT_EQ(ClientPointInCell(c.at) != nullptr, c.at.x == lobby.x) << c.what;
        // Read after the player has been moved, since the officer is placed relative to this eye,
        // 4 units away and so inside the 8-unit clearance.
        const Vector3 eye = player->GetAimPosition();
        other->mPos.Set(c.someoneNear ? Vector3{eye.x + 4.0f, eye.y, eye.z} : otherHome);
        CameraView camera(player);
        camera.Start();
        // Set after Start, which picks a mode itself, so that every case runs in flight.
        camera.SetMode(CameraView::kMode_Flight);
        GameApp::mGameTime += 0.05f;
        camera.Update();
        camera.Draw();
        const Vector3 shown = camera.GetCameraPoint();
        EXPECT_EQ(camera.IsFrozen(), c.frozen) << c.what;
        EXPECT_EQ(Horizontal(shown, eye) > 1.0f, c.moved) << c.what;
        if (c.moved) {
            // The clearance is measured from the officer's bounding radius, not his centre: a
            // radius of 20, say, would require 28 units.
            EXPECT_GE(Horizontal(shown, other->mPos.Get()), other->mBoundRadius.Get() + 8.0f - 0.01f) << c.what;
        }
        if (!c.frozen)
            continue;
        // Frozen for good: the flight goes on, the picture stays, even with the officer gone.
        other->mPos.Set(otherHome);
        // Twenty frames are one second, far short of the 10 s at which flight leaves stage 1, so
        // the stage checked below is still 1.
        for (int frame = 0; frame < 20; ++frame) {
            GameApp::mGameTime += 0.05f;
            camera.Update();
            camera.Draw();
        }
        EXPECT_EQ(camera.GetStage(), 1) << c.what;
        EXPECT_LT(Minus(camera.GetCameraPoint(), shown).Length(), 0.001f) << c.what;
    }
    other->mPos.Set(otherHome);
}

TEST_F(RemoteViewTest, AfterDeathTheQuitButtonEndsTheMissionUnlessMapFlagBitZero)
{
    // The posting case last: its mission end would end the game.
    for (int flags : {1, 0}) {
        app->mMapFlags = flags;
        CameraView camera(player);
        // Taken afresh on each pass, so that each checks only what its own commands post.
        const int queued = Queued();
        EXPECT_EQ(camera.HandleCommand(20, 1), 1) << "every button is taken";
        EXPECT_EQ(Queued(), queued);
        EXPECT_EQ(camera.HandleCommand(CameraView::kQuitButton, 1), 1);
        // With bit 0 set the quit button is still taken but posts nothing; with flags 0 it posts
        // exactly one entry.
        EXPECT_EQ(Queued(), queued + (flags ? 0 : 1)) << flags;
        EXPECT_EQ(camera.MouseStep(), 1);
    }
}

} // namespace
