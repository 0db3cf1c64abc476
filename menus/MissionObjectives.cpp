// The career's mission records: their making at the server's start, the crediting of game
// events, the objectives' texts and results, the statistics queries and the mission's stop.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "characters/Char.h"
#include "characters/CharInv.h"
#include "characters/CharItem.h"
#include "engine/FatalError.h"
#include "engine/TextUtils.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/ObjectiveTables.h"
#include "game/tables/StringDataTable.h"
#include "menus/Career.h"
#include "objects/PluginRegistry.h"

namespace {

constexpr const char* kObjectivesFile = "objectives.dat";
constexpr uint32_t kDebugFlag_AllObjectivesMet = 0x1000;

// Types other than these three, officers among them, become kMissionChar_Other.
MissionCharKind CastKindOf(int charType)
{
    switch (charType) {
    case kCharType_Suspect: return kMissionChar_Suspect;
    case kCharType_Hostage: return kMissionChar_Hostage;
    case kCharType_Civilian: return kMissionChar_Civilian;
    default: return kMissionChar_Other;
    }
}

// The new record's characters and the server's evidence, as the objectives loader checks them.
class RecordCast : public MissionCast {
public:
    explicit RecordCast(const MissionRecord& record) : mRecord(record) {}

    bool FindCharacter(const char* name, MissionCharKind* kind) const override
    {
        const MissionCharacter* c = mRecord.FindNamedRecord(name);
        // A character whose recorded health is 0 counts as not found, and kind is then left
        // unwritten.
        if (!c || c->mHealth == 0)
            return false;
        *kind = CastKindOf(c->mCharType);
        return true;
    }
    int CountCharacters(MissionCharKind kind) const override
    {
        int count = 0;
        // Counts by type alone, so characters with no health are included here although
        // FindCharacter passes over them.
        for (int i = 0; i < mRecord.mCharacters.GetCount(); ++i)
            count += CastKindOf(mRecord.mCharacters.Get(i)->mCharType) == kind ? 1 : 0;
        return count;
    }
    // The guns lying in the world and the first two items each suspect carries.
    int CountEvidence() const override
    {
        int count = 0;
        EntityIterator guns;
        while (GameEntity* entity = guns.Next())
            count += IsWorldGun(entity) ? 1 : 0;
        EntityIterator people;
        while (GameEntity* entity = people.NextOfClassId(Char::kClassId)) {
            auto* c = static_cast<Char*>(entity);
            if (c->mCharType.Get() != kCharType_Suspect)
                continue;
            // Each filled slot counts by itself: a suspect with both items adds 2, one with a
            // single item adds 1.
            count += c->mInventory.GetItem(1) ? 1 : 0;
            count += c->mInventory.GetItem(2) ? 1 : 0;
        }
        return count;
    }
    // No entity of this game marks a trigger as a bomb.
    int CountBombs() const override { return 0; }
    // Passed through "%s" so that a percent sign in the message is shown and not read as a format.
    void ShowMessage(const char* text) const override { MessageBoxf("%s", text); }

private:
    // Only a reference, so the record must outlive the cast.
    const MissionRecord& mRecord;
};

// Installs the cast for its lifetime (a fatal error may leave the load early).
class CastInstalled {
public:
    // Remembers the cast that was installed before, which the destructor puts back; nested
    // installations therefore unwind in order.
    explicit CastInstalled(MissionCast* cast) : mPrevious(SetMissionCast(cast)) {}
    ~CastInstalled() { SetMissionCast(mPrevious); }
    CastInstalled(const CastInstalled&) = delete;
    CastInstalled& operator=(const CastInstalled&) = delete;

private:
    MissionCast* mPrevious;
};

} // namespace

// Objective texts

namespace {

// One objective's status text being built from the strings table, cut at kObjectiveTextSize.
constexpr int kObjectiveTextSize = 300;

class StatusText {
public:
    explicit StatusText(const StringDataTable* strings) : mStrings(strings) {}

    // Without a strings table every key reads as empty, so objectives are still judged, only
    // without words.
    const char* T(const char* key) const { return mStrings ? mStrings->Get(key) : ""; }
    // A, "A (B)" or "A (n B)".
    void Set(const char* a) { Printf("%s", T(a)); }
    // Two keys "Failed" and "Escaped" give the first key's text followed by the second's in
    // parentheses.
    void Set(const char* a, const char* b) { Printf("%s (%s)", T(a), T(b)); }
    void Set(const char* a, int n, const char* b) { Printf("%s (%d %s)", T(a), n, T(b)); }
    // A new line "   n B" when n is not 0.
    void Line(int n, const char* b)
    {
        if (n != 0)
            Append("\n   %d %s", n, T(b));
    }
    __attribute__((format(printf, 2, 3))) void Printf(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        // Writes from the start and replaces any earlier text; at most 299 characters and the
        // terminator fit.
        std::vsnprintf(mText, sizeof mText, format, args);
        va_end(args);
    }
    __attribute__((format(printf, 2, 3))) void Append(const char* format, ...)
    {
        // Continues at the terminator with the room that is left: after 290 characters 10 bytes
        // remain, enough for 9 more. The text always ends inside the buffer, so the remaining size
        // is at least 1.
        size_t at = std::strlen(mText);
        va_list args;
        va_start(args, format);
        std::vsnprintf(mText + at, sizeof mText - at, format, args);
        va_end(args);
    }
    const char* Text() const { return mText; }

private:
    const StringDataTable* mStrings;
    // Zeroed so that Text() is empty before the first Set.
    char mText[kObjectiveTextSize] = {};
};

// Judges an objective about one named character and returns 0 for in progress, 1 for complete and
// 2 for failed. The tests run in order of weight and the first counter that is set decides, so a
// death outranks a removal from the scene, and that outranks being detained. Each return uses the
// comma operator to write the status before giving the result.
int EvaluateNamed(const ObjectiveEntry& o, StatusText& s)
{
    const int32_t* n = o.counters;
    int killed = n[kObjCount_KilledThreat] + n[kObjCount_KilledNonThreat];
    switch (o.kind) {
    case kObjective_Arrest:
        // How the suspect died matters here: killed while no threat fails the arrest, killed as a
        // threat completes it.
        if (n[kObjCount_KilledNonThreat]) return s.Set("Failed", "Neutralized"), 2;
        if (n[kObjCount_KilledThreat]) return s.Set("Complete", "Neutralized"), 1;
        if (n[kObjCount_Downed]) return s.Set("InProgress", "Downed"), 0;
        if (n[kObjCount_Evacuated]) return s.Set("Complete"), 1;
        if (n[kObjCount_Escaped]) return s.Set("Failed", "Escaped"), 2;
        if (n[kObjCount_Secured]) return s.Set("InProgress", "Detained"), 0;
        return s.Set("InProgress"), 0;
    case kObjective_Neutralize:
        if (killed) return s.Set("Complete", "Neutralized"), 1;
        if (n[kObjCount_Downed]) return s.Set("InProgress", "Downed"), 0;
        // Bringing the suspect out alive also meets a neutralize objective, shown as an arrest.
        if (n[kObjCount_Evacuated]) return s.Set("Complete", "Arrested"), 1;
        if (n[kObjCount_Escaped]) return s.Set("Failed", "Escaped"), 2;
        if (n[kObjCount_Secured]) return s.Set("InProgress", "Detained"), 0;
        return s.Set("InProgress"), 0;
    default: // Rescue, Save
        if (killed) return s.Set("Failed", "Neutralized"), 2;
        if (n[kObjCount_Downed]) return s.Set("InProgress", "Downed"), 0;
        if (n[kObjCount_Evacuated]) return s.Set("Complete"), 1;
        if (n[kObjCount_Secured]) return s.Set("InProgress", "Secured"), 0;
        return s.Set("InProgress"), 0;
    }
}

// Judges an arrest objective for a number of suspects. With a count of 3, one killed as a threat
// and two evacuated make it complete; one evacuated and one escaped make it failed, with a line
// for each number.
int EvaluateGenericArrest(const ObjectiveEntry& o, StatusText& s)
{
    const int32_t* n = o.counters;
    if (n[kObjCount_KilledThreat] + n[kObjCount_Evacuated] == o.count)
        return s.Set("Complete"), 1;
    // Kills of threats alone do not leave this branch, so the plain "InProgress" is shown for
    // them.
    if (!n[kObjCount_KilledNonThreat] && !n[kObjCount_Escaped] && !n[kObjCount_Evacuated])
        return s.Set("InProgress"), 0;
    // One wrongful kill or one escape is enough to fail; evacuations alone keep it in progress.
    int result = n[kObjCount_KilledNonThreat] || n[kObjCount_Escaped] ? 2 : 0;
    s.Set(result ? "Failed" : "InProgress");
    s.Line(n[kObjCount_KilledNonThreat], "Neutralized");
    s.Line(n[kObjCount_Escaped], "Escaped");
    s.Line(n[kObjCount_Evacuated], "Arrested");
    return result;
}

// Judges a neutralize objective for a number of suspects, where kills of either sort and
// evacuations add up towards the count.
int EvaluateGenericNeutralize(const ObjectiveEntry& o, StatusText& s)
{
    const int32_t* n = o.counters;
    int killed = n[kObjCount_KilledThreat] + n[kObjCount_KilledNonThreat];
    int evacuated = n[kObjCount_Evacuated];
    if (killed == o.count)
        return s.Set("Complete", killed, "Neutralized"), 1;
    if (evacuated == o.count)
        return s.Set("Complete", evacuated, "Arrested"), 1;
    // With a count of 4, two killed and one evacuated stay in progress with two detail lines; an
    // escape on top turns the same numbers into a failure.
    if (killed + evacuated < o.count) {
        if (!killed && !n[kObjCount_Escaped] && !evacuated)
            return s.Set("InProgress"), 0;
        int result = n[kObjCount_Escaped] ? 2 : 0;
        s.Set(result ? "Failed" : "InProgress");
        s.Line(killed, "Neutralized");
        s.Line(n[kObjCount_Escaped], "Escaped");
        s.Line(evacuated, "Arrested");
        return result;
    }
    // Reached when kills and evacuations meet the count only together, such as 2 and 2 for a count
    // of 4, so both numbers are listed.
    s.Printf("%s\n   %d %s\n   %d %s", s.T("Complete"), evacuated, s.T("Arrested"), killed, s.T("Neutralized"));
    return 1;
}

int EvaluateGenericRescue(const ObjectiveEntry& o, StatusText& s)
{
    const int32_t* n = o.counters;
    int killed = n[kObjCount_KilledThreat] + n[kObjCount_KilledNonThreat];
    // Tested before the kills, so enough evacuations complete the objective even if someone else
    // died: with a count of 2, two evacuated and one killed is complete.
    if (n[kObjCount_Evacuated] >= o.count)
        return s.Set("Complete"), 1;
    // Short of the count, a single death fails the objective at once.
    int result = killed ? 2 : 0;
    s.Set(result ? "Failed" : "InProgress");
    s.Line(killed, "Neutralized");
    s.Line(n[kObjCount_Evacuated], o.kind == kObjective_Rescue ? "Rescued" : "Saved");
    return result;
}

int EvaluateCounted(const ObjectiveEntry& o, int storedResult, StatusText& s)
{
    // For these kinds the kObjCount_Secured counter holds the number of occurrences, whether
    // bombs, evidence or events.
    int n = o.counters[kObjCount_Secured];
    if (o.kind == kObjective_PreventEvents) {
        // Here reaching the count is the failure: with a count of 3, one event is still in
        // progress and the third one fails.
        if (n >= o.count)
            return s.Set("Failed"), 2;
        if (n)
            return s.Set("InProgress", n, "PreventEventsOccurred"), 0;
        // Nothing in the counters can prove that events were prevented, so completion is taken
        // from the record's stored result, which IsMissionSuccessful writes. It is looked at only
        // while no such event has occurred.
        if (storedResult == 1)
            return s.Set("Complete"), 1;
        return s.Set("InProgress"), 0;
    }
    const char* done = o.kind == kObjective_DefuseBombs  ? "Defused"
                       : o.kind == kObjective_SecureEvidence ? "Secured"
                                                             : "RequiredEventsOccurred";
    if (n >= o.count)
        return s.Set("Complete"), 1;
    if (n)
        return s.Set("InProgress", n, done), 0;
    return s.Set("InProgress"), 0;
}

// The default description keys of the kinds: named, singular, plural.
struct DescriptionKeys {
    const char* named;
    const char* one;
    const char* many;
};
// Indexed by the objective's kind, so the rows must stay in the order of the kObjective_ values;
// row 0 serves unknown kinds.
const DescriptionKeys kDescriptionKeys[] = {
    {"", "", ""},
    {"ArrestNamedSuspect", "ArrestSuspect", "ArrestSuspects"},
    {"NeutralizeNamedSuspect", "NeutralizeSuspect", "NeutralizeSuspects"},
    {"RescueNamedHostage", "RescueHostage", "RescueHostages"},
    {"SaveNamedCivilian", "SaveCivilian", "SaveCivilians"},
    {"", "DefuseBomb", "DefuseBombs"},
    {"", "SecureEvidence", "SecureEvidence"},
    {"", "RequireEvent", "RequireEvents"},
    {"", "PreventEvent", "PreventEvents"},
};

} // namespace

// Writes the description and the status of one objective and returns 0, 1 or 2 as the evaluators
// above do. It stores nothing in the record; IsMissionSuccessful combines the results.
int Career::EvaluateObjective(const MissionRecord& record, const ObjectiveEntry& objective, String& description,
                              String& status) const
{
    StatusText s(mObjectiveStrings.get());
    char text[kObjectiveTextSize];
    // An unknown kind becomes 0, which keeps the table index in range and leads to the blank
    // default keys.
    int kind = objective.kind >= kObjective_Arrest && objective.kind <= kObjective_PreventEvents ? objective.kind : 0;
    const DescriptionKeys& keys = kDescriptionKeys[kind];
    // The objective's own text replaces the default key but is looked up in the strings table just
    // the same.
    const char* own = objective.text.IsEmpty() ? nullptr : objective.text.Text();
    if (objective.named) {
        const CharEntry* who = GetCharData(objective.charName.Text());
        // A name without character data is shown as an empty word.
        FormatOne(text, sizeof text, s.T(own ? own : keys.named), who ? who->text.Text() : "");
    } else if (kind == kObjective_SecureEvidence || kind == 0) {
        // Evidence uses the singular key whatever its count, as do unknown kinds.
        FormatOne(text, sizeof text, s.T(own ? own : keys.one), "");
    } else {
        bool plural = objective.count >= 2;
        const char* key = own ? own : plural ? keys.many : keys.one;
        char count[16];
        std::snprintf(count, sizeof count, "%d", objective.count);
        // Only the plurals of the kinds up to kObjective_Save take the number: three suspects to
        // arrest format "ArrestSuspects" with "3", while "DefuseBombs" is copied as it stands.
        if (plural && kind <= kObjective_Save)
            FormatOne(text, sizeof text, s.T(key), count);
        else
            std::snprintf(text, sizeof text, "%s", s.T(key));
    }
    description = text;

    int result = 0;
    if (objective.named)
        result = EvaluateNamed(objective, s);
    else if (kind == kObjective_Arrest)
        result = EvaluateGenericArrest(objective, s);
    else if (kind == kObjective_Neutralize)
        result = EvaluateGenericNeutralize(objective, s);
    else if (kind == kObjective_Rescue || kind == kObjective_Save)
        result = EvaluateGenericRescue(objective, s);
    else
        result = EvaluateCounted(objective, record.mResult, s);
    // Comes after the normal evaluation, so the flag replaces status and result while the
    // description stays the real one.
    if (IsDebugFlagSet(kDebugFlag_AllObjectivesMet)) {
        s.Set("WhatALlama");
        result = 1;
    }
    status = s.Text();
    return result;
}

// Loading and crediting

void Career::LoadMissionObjectives()
{
    // The characters must be in the record before the objective table loads, because the loader
    // looks them up there through RecordCast.
    MissionRecord& record = StartMissionRecord();
    EntityIterator characters;
    while (GameEntity* entity = characters.NextOfClassId(Char::kClassId)) {
        auto* c = static_cast<Char*>(entity);
        // Stores the health at the start, which FindCharacter consults during the load.
        record.AddCharacter(c->mCharName.Get(), c->mCharID.Get(), c->mCharType.Get(), c->mHealth.Get());
    }
    LoadObjectiveTable(gGameApp ? gGameApp->GetMapName() : "");
}

MissionRecord& Career::StartMissionRecord()
{
    // Outside a running career the career's own counters start afresh with each mission; in a
    // running one they are kept.
    if (!mRunning)
        ResetLeadership(mLeadershipBlock);
    // Ends the life of the previous current record, so pointers to it that SelectRecord gave out
    // must not be used afterwards.
    delete mRecord;
    mRecord = new MissionRecord;
    mRecord->mMissionName = mMissionName.Text();
    ResetLeadership(mRecord->mLeadership);
    return *mRecord;
}

void Career::LoadObjectiveTable(const char* mapName)
{
    if (!mRecord)
        return;
    auto* table =
        static_cast<MODataTable*>(PluginRegistry::Global().CreateAs<DataTable>(kPluginType_DataTable, "MODataTable", 0));
    if (table) {
        // The record takes ownership before the load, so the table is not lost if a fatal error
        // leaves Load early.
        mRecord->mObjectives.reset(table);
        table->SetFileName(kObjectivesFile);
        // Each map has its own section, named "Objectives_" and the map's name.
        String section = String::Concat("Objectives_", mapName);
        RecordCast cast(*mRecord);
        // Declared after the cast so that it is destroyed first, which puts the previous cast back
        // before this one ends.
        CastInstalled installed(&cast);
        table->Load(kObjectivesFile, section.Text());
    }
    // Holds the start time for now; UpdateMissionCounters later turns it into the mission's
    // length.
    mRecord->mTime = GameApp::mGameTime;
}

void Career::OnGameEvent(uint32_t eventWord)
{
    // Events that arrive while there is no record are dropped.
    if (mRecord)
        mRecord->OnGameEvent(eventWord);
}

// Results

int Career::FindUnlistedOutcomes(const MissionRecord* record, int* officerHit, int* civilianKilled,
                                 int* hostageKilled, int* suspectKilled) const
{
    // In the order officer, civilian, hostage, suspect; each is a yes or no, not a count.
    int flags[4] = {};
    if (record) {
        bool anyNeutralize = false;
        if (record->mObjectives)
            for (int i = 0; i < record->mObjectives->Count(); ++i)
                anyNeutralize |= record->mObjectives->GetEntry(i)->kind == kObjective_Neutralize;
        for (uint32_t word : record->mEvents) {
            int e = EventId(word);
            if (e != kEvent_DownedNonThreat && e != kEvent_KilledNonThreat)
                continue;
            // Someone other than the player caused this event, so it matters only when the player
            // was the one hit, which counts as an officer hit.
            if (EventOtherId(word) != kPlayerCharId) {
                if (EventSubjectId(word) == kPlayerCharId)
                    flags[0] = 1;
                continue;
            }
            const MissionCharacter* c = record->FindCharacterById(EventSubjectId(word));
            if (!c)
                continue;
            const char* name = c->mName.Text();
            // Characters named in an objective are left out here, since that objective's own
            // evaluation already judges what happened to them.
            if (record->FindObjective(name, kObjective_Arrest) || record->FindObjective(name, kObjective_Neutralize) ||
                record->FindObjective(name, kObjective_Save) || record->FindObjective(name, kObjective_Rescue))
                continue;
            // For an officer being downed is enough; for everyone else only a kill gets past the
            // next test.
            if (c->mCharType == kCharType_Officer)
                flags[0] = 1;
            if (e != kEvent_KilledNonThreat)
                continue;
            if (c->mCharType == kCharType_Hostage)
                flags[2] = 1;
            else if (c->mCharType == kCharType_Civilian)
                flags[1] = 1;
            else if (c->mCharType == kCharType_Suspect && !anyNeutralize)
                flags[3] = 1;
        }
    }
    int* out[4] = {officerHit, civilianKilled, hostageKilled, suspectKilled};
    // Each output may be null; IsMissionSuccessful passes four nulls and uses only the return
    // value.
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = flags[i];
    return flags[0] || flags[1] || flags[2] || flags[3];
}

// Gives 0 while the mission is open, 1 for success and 2 for failure. Only the current record is
// judged anew; an earlier one answers with its stored result.
int Career::IsMissionSuccessful(MissionRecord* record)
{
    if (!record)
        return 0;
    if (record != mRecord)
        return record->mResult;
    // Starts from success, so a record without objectives and without unlisted outcomes counts as
    // successful.
    int result = 1;
    if (FindUnlistedOutcomes(record, nullptr, nullptr, nullptr, nullptr)) {
        result = 2;
    } else if (record->mObjectives) {
        String description;
        String status;
        for (int i = 0; i < record->mObjectives->Count(); ++i) {
            const ObjectiveEntry& o = *record->mObjectives->GetEntry(i);
            int r = EvaluateObjective(*record, o, description, status);
            // A failure is final and ends the loop, while an open objective lets it go on because
            // a later one may still fail: results 1, 0, 2 give 2.
            if (r == 2) {
                result = 2;
                break;
            }
            // An open prevent-events objective does not hold the mission back, since it becomes
            // complete only through the stored result written below.
            if (r == 0 && o.kind != kObjective_PreventEvents)
                result = 0;
        }
    }
    // Feeds back into EvaluateCounted: once 1 is stored here, a prevent-events objective without
    // events reads "Complete" at its next evaluation.
    record->mResult = result;
    return result;
}

MissionRecord* Career::SelectRecord(const char* missionName) const
{
    // A null or empty name means the current record, which may itself be null; the current record
    // also wins over an earlier one of the same name.
    if (!missionName || !missionName[0] || (mRecord && mRecord->mMissionName.EqualsNoCase(missionName)))
        return mRecord;
    for (int i = 0; i < mEarlierRecords.GetCount(); ++i) {
        MissionRecord* record = mEarlierRecords.Get(i);
        if (record && record->mMissionName.EqualsNoCase(missionName))
            return record;
    }
    return nullptr;
}

namespace {

constexpr int kQuery_NoAward = 20;
constexpr int kQuery_Success = 21;
constexpr int kQuery_Leadership = 22;

// Codes 1 to 12: detained, brought out, wounded and killed of one character type.
int CountOfType(const MissionRecord& record, int charType, int what)
{
    int count = 0;
    for (int i = 0; i < record.mCharacters.GetCount(); ++i) {
        const MissionCharacter& c = *record.mCharacters.Get(i);
        if (c.mCharType != charType)
            continue;
        bool killed = c.IsKilled();
        // Indexed by what, 0 to 3. The dead appear only in the last entry, and those brought out
        // no longer count as detained, but wounds are counted separately: a suspect who was shot
        // and then evacuated is in entries 1 and 2.
        bool counts[] = {c.mSecured && !c.mEvacuated && !killed, c.mEvacuated && !killed, c.mShot && !killed, killed};
        count += counts[what] ? 1 : 0;
    }
    return count;
}

// Codes 15 to 19 for one of the element's roles.
int OfficerStatistic(const MissionRecord& record, int code, int roster)
{
    // Translates a roster number into a character id: the leader is the player, the other roles
    // lie 61 above their ids, and anything else gives -1 and so a statistic of 0.
    int id = roster == kRole_Leader ? kPlayerCharId : roster > kRole_Leader && roster <= kRole_Blue2 ? roster - 61 : -1;
    const MissionCharacter* c = id >= 0 ? record.FindCharacterById(id) : nullptr;
    if (!c)
        return 0;
    switch (code) {
    case 15: return c->mFlashbangs;
    case 16: return c->mCSGas;
    case 17: return c->mC2;
    case 18: return c->mShotsFired;
    // Only code 19 arrives here, as Query passes on nothing but 15 to 19.
    default: return c->mEvidence;
    }
}

} // namespace

int Career::Query(int code, int parameter, const char* missionName)
{
    // Answered before the record is looked up, so it gives -1 even when the mission is unknown.
    if (code == kQuery_NoAward)
        return -1;
    MissionRecord* record = SelectRecord(missionName);
    // An unknown mission and a code outside 0 to 22 both read as 0.
    if (!record || code < 0 || code > kQuery_Leadership)
        return 0;
    static const int kTypesOfCodes[] = {kCharType_Suspect, kCharType_Hostage, kCharType_Civilian};
    if (code == 0) {
        int shots = 0;
        for (int i = 0; i < record->mCharacters.GetCount(); ++i) {
            const MissionCharacter& c = *record->mCharacters.Get(i);
            shots += c.mCharType == kCharType_Suspect ? c.mShotsFired : 0;
        }
        return shots;
    }
    // Four codes for each type: for code 7, 6 / 4 is 1 for hostages and 6 % 4 is 2 for wounded.
    if (code <= 12)
        return CountOfType(*record, kTypesOfCodes[(code - 1) / 4], (code - 1) % 4);
    if (code == 13 || code == 14) {
        int count = 0;
        for (int i = 0; i < record->mCharacters.GetCount(); ++i) {
            const MissionCharacter& c = *record->mCharacters.Get(i);
            // Code 13 counts officers downed, code 14 officers evacuated.
            count += c.mCharType == kCharType_Officer && (code == 13 ? c.mDowned : c.mEvacuated) ? 1 : 0;
        }
        return count;
    }
    if (code <= 19)
        return OfficerStatistic(*record, code, parameter);
    // Only a finished success gives 1; open and failed missions both read 0. For the current
    // record this call also renews the stored result.
    if (code == kQuery_Success)
        return IsMissionSuccessful(record) == 1 ? 1 : 0;
    return ComputeLeadership(record->mLeadership);
}

int Career::CountMissionEvents(const char* missionName, int eventId, const char* characterName) const
{
    const MissionRecord* record = SelectRecord(missionName);
    if (!record)
        return 0;
    const MissionCharacter* subject = nullptr;
    if (characterName && characterName[0]) {
        subject = record->FindNamedRecord(characterName);
        // An unknown name ends here with 0, because a null subject would mean the same as giving
        // no name at all.
        if (!subject)
            return 0;
    }
    return record->CountEvents(eventId, subject);
}

int Career::CountCharacterEvents(const char* missionName, int eventId, int characterId) const
{
    const MissionRecord* record = SelectRecord(missionName);
    if (!record)
        return 0;
    return record->CountEvents(eventId, record->FindCharacterById(characterId));
}

// The mission's stop

void Career::UpdateMissionCounters()
{
    MissionRecord* record = mRecord;
    if (!record)
        return;
    int32_t* b = record->mLeadership.mWords;
    const int32_t* counters = record->mCounters;
    // Replaces the start time with the elapsed time, so this method may run only once for a
    // record; a second run would also book the counters again.
    record->mTime = GameApp::mGameTime - record->mTime;

    auto book = [b](int goodWord, int bad) {
        if (bad == 0)
            ++b[goodWord];
        else
            b[goodWord + 1] += bad;
    };
    book(kLead_SurvivalGood, counters[kMission_OfficersDown] + counters[kMission_OfficersRescued]);
    int playerShots = 0;
    for (uint32_t word : record->mEvents)
        playerShots += EventId(word) == kEvent_ShotNonThreat && EventOtherId(word) == kPlayerCharId ? 1 : 0;
    book(kLead_ForceGood, playerShots);
    book(kLead_RespectGood, record->CountEvents(kEvent_DumbOrder, nullptr) + counters[kMission_OfficersDown]);

    int good = counters[kMission_OfficersRescued];
    int bad = counters[kMission_OfficersDown];
    for (int i = 0; i < record->mCharacters.GetCount(); ++i) {
        const MissionCharacter& c = *record->mCharacters.Get(i);
        if (c.mCharType < kCharType_Civilian || c.mCharType > kCharType_Hostage)
            continue;
        good += c.mEvacuated && !c.IsKilled() ? 1 : 0;
        // Being downed and being killed are counted separately, so a hostage who was first downed
        // and then killed adds 2.
        bad += (c.mDowned ? 1 : 0) + (c.IsKilled() ? 1 : 0);
    }
    b[kLead_RescueGood] += good;
    b[kLead_RescueBad] += bad;
    // An open mission counts as bad here, since it has now stopped. The call also leaves the final
    // result in the record for later queries.
    ++b[IsMissionSuccessful(record) == 1 ? kLead_MissionGood : kLead_MissionBad];

    if (OfficerRecord* leader = GetOfficerRecord(kRole_Leader))
        leader->mLeadership = static_cast<uint8_t>(ComputeLeadership(record->mLeadership));

    EntityIterator characters;
    while (GameEntity* entity = characters.NextOfClassId(Char::kClassId)) {
        auto* c = static_cast<Char*>(entity);
        int id = c->mCharID.Get();
        // Brings the record's health up to date with the world; characters who joined after the
        // record was made are passed over.
        if (MissionCharacter* m = record->FindCharacterById(id))
            m->mHealth = c->mHealth.Get();
        // Injuries carry over to the officers' own records only in a running career and only for
        // the element's ids, using the same distance of 61 as OfficerStatistic.
        OfficerRecord* officer = mRunning && id >= kFirstElementCharId && id <= kLastElementCharId
                                     ? GetOfficerRecord(id + 61)
                                     : nullptr;
        if (officer)
            officer->mHealth = c->mHealth.Get();
    }
}

int Career::GetTotalLeadership() const
{
    // Adds the current mission on a copy, so the career's stored counters stay as they are.
    LeadershipBlock total = mLeadershipBlock;
    if (mRecord) {
        LeadershipBlock start;
        ResetLeadership(start);
        // Both blocks begin with the values ResetLeadership gives, so one set is taken off again.
        // If a word started at 1, a career value of 5 and a mission value of 3 would give 5 + 3 -
        // 1 = 7.
        for (int i = 0; i < kLeadershipCountWords; ++i)
            total.mWords[i] += mRecord->mLeadership.mWords[i] - start.mWords[i];
    }
    return ComputeLeadership(total);
}
