/*
 * Removes nodes from a binary search tree whose links are item numbers in one array. Unlink
 * repairs the tree through the link that LinkTo finds, and Free also zeroes the node, which
 * IsLinked then reads as not linked.
 */
#include "engine/KeyIndex.h"

bool KeyIndex::IsLinked(int i) const
{
    if (i < 0 || i >= static_cast<int>(mNodes.size()))
        return false;
    // A free node has both child links 0; a linked one has real children or "none" there.
    return mNodes[i].greater != 0 || mNodes[i].lesser != 0;
}

std::uint16_t* KeyIndex::LinkTo(int i)
{
    std::uint16_t parent = mNodes[i].parent;
    if (parent == kNone)
        return &mRoot;
    if (mNodes[parent].greater == i)
        return &mNodes[parent].greater;
    return &mNodes[parent].lesser;
}

void KeyIndex::Unlink(int i)
{
    if (!IsLinked(i))
        return;
    Node& node = mNodes[i];
    std::uint16_t* link = LinkTo(i);
    std::uint16_t greater = node.greater;
    std::uint16_t lesser = node.lesser;
    if (greater == kNone && lesser == kNone) {
        *link = kNone;
    } else if (lesser == kNone) {
        *link = greater;
        mNodes[greater].parent = node.parent;
    } else if (greater == kNone) {
        *link = lesser;
        mNodes[lesser].parent = node.parent;
    } else {
        // With two children, the lesser child takes the node's place and the greater subtree goes
        // under the largest node of the lesser side, whose greater link is empty. Removing 5 with
        // children 3 and 8, where 3 has greater child 4, puts 3 on top and 8 below 4.
        std::uint16_t most = lesser;
        while (mNodes[most].greater != kNone)
            most = mNodes[most].greater;
        mNodes[most].greater = greater;
        mNodes[greater].parent = most;
        *link = lesser;
        mNodes[lesser].parent = node.parent;
    }
}

void KeyIndex::Free(int i)
{
    Unlink(i);
    if (i >= 0 && i < static_cast<int>(mNodes.size()))
        mNodes[i] = Node{};
}

void KeyIndex::Clear()
{
    mNodes.clear();
    mNodes.shrink_to_fit();
    mRoot = kNone;
}
