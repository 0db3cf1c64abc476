#pragma once

#include <cstdint>

#include "ai/AIHostage.h"
#include "ai/AIOfficer.h"
#include "ai/CommandRecord.h"
#include "ai/AISuspect.h"
#include "ai/TeamElement.h"
#include "ai/navigation/AIPoint.h"
#include "ai/navigation/CubeCellMap.h"
#include "engine/Vector3.h"
#include "objects/EntityClass.h"

class AINodeSearch;
class AIPositionList;
class AISender;
struct AIThreat;
struct AIWaypoint;

// The AI director: the one entity that owns a mission's AI. It builds the waypoint and threat
// records from the map's node entities, loads or builds the navigation map, links the waypoints,
// binds one AI record to every officer, suspect, hostage and civilian of the map, seeds the team
// elements and the sender, and each frame gives one time-sliced pass to perception or thinking.
// Created by the server at mission start (when "<map>.ccm" exists) and by the console's "ai",
// always named "AI".
class AI_Entity : public GameEntity {
public:
    // What TraceSegment reports it hit: nothing of interest (or nothing), or a surface of code 128.
    static constexpr int kHit_None = 0;
    static constexpr int kHit_Cover = 7;
    // TraceSegment's out distance when nothing is hit.
    static constexpr int32_t kNoHitDistance = 9999999;
    static constexpr float kNoAlarmTime = -9999.9f;
    static constexpr uint8_t kWholeElement = 2;
    // Who hears a stimulus: the officers (1 or 2), or the suspects, hostages and civilians.
    static constexpr int kAudience_Officers = 1;
    static constexpr int kAudience_Civilians = 3;
    // The leadership while no character is bound to officer record 0.
    static constexpr int16_t kDefaultLeadership = 50;

    ENTITY_CLASS(AI_Entity, GameEntity);
    // In the server's world: builds the records, the navigation map of the current map and the
    // links, then binds the characters (the client's copy does nothing). When the map cannot be
    // initialised (a file out of step, a cancelled or failed build) the director asks to be
    // removed and puts every door back into its spawn state; when the nodes fail their check it
    // stays and drives no one. An officer "Position" of 12 or more, or two live officers in one
    // slot, end the program with a fatal error.
    AI_Entity();
    // Frees the records, clears the process-wide pointer, then the map.
    ~AI_Entity() override;

    // Moves the clock by dt, also while stopped. While running and for dt above 0, runs one pass
    // in the four-frame cycle (civilians, perception, officers, perception), each within its
    // millisecond budget on the tick counter and resuming round robin where it stopped.
    void Update(float dt) override;
    // Offers a completion notice to the live officers, then suspects, then hostages and
    // civilians; the first that takes it ends the search.
    void Notify(NotifyProperty* notice) override;
    // The AI console, words in any case: "showpos" (the camera's cell and points to the trace),
    // "checknodes" (ValidateNodes with force), "bombtime" (a standing suspect off the police side is
    // sent to the named "Trigger": the one already sent there, else the nearest), "stats" (a Char's record to a report that prints
    // nothing), "stop" and "start" (thinking off and on; the clock
    // runs on), "alarm" (a stimulus at the named "Trigger", strength 500 or the second word),
    // "printccm" (the map's dump to the AI debug text), "help" (the words to the
    // trace), "paths" (the camera cell's waypoint graph on the engine's debug lines) and
    // "checkpaths" (the map's ValidatePaths), "showshots" (a Char's record draws its shot lines on
    // the engine's debug lines); other words go to the entity commands.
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
    // The perception tests (AI_EntitySight.cpp).
    // The eye or aim point above p: the floor next to p in its cube (cell -1: the cell is found)
    // raised by FloorToChest when crouched or the cell's room makes everyone crouch, else by
    // FloorToHead. A point without a cube is its own eye point.
    static void BuildTargetPoint(const AIPoint& p, int16_t cell, int crouched, AIPoint* out);
    // A clear world line from the eye to the target point pulled 2 units back toward the eye.
    // Door mode traces again through a door that is not open; with a viewer and noIgnore clear
    // the viewer and the target entity are ignored. `hitCharacter` (may be null) becomes 1 when a
    // character stopped the line and is left alone otherwise.
    static bool TraceThroughDoors(const AIPoint& eye, GameEntity* viewer, const AIPoint& target,
                                  GameEntity* targetEntity, int doorMode, int entityMode, int extraMask,
                                  int noIgnore, uint8_t* hitCharacter);
    // A character's body seen from a viewer's eye: the chest, the head unless crouched, then the
    // chest moved 8 units to either side. `seen` receives the point that was seen.
    static bool CanSeeCharacterFrom(const AIPoint& from, int16_t fromCell, GameEntity* viewer,
                                    int viewerCrouched, const AIPoint& target, int16_t targetCell,
                                    GameEntity* targetEntity, int targetCrouched, AIPoint* seen,
                                    int entityMode, int noIgnore, uint8_t* hitCharacter);
    // AIPoint::PointToward.
    static void PointToward(const AIPoint& a, const AIPoint& b, int distance, AIPoint* out)
    {
        AIPoint::PointToward(a, b, distance, out);
    }

    // The cell index of officer record 0; no cell (-1) while it is not bound.
    int16_t FirstOfficerCell() const { return mOfficers[0].mActive ? mOfficers[0].mCell : int16_t(-1); }
    // The record whose Char is `entity` (officers 0 to officer count - 1, then suspects, then
    // hostages): the first found when it is bound, else null; null for null or an unknown Char.
    AICharacter* FindCharacter(GameEntity* entity);
    // The alarm rises at the current clock.
    void RaiseAlarm()
    {
        mAlarm = 1;
        mAlarmTime = mClock;
    }
    // Every record bound to the character (about to be destroyed) lets go of it: no Char, not
    // active. Nothing for null or a character no record holds.
    void ReleaseCharacter(GameEntity* character);
    // Placed (a valid position), bound, and its Char stands, complies or hides.
    static bool IsLive(const AICharacter& record);
    // The position of officer record `slot`; no point for a slot outside 0..11.
    AIPoint OfficerPosition(int slot) const;

    // --- What the world tells the AI (AI_EntityStimuli.cpp). Entities without AI records, null
    // ones among them, make a notice do nothing, or only what the other side allows.
    // The stimulus strength of a shot by its ammunition class (0 to 9; any other as regular).
    static int16_t StrengthOfAmmo(int ammoClass);
    // A sound at the point (the hearing point is built over it): audience 1 or 2 the officers
    // hear it (a regular shot raises the alarm, the first time with a team officer's
    // "DYNAMIC_EVENT"), then police-side suspects when the source is not police side; 3 the
    // suspects, hostages and civilians; any other nobody. The source may be null.
    void PostStimulus(const AIPoint& point, AICharacter* source, int audience, int16_t strength, int byOfficer);
    // The strength the listener hears: halved when the cells are not linked, halved when neither
    // knows the other (always without a source), less one per UnitsPerSoundDecay of distance
    // (left in the point's slot), 0 below the listener's room's noise level; 0 without listener.
    int16_t HeardStrength(AIPoint& point, AICharacter* source, AICharacter* listener, int16_t strength);
    // A bullet of the shooter hit the victim, who had healthBefore.
    void OnShot(GameEntity* shooter, GameEntity* victim, int ammoClass, int healthBefore);
    // A bullet of the shooter hit no character, at the world point.
    void OnNoise(GameEntity* shooter, const Vector3& impactPoint, int ammoClass);
    // A door forced open by the source (null for none; blown when set): the alarm, the first
    // element waiting at that door goes in, a stimulus at the door.
    void OnDoor(GameEntity* door, GameEntity* source, int blown);
    void OnDoorNoSource(GameEntity* door) { OnDoor(door, nullptr, 1); }
    // A door opened at the world point: a character hidden there comes out.
    void OnItemAtPoint(const Vector3& worldPoint);
    // A flash-bang at the world point and the characters it affected: up to count entries of the
    // list, which ends early at a null one.
    void OnFlashbang(GameEntity* const* characters, int count, const Vector3& worldPoint);
    void OnGas(const Vector3& worldPoint);
    // The handcuffed character says "RESTRAIN".
    void OnRestrain(GameEntity* character);
    // Both have records and either one's perception knows the other.
    bool EitherKnowsOther(GameEntity* a, GameEntity* b);

    // --- Shared queries (AI_EntityQueries.cpp). "Live" is IsLive; the distance slot of the point
    // passed receives the squared distance the query last computed.
    // A hiding suspect within CharacterProximity, else a live hostage or civilian; null when none.
    AICharacter* FindHiddenCharacterAt(AIPoint& point);
    // The first waypoint in array order within radius (height-weighted), its flags into the
    // outputs (hasExit: it links into another cell); false and all outputs 0 when none.
    bool FindWaypointNear(AIPoint& point, int32_t radius, uint8_t* cover, uint8_t* hasExit, uint8_t* escape);
    bool FindThreatNear(AIPoint& point, int32_t radius);
    // A waypoint with its escape flag within CharacterProximity (height-weighted).
    bool IsNearEscapeNode(AIPoint& point);
    bool AnyOfficerKnows(AICharacter* character, bool seenNowOnly);
    // The reporter and every live officer that knows it learn of the target as seen 2 s ago.
    void ShareSighting(AICharacter* reporter, AICharacter* target);
    // Suspects, then hostages and civilians, that know the officer or that it knows are warned;
    // with nearOnly also those recently seen (or bed hiders) within CoverDistance.
    void WarnCharacters(AICharacter* officer, bool nearOnly);
    // Position lists for avoidance: standing characters not walking a path (officers at their
    // position, the others at their goal), everybody's goals, and the live officers' positions
    // (the last without the given officer).
    void CollectStandingCharacters(AIPositionList& list, const AICharacter* exclude);
    void CollectCharacterGoals(AIPositionList& list, const AICharacter* exclude);
    void CollectOfficerPositions(AIPositionList& list);
    void CollectPositionsNearOfficers(AIPositionList& list, const AICharacter* officer);
    // Officer record 0's position, previous recent point and heading's direction; no point and
    // direction 8 while it is not bound.
    AIPoint GetPlayerPosition() const;
    AIPoint GetPlayerPreviousPoint() const;
    void GetPlayerDirection(AIDirection* out) const;
    // The door's side point and the point 5 beyond its origin lie in two different cells.
    bool DoorJoinsCells(GameEntity* door);
    // The suspect bombtime sends to the trigger at p: bound, standing, off the police side; the
    // one already sent to it, else the nearest (height-weighted) of those sent nowhere. Null
    // when none.
    AISuspect* ChooseBomber(const GameEntity* trigger, const AIPoint& p);
    // The nearest team officer (records 8 to 11) that is bound, stands or complies and is not
    // speaking, by plain squared distance (left in the point's slot); null when none.
    AIOfficer* FindNearestTeamOfficer(AIPoint& point);
    // Every suspect and hostage record of another index that the officer warned is released.
    void ClearWarnedBy(int index, uint8_t officer);

    // --- The player's orders (AI_EntityOrders.cpp). The element is 0 red, 1 blue, 2 whole.
    // A relayed order: the record rebuilt (available), then IssueCommand; the handles and the
    // point come from a peer and are checked where they are used.
    static void RelayCommand(uint32_t code, const EntityHandleProperty& target, const EntityHandleProperty& door,
                             const Vector3& point, int red, int blue);
    // Only red set: red; only blue: blue; both or neither: the whole element. Then the code's
    // handler; an unknown code does nothing. A handle of the wrong kind of entity counts as
    // empty (a room is a "cell", a door a "door", a device a "trigger", a person a "Char"), and
    // a point off the world's range as none, which drops every order that uses it.
    void IssueCommand(const CommandRecord& item, int red, int blue);
    // The commanded element becomes `element`: a half taking over from the whole element leaves
    // the other half the whole element's order and last order, and the whole element stops;
    // the whole element stops both halves.
    void SelectElement(int element);
    // Element `to` starts element `from`'s current action with `from`'s order data.
    void TransferElementOrder(int from, int to);
    // The player shouts at the target character, or, without one, at everybody near.
    void YellAtCharacter(const CommandRecord& item);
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

    // --- Door reach (AI_EntityDoors.cpp).
    // The two points lie in one cell or are joined by a node route; `door` (may be null) takes
    // the first door on the straight segment between them, or is cleared.
    bool CanReach(const AIPoint& a, const AIPoint& b, EntityHandle* door);
    // The first door within twice MaxReachDistance of the point in the eight directions.
    bool ProbeDirectionsB(const AIPoint& point, EntityHandle* door);
    // The point's cell's candidates that the point sees count as cleared.
    void AddClearPositions(const AIPoint& point);
    // The waypoint route between two cells run to its end into `search`; false when there is none.
    bool FindNodeRoute(int16_t fromCell, int16_t toCell, const AIPoint& from, const AIPoint& to,
                       AINodeSearch& search);

    static constexpr int kMaxOfficers = 12;
    static constexpr int kMaxHostages = 50;
    static constexpr int kMaxSuspects = 50;

    CubeCellMap mMap;
    TeamElement mElements[3];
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
    // An entity of the server's list, not owned.
    AISender* mSender = nullptr;
    int16_t mFriendlyFireCount = 0;
    uint8_t mRespectSpoken = 0;
    int16_t mLeadership = kDefaultLeadership;
    // Officer count + suspect count + hostage count, and suspect count + hostage count.
    int16_t mCharacterTotal = 0;
    int16_t mCivilianTotal = 0;
    uint8_t mRunning = 1;

private:
    // Construction after the nodes' check: the officers into their slots and elements, the
    // elements' first orders and the sender, the suspects, hostages and civilians, leadership,
    // totals and perception.
    void BindCharacters();
    void BuildOfficers();
    void SeedElementOrders();
    void BuildSuspects();
    void BuildHostages();
    void AllocatePerception();
    // Red's or blue's lead point: its cell's rooms are cleared and the cell returned; -1 when the
    // point is not valid or in no cell.
    int16_t ClearLeadCell(const TeamElement& element);
    // The whole element, or red and blue each, stack at an exit of their start cell.
    void StartElementPositions(int16_t redCell, int16_t blueCell);

    // A shot that hit an officer: its radio line, the players' friendly fire, its stagger or
    // wound and its report.
    void OnOfficerShot(AICharacter& shooter, AIOfficer& victim, int healthBefore);
    // A player's shot hit a team officer: the count, the team's line and the leadership.
    void OnFriendlyFire(AIOfficer& victim);

    // The order handlers, by code (AI_EntityOrders.cpp); each takes the element and the order.
    using OrderHandler = void (AI_Entity::*)(int element, const CommandRecord& item);
    static const OrderHandler kOrderHandlers[kOrderCount];
    void OrderCompromised(int element, const CommandRecord& item);
    void OrderCompliance(int element, const CommandRecord& item);
    void OrderClearRoom(int element, const CommandRecord& item);
    void OrderSearchLeft(int element, const CommandRecord& item);
    void OrderSearchRight(int element, const CommandRecord& item);
    void OrderCover(int element, const CommandRecord& item);
    void OrderFallIn(int element, const CommandRecord& item);
    void OrderUseChemlite(int element, const CommandRecord& item);
    void OrderUseC2(int element, const CommandRecord& item);
    void OrderUseFlashbang(int element, const CommandRecord& item);
    void OrderUseGas(int element, const CommandRecord& item);
    void OrderUse1ozCharge(int element, const CommandRecord& item);
    void OrderDisable(int element, const CommandRecord& item);
    void OrderRestrain(int element, const CommandRecord& item);
    void OrderStack(int element, const CommandRecord& item);
    void OrderTryDoor(int element, const CommandRecord& item);
    void OrderMirror(int element, const CommandRecord& item);
    void OrderStackClear(int element, const CommandRecord& item);
    void OnClearedReport(int element, const CommandRecord& item);
    void AnswerDownReport(int element, const CommandRecord& item);
    void AnswerEvacuationReport(int element, const CommandRecord& item);
    void AnswerNeutralizedReport(int element, const CommandRecord& item);
    void OnContactReport(int element, const CommandRecord& item);
    // The room orders' shared steps: the room's cell and the point, the hand-over, the order's
    // own preparation and operation, the sender's last order, the commanded element.
    static constexpr int kStep_ClearOrder = 1;
    static constexpr int kStep_PublishFirst = 2;
    template <class Prepare, class Start>
    void RunRoomOrder(int element, const CommandRecord& item, int steps, Prepare prepare, Start start);
    // The last steps of every element order: its last order on the sender, then SelectElement.
    void FinishElementOrder(int element, const EntityHandle& room, const EntityHandle& door, const Vector3& point);
    // The wrong report: "DumbOrder" from the player's Char.
    void SendDumbOrder();

    // The alarm window of the local player's view (see the .cpp).
    void UpdateAlarmWindow();
    void PerceptionPass();
    void OfficerThinkPass();
    void CivilianThinkPass();
    // Index i of the characters: officers, then suspects, then hostages.
    AICharacter& RecordAt(int index);
    void PerceptionStep();
    // The most relevant suspect and hostage or civilian a player's officer sees now, on the
    // sender (cleared when it sees none).
    void PublishSighting(AICharacter& officer);
    void OfficerThinkStep();
    void CivilianThinkStep();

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
    static void CommandBombTime(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStats(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStop(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStart(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandHelp(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandAlarm(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandShowShots(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static constexpr int kCommandCount = 12;
    static const EntityCommand kCommands[kCommandCount];
};

// The one director while it exists; null otherwise.
extern AI_Entity* gAIEntity;

// Where the passes resume: process-wide, from 0, kept from one director to the next. Toggle A
// flips every update (set: perception); toggle B flips on each think frame (set: officers).
struct AIPassState {
    bool mToggleA = false;
    bool mToggleB = false;
    int16_t mPerceptionIndex = 0;
    int16_t mOfficerIndex = 0;
    int16_t mCivilianIndex = 0;
};
extern AIPassState gAIPassState;
