#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/IndexTree.h"
#include "engine/PtrArray.h"

// The slot of a resource in its manager in the low 16 bits, its magic in the high 16. The
// engine's per-kind operations find the resource by the slot alone.
using ResourceHandle = uint32_t;

inline ResourceHandle MakeResourceHandle(uint16_t magic, int slot)
{
    return (static_cast<uint32_t>(magic) << 16) | (static_cast<uint32_t>(slot) & 0xFFFFu);
}
inline int ResourceHandleSlot(ResourceHandle handle) { return static_cast<int>(handle & 0xFFFFu); }
inline uint16_t ResourceHandleMagic(ResourceHandle handle) { return static_cast<uint16_t>(handle >> 16); }

// Traces "%s '%s' not found." with the kind's and the resource's name. The engine's report of a
// missing resource calls it after setting its missing flag.
void LogResourceNotFound(const char* kindName, const char* resourceName);

// Base of every loadable resource: exists as soon as it is named, loads on demand, counts the users
// that lock it and remembers the frame (EngineGlobals::mFrameCounter) in which it was last used.
// A locked resource is never unloaded.
class Resource {
public:
    static constexpr int kNameSize = 32;

    // Takes the next magic (never 0), starts unloaded and unlocked, stamped with the current frame.
    // Names longer than kNameSize - 1 characters are cut.
    explicit Resource(const char* name);
    // Sets the magic to 0. Kinds force their lock count to 0 and unload first.
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Marks the resource loaded and stamps it; kinds read their data and call the base.
    virtual void Load();
    // When unlocked and loaded, marks it unloaded; otherwise nothing. Kinds free their data and
    // then call the base.
    virtual void Unload();
    virtual bool IsLoaded() const;
    // Loads when not loaded, stamps, and returns the new lock count.
    virtual int Lock();
    // Decrements a count of at least 1 and returns the new count; 0 stays 0.
    virtual int Unlock();
    // The kind's name ("sprite", "texture", "sound", ...).
    virtual const char* TypeName() const = 0;
    // Bytes the resource occupies: the main amount is returned, the second (surface bytes of the
    // kinds that own surfaces) goes to *second when given. The base reports 0 and 0.
    virtual uint32_t MemoryUsage(uint32_t* second) const;

    // Stamps the last-use frame with the current frame.
    void Touch();

    const char* GetName() const { return mName; }
    uint16_t GetMagic() const { return mMagic; }
    int GetLockCount() const { return mLockCount; }
    uint32_t GetLastUseFrame() const { return mLastUseFrame; }
    // Main plus second amount.
    uint64_t TotalMemoryUsage() const;

    // The magic the next resource will take.
    static uint16_t PeekNextMagic();

protected:
    char mName[kNameSize];
    uint16_t mMagic;
    uint16_t mLoaded = 0;
    int32_t mLockCount = 0;
    uint32_t mLastUseFrame;
};

// The resources of one kind, found by name without regard to case. Slot i of the array is the
// resource of node i of the index. The manager does not own its resources: the engine deletes
// them (DeleteAll). At most IndexTree::kMaxItems resources; one more is the fatal
// "Too many resources of kind %s".
class ResourceManager {
public:
    static constexpr int kDefaultGrowBy = 20;
    // Resources used within this many frames are never trimmed.
    static constexpr uint32_t kTrimSpareFrames = 100;

    explicit ResourceManager(int growBy = kDefaultGrowBy);
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The common load by name: finds the resource of the name, or constructs one with
    // make(name) and stores it (in the first empty slot, else appended); loads it when `load` is
    // set (also when loaded already). Never fails. Returns its handle.
    template <class Make>
    ResourceHandle LoadByName(const char* name, int load, Make&& make)
    {
        int slot = -1;
        Resource* resource = FindByName(name, &slot);
        if (!resource) {
            resource = make(name);
            slot = Store(resource, slot);
        }
        if (load)
            resource->Load();
        return MakeResourceHandle(resource->GetMagic(), slot);
    }

    // Appends a new resource without searching (blank sprites and textures: two of one name may
    // exist). The manager refers to it from here on. Returns its handle.
    ResourceHandle AddNew(Resource* resource);

    // The resource of the name, or null; *freeSlot as IndexTree::FindByName.
    Resource* FindByName(const char* name, int* freeSlot = nullptr) const;

    // The resource in the handle's slot (the magic is not compared), or null.
    Resource* Get(ResourceHandle handle) const;
    // The resource in a slot, or null (empty slot or out of range).
    Resource* GetAt(int slot) const;
    int GetCount() const { return mResources.GetCount(); }

    // Deletes one resource and frees its slot and name for reuse (instances with names of their
    // own that are never looked up again).
    void Delete(Resource* resource);

    // Unloads every unlocked resource; locked ones stay and are traced.
    void UnloadAll();

    // Deletes every resource (locked or not), frees the arrays and empties the index.
    void DeleteAll();

    // Sums MemoryUsage over the resources; *second (when given) receives the sum of the second
    // amounts.
    uint32_t GetMemoryUsage(uint32_t* second) const;

    // The cache trim: while the total memory use (main plus second) is above the limit, unloads
    // the unlocked, loaded resource with the oldest last-use frame among those not used within
    // the last kTrimSpareFrames frames (the first found among equals); stops when none is left.
    void TrimToLimit(uint32_t limit);

    // Writes "%s '%s', lock count=%d, size=%d\n" (type name, name, lock count, memory use) for
    // every loaded resource in slot order.
    void WriteDump(std::FILE* file) const;

    // The resource dump: opens the file as text for writing and writes the loaded resources of
    // the managers in the order given. Returns false, writing nothing, when the file cannot be
    // opened (the caller shows "Cannot open %s").
    static bool DumpToFile(const char* fileName, const ResourceManager* const* managers, int count);

    const IndexTree& GetIndex() const { return mIndex; }

private:
    static const char* KeyOf(const void* item);
    int Store(Resource* resource, int freeSlot);

    PtrArrayOf<Resource> mResources;
    IndexTree mIndex;
};
