#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/Vector3.h"
#include "objects/EntityHandle.h"
#include "objects/SoundProperty.h"
#include "platform/WindowMessages.h"
#include "ui/hud/HudElement.h"
#include "ui/hud/HudViewport.h"

class Char;
class Font;
class GameEntity;

// The helmet-camera view of one officer of the element in the top-right corner, framed by four
// pieces with the officer's name; while that officer is down it shows TV static with its noise.
class RemoteView : public HudViewport {
public:
    enum Piece { kTop = 0, kLeft = 1, kRight = 2, kBottom = 3 };
    static constexpr int kStaticFrames = 3;
    static constexpr int kEdge = 10;
    static constexpr int kSmallSetWidth = 800;
    static constexpr int kNameWidth = 130;
    static constexpr int kNameHeight = 20;
    static constexpr float kStaticPeriod = 0.1f;
    static constexpr const char* kNameSprite = "UI_VPORT_NAME";
    static constexpr const char* kNoise = "APPLIANCE_TVSNOW_LP";
    static constexpr const char* kBlueFont = "arial_15pt_blue_vest";
    static constexpr const char* kRedFont = "arial_15pt_red_vest";

    // The officer may be null (no officer to show).
    explicit RemoteView(Char* officer);
    ~RemoteView() override;

    // Lays the art set of the chosen display width out against the display's right edge.
    void OnWindowResize() override;
    void Draw() override;
    void Update() override;
    int HandleCommand(int, int) override { return 0; }
    int MouseStep() override { return 0; }
    void SetDimmed(int) override {}

    // Without an officer nothing changes.
    virtual void SetOfficer(Char* officer);
    // Stops the view's noise when it plays.
    virtual void StopSound();

    Char* GetOfficer() const { return mOfficer; }
    ResourceHandle GetPiece(int piece) const { return mPieces[piece]; }
    WindowPoint GetPiecePosition(int piece) const { return mPiecePositions[piece]; }
    ResourceHandle GetStatic(int frame) const { return mStatics[frame]; }
    int GetStaticFrame() const { return mStaticFrame; }
    WindowPoint GetPictureCorner() const { return mPictureCorner; }
    ResourceHandle GetNameSprite() const { return mNameSprite; }
    WindowPoint GetNamePosition() const { return mNamePosition; }
    Font* GetNameFont() const { return mNameFont; }
    int IsNoisePlaying() const { return mNoise.IsPlaying(); }
    int IsLaidOut() const { return mLaidOut; }

private:
    void DrawPicture();
    void DrawStatic();
    void DrawName();

    Char* mOfficer = nullptr;
    ResourceHandle mPieces[4] = {};
    ResourceHandle mStatics[kStaticFrames] = {};
    int32_t mStaticFrame = 0;
    WindowPoint mPiecePositions[4] = {};
    WindowPoint mPictureCorner{};
    float mNextStaticChange = 0.0f;
    ResourceHandle mNameSprite = 0;
    WindowPoint mNamePosition{};
    Font* mNameFont = nullptr;
    SoundProperty mNoise;
    int32_t mLaidOut = 0;
};

// The death camera that replaces the player view in the main panel once the player is down: a
// flight around the body that turns towards the attacker, or on maps with map flag bit 0 a fixed
// view; then a fade to black and the end of the mission.
class CameraView : public HudElement {
public:
    enum Mode { kMode_None = 0, kMode_Flight = 1, kMode_Fixed = 2 };
    static constexpr uint32_t kTraceMask = 0x21009C;
    static constexpr float kTraceMiss = 1e8f;
    static constexpr float kLookDistance = 120.0f;
    static constexpr float kNoAttackerDistance = 72.0f;
    static constexpr float kNoAttackerHeight = 60.0f;
    static constexpr float kBehindDistance = 96.0f;
    static constexpr float kAboveHeight = 60.0f;
    static constexpr float kMinDistance = 72.0f;
    static constexpr float kWallGap = 8.0f;
    static constexpr float kActorGap = 8.0f;
    static constexpr float kOrbitRate = 0.7853982f; // 45 degrees a second
    static constexpr float kOrbitGrowth = 12.0f;
    static constexpr float kNoAttackerTurn = 0.5235988f; // 30 degrees
    static constexpr int kQuitButton = 49;

    explicit CameraView(Char* player);
    ~CameraView() override = default;

    void Draw() override;
    void Update() override;
    // Takes every button; "quitprompt" pressed ends the mission unless map flag bit 0 is set.
    int HandleCommand(int button, int pressed) override;
    // The player can no longer look around.
    int MouseStep() override { return 1; }
    void SetDimmed(int) override {}
    int CollectDrawables(RenderObject** out, int capacity) override;

    // Starts the death sequence.
    virtual void Start();
    // A new mode starts at stage 0 with no deadline.
    virtual void SetMode(int mode);
    void Stop() { SetMode(kMode_None); }
    virtual void UpdateNone() {}
    virtual void UpdateFlight();
    virtual void UpdateFixed();

    int IsStarted() const { return mStarted; }
    int GetMode() const { return mMode; }
    int GetStage() const { return mStage; }
    float GetDeadline() const { return mDeadline; }
    const Vector3& GetCameraPoint() const { return mCamera; }
    const Vector3& GetViewPoint() const { return mViewPoint; }
    const Vector3& GetLookTarget() const { return mLookTarget; }
    const Vector3& GetGoal() const { return mGoal; }
    float GetFollowFactor() const { return mFollow; }
    // The attacker while it still resolves in the client's world.
    GameEntity* GetAttacker() const;
    int IsFrozen() const { return mFrozen; }
    HudViewport& GetViewport() { return mViewport; }

private:
    // Stage 0 of both modes: the effect, the attacker and the view along the player's aim.
    void BeginStage();
    // The application's mission end, as a posted event.
    void EndMission();
    Vector3 BodyCentre() const;
    void FrameAttacker(Vector3& candidate, const Vector3& centre);
    void Orbit(Vector3& candidate, const Vector3& centre, float dt);
    void FollowGoal(const Vector3& candidate, float dt);
    bool Clear(const Vector3& from, const Vector3& to) const;
    bool Trace(const Vector3& from, const Vector3& to, Vector3* wallPoint) const;
    void SetPlayerEffect(int effect);

    float mHeadingScale = 0.0f;
    float mPitchScale = 0.0f;
    HudViewport mViewport;
    Char* mPlayer = nullptr;
    int32_t mMode = kMode_None;
    int32_t mStage = 0;
    float mDeadline = 0.0f;
    Vector3 mCamera;
    float mFollow = 0.0f;
    EntityHandle mAttacker;
    Vector3 mViewPoint;
    Vector3 mLookTarget;
    Vector3 mGoal;
    Vector3 mPreviousCamera;
    Vector3 mStartPoint;
    int32_t mFrozen = 0;
    float mStartTime = 0.0f;
    float mLastUpdate = 0.0f;
    int32_t mAttackerFramed = 0;
    int32_t mStarted = 0;
};
