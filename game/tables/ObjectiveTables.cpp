/*
 * Reads the mission's objectives and the exclusion and valor rules from text sections found by
 * their whole header line. An objective line is parsed, checked against the running mission
 * through the installed MissionCast, and then either added to the sorted table or dropped with a
 * debug trace. The two rule tables skip that check and append plain records to their vectors. The
 * cast is a file-wide pointer, so SetMissionCast has to run before the objectives load; otherwise
 * they are judged against an empty mission.
 */
#include "game/tables/ObjectiveTables.h"

#include <cstdio>

#include "engine/DebugLog.h"
#include "engine/FatalError.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/tables/GameEvents.h"
#include "game/tables/TableParsing.h"

static_assert(kDataLineSize == 3000, "the scan widths below assume 2999-character words");

namespace {

// The index of a name is its ObjectiveKind value, so the order must follow the enum: "Rescue" at
// index 3 is kObjective_Rescue.
const char* const kObjectiveKindNames[] = {"none",        "Arrest",         "Neutralize",    "Rescue",       "Save",
                                           "DefuseBombs", "SecureEvidence", "RequireEvents", "PreventEvents"};
constexpr int kObjectiveKindCount = 9;

// Names that stand for a class or an event rather than one character; ParseEntry clears `named`
// for them.
const char* const kClassWords[] = {"suspect", "civilian", "hostage", "PreventEvents", "RequireEvents"};

// Without a running mission there are no characters, evidence or bombs.
class NoMission : public MissionCast {
public:
    bool FindCharacter(const char*, MissionCharKind*) const override { return false; }
    int CountCharacters(MissionCharKind) const override { return 0; }
    int CountEvidence() const override { return 0; }
    int CountBombs() const override { return 0; }
    void ShowMessage(const char* text) const override { MessageBoxf("%s", text); }
};

NoMission gNoMission;
MissionCast* gMissionCast = nullptr;

const MissionCast& Cast() { return gMissionCast ? *gMissionCast : gNoMission; }

// The section of "objectives.dat" whose header is the whole line `section` (no case): calls
// parseLine for each of its entry lines. 0 when the file or the section is missing.
template <class ParseLine>
int LoadWholeLineSection(const char* fileName, const char* section, ParseLine&& parseLine)
{
    std::unique_ptr<Stream> stream = OpenDataFile(fileName);
    if (!stream)
        return 0;
    DataFileReader reader(*stream, fileName);
    for (;;) {
        const char* line = nullptr;
        DataFileReader::SectionLine kind = reader.NextSectionLine(&line);
        if (kind == DataFileReader::SectionLine::kEndOfFile)
            return 0;
        // The header arrives as an ordinary entry line and is compared in full, so "Objectives_A"
        // does not open "Objectives_AB". Leaving the loop here puts the reader just past the
        // header, where NextEntryLine continues.
        if (kind == DataFileReader::SectionLine::kEntry && StrEqualNoCase(line, section))
            break;
    }
    while (const char* line = reader.NextEntryLine())
        parseLine(line, reader);
    return 1;
}

// The kind of character a class objective must name.
MissionCharKind RequiredCharKind(int kind)
{
    // Arrest and Neutralize share the suspect. Save takes the default branch; kinds from
    // DefuseBombs up are accepted by ValidateObjective before it asks here.
    switch (kind) {
    case kObjective_Arrest:
    case kObjective_Neutralize:
        return kMissionChar_Suspect;
    case kObjective_Rescue:
        return kMissionChar_Hostage;
    default:
        return kMissionChar_Civilian;
    }
}

// Caps a wanted count at what is there: Lower(5, 3) is 3, Lower(2, 3) stays 2.
int Lower(int count, int available) { return available < count ? available : count; }

} // namespace

// The pointer is kept without ownership: the caller must keep the cast alive until it is replaced,
// and can restore the returned one afterwards.
MissionCast* SetMissionCast(MissionCast* cast)
{
    MissionCast* previous = gMissionCast;
    gMissionCast = cast;
    return previous;
}

// Objectives

int MODataTable::Load(const char* fileName, const char* section)
{
    // Parsing comes first because the validation reads the kind, the `named` flag and the count it
    // fills in.
    return LoadWholeLineSection(fileName, section, [this](const char* line, DataFileReader& reader) {
        auto objective = std::make_unique<ObjectiveEntry>();
        const char* reason = nullptr;
        if (!ParseEntry(*objective, line, reader, &reason))
            reader.Fail(reason);
        // A rejected objective is freed when the lambda returns and the loop goes on with the next
        // line, so the load still answers 1 even if nothing was kept.
        if (!ValidateObjective(*objective)) {
            DebugTrace("Excluding objective %d, char %s -- invalid for mission", objective->kind,
                       objective->charName.Text());
            return;
        }
        AddEntry(std::move(objective), reader);
    });
}

bool MODataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    ObjectiveEntry& objective = static_cast<ObjectiveEntry&>(entry);
    WordBuffer name;
    WordBuffer kindName;
    WordBuffer text;
    int32_t count = 0;
    int fields = std::sscanf(line, "%2999s %2999s %d %2999s", name, kindName, &count, text);
    // The fourth word is optional. With fewer than three the line fails and `reason` stays as the
    // caller set it, which is null in Load.
    if (fields < 3)
        return false;
    objective.charName = name;
    objective.kind = FindNameNoCase(kObjectiveKindNames, kObjectiveKindCount, kindName);
    // Catches both an unknown word, which gives a negative index, and the literal "none" at index
    // 0.
    if (objective.kind <= kObjective_None) {
        *reason = "invalid objective";
        return false;
    }
    objective.count = count;
    if (fields == 4)
        objective.text = text;
    // Set for kinds 1 to 4 whose name is not a class word: "hostage" with Rescue gives 0, a
    // character's own name gives 1.
    objective.named = objective.kind <= kObjective_Save && FindNameNoCase(kClassWords, 5, name) < 0 ? 1 : 0;
    // Evidence and bomb goals are lowered to what the mission holds instead of being rejected: 5
    // wanted with 3 present becomes 3. ValidateObjective can therefore accept these kinds
    // unchecked.
    if (objective.kind == kObjective_SecureEvidence)
        objective.count = Lower(objective.count, Cast().CountEvidence());
    if (objective.kind == kObjective_DefuseBombs)
        objective.count = Lower(objective.count, Cast().CountBombs());
    return true;
}

bool MODataTable::ValidateObjective(const ObjectiveEntry& objective) const
{
    if (objective.kind >= kObjective_DefuseBombs)
        return true;
    const MissionCast& cast = Cast();
    MissionCharKind required = RequiredCharKind(objective.kind);
    // Room for a name of up to 2999 characters plus the fixed wording around it.
    char message[kDataLineSize + 64];
    if (objective.named) {
        MissionCharKind kind = kMissionChar_Other;
        // An absent character drops the objective without a message box; a character of the wrong
        // kind shows one.
        if (!cast.FindCharacter(objective.charName.Text(), &kind))
            return false;
        if (kind != required) {
            std::snprintf(message, sizeof message, "%s: invalid character type for objective",
                          objective.charName.Text());
            cast.ShowMessage(message);
            return false;
        }
        return true;
    }
    // Indexed by MissionCharKind, as is kUnattainable below, so both must keep the order suspect,
    // hostage, civilian after the unused slot 0.
    static const char* const kClassWordOf[] = {"", "suspect", "hostage", "civilian"};
    if (!objective.charName.EqualsNoCase(kClassWordOf[required])) {
        if (required == kMissionChar_Suspect)
            FatalErrorf("ARREST/NEUTRALIZE objective must use character name of 'suspect'");
        if (required == kMissionChar_Hostage)
            FatalErrorf("RESCUE objective must use character name of 'hostage'");
        FatalErrorf("SAVE objective must use character name of 'civilian'");
    }
    // With 2 suspects present and a count of 3 the objective is refused; a count of 0 or less
    // passes.
    int present = cast.CountCharacters(required);
    if (present >= objective.count)
        return true;
    static const char* const kUnattainable[] = {
        "", "Arrest/Neutralize multiple suspects unattainable: present=%d, required=%d",
        "Rescue multiple hostages unattainable: present=%d, required=%d",
        "Rescue multiple civilians unattainable: present=%d, required=%d"};
    std::snprintf(message, sizeof message, kUnattainable[required], present, objective.count);
    cast.ShowMessage(message);
    return false;
}

ObjectiveEntry* MODataTable::Get(const char* name, int kind) const
{
    // Searched without a probe entry: the career asks for up to four objectives per game event.
    return static_cast<ObjectiveEntry*>(FindEntryBy([&](const DataEntry& entry) {
        // The order must be the one CompareEntries defines, name without case and then kind, with
        // a negative result when the entry sorts before the wanted pair.
        const ObjectiveEntry& objective = static_cast<const ObjectiveEntry&>(entry);
        int order = StrCompareNoCase(objective.charName.Text(), name);
        if (order != 0)
            return order;
        return objective.kind < kind ? -1 : objective.kind > kind ? 1 : 0;
    }));
}

const char* MODataTable::EntryKey(const DataEntry& entry) const
{
    // The name alone does not identify an entry; objectives sharing it are told apart by kind in
    // CompareEntries.
    return static_cast<const ObjectiveEntry&>(entry).charName.Text();
}

int MODataTable::CompareEntries(const DataEntry& a, const DataEntry& b) const
{
    const ObjectiveEntry& left = static_cast<const ObjectiveEntry&>(a);
    const ObjectiveEntry& right = static_cast<const ObjectiveEntry&>(b);
    int order = StrCompareNoCase(left.charName.Text(), right.charName.Text());
    if (order != 0)
        return order;
    return left.kind < right.kind ? -1 : left.kind > right.kind ? 1 : 0;
}

// Exclusion and valor rules

namespace {

// "first event third fourth": exactly four words, else the line fails without a reason.
void ReadRuleWords(const char* line, WordBuffer (&words)[5], const DataFileReader& reader)
{
    // Room for a fifth word lets a line that is too long be told from one with exactly four.
    if (SplitWords(line, words, 5) != 4)
        reader.Fail(nullptr);
}

// The id of the rule's game event; an unknown name fails the line.
int32_t ReadRuleEvent(const char* name, const DataFileReader& reader)
{
    // Id 0 means no such event, so it can't serve as a valid event in a rule.
    int32_t event = GetGameEventId(name);
    if (event == 0)
        reader.Fail("Invalid game event");
    return event;
}

} // namespace

int ExcMissionDataTable::LoadSection(const char* fileName, const char* section)
{
    // Rules bypass AddEntry and are appended as they are read, which keeps file order and
    // duplicates. The vector is not cleared first, so a second call adds to the earlier rules.
    return LoadWholeLineSection(fileName, section, [this](const char* line, DataFileReader& reader) {
        WordBuffer words[5];
        ReadRuleWords(line, words, reader);
        ExcMissionEntry rule;
        rule.event = ReadRuleEvent(words[1], reader);
        rule.first = words[0];
        AssignUnlessNone(rule.third, words[2]);
        rule.fourth = words[3];
        mRules.push_back(std::move(rule));
    });
}

const ExcMissionEntry* ExcMissionDataTable::GetRule(int i) const
{
    // The pointer leads into the vector, so a later LoadSection may invalidate it.
    return i >= 0 && i < EntryCount() ? &mRules[static_cast<size_t>(i)] : nullptr;
}

int ValorDataTable::LoadSection(const char* fileName, const char* section)
{
    // The value is checked before the event, so a line with both wrong fails without a reason
    // text. A number with trailing letters still counts: "10x" reads as 10.
    return LoadWholeLineSection(fileName, section, [this](const char* line, DataFileReader& reader) {
        WordBuffer words[5];
        ReadRuleWords(line, words, reader);
        ValorEntry rule;
        // The value is the pattern's fourth field: without it the line is short, whatever its event.
        if (std::sscanf(words[3], "%d", &rule.value) != 1)
            reader.Fail(nullptr);
        rule.event = ReadRuleEvent(words[1], reader);
        rule.first = words[0];
        AssignUnlessNone(rule.third, words[2]);
        mRules.push_back(std::move(rule));
    });
}

const ValorEntry* ValorDataTable::GetRule(int i) const
{
    return i >= 0 && i < EntryCount() ? &mRules[static_cast<size_t>(i)] : nullptr;
}
