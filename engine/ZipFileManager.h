#pragma once

#include <cstdint>

#include "engine/FileManager.h"
#include "engine/Stream.h"

// One file of an archive.
struct ZipEntry {
    ZipEntry() = default;
    ~ZipEntry() { delete[] mName; }
    ZipEntry(const ZipEntry&) = delete;
    ZipEntry& operator=(const ZipEntry&) = delete;

    char* mName = nullptr;       // bare file name and extension, lower-cased
    uint32_t mDataOffset = 0;    // absolute position of the entry's data in the archive
    uint32_t mCompressedSize = 0;
    uint32_t mUncompressedSize = 0;
    uint8_t mCompressed = 0;     // set when the method is not 0 (stored): raw deflate
};

// Why an archive was not opened.
enum class ZipOpenError {
    kNone,
    kCannotOpen,
    kNoEndRecord,
    kDirectoryOutside,
    kBadCentralRecord,
    kNameTooLong,
};

// A ZIP archive as a data-file source. Only the end record (the last 22 bytes: no archive
// comment), the central directory and each indexed entry's local header are read; an entry's data
// follows its local header's own name and extra field, which writers may make differ from the
// central record's. Every size and offset from the file is checked against the archive before it
// is used.
class ZipFileManager : public FileManager {
public:
    static constexpr uint32_t kEndRecordSize = 22;
    static constexpr uint32_t kEndSignature = 0x06054b50;
    static constexpr uint32_t kCentralHeaderSize = 46;
    static constexpr uint32_t kCentralSignature = 0x02014b50;
    static constexpr uint32_t kLocalHeaderSize = 30;
    static constexpr uint32_t kLocalSignature = 0x04034b50;
    // The data offset of an entry whose local header is not inside the archive: never readable.
    static constexpr uint32_t kNoData = 0xFFFFFFFFu;
    // Entry names must be shorter than this; a longer one fails the whole archive.
    static constexpr uint32_t kNameLimit = 260;
    // Deflate produces at most this many bytes per input byte; larger claims are corrupt.
    static constexpr uint64_t kMaxDeflateRatio = 1032;
    static constexpr int kGrowBy = 20;

    ZipFileManager();
    ~ZipFileManager() override;

    // Opens the archive and indexes its entries by bare name. A name already in `seen` goes to
    // `duplicates` and is not indexed; an indexed name is added to `seen`. Returns false when the
    // file cannot be opened, has no end record at its end, or a central record is bad; GetError
    // then says why.
    bool OpenArchive(const char* path, NameSet& seen, NameSet& duplicates);
    ZipOpenError GetError() const { return mError; }
    // The reason as text for the player ("" for kNone).
    static const char* DescribeError(ZipOpenError error);

    // A memory stream over the whole entry (inflated when deflated), owned by the caller; null on
    // a miss, when the entry's local header or bytes do not lie inside the archive, or when it does not inflate to
    // exactly its size.
    MemoryStream* Open(const char* name) override;
    // Stored: a new file stream on the archive (positioned at the data when `seek` is set),
    // *offset the data offset. Deflated: the inflated memory stream, *offset 0. *size the size.
    Stream* OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool seek) override;
    // Copies the name as the caller gave it. An empty file (not indexed, Open answers null) is
    // held all the same, as a directory source holds one.
    bool Exists(const char* name, char* path, int pathSize) override;

    // Inflates a deflated entry into `output` (room for its uncompressed size). Returns the
    // uncompressed size on success, else 0.
    uint32_t ReadEntry(const ZipEntry& entry, uint8_t* output);

    // The entry of the bare name (without regard to case), or null.
    const ZipEntry* FindEntry(const char* name) const;
    int GetEntryCount() const { return mEntries.GetCount(); }
    // The indexed entry of that position, 0 to GetEntryCount() - 1.
    const ZipEntry* GetEntry(int index) const { return mEntries.Get(index); }

private:
    static const char* KeyOf(const void* item);
    bool Fail(ZipOpenError error);
    ZipOpenError ReadCentralRecord(MemoryStream& directory, NameSet& seen, NameSet& duplicates);
    void NoteEmptyRecord(MemoryStream& directory, uint32_t nameLength);
    uint32_t LocateData(uint32_t localOffset);
    bool LiesInside(uint32_t offset, uint32_t size) const;
    MemoryStream* Inflate(const ZipEntry& entry);
    MemoryStream* ReadStored(const ZipEntry& entry);

    StdioStream mArchive;
    uint32_t mArchiveSize = 0;
    PtrArrayOf<ZipEntry> mEntries;
    IndexTree mIndex;
    NameSet mEmptyFiles; // bare names of the empty files
    char* mPath = nullptr;
    ZipOpenError mError = ZipOpenError::kNone;
};
