#pragma once

#include <cstdint>

// A file opened read-only for memory mapping.
class PlatformMappedFile {
public:
    // Opens the file (found without regard to case) for reading with the sequential-scan hint.
    // Returns null when it cannot be opened. The caller deletes it, which closes the file.
    static PlatformMappedFile* Open(const char* path);
    ~PlatformMappedFile();
    PlatformMappedFile(const PlatformMappedFile&) = delete;
    PlatformMappedFile& operator=(const PlatformMappedFile&) = delete;

    uint64_t GetSize() const { return mSize; }

    // Maps a read-only view of `size` bytes at `offset`, a multiple of
    // PlatformAllocationGranularity(). Null when size is 0, the range does not lie inside the
    // file, or the system refuses.
    uint8_t* Map(uint64_t offset, uint64_t size) const;

    // Unmaps a view that Map returned with the same size.
    static void Unmap(uint8_t* view, uint64_t size);

private:
    PlatformMappedFile(int descriptor, uint64_t size) : mDescriptor(descriptor), mSize(size) {}

    int mDescriptor;
    uint64_t mSize;
};

// The granularity of view offsets (the page size).
uint32_t PlatformAllocationGranularity();
