#pragma once

#include <cstdint>

#include "engine/IndexTree.h"
#include "engine/PtrArray.h"

class MemoryStream;
class Stream;

// A heap text; the element of name sets and of the invalid-directory list.
struct NameRecord {
    explicit NameRecord(const char* text);
    ~NameRecord();
    NameRecord(const NameRecord&) = delete;
    NameRecord& operator=(const NameRecord&) = delete;

    char* mText;
};

// A set of names compared without regard to case. Holds at most IndexTree::kMaxItems names;
// adding to a full set does nothing.
class NameSet {
public:
    static constexpr int kGrowBy = 20;

    NameSet();
    bool Contains(const char* name) const;
    // Adds the name unless the set holds it already.
    void Add(const char* name);
    int GetCount() const { return mRecords.GetCount(); }
    const char* GetAt(int i) const { return mRecords.Get(i)->mText; }

private:
    static const char* KeyOf(const void* item);

    PtrArrayOf<NameRecord> mRecords;
    IndexTree mIndex;
};

// One source of data files, found by bare file name without regard to case.
class FileManager {
public:
    FileManager() = default;
    virtual ~FileManager() = default;
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // Finds a data file by its bare name. Returns a memory stream over the whole file (position
    // 0, mode 1) owned by the caller, or null when this source does not have it or cannot read
    // it whole.
    virtual MemoryStream* Open(const char* name) = 0;

    // Returns a stream, owned by the caller, on which the file's bytes are the *size bytes
    // starting at *offset; with `seek` set a file stream is positioned there. Null on a miss.
    virtual Stream* OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool seek) = 0;

    // Whether the source holds the name. When `path` is given, a path for messages is copied
    // into it (at most pathSize - 1 characters, terminated; the empty text on a miss).
    virtual bool Exists(const char* name, char* path, int pathSize) = 0;
};

// The ordered list of data-file sources (ZIP archives and directory trees). Every operation asks
// the sources in list order; the first answer wins.
class FileManagerList : public FileManager {
public:
    // Most pieces of the "Paths" list that are used; later ones are ignored.
    static constexpr int kMaxPathPieces = 1000;
    // Size of the buffer the "Paths" value is read into.
    static constexpr int kPathsBufferSize = 6000;
    static constexpr int kGrowBy = 20;

    FileManagerList();
    ~FileManagerList() override;

    MemoryStream* Open(const char* name) override;
    Stream* OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool seek) override;
    bool Exists(const char* name, char* path, int pathSize) override;

    // Open, and whether a source holds the name: a file that a source holds but none hands out
    // (an empty file) answers null with *held set; it is there but cannot be read, not missing.
    MemoryStream* OpenHeld(const char* name, bool* held);

    // Reads the ";"-separated "Paths" key of the section named after the window title from the
    // ini file (IniFile path rules), lower-cases it, and appends one source per piece in order:
    // a ZIP archive when the piece contains ".res" or ".zip", else a directory tree (recursive
    // when it ends in "*"). A bare name held by several sources is indexed only by the first.
    // Archives that cannot be opened are left out, each reported with its reason on standard
    // error. Returns true when the list holds at least one source afterwards.
    bool AddPaths(const char* iniFileName);

    // As AddPaths, with the section given.
    bool AddPathsFrom(const char* iniFileName, const char* section);

    // Appends a source; the list owns it.
    void Add(FileManager* source);

    int GetCount() const { return mSources.GetCount(); }
    FileManager* GetAt(int i) const { return mSources.Get(i); }

private:
    void AddPiece(const char* iniFileName, const char* piece, NameSet& seen, NameSet& duplicates);

    PtrArrayOf<FileManager> mSources;
};
