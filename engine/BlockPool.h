#pragma once

#include <cstddef>
#include <new>

// Freed blocks kept for the next allocations, for objects that come and go by the dozen each
// frame. Blocks of up to kSizeClasses * kStep bytes fall into size classes of kStep bytes, each
// keeping at most kCount freed blocks; a block of a class is as large as the class's largest
// size. Larger blocks, and those past the count, go straight to and from the heap. One thread only.
template <std::size_t kStep, int kSizeClasses, int kCount>
class BlockPool {
public:
    BlockPool() = default;
    ~BlockPool()
    {
        for (int sizeClass = 0; sizeClass < kSizeClasses; ++sizeClass) {
            for (int i = 0; i < mCounts[sizeClass]; ++i)
                ::operator delete(mBlocks[sizeClass][i]);
            mCounts[sizeClass] = 0;
        }
    }
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Allocate(std::size_t size)
    {
        const std::size_t sizeClass = ClassOf(size);
        if (sizeClass >= kSizeClasses)
            return ::operator new(size);
        if (mCounts[sizeClass] > 0)
            return mBlocks[sizeClass][--mCounts[sizeClass]];
        return ::operator new((sizeClass + 1) * kStep);
    }
    // Takes a block Allocate gave out for this size.
    void Free(void* block, std::size_t size)
    {
        if (!block)
            return;
        const std::size_t sizeClass = ClassOf(size);
        if (sizeClass < kSizeClasses && mCounts[sizeClass] < kCount) {
            mBlocks[sizeClass][mCounts[sizeClass]++] = block;
            return;
        }
        ::operator delete(block);
    }
    int GetKept(std::size_t size) const
    {
        const std::size_t sizeClass = ClassOf(size);
        return sizeClass < kSizeClasses ? mCounts[sizeClass] : 0;
    }

private:
    static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }

    void* mBlocks[kSizeClasses][kCount] = {};
    int mCounts[kSizeClasses] = {};
};
