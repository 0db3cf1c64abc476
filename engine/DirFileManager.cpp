/*
 * Serves data files from directory trees through an index of bare names built by one scan. The
 * scan splits the directory list, walks each directory and hands its files in batches to AddFiles,
 * which drops names already taken, and to InsertBalanced, which stores the records and indexes
 * them. The caller's two name sets are shared through member pointers that are set only while a
 * scan runs, so the walking methods must be reached through Scan. Lookups afterwards use the index
 * alone and touch the disk only to open a file.
 */
#include "engine/DirFileManager.h"

#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// The index is built over mFiles and finds its keys through KeyOf, so mFiles must stay declared
// before mIndex. The array owns the records and deletes them.
DirFileManager::DirFileManager() : mFiles(kGrowBy), mIndex(mFiles, &KeyOf, kGrowBy) { mFiles.SetOwnsElements(1); }

DirFileManager::~DirFileManager() = default;

const char* DirFileManager::KeyOf(const void* item) { return static_cast<const DirEntry*>(item)->mBareName; }

// The index refers to records by their slot in mFiles, so both must be emptied together.
void DirFileManager::Clear()
{
    mFiles.DeleteAll(1);
    mIndex.Reset();
}

void DirFileManager::Scan(const char* directoryList, NameSet& seen, NameSet& duplicates)
{
    mSeen = &seen;
    mDuplicates = &duplicates;
    mDropped = 0;
    mFirstDirectory.clear();
    Clear();
    // A private copy, because cutting and trimming the pieces writes into the text.
    char list[kListBufferSize];
    StrCopyN(list, directoryList, kListBufferSize);
    char* cursor = list;
    while (char* piece = NextPiece(&cursor, ';')) {
        piece = SkipSpaces(piece);
        TrimTrailingSpaces(piece);
        size_t length = std::strlen(piece);
        if (length == 0)
            continue;
        bool recursive = piece[length - 1] == '*';
        if (recursive)
            piece[length - 1] = '\0';
        // A first piece "tables" is kept as "tables/", even if it later proves impossible to
        // enter.
        if (mFirstDirectory.empty() && *piece) {
            mFirstDirectory = piece;
            if (mFirstDirectory.back() != '/')
                mFirstDirectory += '/';
        }
        // Cleared for each piece: a directory listed twice is scanned twice, and its names then
        // count as duplicates.
        mVisited.clear();
        ScanDirectory(piece, recursive);
    }
    mVisited.clear();
    if (mDropped > 0)
        std::fprintf(stderr, "%s: %d files are not found: a directory source holds at most %d\n", directoryList,
                     mDropped, IndexTree::kMaxItems);
    ReportInvalid();
    mSeen = nullptr;
    mDuplicates = nullptr;
}

void DirFileManager::ScanDirectory(const std::string& path, bool recursive)
{
    std::vector<PlatformDirEntry> entries;
    if (!PlatformListDirectory(path.c_str(), entries)) {
        mInvalidDirectories.Add(path.c_str());
        return;
    }
    // Links may lead back up the tree: a directory already entered is not scanned again.
    PlatformDirectoryId id;
    // A directory whose id cannot be read is scanned all the same.
    if (recursive && PlatformGetDirectoryId(path.c_str(), id) && !mVisited.insert(id).second)
        return;
    // The spelling on disk, so the recorded paths open as they are.
    std::string directory = PlatformResolvePath(path.c_str());
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    // The files up to each subdirectory go in together, so that the ones found first still win.
    std::vector<std::string> files;
    for (const PlatformDirEntry& entry : entries) {
        if (!entry.isDirectory) {
            // Skips "." and "..", which would loop or climb out of the tree; other directory names
            // ending in a dot are skipped too.
            files.push_back(entry.name);
        } else if (recursive && entry.name.back() != '.') {
            AddFiles(directory, files);
            files.clear();
            ScanDirectory(directory + entry.name + "/", true);
        }
    }
    // The files listed after the last subdirectory, or all of them when none was entered.
    AddFiles(directory, files);
}

void DirFileManager::AddFiles(const std::string& directory, const std::vector<std::string>& names)
{
    // Which names are kept is decided in listing order; only the order of insertion changes.
    std::vector<const std::string*> kept;
    // mSeen learns a name only on insertion, so this set catches names of the same batch that
    // differ only in case.
    std::set<std::string> keptLower;
    for (const std::string& name : names) {
        std::string lower = name;
        StrLower(lower.data());
        if (mSeen->Contains(name.c_str()) || keptLower.count(lower)) {
            mDuplicates->Add(name.c_str());
        } else if (mFiles.GetCount() + static_cast<int>(kept.size()) >= IndexTree::kMaxItems) {
            ++mDropped;
        } else {
            // Only pointers are kept, so the names vector must outlive the insertion below.
            kept.push_back(&name);
            keptLower.insert(lower);
        }
    }
    // The index is an unbalanced tree: fed in sorted order it would become a list.
    std::sort(kept.begin(), kept.end(),
              [](const std::string* a, const std::string* b) { return StrCompareNoCase(a->c_str(), b->c_str()) < 0; });
    InsertBalanced(directory, kept, 0, kept.size());
}

// Inserts the middle name first, then each half the same way. Seven sorted names go in as 3, 1, 0,
// 2, 5, 4, 6, which gives a tree three levels deep if the index was empty.
void DirFileManager::InsertBalanced(const std::string& directory, const std::vector<const std::string*>& sorted,
                                    size_t begin, size_t end)
{
    if (begin >= end)
        return;
    size_t middle = begin + (end - begin) / 2;
    const std::string& name = *sorted[middle];
    auto entry = std::make_unique<DirEntry>();
    std::string full = directory + name;
    entry->mFullPath = new char[full.size() + 1];
    std::memcpy(entry->mFullPath, full.c_str(), full.size() + 1);
    // Points into the full path's own allocation, so it must not be freed separately.
    entry->mBareName = entry->mFullPath + directory.size();
    // The record must be in the array before its slot is indexed, since the index reads the name
    // from there.
    int slot = mFiles.Add(entry.release());
    mIndex.InsertByName(slot);
    mSeen->Add(name.c_str());
    InsertBalanced(directory, sorted, begin, middle);
    InsertBalanced(directory, sorted, middle + 1, end);
}

void DirFileManager::ReportInvalid() const
{
    if (mInvalidDirectories.GetCount() == 0)
        return;
    std::string text = "The following directories are invalid:\n\n";
    for (int i = 0; i < mInvalidDirectories.GetCount(); ++i) {
        text += mInvalidDirectories.GetAt(i);
        text += '\n';
        if (text.size() > static_cast<size_t>(kInvalidTextLimit))
            break;
    }
    GetMessageBoxes().Show(nullptr, text.c_str(), "Invalid directories");
}

const DirEntry* DirFileManager::FindEntry(const char* name) const
{
    return static_cast<const DirEntry*>(mIndex.FindByName(name));
}

MemoryStream* DirFileManager::Open(const char* name)
{
    const DirEntry* entry = FindEntry(name);
    if (!entry)
        return nullptr;
    MappedFileStream mapped;
    if (!mapped.Open(entry->mFullPath))
        return nullptr;
    // The data is copied because the mapping is local and ends with this call.
    auto* stream = new MemoryStream;
    if (!stream->Load(&mapped, mapped.Size())) {
        delete stream;
        return nullptr;
    }
    return stream;
}

Stream* DirFileManager::OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool)
{
    const DirEntry* entry = FindEntry(name);
    if (!entry)
        return nullptr;
    auto* stream = new MappedFileStream;
    if (!stream->Open(entry->mFullPath)) {
        delete stream;
        return nullptr;
    }
    *offset = 0;
    *size = stream->Size();
    // The outputs are written only on success, and the caller receives the stream allocated here.
    return stream;
}

bool DirFileManager::Exists(const char* name, char* path, int pathSize)
{
    const DirEntry* entry = FindEntry(name);
    // A miss leaves an empty string in the caller's buffer.
    if (path && pathSize > 0)
        StrCopyN(path, entry ? entry->mFullPath : "", pathSize);
    return entry != nullptr;
}
