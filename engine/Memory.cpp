#include "engine/Memory.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "platform/Process.h"

// The replacements of the global operator new and delete live in this file together with
// EngineAlloc, which PtrArray uses, and GetAllocatedBytes; a program that links any of them (or
// asks for operator new before the C++ library is searched) gets every form at once, so no block
// is ever released by an allocator other than the one that made it.

namespace {

// Room in front of the caller's bytes: the 4-byte size header sits at its end, and the caller's
// address keeps the alignment that new promises (the heap's own, 16 bytes).
constexpr std::size_t kHeaderSpace = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(kHeaderSpace >= sizeof(uint32_t));

// Relaxed atomic: the sound threads allocate too, and the total needs no ordering.
std::atomic<uint32_t> gAllocatedBytes{0};

[[noreturn]] void HeapExhausted()
{
    // While a fatal error is in progress (or the engine is shutting down) the application cannot
    // report anything any more.
    GEngine* application = EngineGlobals::mApplication;
    if (application && !application->mInError)
        application->OnOutOfMemory();
    EndProcess(1);
}

uint32_t* HeaderOf(void* block) { return static_cast<uint32_t*>(block) - 1; }

// offset is a power of two of at least kHeaderSpace: the block's start in front of the caller's
// bytes and the alignment of both.
void* Allocate(std::size_t size, std::size_t offset)
{
    if (size > std::numeric_limits<uint32_t>::max() - offset)
        HeapExhausted();
    void* raw = offset == kHeaderSpace ? std::malloc(size + offset)
                                       : std::aligned_alloc(offset, (size + offset + offset - 1) & ~(offset - 1));
    if (!raw)
        HeapExhausted();
    void* block = static_cast<char*>(raw) + offset;
    *HeaderOf(block) = static_cast<uint32_t>(size);
    gAllocatedBytes.fetch_add(static_cast<uint32_t>(size), std::memory_order_relaxed);
    return block;
}

void Release(void* block, std::size_t offset)
{
    if (!block)
        return;
    gAllocatedBytes.fetch_sub(*HeaderOf(block), std::memory_order_relaxed);
    std::free(static_cast<char*>(block) - offset);
}

std::size_t AlignedOffset(std::align_val_t alignment)
{
    std::size_t align = static_cast<std::size_t>(alignment);
    return align > kHeaderSpace ? align : kHeaderSpace;
}

}  // namespace

uint32_t GetAllocatedBytes() { return gAllocatedBytes.load(std::memory_order_relaxed); }

void* EngineAlloc(std::size_t size) { return Allocate(size, kHeaderSpace); }

void EngineFree(void* block) { Release(block, kHeaderSpace); }

void* operator new(std::size_t size) { return Allocate(size, kHeaderSpace); }
void* operator new[](std::size_t size) { return Allocate(size, kHeaderSpace); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kHeaderSpace); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kHeaderSpace); }

void* operator new(std::size_t size, std::align_val_t alignment) { return Allocate(size, AlignedOffset(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return Allocate(size, AlignedOffset(alignment)); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, AlignedOffset(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, AlignedOffset(alignment));
}

void operator delete(void* block) noexcept { Release(block, kHeaderSpace); }
void operator delete[](void* block) noexcept { Release(block, kHeaderSpace); }
void operator delete(void* block, std::size_t) noexcept { Release(block, kHeaderSpace); }
void operator delete[](void* block, std::size_t) noexcept { Release(block, kHeaderSpace); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block, kHeaderSpace); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block, kHeaderSpace); }

void operator delete(void* block, std::align_val_t alignment) noexcept { Release(block, AlignedOffset(alignment)); }
void operator delete[](void* block, std::align_val_t alignment) noexcept { Release(block, AlignedOffset(alignment)); }
void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept
{
    Release(block, AlignedOffset(alignment));
}
void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept
{
    Release(block, AlignedOffset(alignment));
}
void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    Release(block, AlignedOffset(alignment));
}
void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    Release(block, AlignedOffset(alignment));
}
