// The director's characters: binding the map's people to records at construction, the team
// elements' first orders and the sender, the time-sliced passes' steps, notices and look-ups.

#include <algorithm>
#include <cstdint>

#include "ai/AI_Entity.h"
#include "ai/AISender.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "engine/FatalError.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"

namespace {

// Slots below 8 join no team element. Slots 8 and 9 form element 0, and those from 10 on form
// element 1.
constexpr int kFirstTeamSlot = 8;
constexpr int kFirstBlueSlot = 10;

bool PostureIs(const AICharacter& record, std::initializer_list<int> postures)
{
    const int posture = record.Posture();
    return std::find(postures.begin(), postures.end(), posture) != postures.end();
}

// The map's Chars of the kinds, in entity order.
template <class Fn>
void ForEachCharOfType(std::initializer_list<int> types, Fn fn)
{
    EntityIterator entities;
    while (GameEntity* entity = entities.NextOfClass("Char")) {
        Char* character = AsChar(entity);
        // An entity that is no Char gets -1, which is not among the types the callers list.
        const int type = character ? character->mCharType.Get() : -1;
        // The callback is called for listed types only, and its false return ends the whole scan.
        if (std::find(types.begin(), types.end(), type) != types.end() && !fn(character))
            return;
    }
}

}  // namespace

// Secured, downed and dead characters are not live, nor is a record without a valid position. A
// complying or hiding one still is.
bool AI_Entity::IsLive(const AICharacter& record)
{
    return record.mPosition.IsValid() && record.mActive &&
           PostureIs(record, {AICharacter::kPosture_Standing, AICharacter::kPosture_Complying,
                              AICharacter::kPosture_Hiding});
}

// Binds everyone in a set order: the officers fill the elements that SeedElementOrders then works
// on, the totals need all three counts, and perception is allocated once it is known which records
// are active.
void AI_Entity::BindCharacters()
{
    BuildOfficers();
    SeedElementOrders();
    BuildSuspects();
    BuildHostages();
    // Record 0 is the player's; a map without one starts at the default.
    const AIOfficer& player = mOfficers[0];
    mLeadership = player.mActive && player.mChar ? int16_t(player.mChar->mAILeadership.Get()) : kDefaultLeadership;
    mCharacterTotal = int16_t(mOfficerCount + mSuspectCount + mHostageCount);
    mCivilianTotal = int16_t(mSuspectCount + mHostageCount);
    AllocatePerception();
    DebugTrace("AI Entity created.");
}

void AI_Entity::BuildOfficers()
{
    ForEachCharOfType({Char::kCharType_Officer}, [this](Char* character) {
        const int slot = character->mCharID.Get();
        // A slot number past the table stops the game, whereas surplus suspects and hostages are
        // just left out.
        if (slot >= kMaxOfficers)
            FatalErrorf("Invalid officer # %d defined in the map.", slot);
        AIOfficer& record = mOfficers[slot];
        if (IsLive(record))
            FatalErrorf("Duplicate officers at position %d found.", slot);
        // The last argument is 1 for an officer no client controls; suspects and hostages are set
        // up with 1 throughout.
        record.InitFromCharacter(slot, character, character->mIsClientControlled.Get() == 0 ? 1 : 0);
        // This is the highest slot plus one, not a head count. Officers in slots 0 and 8 alone
        // give 9, so loops up to mOfficerCount meet empty records and have to test them.
        mOfficerCount = int8_t(std::max<int>(mOfficerCount, slot + 1));
        if (slot >= kFirstTeamSlot) {
            // A team officer belongs to two elements at once, the whole and one half, each with
            // its own numbering. Slot 11 is position 3 in the whole element and position 1 in
            // element 1.
            mElements[kWholeElement].AssignOfficer(slot, slot - kFirstTeamSlot, kWholeElement);
            if (slot < kFirstBlueSlot)
                mElements[0].AssignOfficer(slot, slot - kFirstTeamSlot, 0);
            else
                mElements[1].AssignOfficer(slot, slot - kFirstBlueSlot, 1);
        }
        return true;
    });
}

void AI_Entity::BuildSuspects()
{
    mSuspectCount = 0;
    ForEachCharOfType({Char::kCharType_Suspect}, [this](Char* character) {
        // Returning false ends the scan, so the characters beyond the limit stay without a record
        // and the map still loads.
        if (mSuspectCount >= kMaxSuspects) {
            DebugTrace("Too many Suspects in this map.  Limit is %d", kMaxSuspects);
            return false;
        }
        mSuspects[mSuspectCount].InitFromCharacter(mSuspectCount, character, 1);
        ++mSuspectCount;
        return true;
    });
}

void AI_Entity::BuildHostages()
{
    mHostageCount = 0;
    // Civilians and hostages share one array and one class; where the difference matters,
    // mCharType is read from the Char.
    ForEachCharOfType({Char::kCharType_Civilian, Char::kCharType_Hostage}, [this](Char* character) {
        if (mHostageCount >= kMaxHostages) {
            DebugTrace("Too many Hostages / Civilians in this map.  Limit is %d", kMaxHostages);
            return false;
        }
        mHostages[mHostageCount].InitFromCharacter(mHostageCount, character, 1);
        ++mHostageCount;
        return true;
    });
}

void AI_Entity::AllocatePerception()
{
    ForEachRecord([](AICharacter& record) {
        // Records left empty by the binding get no perception memory.
        if (record.mActive)
            record.mPerception.Allocate();
    });
}

AIPoint AI_Entity::OfficerPosition(int slot) const
{
    // A slot outside the table gives a default point instead of an error.
    return slot >= 0 && slot < kMaxOfficers ? mOfficers[slot].mPosition : AIPoint{};
}

void AI_Entity::SeedElementOrders()
{
    mCommandedElement = kWholeElement;
    GameEntity* sender = CreateEntityArgs("AISender", "TargetName=AISender", nullptr);
    // The kind is checked before the cast, so mSender is either a real AISender or null.
    mSender = sender && sender->IsKindOf("AISender") ? static_cast<AISender*>(sender) : nullptr;
    // Without a sender the starting positions are skipped too, not just the publishing.
    if (!mSender)
        return;
    mSender->SetValid(1, kWholeElement);
    const int16_t redCell = ClearLeadCell(mElements[0]);
    mSender->SetValid(redCell >= 0 ? 1 : 0, 0);
    const int16_t blueCell = ClearLeadCell(mElements[1]);
    if (blueCell < 0)
        mSender->SetValid(0, 1);
    else if (mElements[0].mLeadPoint.IsValid())
        mSender->SetValid(1, 1);
    StartElementPositions(redCell, blueCell);
}

// Finds the cell the element's leader stands in and flags its rooms on the way, so the team's
// starting place is treated as in a cleared report. Gives -1 when there is no lead point or no
// cell.
int16_t AI_Entity::ClearLeadCell(const TeamElement& element)
{
    if (!element.mLeadPoint.IsValid())
        return -1;
    const int16_t index = mMap.FindCellIndex(element.mLeadPoint.ToWorldPoint());
    CubeCell* cell = mMap.GetCell(index);
    if (!cell)
        return -1;
    cell->FlagRooms();
    return index;
}

void AI_Entity::StartElementPositions(int16_t redCell, int16_t blueCell)
{
    // Stacks `element` at the exit of `cell` nearest `from`, when the cell has one.
    auto stackAtExit = [this](TeamElement& element, int16_t cell, const AIPoint& from) {
        const CubeCell* start = mMap.GetCell(cell);
        // FindExit gets a copy, so the element's own lead point is not touched by the search.
        AIPoint near = from;
        AIPoint exit;
        int16_t exitCell = -1;
        if (start && start->FindExit(near, &exit, &exitCell))
            element.StartPosition(uint16_t(exitCell), exit, 0.0f);
    };
    // When both halves start in one cell, the whole element gets a single stack. Two missing
    // cells, -1 and -1, are equal as well, which is why the first test is needed.
    if (redCell >= 0 && redCell == blueCell) {
        stackAtExit(mElements[kWholeElement], redCell, mElements[kWholeElement].mLeadPoint);
        return;
    }
    stackAtExit(mElements[0], redCell, mElements[0].mLeadPoint);
    stackAtExit(mElements[1], blueCell, mElements[1].mLeadPoint);
}

// Treats the three arrays as one list: officers, then suspects, then hostages. With 3 officer
// slots and 2 suspects, index 4 is suspect 1 and index 5 is hostage 0. The upper end is not
// checked, so the caller keeps the index below mCharacterTotal.
AICharacter& AI_Entity::RecordAt(int index)
{
    if (index < mOfficerCount)
        return mOfficers[index];
    index -= mOfficerCount;
    if (index < mSuspectCount)
        return mSuspects[index];
    return mHostages[index - mSuspectCount];
}

void AI_Entity::PerceptionStep()
{
    // A reference to the saved pass state, so each call handles one record and the next call goes
    // on from there.
    int16_t& index = gAIPassState.mPerceptionIndex;
    if (index < 0 || index >= mCharacterTotal)
        index = 0;
    AICharacter& record = RecordAt(index);
    // Moves on before the early return below, so a record that is skipped does not hold up the
    // pass.
    ++index;
    if (!record.mActive || !PostureIs(record, {AICharacter::kPosture_Standing, AICharacter::kPosture_Complying}))
        return;
    AIPerception& perception = record.mPerception;
    const float now = mClock;
    // Officers look for all three classes each time. Hostages and suspects look for officers, and
    // for the others once they are alerted.
    switch (record.mClass) {
    case AICharacter::kClass_Officer:
        perception.Update(record, AICharacter::kClass_Suspect, now);
        perception.Update(record, AICharacter::kClass_Hostage, now);
        perception.Update(record, AICharacter::kClass_Officer, now);
        perception.FindTriggerPoint(record);
        // Officers of the team elements do not publish what they see.
        if (record.mIndex < kFirstTeamSlot)
            PublishSighting(record);
        break;
    case AICharacter::kClass_Hostage:
        perception.Update(record, AICharacter::kClass_Officer, now);
        if (record.IsAlerted())
            perception.Update(record, AICharacter::kClass_Suspect, now);
        break;
    case AICharacter::kClass_Suspect:
        perception.Update(record, AICharacter::kClass_Officer, now);
        if (record.IsAlerted()) {
            perception.Update(record, AICharacter::kClass_Suspect, now);
            perception.Update(record, AICharacter::kClass_Hostage, now);
        }
        break;
    default:
        break;
    }
}

void AI_Entity::PublishSighting(AICharacter& officer)
{
    if (!mSender)
        return;
    AIPerception& perception = officer.mPerception;
    auto charOf = [](const AICharacter* c) -> const GameEntity* { return c ? c->mChar : nullptr; };
    AICharacter* suspect = perception.FindVisible(officer, officer.mPosition, AICharacter::kClass_Suspect);
    // The suspect must be both visible and counted among those known. Otherwise null is written,
    // so a sighting that has ended clears the handle.
    const bool seesSuspect = suspect && perception.CountOfClass(AICharacter::kClass_Suspect, true) > 0;
    mSender->mPlayerSuspect.SetFromRecord(charOf(seesSuspect ? suspect : nullptr));
    AICharacter* other = perception.FindVisible(officer, officer.mPosition, AICharacter::kClass_Hostage);
    if (!other || perception.CountOfClass(AICharacter::kClass_Hostage, true) <= 0)
        other = nullptr;
    // Both kinds come under kClass_Hostage, so the Char's type decides which handle is filled; the
    // other one is set to null.
    const bool civilian = other && other->mChar && other->mChar->mCharType.Get() == Char::kCharType_Civilian;
    mSender->mPlayerCivilian.SetFromRecord(charOf(civilian ? other : nullptr));
    mSender->mPlayerHostage.SetFromRecord(charOf(other && !civilian ? other : nullptr));
}

void AI_Entity::OfficerThinkStep()
{
    int16_t& index = gAIPassState.mOfficerIndex;
    // A round has three steps for the elements and then one for each officer slot, so index 5 is
    // officer 2.
    if (index < 0 || index >= mOfficerCount + 3)
        index = 0;
    const int at = index++;
    if (at < 3) {
        mElements[at].Think(mClock);
        return;
    }
    AIOfficer& record = mOfficers[at - 3];
    // Downed officers keep thinking although they are not live; secured and dead ones do not.
    if (IsLive(record) || (record.mActive && PostureIs(record, {AICharacter::kPosture_Downed})))
        record.Think(mClock);
}

void AI_Entity::CivilianThinkStep()
{
    int16_t& index = gAIPassState.mCivilianIndex;
    if (index < 0 || index >= mCivilianTotal)
        index = 0;
    const int at = index++;
    // Civilian here covers suspects as well: indexes below mSuspectCount are suspects and the rest
    // are hostages.
    AICharacter& record = at < mSuspectCount ? static_cast<AICharacter&>(mSuspects[at])
                                             : static_cast<AICharacter&>(mHostages[at - mSuspectCount]);
    if (IsLive(record) ||
        (record.mActive && PostureIs(record, {AICharacter::kPosture_Secured, AICharacter::kPosture_Downed})))
        record.Think(mClock);
}

// Officers and suspects answer through their door notices until their item actions take their
// own notices first.
void AI_Entity::Notify(NotifyProperty* notice)
{
    if (!notice)
        return;
    // The notice is offered to officers, then suspects, then hostages, and the first record that
    // accepts it ends the search.
    for (int i = 0; i < mOfficerCount; ++i)
        if (IsLive(mOfficers[i]) && mOfficers[i].OnNotice(notice, mClock))
            return;
    for (int i = 0; i < mSuspectCount; ++i)
        if (IsLive(mSuspects[i]) && mSuspects[i].OnNotice(notice, mClock))
            return;
    for (int i = 0; i < mHostageCount; ++i)
        if (IsLive(mHostages[i]) && mHostages[i].OnDoorState(notice, mClock))
            return;
}

AICharacter* AI_Entity::FindCharacter(GameEntity* entity)
{
    if (!entity)
        return nullptr;
    AICharacter* found = nullptr;
    auto look = [&](AICharacter& record) {
        if (!found && record.mChar && static_cast<GameEntity*>(record.mChar) == entity)
            found = &record;
    };
    // Officers are searched up to mOfficerCount, the other two arrays in full, where empty records
    // drop out for lack of an mChar.
    for (int i = 0; i < mOfficerCount; ++i)
        look(mOfficers[i]);
    for (AISuspect& record : mSuspects)
        look(record);
    for (AIHostage& record : mHostages)
        look(record);
    // A matching record that is no longer active counts as not found.
    return found && found->mActive ? found : nullptr;
}

void AI_Entity::ReleaseCharacter(GameEntity* character)
{
    if (!character)
        return;
    // Clears the pointer so that no pass reaches an entity that is gone. The counts stay as they
    // are, which keeps the other records' indexes valid; the emptied record is skipped through
    // mActive.
    ForEachRecord([character](AICharacter& record) {
        if (record.mChar && static_cast<GameEntity*>(record.mChar) == character) {
            record.mChar = nullptr;
            record.mActive = 0;
        }
    });
}
