#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/BoxGrid.h"
#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/EntityList.h"

class actor;

// The broad phase of the entity pass over one actor list: each listed actor's trace bound
// (actor::GetTraceBounds) on a grid over x and z, grouped by the mask bits it answers, kept from
// trace to trace. All bounds are taken again when the list changed or any render object's bounds
// may have changed (RenderObject::BoundsGeneration); one actor's when its position was stored
// (PositionProperty's store ring; more stores than the ring holds take all again); an actor whose
// position has no place, at every trace.
class ActorTraceBounds {
public:
    static constexpr int kSlotWords = EntityList::kMaxEntities / 64;
    // Lists whose bounds are kept at once: the server's, the client's, and those of tests.
    static constexpr int kKeptLists = 4;

    // The kept bounds of `list`, brought up to date.
    static ActorTraceBounds& Of(const EntityList& list);

    // One pass over the bounds, kept for Beyond.
    struct Pass;

    // Calls fn(actor) in slot order for each listed actor whose bound the segment may meet before
    // the parameter `reach` (0 at start, 1 at end) and that answers `mask`: every actor whose
    // TraceBoundingSphere can answer 1 with an entry up to `reach`, and some others.
    template <class Fn>
    void ForEachCandidate(const Vector3& start, const Vector3& end, uint32_t mask, float reach, Pass& pass, Fn fn);
    // At least how many answering bounds other than those handed over the pass's segment meets
    // beyond its reach; a bound tight enough for them and those handed over to number at most
    // `enough`, when it can.
    int Beyond(const Pass& pass, int enough) const;
    // How many listed actors answering the pass's mask lie in slots up to the last one handed over.
    int AnsweringUpToLast(const Pass& pass) const;

private:
private:
    // One trace as the slab test reads it.
    struct Query {
        float start[3];
        float inverse[3];
        bool flat[3];
        // False for a segment too far out or not finite: no box rejects it.
        bool filtered;
        float reach;
        // The segment's point at `reach`.
        Vector3 reached;
        Vector3 end;
        uint32_t mask;
        int words;
    };
    // What is kept of one slot's actor.
    struct Slot {
        actor* entity = nullptr;
        int32_t side = 0;
        // The position's place; -1 while it has none.
        int32_t index = -1;
        uint32_t masks = 0;
        // A bound too far out or not finite: no segment misses it.
        bool everywhere = false;
        BBox box;
    };

    void Refresh();
    void Rebuild();
    void Take(int i);
    void Retake(int i);
    // The query, with the slots near the segment whose groups answer the mask set in `words`.
    Query Begin(const Vector3& start, const Vector3& end, uint32_t mask, float reach, uint64_t* words);
    uint64_t Answering(const bool* asked, int w) const;
    enum class Meeting { kMissed, kNear, kBeyond };
    // Whether the slot's actor answers the mask and its bound may meet the segment, and where.
    Meeting Candidate(int i, const Query& query);
    static Meeting Meets(const Query& query, const BBox& box);

    const EntityList* mList = nullptr;
    uint32_t mListStamp = 0;
    uint32_t mBoundsGeneration = 0;
    uint32_t mStoresSeen = 0;
    int mCount = 0;
    std::vector<Slot> mSlots;
    std::vector<BBox> mGridBoxes;
    BoxGrid mGrid;
    // One group per entity mask bit, then one for any other bit.
    static constexpr int kMaskGroups = 5;
    uint64_t mGroups[kMaskGroups][kSlotWords] = {};
    // The slot of each place of a side, -1 for none.
    int16_t mSlotOf[2][EntityList::kMaxEntities];
};

struct ActorTraceBounds::Pass {
    Query query;
    // The slots of the cells near the segment that answer the mask.
    uint64_t near[kSlotWords];
    int handed = 0;
    int lastHanded = -1;
    // Of those near, how many bounds the segment meets beyond the reach.
    int beyond = 0;
};

template <class Fn>
void ActorTraceBounds::ForEachCandidate(const Vector3& start, const Vector3& end, uint32_t mask, float reach,
                                        Pass& pass, Fn fn)
{
    pass.query = Begin(start, end, mask, reach, pass.near);
    pass.handed = 0;
    pass.lastHanded = -1;
    pass.beyond = 0;
    for (int w = 0; w < pass.query.words; ++w)
        for (uint64_t bits = pass.near[w]; bits; bits &= bits - 1) {
            const int i = w * 64 + std::countr_zero(bits);
            const Meeting meeting = Candidate(i, pass.query);
            if (meeting == Meeting::kNear) {
                fn(mSlots[size_t(i)].entity);
                ++pass.handed;
                pass.lastHanded = i;
            }
            pass.beyond += meeting == Meeting::kBeyond;
        }
}

