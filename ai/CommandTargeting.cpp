/*
 * Works out, from where the player looks, which orders can be given now and what each would
 * address. Update makes a single LookTrace per call, which fills a record with the person, door,
 * trigger, rooms and points in view, and then runs ResolveItem on each menu item against that same
 * record. Some door orders draw on the director's sender instead, which remembers the last room,
 * door and point given to each element. Everything here is looked up in the client's world, and
 * nothing is done without a director.
 */
#include "ai/CommandTargeting.h"

#include <cmath>
#include <strings.h>

#include "ai/AIParameters.h"
#include "ai/AISender.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "entities/Trigger.h"
#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "objects/Client.h"

namespace {

constexpr uint8_t kDoorClosed = 1;
constexpr uint8_t kDoorClosing = 5;
constexpr uint8_t kDoorClosingFast = 6;
// A cell with this mMultiLevels value ends the walk through the rooms in LookTrace.
constexpr uint8_t kSharedCellLevels = 2;

Vector3 At(const Vector3& eye, const Vector3& direction, float t)
{
    return Vector3{eye.x + direction.x * t, eye.y + direction.y * t, eye.z + direction.z * t};
}

EntityHandle HandleOf(const GameEntity* entity)
{
    EntityHandle h;
    h.SetFromRecord(entity);
    return h;
}

// A zero magic marks an empty handle. A set handle may still fail to resolve, so users check the
// resolved pointer as well.
bool IsSet(const EntityHandle& h) { return h.mMagic != 0; }
bool Same(const EntityHandle& a, const EntityHandle& b) { return a.mIndex == b.mIndex && a.mMagic == b.mMagic; }

// The distance along the view to a trace's hit, 3 short; the view range when nothing is hit.
float HitDistance(const TraceResult& hit)
{
    // mDistance is a squared distance, hence the root below: 10000 means a hit at 100, and the
    // result is 97.
    if (!(hit.mDistance < kTraceNoHit))
        return float(gAIParams.mMaxViewRange);
    return std::sqrt(hit.mDistance) - CommandTargeting::kShortOfHit;
}

// The test for a non-empty name keeps two rooms without names from matching each other.
bool SameName(const char* a, const char* b) { return *a && strcasecmp(a, b) == 0; }

// The cell counts as the player's own room: the same entity, or one the two rooms' names
// associate.
bool BelongsToOwnRoom(cell& c, cell& own)
{
    if (&c == &own)
        return true;
    const char* baseName = c.mBaseName.Get();
    const char* associated = c.mAssociatedCell.Get();
    return SameName(baseName, own.mAssociatedCell.Get()) || SameName(associated, own.mBaseName.Get()) ||
           SameName(associated, own.mAssociatedCell.Get());
}

// Fills one slot according to the type, so a single look yields at most one person. An unknown
// type leaves the slots empty.
void ClassifyCharacter(CommandTargetRecord& record, Char& c)
{
    EntityHandle* slot = nullptr;
    switch (c.mCharType.Get()) {
    case Char::kCharType_Officer: slot = &record.mOfficer; break;
    case Char::kCharType_Suspect: slot = &record.mSuspect; break;
    case Char::kCharType_Hostage: slot = &record.mHostage; break;
    case Char::kCharType_Civilian: slot = &record.mCivilian; break;
    default: DebugTrace("Looked at invalid character type, %d, Name %s.", c.mCharType.Get(), c.GetName()); return;
    }
    *slot = HandleOf(&c);
}

door* DoorOf(const EntityHandle& h) { return AsDoor(h.ResolveClient()); }
Char* CharOf(const EntityHandle& h) { return AsChar(h.ResolveClient()); }

bool DoorIsShut(const door* d)
{
    // A missing door gives state 0 and so counts as not shut. A closing door already counts as
    // shut, whereas LookTrace records a door only once it is fully closed.
    const uint8_t s = d ? d->mState.Get() : 0;
    return s == kDoorClosed || s == kDoorClosing || s == kDoorClosingFast;
}

// A lock nobody has found out about yet reads as not locked, so the menu doesn't give it away.
bool IsKnownLocked(const door& d) { return d.mKnownLocked.Get() && d.mLocked.Get(); }

float DistanceSq(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void Address(CommandRecord& item, const EntityHandle& target, uint32_t kind)
{
    item.mTarget = target;
    item.mTargetKind = kind;
}

// The looked-at suspect, else hostage, else civilian (each only when `fits`); false for none.
template <class Fits>
bool AddressPerson(CommandRecord& item, const CommandTargetRecord& record, Fits fits)
{
    const struct {
        const EntityHandle& handle;
        uint32_t kind;
    } people[] = {{record.mSuspect, kTargetKind_Suspect},
                  {record.mHostage, kTargetKind_Hostage},
                  {record.mCivilian, kTargetKind_Civilian}};
    for (const auto& p : people)
        if (IsSet(p.handle) && fits(p.kind, p.handle)) {
            Address(item, p.handle, p.kind);
            return true;
        }
    return false;
}

// A team officer (slots first..last) of the client's world stands.
bool TeamOfficerStands(int first, int last)
{
    // An empty handle starts the walk, and each call moves it on to the next client entity until
    // null comes back.
    EntityHandle cursor;
    while (GameEntity* entity = cursor.NextClientEntity()) {
        if (!entity->IsKindOf(Char::kOfficerClassName))
            continue;
        const Char* c = AsChar(entity);
        const int slot = c->mCharID.Get();
        if (c->mCharType.Get() == Char::kCharType_Officer && slot >= first && slot <= last &&
            c->mState.Get() == AICharacter::kPosture_Standing)
            return true;
    }
    return false;
}

// The door-stack orders that work from the element's last order: the look must agree with it.
bool AgreesWithLastOrder(const CommandRecord& item, const CommandTargetRecord& record)
{
    // Without a room in view there is nothing to contradict the last order. Otherwise it must be
    // the same cell, and the two points must lie close together; the limit is already squared.
    if (!IsSet(record.mNextRoom))
        return true;
    return Same(item.mTarget.Get(), record.mNextRoom) &&
           DistanceSq(item.mPoint, record.mNextRoomPoint) <= CommandTargeting::kNearLastOrderSq;
}

void ResolveReport(CommandRecord& item, const CommandTargetRecord& record)
{
    const bool contact = item.mCode == kOrder_Contact;
    if (IsSet(record.mOfficer)) {
        // A looked-at officer can only be reported down or for evacuation; other reports stay
        // unavailable.
        if (item.mCode != kOrder_Down && item.mCode != kOrder_Evacuate)
            return;
        Address(item, record.mOfficer, kTargetKind_Officer);
    } else if (!AddressPerson(item, record, [&](uint32_t kind, const EntityHandle&) {
                   // Contact accepts a hostage only, while the other reports take any of the three
                   // kinds.
                   return !contact || kind == kTargetKind_Hostage;
               })) {
        return;
    }
    item.mAvailable = 1;
    const Char* c = CharOf(item.mTarget.Get());
    if (!c)
        return;
    // Marks already made withdraw the report. Someone marked down can still be evacuated but no
    // longer reported down or neutralized, and a neutralized mark rules out all three.
    const bool down = c->mMarkedDown.Get(), evac = c->mMarkedToEvac.Get(), neutralized = c->mMarkedNeutralized.Get();
    if ((item.mCode == kOrder_Down && (neutralized || down)) || (item.mCode == kOrder_Evacuate && (evac || neutralized)) ||
        (item.mCode == kOrder_Neutralized && (neutralized || evac || down)))
        item.mAvailable = 0;
}

}  // namespace

Vector3 CommandTargeting::ViewDirection(float heading, float pitch)
{
    // The result has length 1, so a factor along it is a distance. Heading 0 and pitch 0 give (0,
    // 0, 1), a quarter turn of heading gives (1, 0, 0), and a positive pitch looks down.
    const float cp = std::cos(pitch);
    return Vector3{std::sin(heading) * cp, -std::sin(pitch), std::cos(heading) * cp};
}

void CommandTargeting::Update(CommandRecord* const* items, int count, CommandLook& look)
{
    // Without a director the items keep whatever they held before.
    if (!gAIEntity)
        return;
    Client* client = GetClient();
    GameEntity* player = client ? client->GetLocalObject() : nullptr;
    CommandTargetRecord record;
    LookTrace(record, look.mEye, player, look.mHeading, look.mPitch, &look.mCompliance, &look.mArmed, &look.mUnarmed,
              &look.mExterior);
    for (int i = 0; i < count; ++i)
        if (items[i])
            ResolveItem(*items[i], record, look.mRed, look.mBlue);
}

// Collects what the view ray meets in three stages: the first thing hit, the geometry behind it,
// and the rooms passed on the way. The outputs get their defaults first, so they are valid on the
// early return too.
void CommandTargeting::LookTrace(CommandTargetRecord& record, const Vector3& eye, GameEntity* player, float heading,
                                 float pitch, int32_t* compliance, int32_t* armed, int32_t* unarmed, int32_t* exterior)
{
    *compliance = 1;
    *armed = 0;
    *unarmed = 0;
    *exterior = 0;
    record = CommandTargetRecord{};
    cell* own = AsCell(ClientPointInCell(eye));
    record.mOwnRoom = HandleOf(own);
    record.mEyePoint = eye;
    // With the eye in no cell there is no room to start from, and the record keeps only the eye
    // point.
    if (!own) {
        DebugTrace("Invalid eye position, %d, %d, %d given.", int(eye.x), int(eye.y), int(eye.z));
        return;
    }
    const Vector3 direction = ViewDirection(heading, pitch);
    const Vector3 far = At(eye, direction, kFarDistance);

    const TraceResult first = ClientWorldTrace(eye, far, player, kFirstMask, kEntityKind);
    const float d1 = HitDistance(first);
    record.mHitPoint = record.mViewPoint = At(eye, direction, d1);
    // The hit entity is used only when the trace really hit something.
    GameEntity* seen = first.mDistance < kTraceNoHit ? first.mHitEntity : nullptr;
    if (Char* c = AsChar(seen)) {
        ClassifyCharacter(record, *c);
        *compliance = c->mComplianceLevel.Get();
        (c->GetSelectedItemIndex() != 0 ? *armed : *unarmed) = 1;
        // For a person, door or trigger the exact point of the hit replaces the one pulled back
        // towards the eye.
        record.mHitPoint = first.mPoint;
        // The first trace ended at the character, so another one with a different mask looks for a
        // closed door on the same line. The record can then hold both.
        const TraceResult behind = ClientWorldTrace(eye, far, player, kCharacterMask, kEntityKind);
        const door* d = behind.mDistance < kTraceNoHit ? AsDoor(behind.mHitEntity) : nullptr;
        if (d && d->mState.Get() == kDoorClosed)
            record.mDoor = HandleOf(d);
    } else if (door* d = AsDoor(seen)) {
        if (d->mState.Get() == kDoorClosed)
            record.mDoor = HandleOf(d);
        record.mHitPoint = first.mPoint;
    } else if (trigger* t = AsTrigger(seen)) {
        record.mTrigger = HandleOf(t);
        record.mHitPoint = first.mPoint;
    }

    const TraceResult geometry = ClientWorldTrace(eye, far, nullptr, kGeometryMask, 0);
    const float d2 = HitDistance(geometry);
    // mViewPoint now follows the geometry alone, while mHitPoint stays with the first thing hit.
    record.mViewPoint = At(eye, direction, d2);

    cell* next = nullptr;
    // Samples the ray for rooms at fixed steps. The condition doesn't change inside the loop: it
    // only skips rays shorter than one step, and the breaks end the walk.
    for (float t = kRoomStep; d2 >= kRoomStep;) {
        const Vector3 p = At(eye, direction, t);
        cell* c = AsCell(ClientPointInCell(p));
        if (!c || c->mMultiLevels.Get() == kSharedCellLevels)
            break;
        // Cells of the player's own room are passed over. Cleared rooms are recorded but don't end
        // the walk by themselves, so a later room overwrites them and the last one recorded
        // counts.
        if (!BelongsToOwnRoom(*c, *own)) {
            next = c;
            record.mNextRoom = HandleOf(c);
            record.mNextRoomPoint = p;
            if (!seen)
                record.mHitPoint = p;
            const bool doorSet = IsSet(record.mDoor);
            const bool cleared = c->mCleared.Get() != 0;
            // d1 is the distance to the first hit. With a step of 20 and d1 of 200, an uncleared
            // room sampled at 100 drops the door, since 120 is below 200; one sampled at 190 keeps
            // it.
            if (doorSet && t + kRoomStep < d1 && !cleared) {
                // An uncleared room well before the door is what the player means.
                record.mDoor = EntityHandle{};
                break;
            }
            // Stops at the first uncleared room, or once the sample is more than a step beyond d1
            // with a door recorded, so that the room behind that door is the one kept.
            if ((doorSet && t - kRoomStep > d1) || !cleared)
                break;
        }
        if (t >= d2)
            break;
        // The last step is cut to end exactly at d2: with a step of 20 and d2 of 50 the samples
        // are 20, 40 and 50.
        t = t + kRoomStep > d2 ? d2 : t + kRoomStep;
    }
    // Exterior means standing outside and looking into a room that is not outside.
    if (own->mIsOutside.Get() && next && !next->mIsOutside.Get())
        *exterior = 1;
}

// Fills the item from the last order given to red (0), blue (1) or the whole element (2). If no
// room was remembered the item is left as it was, which in ResolveItem means unavailable.
void CommandTargeting::UseElementLast(CommandRecord& item, int element)
{
    const AISender* s = gAIEntity ? gAIEntity->mSender : nullptr;
    if (!s)
        return;
    const EntityHandleProperty* rooms[] = {&s->mRedLastCell, &s->mBlueLastCell, &s->mAllLastCell};
    const EntityHandleProperty* doors[] = {&s->mRedLastDoor, &s->mBlueLastDoor, &s->mAllLastDoor};
    const VectorProperty* points[] = {&s->mRedLastPoint, &s->mBlueLastPoint, &s->mAllLastPoint};
    const int e = element >= 0 && element <= 2 ? element : 2;
    if (!IsSet(rooms[e]->Get()))
        return;
    item.mAvailable = 1;
    item.mTarget = rooms[e]->Get();
    item.mPoint = points[e]->Get();
    item.mDoor = doors[e]->Get();
}

void CommandTargeting::ResolveItem(CommandRecord& item, const CommandTargetRecord& record, int red, int blue)
{
    // Each call starts from an unavailable, empty item, because the menu reuses its records and a
    // case that breaks early must not leave an old target behind.
    item.mAvailable = 0;
    item.mTarget = EntityHandle{};
    item.mTargetKind = kTargetKind_None;
    item.mDoor = EntityHandle{};
    // One team alone gives 0 or 1; both teams or neither give 2, the whole element.
    const int element = red && !blue ? 0 : blue && !red ? 1 : 2;
    const bool hasNext = IsSet(record.mNextRoom);
    auto toNextRoom = [&] {
        item.mAvailable = 1;
        item.mTarget = record.mNextRoom;
        item.mDoor = record.mDoor;
        item.mPoint = record.mNextRoomPoint;
    };
    auto anyone = [](uint32_t, const EntityHandle&) { return true; };
    switch (item.mCode) {
    // Slots 8 and 9 are the red team, 10 and 11 the blue one. One standing officer is enough.
    case kOrder_Element: item.mAvailable = TeamOfficerStands(8, 11); break;
    case kOrder_Red: item.mAvailable = TeamOfficerStands(8, 9); break;
    case kOrder_Blue: item.mAvailable = TeamOfficerStands(10, 11); break;
    case kOrder_Unused:
    case kOrder_Compromised:
    case kOrder_Complete: item.mAvailable = 1; break;
    case kOrder_Compliance: {
        item.mAvailable = 1;
        // Calling for compliance is possible without anyone in view: the order then goes to the
        // suspect, hostage or civilian held by the sender, in that order, or to no one.
        if (AddressPerson(item, record, anyone) || !gAIEntity || !gAIEntity->mSender)
            break;
        const AISender& s = *gAIEntity->mSender;
        if (IsSet(s.mPlayerSuspect.Get()))
            Address(item, s.mPlayerSuspect.Get(), kTargetKind_Suspect);
        else if (IsSet(s.mPlayerHostage.Get()))
            Address(item, s.mPlayerHostage.Get(), kTargetKind_Hostage);
        else if (IsSet(s.mPlayerCivilian.Get()))
            Address(item, s.mPlayerCivilian.Get(), kTargetKind_Civilian);
        break;
    }
    case kOrder_BangClear:
    case kOrder_Clear:
    case kOrder_Stack:
        if (hasNext && !Same(record.mNextRoom, record.mOwnRoom))
            toNextRoom();
        break;
    case kOrder_SearchLeft:
    case kOrder_SearchRight:
    case kOrder_SearchContinue:
    case kOrder_StealthSearchLeft:
    case kOrder_StealthSearchRight:
    case kOrder_StealthSearchContinue:
        // A closed door in view rules out searching. Otherwise the search goes to the room looked
        // at, or to the player's own when no other was found.
        if (IsSet(record.mDoor))
            break;
        item.mAvailable = 1;
        item.mTarget = hasNext ? record.mNextRoom : record.mOwnRoom;
        item.mPoint = hasNext ? record.mNextRoomPoint : record.mEyePoint;
        break;
    case kOrder_Cover:
    case kOrder_StealthCover:
        item.mAvailable = 1;
        item.mPoint = record.mHitPoint;
        // The result is ignored on purpose of the order: covering a spot works without a person,
        // who is only added when one is in view.
        AddressPerson(item, record, anyone);
        break;
    case kOrder_FallIn:
    case kOrder_StealthFallIn:
        item.mAvailable = 1;
        item.mPoint = record.mEyePoint;
        break;
    case kOrder_DeployChemlite:
    case kOrder_StealthChemlite:
    case kOrder_DeployFlashbang:
    case kOrder_DeployGas:
        item.mAvailable = 1;
        item.mPoint = record.mHitPoint;
        break;
    case kOrder_DeployC2:
    case kOrder_Deploy1oz:
        if (!IsSet(record.mDoor))
            break;
        toNextRoom();
        // toNextRoom has already made the order available; it is withdrawn unless the handle still
        // resolves to a fully closed door.
        if (const door* d = DoorOf(record.mDoor); !d || d->mState.Get() != kDoorClosed)
            item.mAvailable = 0;
        break;
    case kOrder_Disable:
    case kOrder_StealthDisable: {
        if (!IsSet(record.mTrigger))
            break;
        item.mTarget = record.mTrigger;
        const trigger* t = AsTrigger(record.mTrigger.ResolveClient());
        // The target is set even when the toolkit can't be used on it; only the availability
        // depends on that.
        if (t && t->CanUseToolkit(nullptr)) {
            item.mAvailable = 1;
            item.mPoint = record.mViewPoint;
        }
        break;
    }
    case kOrder_Restrain:
    case kOrder_StealthRestrain:
        // Restraining needs a person who is standing or complying. A handle that no longer
        // resolves gives posture -1 and is refused.
        item.mAvailable = AddressPerson(item, record, [](uint32_t, const EntityHandle& h) {
            const Char* c = CharOf(h);
            const int posture = c ? c->mState.Get() : -1;
            return posture == AICharacter::kPosture_Standing || posture == AICharacter::kPosture_Complying;
        });
        break;
    case kOrder_TryDoor:
    case kOrder_PickLock: {
        // The last order may make the item available; the tests after it can only take that away
        // again.
        UseElementLast(item, element);
        if (!AgreesWithLastOrder(item, record))
            item.mAvailable = 0;
        const door* d = DoorOf(item.mDoor.Get());
        if (!d || d->mState.Get() != kDoorClosed)
            item.mAvailable = 0;
        else if (IsKnownLocked(*d) != (item.mCode == kOrder_PickLock))
            item.mAvailable = 0;
        break;
    }
    case kOrder_Mirror:
        UseElementLast(item, element);
        // Mirroring relies on the element's last order, so a look at another room than the one it
        // was sent to withdraws it.
        if (hasNext && (Same(record.mNextRoom, record.mOwnRoom) || !AgreesWithLastOrder(item, record)))
            item.mAvailable = 0;
        // An empty door handle passes, since an opening without a door can be mirrored; a shut
        // door or the player's own room can't.
        if (Same(item.mTarget.Get(), record.mOwnRoom) || (IsSet(item.mDoor.Get()) && DoorIsShut(DoorOf(item.mDoor.Get()))))
            item.mAvailable = 0;
        break;
    case kOrder_StackClear:
        // Here the look comes first and the element's last order serves only when no room is in
        // view, the reverse of mirroring.
        if (hasNext)
            toNextRoom();
        else
            UseElementLast(item, element);
        if (Same(item.mTarget.Get(), record.mOwnRoom) || (IsSet(item.mDoor.Get()) && DoorIsShut(DoorOf(item.mDoor.Get()))))
            item.mAvailable = 0;
        break;
    case kOrder_Cleared:
        // The room reported is the one the player stands in, whatever he looks at.
        if (IsSet(record.mOwnRoom)) {
            item.mAvailable = 1;
            item.mTarget = record.mOwnRoom;
        }
        break;
    case kOrder_Down:
    case kOrder_Evacuate:
    case kOrder_Neutralized:
    case kOrder_Contact: ResolveReport(item, record); break;
    default: break;
    }
}
