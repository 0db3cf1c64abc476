#pragma once

#include <cstdint>

// A growable array of object pointers. The base never deletes elements; a typed array decides how
// one element is disposed of and, when its owner has set the ownership flag, deletes every
// element once when it is destroyed. Elements may be null (freed slots that are reused later).
// Indices given to RemoveAt and SetAt must be non-negative, and a RemoveAt index below GetCount().
class PtrArray {
public:
    // A step below 1 counts as 1.
    explicit PtrArray(int growBy);
    // Frees the storage only; the typed destructors delete owned elements first.
    virtual ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    // Disposes of one element; null may be passed and is then skipped.
    virtual void DeleteElement(void* element) = 0;

    // Disposes of the elements in index order, then empties the array; with freeStorage non-zero
    // the storage goes too.
    void DeleteAll(int freeStorage);
    // Empties the array without touching the elements; with freeStorage non-zero frees the storage.
    void Clear(int freeStorage);
    // Appends; returns the index of the new element.
    int Add(void* element);
    // Appends n pointers; always reallocates to exactly n more slots when n > 0.
    void AppendMany(void* const* elements, int n);
    // Removes the first occurrence, moving the later elements down; an absent pointer changes nothing.
    void Remove(void* element);
    void RemoveAt(int index);
    // Shrinking drops elements without deleting them; growing adds null slots.
    void SetSize(int n);
    // Index of the first occurrence, or -1.
    int Find(const void* element) const;
    // Stores at index, growing the storage when needed; slots skipped over hold null.
    void SetAt(int index, void* element);

    void* GetAt(int index) const { return mData[index]; }
    void* const* GetData() const { return mData; }
    int GetCount() const { return mCount; }
    int GetCapacity() const { return mCapacity; }
    int GetGrowBy() const { return mGrowBy; }
    int OwnsElements() const { return mOwnsElements; }
    void SetOwnsElements(int owns) { mOwnsElements = owns; }

protected:
    void DeleteOwnedElements();

private:
    void Reallocate(int capacity);

    void** mData = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    int32_t mGrowBy = 1;
    int32_t mOwnsElements = 0;
};

// An array of T whose elements are deleted through T's virtual destructor (null is skipped).
// A new typed array is one line: using WindowArray = PtrArrayOf<UIWindow>;
template <class T>
class PtrArrayOf : public PtrArray {
public:
    explicit PtrArrayOf(int growBy) : PtrArray(growBy) {}
    ~PtrArrayOf() override { DeleteOwnedElements(); }

    void DeleteElement(void* element) override { delete static_cast<T*>(element); }

    T* Get(int index) const { return static_cast<T*>(GetAt(index)); }
};

// An array of records without destructors: disposing of one frees its memory only.
template <class T>
class RecordArrayOf : public PtrArray {
public:
    explicit RecordArrayOf(int growBy) : PtrArray(growBy) {}
    ~RecordArrayOf() override { DeleteOwnedElements(); }

    void DeleteElement(void* element) override { ::operator delete(element); }

    T* Get(int index) const { return static_cast<T*>(GetAt(index)); }
};
