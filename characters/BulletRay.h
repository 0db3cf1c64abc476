#pragma once

#include <cstdint>

#include "engine/Vector3.h"

class Char;
class GameEntity;
struct AmmoEffect;
struct AmmoEntry;
struct TraceResult;

// One pellet's flight: a short-lived record a gun builds on its stack and traces at once on the
// server. The ray loses power with distance and with every wall it passes, leaves decals and
// impact effects, hands every entity it hits to that entity's OnShot (a character's hands the
// hit back to ApplyShot) and at the end tells the AI what it hit. Nothing here is replicated by
// itself: decals, effects and sounds go through the server's senders.
class BulletRay {
public:
    // The ammunition types, indices into "9mmHP", "9mmFMJ", "45HP", "45FMJ", "223", "buckshot",
    // "breaching", "lessthanlethal", "9mmHPS", "9mmFMJS".
    static constexpr int32_t kAmmo_Breaching = 6;
    static constexpr int32_t kAmmo_LessThanLethal = 7;
    // The world trace of one flight segment: world geometry, solid and skinned actors.
    static constexpr uint32_t kTraceMask = 0x31009a;
    // The far-side probe through a surface: world geometry and solid actors.
    static constexpr uint32_t kProbeMask = 0x21009a;
    // A character's own body, probed for the exit wound.
    static constexpr uint32_t kBodyMask = 0x100000;
    // The purpose word the entities' ray tests get: a shot.
    static constexpr uint32_t kTracePurpose = 1;
    static constexpr float kRange = 7200.0f;
    // How deep the far side of a surface or a body is looked for.
    static constexpr float kProbeDepth = 12.0f;
    // Hits nearer the muzzle than this take the close decal and the close multiplier.
    static constexpr float kCloseRange = 60.0f;
    // Nearer than this a shot keeps its whole strength.
    static constexpr float kNoFalloffRange = 720.0f;
    // How far a flight goes on past an entity that neither stopped nor moved it, so that the
    // next trace does not report the same surface at distance 0.
    static constexpr float kStepPastEntity = 0.01f;

    BulletRay(const Vector3& origin, const Vector3& direction, float initialPower, int32_t ammoType,
              GameEntity** traceEntities, int16_t traceEntityCount, Char* shooter, int32_t effects)
        : mPoint(origin),
          mOrigin(origin),
          mDirection(direction),
          mPower(initialPower),
          mInitialPower(initialPower),
          mAmmoType(ammoType),
          mShooter(shooter),
          mEffects(effects),
          mTraceEntities(traceEntities),
          mTraceEntityCount(traceEntityCount)
    {
    }

    virtual ~BulletRay() = default;

    // Flies the ray from mPoint along mDirection, kRange units a segment, until its power falls
    // below half the initial power or a segment hits nothing; the entities of the trace-entity
    // list are not hit. Each segment keeps 1 - d / kRange of the power, so one reaches at most
    // kRange / 2. A protected character (a child, or with "shootgoodguys" off anyone but a
    // suspect shot by the player's side) stops the ray unharmed. At the end the AI hears of the
    // character shot (NotifyAIShot) or of the last impact (NotifyAINoise); a ray that died of
    // distance tells it nothing. Server.
    void Trace();

    // A hit on world geometry or on a solid world entity: the entry (or close) decal, the
    // penetration probe kProbeDepth deep that costs power by the thickness, the impact effects,
    // and when the ray passes, its point 2 units past the far side with the exit decal there.
    void HitSurface(TraceResult* hit);
    // The impact decal of a solid actor's OnShot at the hit: HitSurface.
    void AddDecal(TraceResult* hit) { HitSurface(hit); }

    // The damage of a hit on the character: the body region from the hit polygon's colour, the
    // health and skill lost from the character's ammunition table, "downed" or "killed", the
    // entry and exit wounds; the ray stays in the body or leaves it through the exit wound.
    // Called by the character's OnShot after that operation's own guards. Virtual so that a
    // test can stand in for the damage.
    virtual void ApplyShot(TraceResult* hit, Char* target);

    // The material's impact effect at the hit and its glass or steel sound; with `stopped` the
    // material's ricochet odds may send a "ric%d" sound at the ray's point.
    void ImpactEffect(TraceResult* hit, int stopped);

    // The ray's current point; starts at the origin and moves along the ray.
    Vector3 mPoint;
    // The muzzle point the shot was fired from.
    Vector3 mOrigin;
    // Unit vector of the ray.
    Vector3 mDirection;
    float mPower;
    float mInitialPower;
    // 0 to 9 (above).
    int32_t mAmmoType;
    // The character that fired; not owned, null for none.
    Char* mShooter;
    // Set after the ray left a body through an exit wound.
    int32_t mExit = 0;
    // Non-zero when the ray produces impact effects and sounds.
    int32_t mEffects;
    // Entities the flight's traces pass through (the shooter's own side of the trace).
    GameEntity** mTraceEntities;
    int16_t mTraceEntityCount;

private:
    bool IsSpent() const { return mPower < 0.5f * mInitialPower; }
    // The record of the ray's ammunition type in the row; null when there is none.
    const AmmoEffect* RecordOf(const AmmoEntry* row) const;
    // The exit wound through the character's own body; false when the ray stays in it.
    bool LeaveBody(Char* target, const AmmoEffect& record, bool blood);
};
