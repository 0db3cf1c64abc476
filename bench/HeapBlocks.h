#pragma once

// Every heap block the program takes (every operator new ends in malloc), counted so a benchmark
// can report the blocks a step takes. Include it in one file of a benchmark program.

#include <atomic>
#include <cstddef>

namespace {
std::atomic<long> gAllocations{0};
}

// The heap blocks taken so far.
inline long HeapBlocks() { return gAllocations.load(std::memory_order_relaxed); }

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* malloc(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
