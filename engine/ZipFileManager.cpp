/*
 * Serves the files of one ZIP archive as streams, looked up by bare name. OpenArchive loads the
 * central directory into memory and turns each record into an indexed entry, a duplicate or a
 * remembered empty file. Open and OpenRaw then find the entry and either inflate it or read it as
 * it is stored. The indexing and reading methods share the one stream mArchive and its position,
 * so each seeks before it reads. Lookups need an open archive and otherwise answer as for a miss.
 */
#include "engine/ZipFileManager.h"

#include "engine/ByteOrder.h"
#include "engine/TextUtils.h"

#include <zlib.h>

#include <cstring>
#include <memory>

// mIndex is given mEntries to work on, so mEntries has to stay declared before it: members are
// built in order of declaration and destroyed in reverse.
ZipFileManager::ZipFileManager() : mEntries(kGrowBy), mIndex(mEntries, &KeyOf, kGrowBy)
{
    // ReadCentralRecord creates the entries with new and nothing here deletes them, so the array
    // has to own them.
    mEntries.SetOwnsElements(1);
}

ZipFileManager::~ZipFileManager() { delete[] mPath; }

const char* ZipFileManager::KeyOf(const void* item) { return static_cast<const ZipEntry*>(item)->mName; }

bool ZipFileManager::LiesInside(uint32_t offset, uint32_t size) const
{
    // The size is compared with the bytes left behind the offset, because offset + size could wrap
    // in 32 bits. With an archive of 1000 bytes, offset 900 and size 200 are refused since only
    // 100 bytes are left.
    return offset != kNoData && offset <= mArchiveSize && size <= mArchiveSize - offset;
}

const char* ZipFileManager::DescribeError(ZipOpenError error)
{
    switch (error) {
    case ZipOpenError::kNone: return "";
    case ZipOpenError::kCannotOpen: return "the file cannot be opened";
    case ZipOpenError::kNoEndRecord:
        return "no end record in its last 22 bytes (truncated, not an archive, or it has a comment)";
    case ZipOpenError::kDirectoryOutside: return "its central directory lies outside the file";
    case ZipOpenError::kBadCentralRecord: return "a central directory record is damaged or missing";
    case ZipOpenError::kNameTooLong: return "an entry name has 260 characters or more";
    }
    return "";
}

bool ZipFileManager::Fail(ZipOpenError error)
{
    mError = error;
    return false;
}

// A bad record ends the indexing at once. Entries indexed before it, and their names in `seen`,
// stay as they are.
bool ZipFileManager::OpenArchive(const char* path, NameSet& seen, NameSet& duplicates)
{
    mError = ZipOpenError::kNone;
    if (!mArchive.Open(path, kStreamMode_Read))
        return Fail(ZipOpenError::kCannotOpen);
    // OpenRaw opens the archive a second time by this path, so a copy is kept.
    delete[] mPath;
    mPath = StrDuplicate(path);

    mArchiveSize = mArchive.Size();
    uint8_t end[kEndRecordSize];
    // The size test comes first, since the subtraction would wrap for a file under 22 bytes. An
    // archive comment would move the record forward, and the signature would then not be found
    // here.
    if (mArchiveSize < kEndRecordSize || !mArchive.Seek(mArchiveSize - kEndRecordSize) ||
        mArchive.Read(end, kEndRecordSize) != kEndRecordSize || GetU32(end) != kEndSignature)
        return Fail(ZipOpenError::kNoEndRecord);
    uint16_t records = GetU16(end + 8);
    uint32_t directoryOffset = GetU32(end + 16);
    // The central directory lies before the end record; it is read together with it.
    if (directoryOffset > mArchiveSize - kEndRecordSize || !mArchive.Seek(directoryOffset))
        return Fail(ZipOpenError::kDirectoryOutside);
    MemoryStream directory;
    // The check above leaves at least the 22 bytes of the end record to load, so the length is
    // never 0.
    if (!directory.Load(&mArchive, mArchiveSize - directoryOffset))
        return Fail(ZipOpenError::kDirectoryOutside);
    for (uint32_t i = 0; i < records; ++i) {
        // Each successful call must leave the directory at the start of the next record. That is
        // why records that are not indexed still consume their name, extra field and comment.
        ZipOpenError error = ReadCentralRecord(directory, seen, duplicates);
        if (error != ZipOpenError::kNone)
            return Fail(error);
    }
    return true;
}

namespace {

// Skips bytes of the central directory; a skip past its end stops at the end.
void SkipBytes(MemoryStream& directory, uint32_t n)
{
    // Stopping at the end does not hide a truncated directory: if another record is expected, its
    // header read comes up short and fails.
    uint32_t rest = directory.Size() - directory.Tell();
    directory.Seek(directory.Tell() + (n < rest ? n : rest));
}

// The file name and extension behind the last folder separator of an entry name.
const char* BareName(const char* name)
{
    // The result points into the argument and lives as long as it does. "data/maps/a.txt" gives
    // "a.txt", "data/maps/" gives an empty string, and a name without a separator comes back
    // whole.
    const char* bare = name;
    for (const char* p = name; *p; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':')
            bare = p + 1;
    }
    return bare;
}

}

ZipOpenError ZipFileManager::ReadCentralRecord(MemoryStream& directory, NameSet& seen, NameSet& duplicates)
{
    uint8_t header[kCentralHeaderSize];
    if (directory.Read(header, kCentralHeaderSize) != kCentralHeaderSize || GetU32(header) != kCentralSignature)
        return ZipOpenError::kBadCentralRecord;
    uint16_t method = GetU16(header + 10);
    uint32_t compressedSize = GetU32(header + 20);
    uint32_t uncompressedSize = GetU32(header + 24);
    uint32_t nameLength = GetU16(header + 28);
    // The extra field and the comment can each take 65535 bytes, so their sum needs more than 16
    // bits.
    uint32_t skipLength = static_cast<uint32_t>(GetU16(header + 30)) + GetU16(header + 32);
    uint32_t localOffset = GetU32(header + 42);

    // Folders and empty files are not indexed.
    if (compressedSize == 0 && uncompressedSize == 0) {
        NoteEmptyRecord(directory, nameLength);
        SkipBytes(directory, skipLength);
        return ZipOpenError::kNone;
    }
    // The longest accepted name is 259 bytes, which leaves room for the terminator. Empty records
    // have returned above, so a long folder name does not fail the archive.
    if (nameLength >= kNameLimit)
        return ZipOpenError::kNameTooLong;
    // A name cut short by the end of the directory would be read from bytes that are not there.
    char name[kNameLimit];
    if (nameLength == 0 || directory.Read(name, nameLength) != nameLength)
        return ZipOpenError::kBadCentralRecord;
    name[nameLength] = '\0';
    // This has to come before the duplicate test, whose early return would otherwise leave the
    // directory in the middle of a record.
    SkipBytes(directory, skipLength);

    const char* bare = BareName(name);
    if (seen.Contains(bare)) {
        duplicates.Add(bare);
        return ZipOpenError::kNone;
    }
    auto* entry = new ZipEntry;
    entry->mName = StrDuplicate(bare);
    StrLower(entry->mName);
    // LocateData moves mArchive, which does not disturb the loop because the directory is held in
    // memory. A bad local header gives kNoData: the entry is still indexed, but reading it fails.
    entry->mDataOffset = LocateData(localOffset);
    entry->mCompressedSize = compressedSize;
    entry->mUncompressedSize = uncompressedSize;
    entry->mCompressed = method != 0;
    // At most 65535 records (a 16-bit count), so every slot fits the index.
    mIndex.InsertByName(mEntries.Add(entry));
    seen.Add(bare);
    return ZipOpenError::kNone;
}

void ZipFileManager::NoteEmptyRecord(MemoryStream& directory, uint32_t nameLength)
{
    // A name that does not fit is skipped as the record is; a folder's name ends in a separator.
    char name[kNameLimit];
    // On either path the directory ends up behind the name, or at its end, so the caller can go on
    // to skip the extra field and comment.
    if (nameLength == 0 || nameLength >= kNameLimit || directory.Read(name, nameLength) != nameLength) {
        SkipBytes(directory, nameLength);
        return;
    }
    name[nameLength] = '\0';
    const char* bare = BareName(name);
    if (*bare)
        mEmptyFiles.Add(bare);
}

uint32_t ZipFileManager::LocateData(uint32_t localOffset)
{
    // Writers add local extra fields (time stamps, owners) that the central record does not repeat.
    uint8_t header[kLocalHeaderSize];
    if (!LiesInside(localOffset, kLocalHeaderSize) || !mArchive.Seek(localOffset) ||
        mArchive.Read(header, kLocalHeaderSize) != kLocalHeaderSize || GetU32(header) != kLocalSignature)
        return kNoData;
    // The sum is made in 64 bits because an offset near 4 GB would wrap. A local offset of 100, a
    // name of 8 bytes and an extra field of 28 give 100 + 30 + 8 + 28 = 166.
    uint64_t data = static_cast<uint64_t>(localOffset) + kLocalHeaderSize + GetU16(header + 26) + GetU16(header + 28);
    return data <= mArchiveSize ? static_cast<uint32_t>(data) : kNoData;
}

const ZipEntry* ZipFileManager::FindEntry(const char* name) const
{
    return static_cast<const ZipEntry*>(mIndex.FindByName(name));
}

uint32_t ZipFileManager::ReadEntry(const ZipEntry& entry, uint8_t* output)
{
    if (!mArchive.IsOpen() || !LiesInside(entry.mDataOffset, entry.mCompressedSize))
        return 0;
    std::unique_ptr<uint8_t[]> input(new uint8_t[entry.mCompressedSize > 0 ? entry.mCompressedSize : 1]);
    if (!mArchive.Seek(entry.mDataOffset) ||
        mArchive.Read(input.get(), entry.mCompressedSize) != entry.mCompressedSize)
        return 0;

    z_stream inflater;
    // Zeroed allocator fields make zlib use its own default allocation functions.
    std::memset(&inflater, 0, sizeof inflater);
    // Negative window bits select raw deflate, without the zlib header and checksum that ZIP
    // entries do not carry.
    if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
        return 0;
    inflater.next_in = input.get();
    inflater.avail_in = entry.mCompressedSize;
    inflater.next_out = output;
    inflater.avail_out = entry.mUncompressedSize;
    // One call is enough, as the whole input and the whole output buffer are supplied. Z_OK is
    // accepted too, since the output can fill up before the end marker is read; the byte count
    // decides.
    int result = inflate(&inflater, Z_SYNC_FLUSH);
    uLong produced = inflater.total_out;
    inflateEnd(&inflater);
    if ((result != Z_OK && result != Z_STREAM_END) || produced != entry.mUncompressedSize)
        return 0;
    return entry.mUncompressedSize;
}

MemoryStream* ZipFileManager::Inflate(const ZipEntry& entry)
{
    // A claim deflate cannot produce from that input is refused before anything is allocated.
    if (static_cast<uint64_t>(entry.mUncompressedSize) >
        static_cast<uint64_t>(entry.mCompressedSize) * kMaxDeflateRatio + kMaxDeflateRatio)
        return nullptr;
    if (!LiesInside(entry.mDataOffset, entry.mCompressedSize))
        return nullptr;
    uint8_t* output = new uint8_t[entry.mUncompressedSize > 0 ? entry.mUncompressedSize : 1];
    if (ReadEntry(entry, output) != entry.mUncompressedSize) {
        delete[] output;
        return nullptr;
    }
    auto* stream = new MemoryStream;
    // The buffer is not deleted on this path, so the stream has to take ownership of it.
    stream->SetBuffer(output, entry.mUncompressedSize, true, kStreamMode_Read);
    return stream;
}

MemoryStream* ZipFileManager::ReadStored(const ZipEntry& entry)
{
    // Load reads from the current position, so the seek has to succeed first.
    if (!LiesInside(entry.mDataOffset, entry.mUncompressedSize) || !mArchive.Seek(entry.mDataOffset))
        return nullptr;
    auto* stream = new MemoryStream;
    if (!stream->Load(&mArchive, entry.mUncompressedSize)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

MemoryStream* ZipFileManager::Open(const char* name)
{
    const ZipEntry* entry = mArchive.IsOpen() ? FindEntry(name) : nullptr;
    if (!entry)
        return nullptr;
    return entry->mCompressed ? Inflate(*entry) : ReadStored(*entry);
}

Stream* ZipFileManager::OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool seek)
{
    const ZipEntry* entry = mArchive.IsOpen() ? FindEntry(name) : nullptr;
    if (!entry)
        return nullptr;
    if (entry->mCompressed) {
        MemoryStream* stream = Inflate(*entry);
        if (stream) {
            *offset = 0;
            *size = entry->mUncompressedSize;
        }
        return stream;
    }
    if (!LiesInside(entry->mDataOffset, entry->mUncompressedSize))
        return nullptr;
    // A stream of its own lets the caller read and seek without moving mArchive. `offset` and
    // `size` are written only on success.
    auto* stream = new StdioStream;
    if (!stream->Open(mPath, kStreamMode_Read)) {
        delete stream;
        return nullptr;
    }
    if (seek)
        stream->Seek(entry->mDataOffset);
    *offset = entry->mDataOffset;
    *size = entry->mUncompressedSize;
    return stream;
}

bool ZipFileManager::Exists(const char* name, char* path, int pathSize)
{
    bool found = mArchive.IsOpen() && (FindEntry(name) || mEmptyFiles.Contains(name));
    // A miss leaves an empty string in `path`; a caller that wants only the answer may pass null.
    if (path && pathSize > 0)
        StrCopyN(path, found ? name : "", pathSize);
    return found;
}
