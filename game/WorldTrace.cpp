#include "game/WorldTrace.h"

#include "world/Solid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "entities/Actor.h"
#include "game/ActorTraceBounds.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "objects/Client.h"
#include "objects/CollisionPass.h"
#include "objects/EntityList.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"

namespace {

struct TraceCandidate {
    actor* entity;
    float entry;
    float exit;
};

// std::sort sorts this many by insertion, which keeps equal ones in their order.
constexpr int kSortedInOrder = 16;
constexpr float kWholeSegment = std::numeric_limits<float>::infinity();

// Entries are parameters along the segment; squared, times the squared length, they compare
// with the result's squared distance.
float LengthSquared(const Vector3& start, const Vector3& end)
{
    Vector3 delta;
    end.Sub(delta, start);
    return delta.LengthSquared();
}

// The parameter along the segment beyond which an entry is no nearer than `distance`, with a
// margin past rounding; the whole segment before any hit.
float Reach(const Vector3& start, const Vector3& end, float distance)
{
    if (!(distance < kTraceNoHit))
        return kWholeSegment;
    const float lengthSquared = LengthSquared(start, end);
    if (!(distance < lengthSquared))
        return kWholeSegment;
    return std::sqrt(distance / lengthSquared) * 1.001f + 1e-6f;
}

// Whether the sorted candidates are in the order they would take among any others: no entry is
// NaN and, when the sort need not have kept equal entries in their order, none is equal.
bool SortedAlone(const TraceCandidate* candidates, int count, bool inOrder)
{
    for (int i = 0; i < count; ++i)
        if (std::isnan(candidates[i].entry) || (!inOrder && i > 0 && candidates[i].entry == candidates[i - 1].entry))
            return false;
    return true;
}

bool IsIgnored(const GameEntity* entity, GameEntity* const* ignore, int count)
{
    for (int i = 0; i < count; ++i)
        if (ignore[i] == entity)
            return true;
    return false;
}

void Count(GameApp::TraceStatKind kind)
{
    if (gGameApp)
        gGameApp->CountTrace(kind);
}

TraceResult Trace(const EntityList* actors, const Vector3& start, const Vector3& end,
                  GameEntity* const* ignore, int ignoreCount, uint32_t mask, uint32_t extra)
{
    TraceResult result;
    result.mDistance = kTraceNoHit;
    if (mask & kTraceMask_World)
        TraceWorldGeometry(start, end, mask & kTraceMask_ContentBits, result);
    if ((mask & kTraceMask_Entities) && actors)
        TraceEntities(*actors, start, end, ignore, ignoreCount, mask, result, extra);
    if (result.mDistance == kTraceNoHit)
        result.Clear();
    return result;
}

}  // namespace

void TraceResult::Clear()
{
    mInside = 0;
    mDistance = kTraceNoHit;
    mSurfaceFlags = 0;
    mMaterial = 0;
    mHitEntity = nullptr;
    mSkinValue = 0;
}

void TraceResult::FromWorldHit(const SolidHit& hit)
{
    mPoint = hit.point;
    mInside = int32_t(hit.startInside);
    mDistance = hit.sqDist;
    mSurfaceFlags = int32_t(hit.contents);
    mMaterial = int32_t(hit.surfaceKind);
    mNormal = hit.normal;
    mHitEntity = nullptr;
    mSkinValue = 0;
}

bool TraceResult::TakeNearer(const Vector3& start, const Vector3& hit)
{
    Vector3 d;
    hit.Sub(d, start);
    const float sq = d.LengthSquared();
    if (!(sq < mDistance))
        return false;
    Clear();
    mDistance = sq;
    mPoint = hit;
    return true;
}

TraceResult WorldTrace(const Vector3& start, const Vector3& end, GameEntity* ignore, uint32_t mask,
                       uint32_t extra)
{
    Count(GameApp::kTraceStat_TraceRay);
    return WorldTraceNoCount(start, end, ignore, mask, extra);
}

TraceResult WorldTraceNoCount(const Vector3& start, const Vector3& end, GameEntity* ignore,
                              uint32_t mask, uint32_t extra)
{
    return WorldTraceNoCount(start, end, &ignore, 1, mask, extra);
}

TraceResult WorldTraceNoCount(const Vector3& start, const Vector3& end, GameEntity* const* ignore,
                              int ignoreCount, uint32_t mask, uint32_t extra)
{
    Server* server = GetServer();
    return Trace(server ? &server->mActors : nullptr, start, end, ignore, ignoreCount, mask, extra);
}

TraceResult ClientWorldTrace(const Vector3& start, const Vector3& end, GameEntity* ignore,
                             uint32_t mask, uint32_t extra)
{
    Count(GameApp::kTraceStat_ClientTraceRay);
    Client* client = GetClient();
    return Trace(client ? &client->mActors : nullptr, start, end, &ignore, 1, mask, extra);
}

int PointHitsActor(const Vector3& point, float radius, Vector3* freePoint, GameEntity* ignore)
{
    Client* client = GetClient();
    if (!client)
        return 0;
    Vector3 p = point;
    const int hit = PushOutOfActors(client->mActors, p, ignore, radius, radius, radius, false);
    if (hit && freePoint)
        *freePoint = p;
    return hit;
}

void TraceEntities(const EntityList& actors, const Vector3& start, const Vector3& end,
                   GameEntity* const* ignore, int ignoreCount, uint32_t mask, TraceResult& result,
                   uint32_t extra)
{
    TraceCandidate candidates[kMaxTraceCandidates];
    int count = 0;
    const auto take = [&](actor* entity) {
        if (count >= kMaxTraceCandidates || IsIgnored(entity, ignore, ignoreCount))
            return;
        TraceCandidate& c = candidates[count];
        if (entity->TraceBoundingSphere(start, end, mask, extra, &c.entry, &c.exit)) {
            c.entity = entity;
            ++count;
        }
    };
    // Candidates entering beyond the result's distance are never tested, so they are not sought,
    // as long as none of them could take a place under the candidate limit or move the others in
    // the sort.
    ActorTraceBounds& bounds = ActorTraceBounds::Of(actors);
    ActorTraceBounds::Pass pass;
    for (float reach = Reach(start, end, result.mDistance);; reach = kWholeSegment) {
        count = 0;
        bounds.ForEachCandidate(start, end, mask, reach, pass, take);
        if (count == 0)
            return;
        std::sort(candidates, candidates + count,
                  [](const TraceCandidate& a, const TraceCandidate& b) { return a.entry < b.entry; });
        // Distinct entries sort alike among any others, and the candidate limit leaves every
        // one handed over in place when no more than it answer up to the last.
        if (reach == kWholeSegment ||
            (SortedAlone(candidates, count, false) && bounds.AnsweringUpToLast(pass) <= kMaxTraceCandidates))
            break;
        const int beyond = bounds.Beyond(pass, kMaxTraceCandidates);
        if (count + beyond <= kMaxTraceCandidates && SortedAlone(candidates, count, count + beyond <= kSortedInOrder))
            break;
    }
    const float lengthSquared = LengthSquared(start, end);
    for (int i = 0; i < count; ++i) {
        const TraceCandidate& c = candidates[i];
        if (c.entry * c.entry * lengthSquared >= result.mDistance)
            break;
        c.entity->TraceRay(start, end, mask, result, extra);
    }
}
