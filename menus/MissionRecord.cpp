/*
 * Keeps the running tally of a mission by turning packed event words into character flags,
 * objective counters and mission-wide counters. OnGameEvent logs the word, finds its subject,
 * updates that character, then hands over to a credit method chosen by the event and the
 * character's type. Civilians, hostages and suspects are credited to a matching objective while it
 * has room and otherwise to the unlisted counters; officers have their own path. Characters must
 * be added before their events arrive, since an event with an unknown subject is logged and
 * nothing more.
 */
#include "menus/MissionRecord.h"

#include "engine/TextUtils.h"
#include "game/tables/GameEvents.h"

// AddCharacter allocates with new and ownership lies with the array, so the pointers the lookups
// return are borrowed and must not be deleted.
MissionRecord::MissionRecord() { mCharacters.SetOwnsElements(1); }
MissionRecord::~MissionRecord() = default;

MissionCharacter* MissionRecord::FindCharacterById(int id) const
{
    for (int i = 0; i < mCharacters.GetCount(); ++i) {
        MissionCharacter* c = mCharacters.Get(i);
        if (c->mCharId == id)
            return c;
    }
    return nullptr;
}

MissionCharacter* MissionRecord::FindNamedRecord(const char* name) const
{
    for (int i = 0; i < mCharacters.GetCount(); ++i) {
        MissionCharacter* c = mCharacters.Get(i);
        if (c->mName.EqualsNoCase(name))
            return c;
    }
    return nullptr;
}

int MissionRecord::CountCharacters(int charType) const
{
    int count = 0;
    for (int i = 0; i < mCharacters.GetCount(); ++i)
        count += mCharacters.Get(i)->mCharType == charType ? 1 : 0;
    return count;
}

ObjectiveEntry* MissionRecord::FindObjective(const char* target, int kind) const
{
    return mObjectives ? mObjectives->Get(target, kind) : nullptr;
}

MissionCharacter& MissionRecord::AddCharacter(const char* name, int id, int type, int health)
{
    auto* c = new MissionCharacter;
    c->mName = name;
    c->mCharId = id;
    c->mCharType = type;
    c->mHealth = static_cast<uint8_t>(health);
    mCharacters.Add(c);
    return *c;
}

int MissionRecord::CountEvents(int eventId, const MissionCharacter* subject) const
{
    // Counts from the log rather than from the flags, so repeats are included and, for a null
    // subject, so are events whose subject matches no character.
    int count = 0;
    for (uint32_t word : mEvents)
        if (EventId(word) == eventId && (!subject || EventSubjectId(word) == subject->mCharId))
            ++count;
    return count;
}

namespace {

// Adds up final outcomes; downed and secured are left out because such a person can still be
// evacuated or killed. With a count of 2, one evacuated plus one killed gives 2, and Claims then
// turns down the next event unless the objective is named.
int Outcomes(const ObjectiveEntry& o)
{
    return o.counters[kObjCount_Evacuated] + o.counters[kObjCount_Escaped] + o.counters[kObjCount_KilledThreat] +
           o.counters[kObjCount_KilledNonThreat];
}

// Whether the objective takes an event of its character (kinds 1 to 4) or of the officers
// (kinds 5 to 8, which also count what they secured).
bool Claims(const ObjectiveEntry* o) { return o && (o->named || Outcomes(*o) < o->count); }
bool ClaimsCounted(const ObjectiveEntry* o)
{
    return o && (o->named || Outcomes(*o) + o->counters[kObjCount_Secured] < o->count);
}

bool IsElementOfficerId(int id) { return id == kPlayerCharId || (id >= kFirstElementCharId && id <= kLastElementCharId); }

// Takes back an earlier credit. Testing the flag first means the counter drops at most once until
// the flag is set again.
void Clear(uint8_t& flag, int32_t* counter)
{
    if (!flag)
        return;
    flag = 0;
    if (counter)
        --*counter;
}

} // namespace

void MissionRecord::OnGameEvent(uint32_t word)
{
    // Logged before the lookup so CountEvents also sees events without a known subject. The word
    // 0x0014080A, for example, splits into event 10 (a fired shot), other id 8 and subject 20.
    mEvents.push_back(word);
    int e = EventId(word);
    MissionCharacter* c = FindCharacterById(EventSubjectId(word));
    if (!c)
        return;
    // Flags go up before any crediting, because the credit methods may clear mDowned or mEvacuated
    // again.
    switch (e) {
    case kEvent_ShotThreat:
    case kEvent_ShotNonThreat: c->mShot = 1; break;
    case kEvent_DownedThreat:
    case kEvent_DownedNonThreat: c->mDowned = 1; break;
    case kEvent_KilledThreat: c->mKilledThreat = 1; break;
    case kEvent_KilledNonThreat: c->mKilledNonThreat = 1; break;
    case kEvent_Secured: c->mSecured = 1; break;
    case kEvent_Evacuated: c->mEvacuated = 1; break;
    case kEvent_FiredShot: ++c->mShotsFired; break;
    case kEvent_UsedFlashbang: ++c->mFlashbangs; break;
    case kEvent_UsedCSGas: ++c->mCSGas; break;
    case kEvent_UsedSemtex: ++c->mC2; break;
    case kEvent_SecuredEvidence: ++c->mEvidence; break;
    default: break;
    }
    if (e == kEvent_FiredShot) {
        CreditOther(*c, e, EventOtherId(word));
        return;
    }
    if (c->mCharType == kCharType_Suspect || c->mCharType == kCharType_Civilian || c->mCharType == kCharType_Hostage)
        CreditPerson(*c, e);
    else if (c->mCharType == kCharType_Officer)
        CreditOfficer(*c, e);
}

void MissionRecord::CreditOther(const MissionCharacter& c, int, int otherId)
{
    if (c.mCharType != kCharType_Suspect || !IsElementOfficerId(otherId))
        return;
    if (MissionCharacter* target = FindCharacterById(otherId))
        ++target->mShotsAtBySuspects;
}

void MissionRecord::CreditPerson(MissionCharacter& c, int e)
{
    const char* name = c.mName.Text();
    ObjectiveEntry* o = nullptr;
    // An objective naming the character wins over the generic one, and arrest over neutralize. The
    // search stops at the first entry that exists, whether or not it has room.
    if (c.mCharType == kCharType_Suspect) {
        o = FindObjective(name, kObjective_Arrest);
        if (!o)
            o = FindObjective(name, kObjective_Neutralize);
        if (!o)
            o = FindObjective("suspect", kObjective_Arrest);
        if (!o)
            o = FindObjective("suspect", kObjective_Neutralize);
    } else if (c.mCharType == kCharType_Civilian) {
        o = FindObjective(name, kObjective_Save);
        if (!o)
            o = FindObjective("Civilian", kObjective_Save);
    } else {
        o = FindObjective(name, kObjective_Rescue);
        if (!o)
            o = FindObjective("Hostage", kObjective_Rescue);
    }
    if (!Claims(o)) {
        CreditUnlisted(c, e);
        return;
    }
    int32_t* n = o->counters;
    switch (e) {
    case kEvent_DownedThreat:
    case kEvent_DownedNonThreat: ++n[kObjCount_Downed]; break;
    case kEvent_KilledThreat:
    case kEvent_KilledNonThreat:
        ++n[e == kEvent_KilledThreat ? kObjCount_KilledThreat : kObjCount_KilledNonThreat];
        // The person may already count as evacuated. Going from evacuated 1, killed 0 to evacuated
        // 0, killed 1 keeps the sum in Outcomes at 1, so one person uses one place.
        Clear(c.mEvacuated, &n[kObjCount_Evacuated]);
        Clear(c.mDowned, &n[kObjCount_Downed]);
        break;
    case kEvent_Secured: ++n[kObjCount_Secured]; break;
    case kEvent_Escaped:
        if (c.mCharType == kCharType_Suspect)
            ++n[kObjCount_Escaped];
        break;
    case kEvent_Evacuated:
        ++n[kObjCount_Evacuated];
        Clear(c.mDowned, &n[kObjCount_Downed]);
        break;
    default: break;
    }
}

void MissionRecord::CreditUnlisted(MissionCharacter& c, int e)
{
    int neutralized = kMission_UnlistedSuspectsNeutralized;
    int brought = kMission_UnlistedSuspectsArrested;
    if (c.mCharType == kCharType_Civilian) {
        neutralized = kMission_UnlistedCiviliansNeutralized;
        brought = kMission_UnlistedCiviliansSaved;
    } else if (c.mCharType == kCharType_Hostage) {
        neutralized = kMission_UnlistedHostagesNeutralized;
        brought = kMission_UnlistedHostagesRescued;
    }
    if (e == kEvent_KilledThreat || e == kEvent_KilledNonThreat) {
        ++mCounters[neutralized];
        Clear(c.mEvacuated, &mCounters[brought]);
        // Unlisted people have no downed counter, so just the flag is dropped.
        Clear(c.mDowned, nullptr);
    } else if (e == kEvent_Evacuated) {
        ++mCounters[brought];
        Clear(c.mDowned, nullptr);
    }
}

void MissionRecord::CreditOfficer(MissionCharacter& c, int e)
{
    switch (e) {
    case kEvent_DownedThreat:
    case kEvent_DownedNonThreat: ++mCounters[kMission_OfficersDown]; return;
    case kEvent_KilledThreat:
    case kEvent_KilledNonThreat: return;
    case kEvent_Evacuated:
        ++mCounters[kMission_OfficersRescued];
        Clear(c.mDowned, &mCounters[kMission_OfficersDown]);
        return;
    case kEvent_DefusedBomb: {
        ObjectiveEntry* o = FindObjective("Officer", kObjective_DefuseBombs);
        if (ClaimsCounted(o))
            ++o->counters[kObjCount_Secured];
        else
            ++mCounters[kMission_UnlistedBombsDefused];
        return;
    }
    case kEvent_SecuredEvidence: {
        ObjectiveEntry* o = FindObjective("Officer", kObjective_SecureEvidence);
        // Unlike bombs, evidence beyond the objective's count is not tallied in mCounters.
        if (ClaimsCounted(o))
            ++o->counters[kObjCount_Secured];
        return;
    }
    default: break;
    }
    // The remaining events are matched with the event's name as the objective's target. The
    // prevent kind is tried when the require kind is missing or full.
    const char* name = GetGameEventName(e);
    ObjectiveEntry* o = FindObjective(name, kObjective_RequireEvents);
    if (!ClaimsCounted(o))
        o = FindObjective(name, kObjective_PreventEvents);
    if (ClaimsCounted(o))
        ++o->counters[kObjCount_Secured];
}
