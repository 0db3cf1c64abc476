#include "engine/IndexTree.h"

#include "engine/PtrArray.h"
#include "engine/TextUtils.h"

#include <cstddef>
#include <cstring>

namespace {
constexpr int kFoldedProbeSize = 264;
}

IndexTree::IndexTree(PtrArray& items, KeyOf keyOf, int growBy)
    : mItems(items), mKeyOf(keyOf), mGrowBy(growBy < 1 ? 1 : growBy)
{
}

const char* IndexTree::KeyAt(uint16_t node) const { return mKeys[node]; }

int IndexTree::FindSlot(const char* name) const
{
    // Most keys are stored lower-cased: a lower-cased probe lets the comparison's equal-byte path
    // decide most characters.
    char folded[kFoldedProbeSize];
    if (name && std::strlen(name) < sizeof folded) {
        StrCopyN(folded, name, sizeof folded);
        StrLower(folded);
        name = folded;
    }
    uint16_t node = mRoot;
    while (node != kNone) {
        int order = StrCompareNoCase(KeyAt(node), name);
        if (order == 0)
            return node;
        node = order < 0 ? mNodes[node].mGreater : mNodes[node].mLesser;
    }
    return -1;
}

void* IndexTree::FindByName(const char* name, int* freeSlot) const
{
    int slot = FindSlot(name);
    if (slot >= 0) {
        if (freeSlot)
            *freeSlot = slot;
        return mItems.GetAt(slot);
    }
    if (freeSlot) {
        *freeSlot = -1;
        for (int i = 0; i < mItems.GetCount(); ++i) {
            if (!mItems.GetAt(i)) {
                *freeSlot = i;
                break;
            }
        }
    }
    return nullptr;
}

void IndexTree::EnsureNodes(int count)
{
    // Grows like PtrArray::Add: the step itself grows with the array.
    if (static_cast<std::size_t>(count) > mNodes.capacity()) {
        int size = static_cast<int>(mNodes.size());
        mGrowBy += size;
        if (mGrowBy > 128 && mGrowBy > 4 * size + 4)
            mGrowBy = 4 * size + 4;
        std::size_t capacity = mNodes.capacity() + static_cast<std::size_t>(mGrowBy);
        capacity = capacity < static_cast<std::size_t>(count) ? static_cast<std::size_t>(count) : capacity;
        mNodes.reserve(capacity);
        mKeys.reserve(capacity);
    }
    if (mNodes.size() < static_cast<std::size_t>(count)) {
        mNodes.resize(static_cast<std::size_t>(count));
        mKeys.resize(static_cast<std::size_t>(count), "");
    }
}

bool IndexTree::Link(int i)
{
    if (i < 0 || i >= kMaxItems)
        return false;
    EnsureNodes(i + 1);
    IndexNode& node = mNodes[static_cast<std::size_t>(i)];
    if (node.mGreater != 0 || node.mLesser != 0)
        Remove(i);
    node = {static_cast<uint16_t>(i), kNone, kNone, kNone};
    InsertByName(i);
    return true;
}

void IndexTree::InsertByName(int i)
{
    uint16_t item = static_cast<uint16_t>(i);
    const char* itemKey = mKeyOf(mItems.GetAt(i));
    mKeys[item] = itemKey ? itemKey : "";
    if (mRoot == kNone) {
        mRoot = item;
        return;
    }
    const char* key = KeyAt(item);
    uint16_t node = mRoot;
    for (;;) {
        IndexNode& at = mNodes[node];
        uint16_t& link = StrCompareNoCase(KeyAt(node), key) >= 0 ? at.mLesser : at.mGreater;
        if (link == kNone) {
            link = item;
            mNodes[item].mParent = node;
            return;
        }
        node = link;
    }
}

void IndexTree::Remove(int i)
{
    IndexNode& node = mNodes[static_cast<std::size_t>(i)];
    uint16_t* link = &mRoot;
    if (node.mParent != kNone) {
        IndexNode& parent = mNodes[node.mParent];
        link = parent.mGreater == i ? &parent.mGreater : &parent.mLesser;
    }
    uint16_t greater = node.mGreater;
    uint16_t lesser = node.mLesser;
    if (greater == kNone && lesser == kNone) {
        *link = kNone;
    } else if (lesser == kNone) {
        *link = greater;
        mNodes[greater].mParent = node.mParent;
    } else if (greater == kNone) {
        *link = lesser;
        mNodes[lesser].mParent = node.mParent;
    } else {
        uint16_t last = lesser;
        while (mNodes[last].mGreater != kNone)
            last = mNodes[last].mGreater;
        mNodes[last].mGreater = greater;
        mNodes[greater].mParent = last;
        *link = lesser;
        mNodes[lesser].mParent = node.mParent;
    }
}

void IndexTree::DeleteByName(void* item)
{
    if (!item)
        return;
    int slot = FindSlot(mKeyOf(item));
    if (slot < 0)
        return;
    IndexNode& node = mNodes[static_cast<std::size_t>(slot)];
    if (node.mGreater != 0 || node.mLesser != 0)
        Remove(slot);
    mItems.DeleteElement(mItems.GetAt(slot));
    mItems.SetAt(slot, nullptr);
    mNodes[static_cast<std::size_t>(slot)] = IndexNode{};
    mKeys[static_cast<std::size_t>(slot)] = "";
}

void IndexTree::Reset()
{
    mRoot = kNone;
    mNodes.clear();
    mNodes.shrink_to_fit();
    mKeys.clear();
    mKeys.shrink_to_fit();
}
