#include "engine/DirFileManager.h"

#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

#include <cstring>
#include <memory>
#include <vector>

DirFileManager::DirFileManager() : mFiles(kGrowBy), mIndex(mFiles, &KeyOf, kGrowBy) { mFiles.SetOwnsElements(1); }

DirFileManager::~DirFileManager() = default;

const char* DirFileManager::KeyOf(const void* item) { return static_cast<const DirEntry*>(item)->mBareName; }

void DirFileManager::Clear()
{
    mFiles.DeleteAll(1);
    mIndex.Reset();
}

void DirFileManager::Scan(const char* directoryList, NameSet& seen, NameSet& duplicates)
{
    mSeen = &seen;
    mDuplicates = &duplicates;
    Clear();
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
        ScanDirectory(piece, recursive);
    }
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
    // The spelling on disk, so the recorded paths open as they are.
    std::string directory = PlatformResolvePath(path.c_str());
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    for (const PlatformDirEntry& entry : entries) {
        if (!entry.isDirectory) {
            AddFile(directory, entry.name);
        } else if (recursive && entry.name.back() != '.') {
            ScanDirectory(directory + entry.name + "/", true);
        }
    }
}

void DirFileManager::AddFile(const std::string& directory, const std::string& name)
{
    if (mSeen->Contains(name.c_str())) {
        mDuplicates->Add(name.c_str());
        return;
    }
    int slot = mFiles.GetCount();
    if (slot >= IndexTree::kMaxItems)
        return;
    auto entry = std::make_unique<DirEntry>();
    std::string full = directory + name;
    entry->mFullPath = new char[full.size() + 1];
    std::memcpy(entry->mFullPath, full.c_str(), full.size() + 1);
    entry->mBareName = entry->mFullPath + directory.size();
    mFiles.Add(entry.release());
    mIndex.InsertByName(slot);
    mSeen->Add(name.c_str());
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
    return stream;
}

bool DirFileManager::Exists(const char* name, char* path, int pathSize)
{
    const DirEntry* entry = FindEntry(name);
    if (path && pathSize > 0)
        StrCopyN(path, entry ? entry->mFullPath : "", pathSize);
    return entry != nullptr;
}
