/*
 * Turns a group word and a variable word into the text a menu shows. GetVariableText first settles
 * the pairs with rules of their own, then resolves the group to an officer and the variable to a
 * table row, and FieldText hands the row to the officer, weapon or count formatter. Labels pass
 * through GetMenuString, which loads its table on first use. The tactical and gear selections are
 * indexes kept in the object, while personality steps go straight to the career. A change of
 * mCurrentOfficer affects the weapon rows as well as the "Current" group.
 */
#include "menus/MenuVariables.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "game/tables/StringDataTable.h"
#include "menus/Career.h"
#include "objects/PluginRegistry.h"

MenuVariables gMenuVariables;

// Number of ExpandLastName calls now on the stack; it is back at 0 once the outermost call
// returns.
int MenuVariables::sLastNameDepth = 0;
int MenuVariables::sLastMainMovie = 0;

namespace {

constexpr int kPlayerRecord = 12;
// Codes 0 to 14 serve both as indexes into kStatLines and as codes for Career::Query.
constexpr int kQuery_CodeCount = 15;
constexpr int kQuery_Leadership = 22;
constexpr const char* kStatIndent = "     ";

// Turns null into an empty word, so the comparisons and searches below never receive a null
// pointer.
const char* TextOf(const char* word) { return word ? word : ""; }

String Decimal(int value)
{
    // Sixteen bytes hold any 32-bit number: "-2147483648" needs 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return String(text);
}

// The labels of the debriefing table by query code, with the heading that starts each block.
struct StatLine {
    const char* heading; // null: no block starts here
    const char* label;
};
// An entry's position is its query code: entry 5, the first under "Hostages", shows the result of
// Query(5). Moving an entry would put a number beside the wrong label.
constexpr StatLine kStatLines[kQuery_CodeCount] = {
    {"Suspects", "lSHOTSFIRED"}, {nullptr, "lDETAINED"},  {nullptr, "lARRESTED"}, {nullptr, "lINJURED"},
    {nullptr, "lFATALITY"},      {"Hostages", "lSAVED"},  {nullptr, "lRESCUED"},  {nullptr, "lINJURED"},
    {nullptr, "lFATALITY"},      {"Civilians", "lSECURED"}, {nullptr, "lSAVED"},  {nullptr, "lINJURED"},
    {nullptr, "lFATALITY"},      {"Officers", "lDOWNED"}, {nullptr, "lRESCUED"},
};

// In the order of the words that start at kLead_SurvivalPercent, since FormatLeadership walks both
// with one index.
constexpr const char* kLeadershipLabels[] = {"CL_Survival", "CL_Force",   "CL_Respect",
                                             "CL_Rescue",   "CL_Success", "CL_Cumulative"};

// By the current weapon (M4, MP5, Benelli, MP5S): the menu string keys of the weapon rows.
constexpr const char* kWeaponKeys[kMenuWeaponCount] = {"AR-15", "MP-5", "Benelli", "MP-5SD"};
// Parallel to kWeaponKeys, as one loadout word indexes all these tables: word 1 gives "MP-5",
// "9mmHP" and "9mmFMJ".
constexpr const char* kPrimaryLoadKeys[kMenuWeaponCount] = {"223cal", "9mmHP", "12guage", "9mmHP"};
constexpr const char* kSecondaryLoadKeys[kMenuWeaponCount] = {"LessLethal", "9mmFMJ", "BREACHING", "9mmFMJ"};
// The count indexes and magazine keys of "Primary_PLCount" and "Primary_SLCount"; no magazine for
// the Benelli's shells.
struct LoadCount {
    // Item index passed to Career::GetLoadoutItem.
    int kind;
    // Menu string key added after the number; null adds nothing.
    const char* magazine;
};
// Weapon 1 reads item 13 as its primary count and item 14 as its secondary count.
constexpr LoadCount kPrimaryCounts[kMenuWeaponCount] = {{9, "30Mag"}, {13, "30Mag"}, {11, nullptr}, {17, "30Mag"}};
constexpr LoadCount kSecondaryCounts[kMenuWeaponCount] = {{10, "5Mag"}, {14, "30Mag"}, {12, nullptr}, {18, "30Mag"}};

bool IsRole(int officer) { return officer >= kRole_Leader && officer <= kRole_Blue2; }

} // namespace

Career* GetMenuCareer() { return gGameApp ? gGameApp->mCareer : nullptr; }

MenuVariables::~MenuVariables() { delete mMenuStrings; }

String MenuVariables::GetMenuString(const char* key)
{
    if (!mMenuStrings) {
        mMenuStrings = PluginRegistry::Global().CreateAs<StringDataTable>(kPluginType_DataTable, "StringDataTable", 0);
        // The member stays null when no table could be created, so the next call tries again.
        if (!mMenuStrings)
            return String();
        mMenuStrings->SetFileName(kMenuStringFile);
        mMenuStrings->Load(kMenuStringFile, 1);
    }
    // The name is expanded on each request instead of being stored in the table, so a changed last
    // name shows at the next lookup.
    return ExpandLastName(mMenuStrings->Get(TextOf(key)));
}

// Replaces the first token and calls itself for the text behind it, so the nesting depth equals
// the number of tokens met so far.
String MenuVariables::ExpandLastName(const char* text)
{
    // Counts by scope, so every return below lowers the depth again.
    struct Depth {
        Depth() { ++sLastNameDepth; }
        ~Depth() { --sLastNameDepth; }
    } depth;
    const char* whole = TextOf(text);
    // The outermost call runs at depth 1, so 20 tokens are replaced and the call at depth 21
    // returns its text untouched.
    if (sLastNameDepth > kMaxLastNameDepth)
        return String(whole);
    const char* token = std::strstr(whole, kLastNameToken);
    if (!token)
        return String(whole);
    // Keeps the part before the token: "Hi <LASTNAME>!" gives "Hi ", then the name, then the
    // expansion of "!".
    String result(std::string(whole, token).c_str());
    const Career* career = GetMenuCareer();
    result.Append(career ? career->GetOfficerLastName(kPlayerRecord) : "");
    result.Append(ExpandLastName(token + std::strlen(kLastNameToken)).Text());
    return result;
}

int MenuVariables::GetVariableSubIndex(const char* variable) { return FindMenuVariable(variable).mSubIndex; }

int MenuVariables::OfficerOfGroup(const char* group) const
{
    if (StrEqualNoCase(TextOf(group), "Current"))
        return mCurrentOfficer;
    // Slot 0 stands for the current officer too, just like the word "Current".
    const int slot = FindRosterSlot(group);
    return slot == 0 ? mCurrentOfficer : slot;
}

String MenuVariables::GetVariableText(const char* group, const char* variable)
{
    Preferences* preferences = gGameApp ? &gGameApp->mPreferences : nullptr;
    Career* career = GetMenuCareer();
    const bool commandName = StrEqualNoCase(TextOf(group), "CommandName");
    if (commandName || StrEqualNoCase(TextOf(group), "KeyName")) {
        const int control = FindKeyCommand(variable);
        if (control == kMenuNoControl || !preferences)
            return String();
        String key;
        // One call serves both groups: the returned pointer is the command's name, and the key's
        // text arrives through the second argument.
        const char* name = preferences->GetBindingText(control, &key);
        return commandName ? String(name) : key;
    }
    if (StrEqualNoCase(TextOf(group), "Options")) {
        if (!preferences)
            return String();
        // The returned string belongs to the caller, so it is copied into the result before the
        // delete; a null one gives an empty text.
        String* text = preferences->GetOptionText(FindMenuOption(variable));
        String result(text ? text->Text() : "");
        delete text;
        return result;
    }
    // The group word is used as a mission name here, not as an officer, so this test must come
    // before OfficerOfGroup.
    if (StrEqualNoCase(TextOf(variable), "MissionReport"))
        return FormatDebriefStats(group);
    if (StrEqualNoCase(TextOf(variable), "Leadership"))
        return Decimal(career ? career->Query(kQuery_Leadership, kMenuNoOfficer, nullptr) : 0);
    if (StrEqualNoCase(TextOf(variable), "LeadershipTotal"))
        return Decimal(career ? career->GetTotalLeadership() : 0);
    if (StrEqualNoCase(TextOf(variable), "FullLeaderShip"))
        return FormatLeadership();
    if (StrEqualNoCase(TextOf(group), "Player") && StrEqualNoCase(TextOf(variable), "Biography")) {
        const int personality = career ? career->GetPersonality(kPlayerRecord) : 0;
        const char* name = MenuPersonalityName(personality);
        // The key is "Text" followed by the personality's name, which keeps the biography's key
        // apart from that of the name itself.
        return GetMenuString(String::Concat("Text", name ? name : "").Text());
    }
    const int officer = OfficerOfGroup(group);
    const MenuVariableRow& row = FindMenuVariable(variable);
    // Field ids above this one get the problem text here and do not reach FieldText.
    if (row.mFieldId > kMenuField_StealthMode)
        return String(kProblemText);
    return FieldText(row, officer);
}

// Sends the row to the formatter of its field; without a career the numbers read 0 and the entry
// port text is empty.
String MenuVariables::FieldText(const MenuVariableRow& row, int officer)
{
    Career* career = GetMenuCareer();
    const int field = row.mFieldId;
    switch (field) {
    case kMenuField_Mission:
    case kMenuField_Primary:
    case kMenuField_PrimaryPL:
    case kMenuField_PrimarySL: return WeaponText(field);
    case kMenuField_1911PLCount:
    case kMenuField_1911SLCount:
    case kMenuField_Count:
    case kMenuField_PrimaryPLCount:
    case kMenuField_PrimarySLCount: return CountText(field, row.mSubIndex, officer);
    // A null mission name makes Query use the career's present record; kMenuField_Total differs
    // only in passing kMenuTotalsMission.
    case kMenuField_Statistic: return Decimal(career ? career->Query(row.mSubIndex, officer, nullptr) : 0);
    case kMenuField_Total: return Decimal(career ? career->Query(row.mSubIndex, officer, kMenuTotalsMission) : 0);
    case kMenuField_EntryPort: {
        if (!career)
            return String();
        // The key is the mission's name with the port number attached: a mission named "Depot"
        // with port 2 would look up "Depot2".
        String key(career->GetMissionName());
        key.Append(Decimal(career->GetEntryPort()).Text());
        return MenuStringOf(key);
    }
    case kMenuField_StealthMode: return GetMenuString(career && career->mStealth ? "StealthOn" : "StealthOff");
    default: break;
    }
    // These ranges cover the officer fields, but the mug shot and the body shot lie among them and
    // must be taken out by hand.
    if (field <= kMenuField_Biography || (field >= kMenuField_Medal1 && field <= kMenuField_Medal4) ||
        (field >= kMenuField_Ribbon1 && field <= kMenuField_Race))
        return field == kMenuField_MugShot || field == kMenuField_BodyShot ? String(kProblemText)
                                                                          : OfficerText(field, officer);
    return String(kProblemText);
}

String MenuVariables::OfficerText(int field, int officer)
{
    const Career* career = GetMenuCareer();
    // Guards the whole method: once a record is found, the branches below use career and record
    // without further tests.
    const OfficerRecord* record = career && officer != kMenuNoOfficer ? career->GetOfficerRecord(officer) : nullptr;
    if (!record)
        return String();
    if (field >= kMenuField_Medal1 && field <= kMenuField_Medal4) {
        const int medals = career->GetMedal(officer, field - kMenuField_Medal1);
        // Zero medals give "None", a text that MenuVariableTextBox does not draw.
        return medals ? Decimal(medals) : String("None");
    }
    if ((field >= kMenuField_Ribbon1 && field <= kMenuField_Ribbon4) || field == kMenuField_Race) {
        const char* race = MenuRaceName(record->mRace);
        return GetMenuString(race ? race : "");
    }
    switch (field) {
    case kMenuField_Years: return Decimal(career->GetYears(officer));
    case kMenuField_Personality: {
        const char* name = MenuPersonalityName(record->mPersonality);
        return GetMenuString(name ? name : "");
    }
    case kMenuField_FullName: {
        String text = GetMenuString("Ofcr");
        text.Append(" ");
        text.Append(record->mFirstName.Text());
        text.Append(" ");
        text.Append(record->mLastName.Text());
        return text;
    }
    case kMenuField_FirstName: return record->mFirstName;
    case kMenuField_LastName: return record->mLastName;
    case kMenuField_NickName: return record->mNickName;
    case kMenuField_SerialNumber: return String(career->GetOfficerSerial(officer));
    case kMenuField_Biography: return String(career->GetOfficerBio(officer));
    case kMenuField_Description1: {
        String text;
        career->FormatSerial(text, officer);
        return text;
    }
    case kMenuField_Description2: {
        String text;
        career->FormatYears(text, officer);
        return text;
    }
    default: return String(kProblemText);
    }
}

// The weapon rows follow the current officer whatever the group; an officer without a loadout
// (outside the roles) has no weapon and shows "LastWeapon".
String MenuVariables::WeaponText(int field)
{
    const Career* career = GetMenuCareer();
    // The -1 fails the range test below, so a missing career, an officer outside the roles and an
    // unusable loadout word share one answer.
    const int weapon = career && IsRole(mCurrentOfficer) ? career->GetLoadoutWord(mCurrentOfficer) : -1;
    if (weapon < 0 || weapon >= kMenuWeaponCount)
        return GetMenuString("LastWeapon");
    switch (field) {
    case kMenuField_PrimaryPL: return GetMenuString(kPrimaryLoadKeys[weapon]);
    case kMenuField_PrimarySL: return GetMenuString(kSecondaryLoadKeys[weapon]);
    // Serves kMenuField_Mission as well as kMenuField_Primary.
    default: return GetMenuString(kWeaponKeys[weapon]);
    }
}

String MenuVariables::CountText(int field, int subIndex, int officer)
{
    const Career* career = GetMenuCareer();
    if (!career || officer == kMenuNoOfficer)
        return String();
    // Starts with the row's sub-index as the item; the weapon-dependent rows replace both values
    // further down.
    LoadCount count{subIndex, nullptr};
    if (field == kMenuField_1911PLCount || field == kMenuField_1911SLCount)
        count.magazine = "8Mag";
    if (field == kMenuField_PrimaryPLCount || field == kMenuField_PrimarySLCount) {
        const int weapon = IsRole(mCurrentOfficer) ? career->GetLoadoutWord(mCurrentOfficer) : -1;
        if (weapon < 0 || weapon >= kMenuWeaponCount)
            return GetMenuString("LastWeapon");
        count = field == kMenuField_PrimaryPLCount ? kPrimaryCounts[weapon] : kSecondaryCounts[weapon];
    }
    String text = Decimal(career->GetLoadoutItem(officer, count.kind));
    // With 4 as the number and "30Mag" as the key, the result is "4 " and that key's text.
    if (count.magazine) {
        text.Append(" ");
        text.Append(GetMenuString(count.magazine).Text());
    }
    return text;
}

String MenuVariables::FormatDebriefStats(const char* missionName)
{
    Career* career = GetMenuCareer();
    String text;
    for (int code = 0; code < kQuery_CodeCount; ++code) {
        const StatLine& line = kStatLines[code];
        if (line.heading) {
            // The line before already ended with a break, so this one leaves an empty line between
            // blocks; the first block needs none.
            if (code > 0)
                text.Append("\n");
            text.Append(GetMenuString(line.heading).Text());
            text.Append("\n");
        }
        text.Append(kStatIndent);
        text.Append(GetMenuString(line.label).Text());
        text.Append("\t");
        // Query reads the officer argument only for codes 15 to 19, so codes 0 to 14 give figures
        // for the whole mission.
        text.Append(Decimal(career ? career->Query(code, mCurrentOfficer, TextOf(missionName)) : 0).Text());
        text.Append("\n");
    }
    return text;
}

String MenuVariables::FormatLeadership()
{
    Career* career = GetMenuCareer();
    LeadershipBlock block;
    if (career) {
        // Works on a local copy, so the percentages that are read below are not written into the
        // career's own counters.
        block = career->GetLeadershipBlock();
        career->ComputeLeadership(block);
    }
    String text;
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            text.Append("\n");
        text.Append(GetMenuString(kLeadershipLabels[i]).Text());
        text.Append("\t\t");
        text.Append(Decimal(block.mWords[kLead_SurvivalPercent + i]).Text());
        text.Append(GetMenuString("PERCENT").Text());
    }
    return text;
}

// Selections.

void MenuVariables::IncTactical()
{
    // The list closes with an "End" row: the index moves first, and landing on that row sends it
    // back to 0.
    if (StrEqualNoCase(kMenuTacticalItems[++mTacticalIndex].mName, "End"))
        mTacticalIndex = 0;
}

void MenuVariables::DecTactical()
{
    // The count includes the "End" row, so the last usable index is two below it: with 5 rows,
    // stepping down from 0 gives 3.
    if (--mTacticalIndex < 0)
        mTacticalIndex = kMenuTacticalCount - 2;
}

void MenuVariables::IncGear()
{
    // Same closing "End" word as in the tactical list, here in a list of plain words.
    if (StrEqualNoCase(kMenuGearItems[++mGearIndex], "End"))
        mGearIndex = 0;
}

void MenuVariables::DecGear()
{
    if (--mGearIndex < 0)
        mGearIndex = kMenuGearCount - 2;
}

void MenuVariables::IncPerson()
{
    if (Career* career = GetMenuCareer()) {
        const int next = career->GetPersonality(kPlayerRecord) + 1;
        // Wraps within 0 to 4: after 4 the next value would be 5, which becomes 0.
        career->SetPersonality(kPlayerRecord, next == 5 ? 0 : next);
    }
}

void MenuVariables::DecPerson()
{
    if (Career* career = GetMenuCareer()) {
        const int value = career->GetPersonality(kPlayerRecord);
        career->SetPersonality(kPlayerRecord, value == 0 ? 4 : value - 1);
    }
}

// The index is used unchecked, so code that sets mTacticalIndex directly must keep it within the
// table and off the "End" row.
const MenuTacticalRow& MenuVariables::GetSelectedTactical() const { return kMenuTacticalItems[mTacticalIndex]; }

const char* MenuVariables::GetSelectedGear() const { return kMenuGearItems[mGearIndex]; }

const char* MenuVariables::GetCurrentWeaponName() const
{
    const Career* career = GetMenuCareer();
    if (!career || !IsRole(mCurrentOfficer))
        return "";
    // Shares the empty answer with the case above when the loadout word has no name.
    const char* name = MenuWeaponName(career->GetLoadoutWord(mCurrentOfficer));
    return name ? name : "";
}
