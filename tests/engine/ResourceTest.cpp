/*
 * Tests named resources and the manager that holds them: lookup by name, handles, locking,
 * unloading, memory totals and the dump to a file. TestResource counts its loads and reports the
 * memory sizes it was given; Manager creates such resources on demand. Trimming depends on the
 * global frame counter, which a test sets before loading so that the resource is stamped with that
 * frame; the fixture restores the counter afterwards. One test works on the name tree directly,
 * over an owning pointer array.
 */
#include "engine/EngineGlobals.h"
#include "engine/Resource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TestResource : public Resource {
public:
    TestResource(const char* name, uint32_t main = 0, uint32_t second = 0)
        : Resource(name), mMain(main), mSecond(second)
    {
    }
    void Load() override
    {
        ++loads;
        Resource::Load();
    }
    void Unload() override
    {
        // Tested before the base call, which can clear the loaded state; a call on a locked or
        // unloaded resource is not counted.
        if (mLockCount == 0 && IsLoaded())
            ++unloads;
        Resource::Unload();
    }
    const char* TypeName() const override { return "test"; }
    uint32_t MemoryUsage(uint32_t* second) const override
    {
        if (second)
            *second = mSecond;
        return mMain;
    }

    int loads = 0;
    int unloads = 0;
    uint32_t mMain;
    uint32_t mSecond;
};

// A manager whose resources are deleted with it.
class Manager : public ResourceManager {
public:
    ~Manager() { DeleteAll(); }

    ResourceHandle Load(const char* name, int load = 0, uint32_t main = 0, uint32_t second = 0)
    {
        // The factory supplies a resource for a name not yet held. For a known name, in upper or
        // lower case, the existing handle comes back and main and second go unused.
        return LoadByName(name, load, [&](const char* n) { return new TestResource(n, main, second); });
    }
    TestResource* At(ResourceHandle handle) const { return static_cast<TestResource*>(Get(handle)); }
};

class ResourceTest : public testing::Test {
protected:
    void SetUp() override { mSavedFrame = EngineGlobals::mFrameCounter; }
    void TearDown() override { EngineGlobals::mFrameCounter = mSavedFrame; }

    uint32_t mSavedFrame = 0;
};

TEST_F(ResourceTest, NamesAreFoundWithoutRegardToCase)
{
    Manager manager;
    ResourceHandle wall = manager.Load("Wall");
    EXPECT_EQ(manager.Load("WALL"), wall);
    EXPECT_EQ(manager.Load("wall"), wall);
    ResourceHandle floor = manager.Load("Floor");
    EXPECT_NE(floor, wall);
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(ResourceHandleSlot(wall), 0);
    EXPECT_EQ(ResourceHandleSlot(floor), 1);
    EXPECT_EQ(ResourceHandleMagic(wall), manager.Get(wall)->GetMagic());
    EXPECT_EQ(manager.FindByName("fLOOR"), manager.Get(floor));
    EXPECT_EQ(manager.Get(0xFFFF), nullptr);
}

TEST_F(ResourceTest, ManyNamesInAnyOrderStayFindable)
{
    Manager manager;
    std::vector<ResourceHandle> handles;
    // 7919 shares no factor with 500, so the remainder takes each value from 0 to 499 once, in
    // scattered order: 0, 419, 338, 257 and so on. The second pass must find them all and add
    // nothing.
    for (int i = 0; i < 500; ++i)
        handles.push_back(manager.Load(("Res" + std::to_string((i * 7919) % 500)).c_str()));
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(manager.Load(("RES" + std::to_string((i * 7919) % 500)).c_str()), handles[static_cast<size_t>(i)]);
    EXPECT_EQ(manager.GetCount(), 500);
}

TEST_F(ResourceTest, LongNamesAreCut)
{
    Manager manager;
    std::string name(40, 'n');
    ResourceHandle handle = manager.Load(name.c_str());
    EXPECT_EQ(std::string(manager.Get(handle)->GetName()), std::string(31, 'n'));
}

TEST_F(ResourceTest, LoadingIsAskedForOrDoneByTheFirstLock)
{
    Manager manager;
    ResourceHandle a = manager.Load("a", 0);
    EXPECT_FALSE(manager.At(a)->IsLoaded());
    manager.Load("A", 1);
    manager.Load("A", 1);
    EXPECT_EQ(manager.At(a)->loads, 2); // load-by-name loads also a loaded resource

    TestResource* b = manager.At(manager.Load("b"));
    // The first lock loads, the second just raises the count, and unlocking at 0 stays at 0
    // instead of going negative.
    EXPECT_EQ(b->Lock(), 1);
    EXPECT_TRUE(b->IsLoaded());
    EXPECT_EQ(b->Lock(), 2);
    EXPECT_EQ(b->loads, 1);
    EXPECT_EQ(b->Unlock(), 1);
    EXPECT_EQ(b->Unlock(), 0);
    EXPECT_EQ(b->Unlock(), 0);
}

TEST_F(ResourceTest, LockedResourcesAreNeverUnloaded)
{
    Manager manager;
    TestResource* locked = manager.At(manager.Load("locked"));
    TestResource* first = manager.At(manager.Load("first", 1));
    TestResource* second = manager.At(manager.Load("second", 1));
    locked->Lock();
    // Unload on a locked resource does nothing, and neither UnloadAll nor a limit of 0 overrides
    // the lock.
    locked->Unload();
    EXPECT_TRUE(locked->IsLoaded());
    manager.UnloadAll();
    EXPECT_TRUE(locked->IsLoaded());
    EXPECT_FALSE(first->IsLoaded());
    EXPECT_FALSE(second->IsLoaded());
    manager.TrimToLimit(0);
    EXPECT_TRUE(locked->IsLoaded());
}

TEST_F(ResourceTest, MagicsSkipZero)
{
    // Each new resource takes the next magic from a shared counter, so throwaway objects advance
    // it to 65535 from wherever earlier tests left it.
    while (Resource::PeekNextMagic() != 65535)
        TestResource("x");
    TestResource last("last");
    TestResource wrapped("wrapped");
    EXPECT_EQ(last.GetMagic(), 65535);
    EXPECT_EQ(wrapped.GetMagic(), 1);
}

TEST_F(ResourceTest, MemoryUsageSumsBothAmounts)
{
    Manager manager;
    // Neither resource is loaded, yet both count: 100 + 200 is returned and 10 + 20 goes out
    // through the pointer.
    manager.Load("a", 0, 100, 10);
    manager.Load("b", 0, 200, 20);
    uint32_t second = 0;
    EXPECT_EQ(manager.GetMemoryUsage(&second), 300u);
    EXPECT_EQ(second, 30u);
}

struct TrimCase {
    const char* name;
    // Held against the main and second amounts together.
    uint32_t limit;
    std::vector<std::string> unloaded; // in the order they go
};

class TrimTest : public ResourceTest, public testing::WithParamInterface<TrimCase> {};

// Five loaded resources of 100 + 50 bytes, last used in frames 1000 (old), 500 (oldest), 1850
// (within the last 100 frames of 1900), 800 (locked) and 900.
TEST_P(TrimTest, UnloadsLeastRecentlyUsedFirstAndSparesTheLastHundredFrames)
{
    Manager manager;
    struct Setup {
        const char* name;
        uint32_t frame;
        bool lock;
    };
    const Setup setups[] = {{"old", 1000, false}, {"oldest", 500, false}, {"recent", 1850, false},
                            {"locked", 800, true}, {"older", 900, false}};
    std::vector<TestResource*> resources;
    for (const Setup& s : setups) {
        // Loading records the current frame as the last use, so the counter must be set first.
        EngineGlobals::mFrameCounter = s.frame;
        TestResource* r = manager.At(manager.Load(s.name, 1, 100, 50));
        if (s.lock)
            r->Lock();
        resources.push_back(r);
    }
    EngineGlobals::mFrameCounter = 1900;
    manager.TrimToLimit(GetParam().limit);
    std::vector<std::pair<uint32_t, std::string>> gone;
    for (TestResource* r : resources) {
        if (!r->IsLoaded())
            gone.push_back({r->GetLastUseFrame(), r->GetName()});
    }
    // The resources were visited in set-up order; sorting by last-use frame gives the oldest-first
    // order of the expected lists.
    std::sort(gone.begin(), gone.end());
    std::vector<std::string> order;
    for (auto& [frame, name] : gone)
        order.push_back(name);
    EXPECT_EQ(order, GetParam().unloaded);
}

// The five total 5 x 150 = 750, which is not above a limit of 750. At 749 one unload leaves 600;
// at 450 two leave exactly 450, which is enough; at 0 three go, and the 300 of recent and locked
// stay although they exceed the limit.
INSTANTIATE_TEST_SUITE_P(Cases, TrimTest,
                         testing::Values(TrimCase{"NotAboveTheLimit", 750, {}},
                                         TrimCase{"OneOverTakesTheOldest", 749, {"oldest"}},
                                         TrimCase{"TwoResourcesWorth", 450, {"oldest", "older"}},
                                         TrimCase{"ZeroTakesAllButRecentAndLocked", 0, {"oldest", "older", "old"}}),
                         [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

TEST_F(ResourceTest, TrimTakesNothingInTheFirstHundredFrames)
{
    Manager manager;
    // In unsigned 32-bit arithmetic 50 - 100 would wrap to 4294967246 and make frame 2 look old;
    // the resource must stay even though its 100 bytes exceed the limit.
    EngineGlobals::mFrameCounter = 2;
    TestResource* r = manager.At(manager.Load("early", 1, 100));
    EngineGlobals::mFrameCounter = 50;
    manager.TrimToLimit(0);
    EXPECT_TRUE(r->IsLoaded());
}

TEST_F(ResourceTest, EmptiedSlotsAreReused)
{
    PtrArrayOf<TestResource> items(20);
    items.SetOwnsElements(1);
    IndexTree tree(items, [](const void* p) { return static_cast<const TestResource*>(p)->GetName(); }, 20);
    const char* names[] = {"m", "c", "t", "a", "e", "p", "x", "d", "f"};
    for (const char* name : names) {
        // InsertByName gets a slot and no name, so the item must be in the array before its slot
        // is inserted.
        int slot = items.Add(new TestResource(name));
        ASSERT_TRUE(tree.InsertByName(slot));
    }
    // Remove nodes with no, one and two children; the rest stays findable.
    for (const char* name : {"a", "t", "c"}) {
        // With nodes placed in insertion order and no rebalancing, a is a leaf, t has p and x
        // below it, and c, having lost a, keeps just e.
        int slot = -1;
        void* item = tree.FindByName(name, &slot);
        ASSERT_NE(item, nullptr) << name;
        tree.DeleteByName(item);
        EXPECT_EQ(tree.FindByName(name), nullptr) << name;
        EXPECT_EQ(items.GetAt(slot), nullptr);
    }
    for (const char* name : {"m", "e", "p", "x", "d", "f"})
        EXPECT_NE(tree.FindByName(name), nullptr) << name;
    int freeSlot = -2;
    EXPECT_EQ(tree.FindByName("zz", &freeSlot), nullptr);
    EXPECT_EQ(freeSlot, 1); // the lowest emptied slot ("c")
    items.SetAt(freeSlot, new TestResource("C2"));
    ASSERT_TRUE(tree.InsertByName(freeSlot));
    EXPECT_EQ(tree.FindByName("c2"), items.GetAt(1));
}

TEST_F(ResourceTest, BlankResourcesOfOneNameGetTheirOwnHandles)
{
    Manager manager;
    // AddNew makes an entry even when the name is already held, unlike LoadByName.
    ResourceHandle a = manager.AddNew(new TestResource("blank"));
    ResourceHandle b = manager.AddNew(new TestResource("blank"));
    EXPECT_NE(a, b);
    EXPECT_NE(manager.FindByName("BLANK"), nullptr);
}

TEST_F(ResourceTest, DumpListsOnlyLoadedResources)
{
    Manager sprites;
    Manager sounds;
    sprites.Load("Door", 1, 100, 28);
    sprites.Load("Hidden", 0, 5);
    TestResource* boom = sounds.At(sounds.Load("Boom", 1, 7));
    boom->Lock();
    TempDir dir;
    // The dump follows this array, not the order of creation. Hidden is left out because it is not
    // loaded, and the size of Door is 100 + 28 = 128.
    const ResourceManager* order[] = {&sounds, &sprites};
    ASSERT_TRUE(ResourceManager::DumpToFile((dir / "dump.txt").c_str(), order, 2));
    std::vector<uint8_t> text = ReadWholeFile(dir / "dump.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "test 'Boom', lock count=1, size=7\ntest 'Door', lock count=0, size=128\n");
    EXPECT_FALSE(ResourceManager::DumpToFile((dir / "no/such/dir/dump.txt").c_str(), order, 2));
}

}
