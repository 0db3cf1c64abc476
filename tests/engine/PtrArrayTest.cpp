/*
 * Checks the count, capacity and contents of a PtrArray after adding, setting, resizing, removing
 * and clearing, then that the typed arrays built on it free what they own. Storage grows by a
 * different rule in each operation: Add by a step that itself grows, SetAt to the step plus the
 * index, SetSize to the size asked for, AppendMany by the number appended. Several tests run a
 * table of cases, each on a fresh array. Slots past the count may still hold old pointers, so the
 * tests also look for null where a count grows over them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/PtrArray.h"

namespace {

class PlainArray : public PtrArray {
public:
    explicit PlainArray(int growBy) : PtrArray(growBy) {}
    // Frees nothing, since the pointers from P lead into the static gSlots and were not allocated
    // one by one.
    void DeleteElement(void*) override {}
};

int gSlots[64];
// Gives distinct pointers that the tests compare only by address; i must stay within 0 to 63.
void* P(int i) { return &gSlots[i]; }

// Capacities after each reallocation while adding elements one by one.
std::vector<int> CapacitiesWhileAdding(int growBy, int elements)
{
    PlainArray array(growBy);
    std::vector<int> capacities;
    for (int i = 0; i < elements; ++i) {
        int before = array.GetCapacity();
        // Wraps round the 64 slots so that 1100 elements can be added; duplicates do not matter to
        // growth. Add returns the index of the new element.
        EXPECT_EQ(array.Add(P(i % 64)), i);
        if (array.GetCapacity() != before)
            capacities.push_back(array.GetCapacity());
    }
    return capacities;
}

// The capacities include the first allocation, and the number of elements just fills the last one.
struct GrowthCase {
    int growBy;
    int elements;
    std::vector<int> capacities;
};

TEST(PtrArray, AddGrowsItsStepWithTheArray)
{
    // Before each later growth the step gains the current capacity. From 20: 20 + 20 = 40 gives
    // 60, 40 + 60 = 100 gives 160, 100 + 160 = 260 gives 420, 260 + 420 = 680 gives 1100. Steps of
    // 0 and -7 behave as 1.
    const GrowthCase cases[] = {
        {20, 1100, {20, 60, 160, 420, 1100}},
        {1, 21, {1, 3, 8, 21}},
        {0, 21, {1, 3, 8, 21}},
        {-7, 21, {1, 3, 8, 21}},
        // A step above 128 is cut to 4 x count + 4.
        {200, 32, {4, 12, 32}},
    };
    for (const GrowthCase& c : cases)
        EXPECT_EQ(CapacitiesWhileAdding(c.growBy, c.elements), c.capacities) << "growBy " << c.growBy;
}

struct SetAtCase {
    int initialCount;  // elements added first (step 20)
    int index;
    int capacity;
    int count;
};

TEST(PtrArray, SetAtGrowsToStepPlusIndexAndLeavesTheGapNull)
{
    // Index 10 in an empty array gives 20 + 10 = 30 slots and a count of 11. Index 19 still fits
    // the 20 slots made by Add, while 20 needs 20 + 20 = 40.
    const SetAtCase cases[] = {
        {0, 10, 30, 11},
        {0, 0, 20, 1},
        {3, 1, 20, 3},    // replaces inside the count
        {3, 19, 20, 20},  // last slot of the storage
        {3, 20, 40, 21},  // first slot beyond it
    };
    for (const SetAtCase& c : cases) {
        PlainArray array(20);
        for (int i = 0; i < c.initialCount; ++i)
            array.Add(P(i));
        array.SetAt(c.index, P(40));
        EXPECT_EQ(array.GetCapacity(), c.capacity) << "index " << c.index;
        EXPECT_EQ(array.GetCount(), c.count) << "index " << c.index;
        // Unlike repeated growth through Add, SetAt leaves the step as it was even when it
        // reallocates.
        EXPECT_EQ(array.GetGrowBy(), 20);
        EXPECT_EQ(array.GetAt(c.index), P(40));
        for (int i = 0; i < c.count; ++i) {
            if (i != c.index) {
                // Earlier elements must survive the move to new storage, and slots skipped on the
                // way to the index must read null.
                EXPECT_EQ(array.GetAt(i), i < c.initialCount ? P(i) : nullptr) << "slot " << i;
            }
        }
    }
}

TEST(PtrArray, SetAtPastTheCountNeverShowsDroppedElements)
{
    PlainArray array(20);
    for (int i = 0; i < 5; ++i)
        array.Add(P(i));
    // Clear(0) keeps the storage, so the old pointers may still lie in it; SetAt(3) has to null
    // slots 0 to 2 as it raises the count over them.
    array.Clear(0);
    array.SetAt(3, P(9));
    EXPECT_EQ(array.GetCount(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(array.GetAt(i), nullptr);
}

struct SetSizeCase {
    int size;
    int capacity;
};

TEST(PtrArray, SetSizeKeepsShrinksOrAddsNullSlots)
{
    // Starts with 5 elements in a storage of 20.
    const SetSizeCase cases[] = {{0, 20}, {3, 20}, {5, 20}, {12, 20}, {20, 20}, {33, 33}};
    for (const SetSizeCase& c : cases) {
        PlainArray array(20);
        for (int i = 0; i < 5; ++i)
            array.Add(P(i));
        array.SetSize(2);  // leaves P(2) .. P(4) behind the count
        array.SetSize(c.size);
        EXPECT_EQ(array.GetCount(), c.size);
        // Only a size beyond the storage reallocates, and then to exactly that size: 33, not a
        // multiple of the step.
        EXPECT_EQ(array.GetCapacity(), c.capacity);
        for (int i = 0; i < c.size; ++i)
            EXPECT_EQ(array.GetAt(i), i < 2 ? P(i) : nullptr) << "size " << c.size << " slot " << i;
    }
}

// The numbers are slot numbers for P, not pointers.
struct RemoveCase {
    std::vector<int> elements;
    int removed;
    std::vector<int> after;
};

TEST(PtrArray, RemoveTakesOnlyTheFirstOccurrence)
{
    const RemoveCase cases[] = {
        {{1, 2, 1, 3}, 1, {2, 1, 3}},
        {{1, 2, 3}, 3, {1, 2}},
        {{1, 2, 3}, 7, {1, 2, 3}},
        {{}, 7, {}},
    };
    for (const RemoveCase& c : cases) {
        PlainArray array(4);
        for (int e : c.elements)
            array.Add(P(e));
        // The rest closes up in order and a later duplicate stays; a pointer that is not held, or
        // an empty array, changes nothing.
        array.Remove(P(c.removed));
        ASSERT_EQ(array.GetCount(), static_cast<int>(c.after.size()));
        for (int i = 0; i < array.GetCount(); ++i)
            EXPECT_EQ(array.GetAt(i), P(c.after[i]));
    }
}

TEST(PtrArray, FindAndRemoveAt)
{
    PlainArray array(4);
    EXPECT_EQ(array.Find(P(1)), -1);
    for (int e : {5, 6, 5, 7})
        array.Add(P(e));
    EXPECT_EQ(array.Find(P(5)), 0);
    EXPECT_EQ(array.Find(P(7)), 3);
    EXPECT_EQ(array.Find(nullptr), -1);
    // Takes out the 6 and moves the later elements down: 5, 6, 5, 7 becomes 5, 5, 7.
    array.RemoveAt(1);
    EXPECT_EQ(array.GetCount(), 3);
    EXPECT_EQ(array.GetAt(1), P(5));
    EXPECT_EQ(array.GetAt(2), P(7));
}

TEST(PtrArray, AppendManyAlwaysReallocatesByExactlyN)
{
    PlainArray array(20);
    array.Add(P(0));
    void* more[] = {P(1), P(2), P(3)};
    array.AppendMany(more, 3);
    // 19 slots were free, yet the capacity still rises by the number appended: 20 + 3 = 23.
    EXPECT_EQ(array.GetCapacity(), 23);
    EXPECT_EQ(array.GetCount(), 4);
    EXPECT_EQ(array.GetAt(3), P(3));
    array.AppendMany(more, 0);
    EXPECT_EQ(array.GetCapacity(), 23);
    EXPECT_EQ(array.GetCount(), 4);
}

TEST(PtrArray, ClearAndDeleteAllKeepOrFreeTheStorage)
{
    PlainArray array(20);
    array.Add(P(0));
    array.Clear(0);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 20);
    array.Add(P(0));
    array.DeleteAll(1);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
}

struct Counted {
    explicit Counted(int* deaths) : mDeaths(deaths) {}
    // Virtual, so that an array of Counted pointers also runs the destructor of a derived element.
    virtual ~Counted() { ++*mDeaths; }
    int* mDeaths;
};

struct CountedChild : Counted {
    CountedChild(int* deaths, int* childDeaths) : Counted(deaths), mChildDeaths(childDeaths) {}
    ~CountedChild() override { ++*mChildDeaths; }
    int* mChildDeaths;
};

TEST(PtrArrayOf, AnOwningArrayDeletesEachElementOnceSkippingNull)
{
    int deaths = 0;
    int childDeaths = 0;
    {
        PtrArrayOf<Counted> array(2);
        array.SetOwnsElements(1);
        array.Add(new Counted(&deaths));
        array.Add(nullptr);
        array.Add(new CountedChild(&deaths, &childDeaths));
        // Leaves slots 3 and 4 null, so the array meets gaps of its own making besides the null
        // added above.
        array.SetAt(5, new Counted(&deaths));
    }
    // The child counts here too, as its base destructor runs after its own: two plain elements and
    // one child.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(childDeaths, 1);
}

TEST(PtrArrayOf, ANonOwningArrayLeavesItsElementsAlive)
{
    int deaths = 0;
    Counted a(&deaths);
    Counted b(&deaths);
    {
        // Ownership is off unless SetOwnsElements turns it on; these elements live on the stack
        // and must not be deleted.
        PtrArrayOf<Counted> array(2);
        array.Add(&a);
        array.Add(&b);
        EXPECT_EQ(array.Get(1), &b);
    }
    // Read while a and b are still in scope, before their own destructors add to the count.
    EXPECT_EQ(deaths, 0);
}

TEST(RecordArrayOf, AnOwningArrayFreesItsRecords)
{
    struct Record {
        int width;
        int height;
    };
    RecordArrayOf<Record> array(20);
    // Has to be set before the array goes out of scope, as its end is what frees the two records.
    array.SetOwnsElements(1);
    array.Add(new Record{640, 480});
    array.Add(new Record{800, 600});
    EXPECT_EQ(array.Get(1)->width, 800);
    // The sanitizer build reports a leak or a double free if the records are not freed once.
}

}  // namespace
