// The security camera on the running demo game (100 ms ticks, seeded generator) with stand-in
// characters: point checks and their margin, tracking, hunting and scanning a character that
// walks behind a wall, wandering, patrols, the servo sound, commands, and the client's corona
// and light spot.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/GEngine.h"
#include "engine/MathUtils.h"
#include "entities/SecurityCam.h"
#include "entities/TargetPoint.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"
#include "MapLogicFixture.h"
#include "world/Sprite3D.h"

namespace {

// Multiplies degrees into radians. Angle keys such as YawRange are written in degrees, while the
// camera's fields hold radians.
constexpr float kDegrees = 3.14159265f / 180.0f;

// Brings an angle into -pi to pi, so that equal headings compare equal: 340 degrees becomes -20.
float WrapToPi(float a) { return std::remainder(a, 6.28318531f); }

class SecurityCamTest : public MapLogicTest {
protected:
    // The generator is seeded after the map has been set up, so a test starts from the same random
    // sequence whatever the setup drew from it.
    void SetUp() override
    {
        MapLogicTest::SetUp();
        SeedRandom(7);
        cam1 = static_cast<securitycam*>(FindEntity("securitycam", "cam1"));
        ASSERT_NE(cam1, nullptr);
    }
    // Some tests choose the hardware rasterizer to get the light spot. The software choice is put
    // back while the base fixture still has its app.
    void TearDown() override
    {
        app->mRasterizerChoice = GEngine::kRasterizer_Software;
        MapLogicTest::TearDown();
    }
    // A camera on the demo camera's brush, its pivot where "Origin" puts it.
    securitycam* Camera(const std::vector<std::string>& pairs)
    {
        // Each pair is split at its first '=', so a value may itself contain one; a pair without
        // any would become both key and value.
        ParamList list;
        list.Add("classname", "securitycam");
        for (const std::string& pair : pairs) {
            const size_t eq = pair.find('=');
            list.Add(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str());
        }
        // The new camera borrows the solid of cam1, which is why SetUp insists on finding that
        // one.
        EntityRecord* record = app->mServer->SpawnEntity(cam1->mSolidHandle.Get(), 0, list);
        if (!record || !record->mEntity)
            return nullptr;
        // PostSpawn is called here by hand, before a test reads any field of the camera.
        record->mEntity->PostSpawn();
        return static_cast<securitycam*>(record->mEntity);
    }
    // A character that stays where it is put.
    Char* Person(const std::string& name, const Vector3& at, int health = 100)
    {
        // With world and actor collision off, neither walls nor the camera's brush stop the
        // character, which lets a test step it straight through a wall.
        Char* c = Make<Char>("BG1", {"TargetName=" + name, "Position=3", "Type=3",
                                                        "health=" + std::to_string(health), "CollideWorld=0",
                                                        "CollideActors=0"});
        c->mHeightOffGround = 0.0f;
        c->mFricMult = 0.0f;
        c->SetPosition(at);
        return c;
    }
    // Ticks until the camera is in the state, at most `seconds`; the seconds it took, -1 if never.
    float Until(securitycam* cam, int state, float seconds)
    {
        // The state is tested before the tick, so a camera already in it gives 0. One second
        // allows eleven tests, at 0.0 to 1.0 s. A failed search has ticked the full time as well,
        // which is what makes -1 usable as proof that a state was not entered.
        for (int i = 0; i <= int(seconds * 10.0f); ++i) {
            if (cam->mState.Get() == state)
                return float(i) * 0.1f;
            Tick();
        }
        return -1.0f;
    }
    // The angles are absolute headings, not offsets from a camera's rest direction; the two agree
    // for cameras at kHallPivot that rest at heading 0. Heading 0 is +z, a positive yaw turns
    // towards +x and a positive pitch looks down.
    static Vector3 At(const Vector3& pivot, float yawDegrees, float pitchDegrees, float distance)
    {
        const Vector3 d = securitycam::ViewDirection(yawDegrees * kDegrees, pitchDegrees * kDegrees);
        return Vector3{pivot.x + d.x * distance, pivot.y + d.y * distance, pivot.z + d.z * distance};
    }

    securitycam* cam1 = nullptr;
};

// A camera in the hall, at the pivot, at rest looking north (heading 0) and level.
const Vector3 kHallPivot{700.0f, 64.0f, 160.0f};

// CheckPoint returns bits: 1 when the point lies within the range plus a margin of about 30
// degrees, 2 when the camera is looking at it, and 4 when a trace was asked for and something is
// in the way.
TEST_F(SecurityCamTest, ThePointCheckAllowsTheRangesPlusTheMargin)
{
    struct Case {
        const char* yawRange;
        const char* pitchRange;
        float pointYaw, pointPitch;  // degrees off the rest direction
        float viewYaw, viewPitch;    // where the camera looks
        // The expected CheckPoint result without the hidden bit.
        int bits;
    };
    // With no range, a point at 29 degrees passes and one at 31 fails even if the camera looks
    // straight at it, so bit 2 is not given without bit 1. A range of 20 moves the limit to
    // between 49 and 51. The last two rows bracket the aim: 1 degree off still counts as looking
    // at the point, 3 degrees does not.
    const Case cases[] = {
        {"0", "0", 0, 0, 0, 0, 3},      {"0", "0", 20, 0, 0, 0, 1},     {"0", "0", 40, 0, 0, 0, 0},
        {"0", "0", 29, 0, 29, 0, 3},    {"0", "0", 31, 0, 31, 0, 0},    {"0", "0", -29, 0, -29, 0, 3},
        {"0", "0", 0, 29, 0, 29, 3},    {"0", "0", 0, -31, 0, -31, 0},  {"20", "0", 49, 0, 49, 0, 3},
        {"20", "0", 51, 0, 51, 0, 0},   {"20", "0", -49, 0, -40, 0, 1}, {"0", "20", 0, 49, 0, 49, 3},
        {"0", "20", 0, 51, 0, 51, 0},   {"0", "0", 1, 0, 0, 0, 3},      {"0", "0", 3, 0, 0, 0, 1},
    };
    securitycam* cam = Camera({"TargetName=check", "Origin=700 64 160", "Origin2=700 64 260"});
    ASSERT_NE(cam, nullptr);
    EXPECT_NEAR(cam->mBaseYaw.Get(), 0.0f, 1e-5f);
    EXPECT_NEAR(cam->mBasePitch.Get(), 0.0f, 1e-5f);
    for (const Case& c : cases) {
        // One camera serves all rows, because the ranges and the view are written straight into
        // its fields, in radians.
        cam->mYawRange = float(std::atof(c.yawRange)) * kDegrees;
        cam->mPitchRange = float(std::atof(c.pitchRange)) * kDegrees;
        cam->mYaw = c.viewYaw * kDegrees;
        cam->mPitch = c.viewPitch * kDegrees;
        // 50 units from the pivot is at most z 210, short of the north wall at z 224, so the trace
        // must not change the result.
        const Vector3 p = At(kHallPivot, c.pointYaw, c.pointPitch, 50.0f);
        EXPECT_EQ(cam->CheckPoint(p, false), c.bits) << c.yawRange << " " << c.pointYaw << " " << c.pointPitch;
        EXPECT_EQ(cam->CheckPoint(p, true), c.bits) << "nothing in the way " << c.pointYaw;
    }
    // Behind the hall's north wall the trace adds the hidden bit.
    cam->mYaw = 0.0f;
    cam->mPitch = 0.0f;
    // This point is 140 units straight ahead, beyond the wall. Without the trace it gives 3 like
    // any point in view; with it, 3 + 4 = 7.
    EXPECT_EQ(cam->CheckPoint(Vector3{700, 64, 300}, false), 3);
    EXPECT_EQ(cam->CheckPoint(Vector3{700, 64, 300}, true), 7);
}

TEST_F(SecurityCamTest, ATrackedCharacterWalkingBehindAWallIsHuntedThenScannedThenForgotten)
{
    // The rest direction drops 80 units over 100, about 39 degrees down. The walker at first
    // stands about 40 degrees down on the same heading, so the camera nearly faces it from the
    // start.
    securitycam* cam = Camera({"TargetName=watch", "Origin=700 110 100", "Origin2=700 30 200", "YawRange=60",
                               "PitchRange=30", "YawSpeed=90", "PitchSpeed=90", "spawnflags=4"});
    Char* walker = Person("walker", Vector3{700, 34, 190});
    ASSERT_GE(Until(cam, securitycam::kCam_Track, 1.0f), 0.0f);
    EXPECT_EQ(cam->mTrackEnt.ResolveServer(), walker);

    // North through the wall into the back office at 40 units a second, then standing there.
    const Vector3 walk{0.0f, 0.0f, 40.0f};
    // Starts with Track, which was just reached, and grows on changes of state. A camera that
    // flickered back to an earlier state would add entries and fail the comparison below.
    std::vector<int> states{cam->mState.Get()};
    Vector3 huntPoint;
    float scanStart = -1.0f, scanEnd = -1.0f;
    // 300 ticks are 30 s: room for the walk, the hunt and the longest scan allowed below.
    for (int i = 0; i < 300; ++i) {
        const bool walking = walker->mPos.Get().z < 300.0f;
        // The velocity is set along with the stepped position, so the character reads as moving at
        // 40 units a second while it walks and as standing still once it is past z 300. The steps
        // are 4 units a tick.
        walker->mPosVel = walking ? walk : Vector3{};
        if (walking) {
            const Vector3 p = walker->mPos.Get();
            walker->SetPosition(Vector3{p.x, p.y, p.z + walk.z * 0.1f});
        }
        Tick();
        const int state = cam->mState.Get();
        if (state == states.back())
            continue;
        states.push_back(state);
        // The point is read on the tick the hunt begins, before later updates can move it.
        if (state == securitycam::kCam_Hunt)
            huntPoint = cam->mWanderPoint.Get();
        if (state == securitycam::kCam_Scan)
            scanStart = GameApp::mGameTime;
        if (state == securitycam::kCam_Wander)
            scanEnd = GameApp::mGameTime;
    }
    const std::vector<int> expected{securitycam::kCam_Track, securitycam::kCam_Hunt, securitycam::kCam_Scan,
                                    securitycam::kCam_Wander};
    EXPECT_EQ(states, expected);
    // The hunt looks where the character was going: past the wall.
    EXPECT_GT(huntPoint.z, 232.0f);
    ASSERT_GT(scanStart, 0.0f);
    // No ScanTime key is given, so the default of 10 s applies. The scan lasts between one and two
    // times that, with 0.6 s allowed on top for the granularity of checks and ticks.
    EXPECT_GE(scanEnd - scanStart, 10.0f);
    EXPECT_LE(scanEnd - scanStart, 20.6f);
    EXPECT_EQ(cam->mTrackEnt.ResolveServer(), nullptr);
}

TEST_F(SecurityCamTest, WithoutRangesTheCameraTracksWithoutTurningAndAtItsRangeItHolds)
{
    struct Case {
        const char* yawRange;
        float standYaw;   // degrees off the rest direction
        float heldYaw;    // where the camera ends up looking
    };
    // The character stands outside the turning range but inside the 30 degree margin: 40 is under
    // 20 + 30. The camera may therefore track it, yet stops turning at 20.
    const Case cases[] = {{"0", 20.0f, 0.0f}, {"0", -25.0f, 0.0f}, {"20", 40.0f, 20.0f}, {"20", -45.0f, -20.0f}};
    for (const Case& c : cases) {
        securitycam* cam = Camera({"TargetName=still", "Origin=700 64 160", "Origin2=700 64 260",
                                   std::string("YawRange=") + c.yawRange, "YawSpeed=120", "spawnflags=4"});
        // As if it had wandered to the side the character stands on.
        const float edge = float(std::atof(c.yawRange)) * (c.standYaw < 0 ? -1.0f : 1.0f) * kDegrees;
        cam->mYaw = edge;
        // The wander point lies on the same edge, so the camera has no cause to turn away before
        // it notices the character.
        cam->mWanderPoint = At(kHallPivot, edge / kDegrees, 0.0f, 10.0f);
        Char* person = Person("still_person", At(kHallPivot, c.standYaw, 0.0f, 50.0f));
        ASSERT_GE(Until(cam, securitycam::kCam_Track, 1.0f), 0.0f) << c.standYaw;
        // At 120 degrees a second the camera could turn 240 degrees in this time, so staying put
        // shows the limit of its range and not a lack of speed.
        Seconds(2.0f);
        EXPECT_EQ(cam->mState.Get(), securitycam::kCam_Track) << c.standYaw;
        // The yaw is wrapped because the same heading may be held as 340 or as -20 degrees.
        EXPECT_NEAR(WrapToPi(cam->mYaw.Get()), c.heldYaw * kDegrees, 1e-4f) << c.standYaw;
        EXPECT_NEAR(cam->mPitch.Get(), 0.0f, 1e-4f) << c.standYaw;
        cam->ExecuteCommandString("Delete", nullptr);
        person->ExecuteCommandString("Delete", nullptr);
        // The next case uses the same names and the same spot, so the deleted pair gets a tick to
        // go first.
        Tick();
    }
}

TEST_F(SecurityCamTest, ADownedCharacterIsNeitherTakenNorKept)
{
    const struct {
        int health;
        // The limit lies between 15 and 16: a character with 15 health or less is not tracked.
        bool taken;
    } cases[] = {{100, true}, {16, true}, {15, false}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        securitycam* cam = Camera({"TargetName=d", "Origin=700 64 160", "Origin2=700 64 260", "spawnflags=4"});
        Char* person = Person("d_person", At(kHallPivot, 5.0f, 0.0f, 50.0f), c.health);
        // Long enough for several looks around, as the first check comes at most half a second
        // after spawning. The character is 5 degrees off the rest direction, well inside the
        // margin.
        Seconds(1.5f);
        EXPECT_EQ(cam->mState.Get() == securitycam::kCam_Track, c.taken) << c.health;
        cam->ExecuteCommandString("Delete", nullptr);
        person->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
    // Falling to 15 while tracked: the camera lets go and does not take it again.
    securitycam* cam = Camera({"TargetName=d2", "Origin=700 64 160", "Origin2=700 64 260", "spawnflags=4"});
    Char* person = Person("d2_person", At(kHallPivot, 5.0f, 0.0f, 50.0f));
    ASSERT_GE(Until(cam, securitycam::kCam_Track, 1.0f), 0.0f);
    person->mHealth = 15;
    // One check interval of half a second plus a tick. The camera goes straight to Wander, without
    // the hunt that follows when a character walks out of sight.
    Seconds(0.6f);
    EXPECT_EQ(cam->mState.Get(), securitycam::kCam_Wander);
    EXPECT_EQ(cam->mTrackEnt.ResolveServer(), nullptr);
    // The character still stands in view, so 3 s without tracking shows that its health keeps it
    // from being taken again.
    EXPECT_EQ(Until(cam, securitycam::kCam_Track, 3.0f), -1.0f);
}

TEST_F(SecurityCamTest, TheDemoCameraPatrolsItsThreeTargetsInALoop)
{
    EXPECT_EQ(std::string(cam1->mTarget.Get()), "cam1_a");
    // Speeds given as keys are converted from degrees; the defaults in
    // SpawnKeysDefaultsAndTheRestDirection are not.
    EXPECT_NEAR(cam1->mYawSpeed.Get(), 45.0f * kDegrees, 1e-5f);
    EXPECT_NEAR(cam1->mPitchSpeed.Get(), 45.0f * kDegrees, 1e-5f);
    std::vector<std::string> visited;
    // At most 60 s, ending early at the fourth entry, since a return to the first target is what
    // proves the loop. The empty name before the first choice is skipped, and a target held over
    // many ticks counts once.
    for (int i = 0; i < 600 && visited.size() < 4; ++i) {
        const std::string current = cam1->mCurTarget.Get();
        if (!current.empty() && (visited.empty() || visited.back() != current))
            visited.push_back(current);
        Tick();
    }
    const std::vector<std::string> expected{"cam1_a", "cam1_b", "cam1_c", "cam1_a"};
    EXPECT_EQ(visited, expected);
}

TEST_F(SecurityCamTest, AMissingTargetRevertsToRandomWandering)
{
    // "first" exists but names a follower that does not, so the failure shows up when the camera
    // moves on. "loop" names itself and can go on for good.
    Make<Target>("Target", {"TargetName=first", "Origin=760 20 200", "Target=ghost"});
    Make<Target>("Target", {"TargetName=loop", "Origin=760 20 200", "Target=loop"});
    const struct {
        const char* target;
        const char* trace;  // null: none, it keeps patrolling
        // The primary target is looked up at once. The follower is needed only after the first
        // point has been held, at most 5.8 s by the next test, so 8 s is enough; 12 s covers two
        // such rounds of "loop".
        float within;
    } cases[] = {
        {"nowhere", "Couldn't find primary target nowhere.", 1.0f},
        {"first", "Couldn't find secondary target ghost.", 8.0f},
        {"loop", nullptr, 12.0f},
    };
    for (const auto& c : cases) {
        // Without this, the message of an earlier case would answer for the next one.
        sTraces.clear();
        securitycam* cam = Camera({"TargetName=p", "Origin=760 110 104", "Origin2=760 40 200", "YawRange=80",
                                   "PitchRange=30", "YawSpeed=180", "PitchSpeed=180", "ScanTime=2",
                                   std::string("target=") + c.target});
        Seconds(c.within);
        if (c.trace) {
            EXPECT_TRUE(Traced(c.trace)) << c.target;
            EXPECT_TRUE(Traced("Reverting to random wander.")) << c.target;
            // Reverting also empties the target key, so the camera is left with no patrol to go
            // back to.
            EXPECT_STREQ(cam->mTarget.Get(), "") << c.target;
        } else {
            EXPECT_FALSE(Traced("Reverting to random wander.")) << c.target;
            EXPECT_STREQ(cam->mCurTarget.Get(), c.target);
        }
        EXPECT_EQ(cam->mState.Get(), securitycam::kCam_Wander);
        cam->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
}

TEST_F(SecurityCamTest, WithScanTime2APointIsLeftOneToTwoSecondsAfterArrivalOrFiveAfterChoosing)
{
    // Seen from the camera the two targets lie about 72 degrees to either side of its rest
    // direction. The swing of 143 degrees takes under half a second at 360 degrees a second and
    // cannot be finished in 5 s at 1 degree a second.
    Make<Target>("Target", {"TargetName=left", "Origin=560 20 170", "Target=right"});
    Make<Target>("Target", {"TargetName=right", "Origin=960 20 170"});
    const struct {
        const char* speed;
        // Counted from arrival for the fast camera and from the choice for the slow one, which
        // does not arrive.
        float least, most;  // seconds a point is held
    } cases[] = {{"360", 1.0f, 3.3f}, {"1", 5.0f, 5.8f}};
    for (const auto& c : cases) {
        securitycam* cam = Camera({"TargetName=s", "Origin=760 110 104", "Origin2=760 40 200", "YawRange=80",
                                   "PitchRange=40", std::string("YawSpeed=") + c.speed,
                                   std::string("PitchSpeed=") + c.speed, "ScanTime=2", "target=left"});
        std::vector<float> chosen, arrived;
        std::string current;
        // Four choices take at most 3 x 5.8 = 17.4 s of these 20.
        for (int i = 0; i < 200 && chosen.size() < 4; ++i) {
            Tick();
            if (current != cam->mCurTarget.Get()) {
                current = cam->mCurTarget.Get();
                chosen.push_back(GameApp::mGameTime);
                arrived.push_back(-1.0f);
            }
            // Bit 2 of CheckPoint means the camera looks at the point; the first tick with it is
            // the arrival. -1 marks a point not reached yet.
            if (!arrived.empty() && arrived.back() < 0.0f && (cam->CheckPoint(cam->mWanderPoint.Get(), false) & 2))
                arrived.back() = GameApp::mGameTime;
        }
        ASSERT_GE(chosen.size(), 3u) << c.speed;
        // The first point is left out because the camera comes to it from its rest direction, and
        // the last because nothing has replaced it yet.
        for (size_t k = 1; k + 1 < chosen.size(); ++k) {
            const float from = arrived[k] >= 0.0f ? arrived[k] : chosen[k];
            const float held = chosen[k + 1] - from;
            // The small allowance is for rounding in the summed game time.
            EXPECT_GE(held, c.least - 0.01f) << c.speed << " " << k;
            EXPECT_LE(held, c.most) << c.speed << " " << k;
            EXPECT_LE(chosen[k + 1] - chosen[k], 5.8f) << c.speed << " " << k;
        }
        cam->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
}

TEST_F(SecurityCamTest, TheServoSoundsWhileTurningUnlessSilent)
{
    const int16_t servo = SoundProperty::FindSound("SecCamServo");
    // Index 0 stands for no sound, so a valid sound has to lie above it for the later comparisons
    // to mean anything.
    ASSERT_GT(servo, 0);
    const struct {
        const char* flags;
        bool heard;
    } cases[] = {{"0", true}, {"8", false}};
    for (const auto& c : cases) {
        securitycam* cam = Camera({"TargetName=servo", "Origin=700 64 160", "Origin2=700 64 260", "YawRange=60",
                                   "YawSpeed=30", std::string("spawnflags=") + c.flags});
        // The point is 50 degrees to the side and within the range of 60. At 30 degrees a second
        // the camera is still turning after the ten ticks below, which cover about 30 degrees.
        cam->mWanderPoint = At(kHallPivot, 50.0f, 0.0f, 10.0f);
        cam->mSeekTime = GameApp::mGameTime + 100.0f;
        bool heard = false;
        for (int i = 0; i < 10; ++i) {
            Tick();
            // One tick with the servo is enough; the sound need not be there from the first.
            heard = heard || cam->mSound.GetSoundIndex() == servo;
        }
        EXPECT_EQ(heard, c.heard) << c.flags;
        // This holds for the silent camera too, so its quiet comes from the flag and not from
        // standing still.
        EXPECT_GT(cam->mMoved.Get(), 0.0f);
        // Still for more than half a second: quiet.
        cam->ExecuteCommandString("Off", nullptr);
        Seconds(0.7f);
        EXPECT_EQ(cam->mSound.GetSoundIndex(), 0) << c.flags;
        cam->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
}

TEST_F(SecurityCamTest, CommandsAndTriggerSwitchTheCamera)
{
    // The flag 16 makes the camera start switched off.
    securitycam* cam = Camera({"TargetName=sw", "Origin=700 64 160", "Origin2=700 64 260", "spawnflags=16"});
    EXPECT_EQ(cam->mState.Get(), securitycam::kCam_Off);
    struct Step {
        const char* line;
        int state;
    };
    // The steps build on one another, so their order matters. Commands match in any case,
    // repeating the current state changes nothing, and trigger toggles between Off and Wander.
    // After die no command leads back, though each is still accepted and returns 1.
    const Step steps[] = {
        {"off", securitycam::kCam_Off},      {"On", securitycam::kCam_Wander},   {"on", securitycam::kCam_Wander},
        {"trigger", securitycam::kCam_Off},  {"trigger", securitycam::kCam_Wander}, {"OFF", securitycam::kCam_Off},
        {"die", securitycam::kCam_Dead},     {"on", securitycam::kCam_Dead},     {"trigger", securitycam::kCam_Dead},
        {"off", securitycam::kCam_Dead},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(cam->ExecuteCommandString(s.line, nullptr), 1) << s.line;
        EXPECT_EQ(cam->mState.Get(), s.state) << s.line;
    }
    // Off and dead cameras neither turn nor notice anyone.
    Person("ignored", At(kHallPivot, 0.0f, 0.0f, 50.0f));
    // Compared exactly afterwards, because a dead camera must not turn even by a rounding error,
    // with a character standing straight ahead of it.
    const float yaw = cam->mYaw.Get();
    Seconds(1.0f);
    EXPECT_EQ(cam->mState.Get(), securitycam::kCam_Dead);
    EXPECT_EQ(cam->mYaw.Get(), yaw);
}

TEST_F(SecurityCamTest, SpawnKeysDefaultsAndTheRestDirection)
{
    securitycam* plain = Camera({"TargetName=plain", "Origin=700 64 160"});
    EXPECT_TRUE(Traced("Origin2 not found -- camera will not work properly"));
    // Along the first axis: heading a quarter turn, level.
    EXPECT_NEAR(plain->mBaseYaw.Get(), 1.5707964f, 1e-5f);
    EXPECT_NEAR(plain->mBasePitch.Get(), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(plain->mYaw.Get(), plain->mBaseYaw.Get());
    // The default speeds are radians per second.
    EXPECT_FLOAT_EQ(plain->mYawSpeed.Get(), 45.0f);
    EXPECT_FLOAT_EQ(plain->mPitchSpeed.Get(), 45.0f);
    EXPECT_FLOAT_EQ(plain->mYawRange.Get(), 0.0f);
    EXPECT_FLOAT_EQ(plain->mScanTime.Get(), 10.0f);
    EXPECT_FLOAT_EQ(plain->mLightCone.Get(), 1.0f);
    EXPECT_FLOAT_EQ(plain->mLightColor.Get().y, 1.0f);
    // 0 means no corona; a chosen sprite is stored as its index plus one, as the end of this test
    // shows.
    EXPECT_EQ(plain->mCoronaIndex.Get(), 0);
    EXPECT_EQ(plain->mState.Get(), securitycam::kCam_Wander);
    EXPECT_EQ(plain->mBoundRadius.Get(), 0.0f);
    EXPECT_EQ(plain->mCollideWorld.Get(), 0);
    // The first look for characters is due within half a second of spawning.
    EXPECT_LE(plain->mCheckTime.Get() - GameApp::mGameTime, 0.5f);

    // Looking west and down at 45 degrees, the lens 10 units ahead of the pivot.
    securitycam* aimed = Camera({"TargetName=aimed", "Origin=700 64 160", "Origin2=600 -36 160",
                                 "Origin3=692.9289 56.9289 160", "corona=3"});
    // Origin2 lies 100 units west and 100 below: heading a quarter turn to the negative side, and
    // 45 degrees down, which counts as positive pitch.
    EXPECT_NEAR(aimed->mBaseYaw.Get(), -1.5707964f, 1e-5f);
    EXPECT_NEAR(aimed->mBasePitch.Get(), 0.7853982f, 1e-5f);
    // Origin3 is about 7.07 units west and 7.07 below the pivot, 10 units along the view. The
    // offset is kept in the camera's own axes, so it becomes 0, 0, 10 and turns with the camera.
    EXPECT_NEAR(aimed->mLightOffset.Get().x, 0.0f, 1e-3f);
    EXPECT_NEAR(aimed->mLightOffset.Get().y, 0.0f, 1e-3f);
    EXPECT_NEAR(aimed->mLightOffset.Get().z, 10.0f, 1e-3f);
    int large = 0;
    GetSpriteData("corona_large", &large);
    EXPECT_EQ(aimed->mCoronaIndex.Get(), large + 1);
}

TEST_F(SecurityCamTest, TheLightSpotGrowsWithTheDistanceFrom20To90)
{
    const struct {
        // The second value is the squared distance, and the cone multiplies it: cone 2 at 45000
        // gives the same radius as cone 1 at 90000, which is 300 units. Up to 30 units away the
        // radius stays at 20, and from 720 units on it stays just under 90. A cone of zero or less
        // gives the minimum at any distance.
        float cone, squared, radius;
    } cases[] = {{1, 0, 20},           {1, 900, 20},     {1, 90000, 32.010f}, {2, 45000, 32.010f},
                 {1, 518400, 89.757f}, {1, 4e6f, 89.757f}, {0, 1e6f, 20},     {-1, 1e6f, 20}};
    for (const auto& c : cases)
        EXPECT_NEAR(securitycam::LightSpotRadius(c.cone, c.squared), c.radius, 1e-3f) << c.cone << " " << c.squared;

    // On the client of a hardware rasteriser at detail 2, the spot lies 6 units short of what the
    // lens looks at; below detail 2 there is none.
    app->mRasterizerChoice = GEngine::kRasterizer_Primary;
    app->mPreferences.mDetail = 2;
    securitycam* cam = Camera({"TargetName=spot", "Origin=700 64 160", "Origin2=700 64 260", "spawnflags=4"});
    // Gives the server's camera time to reach the client, whose copy owns the light.
    Seconds(0.3f);
    auto* copy = static_cast<securitycam*>(ClientCopyOf(cam));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->mLight.GetLight(), nullptr);
    EXPECT_TRUE(copy->mLight.IsEnabled());
    // The north wall of the hall is at z 224, 32 + 32 units from the ray's start.
    EXPECT_NEAR(copy->mLight.GetPosition().z, 218.0f, 0.01f);
    EXPECT_NEAR(copy->mLight.GetRange(), securitycam::LightSpotRadius(1.0f, 32.0f * 32.0f), 0.01f);
    cam->ExecuteCommandString("Off", nullptr);
    Seconds(0.2f);
    EXPECT_FALSE(copy->mLight.IsEnabled());

    // The flag value 5 is 4 plus 1, and the bit 1 takes the light away although the detail is high
    // enough. The last row is the same detail without that bit.
    const struct {
        int detail;
        const char* flags;
        bool lit;
    } views[] = {{1, "4", false}, {2, "5", false}, {2, "4", true}};
    for (const auto& v : views) {
        app->mPreferences.mDetail = v.detail;
        securitycam* other = Camera({"TargetName=spot2", "Origin=700 64 160", "Origin2=700 64 260",
                                     std::string("spawnflags=") + v.flags});
        Seconds(0.3f);
        auto* otherCopy = static_cast<securitycam*>(ClientCopyOf(other));
        ASSERT_NE(otherCopy, nullptr);
        // An unlit camera may have no light at all or one that is disabled; either counts as dark.
        EXPECT_EQ(otherCopy->mLight.GetLight() != nullptr && otherCopy->mLight.IsEnabled(), v.lit)
            << v.detail << " " << v.flags;
        other->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
}

TEST_F(SecurityCamTest, TheClientDrawsTheCoronaAtTheLensWhileLooking)
{
    // Detail 1 is enough for the corona, though the light spot needs 2.
    app->mPreferences.mDetail = 1;
    const struct {
        const char* flags;
        const char* command;  // null: none
        int objects;          // corona and solid
    } cases[] = {{"0", nullptr, 2}, {"1", nullptr, 1}, {"0", "Off", 1}, {"0", "Die", 1}};
    // The solid is listed in every case, so the count drops from 2 to 1 when the corona is left
    // out by the flag 1 or by a camera that is off or dead.
    for (const auto& c : cases) {
        securitycam* cam = Camera({"TargetName=lens", "Origin=700 64 160", "Origin2=700 64 260",
                                   "Origin3=700 64 170", "corona=2", "LightColor=1 0 0",
                                   std::string("spawnflags=") + c.flags});
        if (c.command)
            cam->ExecuteCommandString(c.command, nullptr);
        Seconds(0.3f);
        auto* copy = static_cast<securitycam*>(ClientCopyOf(cam));
        ASSERT_NE(copy, nullptr);
        RenderObject* objects[8] = {};
        EXPECT_EQ(copy->GetRenderObjects(objects, 8), c.objects) << c.flags << " " << (c.command ? c.command : "");
        auto* corona = dynamic_cast<CoronaSprite*>(copy->mCorona.GetSprite());
        // The sprite exists and carries the colour from LightColor even in the cases where it is
        // not handed out for drawing, so these checks apply to all four.
        ASSERT_NE(corona, nullptr);
        EXPECT_FLOAT_EQ(corona->mCoronaColour[0], 1.0f);
        EXPECT_FLOAT_EQ(corona->mCoronaColour[1], 0.0f);
        if (c.objects == 2) {
            // The corona comes first in the list, before the solid.
            EXPECT_EQ(objects[0], static_cast<RenderObject*>(corona));
            // At the lens, facing where the camera looks, within 100 degrees of it.
            EXPECT_NEAR(corona->mPosition.z, 170.0f, 1e-3f);
            EXPECT_NEAR(corona->mPosition.x, 700.0f, 1e-3f);
            EXPECT_NEAR(corona->mDirection.z, 1.0f, 1e-5f);
            // 1.745329 radians are 100 degrees. The cosine is about -0.17, so the corona can be
            // seen from slightly behind the lens's side as well.
            EXPECT_NEAR(corona->mConeThreshold, std::cos(1.745329f), 1e-5f);
        }
        cam->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
    // Detail 0: no corona.
    app->mPreferences.mDetail = 0;
    auto* copy = static_cast<securitycam*>(ClientCopyOf(cam1));
    ASSERT_NE(copy, nullptr);
    RenderObject* objects[8] = {};
    // What is left is the solid.
    EXPECT_EQ(copy->GetRenderObjects(objects, 8), 1);
}

TEST_F(SecurityCamTest, MalformedKeysNeitherCrashNorHang)
{
    Make<Target>("Target", {"TargetName=self", "Origin=760 20 200", "Target=self"});
    // Each set tries another kind of bad value: negative ranges and speeds, no scan time with a
    // target that names itself, huge numbers, nan and infinity, a rest direction of zero length,
    // and corona numbers far out of range or negative. Angle wrapping and target lookups must come
    // to an end with all of them.
    const std::vector<std::vector<std::string>> keySets = {
        {"YawRange=-40", "PitchRange=-20", "YawSpeed=-90", "PitchSpeed=-90"},
        {"ScanTime=0", "target=self"},
        {"ScanTime=-5", "YawRange=720", "PitchRange=1e30"},
        {"YawRange=nan", "PitchSpeed=nan", "ScanTime=nan", "LightCone=nan", "LightColor=nan nan nan"},
        {"Origin2=nan 0 0", "Origin3=inf 0 0"},
        {"Origin2=700 64 160", "corona=99"},
        {"YawSpeed=inf", "PitchSpeed=-inf", "LightCone=-1e30", "corona=-1"},
    };
    // With these settings the client's corona and light code runs on the bad values too, not just
    // the server's camera.
    app->mRasterizerChoice = GEngine::kRasterizer_Primary;
    app->mPreferences.mDetail = 2;
    Char* person = Person("target_person", At(kHallPivot, 10.0f, 0.0f, 50.0f));
    for (const auto& keys : keySets) {
        std::vector<std::string> pairs{"TargetName=bad", "Origin=700 64 160", "Origin2=700 64 260", "corona=1"};
        // The bad keys come after the usual ones, so a key such as Origin2 can occur twice in the
        // list.
        pairs.insert(pairs.end(), keys.begin(), keys.end());
        std::string joined;
        for (const std::string& k : keys)
            joined += k + " ";
        securitycam* bad = Camera(pairs);
        ASSERT_NE(bad, nullptr) << joined;
        for (int i = 0; i < 300; ++i) {
            // Every 2 s the character jumps to another heading up to 60 degrees off the rest
            // direction, in and out of what the cameras can cover, so that tracking and losing are
            // exercised during the 30 s.
            if (i % 20 == 0)
                person->SetPosition(At(kHallPivot, float(RandomInt(-60, 60)), 0.0f, 50.0f));
            Tick();
        }
        // Coming out of the loop is the main result; beyond that the state must still be one the
        // camera knows.
        EXPECT_LE(bad->mState.Get(), securitycam::kCam_Dead) << joined;
        bad->ExecuteCommandString("Delete", nullptr);
        Tick();
    }
}

} // namespace
