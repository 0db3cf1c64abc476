/*
 * Looks up data files in an ordered list of sources, which are archives or directory trees.
 * AddPathsFrom reads a path list from an ini file and turns each piece into a source; one pair of
 * name sets passes through all the pieces, so a source can tell which names earlier ones hold.
 * Lookups then ask the sources in the order they were added, and the first answer wins.
 */
#include "engine/FileManager.h"

#include "engine/DebugLog.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/IniFile.h"
#include "engine/TextUtils.h"
#include "engine/ZipFileManager.h"

#include <cstdio>
#include <cstring>

// ---- NameRecord and NameSet

NameRecord::NameRecord(const char* text) : mText(StrDuplicate(text)) {}

NameRecord::~NameRecord() { delete[] mText; }

NameSet::NameSet() : mRecords(kGrowBy), mIndex(mRecords, &KeyOf, kGrowBy) { mRecords.SetOwnsElements(1); }

const char* NameSet::KeyOf(const void* item) { return static_cast<const NameRecord*>(item)->mText; }

bool NameSet::Contains(const char* name) const { return mIndex.FindByName(name) != nullptr; }

// A name already present, in any case, is ignored. So is a new name when the set is full, and
// Contains then keeps answering false for it.
void NameSet::Add(const char* name)
{
    if (Contains(name) || mRecords.GetCount() >= IndexTree::kMaxItems)
        return;
    int slot = mRecords.Add(new NameRecord(name));
    mIndex.InsertByName(slot);
}

// ---- FileManagerList

FileManagerList::FileManagerList() : mSources(kGrowBy) { mSources.SetOwnsElements(1); }

FileManagerList::~FileManagerList() = default;

// The list takes ownership and deletes the source with itself.
void FileManagerList::Add(FileManager* source) { mSources.Add(source); }

MemoryStream* FileManagerList::Open(const char* name)
{
    for (int i = 0; i < mSources.GetCount(); ++i) {
        // A source that holds the name but cannot open it also answers null, and the search goes
        // on to the next one.
        if (MemoryStream* stream = mSources.Get(i)->Open(name))
            return stream;
    }
    return nullptr;
}

Stream* FileManagerList::OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool seek)
{
    for (int i = 0; i < mSources.GetCount(); ++i) {
        if (Stream* stream = mSources.Get(i)->OpenRaw(name, offset, size, seek))
            return stream;
    }
    return nullptr;
}

bool FileManagerList::Exists(const char* name, char* path, int pathSize)
{
    for (int i = 0; i < mSources.GetCount(); ++i) {
        if (mSources.Get(i)->Exists(name, path, pathSize))
            return true;
    }
    // Clears the path here as well, since a list without sources has asked nobody.
    if (path && pathSize > 0)
        path[0] = '\0';
    return false;
}

MemoryStream* FileManagerList::OpenHeld(const char* name, bool* held)
{
    MemoryStream* stream = Open(name);
    *held = stream || Exists(name, nullptr, 0);
    // held separates a missing file from one that is present but did not open: an empty file in a
    // directory source gives null with held true.
    return stream;
}

bool FileManagerList::AddPaths(const char* iniFileName)
{
    // The window title names the ini section, so it must be set before this call.
    return AddPathsFrom(iniFileName, EngineGlobals::mWindowTitle);
}

bool FileManagerList::AddPathsFrom(const char* iniFileName, const char* section)
{
    NameSet seen;
    NameSet duplicates;
    char paths[kPathsBufferSize];
    IniFile(iniFileName).ReadString(section, "Paths", "", paths, kPathsBufferSize);
    // Lower case lets AddPiece recognise ".RES" or ".Zip" with a single spelling.
    StrLower(paths);

    int kept = 0;
    char* cursor = paths;
    for (char* piece = NextPiece(&cursor, ';'); piece && kept < kMaxPathPieces; piece = NextPiece(&cursor, ';')) {
        piece = SkipSpaces(piece);
        TrimTrailingSpaces(piece);
        if (!*piece)
            continue;
        // Blank pieces, as in "a;;b", do not count towards kMaxPathPieces.
        ++kept;
        AddPiece(iniFileName, piece, seen, duplicates);
    }
    // Also true when the list held sources before this call.
    return mSources.GetCount() > 0;
}

void FileManagerList::AddPiece(const char* iniFileName, const char* piece, NameSet& seen, NameSet& duplicates)
{
    // The extension may stand anywhere in the piece, not just at its end.
    if (std::strstr(piece, ".res") || std::strstr(piece, ".zip")) {
        ZipFileManager* archive = new ZipFileManager;
        if (archive->OpenArchive(piece, seen, duplicates)) {
            mSources.Add(archive);
        } else {
            DebugLog("%s: Cannot open resource file %s", iniFileName, piece);
            // The debug log is silent; without this the player sees only a missing table later.
            std::fprintf(stderr, "%s: Cannot open resource file %s: %s\n", iniFileName, piece,
                         ZipFileManager::DescribeError(archive->GetError()));
            // Deleted only after its error was read; a failed archive never joins the list.
            delete archive;
        }
        return;
    }
    DirFileManager* directory = new DirFileManager;
    directory->Scan(piece, seen, duplicates);
    // Added whatever the scan found, so even a directory that could not be entered counts as a
    // source.
    mSources.Add(directory);
}
