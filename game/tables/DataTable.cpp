/*
 * Reads one section of a text data file into a list of entries and keeps an index over them for
 * lookups by key. LoadSection opens the file, has a DataFileReader find the header line and runs
 * ReadEntries, where a line goes from the reader through the derived class's ParseEntry into
 * AddEntry. The index holds entry numbers, and its comparisons reach the entries through mEntries,
 * so the two must change in step. Bad input ends in a fatal error that names the file and line.
 */
#include "game/tables/DataTable.h"

#include <cstring>

#include "engine/DebugLog.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"

namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

} // namespace

DataFileReader::DataFileReader(Stream& stream, const char* fileName, int lineSize)
    : mStream(stream), mFileName(fileName), mLineSize(lineSize), mLine(kDataLineBufferSize)
{
}

bool DataFileReader::SkipRestOfLine()
{
    // ReadDataLine hands over at most kDataLineMaxChars characters of a physical line. When the
    // line went on, skip the rest of it up to its line end, so that it is neither read nor counted
    // as a line of its own. True when anything was left.
    std::uint32_t position = mStream.Tell();
    if (position == 0 || position >= mStream.Size())
        return false;
    char c = 0;
    // Rereads the last byte consumed, which also puts the stream back where it was. If that byte
    // is a line end, the line was read whole.
    if (!mStream.Seek(position - 1) || mStream.Read(&c, 1) != 1 || IsLineEnd(c))
        return false;
    bool skipped = false;
    while (mStream.Read(&c, 1) == 1) {
        if (c == '\n')
            break;
        // A "\r\n" pair counts as one line end. After a lone "\r" the byte just read belongs to
        // the next line, so the stream goes back to it.
        if (c == '\r') {
            std::uint32_t after = mStream.Tell();
            if (mStream.Read(&c, 1) == 1 && c != '\n')
                mStream.Seek(after);
            break;
        }
        skipped = true;
    }
    return skipped;
}

const char* DataFileReader::ReadLine()
{
    if (!ReadDataLine(&mStream, mLine.data(), static_cast<int>(mLine.size()), &mLineNumber)) {
        mLineCut = false;
        return nullptr;
    }
    // Must run after each line read, or the tail of a long line would come back as the next line.
    mLineCut = SkipRestOfLine();
    return mLine.data();
}

const char* DataFileReader::NextLine()
{
    const char* line = ReadLine();
    // One place of mLineSize is for the terminating null: with 3000, a line of 2999 characters
    // passes and one of 3000 fails.
    if (line && (mLineCut || static_cast<int>(std::strlen(line)) > mLineSize - 1))
        Fail("line too long");
    return line;
}

bool DataFileReader::SeekSection(const char* word, int comparedLength)
{
    // Uses ReadLine, not NextLine, because NextLine would make an over-long line before the
    // section fatal.
    while (const char* line = ReadLine())
        if (StrEqualNoCaseN(line, word, comparedLength))
            return true;
    return false;
}

DataFileReader::SectionLine DataFileReader::NextSectionLine(const char** line)
{
    *line = nullptr;
    for (;;) {
        const char* text = ReadLine();
        if (!text)
            return SectionLine::kEndOfFile;
        // Tested before the braces, so a cut line is too long even if it starts with "}". The
        // mLineSize test comes after them and applies to entry lines only.
        if (mLineCut)
            return SectionLine::kTooLong;
        if (text[0] == '{')
            continue;
        if (text[0] == '}')
            return SectionLine::kClosed;
        if (static_cast<int>(std::strlen(text)) > mLineSize - 1)
            return SectionLine::kTooLong;
        *line = text;
        return SectionLine::kEntry;
    }
}

const char* DataFileReader::NextEntryLine()
{
    const char* line = nullptr;
    switch (NextSectionLine(&line)) {
    case SectionLine::kEntry:
        return line;
    case SectionLine::kClosed:
        return nullptr;
    case SectionLine::kTooLong:
        // Fail does not return, so control never falls into the next case.
        Fail("line too long");
    case SectionLine::kEndOfFile:
        break;
    }
    Fail("");
}

void DataFileReader::Fail(const char* reason) const
{
    FatalErrorf("Error reading '%s', line %d  %s", mFileName.Text(), mLineNumber, reason ? reason : "");
}

DataTable::~DataTable() = default;

const char* DataTable::GetFileName() const { return mFileName.Text(); }

void DataTable::SetFileName(const char* fileName) { mFileName = fileName; }

DataEntry* DataTable::GetEntry(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return mEntries[static_cast<size_t>(index)].get();
}

DataEntry* DataTable::Answer(int found, int* index) const
{
    // A miss arrives as -1 and becomes entry 0; on an empty table GetEntry then gives null.
    int at = found < 0 ? 0 : found;
    if (index)
        *index = at;
    return GetEntry(at);
}

int DataTable::FindIndexByName(const char* name) const
{
    return mIndex.Find([&](int item) {
        return StrCompareNoCase(EntryKey(*mEntries[static_cast<size_t>(item)]), name);
    });
}

DataEntry* DataTable::FindByName(const char* name, int* index) const { return Answer(FindIndexByName(name), index); }

DataEntry* DataTable::LookupByName(const char* name, int* index) const
{
    int found = FindIndexByName(name);
    // Logged here because the answer for a miss looks the same as a match on entry 0.
    if (found < 0)
        DebugLog("%s: entry %s not found", GetClassName(), name ? name : "");
    return Answer(found, index);
}

int DataTable::IndexOfName(const char* name) const
{
    // A result of 0 can mean either the first entry or a miss.
    int found = FindIndexByName(name);
    return found < 0 ? 0 : found;
}

DataEntry* DataTable::FindEntry(const DataEntry& probe, int* index) const
{
    int found = mIndex.Find([&](int item) { return CompareEntries(*mEntries[static_cast<size_t>(item)], probe); });
    return Answer(found, index);
}

int DataTable::CompareEntries(const DataEntry& a, const DataEntry& b) const
{
    return StrCompareNoCase(EntryKey(a), EntryKey(b));
}

void DataTable::AddEntry(std::unique_ptr<DataEntry> entry, const DataFileReader& reader)
{
    auto compareItems = [&](int a, int b) {
        return CompareEntries(*mEntries[static_cast<size_t>(a)], *mEntries[static_cast<size_t>(b)]);
    };
    int found = mIndex.Find([&](int item) { return CompareEntries(*mEntries[static_cast<size_t>(item)], *entry); });
    if (found >= 0) {
        const char* key = EntryKey(*entry);
        DebugLog("File %s: replacing entry %s", reader.FileName(), key ? key : "");
        // The number leaves the index while the old entry is still in place and returns once the
        // new one is stored. The entry keeps its number, so indexes held elsewhere stay valid, but
        // pointers to the old entry do not.
        mIndex.Unlink(found);
        mEntries[static_cast<size_t>(found)] = std::move(entry);
        mIndex.Insert(found, compareItems);
        return;
    }
    // Replacements have returned by now, so a full table still accepts new data for existing keys.
    if (Count() >= kMaxEntries)
        reader.Fail("too many entries");
    // Stored before it is indexed, because compareItems reads the new entry through its number.
    mEntries.push_back(std::move(entry));
    mIndex.Insert(Count() - 1, compareItems);
}

std::unique_ptr<Stream> OpenDataFile(const char* fileName)
{
    FileManagerList* files = EngineGlobals::mFileManagers;
    return std::unique_ptr<Stream>(files && fileName ? files->Open(fileName) : nullptr);
}

std::unique_ptr<Stream> DataTable::OpenDataFile(const char* fileName, int required)
{
    // The "::" is needed: the plain name would find this two-argument member instead of the free
    // function.
    std::unique_ptr<Stream> stream = ::OpenDataFile(fileName);
    if (!stream && required)
        FatalErrorf("Error opening %s", fileName ? fileName : "");
    return stream;
}

void DataTable::ReadEntries(DataFileReader& reader)
{
    while (const char* line = reader.NextEntryLine()) {
        std::unique_ptr<DataEntry> entry = NewEntry();
        const char* reason = nullptr;
        // The line lies in the reader's buffer, so a parser that reads further lines must first
        // take what it needs from this one.
        if (!ParseEntry(*entry, line, reader, &reason))
            reader.Fail(reason);
        AddEntry(std::move(entry), reader);
    }
}

// Nothing is cleared first, so loading again adds to the entries already held and replaces those
// with equal keys. Only the first matching section is read.
int DataTable::LoadSection(const char* fileName, int required, const DataSection& section)
{
    std::unique_ptr<Stream> stream = OpenDataFile(fileName, required);
    if (!stream)
        return 0;
    DataFileReader reader(*stream, fileName, section.lineSize);
    if (!reader.SeekSection(section.word, section.comparedLength))
        FatalErrorf("Section '%s' not found", section.missingName ? section.missingName : section.word);
    ReadEntries(reader);
    return 1;
}
