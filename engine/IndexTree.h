#pragma once

#include <vector>

#include "engine/KeyIndex.h"

class PtrArray;

// A name index beside a pointer array of items: the KeyIndex tree whose node i belongs to item i,
// keyed by a text of the item compared without regard to case (stricmp order). The tree does not
// own the items; it reads their keys through the key function when they are linked, so an item's
// key text must stay in place and unchanged while its node is linked.
class IndexTree {
public:
    // Node numbers are 16-bit with "none" reserved: items 0 to 65534.
    static constexpr int kMaxItems = KeyIndex::kMaxItems;

    using KeyOf = const char* (*)(const void* item);

    // The items array must outlive the tree. The growth step is accepted for the managers'
    // sake; node storage grows on its own.
    IndexTree(PtrArray& items, KeyOf keyOf, int growBy);
    IndexTree(const IndexTree&) = delete;
    IndexTree& operator=(const IndexTree&) = delete;

    // The item whose key equals the name, or null. When freeSlot is given it receives the item's
    // slot on a hit, and on a miss the lowest slot of the items array holding null, or -1.
    void* FindByName(const char* name, int* freeSlot = nullptr) const;

    // Links node i by the key of item i, which must be stored already, unlinking it first when it
    // is linked. Equal keys go to the lesser side. Returns false when i is not below kMaxItems
    // (nothing changes).
    bool InsertByName(int i);

    // Unlinks node i and frees it, so linking it again starts afresh.
    void Remove(int i);

    // Finds the slot of the item's key, deletes the item there through the array's
    // DeleteElement, unlinks and frees its node and empties the slot.
    void DeleteByName(void* item);

    // Empties the index and frees the nodes.
    void Reset();

private:
    int FindSlot(const char* name) const;

    PtrArray& mItems;
    KeyOf mKeyOf;
    KeyIndex mTree;
    // The key of each linked node, read once when it is linked, so a search touches no item.
    std::vector<const char*> mKeys;
};
