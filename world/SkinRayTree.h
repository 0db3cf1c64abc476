#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Vector3.h"

class SkinRes;

// A box tree over a skin's posed triangles, so that a segment meets only the triangles whose boxes
// it passes nearer than the best hit so far. The tree's shape is made at the first fit, from the
// pose of that moment; later fits only refit the boxes, so every pose is answered exactly, a pose
// far from the first one only less quickly.
class SkinRayTree {
public:
    // One triangle of a leaf: its index in the definition and the vertex-buffer entries of its
    // corners.
    struct Slot {
        uint32_t mTriangle = 0;
        uint16_t mVertices[3] = {};
    };

    // Fits the boxes to the vertex buffer (making the tree first when it is empty). The buffer
    // holds every vertex the definition's corners name.
    void Fit(const std::vector<Vector3>& vertices, const SkinRes& definition);
    void Clear();

    // Calls visit(slots, count) for each leaf whose triangles the segment may cross at a squared
    // distance from start of at most `limit`, nearest leaf first. `limit` is read again before each
    // leaf, so a visitor that finds a hit narrows the rest of the walk by lowering it. A leaf is
    // never skipped when one of its triangles could be hit within the limit: the boxes allow for
    // the point tests' tolerance and the rounding of the segment's coordinates.
    template <class Visit>
    void Walk(const Vector3& start, const Vector3& end, const float& limit, Visit&& visit) const;

private:
    // A leaf when mCount > 0 (slots mFirst onwards), else the parent of nodes mFirst and mFirst + 1.
    struct Node {
        BBox mBox;
        uint32_t mFirst = 0;
        uint32_t mCount = 0;
    };
    struct Segment {
        float mStart[3];
        float mDelta[3];
        float mInverse[3];
        double mLength;
        float mMargin;
    };
    static constexpr int kLeafSize = 4;
    static constexpr int kStackSize = 64;

    void Build(const std::vector<Vector3>& vertices, const SkinRes& definition);
    void Split(uint32_t node, uint32_t first, uint32_t count, const std::vector<Vector3>& centres, int depth);
    static Segment MakeSegment(const Vector3& start, const Vector3& end);
    // The distance along the segment to where it enters the node's box widened by the segment's
    // margin; negative when it passes clear.
    static double EntryDistance(const Node& node, const Segment& segment);
    static bool Beyond(double entry, const Segment& segment, float limit);

    std::vector<Node> mNodes;
    std::vector<Slot> mSlots;
};

template <class Visit>
void SkinRayTree::Walk(const Vector3& start, const Vector3& end, const float& limit, Visit&& visit) const
{
    if (mNodes.empty())
        return;
    const Segment segment = MakeSegment(start, end);
    struct Pending {
        uint32_t node;
        double entry;
    };
    Pending stack[kStackSize];
    int depth = 0;
    const double rootEntry = EntryDistance(mNodes[0], segment);
    if (rootEntry >= 0.0)
        stack[depth++] = {0, rootEntry};
    while (depth > 0) {
        const Pending next = stack[--depth];
        if (Beyond(next.entry, segment, limit))
            continue;
        const Node& node = mNodes[next.node];
        if (node.mCount > 0) {
            visit(&mSlots[node.mFirst], int(node.mCount));
            continue;
        }
        Pending near{node.mFirst, EntryDistance(mNodes[node.mFirst], segment)};
        Pending far{node.mFirst + 1, EntryDistance(mNodes[node.mFirst + 1], segment)};
        if (far.entry >= 0.0 && (near.entry < 0.0 || far.entry < near.entry))
            std::swap(near, far);
        if (far.entry >= 0.0)
            stack[depth++] = far;
        if (near.entry >= 0.0)
            stack[depth++] = near;
    }
}
