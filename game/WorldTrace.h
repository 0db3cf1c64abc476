#pragma once

#include <cstdint>

#include "engine/Vector3.h"

class EntityList;
class GameEntity;
struct SolidHit;

// The squared distance that means "no hit".
constexpr float kTraceNoHit = 1e8f;

// Trace mask bits: the world geometry (the low 8 bits are its content mask), and the entity bits
// that start the entity pass (the entities' own tests read them).
constexpr uint32_t kTraceMask_World = 0x10000;
constexpr uint32_t kTraceMask_ContentBits = 0xFF;
constexpr uint32_t kTraceMask_Entities = 0xF00000;

// What a segment hit first.
struct TraceResult {
    Vector3 mPoint;
    int32_t mInside = 0;
    // Squared distance from the segment's start; kTraceNoHit for none.
    float mDistance = kTraceNoHit;
    int32_t mSurfaceFlags = 0;
    int32_t mMaterial = 0;
    // Turned toward the side the segment came from.
    Vector3 mNormal;
    GameEntity* mHitEntity = nullptr;
    int32_t mSkinValue = 0;

    // No hit: distance kTraceNoHit, the flags, entity and skin value 0; point and normal stay.
    void Clear();
    // The world geometry's hit: point, inside flag, distance, contents, surface kind and normal;
    // no entity.
    void FromWorldHit(const SolidHit& hit);
    // Takes a hit point nearer the segment's start than the hit held: cleared, then its distance
    // and point; false, and nothing changed, when it is no nearer.
    bool TakeNearer(const Vector3& start, const Vector3& hit);
};

// Most bounding candidates one entity pass keeps.
constexpr int kMaxTraceCandidates = 50;

// The first hit of start-end: the loaded scene's world geometry when the mask has
// kTraceMask_World, the server's actors (except `ignore`) when it has an entity bit. `extra` goes
// unchanged to every entity test. Counted in the "TraceRay" statistics.
TraceResult WorldTrace(const Vector3& start, const Vector3& end, GameEntity* ignore, uint32_t mask,
                       uint32_t extra);
// The same, not counted.
TraceResult WorldTraceNoCount(const Vector3& start, const Vector3& end, GameEntity* ignore,
                              uint32_t mask, uint32_t extra);
// The same ignoring every entity of the list (none for a count of 0).
TraceResult WorldTraceNoCount(const Vector3& start, const Vector3& end, GameEntity* const* ignore,
                              int ignoreCount, uint32_t mask, uint32_t extra);
// The same over the client's actors, counted in the "ClientTraceRay" statistics.
TraceResult ClientWorldTrace(const Vector3& start, const Vector3& end, GameEntity* ignore,
                             uint32_t mask, uint32_t extra);

// Whether the point lies within `radius` of a client actor that collides with actors, other than
// `ignore` (horizontally from its cylinder, within its height grown by the radius). `freePoint`
// gets the point pushed out of each actor it touches in turn; unchanged when none.
int PointHitsActor(const Vector3& point, float radius, Vector3* freePoint, GameEntity* ignore = nullptr);

// The entity pass over an actor list: every actor not in the ignore list whose bounding test
// meets the segment is a candidate (the first kMaxTraceCandidates only); the candidates run
// their precise tests nearest entry first, until one's entry lies no nearer than the best hit so
// far. `result` keeps the nearer of what it held and what the actors report.
void TraceEntities(const EntityList& actors, const Vector3& start, const Vector3& end,
                   GameEntity* const* ignore, int ignoreCount, uint32_t mask, TraceResult& result,
                   uint32_t extra);
