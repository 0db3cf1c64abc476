#pragma once

#include <cstdint>

#include "ai/navigation/AIPoint.h"

// One point of a route with the route's running cost (16 bits, wrapping) up to it.
struct AIPathNode {
    AIPoint mPoint;  // distance slot 0 when the node is made
    uint16_t mCost = 0;
    AIPathNode* mNext = nullptr;
    AIPathNode* mPrev = nullptr;
    // The path owner's own per-node value (the cube search's estimate to the goal).
    uint32_t mValue = 0;

    // The node's own step: its cost minus its predecessor's, the whole cost for the first.
    uint16_t StepCost() const;
};

// A route: a doubly linked list of points with running costs and a cursor, the current node,
// that marks where a character walks to. The path owns its nodes; freed nodes are kept on one
// free list for the next paths, so a warm search allocates nothing. "No point" answers are
// 9999999 in all three coordinates.
struct AIPath {
    AIPathNode* mFirst = nullptr;
    AIPathNode* mLast = nullptr;
    AIPathNode* mCurrent = nullptr;

    AIPath() = default;
    ~AIPath() { Clear(); }
    AIPath(const AIPath&) = delete;
    AIPath& operator=(const AIPath&) = delete;

    bool IsEmpty() const { return mFirst == nullptr; }

    // Forgets the nodes without freeing them.
    void Zero();
    // Frees every node.
    void Clear();
    // A new last node costing the last cost plus the step; it becomes current when none is.
    AIPathNode* Append(const AIPoint& point, uint16_t stepCost, uint32_t value);
    // A new node after `after` (null: after the first node), costing its cost plus the step, with
    // every later cost grown by the step; null, and nothing changed, when `after` is not in the
    // path or the path is empty. It becomes current when none is.
    AIPathNode* InsertAfter(const AIPoint& point, uint16_t stepCost, uint32_t value,
                            AIPathNode* after);
    // Unlinks and frees the node, every later cost shrunk by its step; a removed current node
    // passes the cursor on (to the last node when none follows). Returns the next node.
    AIPathNode* Remove(AIPathNode* node);
    AIPathNode* RemoveCurrent();
    // The current point (no point when none); returns the current node.
    AIPathNode* GetCurrent(AIPoint* out) const;
    // The point after the current node (no point when none); returns that node.
    AIPathNode* PeekNext(AIPoint* out) const;
    // The cursor moves on; its new point (no point at the end) and node.
    AIPathNode* Advance(AIPoint* out);
    // The cursor moves on; an empty cursor stays empty.
    AIPathNode* StepOn();
    // The cursor moves back when a node is before it; returns the current node.
    AIPathNode* StepBack();
    // The node's cost; the last node's for null; 0 for an empty path.
    int16_t CostAt(const AIPathNode* node) const;
    // The last node's value; -1 for an empty path.
    int32_t LastValue() const;
    // The point before the last and the last, when the path has two nodes or more.
    void LastTwoPoints(AIPoint* before, AIPoint* last) const;
    // Appends other's nodes with their own steps and values; the copy of other's current node
    // becomes current.
    void CopyFrom(const AIPath& other);

    // Freed nodes kept for reuse.
    static int FreeNodeCount();
};

// The cube search's candidate paths: 25 slots, the count (one past the highest slot in use, the
// scan limit) and an iteration index (-1 before the first).
struct AIPathArray {
    static constexpr int kSlotCount = 25;
    // What Add answers when no slot can be had.
    static constexpr int16_t kNoSlot = kSlotCount;

    AIPath mPaths[kSlotCount];
    uint16_t mCount = 0;
    int16_t mIndex = -1;

    AIPathArray() = default;
    ~AIPathArray() { Clear(); }
    AIPathArray(const AIPathArray&) = delete;
    AIPathArray& operator=(const AIPathArray&) = delete;

    // The first empty slot up to the count. With all 25 in use, the slot other than `keepSlot`
    // whose last value is greatest above 0 is freed and returned; kNoSlot when none qualifies.
    int16_t Add(int16_t keepSlot);
    // The first non-empty slot; -1 when none.
    int16_t First();
    // The next non-empty slot after the index, below the count; -1 when none.
    int16_t Next();
    // Frees the slot's path; the count drops past trailing empty slots, never below 1.
    void Remove(int16_t slot);
    // Frees every path, last slot first.
    void Clear();

private:
    void LowerCount();
};
