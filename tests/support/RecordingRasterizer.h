/*
 * Turns draw calls into data a test can inspect. SetBlendMode and SetTexture only change the
 * current state, and each draw call copies that state with its vertices into mDraws, so a later
 * state change leaves earlier entries as they were. The surfaces are kept as plain pointers, not
 * copies.
 */
#pragma once

#include <cstring>
#include <vector>

#include "engine/Rasterizer.h"

// A rasteriser that writes down what reaches it: each draw with its blend mode, both stages'
// surfaces and its vertices (indexed lists expanded through their indices).
class RecordingRasterizer : public Rasterizer {
public:
    struct Draw {
        int type;
        uint32_t format, flags;
        int blend;
        TextureSurfaceBase* stage0;
        TextureSurfaceBase* stage1;
        std::vector<Vertex40> vertices;
        int indexed;
    };

    explicit RecordingRasterizer(uint32_t frameBytes = 1u << 20) : Rasterizer(frameBytes) {}
    void SetBlendMode(int mode) override { mBlendMode = mode; }
    // Only the lowest bit of the stage counts, so stage 2 lands in slot 0.
    void SetTexture(TextureSurfaceBase* surface, int stage) override { mStages[stage & 1] = surface; }
    int DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t flags) override
    {
        Draw d{type, format, flags, mBlendMode, mStages[0], mStages[1], {}, 0};
        for (int i = 0; i < count; ++i)
            d.vertices.push_back(Read(format, vertices, i));
        mDraws.push_back(d);
        return 0;
    }
    int DrawIndexedPrimitive(int type, uint32_t format, const void* vertices, int vertexCount,
                             const uint16_t* indices, int indexCount, uint32_t flags) override
    {
        Draw d{type, format, flags, mBlendMode, mStages[0], mStages[1], {}, 1};
        // An index at or past vertexCount is skipped: with 4 vertices, the indices 0, 1, 5 record
        // two vertices.
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] < vertexCount)
                d.vertices.push_back(Read(format, vertices, indices[i]));
        mDraws.push_back(d);
        return 0;
    }

    TextureSurfaceBase* mStages[2] = {};
    std::vector<Draw> mDraws;

private:
    static Vertex40 Read(uint32_t format, const void* vertices, int i)
    {
        const int stride = VertexStride(format);
        // Starts zeroed, so a format with a stride below Vertex40 leaves the remaining bytes zero.
        // The stride must not exceed Vertex40.
        Vertex40 v{};
        std::memcpy(&v, static_cast<const uint8_t*>(vertices) + i * stride, static_cast<size_t>(stride));
        return v;
    }
};
