/*
 * Keeps what a player sets up around missions: the map and entry port, the officer roster, the
 * element's roles and their loadouts. The constructor loads the objectives tables, then sets
 * defaults, reads the loadouts and fills the roster; InitMission repeats those last three steps.
 * Officer queries send their number through ResolveOfficerNumber, which turns a sergeant, role or
 * squad position into an index of mOfficers, so answers follow mSergeant and mRoles. Loadout
 * queries map an item kind through kKindSlots to a word of the role's loadout, where paired words
 * share a limit. mRunning decides whether a career counts as under way.
 */
#include "menus/Career.h"

#include <cstdio>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/MapDataTable.h"
#include "game/tables/ObjectiveTables.h"
#include "game/tables/OfficerDataTable.h"
#include "game/tables/StringDataTable.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/PluginRegistry.h"

namespace {

constexpr const char* kObjectivesFile = "objectives.dat";
constexpr int kDefaultSergeant = 1;
constexpr int kFirstLeader = 7;
constexpr int kLastLeader = 18;
constexpr int kRaceCount = 6;
constexpr int kMaxYears = 40;

// The cast is unchecked, so className must name the same class as Table. The constructor tests
// each result before using it.
template <class Table>
Table* CreateTable(const char* className)
{
    return static_cast<Table*>(PluginRegistry::Global().CreateAs<DataTable>(kPluginType_DataTable, className, 0));
}

// The officers table's entry of the record index; a missing one is fatal.
const OfficerEntry& OfficerEntryOf(int index)
{
    const OfficerEntry* entry = GetOfficerData(index);
    // Comparing the entry's own number as well catches a table whose entry at this index belongs
    // to another officer.
    if (!entry || entry->number != index)
        FatalErrorf("Attempt to access non-existent officer (number=%d)", index);
    return *entry;
}

// Keeps only the low 8 bits, so a value outside 0 to 255 wraps: 300 becomes 44.
uint8_t Byte(int value) { return static_cast<uint8_t>(value); }

// Loadout words by item kind 6 to 18, and each word's partner (-1 none) and gun.
struct KindSlot {
    int word;
    int partner;
};
// Indexed by kind minus 6, so the row order is the mapping. Kinds do not list the guns in word
// order: kind 11 is word 6, while kind 13 is word 5. Partners must name each other, or the two
// words of a pair would be limited differently.
const KindSlot kKindSlots[] = {
    {1, 2},  // 6 flashbangs
    {2, 1},  // 7 CS gas
    {3, -1}, // 8 C2
    {4, 9},  // 9 M4 primary
    {9, 4},  // 10 M4 secondary
    {6, 11}, // 11 Benelli primary
    {11, 6}, // 12 Benelli secondary
    {5, 10}, // 13 MP5 primary
    {10, 5}, // 14 MP5 secondary
    {8, 13}, // 15 1911 primary
    {13, 8}, // 16 1911 secondary
    {7, 12}, // 17 MP5S primary
    {12, 7}, // 18 MP5S secondary
};

bool IsLoadoutKind(int kind) { return kind >= kLoadoutKind_First && kind <= kLoadoutKind_Last; }

// The guns of loadout words 4 to 8 (and 9 to 13), and whether their limit is the second number.
struct LoadGun {
    const char* name;
    bool secondNumber;
};
// The order must match words 4 to 8, since GunOf and LimitOf index this array by the word's
// offset.
const LoadGun kLoadGuns[] = {{"m4", false}, {"mp5", false}, {"benelli", true}, {"mp5s", false}, {"1911", false}};
constexpr int kFirstLoadWord = 4;
constexpr int kFirstSecondaryLoadWord = 9;

// Both word ranges fold onto the same guns: word 6 gives 6 - 4 = 2 and word 11 gives 11 - 9 = 2,
// both the benelli. Words 1 to 3 have no gun, so LimitOf must deal with them first.
const GunEntry* GunOf(int loadWord)
{
    int gun = loadWord >= kFirstSecondaryLoadWord ? loadWord - kFirstSecondaryLoadWord : loadWord - kFirstLoadWord;
    return GetGunData(kLoadGuns[gun].name);
}

// The most a word may hold together with its partner.
int LimitOf(int word)
{
    if (word <= 2)
        return kMaxGrenades;
    if (word == 3)
        return kMaxC2;
    const GunEntry* gun = GunOf(word);
    if (!gun)
        return 0;
    int gunIndex = word >= kFirstSecondaryLoadWord ? word - kFirstSecondaryLoadWord : word - kFirstLoadWord;
    // The primary ammunition sets the limit even for a secondary word, so both words of a pair get
    // the same answer. A count of 4 allows 8 in the pair.
    return 2 * (kLoadGuns[gunIndex].secondNumber ? gun->primaryAmmo.secondCount : gun->primaryAmmo.firstCount);
}

// Copies the text into the buffer, cut to its size.
void CopyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

} // namespace

Career::Career()
{
    mEarlierRecords.SetOwnsElements(1);
    // A program without data files (a tool, a bare test) keeps the defaults and empty tables.
    if (!gGameApp || !EngineGlobals::mFileManagers)
        return;
    // One data file feeds three tables: the strings load it through Load, the other two take one
    // named section each.
    mObjectiveStrings.reset(CreateTable<StringDataTable>("StringDataTable"));
    if (mObjectiveStrings) {
        mObjectiveStrings->SetFileName(kObjectivesFile);
        mObjectiveStrings->Load(kObjectivesFile, 0);
    }
    mExcludedMissions.reset(CreateTable<ExcMissionDataTable>("ExcMissionDataTable"));
    if (mExcludedMissions) {
        mExcludedMissions->SetFileName(kObjectivesFile);
        mExcludedMissions->LoadSection(kObjectivesFile, "ExcludeMission");
    }
    mValorEvents.reset(CreateTable<ValorDataTable>("ValorDataTable"));
    if (mValorEvents) {
        mValorEvents->SetFileName(kObjectivesFile);
        mValorEvents->LoadSection(kObjectivesFile, "ValorEvents");
    }
    ResetLeadership(mLeadershipBlock);
    SetDefaults();
    ReadLoadoutsOnce();
    FillRoster();
}

Career::~Career()
{
    // mRecord is a plain owning pointer, so it is deleted by hand. The class forbids copying,
    // which keeps two careers from deleting the same record.
    delete mRecord;
}

// Missions

void Career::SetDefaults()
{
    mStealth = 1;
    mRunning = 0;
    SetSergeant(kDefaultSergeant);
    mMissionIndex = 0;
    const MapEntry* first = GetMapEntry(0);
    mMissionName = first ? first->name.Text() : "";
    mEntryPort = 0;
}

// Loadouts that were already read are kept, because SetDefaults leaves mLoadoutsRead alone. Names
// and other roster edits are overwritten by the refill. The current record and the leadership
// block are not touched.
void Career::InitMission()
{
    mEarlierRecords.DeleteAll(0);
    SetDefaults();
    ReadLoadoutsOnce();
    FillRoster();
}

void Career::FillRoster()
{
    // Without an application there are no tables, and OfficerEntryOf would end in a fatal error on
    // the first officer.
    if (!gGameApp)
        return;
    char name[32];
    // Record 0 is skipped and keeps its field defaults; numbers 1 to 66 must each have an officers
    // entry.
    for (int index = 1; index < kOfficerRecordCount; ++index) {
        const OfficerEntry& officer = OfficerEntryOf(index);
        std::snprintf(name, sizeof name, "Officer%d", index);
        const CharEntry* values = GetCharData(name);
        OfficerRecord& record = mOfficers[index];
        record.mFirstName = officer.firstName.Text();
        record.mLastName = officer.lastName.Text();
        record.mNickName = officer.nickName.Text();
        record.mRace = officer.race;
        for (int i = 0; i < kMedalKindCount; ++i)
            record.mMedals[i] = Byte(officer.medals[i]);
        // The characters entry is optional: without it these five fields keep what they held
        // before.
        if (values) {
            record.mStress = Byte(values->firstValue);
            record.mMarksmanship = Byte(values->secondValue);
            record.mAggression = Byte(values->thirdValue);
            record.mYears = Byte(values->fourthValue);
            record.mHostility = Byte(values->fifthValue);
        }
        record.mLeadership = 100;
        record.mHealth = 100;
        record.mPersonality = 0;
    }
}

int Career::WeaponWord(const char* name)
{
    if (StrEqualNoCase(name, "MP5"))
        return kLoadoutWeapon_MP5;
    if (StrEqualNoCase(name, "MP5S"))
        return kLoadoutWeapon_MP5S;
    // Only the first three letters count here, while the MP5 names above are compared whole, so
    // that MP5S is not taken for MP5.
    if (name && StrEqualNoCaseN(name, "BEN", 3))
        return kLoadoutWeapon_Benelli;
    return kLoadoutWeapon_M4;
}

// The loadouts come from the map table's first entry, whichever mission is chosen, and are read a
// single time so that later SetMission calls do not undo the player's changes. The flag is set
// only once a first entry exists; until then each call tries again.
void Career::ReadLoadoutsOnce()
{
    const MapEntry* first = GetMapEntry(0);
    if (mLoadoutsRead || !first)
        return;
    mLoadoutsRead = 1;
    const GunEntry* m4 = GetGunData("m4");
    const GunEntry* mp5 = GetGunData("mp5");
    const GunEntry* benelli = GetGunData("benelli");
    const GunEntry* mp5s = GetGunData("mp5s");
    const GunEntry* pistol = GetGunData("1911");
    for (int role = 0; role < kRoleCount; ++role) {
        const MapLoadout& group = first->loadouts[role];
        int32_t* words = mLoadouts[role].mWords;
        words[0] = WeaponWord(group.rifle.Text());
        for (int i = 0; i < 3; ++i)
            words[1 + i] = group.counts[i];
        // A gun missing from the table leaves its two words as they were, 0 on the first read.
        // Which of the two numbers is taken differs by gun, so these blocks are not
        // interchangeable.
        if (m4) {
            words[4] = m4->primaryAmmo.firstCount;
            words[9] = m4->secondaryAmmo.secondCount;
        }
        if (mp5) {
            words[5] = mp5->primaryAmmo.firstCount;
            words[10] = mp5->secondaryAmmo.firstCount;
        }
        if (benelli) {
            words[6] = benelli->primaryAmmo.secondCount;
            words[11] = benelli->secondaryAmmo.secondCount;
        }
        if (mp5s) {
            words[7] = mp5s->primaryAmmo.firstCount;
            words[12] = mp5s->secondaryAmmo.firstCount;
        }
        if (pistol) {
            words[8] = pistol->primaryAmmo.firstCount;
            words[13] = pistol->secondaryAmmo.firstCount;
        }
    }
}

// The entry port goes back to 0 because its range depends on the map, and a port kept from the old
// map might not exist on the new one.
void Career::SetMission(const char* mapName)
{
    int index = 0;
    const MapEntry* entry = GetMapData(mapName, &index);
    mMissionIndex = index;
    mMissionName = entry ? entry->name.Text() : "";
    ReadLoadoutsOnce();
    mEntryPort = 0;
}

namespace {

int CountEntryPoints(const char* mapName)
{
    MapLoadDataTable* loads = gGameApp ? gGameApp->GetMapLoadTable() : nullptr;
    return loads ? loads->CountEntries(mapName) : 0;
}

} // namespace

void Career::IncPortal()
{
    int n = CountEntryPoints(mMissionName.Text());
    // With 3 entry points the port runs 0, 1, 2, 0. A count of 0 also lands on 0.
    if (++mEntryPort >= n)
        mEntryPort = 0;
}

void Career::DecPortal()
{
    int n = CountEntryPoints(mMissionName.Text());
    // Stepping down from 0 goes to the last port, 2 when there are 3. The test on n keeps a map
    // with no entry points from giving -1.
    if (--mEntryPort < 0)
        mEntryPort = n > 1 ? n - 1 : 0;
}

int Career::GetDayNight() const
{
    const MapEntry* entry = GetMapEntry(mMissionIndex);
    return entry ? entry->timeframe : 0;
}

int Career::CheckCareerEnd(int* won) const
{
    // Cleared before any return, so a caller reads 0 for a defeat and for a career that has not
    // ended.
    if (won)
        *won = 0;
    if (!mRunning)
        return 0;
    const MapEntry* first = GetMapEntry(0);
    if (!first)
        return 0;
    if (first->name.EqualsNoCase("victory")) {
        if (won)
            *won = 1;
        return 1;
    }
    return first->name.EqualsNoCase("defeat") ? 1 : 0;
}

void Career::DiscardMissionRecord()
{
    if (mRunning)
        return;
    delete mRecord;
    // Cleared so that the destructor, or a second call, does not delete the same record again.
    mRecord = nullptr;
}

// Roster and roles

int Career::ResolveOfficerNumber(int n) const
{
    // Roster numbers are already record indexes. The ranges that follow do not overlap, so each
    // number matches one case at most.
    if (n >= 0 && n < kOfficerRecordCount)
        return n;
    // Squad s has its sergeant in record s, so the squad number serves as the index.
    if (n == kOfficer_Sergeant)
        return mSergeant;
    // mRoles holds record indexes, so the value needs no second resolving.
    if (n >= kRole_Leader && n <= kRole_Blue2)
        return mRoles[n - kRole_Leader];
    // Each squad's eight members lie together from record 19 on. In squad 1 position 73 gives 73 +
    // 8 - 62 = 19; in squad 6 position 80 gives 80 + 48 - 62 = 66, the last record.
    if (n >= kPosition_First && n <= kPosition_Last)
        return n + 8 * mSergeant - 62;
    return -1;
}

const OfficerRecord* Career::GetOfficerRecord(int n) const
{
    int index = ResolveOfficerNumber(n);
    return index >= 0 && index < kOfficerRecordCount ? &mOfficers[index] : nullptr;
}

OfficerRecord* Career::GetOfficerRecord(int n)
{
    // Shares the const lookup. Dropping const is allowed because this overload runs on a non-const
    // career.
    return const_cast<OfficerRecord*>(static_cast<const Career*>(this)->GetOfficerRecord(n));
}

const char* Career::GetOfficerLastName(int n) const
{
    const OfficerRecord* record = GetOfficerRecord(n);
    return record ? record->mLastName.Text() : "";
}

const char* Career::GetOfficerNickname(int n) const
{
    const OfficerRecord* record = GetOfficerRecord(n);
    return record ? record->mNickName.Text() : "";
}

void Career::SetFirstName(int n, const char* text)
{
    if (OfficerRecord* record = GetOfficerRecord(n))
        record->mFirstName = text;
}

void Career::SetLastName(int n, const char* text)
{
    if (OfficerRecord* record = GetOfficerRecord(n))
        record->mLastName = text;
}

// Adds a quote only at an end that lacks one, so setting a stored nickname again does not pile up
// quotes: Ace becomes "Ace", and "Ace" stays as it is. The text is cut first, so a closing quote
// lost to the cut is put back.
void Career::SetNickName(int n, const char* text)
{
    OfficerRecord* record = GetOfficerRecord(n);
    if (!record)
        return;
    if (!text || !text[0]) {
        record->mNickName = "";
        return;
    }
    char kept[kMaxNickName + 1];
    CopyText(kept, sizeof kept, text);
    String quoted(text[0] == '"' ? "" : "\"");
    quoted.Append(kept);
    // The text is not empty at this point, so kept has at least one character and the index cannot
    // fall below 0.
    if (kept[std::strlen(kept) - 1] != '"')
        quoted.Append("\"");
    record->mNickName = quoted;
}

void Career::SetDefaultNames(int n)
{
    OfficerRecord* record = GetOfficerRecord(n);
    if (!record)
        return;
    char key[32];
    if (record->mFirstName.IsEmpty()) {
        std::snprintf(key, sizeof key, "DfltFirstName_%d", RandomInt(1, 3));
        record->mFirstName = GetString(key);
    }
    if (record->mLastName.IsEmpty()) {
        std::snprintf(key, sizeof key, "DfltLastName_%d", RandomInt(1, 10));
        record->mLastName = GetString(key);
    }
    if (record->mNickName.IsEmpty()) {
        std::snprintf(key, sizeof key, "DfltNickName_%d", RandomInt(1, 22));
        // Goes through SetNickName so that the default gets its quotes; the other two names are
        // stored plain.
        SetNickName(n, GetString(key));
    }
}

int Career::GetOfficerWord3(int n) const
{
    const OfficerRecord* record = GetOfficerRecord(n);
    return record ? record->mRace : 0;
}

void Career::IncRace(int n)
{
    // Races wrap, 5 to 0 here and 0 to 5 in DecRace, whereas the years below stop at their ends.
    if (OfficerRecord* record = GetOfficerRecord(n))
        record->mRace = record->mRace + 1 >= kRaceCount ? 0 : record->mRace + 1;
}

void Career::DecRace(int n)
{
    if (OfficerRecord* record = GetOfficerRecord(n))
        record->mRace = record->mRace - 1 < 0 ? kRaceCount - 1 : record->mRace - 1;
}

int Career::GetYears(int n) const
{
    const OfficerRecord* record = GetOfficerRecord(n);
    return record ? record->mYears : 0;
}

void Career::IncYears(int n)
{
    OfficerRecord* record = GetOfficerRecord(n);
    if (record && record->mYears < kMaxYears)
        ++record->mYears;
}

void Career::DecYears(int n)
{
    OfficerRecord* record = GetOfficerRecord(n);
    // The field is an unsigned byte, so a step below 0 would turn it into 255.
    if (record && record->mYears > 0)
        --record->mYears;
}

int Career::GetPersonality(int n) const
{
    const OfficerRecord* record = GetOfficerRecord(n);
    return record ? record->mPersonality : 0;
}

void Career::SetPersonality(int n, int value)
{
    if (OfficerRecord* record = GetOfficerRecord(n))
        record->mPersonality = Byte(value);
}

int Career::GetMedal(int n, int i) const
{
    const OfficerRecord* record = GetOfficerRecord(n);
    return record && i >= 0 && i < kMedalKindCount ? record->mMedals[i] : 0;
}

int Career::HasRibbon(int n, int k) const
{
    // Entry 0 is filler that lets k index directly. A higher k needs fewer years: with 18 years
    // ribbons 2, 3 and 4 are held but ribbon 1, at 22, is not.
    static const int kThresholds[] = {0, 22, 17, 13, 11};
    if (k < 1 || k > 4)
        return 0;
    return GetYears(n) >= kThresholds[k] ? 1 : 0;
}

// Reads the table entry, not the roster record. A number outside 0 to 80 arrives as -1 instead of
// being answered with an empty text as in GetOfficerLastName.
const char* Career::GetOfficerSerial(int n) const { return OfficerEntryOf(ResolveOfficerNumber(n)).text.Text(); }

const char* Career::GetOfficerBio(int n) const { return OfficerEntryOf(ResolveOfficerNumber(n)).bio.Text(); }

uint32_t Career::GetOfficerFace(int n) const { return OfficerEntryOf(ResolveOfficerNumber(n)).portrait; }

void Career::FormatSerial(String& out, int n) const
{
    String text = String::Concat(GetString("elem_serial"), " ");
    text.Append(GetOfficerSerial(n));
    out = text;
}

void Career::FormatYears(String& out, int n) const
{
    char years[16];
    std::snprintf(years, sizeof years, " %d", GetYears(n));
    out = String::Concat(GetString("elem_years"), years);
}

void Career::SetMembersOfSquad()
{
    // Gives the same records as positions 73 to 76: squad 2 gets 27 to 30. Any earlier AssignRole
    // swap among the members is lost.
    for (int i = 1; i < kRoleCount; ++i)
        mRoles[i] = 8 * mSergeant + 10 + i;
}

// Each squad has two leaders in a row from record 7, and this picks the first: squad 1 gives 7,
// squad 6 gives 17. The squad must be 1 to 6, as 7 would give members past the last record.
// mSergeant is set first because SetMembersOfSquad reads it.
void Career::SetSergeant(int s)
{
    mSergeant = s;
    mRoles[0] = 2 * s + 5;
    SetMembersOfSquad();
}

void Career::IncLeader()
{
    mRoles[0] = mRoles[0] + 1 > kLastLeader ? kFirstLeader : mRoles[0] + 1;
    // Undoes the pairing by integer division: leaders 7 and 8 both give squad 1, 9 and 10 give
    // squad 2, 18 gives squad 6. The members are reset even when the squad stays the same.
    mSergeant = (mRoles[0] - kFirstLeader) / 2 + 1;
    SetMembersOfSquad();
}

void Career::DecLeader()
{
    mRoles[0] = mRoles[0] - 1 < kFirstLeader ? kLastLeader : mRoles[0] - 1;
    mSergeant = (mRoles[0] - kFirstLeader) / 2 + 1;
    SetMembersOfSquad();
}

void Career::AssignRole(int role, int p)
{
    if (role < kRole_Leader || role > kRole_Blue2)
        return;
    // Resolved before the slot changes, since p may itself be a role number that reads mRoles.
    int officer = ResolveOfficerNumber(p);
    int& slot = mRoles[role - kRole_Leader];
    int previous = slot;
    slot = officer;
    // Makes the assignment a swap, so two members do not share an officer. With members 19, 20,
    // 21, 22, giving red 1 position 74 (record 20) leaves 20, 19, 21, 22. The leader's slot is not
    // searched.
    for (int other = kRole_Red1; other <= kRole_Blue2; ++other) {
        int& held = mRoles[other - kRole_Leader];
        if (other != role && held == officer) {
            held = previous;
            break;
        }
    }
}

int Career::FindRoleOfPosition(int p) const
{
    if (p < kPosition_First || p > kPosition_Last)
        return -1;
    // Compares record indexes, so the result also follows officers moved by AssignRole. The
    // leader's role is not among those searched.
    int officer = ResolveOfficerNumber(p);
    for (int role = kRole_Red1; role <= kRole_Blue2; ++role)
        if (mRoles[role - kRole_Leader] == officer)
            return role;
    return -1;
}

// Loadouts

const Loadout* Career::RoleLoadout(int role) const
{
    return role >= kRole_Leader && role <= kRole_Blue2 ? &mLoadouts[role - kRole_Leader] : nullptr;
}

Loadout* Career::RoleLoadout(int role)
{
    return const_cast<Loadout*>(static_cast<const Career*>(this)->RoleLoadout(role));
}

int Career::GetLoadoutWord(int role) const
{
    const Loadout* loadout = RoleLoadout(role);
    return loadout ? loadout->mWords[0] : 0;
}

void Career::IncPrimary(int role)
{
    if (Loadout* loadout = RoleLoadout(role))
        loadout->mWords[0] = loadout->mWords[0] + 1 >= kLoadoutWeaponCount ? 0 : loadout->mWords[0] + 1;
}

void Career::DecPrimary(int role)
{
    if (Loadout* loadout = RoleLoadout(role))
        loadout->mWords[0] = loadout->mWords[0] - 1 < 0 ? kLoadoutWeaponCount - 1 : loadout->mWords[0] - 1;
}

void Career::AssignAll(int role)
{
    const Loadout* source = RoleLoadout(role);
    if (!source)
        return;
    // The source is one of the loadouts written below, so its values are copied out first.
    Loadout copy = *source;
    for (Loadout& loadout : mLoadouts)
        loadout = copy;
}

int Career::GetLoadoutItem(int role, int kind) const
{
    const Loadout* loadout = RoleLoadout(role);
    if (!loadout || !IsLoadoutKind(kind))
        return 0;
    return loadout->mWords[kKindSlots[kind - kLoadoutKind_First].word];
}

// Adds first, then settles any excess. An item without a partner is cut to its limit; a paired one
// takes the excess from its partner.
void Career::IncLoadoutItem(int role, int kind)
{
    Loadout* loadout = RoleLoadout(role);
    if (!loadout || !IsLoadoutKind(kind))
        return;
    const KindSlot& slot = kKindSlots[kind - kLoadoutKind_First];
    int32_t& word = loadout->mWords[slot.word];
    int limit = LimitOf(slot.word);
    ++word;
    if (slot.partner < 0) {
        if (word > limit)
            word = limit;
        return;
    }
    int32_t& partner = loadout->mWords[slot.partner];
    if (word + partner <= limit)
        return;
    // The partner gives up one but is never brought below 1; otherwise the increase is undone.
    // With the grenade limit of 20, 12 and 8 become 13 and 7, while 19 and 1 stay as they are.
    if (partner >= 2)
        --partner;
    else
        --word;
}

void Career::DecLoadoutItem(int role, int kind)
{
    Loadout* loadout = RoleLoadout(role);
    if (!loadout || !IsLoadoutKind(kind))
        return;
    int32_t& word = loadout->mWords[kKindSlots[kind - kLoadoutKind_First].word];
    // A word at 0 or 1 stays put, and the room that a decrease frees is not given to the partner.
    if (word > 1)
        --word;
}

int Career::SaveCareer(const char*) const { return 0; }

// Mission records

int Career::IsCharacterGone(const char* characterName) const
{
    if (!mRunning)
        return 0;
    // Searches the earlier records only, so a death in the current mission does not count yet.
    for (int i = 0; i < mEarlierRecords.GetCount(); ++i) {
        const MissionRecord* record = mEarlierRecords.Get(i);
        // A null record gives a null character, which keeps the event counts below from using it.
        const MissionCharacter* character = record ? record->FindNamedRecord(characterName) : nullptr;
        if (character && (record->CountEvents(kEvent_KilledNonThreat, character) > 0 ||
                          record->CountEvents(kEvent_KilledThreat, character) > 0))
            return 1;
    }
    return 0;
}

const char* Career::ObjectiveText(const char* key) const { return mObjectiveStrings ? mObjectiveStrings->Get(key) : ""; }

// The settings are requested on each call, here and in ComputeLeadership, as the career keeps no
// copy of its own.
void Career::ResetLeadership(LeadershipBlock& block) const
{
    ResetLeadershipBlock(block, LeadershipSettings::FromConfig());
}

int Career::ComputeLeadership(LeadershipBlock& block) const
{
    return ComputeLeadershipBlock(block, LeadershipSettings::FromConfig());
}
