#pragma once

#include <memory>
#include <vector>

#include "engine/KeyIndex.h"
#include "engine/String.h"

class Stream;

// Base of the records of every table; a table deletes its entries through it.
struct DataEntry {
    virtual ~DataEntry() = default;
};

// Line buffers of the loaders: a longer line is rejected, never cut.
constexpr int kDataLineSize = 3000;   // lines of at most 2999 characters
constexpr int kStringLineSize = 6000; // "Strings" sections

// A data file being read: its stream, its name for messages and the count of physical lines read
// so far (blank and comment lines included), so every message names the line of the file.
class DataFileReader {
public:
    // The stream must outlive the reader. lineSize bounds a line as the table's buffer does.
    DataFileReader(Stream& stream, const char* fileName, int lineSize = kDataLineSize);

    // The next line that is not empty once its "//" comment is cut and it is trimmed; null at end
    // of file. The text stays valid until the next call. A line longer than the buffer allows is
    // the fatal "Error reading '%s', line %d  line too long".
    const char* NextLine();

    // Reads lines until one whose first comparedLength characters equal the word without regard
    // to case (the rest of that line is ignored, however long). Lines before it are skipped
    // whatever they hold, over-long ones included. False at end of file.
    bool SeekSection(const char* word, int comparedLength);

    enum class SectionLine { kEntry, kClosed, kEndOfFile, kTooLong };

    // The next line of a section: lines beginning with "{" are skipped; a line beginning with "}"
    // closes the section. *line is the entry line for kEntry, else null. kTooLong: the line does
    // not fit the buffer (the caller reports it).
    SectionLine NextSectionLine(const char** line);

    // The next entry line of a section, null once "}" closed it. End of file first is the fatal
    // reading error with the reason ""; an over-long line the one with "line too long".
    const char* NextEntryLine();

    int LineNumber() const { return mLineNumber; }
    const char* FileName() const { return mFileName.Text(); }

    // Raises "Error reading '%s', line %d  %s" with the file, the current line and the reason
    // ("" for null).
    [[noreturn]] void Fail(const char* reason) const;

private:
    Stream& mStream;
    String mFileName;
    int mLineSize;
    int mLineNumber = 0;
    bool mLineCut = false; // the last line delivered did not fit ReadDataLine's buffer
    std::vector<char> mLine;

    const char* ReadLine();
    bool SkipRestOfLine();
};

// Opens a data file through the engine's file managers: a memory stream over the whole file, or
// null (without a message) when no source has it or there are no file managers.
std::unique_ptr<Stream> OpenDataFile(const char* fileName);

// The section a table reads: the word of its header line, how many leading characters of a line
// are compared with it, and the name its missing-section message gives.
struct DataSection {
    const char* word;
    int comparedLength;
    const char* missingName; // "Section '%s' not found"; null means the word itself
    int lineSize = kDataLineSize;
};

// Base of every text data table: one section of one ".dat" file read into entries, indexed by a
// key compared without regard to case. Entry indexes are stable for the table's life.
class DataTable {
public:
    // Entry numbers are 0 to 65534.
    static constexpr int kMaxEntries = KeyIndex::kMaxItems;

    DataTable() = default;
    virtual ~DataTable();
    DataTable(const DataTable&) = delete;
    DataTable& operator=(const DataTable&) = delete;

    // Reads the table's section of the named file through the engine's file managers. A file
    // that cannot be opened is the fatal "Error opening %s" when required is non-zero, else the
    // table stays empty and 0 is returned. A missing section or a bad line is fatal. Returns 1
    // when the section was read.
    virtual int Load(const char* fileName, int required) = 0;

    // The class's registered name ("StringDataTable", ...).
    virtual const char* GetClassName() const = 0;

    // The file name set by the creator, "" when none.
    virtual const char* GetFileName() const;
    void SetFileName(const char* fileName);

    int Count() const { return static_cast<int>(mEntries.size()); }

    // The entry at that index; null when the index is not below Count().
    DataEntry* GetEntry(int index) const;

    // The entry whose key text equals the name without regard to case. A miss answers entry 0
    // and index 0 (no entry and index 0 on an empty table). index may be null.
    DataEntry* FindByName(const char* name, int* index = nullptr) const;

    // As FindByName; a miss is also written to the engine's debug log.
    DataEntry* LookupByName(const char* name, int* index = nullptr) const;

    // The index of the entry with that key, 0 when none has it.
    int IndexOfName(const char* name) const;

protected:
    // The common load: open, find the section, read its entries up to "}". Missing section:
    // the fatal "Section '%s' not found".
    int LoadSection(const char* fileName, int required, const DataSection& section);

    // Opens a data file through the file managers; null when it is missing and not required
    // ("Error opening %s" when required). Inside a table class the one-argument form that never
    // fails is ::OpenDataFile.
    static std::unique_ptr<Stream> OpenDataFile(const char* fileName, int required);

    // Reads entry lines up to a line beginning with "}" (lines beginning with "{" are skipped);
    // end of file first, or a line the parser rejects, is the fatal reading error.
    void ReadEntries(DataFileReader& reader);

    // Adds a parsed entry: one with the key of an existing entry replaces it at its index,
    // otherwise it is appended. Past kMaxEntries: the reading error "too many entries".
    void AddEntry(std::unique_ptr<DataEntry> entry, const DataFileReader& reader);

    // The entry comparing equal to the probe under CompareEntries; a miss answers as FindByName.
    DataEntry* FindEntry(const DataEntry& probe, int* index) const;

    // The entry for which compareToKey(entry) answers 0, or null. It answers <0, 0 or >0 for the
    // entry's key against the key sought, in CompareEntries' order; no probe entry is built.
    template <class CompareToKey>
    DataEntry* FindEntryBy(CompareToKey&& compareToKey) const
    {
        const int found = mIndex.Find([&](int item) { return compareToKey(*mEntries[static_cast<size_t>(item)]); });
        return found < 0 ? nullptr : mEntries[static_cast<size_t>(found)].get();
    }

    // A new entry with its defaults.
    virtual std::unique_ptr<DataEntry> NewEntry() const = 0;

    // Parses one entry line into the entry. On failure returns false and may set *reason to a
    // constant text. The reader is there for parsers that read further lines.
    virtual bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) = 0;

    // The key text of an entry (null compares as ""); used by the name lookups and messages.
    virtual const char* EntryKey(const DataEntry& entry) const = 0;

    // Orders two entries by key; by default their key texts without regard to case. Tables with
    // another key override it and look up through FindEntry.
    virtual int CompareEntries(const DataEntry& a, const DataEntry& b) const;

private:
    // The entry number of the name, -1 on a miss.
    int FindIndexByName(const char* name) const;
    // Entry and index of a search result; a miss (-1) answers entry 0.
    DataEntry* Answer(int found, int* index) const;

    String mFileName;
    KeyIndex mIndex;
    std::vector<std::unique_ptr<DataEntry>> mEntries;
};

// A table whose entries are all of one record type; the typed getters save the casts.
template <class Entry>
class DataTableOf : public DataTable {
public:
    Entry* GetEntry(int index) const { return static_cast<Entry*>(DataTable::GetEntry(index)); }
    Entry* FindByName(const char* name, int* index = nullptr) const
    {
        return static_cast<Entry*>(DataTable::FindByName(name, index));
    }
    Entry* LookupByName(const char* name, int* index = nullptr) const
    {
        return static_cast<Entry*>(DataTable::LookupByName(name, index));
    }

protected:
    std::unique_ptr<DataEntry> NewEntry() const override { return std::make_unique<Entry>(); }
};
