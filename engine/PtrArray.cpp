/*
 * Keeps a contiguous block of untyped pointers and moves it to a larger one as it grows. After
 * Clear or a shrinking SetSize, slots past the count may hold stale pointers, so SetSize and SetAt
 * null the ones they expose. Elements are disposed of only by DeleteAll, through the virtual
 * DeleteElement.
 */
#include "engine/PtrArray.h"

#include <cstring>

#include "engine/Memory.h"

PtrArray::PtrArray(int growBy) : mGrowBy(growBy > 1 ? growBy : 1) {}

PtrArray::~PtrArray() { Clear(1); }

// Typed destructors must call this themselves: once ~PtrArray runs, their DeleteElement override
// is gone.
void PtrArray::DeleteOwnedElements()
{
    if (mOwnsElements)
        DeleteAll(1);
}

// capacity must be at least mCount, or the size of the zeroed tail would wrap.
void PtrArray::Reallocate(int capacity)
{
    void** data = static_cast<void**>(EngineAlloc(sizeof(void*) * static_cast<std::size_t>(capacity)));
    if (mCount > 0)
        std::memcpy(data, mData, sizeof(void*) * static_cast<std::size_t>(mCount));
    std::memset(data + mCount, 0, sizeof(void*) * static_cast<std::size_t>(capacity - mCount));
    EngineFree(mData);
    mData = data;
    mCapacity = capacity;
}

void PtrArray::DeleteAll(int freeStorage)
{
    if (mData) {
        for (int i = 0; i < mCount; ++i)
            DeleteElement(mData[i]);
    }
    Clear(freeStorage);
}

void PtrArray::Clear(int freeStorage)
{
    mCount = 0;
    if (freeStorage) {
        EngineFree(mData);
        mData = nullptr;
        mCapacity = 0;
    }
}

int PtrArray::Add(void* element)
{
    if (mCount >= mCapacity) {
        // The step grows with the count: starting from 20, capacity goes 0, 20, 60, 160. A large
        // step is held to 4 * mCount + 4, so 1000 on an empty array gives 4 slots.
        mGrowBy += mCount;
        if (mGrowBy > 128 && mGrowBy > 4 * mCount + 4)
            mGrowBy = 4 * mCount + 4;
        Reallocate(mCapacity + mGrowBy);
    }
    mData[mCount] = element;
    return mCount++;
}

void PtrArray::AppendMany(void* const* elements, int n)
{
    if (n <= 0)
        return;
    // elements must not point into this array, whose old block is freed here before the copy.
    Reallocate(mCapacity + n);
    std::memcpy(mData + mCount, elements, sizeof(void*) * static_cast<std::size_t>(n));
    mCount += n;
}

void PtrArray::Remove(void* element)
{
    int index = Find(element);
    if (index >= 0)
        RemoveAt(index);
}

void PtrArray::RemoveAt(int index)
{
    std::memmove(mData + index, mData + index + 1, sizeof(void*) * static_cast<std::size_t>(mCount - index - 1));
    --mCount;
    mData[mCount] = nullptr;
}

void PtrArray::SetSize(int n)
{
    if (n > mCapacity) {
        Reallocate(n);
    } else if (n > mCount) {
        std::memset(mData + mCount, 0, sizeof(void*) * static_cast<std::size_t>(n - mCount));
    }
    mCount = n;
}

int PtrArray::Find(const void* element) const
{
    for (int i = 0; i < mCount; ++i) {
        if (mData[i] == element)
            return i;
    }
    return -1;
}

void PtrArray::SetAt(int index, void* element)
{
    if (index >= mCapacity)
        Reallocate(mGrowBy + index);
    // Slots past the count may still hold elements dropped by Clear or SetSize.
    if (index > mCount)
        std::memset(mData + mCount, 0, sizeof(void*) * static_cast<std::size_t>(index - mCount));
    mData[index] = element;
    if (index >= mCount)
        mCount = index + 1;
}
