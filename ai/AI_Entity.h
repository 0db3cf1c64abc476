#pragma once

#include <cstdint>

#include "ai/AIHostage.h"
#include "ai/AIOfficer.h"
#include "ai/AISuspect.h"
#include "ai/navigation/AIPoint.h"
#include "ai/navigation/CubeCellMap.h"
#include "objects/EntityClass.h"

class AINodeSearch;
struct AIThreat;
struct AIWaypoint;

// The AI director: the one entity that owns a mission's AI. This least form builds the waypoint
// and threat records from the map's node entities, loads or builds the navigation map, links the
// waypoints and runs its clock; the characters' records, the team elements and the sender come
// with the director's own work. Created by the server at mission start (when "<map>.ccm"
// exists) and by the console's "ai", always named "AI".
class AI_Entity : public GameEntity {
public:
    // What TraceSegment reports it hit: nothing of interest (or nothing), or a surface of code 128.
    static constexpr int kHit_None = 0;
    static constexpr int kHit_Cover = 7;
    // TraceSegment's out distance when nothing is hit.
    static constexpr int32_t kNoHitDistance = 9999999;
    static constexpr float kNoAlarmTime = -9999.9f;
    static constexpr uint8_t kWholeElement = 2;

    ENTITY_CLASS(AI_Entity, GameEntity);
    // In the server's world: builds the records, the navigation map of the current map and the
    // links (the client's copy does nothing). When the map
    // cannot be initialised (a file out of step, a cancelled or failed build) the director asks
    // to be removed and puts every door back into its spawn state.
    AI_Entity();
    // Frees the records, clears the process-wide pointer, then the map.
    ~AI_Entity() override;

    // Moves the clock by dt, also while stopped.
    void Update(float dt) override;
    // The AI console, words in any case: "showpos" (the camera's cell and points to the trace),
    // "checknodes" (ValidateNodes with force), "stop" and "start" (thinking off and on; the clock
    // runs on), "printccm" (the map's dump to the AI debug text), "help" (the words to the
    // trace), "paths" (the camera cell's waypoint graph on the engine's debug lines) and
    // "checkpaths" (the map's ValidatePaths); other words go to the entity commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;

    // The records of the map's "WaypointNode" and "ThreatNode" entities, in entity order, then
    // the entities are deleted. No entities: no array.
    void BuildWaypoints();
    void BuildThreats();

    // Traces every waypoint and threat outside the cells; when the map was built in this run or
    // with force, also every waypoint that cannot reach another of its cell and every pair of
    // cells without a node route. False only when cancelled at a prompt.
    bool ValidateNodes(bool force);

    // Reads the AI's 73 tuning keys from the configuration table in their order into gAIParams;
    // an absent key gives its default.
    static void LoadParameters();

    // Traces the world geometry from `from` to `to`, the end lengthened by one world unit on every
    // axis where the two differ; the geometry's content mask 0x80 when traceFlag is set, else 0x9C.
    // `distance` receives the hit's distance in AI units (at least 1 for any distance above 0),
    // or kNoHitDistance; `surfaceFlag` bit 0x400 of the hit's surface code, left as it was for a
    // surface code whose low byte is not 0, 4, 8, 16 or 128. Returns kHit_Cover for code 128.
    static int TraceSegment(const AIPoint& from, const AIPoint& to, int traceFlag, int32_t* distance,
                            int32_t* surfaceFlag);
    // A clear world trace from a to b: the geometry only, or also the entities when geometryOnly
    // is 0.
    static bool LineOfSight(const AIPoint& a, const AIPoint& b, int geometryOnly);
    // The sight and shot tests of the AI characters (AISightTests::Current answers them).
    static bool CanSeePoint(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int crouched,
                            const AIPoint& to, int doorMode, int entityMode, int extraMask, int noIgnore,
                            uint8_t* hitCharacter);
    static bool TestShot(const AIPoint& from, int16_t fromCell, GameEntity* viewer, int crouched,
                         const AIPoint& to, int8_t* lean, int doorMode, int entityMode, int extraMask,
                         int noIgnore, uint8_t* hitCharacter);
    // AIPoint::PointToward.
    static void PointToward(const AIPoint& a, const AIPoint& b, int distance, AIPoint* out)
    {
        AIPoint::PointToward(a, b, distance, out);
    }

    // The cell index of officer record 0; no cell (-1) while no officer record is bound.
    int16_t FirstOfficerCell() const { return mFirstOfficerCell; }

    // A sound at the point heard by the audience (1 and 2 the officers hear it, 3 a yell); the
    // source may be null. The hearing comes with the perception.
    void PostStimulus(const AIPoint& point, AICharacter* source, int audience, int16_t strength, int byOfficer);
    // The nearest team officer (records 8 to 11) that is bound, stands or complies and is not
    // speaking, by plain squared distance (left in the point's slot); null when none.
    AIOfficer* FindNearestTeamOfficer(AIPoint& point);
    // Every suspect and hostage record of another index that the officer warned is released.
    void ClearWarnedBy(int index, uint8_t officer);
    // fn(record) for every officer, suspect and hostage record in that order, bound or not.
    template <class Fn>
    void ForEachRecord(Fn fn)
    {
        for (AIOfficer& r : mOfficers)
            fn(static_cast<AICharacter&>(r));
        for (AISuspect& r : mSuspects)
            fn(static_cast<AICharacter&>(r));
        for (AIHostage& r : mHostages)
            fn(static_cast<AICharacter&>(r));
    }

    static constexpr int kMaxOfficers = 12;
    static constexpr int kMaxHostages = 50;
    static constexpr int kMaxSuspects = 50;

    CubeCellMap mMap;
    AIOfficer mOfficers[kMaxOfficers];
    int8_t mOfficerCount = 0;
    AIHostage mHostages[kMaxHostages];
    int8_t mHostageCount = 0;
    AISuspect mSuspects[kMaxSuspects];
    int8_t mSuspectCount = 0;
    float mClock = 0.0f;
    uint8_t mCommandedElement = kWholeElement;
    AIWaypoint* mWaypoints = nullptr;
    int16_t mWaypointCount = 0;
    AIThreat* mThreats = nullptr;
    int16_t mThreatCount = 0;
    uint8_t mAlarm = 0;
    float mAlarmTime = kNoAlarmTime;
    int16_t mFriendlyFireCount = 0;
    uint8_t mRespectSpoken = 0;
    uint8_t mRunning = 1;
    // Kept by the officer records once they are bound.
    int16_t mFirstOfficerCell = -1;

private:
    // Opens the AI debug log, writes the map's dump in forms 0 and 1 and closes it.
    void WriteMapDump();
    // The waypoint graph of the cell holding the camera as debug-line segments; nothing when
    // the camera stands in no cell.
    void ShowPaths();

    // Every ordered pair of cells by a node route between their first waypoints.
    bool ValidateCellPaths(AINodeSearch& search);

    static void CommandPrintCcm(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandCheckNodes(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandPaths(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandCheckPaths(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandShowPos(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStop(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStart(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandHelp(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static constexpr int kCommandCount = 8;
    static const EntityCommand kCommands[kCommandCount];
};

// The one director while it exists; null otherwise.
extern AI_Entity* gAIEntity;
