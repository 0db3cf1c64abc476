/*
 * Runs a scripted camera in one of two modes: a flight that frames the attacker, orbits the
 * player's body and fades out, or a fixed shot that waits and fades. Both end by posting the
 * mission's end. Start has to come first, as it picks the mode and sets the time from which the
 * first step is measured. Update then moves through mStage by comparing game time with mDeadline,
 * and the flight also steers mCamera towards mGoal. Draw makes the last collision checks on that
 * position and renders from it.
 */
#include <cmath>
#include <cstdlib>

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "engine/Geometry.h"
#include "entities/Actor.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "ui/PromptScreen.h"
#include "ui/hud/HudState.h"
#include "ui/hud/PlayerView.h"
#include "ui/hud/RemoteView.h"
#include "world/RenderObject.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFlightStage1 = 10.0f;
constexpr float kFlightStage2 = 15.0f;
constexpr float kFadeTime = 5.0f;
constexpr float kFixedPause = 2.0f;
constexpr float kFramingFollow = 0.7f;
constexpr float kOrbitFollow = 0.5f;
// Bounds this large mean a skin that is not loaded.
constexpr float kNoBounds = 1e6f;

float Distance(const Vector3& a, const Vector3& b) { return Minus(a, b).Length(); }

// Text that is not a number makes atof answer 0, and so the scale 0.
float ReadScale(const char* name)
{
    return static_cast<float>(std::atof(GetConsoleVariable(name, PlayerView::kDefaultScale)));
}

int MapFlagBit0() { return gGameApp ? gGameApp->GetMapFlagBit0() : 0; }

// Where the player's aim looks, kLookDistance out.
Vector3 AlongAim(const Vector3& eye, float heading, float pitch)
{
    // Heading 0 looks along +z and positive pitch looks down; heading pi/2 with pitch 0 gives (1,
    // 0, 0).
    const Vector3 direction{std::cos(pitch) * std::sin(heading), -std::sin(pitch), std::cos(pitch) * std::cos(heading)};
    return Plus(eye, Scaled(direction, CameraView::kLookDistance));
}

} // namespace

CameraView::CameraView(Char* player)
    : mViewport(WindowRect{0, 0, EngineGlobals::mClientWidth, EngineGlobals::mClientHeight}, nullptr, WindowPoint{}, 1),
      mPlayer(player)
{
    SetAnchor(kAnchor_TopLeft);
    // Shared HUD state: building a view replaces the player there, even with null.
    HudState::mPlayer = player;
}

void CameraView::SetMode(int mode)
{
    // Asking again for the running mode keeps its stage and deadline, so repeated calls do not
    // restart the sequence.
    if (mode == mMode)
        return;
    mMode = mode;
    mStage = 0;
    mDeadline = 0.0f;
}

void CameraView::Start()
{
    mStarted = 1;
    mHeadingScale = ReadScale(PlayerView::kHeadingScaleVariable);
    mPitchScale = ReadScale(PlayerView::kPitchScaleVariable);
    SetMode(MapFlagBit0() ? kMode_Fixed : kMode_Flight);
    // Cleared here as well, because SetMode returns early when the mode has not changed and a
    // restart would otherwise go on from the old stage.
    mStage = 0;
    mDeadline = 0.0f;
    mFollow = 0.0f;
    const Vector3 eye = mPlayer ? mPlayer->GetAimPosition() : Vector3{};
    mCamera = mPreviousCamera = mStartPoint = eye;
    mStartTime = mLastUpdate = GameApp::mGameTime;
    mAttackerFramed = 0;
}

int CameraView::HandleCommand(int button, int pressed)
{
    if (button == kQuitButton && pressed && !MapFlagBit0())
        EndMission();
    // The answer is 1 for every button, including those that did nothing.
    return 1;
}

int CameraView::CollectDrawables(RenderObject** out, int capacity) { return mViewport.CollectDrawables(out, capacity); }

void CameraView::EndMission()
{
    if (EngineGlobals::mApplication)
        PromptTarget(EngineGlobals::mApplication).Post(GameApp::kAppEvent_MissionEnd);
}

void CameraView::SetPlayerEffect(int effect) { mViewport.SetEffect(effect); }

void CameraView::Update()
{
    mViewport.Update();
    switch (mMode) {
    case kMode_Flight: UpdateFlight(); break;
    case kMode_Fixed: UpdateFixed(); break;
    default: UpdateNone(); break;
    }
    // Stamped after the stage has run, since UpdateFlight takes its time step from the previous
    // value.
    mLastUpdate = GameApp::mGameTime;
}

Vector3 CameraView::BodyCentre() const
{
    if (!mPlayer)
        return mCamera;
    BBox box;
    box.Reset();
    mPlayer->GetTraceBounds(&box);
    // Huge or inverted bounds count as not measured, and the entity's own position stands in.
    // Otherwise the middle of the box is used: corners (0, 0, 0) and (2, 4, 2) give (1, 2, 1).
    if (std::fabs(box.min.x) > kNoBounds || std::fabs(box.max.x) > kNoBounds || box.min.x > box.max.x)
        return mPlayer->mPos.Get();
    return Scaled(Plus(box.min, box.max), 0.5f);
}

bool CameraView::Trace(const Vector3& from, const Vector3& to, Vector3* wallPoint) const
{
    const TraceResult hit = ClientWorldTrace(from, to, mPlayer, kTraceMask, 0);
    if (!(hit.mDistance < kTraceMiss))
        return false;
    // Written on a hit only; after a miss the caller's point keeps its earlier value.
    if (wallPoint)
        *wallPoint = Minus(hit.mPoint, Scaled(hit.mNormal, kWallGap));
    return true;
}

bool CameraView::Clear(const Vector3& from, const Vector3& to) const { return !Trace(from, to, nullptr); }

// First stage of both modes. The attacker is captured once here, so a later change on the player
// does not redirect the camera. The goal equals the camera and the view point equals the look
// target, so nothing moves until a later stage picks new ones.
void CameraView::BeginStage()
{
    SetPlayerEffect(HudViewport::kEffect_Downed);
    mAttacker = mPlayer ? mPlayer->mAttacker.Get() : EntityHandle{};
    float heading = 0.0f, pitch = 0.0f;
    if (mPlayer) {
        mCamera = mPlayer->GetAimPosition();
        mPlayer->GetAimAngles(&heading, &pitch);
    }
    mViewPoint = mLookTarget = AlongAim(mCamera, heading, pitch);
    mGoal = mCamera;
    mAttackerFramed = 0;
}

GameEntity* CameraView::GetAttacker() const
{
    GameEntity* attacker = mAttacker.ResolveClient();
    // The handle is resolved on every call, so callers must expect null at any time. The kind test
    // is what makes the cast to actor in FrameAttacker valid.
    return attacker && attacker->IsKindOf("actor") ? attacker : nullptr;
}

void CameraView::FrameAttacker(Vector3& candidate, const Vector3& centre)
{
    GameEntity* attackerEntity = GetAttacker();
    // With nobody to frame, the spot lies at a fixed distance and height from the body, turned by
    // kNoAttackerTurn from the player's heading.
    if (!attackerEntity) {
        float heading = 0.0f;
        if (mPlayer)
            mPlayer->GetAimAngles(&heading, nullptr);
        const float turned = heading + kNoAttackerTurn;
        candidate = Plus(centre, Vector3{kNoAttackerDistance * std::sin(turned), kNoAttackerHeight,
                                         kNoAttackerDistance * std::cos(turned)});
        mLookTarget = centre;
        return;
    }
    const Vector3 attacker = static_cast<actor*>(attackerEntity)->mPos.Get();
    const TraceResult hit = ClientWorldTrace(mCamera, attacker, mPlayer, kTraceMask, 0);
    // A hit on the attacker itself is not an obstruction.
    const bool blocked = hit.mDistance < kTraceMiss && hit.mHitEntity != attackerEntity;
    // Once framed, a blocked line keeps the last goal and look target. The first framing is done
    // even when the line is blocked, so there is something to keep.
    if (blocked && mAttackerFramed)
        return;
    Vector3 towards = Minus(attacker, centre);
    Vector3 unit = towards;
    unit.Normalize();
    // Puts the body between camera and attacker. With the body at x = 0 and the attacker at x = 9,
    // the camera goes to -kBehindDistance and looks at x = 3.
    candidate = Minus(centre, Scaled(unit, kBehindDistance));
    // An attacker standing higher would push the spot below the body, so the height starts from
    // the body's at least.
    candidate.y = std::fmax(candidate.y, centre.y) + kAboveHeight;
    mLookTarget = Plus(centre, Scaled(towards, 1.0f / 3.0f));
    mAttackerFramed = 1;
}

void CameraView::Orbit(Vector3& candidate, const Vector3& centre, float dt)
{
    mLookTarget = centre;
    Vector3 d = Minus(mGoal, centre);
    float r = d.Length();
    // A goal on the centre has no direction, so the x axis stands in and the division below stays
    // defined.
    if (r < 0.001f) {
        d = Vector3{1.0f, 0.0f, 0.0f};
        r = 1.0f;
    }
    const Vector3 u = Scaled(d, 1.0f / r);
    // The turn is about the vertical axis and keeps u.y: a quarter turn takes (1, 0, 0) to (0, 0,
    // -1).
    const float a = std::fmod(kOrbitRate * dt, 2.0f * kPi);
    const float grown = r + kOrbitGrowth * dt;
    candidate = Plus(centre, Scaled(Vector3{u.x * std::cos(a) + u.z * std::sin(a), u.y, u.z * std::cos(a) - u.x * std::sin(a)},
                                   grown));
    Vector3 wall;
    if (!Trace(mLookTarget, candidate, &wall))
        return;
    candidate = wall;
    Vector3 second;
    // The unturned direction is tried too, and its wall point wins when it lies farther from the
    // body.
    if (Trace(mLookTarget, Plus(centre, Scaled(u, grown)), &second) &&
        Distance(second, mLookTarget) > Distance(candidate, mLookTarget))
        candidate = second;
}

void CameraView::FollowGoal(const Vector3& candidate, float dt)
{
    // A candidate that cannot see the look target replaces the goal only when the old goal cannot
    // see it either.
    if (Clear(mLookTarget, candidate) || !Clear(mLookTarget, mGoal))
        mGoal = candidate;

    // Closes a share of the remaining way: 10 units off, at a rate of 0.7 and a step of 0.1, the
    // camera moves 0.7.
    Vector3 next = Plus(mCamera, Scaled(Minus(mGoal, mCamera), mFollow * dt));
    const Vector3 out = Minus(next, mLookTarget);
    const float distance = out.Length();
    // Pushes the camera out along its own direction to kMinDistance; a distance of exactly 0 has
    // no direction and is left alone.
    if (distance > 0.0f && distance < kMinDistance)
        next = Plus(mLookTarget, Scaled(out, kMinDistance / distance));
    Vector3 wall;
    if (Trace(mCamera, next, &wall)) {
        next = wall;
        // Stopped at a wall with the target hidden while the goal sees it, the camera is placed by
        // a trace from the goal instead, which brings it to the goal's side of the wall.
        if (!Clear(mLookTarget, next) && Clear(mLookTarget, mGoal) && Trace(mGoal, next, &wall))
            next = wall;
    }
    mCamera = next;
    mViewPoint = Plus(mViewPoint, Scaled(Minus(mLookTarget, mViewPoint), mFollow * dt));
}

void CameraView::UpdateFlight()
{
    const float now = GameApp::mGameTime;
    const float dt = now - mLastUpdate;
    const Vector3 centre = BodyCentre();
    // Stages that pick no new spot, such as the fade, keep steering to the present goal.
    Vector3 candidate = mGoal;
    switch (mStage) {
    case 0:
        BeginStage();
        // BeginStage has just moved the goal, so the copy taken above is out of date.
        candidate = mGoal;
        mFollow = kFramingFollow;
        mDeadline = now + kFlightStage1;
        mStage = 1;
        break;
    case 1:
        FrameAttacker(candidate, centre);
        if (now > mDeadline) {
            mFollow = kOrbitFollow;
            mDeadline = now + kFlightStage2;
            mStage = 2;
        }
        break;
    case 2:
        Orbit(candidate, centre, dt);
        if (now > mDeadline) {
            SetPlayerEffect(HudViewport::kEffect_FadeToBlack);
            mDeadline = now + kFadeTime;
            mStage = 3;
        }
        break;
    case 3:
        if (now > mDeadline)
            mStage = 4;
        break;
    default:
        // If updates go on after the end is posted, the sequence begins again from stage 0.
        mStage = 0;
        EndMission();
        break;
    }
    FollowGoal(candidate, dt);
}

// Camera and view point stay where BeginStage put them, as this mode never calls FollowGoal. Two
// pauses of 2 and a fade of 5 make at least 9 of game time before the mission ends.
void CameraView::UpdateFixed()
{
    const float now = GameApp::mGameTime;
    switch (mStage) {
    case 0:
        BeginStage();
        mDeadline = now + kFixedPause;
        mStage = 1;
        break;
    case 1:
        if (now > mDeadline) {
            mDeadline = now + kFixedPause;
            mStage = 2;
        }
        break;
    case 2:
        if (now > mDeadline) {
            SetPlayerEffect(HudViewport::kEffect_FadeToBlack);
            mDeadline = now + kFadeTime;
            mStage = 3;
        }
        break;
    case 3:
        if (now > mDeadline)
            mStage = 4;
        break;
    default:
        mStage = 0;
        EndMission();
        break;
    }
}

void CameraView::Draw()
{
    // Once frozen, the view stays at the last position drawn, whatever Update computes.
    if (mFrozen) {
        mCamera = mPreviousCamera;
    } else {
        // Tests the whole way from the last drawn position, so a wall crossed between two draws is
        // noticed.
        const TraceResult hit = ClientWorldTrace(mPreviousCamera, mCamera, mPlayer, kTraceMask, 0);
        if (hit.mDistance < kTraceMiss && hit.mDistance > kWallGap * kWallGap) {
            Vector3 back = Minus(hit.mPoint, mPreviousCamera);
            back.Normalize();
            mCamera = Minus(hit.mPoint, Scaled(back, kWallGap));
        }
        Vector3 free;
        if (PointHitsActor(mCamera, kActorGap, &free, mPlayer)) {
            // The free spot is used only if it lies inside a cell; failing that, the camera goes
            // back and freezes.
            if (ClientPointInCell(free)) {
                mCamera = free;
            } else {
                mCamera = mPreviousCamera;
                mFrozen = 1;
            }
        }
    }
    mPreviousCamera = mCamera;
    // The body must be visible from outside, so its skins get all view classes for this render.
    if (mPlayer)
        mPlayer->SetSkinsParam(kRenderObject_ViewClasses);
    mViewport.RenderView(mCamera, mViewPoint, 0.0f);
    if (mPlayer) {
        const uint32_t own = mPlayer->mCharID.Get();
        // Takes the player's own class out again after the render: id 3 clears bit value 8, while
        // ids from 24 up clear nothing.
        mPlayer->SetSkinsParam(kRenderObject_ViewClasses & ~(own < 24 ? 1u << own : 0u));
    }
}
