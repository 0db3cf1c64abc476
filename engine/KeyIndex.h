#pragma once

#include <cstdint>
#include <vector>

// An unbalanced binary search tree kept beside an array of items: node i belongs to item i, and
// the tree only orders the item numbers. Keys equal to a node's key go to its lesser side, so a
// search meets the earliest inserted of several equal keys first. The caller supplies the
// comparisons; the index never looks at the items itself.
class KeyIndex {
public:
    static constexpr std::uint16_t kNone = 65535;
    // Node numbers are 16 bits and 65535 means none, so at most 65535 items (0 to 65534).
    static constexpr int kMaxItems = 65535;

    struct Node {
        std::uint16_t item = 0;
        std::uint16_t parent = 0;
        std::uint16_t greater = 0;
        std::uint16_t lesser = 0;
    };

    // Sets node i to {i, none, none, none} (growing the node array as needed) and links it in.
    // compareItems(a, b) answers <0, 0 or >0 for item a against item b. i must be below kMaxItems.
    template <class CompareItems>
    void Insert(int i, CompareItems&& compareItems)
    {
        if (i >= static_cast<int>(mNodes.size()))
            mNodes.resize(i + 1);
        mNodes[i] = Node{static_cast<std::uint16_t>(i), kNone, kNone, kNone};
        if (mRoot == kNone) {
            mRoot = static_cast<std::uint16_t>(i);
            return;
        }
        std::uint16_t at = mRoot;
        for (;;) {
            Node& node = mNodes[at];
            std::uint16_t& link = compareItems(at, i) >= 0 ? node.lesser : node.greater;
            if (link == kNone) {
                link = static_cast<std::uint16_t>(i);
                mNodes[i].parent = at;
                return;
            }
            at = link;
        }
    }

    // The item whose key the comparison calls equal, or -1. compareToKey(item) answers <0, 0 or >0
    // for that item's key against the key sought.
    template <class CompareToKey>
    int Find(CompareToKey&& compareToKey) const
    {
        std::uint16_t at = mRoot;
        while (at != kNone && at < mNodes.size()) {
            int order = compareToKey(static_cast<int>(at));
            if (order == 0)
                return at;
            at = order > 0 ? mNodes[at].lesser : mNodes[at].greater;
        }
        return -1;
    }

    // Unlinks node i when it is linked; its own fields are left as they are.
    void Unlink(int i);

    // Unlinks node i when it is linked and zeroes it: the node is free from then on.
    void Free(int i);

    // True while node i is part of the tree.
    bool IsLinked(int i) const;

    // Empties the tree and frees the node storage.
    void Clear();

private:
    std::uint16_t* LinkTo(int i);

    std::vector<Node> mNodes;
    std::uint16_t mRoot = kNone;
};
