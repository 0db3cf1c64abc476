/*
 * Builds the mission's AI in the server's world and then shares out its time frame by frame.
 * Construction turns the map's node entities into record arrays, hands these to the navigation
 * map, links them and binds the characters, and each step relies on the one before. Update then
 * runs a single pass, whose place in the rotation lives in process-wide state. Code elsewhere
 * reaches the director through gAIEntity or through the hooks installed during static
 * initialisation, so the pointer may be null when they are called. The trace and search helpers at
 * the end serve the AI records.
 */
#include "ai/AI_Entity.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "ai/AIParameters.h"
#include "ai/AISender.h"
#include "ai/AISightTests.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/AIPoint.h"
#include "ai/navigation/NodeEntities.h"
#include "entities/Door.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "platform/Clock.h"

AIParameters gAIParams;
AI_Entity* gAIEntity = nullptr;
AIPassState gAIPassState;

EntityClass AI_Entity::kClass = EntityClass::WithoutMembers<AI_Entity>("AI_Entity", 10000);

namespace {

constexpr uint32_t kTraceSegmentMask = 0x10080;
// Holds every bit of the mask above plus 0x1C, so clearing traceFlag only adds kinds of content
// that can stop the trace.
constexpr uint32_t kTraceSegmentMaskAll = 0x1009C;
constexpr uint32_t kLineOfSightGeometry = 0x10080;
// The geometry mask plus bit 0x200000: what blocks a geometry trace blocks this one too.
constexpr uint32_t kLineOfSightEntities = 0x210080;
constexpr int32_t kCoverSurfaceCode = 128;
constexpr int32_t kSurfaceFlagBit = 0x400;

// IsAIReady's answer: the director's alarm, false without a director. Installed once at start,
// so that a test's own query stays in place.
int AlarmIsUp() { return gAIEntity && gAIEntity->mAlarm ? 1 : 0; }
const bool kAlarmQueryInstalled = (SetAIReadyQuery(&AlarmIsUp), true);

// A character leaving the world is let go of by the director's records.
void ReleaseGoneCharacter(GameEntity* character)
{
    // Characters can leave the world while no director exists.
    if (gAIEntity)
        gAIEntity->ReleaseCharacter(character);
}
const bool kCharacterGoneInstalled = (SetAICharacterGoneNotice(&ReleaseGoneCharacter), true);
// The constant is there for its initialiser, which performs the registration; the comma expression
// supplies the value.
const bool kCommandRelayInstalled = (SetAICommandRelay(&AI_Entity::RelayCommand), true);

// Runs steps while the ticks elapsed since the pass began are at most `limit`, reading the
// counter again after every step; a negative limit runs none. Elapsed ticks are compared
// (unsigned) so that a pass begun near the counter's wrap still ends.
template <class Step>
void RunTimedPass(int64_t limit, Step step)
{
    Clock& clock = GetClock();
    const uint32_t start = clock.GetTickCount();
    uint32_t now = clock.GetTickCount();
    // The time is checked between steps only, so the last step may overrun. A limit of 0 repeats
    // steps until the tick changes. Across the wrap, a start of 0xFFFFFFFE and a reading of 3 give
    // 5 elapsed ticks.
    while (int64_t(uint32_t(now - start)) <= limit) {
        step();
        now = clock.GetTickCount();
    }
}

// One world unit further from `start` where the two differ.
float Lengthened(float start, float end)
{
    // An end of 20 becomes 21 from a start of 10 and 19 from a start of 30; equal values stay, so
    // a trace along one axis is not tilted.
    return end > start ? end + 1.0f : end < start ? end - 1.0f : end;
}

// Calls fn(name) for every blank-separated word of the text.
template <class Fn>
void ForEachName(const std::string& names, Fn fn)
{
    size_t at = 0;
    while ((at = names.find_first_not_of(" \t", at)) != std::string::npos) {
        const size_t end = names.find_first_of(" \t", at);
        fn(names.substr(at, end == std::string::npos ? std::string::npos : end - at).c_str());
        // After the last word this is npos, from which the next search finds nothing and ends the
        // loop.
        at = end;
    }
}

int CountOfClass(const char* className)
{
    int count = 0;
    EntityIterator entities;
    while (entities.NextOfClass(className))
        ++count;
    return count;
}

void RemoveAllOfClass(const char* className)
{
    EntityIterator entities;
    while (GameEntity* e = entities.NextOfClass(className))
        e->Remove();
}

// The record of the waypoint node of that name; null when there is none.
AIWaypoint* NamedRecord(AIWaypoint* records, const char* name)
{
    waypointnode* node = AsWaypointNode(FindEntity("waypointnode", name));
    // Valid only once BuildWaypoints has given every node its record index.
    return node ? &records[node->mRecordIndex] : nullptr;
}

// Links from "VisibleNodes" both ways and the directions "IgnoredNodes" blocks.
void ReadNamedLinks(AIWaypoint* records, waypointnode* node)
{
    AIWaypoint& self = records[node->mRecordIndex];
    if (!node->mVisibleNodes.empty()) {
        // Set as soon as the text is not empty, even if none of its names is found.
        self.mFixedLinks = 1;
        ForEachName(node->mVisibleNodes, [&](const char* name) {
            AIWaypoint* other = NamedRecord(records, name);
            if (!other) {
                DebugTrace("Waypoint at %d, %d, %d has viewed waypoint %s which does not exist.", self.mPoint.x,
                           self.mPoint.y, self.mPoint.z, name);
                return;
            }
            AIDirection d;
            d.FromPoints(self.mPoint, other->mPoint, nullptr, nullptr);
            // Each direction holds one link, so a later name in the same direction replaces an
            // earlier one.
            self.mLinks[d] = other;
            other->mLinks[AIDirection::OppositeOf(d)] = &self;
        });
    }
    ForEachName(node->mIgnoredNodes, [&](const char* name) {
        AIWaypoint* other = NamedRecord(records, name);
        if (!other) {
            DebugTrace("Waypoint at %d, %d, %d has ignored waypoint %s which does not exist.", self.mPoint.x,
                       self.mPoint.y, self.mPoint.z, name);
            return;
        }
        AIDirection d;
        d.FromPoints(self.mPoint, other->mPoint, nullptr, nullptr);
        // One bit for each of the eight directions: direction 3 sets 0x08.
        self.mBlockedDirections |= uint8_t(1u << (d & 7));
        // Runs after this node's visible names, so a node named in both lists ends up blocked.
        // Only this side is cut; the other record keeps any link back.
        self.mLinks[d] = nullptr;
    });
}

}  // namespace

AI_Entity::AI_Entity()
{
    // The client's copy is a bare replica: the AI runs in the server's world only.
    if (!mRecord || mRecord->mSide != 1 || !GetServer())
        return;
    gAIEntity = this;
    LoadParameters();
    BuildWaypoints();
    BuildThreats();
    // The map receives pointers to arrays the director goes on owning, so they must be in place
    // before Init and taken back before the arrays are freed.
    mMap.SetNodes(mWaypoints, mWaypointCount, mThreats, mThreatCount);
    if (!mMap.Init(gGameApp ? gGameApp->GetMapName() : "")) {
        // The record arrays stay allocated after this return and are freed by the destructor.
        Remove();
        ResetAllDoorStates();
        return;
    }
    if (mMap.mBuilt)
        WriteMapDump();
    // Runs after ReadNamedLinks, so fixed links and blocked directions are already recorded when
    // neighbours are linked.
    for (int i = 0; i < mWaypointCount; ++i)
        mWaypoints[i].LinkNeighbours();
    // A cancelled check leaves the director in the world driving no one.
    if (!ValidateNodes(false))
        return;
    BindCharacters();
}

AI_Entity::~AI_Entity()
{
    // The map is a member and outlives this body, so it must let go of the arrays before they are
    // deleted.
    mMap.SetNodes(nullptr, 0, nullptr, 0);
    delete[] mThreats;
    mThreats = nullptr;
    mThreatCount = 0;
    delete[] mWaypoints;
    mWaypoints = nullptr;
    mWaypointCount = 0;
    // A client's copy never claimed the pointer, and a later director may have taken it over;
    // neither case may clear it.
    if (gAIEntity == this)
        gAIEntity = nullptr;
}

void AI_Entity::Update(float dt)
{
    mClock += dt;
    // Returning before the toggles change means a stopped or zero-length frame does not shift the
    // rotation.
    if (!mRunning || !(dt > 0.0f))
        return;
    UpdateAlarmWindow();
    AIPassState& passes = gAIPassState;
    if (passes.mToggleA) {
        PerceptionPass();
    } else {
        if (passes.mToggleB)
            OfficerThinkPass();
        else
            CivilianThinkPass();
        // Flipped only in thinking frames, so officers and civilians each get every fourth running
        // update while perception gets every second.
        passes.mToggleB = !passes.mToggleB;
    }
    passes.mToggleA = !passes.mToggleA;
}

// The window re-derives the alarm from the HUD's player view (its dynamic mode, or the
// DynamicEventBuffer after the alarm time, pressing "dynamic" on the command menu). Stand-in
// until the HUD has its player view: no client counts as having one, so the alarm keeps its value.
void AI_Entity::UpdateAlarmWindow() {}

void AI_Entity::PerceptionPass()
{
    // Every ten characters add one tick: 25 characters add 2.
    const int64_t budget = int64_t(gAIParams.mLOSTime) + mCharacterTotal / 10;
    // RunTimedPass includes its limit, so one less makes the pass stop once the whole budget has
    // elapsed; a budget of 0 runs no step.
    RunTimedPass(budget - 1, [this] { PerceptionStep(); });
}

void AI_Entity::OfficerThinkPass()
{
    // Here the limit is passed as it is, so a think time of 0 still runs steps until the tick
    // changes.
    RunTimedPass(gAIParams.mThinkTime, [this] { OfficerThinkStep(); });
}

void AI_Entity::CivilianThinkPass()
{
    // Every six suspects and hostages add one tick: 20 of them add 3.
    const int64_t budget = int64_t(gAIParams.mThinkTime) + mCivilianTotal / 6;
    RunTimedPass(budget, [this] { CivilianThinkStep(); });
}

void AI_Entity::BuildWaypoints()
{
    const int count = CountOfClass("WaypointNode");
    // The pointer stays null and the count 0, which the loops over the records and the destructor
    // accept.
    if (count == 0)
        return;
    mWaypoints = new AIWaypoint[size_t(count)];
    mWaypointCount = int16_t(count);
    EntityIterator nodes;
    int index = 0;
    while (waypointnode* node = AsWaypointNode(nodes.NextOfClass("WaypointNode"))) {
        AIWaypoint& record = mWaypoints[index];
        record.mPoint.AssignClear(node->mPoint);
        record.mStop = node->mStopNode != 0;
        // The fraction is dropped: a node radius of 100 becomes 66.
        record.mStopRadius = int32_t(float(node->mStopNodeRadius) / 1.5f);
        record.mEscape = node->mEscapeNode != 0;
        record.mCover = node->mCoverNode != 0;
        record.mIndex = uint16_t(index);
        // Written to the entity as well, because names are looked up among the entities and this
        // index leads from there to the record.
        node->mRecordIndex = uint16_t(index);
        ++index;
    }
    // Links need a second pass, since a node may name one that comes later in the list and has no
    // index until the first pass ends.
    nodes.Reset();
    while (waypointnode* node = AsWaypointNode(nodes.NextOfClass("WaypointNode")))
        ReadNamedLinks(mWaypoints, node);
    // Must come after the links are read: the names exist on the entities, not in the records.
    RemoveAllOfClass("WaypointNode");
}

void AI_Entity::BuildThreats()
{
    const int count = CountOfClass("ThreatNode");
    if (count == 0)
        return;
    mThreats = new AIThreat[size_t(count)];
    mThreatCount = int16_t(count);
    EntityIterator nodes;
    int index = 0;
    while (threatnode* node = AsThreatNode(nodes.NextOfClass("ThreatNode")))
        mThreats[index++].mPoint.AssignClear(node->mPoint);
    RemoveAllOfClass("ThreatNode");
}

void AI_Entity::LoadParameters()
{
// One entry supplies both the key and the field: an entry named ThinkTime reads the key
// "ThinkTime" into mThinkTime through its own conversion.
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
    // The extra unit lets the trace reach a surface that the end point only touches.
    end.Set(Lengthened(start.x, end.x), Lengthened(start.y, end.y), Lengthened(start.z, end.z));
    const TraceResult hit =
        WorldTrace(start, end, nullptr, traceFlag ? kTraceSegmentMask : kTraceSegmentMaskAll, 0);
    if (hit.mDistance == kTraceNoHit) {
        *distance = kNoHitDistance;
        *surfaceFlag = hit.mSurfaceFlags & kSurfaceFlagBit;
        return kHit_None;
    }
    // The trace reports a squared distance, so the root comes before the change of units.
    const int32_t ai = WorldToAIUnits(float(std::sqrt(double(hit.mDistance))));
    *distance = (ai == 0 && hit.mDistance != 0.0f) ? 1 : ai;
    // The code is the low byte and the flag lies above it: 0x480 holds code 128 with the flag set.
    const int32_t code = hit.mSurfaceFlags & 0xFF;
    const bool known = code == 0 || code == 4 || code == 8 || code == 16 || code == kCoverSurfaceCode;
    if (known)
        *surfaceFlag = hit.mSurfaceFlags & kSurfaceFlagBit;
    // A hit on an ordinary surface returns the same value as a miss; only the distance tells them
    // apart.
    return code == kCoverSurfaceCode ? kHit_Cover : kHit_None;
}

bool AI_Entity::CanSeePoint(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int crouched,
                            const AIPoint& to, int doorMode, int entityMode, int extraMask, int noIgnore,
                            uint8_t* hitCharacter)
{
    return AISightTests::Current().CanSeePoint(from, fromCell, viewer, crouched, to, doorMode, entityMode,
                                               extraMask, noIgnore, hitCharacter);
}

bool AI_Entity::TestShot(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int crouched,
                         const AIPoint& to, int8_t* lean, int doorMode, int entityMode, int extraMask,
                         int noIgnore, uint8_t* hitCharacter)
{
    return AISightTests::Current().TestShot(from, fromCell, viewer, crouched, to, lean, doorMode, entityMode,
                                            extraMask, noIgnore, hitCharacter);
}

bool AI_Entity::LineOfSight(const AIPoint& a, const AIPoint& b, int geometryOnly)
{
    const TraceResult hit = WorldTrace(a.ToWorldPoint(), b.ToWorldPoint(), nullptr,
                                       geometryOnly ? kLineOfSightGeometry : kLineOfSightEntities, 0);
    return hit.mDistance == kTraceNoHit;
}

AIOfficer* AI_Entity::FindNearestTeamOfficer(AIPoint& point)
{
    // The first officer must lie within this; each later one nearer than the best so far.
    constexpr int64_t kFirstLimit = int64_t(16013) * 16013;
    AIOfficer* nearest = nullptr;
    int64_t limit = kFirstLimit;
    for (int slot = AIOfficer::kFirstTeamSlot; slot <= AIOfficer::kLastTeamSlot; ++slot) {
        AIOfficer& officer = mOfficers[slot];
        // The tests run before the distance is measured, so officers passed over do not touch the
        // point's distance slot.
        if (!officer.IsAlive())
            continue;
        AISpeechTimer& speech = officer.mSpeech;
        if (speech.mState == AIWaitState::kState_WaitingForNotice)
            continue;
        // Asking has an effect: an officer whose timed wait is over is set running again, even if
        // another is chosen.
        if (speech.mState == AIWaitState::kState_WaitingUntil && !speech.ResumeIfDue(mClock))
            continue;
        const int64_t d2 = AIDistanceSq(point, officer.mPosition);
        // Capped to fit the 32-bit slot, which ends up with the last officer measured, not
        // necessarily the nearest.
        point.mDistSq = int32_t(std::min<int64_t>(d2, INT32_MAX));
        if (d2 < limit) {
            nearest = &officer;
            const int64_t whole = int64_t(std::sqrt(double(d2)));
            // The limit is rounded down to a whole distance: after an officer at a squared
            // distance of 99, the next must be below 81 to replace him. Equal distances keep the
            // earlier record.
            limit = whole * whole;
        }
    }
    return nearest;
}

void AI_Entity::ClearWarnedBy(int index, uint8_t officer)
{
    auto release = [&](AICharacter& record) {
        // The record with the given index keeps its claim. Binding is not checked, so unbound
        // records are released as well.
        if (record.mIndex != index && record.mWarnedBy == officer)
            record.mWarnedBy = AICharacter::kNoOfficer;
    };
    for (AISuspect& r : mSuspects)
        release(r);
    for (AIHostage& r : mHostages)
        release(r);
}
