/*
 * Parses two tables about maps: one with officer loadouts and medal flags for each map, one with
 * the texts, sounds and pictures used while a map loads. Each Load names its section, and
 * ParseEntry turns one row into an entry, setting a reason where it can say what was wrong.
 * Loading rows are identified by map and entry number together, so CompareEntries orders by both,
 * and Lookup, GetEntry and CountEntries all rest on FindIndex.
 */
#include "game/tables/MapDataTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/DebugLog.h"
#include "engine/TextUtils.h"
#include "game/tables/TableParsing.h"

static_assert(kDataLineSize == 3000, "the scan widths below assume 2999-character words");

namespace {

// "(w1,w2,w3,w4)": three words ended by blanks, commas or tabs and a fourth ended by ")".
bool SplitFourWords(const char* field, const char* (&words)[4], TokenWalker& walker)
{
    if (field[0] != '(')
        return false;
    // "(M4,2,3,1)" gives "M4", "2", "3" and "1". The walker belongs to the caller because the
    // words it hands out are still read after the return.
    for (int i = 0; i < 4; ++i) {
        words[i] = walker.Next(i < 3 ? " ,\t" : ")");
        if (!words[i])
            return false;
    }
    return true;
}

bool IsKnownRifle(const char* rifle)
{
    return StrEqualNoCase(rifle, "MP5") || StrEqualNoCase(rifle, "MP5S") || StrEqualNoCase(rifle, "M4") ||
           StartsWithNoCase(rifle, "BEN");
}

bool ParseLoadout(const char* field, MapLoadout& loadout, const char** reason)
{
    *reason = "invalid officer item format";
    // Starts behind the bracket; an empty field stays at its terminator and is then refused for
    // having no bracket.
    TokenWalker walker(field[0] ? field + 1 : field);
    const char* words[4] = {};
    if (!SplitFourWords(field, words, walker))
        return false;
    if (!IsKnownRifle(words[0])) {
        *reason = "invalid rifle type";
        return false;
    }
    loadout.rifle = words[0];
    for (int i = 0; i < 3; ++i) {
        int count = std::atoi(words[1 + i]);
        // Negative counts become 0, and atoi gives 0 for a word that is no number: "(M4,2,-1,x)"
        // stores 2, 0 and 0.
        loadout.counts[i] = count < 0 ? 0 : count;
    }
    return true;
}

bool ParseMedals(const char* field, int32_t (&medals)[kMapMedalCount], const char** reason)
{
    *reason = "invalid medal format";
    TokenWalker walker(field[0] ? field + 1 : field);
    const char* words[4] = {};
    if (!SplitFourWords(field, words, walker))
        return false;
    for (int i = 0; i < kMapMedalCount; ++i)
        medals[i] = std::atoi(words[i]) > 0 ? 1 : 0;
    return true;
}

} // namespace

// Maps

int MapDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Maps", 4, nullptr});
}

bool MapDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    MapEntry& map = static_cast<MapEntry&>(entry);
    WordBuffer name;
    WordBuffer fields[6];
    int32_t timeframe = 0;
    // Fields end at white space, so a bracketed group must be written without blanks: "(M4,
    // 2,3,1)" would be taken as two fields. The width of 2999 leaves room for the terminator.
    if (std::sscanf(line, "%2999s %d %2999s %2999s %2999s %2999s %2999s %2999s", name, &timeframe, fields[0], fields[1],
                    fields[2], fields[3], fields[4], fields[5]) < 8)
        return false;
    map.name = name;
    if (timeframe >= 2) {
        *reason = "invalid timeframe";
        return false;
    }
    map.timeframe = timeframe;
    for (int i = 0; i < kMapLoadoutCount; ++i)
        if (!ParseLoadout(fields[i], map.loadouts[i], reason))
            return false;
    return ParseMedals(fields[5], map.medals, reason);
}

const char* MapDataTable::EntryKey(const DataEntry& entry) const { return static_cast<const MapEntry&>(entry).name.Text(); }

// Map loading

int MapLoadDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"MapLoadData", 11, nullptr});
}

bool MapLoadDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    MapLoadEntry& load = static_cast<MapLoadEntry&>(entry);
    WordBuffer mapName;
    WordBuffer words[5];
    int32_t number = 0;
    int32_t flag = 0;
    if (std::sscanf(line, "%2999s %d %d %2999s %2999s %2999s %2999s %2999s", mapName, &number, &flag, words[0], words[1],
                    words[2], words[3], words[4]) < 8 ||
        !mapName[0])
        return false;
    load.mapName = mapName;
    load.entryNumber = number;
    load.mapFlag = flag == 1 ? 1 : 0;
    if (!IsNoneWord(words[0]))
        load.picture = GetTableResources().LoadSprite(words[0]);
    AssignUnlessNone(load.text, words[1]);
    AssignUnlessNone(load.firstSound, words[2]);
    AssignUnlessNone(load.secondSound, words[3]);

    const char* list = words[4];
    // A field without an opening bracket, or "()", means no pictures and the row is complete. A
    // lone "(" gets past this test and is refused below for having no contents.
    if (list[0] != '(' || list[1] == ')')
        return true;
    *reason = "invalid map format";
    String contents;
    BracketContents(list, contents);
    if (contents.IsEmpty())
        return false;
    char* rest = const_cast<char*>(contents.Data());
    char item[kMaxPictureName + 1];
    while ((rest = NextCsvField(item, sizeof item, rest)) != nullptr) {
        WordBuffer picture;
        // Strips the blanks around the name. An empty item yields no word and refuses the whole
        // row, while a none word is passed over.
        if (std::sscanf(item, "%2999s", picture) != 1)
            return false;
        if (!IsNoneWord(picture))
            load.pictures.push_back(GetTableResources().LoadSprite(picture));
    }
    return true;
}

const char* MapLoadDataTable::EntryKey(const DataEntry& entry) const
{
    return static_cast<const MapLoadEntry&>(entry).mapName.Text();
}

int MapLoadDataTable::CompareEntries(const DataEntry& a, const DataEntry& b) const
{
    const MapLoadEntry& left = static_cast<const MapLoadEntry&>(a);
    const MapLoadEntry& right = static_cast<const MapLoadEntry&>(b);
    int order = StrCompareNoCase(left.mapName.Text(), right.mapName.Text());
    if (order != 0)
        return order;
    // The number decides between rows of one map, so ("A", 2) comes before ("a", 10). Comparing
    // instead of subtracting cannot overflow.
    return left.entryNumber < right.entryNumber ? -1 : left.entryNumber > right.entryNumber ? 1 : 0;
}

int MapLoadDataTable::FindIndex(const char* map, int number) const
{
    // The probe needs just the two fields that CompareEntries reads.
    MapLoadEntry probe;
    probe.mapName = map;
    probe.entryNumber = number;
    int index = 0;
    const DataEntry* found = FindEntry(probe, &index);
    // The search can answer an entry that does not match, so equality is checked before its index
    // is trusted.
    return found && CompareEntries(*found, probe) == 0 ? index : -1;
}

int MapLoadDataTable::Lookup(const char* map, int number) const
{
    int index = FindIndex(map, number);
    if (index >= 0)
        return index;
    DebugLog("%s: entry (map=%s, entry=%d) not found", GetClassName(), map ? map : "", number);
    // A miss is logged and falls back to the first entry, so the result alone does not tell a miss
    // from a hit; FindIndex does, with -1.
    return 0;
}

MapLoadEntry* MapLoadDataTable::GetEntry(const char* map, int number, int* index) const
{
    int found = Lookup(map, number);
    if (index)
        *index = found;
    return GetEntry(found);
}

int MapLoadDataTable::CountEntries(const char* map) const
{
    int count = 0;
    // Counts the unbroken run from number 0: entries 0, 1 and 3 give 2. FindIndex is used because
    // Lookup would log the miss that ends the run and answer 0 for it.
    while (count < Count() && FindIndex(map, count) >= 0)
        ++count;
    return count;
}
