/*
 * Reads a brace-structured menu file into a tree of screens, nested pages and records, then
 * answers questions about the selected part of it. Load walks the file with one MenuFileReader,
 * whose single line buffer is shared by its methods; ReadEntry hands a line to ReadBackground,
 * ReadSection or ReadPage, and ReadPage calls ReadEntry again for the nested block. Add gives a
 * finished record or page to its entry. Afterwards SelectScreen sets a chain of current indices
 * from the table down through the pages, GetSelectedEntry follows it, and the lookups work on the
 * entry at its end, or on the list of screens while none is selected.
 */
#include "menus/ControlDataTable.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/FatalError.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"

namespace {

// ReadDataLine's buffer for the menu file: a longer line is cut after 2999 characters.
constexpr int kMenuLineSize = 3000;

// The name trees of both mRecords and mScreens read their keys through this. The cast from void
// also holds for a screen, because MenuDataRecord is the sole direct base of MenuScreenEntry.
const char* RecordKey(const void* item) { return static_cast<const MenuDataRecord*>(item)->mName.Text(); }

// Pages get null here, as they are built by ReadPage. ReadSection may use the result untested
// because kSectionKeywords has no row for kMenuSection_Pages.
std::unique_ptr<MenuDataRecord> NewRecord(MenuSection section)
{
    switch (section) {
    case kMenuSection_Buttons: return std::make_unique<MenuButtonRecord>();
    case kMenuSection_TextBoxes: return std::make_unique<MenuTextBoxRecord>();
    case kMenuSection_VariableTextBoxes: return std::make_unique<MenuVariableTextBoxRecord>();
    case kMenuSection_ScrollTextBoxes: return std::make_unique<MenuScrollTextBoxRecord>();
    case kMenuSection_VariableScrollTextBoxes: return std::make_unique<MenuVariableScrollTextBoxRecord>();
    case kMenuSection_TextEntryBoxes: return std::make_unique<MenuTextEntryBoxRecord>();
    case kMenuSection_Sprites: return std::make_unique<MenuSpriteRecord>();
    case kMenuSection_VariableSprites: return std::make_unique<MenuVariableSpriteRecord>();
    case kMenuSection_VariableFrameSprites: return std::make_unique<MenuVariableFrameSpriteRecord>();
    case kMenuSection_Movies: return std::make_unique<MenuMovieRecord>();
    case kMenuSection_VoiceOvers: return std::make_unique<MenuVoiceOverRecord>();
    case kMenuSection_VariableMovies: return std::make_unique<MenuVariableMovieRecord>();
    case kMenuSection_TransparentBoxes: return std::make_unique<MenuTransparentBoxRecord>();
    default: return nullptr;
    }
}

// The header words in the order they are tested; "Background" is not a record section.
struct SectionKeyword {
    const char* word;
    int section; // a MenuSection, or -1 for "Background"
};
constexpr SectionKeyword kSectionKeywords[] = {
    {"Background", -1},
    {"Sprites", kMenuSection_Sprites},
    {"VariableSprites", kMenuSection_VariableSprites},
    {"VariableFrameSprites", kMenuSection_VariableFrameSprites},
    {"Movies", kMenuSection_Movies},
    {"VoiceOvers", kMenuSection_VoiceOvers},
    {"VariableMovies", kMenuSection_VariableMovies},
    {"TextBoxes", kMenuSection_TextBoxes},
    {"VariableTextBoxes", kMenuSection_VariableTextBoxes},
    {"ScrollTextBoxes", kMenuSection_ScrollTextBoxes},
    {"VariableScrollTextBoxes", kMenuSection_VariableScrollTextBoxes},
    {"MenuTextEnteryBoxes", kMenuSection_TextEntryBoxes},
    {"TransparentBoxes", kMenuSection_TransparentBoxes},
    {"Buttons", kMenuSection_Buttons},
};

// The keyword the line begins with (compared over the keyword's length), or null.
const SectionKeyword* FindKeyword(const char* line)
{
    // Only the start of the line has to match, so a page called "MoviesIntro" would be taken for
    // the header of the Movies section. Page names must not begin with one of these words.
    for (const SectionKeyword& keyword : kSectionKeywords)
        if (StrEqualNoCaseN(line, keyword.word, static_cast<int>(std::strlen(keyword.word))))
            return &keyword;
    return nullptr;
}

// Reads the menu file line by line. A failed step leaves its reason in mError and answers false;
// the failure climbs to Load, which raises the reading error at the line reached.
class MenuFileReader {
public:
    MenuFileReader(Stream& stream, const char* fileName) : mStream(stream), mFileName(fileName) {}

    bool Next()
    {
        return ReadDataLine(&mStream, mLine, kMenuLineSize, &mLineNumber) != 0;
    }
    const char* Line() const { return mLine; }
    // The first character alone decides; whatever follows the brace on its line is ignored.
    bool Opens() const { return mLine[0] == '{'; }
    bool Closes() const { return mLine[0] == '}'; }

    // The first word of the line, as an entry name; false when it is over the field limit.
    bool FirstWord(String& word)
    {
        const char* end = mLine;
        while (*end && !IsSpaceChar(*end))
            ++end;
        // The length is tested before the copy because text holds kMenuMaxFieldChars characters
        // and the terminator, so a word of exactly the limit still fits.
        if (end - mLine > kMenuMaxFieldChars)
            return Fail("field is too long");
        char text[kMenuMaxFieldChars + 1];
        StrCopyN(text, mLine, static_cast<int>(end - mLine) + 1);
        word = text;
        return true;
    }

    bool Fail(const char* error)
    {
        mError = error;
        return false;
    }

    [[noreturn]] void Raise() const
    {
        // mLineNumber belongs to the line read last, so a failure has to climb here without
        // another call of Next, or the message would name a later line.
        FatalErrorf("Error reading '%s', line %d  %s", mFileName.Text(), mLineNumber, mError);
    }

    const char* FileName() const { return mFileName.Text(); }

    bool ReadEntry(MenuScreenEntry& entry, int depth);

private:
    bool ReadBackground(MenuScreenEntry& entry);
    bool ReadSection(MenuScreenEntry& entry, MenuSection section);
    bool ReadPage(MenuScreenEntry& entry, int depth);
    bool SkipToOpening();
    bool Add(MenuScreenEntry& entry, std::unique_ptr<MenuDataRecord> record);

    Stream& mStream;
    String mFileName;
    char mLine[kMenuLineSize];
    int mLineNumber = 0;
    const char* mError = "";
};

// A brace block of sections and pages; ends at the "}" that brings the depth back to 0.
bool MenuFileReader::ReadEntry(MenuScreenEntry& entry, int depth)
{
    mError = "";
    // Sections, backgrounds and pages read their own braces, so this counts just the entry's: "{"
    // makes it 1 and the matching "}" takes it to 0.
    int braces = 0;
    while (Next()) {
        if (Opens()) {
            ++braces;
            continue;
        }
        if (Closes()) {
            if (--braces <= 0)
                return true;
            continue;
        }
        const SectionKeyword* keyword = FindKeyword(mLine);
        bool read = false;
        if (!keyword)
            read = ReadPage(entry, depth);
        else if (keyword->section < 0)
            read = ReadBackground(entry);
        else
            read = ReadSection(entry, static_cast<MenuSection>(keyword->section));
        // The reason is already in mError; calling Fail here would overwrite it.
        if (!read)
            return false;
    }
    return Fail("");
}

// Skips to the line that opens a block; a closing brace or the end of the file first fails.
bool MenuFileReader::SkipToOpening()
{
    while (Next()) {
        if (Opens())
            return true;
        if (Closes())
            return Fail("");
    }
    return Fail("");
}

bool MenuFileReader::ReadBackground(MenuScreenEntry& entry)
{
    if (!SkipToOpening())
        return false;
    if (!Next() || Opens())
        return Fail("");
    // An empty block is accepted and leaves mBackground at its initial "None".
    if (Closes())
        return true;
    if (!FirstWord(entry.mBackground))
        return false;
    // Only the first line of the block is used. Further lines are passed over up to the closing
    // brace, which must be consumed here so that ReadEntry does not count it as its own.
    while (Next()) {
        if (Closes())
            return true;
        if (Opens())
            return Fail("");
    }
    return Fail("");
}

bool MenuFileReader::ReadSection(MenuScreenEntry& entry, MenuSection section)
{
    // mFirst also serves as the mark that a section was read. It is set for an empty section too,
    // so a second header of the same kind fails even when the first held nothing.
    if (entry.mFirst[section] >= 0)
        return Fail("section repeated");
    if (!SkipToOpening())
        return false;
    // The range is half open. With two pages already in the entry, a section of three records gets
    // first 2 and end 5; an empty one gets 2 and 2.
    const int first = entry.mCount;
    while (Next()) {
        if (Closes()) {
            entry.mFirst[section] = first;
            entry.mEnd[section] = entry.mCount;
            return true;
        }
        std::unique_ptr<MenuDataRecord> record = NewRecord(section);
        const char* error = "";
        if (!record->Read(mLine, &error))
            return Fail(error);
        // This comes after Read, which supplies the name, and before Add, or the record would find
        // itself.
        if (entry.FindIndex(record->mName.Text()) >= 0)
            FatalErrorf("File '%s': entry %s already exists", FileName(), record->mName.Text());
        if (!Add(entry, std::move(record)))
            return false;
    }
    return Fail("");
}

bool MenuFileReader::ReadPage(MenuScreenEntry& entry, int depth)
{
    // Pages and sections share one index space and each kind is kept as a single range. A page
    // after a section would stretch the page range over that section's records.
    for (int section = 0; section < kMenuSection_Count; ++section)
        if (section != kMenuSection_Pages && entry.mFirst[section] >= 0)
            return Fail("pages must precede sections");
    // Bounds the recursion between ReadPage and ReadEntry. A page directly in a screen is read
    // with depth 0 and the 32nd level with depth 31; a page below that arrives with 32 and fails.
    if (depth >= kMenuMaxPageDepth)
        return Fail("pages are nested too deeply");
    auto page = std::make_unique<MenuScreenEntry>();
    // The name must be taken first, because ReadEntry reads its lines into the same buffer.
    if (!FirstWord(page->mName) || !ReadEntry(*page, depth + 1))
        return false;
    // Only the first page sets the start, before Add raises mCount; the end moves on with each
    // page added.
    if (entry.mFirst[kMenuSection_Pages] < 0)
        entry.mFirst[kMenuSection_Pages] = entry.mCount;
    if (!Add(entry, std::move(page)))
        return false;
    entry.mEnd[kMenuSection_Pages] = entry.mCount;
    return true;
}

bool MenuFileReader::Add(MenuScreenEntry& entry, std::unique_ptr<MenuDataRecord> record)
{
    // The limit is that of the name tree, which receives an entry for each record.
    if (entry.mCount >= IndexTree::kMaxItems)
        return Fail("too many entries");
    // The array takes ownership, and it must hold the record before the tree is given its index,
    // since the tree finds names through the array. The first record gets index 0 and leaves
    // mCount at 1.
    entry.mRecords.Add(record.release());
    entry.mIndex.InsertByName(entry.mCount++);
    return true;
}

} // namespace

// The tree refers to mRecords, so mRecords has to stay declared before mIndex: it is then built
// first and destroyed last.
MenuScreenEntry::MenuScreenEntry() : mIndex(mRecords, &RecordKey, 8)
{
    mRecords.SetOwnsElements(1);
    std::fill(std::begin(mFirst), std::end(mFirst), -1);
    std::fill(std::begin(mEnd), std::end(mEnd), -1);
}

MenuScreenEntry::~MenuScreenEntry() = default;

int MenuScreenEntry::Read(const char*, const char** errorText)
{
    *errorText = "";
    return 0;
}

MenuDataRecord* MenuScreenEntry::GetRecord(int index) const
{
    // The range test lets callers pass the -1 of FindIndex or mCurrentPage directly.
    return index >= 0 && index < mRecords.GetCount() ? mRecords.Get(index) : nullptr;
}

int MenuScreenEntry::FindIndex(const char* name) const
{
    int slot = -1;
    return mIndex.FindByName(name, &slot) ? slot : -1;
}

MenuScreenEntry* MenuScreenEntry::GetCurrentPage() const
{
    // SelectPage may have made an ordinary record current. That counts as no page, so the
    // selection ends at the entry holding the record. The cast relies on IsPage being true for
    // MenuScreenEntry objects only.
    MenuDataRecord* record = GetRecord(mCurrentPage);
    return record && record->IsPage() ? static_cast<MenuScreenEntry*>(record) : nullptr;
}

bool MenuScreenEntry::SelectPage(const char* name)
{
    if (mRecords.GetCount() == 0)
        return false;
    const int found = FindIndex(name);
    if (found >= 0) {
        mCurrentPage = found;
        // Without this a page would reopen on whichever of its own pages was selected last.
        mRecords.Get(found)->ClearPage();
        return true;
    }
    mCurrentPage = -1;
    // The call recurses through nested pages. When page C lies in page B of this entry, B marks C
    // as current and returns true, then this entry marks B, which completes the chain.
    for (int i = 0; i < mRecords.GetCount(); ++i) {
        if (mRecords.Get(i)->SelectPage(name)) {
            mCurrentPage = i;
            return true;
        }
    }
    return false;
}

void MenuScreenEntry::ClearPage() { mCurrentPage = -1; }

ControlDataTable::ControlDataTable() : mIndex(mScreens, &RecordKey, 8) { mScreens.SetOwnsElements(1); }

ControlDataTable::~ControlDataTable() = default;

int ControlDataTable::Load(const char* fileName, int)
{
    std::unique_ptr<Stream> stream = OpenDataFile(fileName, 1);
    if (!stream)
        return 0;
    MenuFileReader reader(*stream, fileName);
    // Lines before the first opening brace are passed over; a file that ends without one raises
    // the error.
    do {
        if (!reader.Next())
            reader.Raise();
    } while (!reader.Opens());
    for (;;) {
        if (!reader.Next())
            reader.Raise();
        // ReadEntry consumes the braces of a screen, so a closing brace seen here ends the outer
        // block. Nothing after it is read.
        if (reader.Closes())
            break;
        if (reader.Opens())
            continue;
        auto screen = std::make_unique<MenuScreenEntry>();
        if (!reader.FirstWord(screen->mName) || !reader.ReadEntry(*screen, 0))
            reader.Raise();
        if (mScreens.GetCount() >= IndexTree::kMaxItems) {
            reader.Fail("too many entries");
            reader.Raise();
        }
        // The name was set before the screen is indexed, and Add supplies the position that the
        // tree stores.
        mIndex.InsertByName(mScreens.Add(screen.release()));
    }
    return 1;
}

int ControlDataTable::SelectScreen(const char* name)
{
    int slot = -1;
    if (mIndex.FindByName(name, &slot)) {
        mCurrent = slot;
        mScreens.Get(slot)->ClearPage();
        return 1;
    }
    // Page names are searched only after the screen names, so a screen wins over a page of the
    // same name in another screen.
    mCurrent = -1;
    for (int i = 0; i < mScreens.GetCount(); ++i) {
        if (mScreens.Get(i)->SelectPage(name)) {
            mCurrent = i;
            return 1;
        }
    }
    return 0;
}

MenuScreenEntry* ControlDataTable::GetScreen(int index) const
{
    return index >= 0 && index < mScreens.GetCount() ? mScreens.Get(index) : nullptr;
}

MenuScreenEntry* ControlDataTable::GetSelectedEntry() const
{
    MenuScreenEntry* entry = GetScreen(mCurrent);
    // Stops at the entry whose current index is -1 or points to a record that is no page.
    while (entry && entry->GetCurrentPage())
        entry = entry->GetCurrentPage();
    return entry;
}

int ControlDataTable::FindIndex(const char* name) const
{
    if (MenuScreenEntry* entry = GetSelectedEntry())
        return entry->FindIndex(name);
    int slot = -1;
    return mIndex.FindByName(name, &slot) ? slot : -1;
}

MenuDataRecord* ControlDataTable::GetRecord(int index) const
{
    if (MenuScreenEntry* entry = GetSelectedEntry())
        return entry->GetRecord(index);
    return GetScreen(index);
}

int ControlDataTable::GetCount() const
{
    MenuScreenEntry* entry = GetSelectedEntry();
    return entry ? entry->GetCount() : mScreens.GetCount();
}

const char* ControlDataTable::GetBackground() const
{
    MenuScreenEntry* entry = GetSelectedEntry();
    return entry ? entry->mBackground.Text() : "";
}

int ControlDataTable::SectionFirst(MenuSection section) const
{
    MenuScreenEntry* entry = GetSelectedEntry();
    // An empty section answers equal first and end, a missing one -1 for both, so a loop from
    // first up to end runs zero times in either case.
    return entry && section >= 0 && section < kMenuSection_Count ? entry->mFirst[section] : -1;
}

int ControlDataTable::SectionEnd(MenuSection section) const
{
    MenuScreenEntry* entry = GetSelectedEntry();
    return entry && section >= 0 && section < kMenuSection_Count ? entry->mEnd[section] : -1;
}

namespace {
PluginRecord gControlTableRecord(kPluginType_DataTable, ControlDataTable::kClassName, ControlDataTable::kClassId,
                                 &NewPlugin<DataTable, ControlDataTable>);
}

// The registry is handed the address of a static record, which lasts for the whole run.
void RegisterMenuTables(PluginRegistry& registry) { registry.Register(&gControlTableRecord); }
