// The director's console words, reached as "ent AI <word>".

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ai/AIDebugLines.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDebugLog.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "entities/Actor.h"
#include "entities/Door.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"

// Each handler receives the director as a GameEntity pointer and casts it down, which holds
// because HandleCommand passes this. A new word needs an entry here and a matching kCommandCount.
const EntityCommand AI_Entity::kCommands[kCommandCount] = {
    {"showpos", &AI_Entity::CommandShowPos},
    {"checknodes", &AI_Entity::CommandCheckNodes},
    {"bombtime", &AI_Entity::CommandBombTime},
    {"stats", &AI_Entity::CommandStats},
    {"stop", &AI_Entity::CommandStop},
    {"start", &AI_Entity::CommandStart},
    {"printccm", &AI_Entity::CommandPrintCcm},
    {"help", &AI_Entity::CommandHelp},
    {"paths", &AI_Entity::CommandPaths},
    {"checkpaths", &AI_Entity::CommandCheckPaths},
    {"alarm", &AI_Entity::CommandAlarm},
    {"showshots", &AI_Entity::CommandShowShots},
};

namespace {

// Colours (ARGB) of the waypoint marks by flag, of the links and of the doors.
constexpr uint32_t kPlainColour = 0xFFFFFFFF;
constexpr uint32_t kExitColour = 0xFF00FF00;
constexpr uint32_t kCoverColour = 0xFFFFFF00;
constexpr uint32_t kEscapeColour = 0xFFFF0000;
constexpr uint32_t kLinkColour = 0xFF00FFFF;
// Used for a link whose two ends lie in different cells.
constexpr uint32_t kOtherCellColour = 0xFFFF00FF;
constexpr uint32_t kDoorColour = 0xFFFF8000;
constexpr float kMarkLength = 6.0f;
constexpr float kDoorMarkHeight = 48.0f;

// The order of the tests sets the priority: a waypoint flagged both escape and cover is drawn in
// the escape colour, and the neighbour test matters only when neither flag is set.
uint32_t MarkColour(const AIWaypoint& w)
{
    if (w.mEscape)
        return kEscapeColour;
    if (w.mCover)
        return kCoverColour;
    // Only the yes or no answer is wanted, so no neighbours are asked for.
    return w.TwoOtherCellNeighbours(nullptr, nullptr) ? kExitColour : kPlainColour;
}

void AddWaypoint(AIDebugLines& lines, const AIWaypoint& w)
{
    const Vector3 at = w.mPoint.ToWorldPoint();
    const uint32_t colour = MarkColour(w);
    for (int d = 0; d < 8; ++d) {
        int16_t dx = 0;
        int16_t dz = 0;
        AIDirection(d).ToStep(&dx, &dz);
        const Vector3 tip{at.x + dx * kMarkLength, at.y, at.z + dz * kMarkLength};
        lines.Add(at, tip, colour);
    }
    // A null link is skipped and the loop goes on, unlike a cell's waypoint list, where the first
    // null ends the walk.
    for (const AIWaypoint* link : w.mLinks)
        if (link)
            lines.Add(at, link->mPoint.ToWorldPoint(), link->mCell == w.mCell ? kLinkColour : kOtherCellColour);
}

}  // namespace

// The director's own words are tried first, so one of them hides a word of the same name in
// GameEntity, which sees only what the table did not handle.
int AI_Entity::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, kCommandCount, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void AI_Entity::CommandShowPos(GameEntity* self, char**, int, NotifyProperty*)
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return;
    const Vector3 eye = engine->GetCameraPosition();
    AIPoint point;
    point.FromWorld(eye.x, eye.y, eye.z);
    const CubeCellMap& map = static_cast<AI_Entity*>(self)->mMap;
    // The cell is looked up from the world position. The converted point is only printed, so the
    // two can be compared.
    const int16_t index = map.FindCellIndex(eye);
    const CubeCell* cell = map.GetCell(index);
    // The casts drop the fraction towards zero, so -3.7 shows as -3. With no cell the line is
    // still printed, with "None" as the name.
    DebugTrace("Index %d, Cell %s, Location x=%d, y=%d, z=%d, Point x=%d y=%d, z=%d", index,
               cell ? cell->RoomName() : "None", int(eye.x), int(eye.y), int(eye.z), point.x, point.y, point.z);
}

// A suspect already tied to this trigger is returned at once, even if a nearer free one was seen
// earlier in the loop. Otherwise the nearest free suspect is chosen, or null when none is within
// the first bound.
AISuspect* AI_Entity::ChooseBomber(const GameEntity* trigger, const AIPoint& p)
{
    // The first bound of the search: about 16014 squared.
    constexpr int64_t kFarthest = 256447233;
    int64_t best = kFarthest;
    AISuspect* chosen = nullptr;
    EntityHandle sent;
    sent.SetFromRecord(trigger);
    for (int i = 0; i < mSuspectCount; ++i) {
        AISuspect& s = mSuspects[i];
        // These tests come before the trigger match, so a suspect holding this trigger is still
        // passed over while inactive, not standing or on the police side.
        if (!s.mActive || !s.mChar || s.Posture() != AICharacter::kPosture_Standing || s.IsPoliceSide())
            continue;
        // A zero magic marks an empty handle. Index and magic must both agree, so the same index
        // with another magic is not this trigger.
        if (s.mBombTrigger.mMagic != 0 && s.mBombTrigger.mIndex == sent.mIndex && s.mBombTrigger.mMagic == sent.mMagic)
            return &s;
        // Whoever is tied to a different trigger is left to it and never competes on distance.
        if (s.mBombTrigger.mMagic != 0)
            continue;
        const int64_t d2 = AILevelWeightedDistanceSq(s.mPosition, p);
        // The bound is the whole-number root squared again, slightly below best. With best at 200
        // the root is 14, so a candidate must be under 196 and one at 198 does not replace it. The
        // first bound becomes 16013 squared, 256416169. At equal distance the earlier suspect
        // stays.
        const int64_t root = int64_t(std::sqrt(double(best)));
        if (d2 < root * root) {
            best = d2;
            chosen = &s;
        }
    }
    return chosen;
}

void AI_Entity::CommandBombTime(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    // The arguments start after the command word, so argv[0] is already the trigger's name.
    if (argc < 1)
        return;
    GameEntity* entity = FindEntity("Trigger", argv[0]);
    const actor* trigger = AsActor(entity);
    if (!trigger)
        return;
    const Vector3 at = trigger->mPos.Get();
    AIPoint point;
    point.FromWorld(at.x, at.y, at.z);
    AI_Entity* ai = static_cast<AI_Entity*>(self);
    // With no eligible suspect the command does nothing. The entity itself is passed on, since the
    // actor view was needed only for its position.
    if (AISuspect* bomber = ai->ChooseBomber(entity, point))
        bomber->Bomb(entity, ai->mClock);
}

void AI_Entity::CommandStats(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (argc < 1)
        return;
    // The per-character statistics report prints nothing.
    static_cast<void>(static_cast<AI_Entity*>(self)->FindCharacter(FindEntity("Char", argv[0])));
}

void AI_Entity::CommandAlarm(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    // Suspects, hostages and civilians hear this unless the strength is given.
    constexpr int16_t kDefaultStrength = 500;
    if (argc != 1 && argc != 2)
        return;
    const actor* trigger = AsActor(FindEntity("Trigger", argv[0]));
    if (!trigger)
        return;
    // Text that is not a number gives 0 from atoi. The value is narrowed to 16 bits, so useful
    // strengths end at 32767.
    const int16_t strength = argc == 2 ? int16_t(std::atoi(argv[1])) : kDefaultStrength;
    const Vector3 at = trigger->mPos.Get();
    AIPoint point;
    point.FromWorld(at.x, at.y, at.z);
    static_cast<AI_Entity*>(self)->PostStimulus(point, nullptr, kAudience_Civilians, strength, 0);
}

void AI_Entity::CommandShowShots(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (argc < 1)
        return;
    if (AICharacter* record = static_cast<AI_Entity*>(self)->FindCharacter(FindEntity("Char", argv[0])))
        record->ShowShots(0);
}

void AI_Entity::CommandStop(GameEntity* self, char**, int, NotifyProperty*)
{
    // Only the flag changes. Records and map stay as they are, and "start" just sets it again.
    static_cast<AI_Entity*>(self)->mRunning = 0;
}

void AI_Entity::CommandStart(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<AI_Entity*>(self)->mRunning = 1;
}

void AI_Entity::CommandHelp(GameEntity*, char**, int, NotifyProperty*)
{
    // This text is written by hand and not built from kCommands, so changing the table does not
    // change it.
    DebugTrace("Valid AI Commands are:  showpos, checknodes, stats, stop, start, paths, checkpaths, and printccm.");
}

void AI_Entity::CommandCheckNodes(GameEntity* self, char**, int, NotifyProperty*)
{
    // Forcing runs the path searches even on a map not marked as built. The result is dropped
    // because failures have already been reported along the way.
    static_cast<AI_Entity*>(self)->ValidateNodes(true);
}

void AI_Entity::CommandCheckPaths(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<AI_Entity*>(self)->mMap.ValidatePaths();
}

void AI_Entity::CommandPrintCcm(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<AI_Entity*>(self)->WriteMapDump();
}

void AI_Entity::CommandPaths(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<AI_Entity*>(self)->ShowPaths();
}

void AI_Entity::WriteMapDump()
{
    // The log is opened once around both dump passes, so it must stay open until the second has
    // finished.
    AIDebugLog::Open();
    mMap.DumpAll(0);
    mMap.DumpAll(1);
    AIDebugLog::Close();
}

void AI_Entity::ShowPaths()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return;
    const Vector3 eye = engine->GetCameraPosition();
    AIPoint point;
    point.FromWorld(eye.x, eye.y, eye.z);
    // A camera outside the valid grid gets -1, the index that records use for no cell, without a
    // lookup. Nothing is drawn unless a cell is found.
    const int16_t index = point.IsValid() ? mMap.FindCellIndex(eye) : int16_t(-1);
    const CubeCell* here = mMap.GetCell(index);
    if (!here)
        return;
    // All lines are gathered here first and handed to the engine in one call at the end.
    AIDebugLines lines;
    for (int i = 0; i < here->mWaypointCount && here->mWaypoints[i]; ++i)
        AddWaypoint(lines, *here->mWaypoints[i]);
    EntityIterator doors;
    // The walk ends at the first null from AsDoor.
    while (door* d = AsDoor(doors.NextOfClass("door"))) {
        const Vector3 at = d->mPos.Get();
        // A door is marked only when its own position falls in the camera's cell, so one between
        // two cells shows from just one of them.
        if (mMap.FindCellIndex(at) == index)
            lines.Add(at, Vector3{at.x, at.y + kDoorMarkHeight, at.z}, kDoorColour);
    }
    engine->SetDebugLines(lines.Records(), lines.Count(), 0);
}
