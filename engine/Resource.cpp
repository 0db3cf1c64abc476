/*
 * Implements named, lockable resources and the per-kind manager that finds, stores, trims and
 * dumps them. Lock loads on demand and stamps the current frame; TrimToLimit later uses that stamp
 * and the lock count to choose what to unload. The manager pairs an array with a name index that
 * share slot numbers, so Store fills both and DeleteAll empties both. A handle joins the slot to
 * the magic taken at construction.
 */
#include "engine/Resource.h"

#include "engine/DebugLog.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/TextUtils.h"
#include "platform/FileSystem.h"

namespace {
uint16_t gNextMagic = 1;

// Zero is skipped because it marks a destroyed resource: after 65535 comes 1, so magics repeat
// after 65535 takes.
uint16_t TakeMagic()
{
    uint16_t magic = gNextMagic++;
    if (gNextMagic == 0)
        gNextMagic = 1;
    return magic;
}
}

void LogResourceNotFound(const char* kindName, const char* resourceName)
{
    DebugLog("%s '%s' not found.", kindName, resourceName);
}

// ---- Resource

Resource::Resource(const char* name) : mMagic(TakeMagic()), mLastUseFrame(EngineGlobals::mFrameCounter)
{
    StrCopyN(mName, name, kNameSize);
}

Resource::~Resource() { mMagic = 0; }

uint16_t Resource::PeekNextMagic() { return gNextMagic; }

void Resource::Touch() { mLastUseFrame = EngineGlobals::mFrameCounter; }

void Resource::Load()
{
    mLoaded = 1;
    Touch();
}

void Resource::Unload()
{
    if (mLockCount == 0 && mLoaded)
        mLoaded = 0;
}

bool Resource::IsLoaded() const { return mLoaded == 1; }

int Resource::Lock()
{
    // IsLoaded and Load are virtual, so a kind's own loading runs here. The count rises whatever
    // Load achieved, so each Lock needs its own Unlock before the resource can be unloaded.
    if (!IsLoaded())
        Load();
    Touch();
    return ++mLockCount;
}

int Resource::Unlock()
{
    if (mLockCount >= 1)
        --mLockCount;
    return mLockCount;
}

uint32_t Resource::MemoryUsage(uint32_t* second) const
{
    if (second)
        *second = 0;
    return 0;
}

uint64_t Resource::TotalMemoryUsage() const
{
    uint32_t second = 0;
    uint32_t main = MemoryUsage(&second);
    // Widened before adding, so 3,000,000,000 plus 2,000,000,000 gives 5,000,000,000 instead of
    // wrapping at 32 bits.
    return static_cast<uint64_t>(main) + second;
}

// ---- ResourceManager

ResourceManager::ResourceManager(int growBy) : mResources(growBy), mIndex(mResources, &KeyOf, growBy) {}

// Resources still stored here are not deleted, because the array's ownership flag is left at 0;
// DeleteAll must run first.
ResourceManager::~ResourceManager() = default;

const char* ResourceManager::KeyOf(const void* item) { return static_cast<const Resource*>(item)->GetName(); }

int ResourceManager::Store(Resource* resource, int freeSlot)
{
    int slot = freeSlot >= 0 ? freeSlot : mResources.GetCount();
    if (slot >= IndexTree::kMaxItems)
        FatalErrorf("Too many resources of kind %s", resource->TypeName());
    // The array is filled before the index, because InsertByName is given only the slot and the
    // name is reached through the array.
    if (freeSlot >= 0)
        mResources.SetAt(slot, resource);
    else
        mResources.Add(resource);
    mIndex.InsertByName(slot);
    return slot;
}

ResourceHandle ResourceManager::AddNew(Resource* resource)
{
    int slot = Store(resource, -1);
    return MakeResourceHandle(resource->GetMagic(), slot);
}

Resource* ResourceManager::FindByName(const char* name, int* freeSlot) const
{
    return static_cast<Resource*>(mIndex.FindByName(name, freeSlot));
}

Resource* ResourceManager::GetAt(int slot) const
{
    if (slot < 0 || slot >= mResources.GetCount())
        return nullptr;
    return mResources.Get(slot);
}

Resource* ResourceManager::Get(ResourceHandle handle) const { return GetAt(ResourceHandleSlot(handle)); }

void ResourceManager::Delete(Resource* resource)
{
    if (resource)
        mIndex.DeleteByName(resource);
}

void ResourceManager::UnloadAll()
{
    for (int i = 0; i < mResources.GetCount(); ++i) {
        Resource* resource = mResources.Get(i);
        if (!resource)
            continue;
        // The count is tested here as well as in Resource::Unload so that a locked resource is
        // traced rather than silently kept.
        if (resource->GetLockCount() < 1)
            resource->Unload();
        else
            DebugLog("Cannot unload %s -- it's locked", resource->GetName());
    }
}

void ResourceManager::DeleteAll()
{
    // Deleting null does nothing, so empty slots need no test. Slots dangle until Clear, so
    // resource destructors must not search this manager.
    for (int i = 0; i < mResources.GetCount(); ++i)
        delete mResources.Get(i);
    mResources.Clear(1);
    mIndex.Reset();
}

uint32_t ResourceManager::GetMemoryUsage(uint32_t* second) const
{
    uint32_t main = 0;
    uint32_t seconds = 0;
    for (int i = 0; i < mResources.GetCount(); ++i) {
        if (Resource* resource = mResources.Get(i)) {
            uint32_t other = 0;
            main += resource->MemoryUsage(&other);
            seconds += other;
        }
    }
    if (second)
        *second = seconds;
    return main;
}

void ResourceManager::TrimToLimit(uint32_t limit)
{
    uint64_t total = 0;
    for (int i = 0; i < mResources.GetCount(); ++i) {
        if (Resource* resource = mResources.Get(i))
            total += resource->TotalMemoryUsage();
    }
    if (total <= limit)
        return;
    int64_t excess = static_cast<int64_t>(total - limit);
    // With the counter at 1000, a last use in frame 899 is old enough and 900 is not. Below 100
    // the subtraction would wrap and make everything look old, hence the test ahead of it.
    uint32_t now = EngineGlobals::mFrameCounter;
    // Each round rescans the slots for one victim. With 1000 bytes in use and a limit of 700 the
    // excess is 300; unloading 200 leaves 100, and a further 150 makes it -50, which the signed
    // type allows.
    while (excess > 0) {
        Resource* oldest = nullptr;
        for (int i = 0; i < mResources.GetCount(); ++i) {
            Resource* resource = mResources.Get(i);
            if (!resource || resource->GetLockCount() >= 1 || !resource->IsLoaded())
                continue;
            // Frames below kTrimSpareFrames: nothing is old enough yet.
            if (now < kTrimSpareFrames || resource->GetLastUseFrame() >= now - kTrimSpareFrames)
                continue;
            if (!oldest || resource->GetLastUseFrame() < oldest->GetLastUseFrame())
                oldest = resource;
        }
        if (!oldest)
            return;
        // Measured before Unload, after which the resource may report less.
        excess -= static_cast<int64_t>(oldest->TotalMemoryUsage());
        oldest->Unload();
        if (oldest->IsLoaded())
            return; // a kind that refuses to unload would be picked again forever
    }
}

void ResourceManager::WriteDump(std::FILE* file) const
{
    for (int i = 0; i < mResources.GetCount(); ++i) {
        Resource* resource = mResources.Get(i);
        if (!resource || !resource->IsLoaded())
            continue;
        std::fprintf(file, "%s '%s', lock count=%d, size=%d\n", resource->TypeName(), resource->GetName(),
                     resource->GetLockCount(), static_cast<int>(resource->TotalMemoryUsage()));
    }
}

bool ResourceManager::DumpToFile(const char* fileName, const ResourceManager* const* managers, int count)
{
    std::FILE* file = PlatformOpenFile(fileName, "w");
    if (!file)
        return false;
    for (int i = 0; i < count; ++i) {
        // Null entries are passed over, so the caller may hand in a table with gaps.
        if (managers[i])
            managers[i]->WriteDump(file);
    }
    std::fclose(file);
    return true;
}
