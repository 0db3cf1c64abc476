/*
 * Turns lines of four text tables, for characters, animations, transitions and skins, into typed
 * entries. Each Load names its section header and hands over to LoadSection, which makes a blank
 * entry for a line and passes it to the table's ParseEntry. A parser that returns false ends the
 * load with a fatal error showing *reason, so a half-filled entry never reaches the table.
 * Accepted entries are ordered by their EntryKey text, except transitions, which CompareEntries
 * orders by both names of the pair.
 */
#include "game/tables/CharacterDataTables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/DebugLog.h"
#include "engine/FatalError.h"
#include "engine/TextUtils.h"
#include "game/tables/TableParsing.h"

// A scanf width leaves out the terminating null, so 2999 characters and the null take 3000 bytes.
// The widths are written into the format strings and do not follow the constant if it changes.
static_assert(kDataLineSize == 3000, "the scan widths below assume 2999-character words");

// Characters

int CharDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Characters", 9, nullptr});
}

// A line holds a name, five integers and an optional free text that runs up to a "}" or the end of
// the line. The fifth integer has no range check.
bool CharDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    CharEntry& profile = static_cast<CharEntry&>(entry);
    *reason = "Invalid parameter";
    WordBuffer name;
    WordBuffer text;
    int32_t values[5] = {};
    int fields = std::sscanf(line, "%2999s %d %d %d %d %d %2999[^}]", name, &values[0], &values[1], &values[2],
                             &values[3], &values[4], text);
    // Six fields are the name and the five numbers; the seventh, the text, may be missing.
    if (fields < 6)
        return false;
    // The cast turns a negative number into a huge one, so a single comparison refuses both -1 and
    // 11.
    for (int i = 0; i < 3; ++i)
        if (static_cast<uint32_t>(values[i]) > 10)
            return false;
    if (static_cast<uint32_t>(values[3]) > 40)
        return false;
    profile.name = name;
    // With only six fields sscanf left text unwritten, so an empty string is passed instead.
    AssignUnlessNone(profile.text, fields == 7 ? text : "");
    profile.firstValue = values[0];
    profile.secondValue = values[1];
    profile.thirdValue = values[2];
    profile.fourthValue = values[3];
    profile.fifthValue = values[4];
    return true;
}

const char* CharDataTable::EntryKey(const DataEntry& entry) const { return static_cast<const CharEntry&>(entry).name.Text(); }

// Animations

namespace {

// Positions match the AnimRegion values: "lower" is found at 1, which is kAnimRegion_Lower.
// Reordering the names would change the stored region.
const char* const kRegionNames[] = {"full", "lower", "upper"};
// Paired with AnimKind in the same way; the word "0" gives kAnimKind_None.
const char* const kKindNames[] = {"0", "run", "walk", "aim", "abs", "rel"};

// "(time=event,time=event,...)"; false when an item is not a time, "=" and a name.
bool ParseTimedEvents(const char* word, std::vector<AnimTimedEvent>& events)
{
    WordBuffer list;
    // Starts behind the opening parenthesis: "(0.5=step,1.2=hit)" leaves "0.5=step,1.2=hit" in
    // list. The scan needs at least one character before ")", so "()" would fail here; the caller
    // filters it out.
    if (std::sscanf(word + 1, "%2999[^)]", list) != 1)
        return false;
    WordBuffer item;
    char* rest = list;
    while ((rest = NextCsvField(item, kDataLineSize, rest)) != nullptr) {
        AnimTimedEvent event;
        WordBuffer eventName;
        if (std::sscanf(item, "%f=%2999s", &event.time, eventName) != 2)
            return false;
        event.eventName = eventName;
        events.push_back(std::move(event));
    }
    return true;
}

// Looks at the first character only, so "0" and "0abc" both give an empty text.
void AssignUnlessLeadingZero(String& text, const char* word)
{
    text = word[0] == '0' ? "" : word;
}

} // namespace

int AnimDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Animation", 9, nullptr});
}

bool AnimDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    AnimEntry& anim = static_cast<AnimEntry&>(entry);
    constexpr int kWords = 11;
    // One buffer more than the eleven words wanted, so that a twelfth word changes the count and
    // the line is refused.
    WordBuffer words[kWords + 1];
    if (SplitWords(line, words, kWords + 1) != kWords)
        return false;
    if (!words[0][0] || words[0][0] == '0')
        return false;
    AssignCut(anim.name, words[0], kAnimNameMaxChars);
    if (words[1][0] && words[1][0] != '0')
        AssignCut(anim.next, words[1], kAnimNameMaxChars);
    // Compared after both names were cut to the same limit, so an overlong name still matches
    // itself. Without a follow-on, next is empty while name is not, which gives 0.
    anim.loops = anim.next.EqualsNoCase(anim.name.Text()) ? 1 : 0;

    anim.region = FindNameNoCase(kRegionNames, 3, words[2]);
    if (anim.region < 0) {
        *reason = "invalid animation region";
        return false;
    }
    anim.kind = FindNameNoCase(kKindNames, 6, words[3]);
    if (anim.kind < 0) {
        *reason = "invalid animation type";
        return false;
    }
    anim.priority = std::atoi(words[4]);
    if (anim.priority < 0 || anim.priority > 99) {
        *reason = "invalid animation priority";
        return false;
    }
    float* p = anim.position;
    // sscanf returns how many floats it converted, so a list of eight gives 8 and is refused.
    if (std::sscanf(words[5], "(%f,%f,%f,%f,%f,%f,%f,%f,%f)", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7],
                    &p[8]) != kAnimPositionCount) {
        *reason = "invalid position info";
        return false;
    }
    AssignUnlessLeadingZero(anim.firstExtraName, words[6]);
    AssignUnlessLeadingZero(anim.secondExtraName, words[7]);
    AssignUnlessLeadingZero(anim.thirdExtraName, words[8]);
    AssignUnlessLeadingZero(anim.fourthExtraName, words[9]);
    const char* timers = words[10];
    // A word that does not start with "(" and the empty "()" both mean no events.
    if (timers[0] == '(' && timers[1] != ')') {
        *reason = "invalid timer format";
        if (!ParseTimedEvents(timers, anim.timedEvents))
            return false;
    }
    // Requested last, once the line has passed its checks, and under the cut name.
    anim.anim = GetTableResources().LoadAnim(anim.name.Text());
    return true;
}

const char* AnimDataTable::EntryKey(const DataEntry& entry) const { return static_cast<const AnimEntry&>(entry).name.Text(); }

// Transitions

int TransDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Transition", 10, nullptr});
}

bool TransDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    TransEntry& trans = static_cast<TransEntry&>(entry);
    WordBuffer words[4];
    if (SplitWords(line, words, 4) != 3)
        return false;
    trans.from = words[0];
    trans.to = words[1];
    trans.time = static_cast<float>(std::atof(words[2]));
    if (trans.time < 0.0f) {
        *reason = "Invalid transition time";
        return false;
    }
    return true;
}

// Only the first name of the pair. The name lookups and the replacement message use it, while the
// index is ordered by both names.
const char* TransDataTable::EntryKey(const DataEntry& entry) const { return static_cast<const TransEntry&>(entry).from.Text(); }

namespace {

// The entry's pair against (from, to): by the first name, then the second, without regard to case.
int ComparePair(const TransEntry& entry, const char* from, const char* to)
{
    // Null names count as empty. Entry ("run", "walk") against ("run", "aim") ties on the first
    // name, then "walk" sorts after "aim", so the result is positive.
    const int order = StrCompareNoCase(entry.from.Text(), from ? from : "");
    return order != 0 ? order : StrCompareNoCase(entry.to.Text(), to ? to : "");
}

} // namespace

// Shares ComparePair with FindPair, so entries are inserted in the same order the search assumes.
// Changing one without the other would make lookups miss.
int TransDataTable::CompareEntries(const DataEntry& a, const DataEntry& b) const
{
    const TransEntry& right = static_cast<const TransEntry&>(b);
    return ComparePair(static_cast<const TransEntry&>(a), right.from.Text(), right.to.Text());
}

const TransEntry* TransDataTable::FindPair(const char* from, const char* to) const
{
    // Asked at every animation change, so the search copies neither name.
    return static_cast<const TransEntry*>(
        FindEntryBy([&](const DataEntry& entry) { return ComparePair(static_cast<const TransEntry&>(entry), from, to); }));
}

float TransDataTable::Lookup(const char* from, const char* to, float fallbackTime) const
{
    // FindPair answers null on a miss, not entry 0 as FindByName does, so the next choice can be
    // tried. With run to walk at 0.3 and default to default at 0.1, asking for run to jump gives
    // 0.1.
    if (const TransEntry* pair = FindPair(from, to))
        return pair->time;
    if (const TransEntry* pair = FindPair("default", "default"))
        return pair->time;
    return fallbackTime;
}

// Skins

namespace {

// The long long parameters keep x + w and y + h from overflowing int. With x 64 and w 64 on a
// width of 256, left is 0.25 and right 0.5; h 32 against a reference of 128 gives a heightRatio of
// 0.25.
SkinRegion MakeRegion(long long x, long long y, long long w, long long h, float width, float height,
                      int referenceSize)
{
    SkinRegion region;
    region.left = static_cast<float>(x) / width;
    region.top = static_cast<float>(y) / height;
    region.right = static_cast<float>(x + w) / width;
    region.bottom = static_cast<float>(y + h) / height;
    region.heightRatio = static_cast<float>(h) / static_cast<float>(referenceSize);
    return region;
}

} // namespace

int SkinDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Skins", 5, nullptr});
}

bool SkinDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    SkinEntry& skin = static_cast<SkinEntry&>(entry);
    WordBuffer words[4];
    // A line may stop after the first texture, and sscanf then leaves these two buffers untouched,
    // yet they are read below.
    words[2][0] = words[3][0] = '\0';
    int n[10] = {};
    int fields = std::sscanf(line, "%2999s %2999s %2999s %2999s %d %d %d %d %d %d %d %d %d %d", words[0], words[1],
                             words[2], words[3], &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9]);
    if (fields < 2 || !words[0][0])
        return false;
    // Refused rather than cut. The two-character suffixes below bring the longest derived name to
    // 31 characters.
    if (std::strlen(words[0]) > kSkinNameMaxChars) {
        *reason = "name is too long";
        return false;
    }
    skin.name = words[0];
    AssignUnlessNone(skin.firstTexture, words[1]);
    AssignUnlessNone(skin.secondTexture, words[2]);
    AssignUnlessNone(skin.thirdTexture, words[3]);
    if (!skin.firstTexture.IsEmpty())
        skin.firstDerived = String::Concat(skin.name, "*0");
    if (!skin.secondTexture.IsEmpty())
        skin.secondDerived = String::Concat(skin.name, "*1");
    // Built with or without a third texture, unlike the two above.
    skin.thirdDerived = String::Concat(skin.name, "*S");
    int textureHeight = n[9];
    // The height is the last of the ten numbers, so a positive one shows that the whole list was
    // read. Otherwise both regions keep their zeros and nothing is divided.
    if (textureHeight > 0) {
        float width = static_cast<float>(n[8]);
        float height = static_cast<float>(textureHeight);
        skin.firstRegion = MakeRegion(n[0], n[1], n[2], n[3], width, height, kSkinReferenceSize);
        skin.secondRegion = MakeRegion(n[4], n[5], n[6], n[7], width, height, kSkinReferenceSize);
    }
    return true;
}

const char* SkinDataTable::EntryKey(const DataEntry& entry) const { return static_cast<const SkinEntry&>(entry).name.Text(); }

SkinEntry* SkinDataTable::Lookup(const char* name, int* index) const
{
    int found = 0;
    SkinEntry* skin = FindByName(name, &found);
    // FindByName answers entry 0 on a miss, so the name is compared again to tell a real match
    // from that fallback.
    if (!skin || !skin->name.EqualsNoCase(name)) {
        DebugLog("%s: entry %s not found", GetClassName(), name ? name : "");
        FatalErrorf("%s: entry %s not found", GetClassName(), name ? name : "");
    }
    if (index)
        *index = found;
    return skin;
}
