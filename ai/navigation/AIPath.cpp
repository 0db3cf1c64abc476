/*
 * Keeps routes as linked lists whose nodes come from a free list shared by the paths, and a fixed
 * table of candidate routes. Costs are running totals, so inserting or removing a node shifts the
 * totals after it, while a node's own step is recovered by subtraction. The table hands out empty
 * slots and, when full, gives up the path with the greatest last value; its count is a scan limit,
 * not a number of paths.
 */
#include "ai/navigation/AIPath.h"

namespace {

// Freed nodes, chained through mNext.
AIPathNode* sFreeNodes = nullptr;
int sFreeNodeCount = 0;

AIPathNode* NewNode(const AIPoint& point, uint32_t value)
{
    AIPathNode* node = sFreeNodes;
    if (node != nullptr) {
        // A reused node is reset to defaults below, which drops the links and cost of its former
        // path.
        sFreeNodes = node->mNext;
        --sFreeNodeCount;
        *node = AIPathNode();
    } else {
        node = new AIPathNode();
    }
    node->mPoint.AssignClear(point);
    node->mValue = value;
    return node;
}

void FreeNode(AIPathNode* node)
{
    // mNext now belongs to the free list, so a caller must read the successor before freeing, as
    // Clear does.
    node->mNext = sFreeNodes;
    sFreeNodes = node;
    ++sFreeNodeCount;
}

void AddToCostsFrom(AIPathNode* node, int delta)
{
    for (; node != nullptr; node = node->mNext)
        node->mCost = uint16_t(node->mCost + delta);
}

void CopyPoint(const AIPathNode* node, AIPoint* out)
{
    if (node != nullptr)
        out->Assign(node->mPoint);
    else
        out->Assign(AIPoint());
}

}  // namespace

uint16_t AIPathNode::StepCost() const
{
    // The 16-bit cast undoes wrapping: a total of 65530 plus a step of 10 is stored as 4, and 4 -
    // 65530 gives 10 again.
    return mPrev != nullptr ? uint16_t(mCost - mPrev->mCost) : mCost;
}

void AIPath::Zero() { mFirst = mLast = mCurrent = nullptr; }

void AIPath::Clear()
{
    for (AIPathNode* node = mFirst; node != nullptr;) {
        AIPathNode* next = node->mNext;
        FreeNode(node);
        node = next;
    }
    Zero();
}

AIPathNode* AIPath::Append(const AIPoint& point, uint16_t stepCost, uint32_t value)
{
    AIPathNode* node = NewNode(point, value);
    node->mCost = uint16_t((mLast != nullptr ? mLast->mCost : 0) + stepCost);
    node->mPrev = mLast;
    if (mLast != nullptr)
        mLast->mNext = node;
    else
        mFirst = node;
    mLast = node;
    if (mCurrent == nullptr)
        mCurrent = node;
    return node;
}

AIPathNode* AIPath::InsertAfter(const AIPoint& point, uint16_t stepCost, uint32_t value,
                                AIPathNode* after)
{
    AIPathNode* at = mFirst;
    while (at != nullptr && after != nullptr && at != after)
        at = at->mNext;
    if (at == nullptr)
        return nullptr;
    // Append takes care of mLast; past this point the node has a successor, which the relinking
    // relies on.
    if (at == mLast)
        return Append(point, stepCost, value);
    AIPathNode* node = NewNode(point, value);
    node->mCost = uint16_t(at->mCost + stepCost);
    node->mPrev = at;
    node->mNext = at->mNext;
    at->mNext->mPrev = node;
    at->mNext = node;
    // Totals 10, 20, 30 with a step of 5 inserted after the first become 10, 15, 25, 35.
    AddToCostsFrom(node->mNext, stepCost);
    if (mCurrent == nullptr)
        mCurrent = node;
    return node;
}

AIPathNode* AIPath::Remove(AIPathNode* node)
{
    // The cursor and the ends are known members; any other node is looked for.
    AIPathNode* at = node != nullptr && (node == mCurrent || node == mLast || node == mFirst) ? node : mFirst;
    while (at != nullptr && at != node)
        at = at->mNext;
    if (at == nullptr)
        return nullptr;
    AIPathNode* next = node->mNext;
    // Has to run before the node is freed, as the step is read from its cost and predecessor:
    // removing the middle of 10, 15, 25 leaves 10, 20.
    AddToCostsFrom(next, -int(node->StepCost()));
    (node->mPrev != nullptr ? node->mPrev->mNext : mFirst) = next;
    (next != nullptr ? next->mPrev : mLast) = node->mPrev;
    if (mCurrent == node)
        mCurrent = next;
    if (mCurrent == nullptr)
        mCurrent = mLast;
    FreeNode(node);
    return next;
}

AIPathNode* AIPath::RemoveCurrent()
{
    return mCurrent != nullptr ? Remove(mCurrent) : nullptr;
}

AIPathNode* AIPath::GetCurrent(AIPoint* out) const
{
    CopyPoint(mCurrent, out);
    return mCurrent;
}

AIPathNode* AIPath::PeekNext(AIPoint* out) const
{
    AIPathNode* next = mCurrent != nullptr ? mCurrent->mNext : nullptr;
    CopyPoint(next, out);
    return next;
}

AIPathNode* AIPath::Advance(AIPoint* out)
{
    StepOn();
    CopyPoint(mCurrent, out);
    return mCurrent;
}

AIPathNode* AIPath::StepOn()
{
    if (mCurrent != nullptr)
        mCurrent = mCurrent->mNext;
    return mCurrent;
}

AIPathNode* AIPath::StepBack()
{
    // A cursor that has run off the end is null, and stepping back does not recover it.
    if (mCurrent != nullptr && mCurrent->mPrev != nullptr)
        mCurrent = mCurrent->mPrev;
    return mCurrent;
}

int16_t AIPath::CostAt(const AIPathNode* node) const
{
    if (node == nullptr)
        node = mLast;
    return node != nullptr ? int16_t(node->mCost) : 0;
}

int32_t AIPath::LastValue() const { return mLast != nullptr ? int32_t(mLast->mValue) : -1; }

void AIPath::LastTwoPoints(AIPoint* before, AIPoint* last) const
{
    if (mLast == nullptr || mLast->mPrev == nullptr)
        return;
    before->Assign(mLast->mPrev->mPoint);
    last->Assign(mLast->mPoint);
}

void AIPath::CopyFrom(const AIPath& other)
{
    for (const AIPathNode* node = other.mFirst; node != nullptr; node = node->mNext) {
        // The first node's step is its whole cost, so the copied totals continue from this path's
        // own last cost.
        AIPathNode* copy = Append(node->mPoint, node->StepCost(), node->mValue);
        if (node == other.mCurrent)
            mCurrent = copy;
    }
}

int AIPath::FreeNodeCount() { return sFreeNodeCount; }

int16_t AIPathArray::Add(int16_t keepSlot)
{
    // One slot past the count is tried too: with slots 0..2 in use, slot 3 is returned and the
    // count becomes 4. The slot is still empty, so until a path is put there the next Add returns
    // it again.
    const int limit = mCount < kSlotCount ? mCount : kSlotCount - 1;
    for (int slot = 0; slot <= limit; ++slot) {
        if (mPaths[slot].IsEmpty()) {
            if (slot == mCount)
                ++mCount;
            return int16_t(slot);
        }
    }
    int worst = kNoSlot;
    uint32_t worstValue = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const AIPathNode* last = mPaths[slot].mLast;
        if (slot != keepSlot && last != nullptr && last->mValue > worstValue) {
            worst = slot;
            worstValue = last->mValue;
        }
    }
    if (worst != kNoSlot)
        mPaths[worst].Clear();
    return int16_t(worst);
}

int16_t AIPathArray::First()
{
    mIndex = -1;
    return mCount == 0 ? int16_t(-1) : Next();
}

int16_t AIPathArray::Next()
{
    for (int slot = mIndex + 1; slot < mCount && slot < kSlotCount; ++slot) {
        if (!mPaths[slot].IsEmpty()) {
            mIndex = int16_t(slot);
            return mIndex;
        }
    }
    // The index is left alone, so a repeated call answers -1 again until a later slot is filled.
    return -1;
}

void AIPathArray::Remove(int16_t slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    mPaths[slot].Clear();
    LowerCount();
}

void AIPathArray::Clear()
{
    for (int slot = kSlotCount - 1; slot >= 0; --slot) {
        if (!mPaths[slot].IsEmpty()) {
            mPaths[slot].Clear();
            LowerCount();
        }
    }
}

void AIPathArray::LowerCount()
{
    // A count of 5 with slots 3 and 4 empty and 2 in use drops to 3. A count of 1 may stand for an
    // empty table, which First handles by finding no slot.
    while (mCount > 1 && mPaths[mCount - 1].IsEmpty())
        --mCount;
}
