/*
 * Gives callers read-only views of parts of a file. Open turns a path into a descriptor and a
 * size, and Map checks a range against that size before asking the system. Views are released
 * separately through Unmap.
 */
#include "platform/MappedFile.h"

#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

PlatformMappedFile* PlatformMappedFile::Open(const char* path)
{
    bool exists = false;
    std::string resolved = PlatformResolvePath(path, &exists);
    if (!exists)
        return nullptr;
    int descriptor = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    // The size read here remains the limit for Map, even if the file's length changes later.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return new PlatformMappedFile(descriptor, static_cast<uint64_t>(info.st_size));
}

// Closing the descriptor does not end existing views; they still need Unmap.
PlatformMappedFile::~PlatformMappedFile() { ::close(mDescriptor); }

// Comparing size with mSize - offset avoids the overflow that offset + size could have.
uint8_t* PlatformMappedFile::Map(uint64_t offset, uint64_t size) const
{
    // A view past the end of the file would fault on access instead of failing here.
    if (size == 0 || offset > mSize || size > mSize - offset)
        return nullptr;
    // With 4096-byte pages, offset 8192 passes and 5000 does not.
    if (offset % PlatformAllocationGranularity() != 0)
        return nullptr;
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, mDescriptor, static_cast<off_t>(offset));
    return view == MAP_FAILED ? nullptr : static_cast<uint8_t*>(view);
}

void PlatformMappedFile::Unmap(uint8_t* view, uint64_t size)
{
    if (view)
        ::munmap(view, size);
}

uint32_t PlatformAllocationGranularity()
{
    long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<uint32_t>(page) : 4096u;
}
