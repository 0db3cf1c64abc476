// The director's sight toolbox: eye and aim points above AI points, the traces between them
// through doors, and the sight of a character's body.

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDirection.h"
#include "ai/navigation/Cube.h"
#include "ai/navigation/CubeCell.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "game/WorldTrace.h"

namespace {

// The floor position of a cube lies this far above the floor.
constexpr int kFloorToStandPoint = 18;
// How far a trace stops short of its target point.
constexpr int kTracePullBack = 2;

constexpr uint32_t kExtraMaskBit = 0x8;
constexpr uint32_t kMaskWithIgnore = 0x1310080;
constexpr uint32_t kMaskPlain = 0x210080;
constexpr uint32_t kMaskDoorRetry = 0x10080;

// The room of a navigation cell (its first `cell` entity); null for no such cell.
cell* RoomOfCell(const CubeCellMap& map, int16_t index)
{
    const CubeCell* c = map.GetCell(index);
    return c && c->mRoomCount > 0 ? c->mRooms[0] : nullptr;
}

}  // namespace

// A point that can't be placed in a cube comes back as p unchanged, because *out is filled before
// the early returns. A negative cellIndex means the cell is looked up from the point itself.
void AI_Entity::BuildTargetPoint(const AIPoint& p, int16_t cellIndex, int crouched, AIPoint* out)
{
    *out = p;
    if (!gAIEntity || !p.IsValid())
        return;
    const CubeCellMap& map = gAIEntity->mMap;
    int16_t index = cellIndex;
    int32_t cubeIndex = -1;
    if (index < 0) {
        map.GetCellAndCube(p, &index, &cubeIndex);
    } else if (const CubeCell* c = map.GetCell(index)) {
        cubeIndex = c->CubeIndexOfPoint(p);
    }
    const CubeCell* c = map.GetCell(index);
    const Cube* cube = c ? c->GetCube(cubeIndex) : nullptr;
    if (!cube)
        return;
    AIPoint at = p;
    AIPoint floor;
    cube->NeighbourIndex(cube->DirectionTo(at), &floor);
    // floor.y less 18 is the floor itself, and the eye height goes on top: with a floor position
    // at 118 and a head height of 60 the result is 118 - 18 + 60 = 160. A room with mMustCrouch
    // set gives chest height even when crouched is 0.
    out->y = floor.y - kFloorToStandPoint;
    const cell* room = RoomOfCell(map, index);
    const bool low = crouched || (room && room->mMustCrouch.Get() != 0);
    out->y += low ? gAIParams.mFloorToChest : gAIParams.mFloorToHead;
}

bool AI_Entity::TraceThroughDoors(const AIPoint& eye, GameEntity* viewer, const AIPoint& target,
                                  GameEntity* targetEntity, int doorMode, int entityMode, int extraMask,
                                  int noIgnore, uint8_t* hitCharacter)
{
    AIPoint end;
    PointToward(target, eye, kTracePullBack, &end);
    const Vector3 from = eye.ToWorldPoint();
    const Vector3 to = end.ToWorldPoint();
    const uint32_t base = extraMask ? kExtraMaskBit : 0;
    // Without a viewer nothing is ignored, not even targetEntity, and the trace goes through
    // WorldTrace instead.
    const bool ignorePair = viewer && !noIgnore;
    const uint32_t mask = base | (ignorePair || (entityMode && !doorMode) ? kMaskWithIgnore : kMaskPlain);
    GameEntity* const ignored[2] = {viewer, targetEntity};
    TraceResult hit = ignorePair ? WorldTraceNoCount(from, to, ignored, targetEntity ? 2 : 1, mask, 0)
                                 : WorldTrace(from, to, nullptr, mask, 0);
    // In door mode a door that isn't open doesn't settle the matter: the trace runs again with the
    // retry mask, which is the plain mask less bit 0x200000, and its result replaces the first.
    // The second trace ignores neither entity.
    if (doorMode && hit.mDistance != kTraceNoHit && hit.mHitEntity && hit.mHitEntity->IsKindOf("Door") &&
        static_cast<door*>(hit.mHitEntity)->mState.Get() != door::kDoorState_Open)
        hit = WorldTrace(from, to, nullptr, base | kMaskDoorRetry, 0);
    if (hit.mDistance == kTraceNoHit)
        return true;
    // The flag is raised here but not cleared, so the caller must zero it first. Over several
    // traces it tells whether at least one was stopped by a character.
    if (hitCharacter && hit.mHitEntity && hit.mHitEntity->IsKindOf("Char"))
        *hitCharacter = 1;
    return false;
}

// Tries the chest, then the head unless the target crouches, then a point on each side, and stops
// at the first clear one. *seen is overwritten at each try, so after a failure it holds the last
// point tried.
bool AI_Entity::CanSeeCharacterFrom(const AIPoint& from, int16_t fromCell, GameEntity* viewer,
                                    int viewerCrouched, const AIPoint& target, int16_t targetCell,
                                    GameEntity* targetEntity, int targetCrouched, AIPoint* seen,
                                    int entityMode, int noIgnore, uint8_t* hitCharacter)
{
    AIPoint eye;
    BuildTargetPoint(from, fromCell, viewerCrouched, &eye);
    AIPoint chest;
    BuildTargetPoint(target, targetCell, 1, &chest);
    auto clearTo = [&](const AIPoint& point) {
        *seen = point;
        return TraceThroughDoors(eye, viewer, point, targetEntity, 0, entityMode, 0, noIgnore, hitCharacter);
    };
    if (clearTo(chest))
        return true;
    if (!targetCrouched) {
        AIPoint head = chest;
        head.y += gAIParams.mFloorToHead - gAIParams.mFloorToChest;
        if (clearTo(head))
            return true;
    }
    AIDirection side;
    side.FromPoints(from, target, nullptr, nullptr);
    // Two steps back from the line of sight and, after Add(4), two steps forward of it give one
    // point on either side at chest height.
    side.Subtract(2);
    for (int i = 0; i < 2; ++i) {
        AIPoint aside = chest;
        aside.MoveLevel(side, AIUnits::kAIDist12);
        if (clearTo(aside))
            return true;
        side.Add(4);
    }
    return false;
}
