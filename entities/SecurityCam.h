#pragma once

#include <cstdint>

#include "entities/Actor.h"
#include "objects/EntityHandleProperty.h"
#include "objects/LightProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/SoundProperty.h"
#include "objects/SpriteProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

class Char;
class SightIterator;

// A servo-driven camera on a fixed pivot (mOrigin). The server looks for characters, follows
// the one it sees, hunts and scans where it lost it, and otherwise wanders between viewing
// directions or patrols a chain of Targets. Clients turn its solid, play the servo sound, draw a
// corona at the lens and cast a light spot where it looks.
class securitycam : public actor {
public:
    static constexpr uint32_t kClassId = 1022;
    enum : uint8_t {
        kCam_Track = 0,
        kCam_Hunt = 1,
        kCam_Scan = 2,
        kCam_Wander = 3,
        kCam_Off = 4,
        kCam_Dead = 5,
    };
    // mFlags bits.
    enum : int16_t {
        kFlag_NoLight = 1,
        kFlag_IgnoreWhileWandering = 2,
        kFlag_RestOnly = 4,
        kFlag_Silent = 8,
        kFlag_StartOff = 16,
    };
    // Point check bits.
    enum : int { kCheck_InView = 1, kCheck_OnTarget = 2, kCheck_Hidden = 4 };
    // Not converted from degrees: radians per second.
    static constexpr float kDefaultTurnSpeed = 45.0f;
    static constexpr float kDefaultScanTime = 10.0f;
    static constexpr float kThinkInterval = 0.5f;
    // How far beyond its ranges the camera still notices a point, radians.
    static constexpr float kReachMargin = 0.5263f;
    static constexpr float kInViewCos = 0.86603f;
    static constexpr float kOnTargetCos = 0.99939f;
    static constexpr int kAliveHealth = 15;
    static constexpr float kNoPause = 1e8f;

    ENTITY_CLASS(securitycam, actor);
    securitycam();

    // The keys, the rest direction from "Origin2" and the lens offset from "Origin3".
    void Spawn(int solidId, int lightId, ParamList& params) override;
    // Thinks every 0.5 s, turns by state, and runs the servo sound while turning.
    void Update(float dt) override;
    // "On", "Off", "Die", then the common commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Off becomes wander; dead stays dead; anything else becomes off.
    void Trigger() override;
    void CreateSceneObjects() override;
    // Client: the light spot and the corona at the lens.
    void UpdateSceneObjects(float dt) override;
    // The corona first while looking, then the actor's objects; nothing while invisible.
    int GetRenderObjects(RenderObject** out, int capacity) override;
    // The solid turned about the pivot from the rest direction to the current one.
    void PlaceSolid() override;

    // kCheck_ bits of a point, 0 when the camera cannot aim there; the trace adds kCheck_Hidden.
    int CheckPoint(const Vector3& point, bool trace);
    // One step toward the point at a share of the full turning speeds.
    void TurnToward(const Vector3& point, float speedFactor, float dt);
    // The point moved onto the edge of reach when it lies beyond the ranges.
    Vector3 ClampIntoReach(const Vector3& point) const;
    // The light spot's radius for a squared distance to what the lens looks at.
    static float LightSpotRadius(float lightCone, float squaredDistance);
    // The direction of a heading and pitch.
    static Vector3 ViewDirection(float yaw, float pitch);
    // A vector turned about the first axis by pitch, then about the second by yaw.
    static Vector3 Rotate(const Vector3& v, float yaw, float pitch);

    FloatProperty mYaw;
    FloatProperty mPitch;
    FloatProperty mYawRange;
    FloatProperty mPitchRange;
    FloatProperty mYawSpeed;
    FloatProperty mPitchSpeed;
    FloatProperty mBaseYaw;
    FloatProperty mBasePitch;
    VectorProperty mLightColor;
    ShortProperty mFlags;
    VectorProperty mLightOffset;
    SpriteProperty mCorona;
    ShortProperty mCoronaIndex;
    StringPairProperty mTarget;
    StringPairProperty mCurTarget;
    EntityHandleProperty mTrackEnt;
    ByteProperty mState;
    FloatProperty mCheckTime;
    FloatProperty mSeekTime;
    FloatProperty mHuntPauseTime;
    VectorProperty mWanderPoint;
    SoundProperty mSound;
    FloatProperty mMoved;
    FloatProperty mScanTime;
    FloatProperty mLightCone;
    LightProperty mLight;

private:
    bool Looking() const { return mState.Get() != kCam_Off && mState.Get() != kCam_Dead; }
    bool HasFlag(int flag) const { return (mFlags.Get() & flag) != 0; }
    // The tracked character, null when it no longer exists.
    Char* Tracked() const;
    // The next character in sight and in view with health above 15.
    Char* NextSeen(SightIterator& sight);
    // Takes the first seen character and tracks it.
    bool Acquire();
    void Forget();
    void Think();
    void ThinkTrack();
    void ThinkHunt();
    void ThinkScan();
    void ThinkWander();
    void ChooseRandomPoint();
    void ChoosePatrolPoint();
    void ScanStep(float dt);
    void UpdateServo();
    void UpdateLightSpot();
    void PlaceCorona();

    static void CmdOn(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CmdOff(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CmdDie(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[3];
};
