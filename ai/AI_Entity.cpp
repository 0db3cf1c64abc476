#include "ai/AI_Entity.h"

#include <cmath>

#include "ai/AIParameters.h"
#include "ai/navigation/AIPoint.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"

AIParameters gAIParams;

namespace {

constexpr uint32_t kTraceSegmentMask = 0x10080;
constexpr uint32_t kTraceSegmentMaskAll = 0x1009C;
constexpr uint32_t kLineOfSightGeometry = 0x10080;
constexpr uint32_t kLineOfSightEntities = 0x210080;
constexpr int32_t kCoverSurfaceCode = 128;
constexpr int32_t kSurfaceFlagBit = 0x400;

// One world unit further from `start` where the two differ.
float Lengthened(float start, float end)
{
    return end > start ? end + 1.0f : end < start ? end - 1.0f : end;
}

}  // namespace

void AI_Entity::LoadParameters()
{
#define TROV_AI_PARAMETER_READ(name, defaultValue, Conversion) \
    gAIParams.m##name = Conversion::From(GetConfigInt(#name, defaultValue));
    TROV_AI_PARAMETERS(TROV_AI_PARAMETER_READ)
#undef TROV_AI_PARAMETER_READ
}

int AI_Entity::TraceSegment(const AIPoint& from, const AIPoint& to, int traceFlag, int32_t* distance,
                            int32_t* surfaceFlag)
{
    const Vector3 start = from.ToWorldPoint();
    Vector3 end = to.ToWorldPoint();
    end.Set(Lengthened(start.x, end.x), Lengthened(start.y, end.y), Lengthened(start.z, end.z));
    const TraceResult hit =
        WorldTrace(start, end, nullptr, traceFlag ? kTraceSegmentMask : kTraceSegmentMaskAll, 0);
    if (hit.mDistance == kTraceNoHit) {
        *distance = kNoHitDistance;
        *surfaceFlag = hit.mSurfaceFlags & kSurfaceFlagBit;
        return kHit_None;
    }
    const int32_t ai = WorldToAIUnits(float(std::sqrt(double(hit.mDistance))));
    *distance = (ai == 0 && hit.mDistance != 0.0f) ? 1 : ai;
    const int32_t code = hit.mSurfaceFlags & 0xFF;
    const bool known = code == 0 || code == 4 || code == 8 || code == 16 || code == kCoverSurfaceCode;
    if (known)
        *surfaceFlag = hit.mSurfaceFlags & kSurfaceFlagBit;
    return code == kCoverSurfaceCode ? kHit_Cover : kHit_None;
}

bool AI_Entity::LineOfSight(const AIPoint& a, const AIPoint& b, int geometryOnly)
{
    const TraceResult hit = WorldTrace(a.ToWorldPoint(), b.ToWorldPoint(), nullptr,
                                       geometryOnly ? kLineOfSightGeometry : kLineOfSightEntities, 0);
    return hit.mDistance == kTraceNoHit;
}
