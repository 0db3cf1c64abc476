#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/FileManager.h"
#include "platform/FileSystem.h"

// One file of a directory source.
struct DirEntry {
    DirEntry() = default;
    ~DirEntry() { delete[] mFullPath; }
    DirEntry(const DirEntry&) = delete;
    DirEntry& operator=(const DirEntry&) = delete;

    char* mFullPath = nullptr;         // the directory as found on disk, "/", the listed name
    const char* mBareName = nullptr;   // the name part inside mFullPath
};

// Directory trees as a data-file source, indexed by bare file name without regard to case.
// Files added later are not found: the trees are scanned once.
class DirFileManager : public FileManager {
public:
    // The directory list is copied into a buffer of this size (at most 5999 characters).
    static constexpr int kListBufferSize = 6000;
    // The invalid-directory message stops after the entry that makes it longer than this.
    static constexpr int kInvalidTextLimit = 5740;
    static constexpr int kGrowBy = 20;

    DirFileManager();
    ~DirFileManager() override;

    // Indexes the files of the ";"-separated directories (a final "*" scans that directory
    // recursively; each directory of that tree is scanned once, however many links lead to it).
    // A name in `seen` goes to `duplicates` and is not indexed; an indexed name is added to
    // `seen`. Directories that cannot be entered are recorded and listed in one "Invalid
    // directories" message box at the end. Files beyond what the index holds are not indexed,
    // and standard error says so. Never fails as a whole.
    void Scan(const char* directoryList, NameSet& seen, NameSet& duplicates);

    // Maps the file and copies it whole into a memory stream owned by the caller; null on a miss
    // or when the file cannot be mapped (an empty file cannot).
    MemoryStream* Open(const char* name) override;
    // The mapped file itself: *offset 0, *size its size. `seek` is not used.
    Stream* OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool seek) override;
    // Copies the file's full path.
    bool Exists(const char* name, char* path, int pathSize) override;

    int GetFileCount() const { return mFiles.GetCount(); }
    // The first directory of the last scan's list as given, ending in "/" ("" without one): where
    // files made for this source are written.
    const std::string& GetFirstDirectory() const { return mFirstDirectory; }
    // Files of the last scan that did not fit the index.
    int GetDroppedCount() const { return mDropped; }
    const DirEntry* FindEntry(const char* name) const;
    int GetInvalidCount() const { return mInvalidDirectories.GetCount(); }
    const char* GetInvalidAt(int i) const { return mInvalidDirectories.GetAt(i); }

private:
    static const char* KeyOf(const void* item);
    void Clear();
    void ScanDirectory(const std::string& path, bool recursive);
    void AddFiles(const std::string& directory, const std::vector<std::string>& names);
    void InsertBalanced(const std::string& directory, const std::vector<const std::string*>& sorted, size_t begin,
                        size_t end);
    void ReportInvalid() const;

    PtrArrayOf<DirEntry> mFiles;
    IndexTree mIndex;
    NameSet mInvalidDirectories;
    NameSet* mSeen = nullptr;
    NameSet* mDuplicates = nullptr;
    // The directories one recursive scan has entered.
    std::set<PlatformDirectoryId> mVisited;
    int mDropped = 0;
    std::string mFirstDirectory;
};
