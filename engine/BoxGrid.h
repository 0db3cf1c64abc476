#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Vector3.h"

// Boxes over a grid of kSide by kSide cells on x and z, laid across the boxes as they were
// taken: each cell has a bit for every box that reaches it, a box beyond the grid reaching its
// edge cells. A query takes the bits of the cells it reaches, so it meets only nearby boxes,
// still in list order. The room is kept.
class BoxGrid {
public:
    static constexpr int kSide = 16;
    // Segments reaching this far are taken to reach every cell; the margin per unit of the
    // coordinates and cell sizes covers rounding.
    static constexpr float kSegmentExtent = 1e6f;
    static constexpr float kSegmentMargin = 1e-4f;

    void Take(const std::vector<BBox>& boxes)
    {
        mBoxes.clear();
        mReach.clear();
        mWords = (boxes.size() + 63) / 64;
        mBits.assign(size_t(kSide * kSide) * mWords, 0);
        mFound.assign(mWords, 0);
        LayGrid(boxes);
        for (const BBox& box : boxes) {
            mBoxes.push_back(Checked(box));
            mReach.push_back(CellsOf(mBoxes.back()));
            Mark(mBoxes.size() - 1, true);
        }
    }
    void Set(size_t i, const BBox& box)
    {
        mBoxes[i] = Checked(box);
        const Cells cells = CellsOf(mBoxes[i]);
        if (cells.x0 == mReach[i].x0 && cells.x1 == mReach[i].x1 && cells.z0 == mReach[i].z0 &&
            cells.z1 == mReach[i].z1)
            return;
        Mark(i, false);
        mReach[i] = cells;
        Mark(i, true);
    }
    const BBox& At(size_t i) const { return mBoxes[i]; }
    // Calls fn(i) for each listed box that meets `box`, in list order.
    template <class Fn>
    void ForEachMeeting(const BBox& query, Fn fn)
    {
        const BBox box = Checked(query);
        const Cells cells = CellsOf(box);
        std::fill(mFound.begin(), mFound.end(), 0);
        for (int z = cells.z0; z <= cells.z1; ++z)
            for (int x = cells.x0; x <= cells.x1; ++x) {
                const uint64_t* bits = &mBits[size_t(z * kSide + x) * mWords];
                for (size_t w = 0; w < mWords; ++w)
                    mFound[w] |= bits[w];
            }
        for (size_t w = 0; w < mWords; ++w)
            for (uint64_t bits = mFound[w]; bits; bits &= bits - 1) {
                const size_t i = w * 64 + size_t(std::countr_zero(bits));
                if (Meet(box, mBoxes[i]))
                    fn(i);
            }
    }

    // Sets in `words` (a word per 64 boxes) the bit of each box reached by a cell that the
    // segment's path over x and z reaches: every box the segment meets, and others near it. A
    // segment not finite reaches every cell.
    void NearSegment(const Vector3& start, const Vector3& end, uint64_t* words) const
    {
        std::fill(words, words + mWords, uint64_t(0));
        MarkSegment(start, end, words);
    }
    size_t GetWords() const { return mWords; }

private:
    struct Cells {
        int x0, x1, z0, z1;
    };

    // A box with a NaN side, or turned inside out, may touch anything.
    static BBox Checked(const BBox& box)
    {
        if (box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z)
            return box;
        const float inf = std::numeric_limits<float>::infinity();
        return BBox{{-inf, -inf, -inf}, {inf, inf, inf}};
    }
    static bool Meet(const BBox& a, const BBox& b)
    {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
               a.min.z <= b.max.z && b.min.z <= a.max.z;
    }
    void LayGrid(const std::vector<BBox>& boxes)
    {
        float low[2] = {0.0f, 0.0f};
        float high[2] = {0.0f, 0.0f};
        bool any = false;
        for (const BBox& box : boxes) {
            const float sides[2][2] = {{box.min.x, box.max.x}, {box.min.z, box.max.z}};
            if (!std::isfinite(sides[0][0]) || !std::isfinite(sides[0][1]) || !std::isfinite(sides[1][0]) ||
                !std::isfinite(sides[1][1]))
                continue;
            for (int a = 0; a < 2; ++a) {
                low[a] = any ? std::min(low[a], sides[a][0]) : sides[a][0];
                high[a] = any ? std::max(high[a], sides[a][1]) : sides[a][1];
            }
            any = true;
        }
        for (int a = 0; a < 2; ++a) {
            mOrigin[a] = low[a];
            const float size = (high[a] - low[a]) / kSide;
            mPerCell[a] = size > 0.0f && std::isfinite(size) ? 1.0f / size : 1.0f;
        }
    }
    int CellOf(float v, int axis) const
    {
        const float t = (v - mOrigin[axis]) * mPerCell[axis];
        if (!(t >= 0.0f))
            return 0;
        return t >= float(kSide - 1) ? kSide - 1 : int(t);
    }
    Cells CellsOf(const BBox& box) const
    {
        return {CellOf(box.min.x, 0), CellOf(box.max.x, 0), CellOf(box.min.z, 1), CellOf(box.max.z, 1)};
    }
    void Mark(size_t i, bool on)
    {
        const Cells& cells = mReach[i];
        const uint64_t bit = uint64_t(1) << (i % 64);
        for (int z = cells.z0; z <= cells.z1; ++z)
            for (int x = cells.x0; x <= cells.x1; ++x) {
                uint64_t& word = mBits[size_t(z * kSide + x) * mWords + i / 64];
                word = on ? word | bit : word & ~bit;
            }
    }

    // Every cell that a point of the segment's x and z path lies in, with a margin past rounding:
    // column by column, the rows of the segment's z within the column (an edge column holds all
    // beyond the grid).
    void MarkSegment(const Vector3& start, const Vector3& end, uint64_t* words) const
    {
        const float ends[4] = {start.x, start.z, end.x, end.z};
        float extent = 0.0f;
        for (float v : ends)
            extent = std::max(extent, std::fabs(v));
        if (!std::isfinite(extent) || extent >= kSegmentExtent) {
            Gather(0, kSide - 1, 0, kSide - 1, words);
            return;
        }
        const float margin = kSegmentMargin * (1.0f + extent + 1.0f / mPerCell[0] + 1.0f / mPerCell[1]);
        const float dx = end.x - start.x;
        const float xMin = std::min(start.x, end.x);
        const float xMax = std::max(start.x, end.x);
        const int first = CellOf(xMin - margin, 0);
        const int last = CellOf(xMax + margin, 0);
        if (first == last || std::fabs(dx) <= margin) {
            Gather(first, last, CellOf(std::min(start.z, end.z) - margin, 1),
                   CellOf(std::max(start.z, end.z) + margin, 1), words);
            return;
        }
        const float zPerX = (end.z - start.z) / dx;
        const float size = 1.0f / mPerCell[0];
        for (int c = first; c <= last; ++c) {
            const float left = c == first ? xMin : std::max(xMin, mOrigin[0] + float(c) * size - margin);
            const float right = c == last ? xMax : std::min(xMax, mOrigin[0] + float(c + 1) * size + margin);
            const float za = start.z + (left - start.x) * zPerX;
            const float zb = start.z + (right - start.x) * zPerX;
            Gather(c, c, CellOf(std::min(za, zb) - margin, 1), CellOf(std::max(za, zb) + margin, 1), words);
        }
    }
    void Gather(int x0, int x1, int z0, int z1, uint64_t* words) const
    {
        if (mWords == 0)  // an empty grid has no cell bits to index
            return;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const uint64_t* bits = &mBits[size_t(z * kSide + x) * mWords];
                for (size_t w = 0; w < mWords; ++w)
                    words[w] |= bits[w];
            }
    }

    std::vector<BBox> mBoxes;
    std::vector<Cells> mReach;
    std::vector<uint64_t> mBits;
    std::vector<uint64_t> mFound;
    size_t mWords = 0;
    float mOrigin[2] = {0.0f, 0.0f};
    float mPerCell[2] = {1.0f, 1.0f};
};
