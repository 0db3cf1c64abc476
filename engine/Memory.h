#pragma once

#include <cstddef>
#include <cstdint>

// Every allocation of the program (the global operator new and delete in all their forms) goes
// through the engine allocator: each block carries a 4-byte header with the size asked for, just
// in front of the caller's bytes, and adds that size to a running total. A block the heap cannot
// supply calls the application's out-of-memory operation when an application exists, and then
// ends the process with exit code 1; operator new never returns null, not even its nothrow form.

// Bytes asked for by callers and not yet released; headers are not counted. Starts at 0 and
// wraps like the 32-bit counter it is.
uint32_t GetAllocatedBytes();

// The allocator behind operator new: never returns null; size 0 gives a distinct block.
void* EngineAlloc(std::size_t size);
// Releases a block of EngineAlloc; null is ignored.
void EngineFree(void* block);
