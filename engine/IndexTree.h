#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PtrArray;

// One node of an IndexTree; node i belongs to item i. A node whose `greater` and `lesser` are both
// 0 is free (never linked, or removed).
struct IndexNode {
    uint16_t mItem = 0;
    uint16_t mParent = 0;
    uint16_t mGreater = 0; // keys comparing greater than this node's key
    uint16_t mLesser = 0;  // keys comparing less than or equal
};

// A name index beside a pointer array of items: an unbalanced binary search tree whose node i
// belongs to item i, keyed by a text of the item compared without regard to case (stricmp order).
// The tree does not own the items; it reads their keys through the key function when they are
// linked, so an item's key text must stay in place and unchanged while its node is linked.
class IndexTree {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    // Node numbers are 16-bit with kNone reserved: items 0 to 65534.
    static constexpr int kMaxItems = 65535;

    using KeyOf = const char* (*)(const void* item);

    // The items array must outlive the tree. A step below 1 counts as 1.
    IndexTree(PtrArray& items, KeyOf keyOf, int growBy);
    IndexTree(const IndexTree&) = delete;
    IndexTree& operator=(const IndexTree&) = delete;

    // The item whose key equals the name, or null. When freeSlot is given it receives the item's
    // slot on a hit, and on a miss the lowest slot of the items array holding null, or -1.
    void* FindByName(const char* name, int* freeSlot = nullptr) const;

    // Sets node i to {i, none, none, none} (growing the node array when i lies past its end,
    // unlinking the node first when it is linked) and inserts it by the key of item i, which must
    // be stored already. Equal keys go to the lesser side. Returns false when i is not below
    // kMaxItems (nothing changes).
    bool Link(int i);

    // Links node i, already set up, by the key of item i.
    void InsertByName(int i);

    // Unlinks node i; its own links stay as they are.
    void Remove(int i);

    // Finds the slot of the item's key, deletes the item there through the array's
    // DeleteElement, unlinks its node, empties the slot and zeroes the node.
    void DeleteByName(void* item);

    // Empties the index (root none) and frees the nodes.
    void Reset();

    uint16_t GetRoot() const { return mRoot; }
    int GetNodeCount() const { return static_cast<int>(mNodes.size()); }
    const IndexNode& GetNode(int i) const { return mNodes[static_cast<std::size_t>(i)]; }

private:
    const char* KeyAt(uint16_t node) const;
    int FindSlot(const char* name) const;
    void EnsureNodes(int count);

    PtrArray& mItems;
    KeyOf mKeyOf;
    int mGrowBy;
    uint16_t mRoot = kNone;
    std::vector<IndexNode> mNodes;
    // The key of each linked node, read once when it is linked, so a search touches no item.
    std::vector<const char*> mKeys;
};
