/*
 * Looks up the items of a pointer array by a text key, through a tree of item numbers and a
 * parallel array of key pointers. InsertByName stores the key pointer before it links the node,
 * because insertion and every later search compare through that array. Lookup by name and deletion
 * by item both go through FindSlot.
 */
#include "engine/IndexTree.h"

#include <cstring>

#include "engine/PtrArray.h"
#include "engine/TextUtils.h"

namespace {
constexpr int kFoldedProbeSize = 264;
}

IndexTree::IndexTree(PtrArray& items, KeyOf keyOf, int) : mItems(items), mKeyOf(keyOf) {}

int IndexTree::FindSlot(const char* name) const
{
    // Most keys are stored lower-cased: a lower-cased probe lets the comparison's equal-byte path
    // decide most characters.
    char folded[kFoldedProbeSize];
    // A name of 264 characters or more is compared as given; the result is the same because the
    // comparison ignores case.
    if (name && std::strlen(name) < sizeof folded) {
        StrCopyN(folded, name, sizeof folded);
        StrLower(folded);
        name = folded;
    }
    return mTree.Find([&](int item) { return StrCompareNoCase(mKeys[item], name); });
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

bool IndexTree::InsertByName(int i)
{
    if (i < 0 || i >= kMaxItems)
        return false;
    // Insert overwrites the node's links, so a node still in the tree would drop its subtrees.
    mTree.Unlink(i);
    if (static_cast<int>(mKeys.size()) <= i)
        mKeys.resize(i + 1, "");
    const char* key = mKeyOf(mItems.GetAt(i));
    mKeys[i] = key ? key : "";
    mTree.Insert(i, [&](int a, int b) { return StrCompareNoCase(mKeys[a], mKeys[b]); });
    return true;
}

void IndexTree::Remove(int i) { mTree.Free(i); }

void IndexTree::DeleteByName(void* item)
{
    if (!item)
        return;
    int slot = FindSlot(mKeyOf(item));
    if (slot < 0)
        return;
    mTree.Free(slot);
    mItems.DeleteElement(mItems.GetAt(slot));
    mItems.SetAt(slot, nullptr);
    // The stored pointer may have led into the deleted item's text.
    mKeys[slot] = "";
}

void IndexTree::Reset()
{
    mTree.Clear();
    mKeys.clear();
    mKeys.shrink_to_fit();
}
