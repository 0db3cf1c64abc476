/*
 * Checks the byte counter, alignment and failure handling behind the engine's allocation functions
 * and the global new and delete. Both routes feed one counter, read through GetAllocatedBytes,
 * which rises by the size asked for and falls again on release. When a block cannot be supplied,
 * the allocator first tells the application object, if there is one and it is not already in
 * error, and then ends the process.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/EngineGlobals.h"
#include "engine/Memory.h"
#include "support/EndProcessCapture.h"
#include "support/EngineStub.h"

namespace {

// Keeps the compiler from leaving out an allocation whose block is never used.
void* volatile gSink;

template <class T>
T* Keep(T* block)
{
    gSink = block;
    return block;
}

TEST(Memory, EveryFormAddsWhatItAsksForAndReleasingTakesItBack)
{
    struct alignas(64) Wide {
        char bytes[100];
    };
    // The rest of the process holds blocks too, so the counter is compared with its value at the
    // start and not with zero.
    uint32_t start = GetAllocatedBytes();

    char* bytes = Keep(new char[37]);
    EXPECT_EQ(GetAllocatedBytes() - start, 37u);
    int* number = Keep(new (std::nothrow) int(5));
    EXPECT_EQ(GetAllocatedBytes() - start, 37u + sizeof(int));
    Wide* wide = Keep(new Wide);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);
    EXPECT_EQ(GetAllocatedBytes() - start, 37u + sizeof(int) + sizeof(Wide));
    Wide* wides = Keep(new Wide[3]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wides) % 64, 0u);

    delete[] wides;
    delete wide;
    delete number;
    delete[] bytes;
    EXPECT_EQ(GetAllocatedBytes(), start);
}

TEST(Memory, BlocksKeepTheDefaultAlignmentOfNew)
{
    // Holding all eight blocks at once, with sizes 1, 4, 7 up to 22, makes each one a separate
    // address to check.
    std::unique_ptr<char[]> blocks[8];
    for (int i = 0; i < 8; ++i) {
        blocks[i].reset(new char[static_cast<std::size_t>(i * 3 + 1)]);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i].get()) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
    }
}

TEST(Memory, ZeroBytesGiveDistinctBlocksAndNullIsIgnored)
{
    uint32_t start = GetAllocatedBytes();
    void* a = EngineAlloc(0);
    void* b = Keep(::operator new(0));
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    // A zero-size block has its own address but adds nothing to the count.
    EXPECT_EQ(GetAllocatedBytes(), start);
    EngineFree(a);
    ::operator delete(b);
    EngineFree(nullptr);
    ::operator delete(nullptr);
    EXPECT_EQ(GetAllocatedBytes(), start);
}

class OutOfMemoryEngine : public EngineStub {
public:
    void OnOutOfMemory() override { mCalls.push_back("OnOutOfMemory"); }
};

// A block larger than the 32-bit size header can describe cannot be supplied.
constexpr std::size_t kImpossibleSize = std::size_t{1} << 40;

// The end of the process arrives here as a ProcessEnded exception carrying the exit code. -1 means
// that the allocation returned after all.
int EndCodeOfImpossibleAllocation()
{
    try {
        EngineAlloc(kImpossibleSize);
    } catch (const ProcessEnded& ended) {
        return ended.exitCode;
    }
    return -1;
}

TEST(Memory, AnExhaustedHeapAsksTheApplicationAndEndsWithCode1)
{
    EndProcessCapture end;
    OutOfMemoryEngine application;
    EngineGlobals::mApplication = &application;
    EXPECT_EQ(EndCodeOfImpossibleAllocation(), 1);
    // Exactly one call is expected, so a repeated request to the application would fail too.
    EXPECT_EQ(application.mCalls, std::vector<std::string>{"OnOutOfMemory"});

    // During a fatal error (or shutdown) the application is not asked again.
    application.mCalls.clear();
    application.mInError = 1;
    EXPECT_EQ(EndCodeOfImpossibleAllocation(), 1);
    EXPECT_TRUE(application.mCalls.empty());

    // Covers the case with no application at all, and also clears the global before the local
    // object it points to is destroyed.
    EngineGlobals::mApplication = nullptr;
    EXPECT_EQ(EndCodeOfImpossibleAllocation(), 1);
}

}  // namespace
