/*
 * Builds and refits a binary box tree over a skin's posed triangles, and supplies the segment
 * tests that Walk prunes with. Fit calls Build when the tree is empty; Build makes one slot per
 * triangle, and Split halves the slot ranges until they are small enough for leaves. Nodes, slots
 * and triangles refer to each other by index. Fit then fills the boxes from the back of the node
 * list and has to run again whenever the vertices move. Walk makes one Segment, visits nodes by
 * EntryDistance and drops those that Beyond puts past the limit.
 */
#include "world/SkinRayTree.h"

#include <numeric>

#include "world/SkinRes.h"

namespace {
// The point test accepts a point a thousandth of the triangle's edges outside it; a triangle's
// box grows by ten times that, and by a small fixed amount for triangles of no size. A sliver
// grows further: the rounding of its barycentric solve grows with size^3 / area.
constexpr float kToleranceGrowth = 0.01f;
constexpr float kFixedGrowth = 0.01f;
constexpr double kSliverGrowth = 4e-6;
constexpr double kSmallestArea = 5e-4;
// Per unit of the segment's coordinates: far above the rounding of a crossing point.
constexpr double kRoundingMargin = 1e-5;
constexpr double kDistanceSlack = 1e-4;

float At(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

BBox TriangleBox(const std::vector<Vector3>& vertices, const SkinRayTree::Slot& slot)
{
    BBox box;
    box.Reset();
    for (uint16_t v : slot.mVertices)
        box.Extend(vertices[v]);
    const Vector3 size = Minus(box.max, box.min);
    const double extent = std::max({size.x, size.y, size.z});
    const Vector3& p0 = vertices[slot.mVertices[0]];
    const Vector3 twiceArea = Cross(Minus(vertices[slot.mVertices[1]], p0), Minus(vertices[slot.mVertices[2]], p0));
    const double area = std::max(std::sqrt(double(twiceArea.LengthSquared())), kSmallestArea);
    // With an extent of 10 and a cross product of length 50, the growth is 0.1 + 0.01 + 0.00008,
    // about 0.11. A sliver of the same extent whose cross product has length 0.01 gets 0.4 from
    // the last term, 0.51 in all. The floor on the divisor keeps a triangle of no area from
    // dividing by zero.
    const float grow = float(kToleranceGrowth * extent + kFixedGrowth + kSliverGrowth * extent * extent * extent / area);
    const Vector3 g{grow, grow, grow};
    box.min = Minus(box.min, g);
    box.max = Plus(box.max, g);
    return box;
}

void Enclose(BBox& box, const BBox& other)
{
    box.Extend(other.min);
    box.Extend(other.max);
}
}

void SkinRayTree::Clear()
{
    mNodes.clear();
    mSlots.clear();
}

// The definition is read only while the tree is empty. The slots keep its triangle and vertex
// indices afterwards, so a change of definition needs Clear before the next Fit.
void SkinRayTree::Fit(const std::vector<Vector3>& vertices, const SkinRes& definition)
{
    if (mNodes.empty())
        Build(vertices, definition);
    // Children always follow their parent, so one pass from the back refits every box.
    for (size_t i = mNodes.size(); i-- > 0;) {
        Node& node = mNodes[i];
        node.mBox.Reset();
        if (node.mCount == 0) {
            Enclose(node.mBox, mNodes[node.mFirst].mBox);
            Enclose(node.mBox, mNodes[node.mFirst + 1].mBox);
            continue;
        }
        for (uint32_t s = 0; s < node.mCount; ++s)
            Enclose(node.mBox, TriangleBox(vertices, mSlots[node.mFirst + s]));
    }
}

void SkinRayTree::Build(const std::vector<Vector3>& vertices, const SkinRes& definition)
{
    const std::vector<SkinTriangle>& triangles = definition.mTriangles;
    if (triangles.empty())
        return;
    mSlots.resize(triangles.size());
    std::vector<Vector3> centres(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        Slot& slot = mSlots[t];
        slot.mTriangle = uint32_t(t);
        Vector3 sum;
        for (int k = 0; k < 3; ++k) {
            slot.mVertices[k] = definition.mCorners[triangles[t].mCorners[k]].mVertex;
            sum.AddTo(vertices[slot.mVertices[k]]);
        }
        // The sum of the corners is three times the centre. Split only compares these values with
        // each other, so the factor changes nothing.
        centres[t] = sum;
    }
    // Only a starting size: halving can leave fewer than kLeafSize slots in a leaf, so more nodes
    // may be needed. Growth moves the nodes, which is why Split takes a node's index and looks it
    // up again instead of holding a reference.
    mNodes.reserve(2 * triangles.size() / kLeafSize + 2);
    mNodes.emplace_back();
    Split(0, 0, uint32_t(mSlots.size()), centres, 0);
}

void SkinRayTree::Split(uint32_t node, uint32_t first, uint32_t count, const std::vector<Vector3>& centres,
                        int depth)
{
    // Halving keeps the depth near log2 of the count, far within the walk's stack.
    if (count <= uint32_t(kLeafSize) || depth >= kStackSize - 2) {
        mNodes[node].mFirst = first;
        mNodes[node].mCount = count;
        return;
    }
    BBox spread;
    spread.Reset();
    for (uint32_t s = first; s < first + count; ++s)
        spread.Extend(centres[mSlots[s].mTriangle]);
    const Vector3 size = Minus(spread.max, spread.min);
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    const auto begin = mSlots.begin() + first;
    // Puts the lower half before the middle slot without sorting either side, so each child owns
    // one unbroken range; 5 slots become 2 and 3. Centres are looked up by triangle index because
    // the slots themselves move. The index also breaks ties, so equal centres still have one
    // definite order.
    std::nth_element(begin, begin + count / 2, begin + count, [&](const Slot& a, const Slot& b) {
        const float ca = At(centres[a.mTriangle], axis);
        const float cb = At(centres[b.mTriangle], axis);
        return ca < cb || (ca == cb && a.mTriangle < b.mTriangle);
    });
    const uint32_t children = uint32_t(mNodes.size());
    mNodes[node].mFirst = children;
    mNodes[node].mCount = 0;
    mNodes.emplace_back();
    mNodes.emplace_back();
    Split(children, first, count / 2, centres, depth + 1);
    Split(children + 1, first + count / 2, count - count / 2, centres, depth + 1);
}

SkinRayTree::Segment SkinRayTree::MakeSegment(const Vector3& start, const Vector3& end)
{
    Segment segment{};
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    double reach = 0.0;
    double lengthSquared = 0.0;
    for (int i = 0; i < 3; ++i) {
        segment.mStart[i] = s[i];
        segment.mDelta[i] = e[i] - s[i];
        // The zero stored for an axis without movement is a filler; EntryDistance tests such an
        // axis by position and never multiplies by it.
        segment.mInverse[i] = segment.mDelta[i] != 0.0f ? 1.0f / segment.mDelta[i] : 0.0f;
        reach += std::fabs(double(s[i])) + std::fabs(double(e[i]));
        lengthSquared += double(segment.mDelta[i]) * segment.mDelta[i];
    }
    segment.mLength = std::sqrt(lengthSquared);
    // A segment from (100, 0, 0) to (200, 0, 0) has a reach of 300 and so a margin of about 0.003.
    segment.mMargin = float(kRoundingMargin * reach + 1e-6);
    return segment;
}

double SkinRayTree::EntryDistance(const Node& node, const Segment& segment)
{
    const float lo[3] = {node.mBox.min.x, node.mBox.min.y, node.mBox.min.z};
    const float hi[3] = {node.mBox.max.x, node.mBox.max.y, node.mBox.max.z};
    // Each axis narrows the range of segment fractions inside the box. If x runs from 0 to 100 and
    // the box spans 25 to 50, the range is about 0.25 to 0.5 and the result about 25. A start
    // inside the box gives 0, because the range begins there.
    float enter = 0.0f;
    float leave = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float low = lo[i] - segment.mMargin;
        const float high = hi[i] + segment.mMargin;
        if (segment.mDelta[i] == 0.0f) {
            if (segment.mStart[i] < low || segment.mStart[i] > high)
                return -1.0;
            continue;
        }
        float t0 = (low - segment.mStart[i]) * segment.mInverse[i];
        float t1 = (high - segment.mStart[i]) * segment.mInverse[i];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // A NaN refuses nothing: its segment crosses no triangle either way.
    if (enter > leave)
        return -1.0;
    return double(enter) * segment.mLength;
}

bool SkinRayTree::Beyond(double entry, const Segment& segment, float limit)
{
    // The limit is a squared distance, so the entry is squared too, but only when positive: a box
    // at or around the start is never beyond. An entry of 10 against a limit of 81 is dropped, as
    // 100 exceeds 81.0081.
    const double nearest = entry - double(segment.mMargin);
    return nearest > 0.0 && nearest * nearest > double(limit) * (1.0 + kDistanceSlack);
}
