// The player's orders: the relay from the character, the dispatch by code to the team elements
// and the sender, the hand-over between the halves, the shout and the answers to reports.

#include <cmath>

#include "ai/AIParameters.h"
#include "ai/AISender.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "entities/Trigger.h"
#include "game/GameServices.h"

// Turns the player's orders into state changes on the team elements and the characters.
// RelayCommand packs an order into a CommandRecord, and IssueCommand calls the handler in the row
// of this table that equals the order's code, so the rows must stay in code order; a null row
// drops the order. Room orders run through RunRoomOrder, other element orders through
// BeginElementOrder and FinishElementOrder. All of these use SelectElement, which keeps either the
// whole element or its two halves in command. The sender holds the last room, door and point given
// to each element. Reports change the addressed character's record or a cell's rooms instead, and
// may draw a spoken answer.
const AI_Entity::OrderHandler AI_Entity::kOrderHandlers[kOrderCount] = {
    nullptr,                             // element
    nullptr,                             // red
    nullptr,                             // blue
    nullptr,                             // unused
    &AI_Entity::OrderCompromised,
    &AI_Entity::OrderCompliance,
    &AI_Entity::OrderClearRoom,          // with bang
    &AI_Entity::OrderClearRoom,
    &AI_Entity::OrderSearchLeft,
    &AI_Entity::OrderSearchRight,
    &AI_Entity::OrderClearRoom,          // search on
    &AI_Entity::OrderCover,
    &AI_Entity::OrderFallIn,
    &AI_Entity::OrderUseChemlite,
    &AI_Entity::OrderUseC2,
    &AI_Entity::OrderUseFlashbang,
    &AI_Entity::OrderUseGas,
    &AI_Entity::OrderUse1ozCharge,
    &AI_Entity::OrderDisable,
    &AI_Entity::OrderRestrain,
    &AI_Entity::OrderStack,
    &AI_Entity::OrderTryDoor,
    &AI_Entity::OrderTryDoor,            // pick the lock
    &AI_Entity::OrderMirror,
    &AI_Entity::OrderStackClear,
    &AI_Entity::OrderSearchLeft,         // stealth forms
    &AI_Entity::OrderSearchRight,
    &AI_Entity::OrderClearRoom,
    &AI_Entity::OrderCover,
    &AI_Entity::OrderFallIn,
    &AI_Entity::OrderUseChemlite,
    &AI_Entity::OrderDisable,
    &AI_Entity::OrderRestrain,
    &AI_Entity::OnClearedReport,
    &AI_Entity::AnswerDownReport,
    &AI_Entity::AnswerEvacuationReport,
    &AI_Entity::AnswerNeutralizedReport,
    &AI_Entity::OnContactReport,
    nullptr,                             // complete
};

namespace {

// Beyond this a world coordinate is no place in any map, and its AI units would overflow.
constexpr float kMaxWorldCoordinate = 1e8f;
constexpr int kGameEvent_DumbOrder = 17;

// Tests each coordinate for being finite first, because a NaN compares false with everything and
// would slip through the size test alone. The limit is inclusive: 1e8 passes, and so does the zero
// point.
bool IsUsablePoint(const Vector3& p)
{
    for (float v : {p.x, p.y, p.z})
        if (!std::isfinite(v) || std::fabs(v) > kMaxWorldCoordinate)
            return false;
    return true;
}

// The conversion makes no range check of its own, so order points go through IsUsablePoint before
// they get here.
AIPoint ToAI(const Vector3& world)
{
    AIPoint p;
    p.FromWorld(world.x, world.y, world.z);
    return p;
}

// The entity may be null: RunRoomOrder passes on a missing door without a test, since a room order
// does not need one.
EntityHandle HandleOf(const GameEntity* entity)
{
    EntityHandle h;
    h.SetFromRecord(entity);
    return h;
}

// The same mTarget handle is read as a room, a character or a trigger, depending on the order. A
// target of another kind comes back as null, which is how a handler finds that the order does not
// fit.
cell* TargetRoom(const CommandRecord& item) { return AsCell(item.mTarget.ResolveServer()); }
door* OrderDoor(const CommandRecord& item) { return AsDoor(item.mDoor.ResolveServer()); }
Char* TargetChar(const CommandRecord& item) { return AsChar(item.mTarget.ResolveServer()); }

// The navigation cell of the order's room and its index; null when the target is no room of a
// cell.
CubeCell* OrderCell(const CubeCellMap& map, const CommandRecord& item, uint16_t* index)
{
    cell* room = TargetRoom(item);
    // A missing room and a room that belongs to no cell both give -1. The caller's index then
    // holds 65535, so it may be used only when the returned cell is not null.
    const int16_t found = room ? map.FindCellOfRoom(room) : int16_t(-1);
    *index = uint16_t(found);
    return found < 0 ? nullptr : map.GetCell(found);
}

// Clear-room and search orders start over in a cell whose rooms count as cleared.
void PrepareClear(TeamElement& element, CubeCell& cell)
{
    element.mTargetPoint.Clear();
    // The first room's flag speaks for the whole cell. A cell without rooms, or with a null first
    // room, is left as it is.
    if (cell.mRoomCount > 0 && cell.mRooms[0] && cell.mRooms[0]->mCleared.Get())
        cell.ResetRooms();
}

// Unlike PrepareClear this resets the rooms whatever their state, and it zeroes mPositioned so
// that the element takes up its positions from the start.
void PrepareStack(TeamElement& element, CubeCell& cell)
{
    element.mTargetPoint.Clear();
    element.mPositioned = 0;
    cell.ResetRooms();
}

// Resets the rooms but leaves the element's mTargetPoint and mPositioned alone, for orders that
// carry on from where the element stands.
void PrepareReset(TeamElement&, CubeCell& cell) { cell.ResetRooms(); }

void PrepareNothing(TeamElement&, CubeCell&) {}

// The addressed character's line key: suspect, civilian, else hostage.
const char* KeyByType(const Char& c, const char* suspect, const char* civilian, const char* hostage)
{
    // Every type other than suspect and civilian falls through to the hostage key, officers
    // included, so a handler that wants an officer's line has to choose it before calling this.
    const int type = c.mCharType.Get();
    return type == Char::kCharType_Suspect ? suspect : type == Char::kCharType_Civilian ? civilian : hostage;
}

}  // namespace

void AI_Entity::RelayCommand(uint32_t code, const EntityHandleProperty& target, const EntityHandleProperty& door,
                             const Vector3& point, int red, int blue)
{
    if (!gAIEntity)
        return;
    CommandRecord item;
    // A code above the signed range turns negative here, for example 0xFFFFFFFF becomes -1, and
    // IssueCommand then rejects it.
    item.mCode = int32_t(code);
    item.mTarget = target.Get();
    item.mDoor = door.Get();
    item.mPoint = point;
    item.mAvailable = 1;
    gAIEntity->IssueCommand(item, red, blue);
}

void AI_Entity::IssueCommand(const CommandRecord& item, int red, int blue)
{
    // The code indexes the handler table directly, so both ends are checked before the look-up.
    if (item.mCode < 0 || item.mCode >= kOrderCount)
        return;
    // One flag alone picks its half, red 0 or blue 1. Both flags or neither mean the whole
    // element: with red 1 and blue 1 both tests fail and kWholeElement remains.
    const int element = red && !blue ? 0 : blue && !red ? 1 : kWholeElement;
    if (const OrderHandler handler = kOrderHandlers[item.mCode])
        (this->*handler)(element, item);
}

// Switches command between the whole element and its halves, so that the whole element and a half
// do not both keep acting on orders. Choosing the whole element stops both halves. Choosing a half
// splits the team: the other half goes on with the whole element's order and the whole element
// stops.
void AI_Entity::SelectElement(int element)
{
    if (element == kWholeElement) {
        mCommandedElement = kWholeElement;
        mElements[0].SetAction(TeamElement::kAction_None, mClock);
        mElements[1].SetAction(TeamElement::kAction_None, mClock);
        // Both halves take over the whole element's last cell, door and point, so a later split
        // starts from the same values.
        if (mSender) {
            mSender->SetElementLast(mSender->mAllLastCell.Get(), mSender->mAllLastDoor.Get(), mSender->mAllLastPoint.Get(), 0);
            mSender->SetElementLast(mSender->mAllLastCell.Get(), mSender->mAllLastDoor.Get(), mSender->mAllLastPoint.Get(), 1);
        }
        return;
    }
    // Once the team is split there is nothing left to hand over. An order to blue after one to red
    // therefore leaves red's action untouched.
    if ((element != 0 && element != 1) || mCommandedElement != kWholeElement)
        return;
    const int other = 1 - element;
    mCommandedElement = uint8_t(element);
    TransferElementOrder(kWholeElement, other);
    if (mSender)
        mSender->SetElementLast(mSender->mAllLastCell.Get(), mSender->mAllLastDoor.Get(), mSender->mAllLastPoint.Get(), other);
    // This has to come after TransferElementOrder, which would otherwise find kAction_None and
    // stop the other half instead of passing the order on.
    mElements[kWholeElement].SetAction(TeamElement::kAction_None, mClock);
}

// Hands an order over by starting it again in the receiving element rather than copying its
// fields. Steps already under way go back to their beginning: an element in kAction_Opening hands
// over a fresh StartOpen.
void AI_Entity::TransferElementOrder(int from, int to)
{
    if (from < 0 || from > kWholeElement || to < 0 || to > kWholeElement)
        return;
    const TeamElement& a = mElements[from];
    TeamElement& b = mElements[to];
    const float now = mClock;
    // Without a target cell the room actions below are not handed over, and the receiving element
    // keeps whatever it was doing.
    const bool hasCell = a.mTargetCell < TeamElement::kNoCell;
    switch (a.mAction) {
    case TeamElement::kAction_None: b.SetAction(TeamElement::kAction_None, now); break;
    case TeamElement::kAction_MoveToClear:
    case TeamElement::kAction_Clear:
    case TeamElement::kAction_Clearing:
        if (hasCell)
            b.StartClear(a.mTargetCell, a.mTargetPoint, now, a.mBang, a.mSide);
        break;
    case TeamElement::kAction_Follow: b.FallIn(now, 0, 0); break;
    case TeamElement::kAction_Move: b.StartMove(a.mTargetPoint, now); break;
    case TeamElement::kAction_MoveToOpen:
    case TeamElement::kAction_Open:
    case TeamElement::kAction_Opening:
        if (hasCell)
            b.StartOpen(a.mTargetCell, a.mTargetPoint, now);
        break;
    case TeamElement::kAction_MoveToCover: b.StartMoveToCover(a.mCoverPoint, a.mCoverThreat, now); break;
    // The bang argument is 0 here, so the receiving half opens and clears without it, whereas the
    // clear actions above pass mBang and mSide on.
    case TeamElement::kAction_OpenToClear:
    case TeamElement::kAction_OpeningToClear:
        if (hasCell)
            b.StartOpenToClear(a.mTargetCell, a.mTargetPoint, now, 0);
        break;
    case TeamElement::kAction_CoverExits: b.StartCoverExits(now); break;
    // Banging, pieing and the positioning steps are not repeated by the second element; it takes
    // up a position at the same cell and point.
    case TeamElement::kAction_Banging:
    case TeamElement::kAction_InPosition:
    case TeamElement::kAction_MoveToPosition:
    case TeamElement::kAction_Pieing:
    case TeamElement::kAction_MovingToPie:
    case TeamElement::kAction_BangPositioning:
        if (hasCell)
            b.StartPosition(a.mTargetCell, a.mTargetPoint, now);
        break;
    case TeamElement::kAction_Flashbang: b.DeployFlashbang(a.mTargetPoint, now); break;
    case TeamElement::kAction_Gas: b.DeployGas(a.mTargetPoint, now); break;
    case TeamElement::kAction_C2: b.DeployC2(a.mDoor, now); break;
    case TeamElement::kAction_Chemlite: b.DeployChemlite(a.mTargetPoint, now); break;
    case TeamElement::kAction_1oz: b.Deploy1oz(a.mDoor, now); break;
    // The person to restrain is read from mCoverThreat, the same field that the cover order above
    // uses for its threat.
    case TeamElement::kAction_Handcuff: b.StartHandcuff(a.mCoverThreat, now); break;
    // mDoor carries the device here, not a door: OrderDisable passes the trigger's handle to
    // StartDisarm in the same place.
    case TeamElement::kAction_Disarm: b.StartDisarm(a.mDoor, a.mTargetPoint, now); break;
    case TeamElement::kAction_Optiwand:
    case TeamElement::kAction_OptiwandPositioning:
        if (hasCell)
            b.StartOptiwand(a.mTargetCell, a.mTargetPoint, now);
        break;
    // An action not listed above is not handed over, and the receiving element's own action stays.
    default: break;
    }
}

void AI_Entity::YellAtCharacter(const CommandRecord& item)
{
    AIOfficer& player = mOfficers[0];
    Char* addressed = TargetChar(item);
    AICharacter* target = addressed ? FindCharacter(addressed) : nullptr;
    if (target) {
        // With an addressed character, the general warning goes just to those who know the player
        // or are known to him, as the target gets its own warning below.
        WarnCharacters(&player, false);
        // The second argument is the index of the warning officer, as in WarnCharacters; 0 is the
        // player's record.
        target->RaiseWarning(mClock, 0);
        // The distance is stored in the player's own point and read back from there for
        // OnYelledAt, so it has to be worked out before that call.
        if (target->mPosition.IsValid())
            player.mPosition.SetDistanceSq(target->mPosition);
        target->OnYelledAt(player.mPosition.mDistSq, mClock);
    } else {
        // Without a target, passing true widens the warning to characters near the player as well;
        // see WarnCharacters.
        WarnCharacters(&player, true);
    }
    PostStimulus(player.mPosition, &player, kAudience_Civilians, gAIParams.mYellAtSuspect, 1);
}

// --- Element orders.

void AI_Entity::FinishElementOrder(int element, const EntityHandle& room, const EntityHandle& door, const Vector3& point)
{
    // For the whole element, SelectElement copies the sender's mAllLast values to the halves, so
    // the order is published before that call.
    if (mSender)
        mSender->SetElementLast(room, door, point, element);
    // For a half this returns at once, because BeginElementOrder has already split the team. For
    // the whole element this is the call that stops the halves.
    SelectElement(element);
}

// Runs a room order in a fixed sequence: validate, split the team if a half is addressed, prepare
// element and cell, start, publish, settle the command. The handlers supply the prepare and start
// steps and choose the optional ones by bits in steps.
template <class Prepare, class Start>
void AI_Entity::RunRoomOrder(int element, const CommandRecord& item, int steps, Prepare prepare, Start start)
{
    uint16_t index = 0;
    CubeCell* target = OrderCell(mMap, item, &index);
    // The order is dropped here, before anything has changed, so a bad room or point leaves the
    // running orders as they were.
    if (!target || !IsUsablePoint(item.mPoint))
        return;
    // The hand-over reads the whole element's action, which the half's own start would end.
    if (element != kWholeElement)
        SelectElement(element);
    TeamElement& e = mElements[element];
    if (steps & kStep_ClearOrder)
        e.ClearOrder();
    // Preparation may clear mTargetPoint and the rooms' state, so it runs before start receives
    // the new cell and point.
    prepare(e, *target);
    const EntityHandle room = HandleOf(TargetRoom(item));
    const EntityHandle door = HandleOf(OrderDoor(item));
    const bool publishFirst = (steps & kStep_PublishFirst) != 0;
    if (publishFirst && mSender)
        mSender->SetElementLast(room, door, item.mPoint, element);
    start(e, index, ToAI(item.mPoint));
    if (!publishFirst && mSender)
        mSender->SetElementLast(room, door, item.mPoint, element);
    SelectElement(element);
}

void AI_Entity::OrderClearRoom(int element, const CommandRecord& item)
{
    // Plain clear, search on and the stealth form share this handler; just kOrder_BangClear sets
    // bang to 1.
    const int bang = item.mCode == kOrder_BangClear ? 1 : 0;
    RunRoomOrder(element, item, kStep_ClearOrder, PrepareClear, [&](TeamElement& e, uint16_t cell, const AIPoint& p) {
        e.StartOpenToClear(cell, p, mClock, bang);
    });
}

void AI_Entity::OrderSearchLeft(int element, const CommandRecord& item)
{
    // The last argument is the side to search: -1 is left, 1 in OrderSearchRight is right, and 0
    // in OrderStackClear favours neither.
    RunRoomOrder(element, item, kStep_ClearOrder, PrepareClear,
                 [&](TeamElement& e, uint16_t cell, const AIPoint& p) { e.StartClear(cell, p, mClock, 0, -1); });
}

void AI_Entity::OrderSearchRight(int element, const CommandRecord& item)
{
    RunRoomOrder(element, item, kStep_ClearOrder, PrepareClear,
                 [&](TeamElement& e, uint16_t cell, const AIPoint& p) { e.StartClear(cell, p, mClock, 0, 1); });
}

void AI_Entity::OrderStack(int element, const CommandRecord& item)
{
    RunRoomOrder(element, item, kStep_ClearOrder, PrepareStack,
                 [&](TeamElement& e, uint16_t cell, const AIPoint& p) { e.StartPosition(cell, p, mClock); });
}

// Trying the door and picking its lock arrive here alike, as the code is not looked at. With no
// step bits set, ClearOrder is skipped and the element keeps its bookkeeping.
void AI_Entity::OrderTryDoor(int element, const CommandRecord& item)
{
    RunRoomOrder(element, item, 0, PrepareReset,
                 [&](TeamElement& e, uint16_t cell, const AIPoint& p) { e.StartOpen(cell, p, mClock); });
}

// Goes straight to StartClear without the opening stage of OrderClearRoom, and without ClearOrder,
// so mPositioned is not reset by this handler.
void AI_Entity::OrderStackClear(int element, const CommandRecord& item)
{
    RunRoomOrder(element, item, 0, PrepareReset,
                 [&](TeamElement& e, uint16_t cell, const AIPoint& p) { e.StartClear(cell, p, mClock, 0, 0); });
}

void AI_Entity::OrderMirror(int element, const CommandRecord& item)
{
    // The last order is published before the look under the door starts.
    RunRoomOrder(element, item, kStep_PublishFirst, PrepareNothing,
                 [&](TeamElement& e, uint16_t cell, const AIPoint& p) { e.StartOptiwand(cell, p, mClock); });
}

namespace {

// The first steps of an element order that is not about a room: the hand-over, then the
// element's bookkeeping.
TeamElement& BeginElementOrder(AI_Entity& ai, int element)
{
    // This changes the team's state, so handlers finish their checks before calling. The whole
    // element has nothing to split; its halves are stopped later, in FinishElementOrder.
    if (element != AI_Entity::kWholeElement)
        ai.SelectElement(element);
    TeamElement& e = ai.mElements[element];
    e.ClearOrder();
    return e;
}

}  // namespace

void AI_Entity::OrderCover(int element, const CommandRecord& item)
{
    if (!IsUsablePoint(item.mPoint))
        return;
    Char* addressed = TargetChar(item);
    // The threat is optional. Without an addressed character that has an active record, the
    // element still moves to cover the point.
    AICharacter* threat = addressed ? FindCharacter(addressed) : nullptr;
    BeginElementOrder(*this, element).StartMoveToCover(ToAI(item.mPoint), threat, mClock);
    FinishElementOrder(element, {}, {}, item.mPoint);
}

// Needs nothing from the record, so no point is checked, and a zero point with empty handles is
// published as the last order.
void AI_Entity::OrderFallIn(int element, const CommandRecord&)
{
    BeginElementOrder(*this, element).FallIn(mClock, 0, 1);
    FinishElementOrder(element, {}, {}, Vector3{});
}

void AI_Entity::OrderUseChemlite(int element, const CommandRecord& item)
{
    if (!IsUsablePoint(item.mPoint))
        return;
    BeginElementOrder(*this, element).DeployChemlite(ToAI(item.mPoint), mClock);
    FinishElementOrder(element, {}, {}, item.mPoint);
}

void AI_Entity::OrderUseFlashbang(int element, const CommandRecord& item)
{
    if (!IsUsablePoint(item.mPoint))
        return;
    BeginElementOrder(*this, element).DeployFlashbang(ToAI(item.mPoint), mClock);
    FinishElementOrder(element, {}, {}, item.mPoint);
}

void AI_Entity::OrderUseGas(int element, const CommandRecord& item)
{
    if (!IsUsablePoint(item.mPoint))
        return;
    BeginElementOrder(*this, element).DeployGas(ToAI(item.mPoint), mClock);
    FinishElementOrder(element, {}, {}, item.mPoint);
}

// The door is what the order needs; the point is just published, yet an unusable one still drops
// the order. The room may be missing.
void AI_Entity::OrderUseC2(int element, const CommandRecord& item)
{
    const door* d = OrderDoor(item);
    if (!d || !IsUsablePoint(item.mPoint))
        return;
    BeginElementOrder(*this, element).DeployC2(HandleOf(d), mClock);
    FinishElementOrder(element, HandleOf(TargetRoom(item)), HandleOf(d), item.mPoint);
}

// Follows the same rules as OrderUseC2: no door, no order, and the point serves for publishing
// alone.
void AI_Entity::OrderUse1ozCharge(int element, const CommandRecord& item)
{
    const door* d = OrderDoor(item);
    if (!d || !IsUsablePoint(item.mPoint))
        return;
    BeginElementOrder(*this, element).Deploy1oz(HandleOf(d), mClock);
    FinishElementOrder(element, HandleOf(TargetRoom(item)), HandleOf(d), item.mPoint);
}

void AI_Entity::OrderDisable(int element, const CommandRecord& item)
{
    trigger* device = AsTrigger(item.mTarget.ResolveServer());
    if (!device || !IsUsablePoint(item.mPoint))
        return;
    const Vector3 origin = device->mPos.Get();
    // The device's own origin is preferred as the place to work. When it lies in no cell, the
    // ordered point stands in for it; the published point is the ordered one in both cases.
    const AIPoint at = ToAI(PointInCell(origin) ? origin : item.mPoint);
    BeginElementOrder(*this, element).StartDisarm(HandleOf(device), at, mClock);
    FinishElementOrder(element, {}, {}, item.mPoint);
}

void AI_Entity::OrderRestrain(int element, const CommandRecord& item)
{
    Char* addressed = TargetChar(item);
    if (!addressed || !IsUsablePoint(item.mPoint))
        return;
    BeginElementOrder(*this, element).StartHandcuff(FindCharacter(addressed), mClock);
    FinishElementOrder(element, {}, {}, item.mPoint);
}

// --- The player's words.

void AI_Entity::OrderCompromised(int, const CommandRecord&) { RaiseAlarm(); }

// The shout is the player's own, whichever element the order was addressed to.
void AI_Entity::OrderCompliance(int, const CommandRecord& item) { YellAtCharacter(item); }

// --- Reports.

void AI_Entity::SendDumbOrder() { SendGameEvent(kGameEvent_DumbOrder, mOfficers[0].mChar, nullptr); }

namespace {

// The addressed character's record, with its Char; null when the target is none, no Char or
// has no record.
AICharacter* ReportedCharacter(AI_Entity& ai, const CommandRecord& item)
{
    Char* addressed = TargetChar(item);
    AICharacter* record = addressed ? ai.FindCharacter(addressed) : nullptr;
    return record && record->mChar ? record : nullptr;
}

// The nearest team officer answers the player, when there is one.
void Answer(AI_Entity& ai, AICharacter& addressed, const char* key)
{
    // Searches from a copy, so the record's own position and its stored mDistSq stay as they are.
    AIPoint at = addressed.mPosition;
    if (AIOfficer* officer = ai.FindNearestTeamOfficer(at))
        officer->Say(ai.mClock, key, 0, "ALL", nullptr);
}

const char* NeutralizedYes(const Char& c) { return KeyByType(c, "SUS_NEUT_YES", "CIVI_NEUT_YES", "HOST_NEUT_YES"); }
const char* NeutralizedNo(const Char& c) { return KeyByType(c, "SUSPECT_NEUT_NO", "CIVI_NEUT_NO", "HOST_NEUT_NO"); }
const char* Standing(const Char& c) { return KeyByType(c, "SUS_STANDING", "CIVI_STANDING", "HOST_STANDING"); }

// A neutralized character is marked for evacuation at the same time. Callers use this for the dead
// posture only.
void MarkNeutralized(Char& c)
{
    c.mMarkedToEvac = 1;
    c.mMarkedNeutralized = 1;
}

}  // namespace

void AI_Entity::OnClearedReport(int, const CommandRecord& item)
{
    uint16_t index = 0;
    // Flags every room that FlagRooms covers in the cell, not just the one pointed at; a target
    // outside the cells is ignored.
    if (CubeCell* target = OrderCell(mMap, item, &index))
        target->FlagRooms();
}

// A downed character makes the report right: it is recorded in silence. A dead one is recorded as
// neutralized, but with a spoken correction and a dumb-order event. Any other posture gets a
// standing line and no record.
void AI_Entity::AnswerDownReport(int, const CommandRecord& item)
{
    AICharacter* record = ReportedCharacter(*this, item);
    if (!record)
        return;
    Char& c = *record->mChar;
    switch (record->Posture()) {
    case AICharacter::kPosture_Downed:
        record->mReported = 1;
        c.mMarkedDown = 1;
        return;
    case AICharacter::kPosture_Dead:
        Answer(*this, *record, NeutralizedYes(c));
        record->mReported = 1;
        MarkNeutralized(c);
        break;
    default: Answer(*this, *record, record->IsOfficer() ? "OFR_STANDING" : Standing(c)); break;
    }
    // Reached by the cases that break, which are the mistaken reports; a right one has returned
    // above.
    SendDumbOrder();
}

// Secured, downed and hiding characters accept the report and are recorded. For the dead, a line
// and the dumb-order event follow, but mReported is not set here, unlike in AnswerDownReport.
void AI_Entity::AnswerEvacuationReport(int, const CommandRecord& item)
{
    AICharacter* record = ReportedCharacter(*this, item);
    if (!record)
        return;
    Char& c = *record->mChar;
    switch (record->Posture()) {
    case AICharacter::kPosture_Secured:
    case AICharacter::kPosture_Downed:
    case AICharacter::kPosture_Hiding:
        record->AnswerEvacuation(mClock);
        record->mReported = 1;
        return;
    case AICharacter::kPosture_Dead: Answer(*this, *record, NeutralizedYes(c)); break;
    case AICharacter::kPosture_Standing:
    case AICharacter::kPosture_Complying:
        Answer(*this, *record,
               record->IsOfficer() ? "OFR_STANDING" : KeyByType(c, "SUS_EVAC_NO", "CIVI_EVAC_NO", "HOST_EVAC_NO"));
        break;
    // A posture outside the cases above gets neither an answer nor an event.
    default: return;
    }
    SendDumbOrder();
}

// Right for the dead alone, who are marked without a word. The other listed postures are answered
// and count as a dumb order.
void AI_Entity::AnswerNeutralizedReport(int, const CommandRecord& item)
{
    AICharacter* record = ReportedCharacter(*this, item);
    if (!record)
        return;
    Char& c = *record->mChar;
    switch (record->Posture()) {
    case AICharacter::kPosture_Dead:
        record->mReported = 1;
        MarkNeutralized(c);
        return;
    case AICharacter::kPosture_Standing:
    case AICharacter::kPosture_Complying: Answer(*this, *record, Standing(c)); break;
    // The report is wrong but the character is down all the same, so it is corrected aloud and
    // still recorded as a down report.
    case AICharacter::kPosture_Downed:
        Answer(*this, *record, NeutralizedNo(c));
        record->mReported = 1;
        c.mMarkedDown = 1;
        break;
    case AICharacter::kPosture_Secured:
    case AICharacter::kPosture_Hiding: Answer(*this, *record, NeutralizedNo(c)); break;
    default: return;
    }
    SendDumbOrder();
}

// Sets the contact mark whatever the character's posture, with no answer and no event.
void AI_Entity::OnContactReport(int, const CommandRecord& item)
{
    if (AICharacter* record = ReportedCharacter(*this, item))
        record->mContact = 1;
}
