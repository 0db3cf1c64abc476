/*
 * Builds the officer table from one file in two passes: the strings first, then the officer lines,
 * whose numbers form the keys that fetch names and biography from those strings. ParseEntry turns
 * words into small codes, loads the portrait and leaves the medals for last. Entries are ordered
 * and looked up by number, while the text key serves messages.
 */
#include "game/tables/OfficerDataTable.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/DebugLog.h"
#include "engine/TextUtils.h"
#include "game/tables/StringDataTable.h"
#include "game/tables/TableParsing.h"

static_assert(kDataLineSize == 3000, "the scan widths below assume 2999-character words");

namespace {

int RankOf(const char* word)
{
    // The first letter alone decides, in either case. The cast keeps toupper defined for
    // characters with negative values.
    switch (std::toupper(static_cast<unsigned char>(word[0]))) {
    case 'S':
        return 0;
    case 'E':
        return 1;
    case 'A':
        return 2;
    default:
        return -1;
    }
}

int RaceOf(const char* word)
{
    switch (std::toupper(static_cast<unsigned char>(word[0]))) {
    case 'A':
        return 4;
    case 'B':
        return 3;
    case 'H':
        return 5;
    case 'W': {
        // For a one-letter "W" this reads the terminator and gives 0; "WB" gives 1, "WG" 2, and
        // another second letter 0.
        int second = std::toupper(static_cast<unsigned char>(word[1]));
        return second == 'B' ? 1 : second == 'G' ? 2 : 0;
    }
    default:
        return -1;
    }
}

// A last name "Name (remark)" ends before the blanks in front of its first "(".
void CutRemark(String& name)
{
    const char* text = name.Text();
    const char* bracket = std::strchr(text, '(');
    if (!bracket || bracket == text || bracket[-1] != ' ')
        return;
    // "Smith  (retired)" becomes "Smith". Without a blank before the bracket, as in
    // "Smith(retired)", the name stays whole.
    const char* end = bracket;
    while (end > text && end[-1] == ' ')
        --end;
    // `text` points into `name`, so the cut is built in a separate string before `name` is
    // overwritten.
    String cut;
    AssignCut(cut, text, static_cast<int>(end - text));
    name = cut;
}

bool ParseMedals(const char* field, int32_t (&medals)[kOfficerMedalCount], const char** reason)
{
    // A field without an opening bracket, or an empty "()", is accepted and leaves the medals at
    // 0.
    if (field[0] != '(' || field[1] == ')')
        return true;
    *reason = "invalid medal format";
    String contents;
    BracketContents(field, contents);
    if (contents.IsEmpty())
        return false;
    char* rest = const_cast<char*>(contents.Data());
    WordBuffer item;
    for (int i = 0; i < kOfficerMedalCount; ++i) {
        rest = NextCsvField(item, kDataLineSize, rest);
        // Fewer than four values are fine: the remaining medals keep their 0.
        if (!rest)
            break;
        if (std::sscanf(item, "%d", &medals[i]) != 1)
            return false;
    }
    return true;
}

} // namespace

// Both are defined here, where StringDataTable is a complete type; the unique_ptr member can't
// destroy it from the header's forward declaration.
OfficerDataTable::OfficerDataTable() = default;
OfficerDataTable::~OfficerDataTable() = default;

int OfficerDataTable::Load(const char* fileName, int required)
{
    // The strings must be in place before the officer lines are parsed, since ReadNames queries
    // them. They are loaded once, so a later call with another file name still uses the first
    // file's strings.
    if (!mStrings) {
        mStrings = std::make_unique<StringDataTable>();
        mStrings->SetFileName(fileName);
        mStrings->Load(fileName, 1);
    }
    return LoadSection(fileName, required, DataSection{"Officers", 7, nullptr});
}

OfficerEntry* OfficerDataTable::Lookup(int number, int* index) const
{
    OfficerEntry probe;
    probe.number = number;
    int found = 0;
    OfficerEntry* officer = static_cast<OfficerEntry*>(FindEntry(probe, &found));
    // FindEntry can answer with a different officer on a miss, so the number is compared. That
    // entry is still returned, and callers that need an exact match must compare too.
    if (!officer || officer->number != number)
        DebugLog("%s: entry %d not found", GetClassName(), number);
    if (index)
        *index = found;
    return officer;
}

void OfficerDataTable::ReadNames(OfficerEntry& officer) const
{
    char key[64];
    auto text = [&](const char* field) {
        // Officer 12 asks for "Officer12_FirstName", "Officer12_Bio" and so on, so the number must
        // already be parsed.
        std::snprintf(key, sizeof key, "Officer%d_%s", officer.number, field);
        return mStrings ? mStrings->Get(key) : "";
    };
    officer.firstName = text("FirstName");
    officer.nickName = text("NickName");
    officer.lastName = text("LastName");
    officer.bio = text("Bio");
    CutRemark(officer.lastName);
}

bool OfficerDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    OfficerEntry& officer = static_cast<OfficerEntry&>(entry);
    WordBuffer rank;
    WordBuffer text;
    WordBuffer race;
    WordBuffer portrait;
    WordBuffer medals;
    int32_t squad = 0;
    // All seven fields are required, and each text field is a single word because the scan stops
    // at blanks.
    if (std::sscanf(line, "%d %2999s %d %2999s %2999s %2999s %2999s", &officer.number, rank, &squad, text, race,
                    portrait, medals) < 7)
        return false;
    officer.text = text;
    if (squad < 1 || squad > 6) {
        *reason = "invalid squad";
        return false;
    }
    // The file counts squads from 1, the entry from 0: 6 is stored as 5.
    officer.squad = squad - 1;
    officer.rank = RankOf(rank);
    if (officer.rank < 0) {
        *reason = "invalid rank";
        return false;
    }
    officer.race = RaceOf(race);
    if (officer.race < 0) {
        *reason = "invalid race";
        return false;
    }
    officer.portrait = GetTableResources().LoadSprite(portrait);
    ReadNames(officer);
    // The longest value, "-2147483648", takes 11 characters and the terminator, exactly the 12
    // bytes of `key`.
    std::snprintf(officer.key, sizeof officer.key, "%d", officer.number);
    return ParseMedals(medals, officer.medals, reason);
}

const char* OfficerDataTable::EntryKey(const DataEntry& entry) const { return static_cast<const OfficerEntry&>(entry).key; }

int OfficerDataTable::CompareEntries(const DataEntry& a, const DataEntry& b) const
{
    // Comparing numbers puts 9 before 10, which the text keys would not; comparing rather than
    // subtracting avoids overflow.
    int32_t left = static_cast<const OfficerEntry&>(a).number;
    int32_t right = static_cast<const OfficerEntry&>(b).number;
    return left < right ? -1 : left > right ? 1 : 0;
}
