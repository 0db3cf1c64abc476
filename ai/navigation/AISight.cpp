// The sight and door traces of AI points, their cover rating and their debug dump.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDebugLog.h"
#include "ai/navigation/AIPoint.h"
#include "ai/navigation/CubeCellMap.h"
#include "entities/Door.h"
#include "game/WorldTrace.h"
#include "objects/EntityHandle.h"

namespace {

constexpr uint32_t kDoorTraceMask = 0x210088;
constexpr int kDoorIgnoredFlag = 64;
constexpr int kDoorExtension = 5;
constexpr int kCoverSideOffset = 5;

// Takes the point by value, so the caller's stays as it was; a negative dy lowers the copy.
AIPoint Raised(AIPoint p, int dy)
{
    p.y = int32_t(int64_t(p.y) + dy);
    return p;
}

// The hit kind of one cover trace, counted only when it hit beyond 1.
int CoverTrace(const AIPoint& from, const AIPoint& to)
{
    // Starts at 0, which the test below counts as no cover.
    int32_t distance = 0;
    int32_t surfaceFlag = 0;
    const int kind = AI_Entity::TraceSegment(from, to, 1, &distance, &surfaceFlag);
    return distance > 1 ? kind : 0;
}

}  // namespace

bool AIPoint::LineOfSightSwapped(const AIPoint& a, const AIPoint& b, int flag)
{
    return AI_Entity::LineOfSight(b, a, flag);
}

bool AIPoint::IsVisibleInSameCell(const CubeCellMap& map, const AIPoint& p, const AIPoint& from,
                                  AIDirection direction, int flag)
{
    int16_t cell = -1;
    int32_t cube = -1;
    map.GetCellAndCube(p, &cell, &cube);
    // Both start at -1, so a point the map cannot place is rejected before any trace.
    if (cell < 0 || cube < 0)
        return false;
    int16_t fromCell = -1;
    // The cube number is overwritten and not tested again; for `from` only the cell counts.
    map.GetCellAndCube(from, &fromCell, &cube);
    if (fromCell != cell)
        return false;
    AIDirection bearing;
    bearing.FromPoints(from, p, nullptr, nullptr);
    // The cheap bearing test goes first, and the trace runs only when it passes.
    return bearing.IsSameOrAdjacent(direction) && AI_Entity::LineOfSight(from, p, flag);
}

bool AIPoint::IsVisibleInSameCell(const AIPoint& p, const AIPoint& from, AIDirection direction, int flag)
{
    // The null test must stay first, because the map is read through the pointer.
    return gAIEntity && IsVisibleInSameCell(gAIEntity->mMap, p, from, direction, flag);
}

bool AIPoint::FindDoorBetween(const AIPoint& a, const AIPoint& b, EntityHandle* doorHandle,
                              int extend)
{
    AIPoint start = a;
    AIPoint end = b;
    if (extend) {
        // Each end is measured from the opposite one: with |a - b| = 40 the length is 45, which
        // puts start 5 beyond a and end 5 beyond b. If a and b coincide, PointToward returns the
        // point itself and nothing is extended.
        const int length = TruncateToInt(std::sqrt(double(AIDistanceSq(a, b)))) + kDoorExtension;
        PointToward(b, a, length, &start);
        PointToward(a, b, length, &end);
    }
    *doorHandle = EntityHandle();
    const TraceResult hit = WorldTrace(start.ToWorldPoint(), end.ToWorldPoint(), nullptr, kDoorTraceMask, 0);
    // A hit without an entity ends the same way as no hit. The handle was cleared before the
    // trace, so each false return leaves it empty.
    GameEntity* entity = hit.mDistance != kTraceNoHit ? hit.mHitEntity : nullptr;
    if (entity == nullptr || !entity->IsKindOf("Door"))
        return false;
    door* d = AsDoor(entity);
    // The flag is tested only if AsDoor gave a pointer; without one the entity still counts as a
    // door.
    if (d != nullptr && (d->mFlags.Get() & kDoorIgnoredFlag))
        return false;
    doorHandle->SetFromRecord(entity);
    return true;
}

bool AIPoint::FindDoorAround(const AIPoint& p, EntityHandle* doorHandle, int radius)
{
    // The chords form a ring at the height of p. With radius 8 a straight corner lies 8 out and a
    // diagonal one 80 / 14 = 5 on each axis. A miss on every chord leaves the handle cleared.
    for (AIDirection d = 0; d < 8; d.Next()) {
        AIDirection next = d;
        next.Add(1);
        AIPoint from = p;
        AIPoint to = p;
        from.MoveLevel(d, radius);
        to.MoveLevel(next, radius);
        if (FindDoorBetween(from, to, doorHandle, 0))
            return true;
    }
    return false;
}

int AIPoint::CoverRating(const AIPoint& p, AIHeading heading, uint8_t heightClass)
{
    const int reach = gAIParams.mPositionRatingCheckDistance;
    const int c = heightClass;
    AIPoint far = p;
    far.Move(heading, reach);
    int sum = CoverTrace(Raised(p, 8 * c + 8), Raised(far, 8 * c + 8));
    // Two of eight steps make a quarter turn, so the side lines run parallel to the centre line,
    // one on either hand.
    for (const int turn : {-2, 2}) {
        AIDirection side = heading.mDirection;
        side.Add(turn);
        AIPoint from = p;
        AIPoint to = far;
        from.MoveLevel(side, kCoverSideOffset);
        to.MoveLevel(side, kCoverSideOffset);
        sum += CoverTrace(Raised(from, 8 * c), Raised(to, 8 * c));
    }
    sum += CoverTrace(Raised(p, 6 * c - 8), Raised(far, 6 * c - 8));
    // Adding 2 rounds the mean of the four traces to nearest: a sum of 10 gives 12 / 4 = 3, a sum
    // of 9 gives 2.
    return (sum + 2) / 4;
}

void AIPoint::DumpToDebugLog(const AIPoint& p)
{
    if (!AIDebugLog::IsOpen())
        return;
    char text[48];
    // Three int32 values take at most 33 characters, so with tabs, newline and terminator the text
    // needs 37 of the 48.
    std::snprintf(text, sizeof text, "%d\t%d\t%d\n", p.x, p.y, p.z);
    AIDebugLog::Write(text);
}
