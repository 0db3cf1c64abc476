/*
 * Narrows a trace to the actors whose bounds its segment may meet, so that the caller need not
 * test the whole list. Of finds or claims the kept bounds of a list, and Refresh brings them up to
 * date, wholly through Rebuild or slot by slot through Retake. Begin turns a segment into a bit
 * set of slots from the grid and the mask groups, and Candidate settles each slot by mask and box.
 * Beyond and AnsweringUpToLast count from a finished pass, so no refresh may come in between.
 */
#include "game/ActorTraceBounds.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "entities/Actor.h"
#include "game/WorldTrace.h"
#include "objects/EntityRecord.h"
#include "objects/VectorProperty.h"
#include "world/RenderObject.h"

namespace {

// Beyond this a segment's rounding could outgrow the bounds' margins: such segments and bounds
// are not filtered.
constexpr float kFilteredExtent = 1e5f;
// An axis along which the segment moves less than this counts as flat, which keeps 1 / delta
// finite in Begin.
constexpr float kNoLength = 1e-30f;
constexpr int kEntityBitGroups = 4;
constexpr uint32_t kFirstEntityBit = 0x100000;
constexpr int16_t kNoSlot = -1;

ActorTraceBounds gKept[ActorTraceBounds::kKeptLists];
int gNextKept = 0;

BBox Everywhere()
{
    const float inf = std::numeric_limits<float>::infinity();
    return BBox{{-inf, -inf, -inf}, {inf, inf, inf}};
}

// Whether group g holds bounds answering `masks`.
bool InGroup(int g, uint32_t masks)
{
    // The first four groups test one bit each, so g = 2 tests 0x400000; the last takes any bit
    // outside kTraceMask_Entities. A mask can be in several groups.
    return g < kEntityBitGroups ? (masks & (kFirstEntityBit << g)) != 0 : (masks & ~kTraceMask_Entities) != 0;
}

}  // namespace

ActorTraceBounds& ActorTraceBounds::Of(const EntityList& list)
{
    ActorTraceBounds* kept = nullptr;
    for (ActorTraceBounds& b : gKept)
        if (b.mList == &list)
            kept = &b;
    if (!kept) {
        kept = &gKept[gNextKept];
        gNextKept = (gNextKept + 1) % kKeptLists;
        kept->mList = &list;
        // A stamp that differs from the list's makes Refresh rebuild, whatever the displaced list
        // left behind.
        kept->mListStamp = list.GetStamp() - 1;
    }
    kept->Refresh();
    return *kept;
}

// Reads one actor afresh into its slot, grid box and group bits, but leaves mGrid alone: Rebuild
// hands over all boxes at the end, Retake just one. The cast is unchecked, so the list may hold
// nothing but actors.
void ActorTraceBounds::Take(int i)
{
    Slot& slot = mSlots[size_t(i)];
    EntityRecord* record = mList->GetAt(i);
    slot.entity = record ? static_cast<actor*>(record->mEntity) : nullptr;
    slot.masks = 0;
    slot.index = -1;
    mGridBoxes[size_t(i)] = BBox{};
    if (slot.entity) {
        int side = 0;
        int index = -1;
        // A record listed twice is taken at every trace.
        if (slot.entity->mPos.GetPlace(&side, &index) &&
            (mSlotOf[side][index] == kNoSlot || mSlotOf[side][index] == i)) {
            slot.side = side;
            slot.index = index;
            mSlotOf[side][index] = int16_t(i);
        }
        slot.masks = slot.entity->GetTraceBounds(&slot.box);
        const float corners[] = {slot.box.min.x, slot.box.min.y, slot.box.min.z,
                                 slot.box.max.x, slot.box.max.y, slot.box.max.z};
        // Written as a negated test so that a NaN corner, which fails the comparison, also makes
        // the bound everywhere.
        slot.everywhere = !std::all_of(std::begin(corners), std::end(corners),
                                       [](float c) { return std::fabs(c) < kFilteredExtent; });
        // No store reports a move of an actor without a place, so an endless box keeps it near for
        // Candidate to take again.
        mGridBoxes[size_t(i)] = slot.index < 0 || slot.everywhere ? Everywhere() : slot.box;
    }
    const uint64_t bit = uint64_t(1) << (i % 64);
    for (int g = 0; g < kMaskGroups; ++g) {
        uint64_t& word = mGroups[g][i / 64];
        word = InGroup(g, slot.masks) ? word | bit : word & ~bit;
    }
}

void ActorTraceBounds::Retake(int i)
{
    Take(i);
    mGrid.Set(size_t(i), mGridBoxes[size_t(i)]);
}

void ActorTraceBounds::Rebuild()
{
    if (mSlots.empty()) {
        mSlots.reserve(EntityList::kMaxEntities);
        mGridBoxes.reserve(EntityList::kMaxEntities);
    }
    std::fill(&mSlotOf[0][0], &mSlotOf[0][0] + 2 * EntityList::kMaxEntities, kNoSlot);
    mCount = mList->GetCount();
    mSlots.assign(size_t(mCount), Slot{});
    mGridBoxes.assign(size_t(mCount), BBox{});
    for (int i = 0; i < mCount; ++i)
        Take(i);
    mGrid.Take(mGridBoxes);
}

void ActorTraceBounds::Refresh()
{
    const uint32_t generation = RenderObject::BoundsGeneration();
    const uint32_t stores = PositionProperty::GetStoreCount();
    // The unsigned difference stays right when the store count wraps: 2 - 0xFFFFFFFF is 3.
    if (mListStamp != mList->GetStamp() || mBoundsGeneration != generation ||
        stores - mStoresSeen > PositionProperty::kStoreRing) {
        mListStamp = mList->GetStamp();
        mBoundsGeneration = generation;
        mStoresSeen = stores;
        Rebuild();
        return;
    }
    for (; mStoresSeen != stores; ++mStoresSeen) {
        int side = 0;
        int index = 0;
        if (!PositionProperty::GetStorePlace(mStoresSeen, &side, &index))
            continue;
        const int i = mSlotOf[side][index];
        // mSlotOf keeps its entry when an actor leaves a place, so the slot must still name this
        // place.
        if (i != kNoSlot && mSlots[size_t(i)].side == side && mSlots[size_t(i)].index == index)
            Retake(i);
    }
}

ActorTraceBounds::Query ActorTraceBounds::Begin(const Vector3& start, const Vector3& end, uint32_t mask,
                                                float reach, uint64_t* words)
{
    Query query;
    const float a[3] = {start.x, start.y, start.z};
    const float b[3] = {end.x, end.y, end.z};
    query.filtered = true;
    for (int i = 0; i < 3; ++i) {
        query.start[i] = a[i];
        const float delta = b[i] - a[i];
        query.flat[i] = std::fabs(delta) < kNoLength;
        query.inverse[i] = query.flat[i] ? 0.0f : 1.0f / delta;
        query.filtered = query.filtered && std::fabs(a[i]) < kFilteredExtent && std::fabs(b[i]) < kFilteredExtent;
    }
    // Unfiltered segments meet every bound near.
    query.reach = query.filtered && reach < 1.0f ? reach : 1.0f;
    query.reached = query.reach < 1.0f ? Plus(start, Scaled(Minus(end, start), query.reach)) : end;
    query.end = end;
    query.mask = mask;
    query.words = (mCount + 63) / 64;
    mGrid.NearSegment(start, query.reached, words);
    bool asked[kMaskGroups];
    for (int g = 0; g < kMaskGroups; ++g)
        asked[g] = InGroup(g, mask);
    for (int w = 0; w < query.words; ++w)
        words[w] &= Answering(asked, w);
    return query;
}

// Sharing a group is looser than sharing a mask bit, as all bits outside the entity masks fall
// into one group. Candidate therefore compares the masks themselves.
uint64_t ActorTraceBounds::Answering(const bool* asked, int w) const
{
    uint64_t answering = 0;
    for (int g = 0; g < kMaskGroups; ++g)
        answering |= asked[g] ? mGroups[g][w] : 0;
    return answering;
}

// Tries the cheap count first. With enough 10, 3 handed over and 2 met beyond, 5 are left: if 4
// answering slots lie outside the near cells, the result is 2 + 4 = 6 and the grid is not asked.
// Otherwise only slots in cells from the reach to the end count.
int ActorTraceBounds::Beyond(const Pass& pass, int enough) const
{
    const Query& query = pass.query;
    if (query.reach >= 1.0f)
        return pass.beyond;
    enough -= pass.handed + pass.beyond;
    bool asked[kMaskGroups];
    for (int g = 0; g < kMaskGroups; ++g)
        asked[g] = InGroup(g, query.mask);
    // Outside the near cells: anywhere, or else in the cells beyond the reach.
    int anywhere = 0;
    for (int w = 0; w < query.words; ++w)
        anywhere += std::popcount(Answering(asked, w) & ~pass.near[w]);
    if (anywhere <= enough)
        return pass.beyond + anywhere;
    uint64_t far[kSlotWords];
    mGrid.NearSegment(query.reached, query.end, far);
    int farther = 0;
    for (int w = 0; w < query.words; ++w)
        farther += std::popcount(Answering(asked, w) & far[w] & ~pass.near[w]);
    return pass.beyond + farther;
}

int ActorTraceBounds::AnsweringUpToLast(const Pass& pass) const
{
    if (pass.lastHanded < 0)
        return 0;
    bool asked[kMaskGroups];
    for (int g = 0; g < kMaskGroups; ++g)
        asked[g] = InGroup(g, pass.query.mask);
    const int last = pass.lastHanded / 64;
    int count = 0;
    for (int w = 0; w < last; ++w)
        count += std::popcount(Answering(asked, w));
    // Keeps the bits up to and including the last slot: for slot 70 the shift is 63 - 6 = 57,
    // leaving the 7 bits of slots 64 to 70.
    const uint64_t upTo = ~uint64_t(0) >> (63 - pass.lastHanded % 64);
    return count + std::popcount(Answering(asked, last) & upTo);
}

// Without a branch on the data: rays meet boxes at random.
inline ActorTraceBounds::Meeting ActorTraceBounds::Meets(const Query& query, const BBox& box)
{
    // first and last are where the segment enters and leaves the box, as fractions of its length.
    // From x = 0 to 10 against a box from 4 to 6 they become 0.4 and 0.6: near for a reach of 0.5,
    // beyond for 0.3.
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    float first = 0.0f;
    float last = 1.0f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (query.flat[i]) {
            inside = inside & (query.start[i] >= lo[i]) & (query.start[i] <= hi[i]);
            continue;
        }
        const float a = (lo[i] - query.start[i]) * query.inverse[i];
        const float b = (hi[i] - query.start[i]) * query.inverse[i];
        first = std::max(first, std::min(a, b));
        last = std::min(last, std::max(a, b));
    }
    const bool meets = inside & (first <= last);
    return !meets ? Meeting::kMissed : first <= query.reach ? Meeting::kNear : Meeting::kBeyond;
}

ActorTraceBounds::Meeting ActorTraceBounds::Candidate(int i, const Query& query)
{
    Slot& slot = mSlots[size_t(i)];
    if (!slot.entity)
        return Meeting::kMissed;
    // Comes before the mask and box tests because it may change both.
    if (slot.index < 0)
        Retake(i);
    if (!(query.mask & slot.masks))
        return Meeting::kMissed;
    return query.filtered && !slot.everywhere ? Meets(query, slot.box) : Meeting::kNear;
}
