#pragma once

#include <cstdint>

#include "engine/EngineGlobals.h"
#include "engine/Rasterizer.h"

class SoftWalker;

// The lookup tables of the software rasteriser, built from the colour formats in force when a
// software rasteriser is made, shared by the whole program.
struct SoftTables {
    static constexpr int kLightLevels = 64;
    static constexpr int kLightValues = 64;

    uint16_t mHalfBlendMask = 0;
    // Display pixel to alpha texel with alpha 0.
    uint16_t mDisplayToAlpha[65536];
    // Alpha texel to display pixel, premultiplied by its alpha.
    uint16_t mAlphaToDisplay[65536];
    // Red, green and blue: level x 64 + 6-bit value to that channel's bits of a display pixel.
    uint16_t mLight[3][kLightLevels * kLightValues];
    // The display and texture formats the tables were built from.
    ChannelMasks mScreenMasks;
    ChannelMasks mTextureMasks;

    void Build();
    // Builds the tables again when the formats in force are not theirs; true when it did.
    bool Follow();
};
const SoftTables& GetSoftTables();

// The 16-bit destination of the software rasteriser: memory, one byte offset per row, the rows
// and the pixels of a row.
struct SoftTarget {
    uint8_t* mMemory = nullptr;
    const int32_t* mRowOffsets = nullptr;
    int mRows = 0;
    int mWidth = 0;
};

// One edge of a wireframe frame: its screen end points and the display colour of its texel.
struct SoftLine {
    float x0, y0, x1, y1;
    uint32_t colour;
};
// The edges of one drawing call, in the frame buffer, chained in drawing order.
struct SoftLineBlock {
    SoftLineBlock* next;
    SoftLine* lines;
    int count;
};

// The rasteriser that draws textured polygons into the 16-bit back buffer itself: each drawn
// primitive becomes an edge walker filed under its first and last scanline, and EndFrame renders
// the scanlines top to bottom with a one-scanline depth buffer. In the wireframe render mode the
// primitives' triangle edges are kept instead and drawn as one-pixel lines after the scanlines.
class SoftRasterizer : public Rasterizer {
public:
    static constexpr uint32_t kFrameBufferBytes = 2097152;
    static constexpr int kDepthLineSize = 2049;
    static constexpr uint32_t kFanRoom = 3436;
    static constexpr uint32_t kTriangleRoom = 3524;
    static constexpr int kMaxFanVertices = 100;
    static constexpr float kBrightnessTolerance = 0.001f;
    static constexpr float kBrightnessStep = 1.0f / 32.0f;

    SoftRasterizer();
    ~SoftRasterizer() override;

    void BeginFrame() override;
    void EndFrame() override;
    void SetBlendMode(int mode) override;
    // One surface for all stages: the stage is ignored.
    void SetTexture(TextureSurfaceBase* surface, int stage) override;
    // Triangle fans (perspective-correct) with a texture set; anything else is dropped.
    int DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t flags) override;
    // Triangle lists (affine) with a texture set; anything else is dropped.
    int DrawIndexedPrimitive(int type, uint32_t format, const void* vertices, int vertexCount,
                             const uint16_t* indices, int indexCount, uint32_t flags) override;

    // The memory the frames draw into: the engine aims it at the back buffer.
    void SetTarget(const SoftTarget& target) { mTarget = target; }
    // The span kind (0 to 5) of a blend mode, -1 when it has none.
    static int SpanKind(int mode);

    const uint16_t* GetBrightnessTable() const { return mBrightnessTable; }
    bool IsBrightnessOn() const { return mBrightnessOn != 0; }

    // Used by the walkers while a frame renders.
    uint16_t* mRow = nullptr;
    uint16_t mDepthLine[kDepthLineSize];
    int mSpanLeft = 0;
    int mSpanRight = 0;

private:
    void File(SoftWalker* walker, int startLine, int endLine);
    void ApplyBrightness();
    void BuildBrightnessTable(const float* factors);
    void RenderScanlines();
    // The rows (top to bottom, exclusive) that a frame draws; sets the span's columns.
    void DrawnArea(int* top, int* bottom);
    void ClearLists();
    // Wireframe: a block for up to capacity edges (null when the frame buffer is full), one edge
    // between two screen vertices in the colour of the texel midway, and the lines drawn.
    SoftLineBlock* NewLineBlock(int capacity);
    void AddLine(SoftLineBlock* block, const Vertex32& a, const Vertex32& b);
    void DrawLines();
    void DrawLine(const SoftLine& line, int top, int bottom);
    int NextSortKey();

    TextureSurfaceBase* mTexture = nullptr;
    SoftTarget mTarget;
    SoftWalker** mStartLists = nullptr;
    SoftWalker** mEndLists = nullptr;
    int mListCount = 0;
    int mSequence = 1;
    bool mWire = false;
    SoftLineBlock* mFirstLines = nullptr;
    SoftLineBlock* mLastLines = nullptr;
    uint16_t mBrightnessTable[65536];
    float mLastBrightness[3] = {1.0f, 1.0f, 1.0f};
    int mBrightnessOn = 0;
};
