/*
 * Draws textured 16-bit polygons in software, one scanline at a time. Draw calls only prepare:
 * they place walkers in the frame's scratch memory, and File hangs each on the lists of its first
 * and last scanline. EndFrame does the drawing: RenderScanlines keeps the active walkers sorted by
 * key, steps their edges and draws their spans against a depth buffer one line high, then
 * DrawLines adds wire lines on top. The conversion tables are shared by all rasterisers and follow
 * the display's colour masks, so BeginFrame must come before any drawing.
 */
#include "engine/SoftRasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/TextureSurface.h"

namespace {

// Built by the constructor and refreshed by BeginFrame through Follow; the span routines read it
// directly.
SoftTables gTables;

// Float to int rounding toward zero, as the rasteriser's truncating arithmetic does; values out
// of range (and NaN) give the processor's integer indefinite instead of undefined behaviour.
inline int32_t Trunc(float f)
{
    // Both bounds are powers of two and so exact as floats; the largest int is not, hence the
    // strict upper comparison. NaN fails both tests.
    if (f >= -2147483648.0f && f < 2147483648.0f)
        return static_cast<int32_t>(f);
    return INT32_MIN;
}

// Rows are sampled at their centres. A polygon from y = 10.4 to 12.6 gives 10 and 13, and as the
// end is exclusive it covers rows 10, 11 and 12.
inline int ScanlineOf(float y) { return Trunc(y + 0.5f); }

// One span of pixels: destination, depth entries, texels, 16.16 texel coordinates and depth.
struct SpanState {
    uint16_t* dest;
    uint16_t* depth;
    const uint16_t* texels;
    int32_t u, v, du, dv;
    // The 16-bit depth sits in the upper half. A negative step works through unsigned wraparound.
    uint32_t z, dz;
};
using SpanRoutine = void (*)(SpanState&, int);

// Kind picks the pixel rule at compile time: 0 writes colour and depth, 1 colour only, 5 averages
// with the destination, and 2, 3 and 4 blend by the texel's alpha. Of those three, 3 also writes
// depth and 4 draws nothing outside the texture.
template <int Kind, int Log2>
inline void SpanPixel(SpanState& s, uint16_t* d, uint16_t* e, const uint16_t* alphaToDisplay,
                      const uint16_t* displayToAlpha, uint16_t halfMask)
{
    // Masking repeats the texture: with 8 texels, column 9 reads column 1.
    constexpr int32_t kMask = (1 << Log2) - 1;
    // The texture's side in 16.16. Compared as unsigned, a negative coordinate becomes huge and
    // fails the same test.
    constexpr uint32_t kLimit = (1u << Log2) << 16;
    const uint16_t z = static_cast<uint16_t>(s.z >> 16);
    // Strictly nearer wins, so at equal depth the pixel drawn earlier stays. With the line cleared
    // to 0xFFFF, a depth of 0xFFFF is not drawn.
    if (z < *e) {
        const uint32_t index = static_cast<uint32_t>(((s.u >> 16) & kMask) | (((s.v >> 16) & kMask) << Log2));
        const uint32_t t = s.texels[index];
        if constexpr (Kind == 0) {
            *e = z;
            *d = static_cast<uint16_t>(t);
        } else if constexpr (Kind == 1) {
            *d = static_cast<uint16_t>(t);
        } else if constexpr (Kind == 5) {
            *d = static_cast<uint16_t>(((t & halfMask) + (*d & halfMask)) >> 1);
        } else {
            const bool inside = Kind != 4 || (static_cast<uint32_t>(s.u) < kLimit && static_cast<uint32_t>(s.v) < kLimit);
            // The top four bits are alpha. Zero alpha leaves both colour and depth alone.
            if (inside && t >= 0x1000) {
                if constexpr (Kind == 3)
                    *e = z;
                // Full alpha needs no destination. Otherwise the texel weighted by its alpha is
                // added to the destination weighted by the rest: for alpha 5 the destination is
                // looked up with 0xF000 - 0x5000 = 0xA000, alpha 10. The OR works because
                // mDisplayToAlpha holds entries packed with alpha 0.
                if (t >= 0xF000)
                    *d = alphaToDisplay[t];
                else
                    *d = static_cast<uint16_t>(alphaToDisplay[t] +
                                               alphaToDisplay[displayToAlpha[*d] | (0xF000 - (t & 0xF000))]);
            }
        }
    }
    // Stepped for rejected pixels too, or the rest of the span would slip sideways.
    s.u += s.du;
    s.v += s.dv;
    s.z += s.dz;
}

// Draws n pixels (16 fully unrolled) with the kind's rule and the width's shift and mask.
template <int Kind, int Log2>
void Span(SpanState& s, int n)
{
    const uint16_t* a2d = gTables.mAlphaToDisplay;
    const uint16_t* d2a = gTables.mDisplayToAlpha;
    const uint16_t m = gTables.mHalfBlendMask;
    uint16_t* d = s.dest;
    uint16_t* e = s.depth;
    // Walkers cut spans into blocks of 16, so the common case gets a fixed count that can be
    // unrolled fully.
    if (n == 16) {
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i)
            SpanPixel<Kind, Log2>(s, d + i, e + i, a2d, d2a, m);
    } else {
        for (int i = 0; i < n; ++i)
            SpanPixel<Kind, Log2>(s, d + i, e + i, a2d, d2a, m);
    }
    // Together with the coordinates stepped per pixel, this leaves the state ready for the next
    // block of the same span.
    s.dest = d + n;
    s.depth = e + n;
}

template <int Kind>
constexpr SpanRoutine kKindRoutines[6] = {Span<Kind, 3>, Span<Kind, 4>, Span<Kind, 5>,
                                          Span<Kind, 6>, Span<Kind, 7>, Span<Kind, 8>};
constexpr int kSpanKinds = 6;
constexpr int kTextureWidths = 6;
// Indexed by SpanKind's result, then by the log2 of the side less 3: kind 5 with a 64-texel
// texture is entry [5][3].
const SpanRoutine* const kSpanRoutines[kSpanKinds] = {kKindRoutines<0>, kKindRoutines<1>, kKindRoutines<2>,
                                                      kKindRoutines<3>, kKindRoutines<4>, kKindRoutines<5>};

constexpr int kMinLog2Width = 3;

// The spans index square, packed textures of 8 to 256 texels: the log2 of the side, else -1.
int SpanLog2(const TextureSurfaceBase& surface)
{
    const int width = surface.GetWidth();
    // Exact only for powers of two, which the next test demands. A width of 0 gives 32 and falls
    // out at the upper limit.
    const int log2 = std::countr_zero(static_cast<unsigned>(width));
    if (width != surface.GetHeight() || (width & (width - 1)) || log2 < kMinLog2Width ||
        log2 >= kMinLog2Width + kTextureWidths || surface.GetPitch() != width * 2 || !surface.Texels())
        return -1;
    return log2;
}

inline uint32_t Aligned8(uint32_t bytes) { return (bytes + 7u) & ~7u; }

} // namespace

// The edge walkers live in the frame buffer and are never deleted singly.
struct SoftEdge {
    // Values at the centre of the current scanline; the d fields below are their change per
    // scanline.
    float x, z, rhw, u, v;
    float dx, dz, drhw, du, dv;
    // The scanline at which StepEdge must load the next edge instead of adding the steps.
    int endLine;
    int endVertex;
};

// One polygon on its way down the screen. A derived Setup prepares it and locks the texture, Step
// and DrawSpan then run for its scanlines, and Finish releases the lock. A walker filed but never
// finished would leave its texture locked.
class SoftWalker {
public:
    virtual void Finish()
    {
        // The pointer is cleared after unlocking, so a second call releases nothing twice.
        if (mSurface)
            mSurface->Unlock();
        mSurface = nullptr;
    }
    virtual void Step(int y)
    {
        // The two edges leave the top vertex in opposite directions around the outline. Which one
        // is really on the left depends on the winding, and SpanExtent sorts that out for each
        // row.
        StepEdge(mLeft, y, -1);
        StepEdge(mRight, y, 1);
    }
    virtual void DrawSpan() = 0;

    int mSortKey = 0;
    // Links the start list until the walker becomes active and the active list afterwards; the end
    // list needs its own link because a walker is on both at once.
    SoftWalker* mNext = nullptr;
    SoftWalker* mPrev = nullptr;
    SoftWalker* mEndNext = nullptr;
    TextureSurfaceBase* mSurface = nullptr;
    const uint16_t* mTexels = nullptr;
    int mWidth = 0, mHeight = 0, mWidthMask = 0, mHeightMask = 0, mLog2Width = 0;
    SpanRoutine mSpan = nullptr;
    // Depth changes per pixel in 16.16, the other three per 16 pixels to suit the blocks DrawSpan
    // works in.
    float mDepthGradient = 0, mUGradient = 0, mVGradient = 0, mRhwGradient = 0;
    SoftEdge mLeft{}, mRight{};
    Vertex32* mVertices = nullptr;
    int mCount = 0;
    SoftRasterizer* mOwner = nullptr;
    bool mActive = false;

protected:
    virtual ~SoftWalker() = default;

    // Copies in the vertices, finds the scanlines and the gradients, locks the texture. perspective
    // keeps texel coordinates divided by z; otherwise they are affine 16.16.
    int SetupCommon(TextureSurfaceBase* surface, int mode, int sortKey, bool perspective, int* startLine, int* endLine);

    void StepEdge(SoftEdge& edge, int y, int direction)
    {
        if (y != edge.endLine) {
            edge.x += edge.dx;
            edge.z += edge.dz;
            edge.rhw += edge.drhw;
            edge.u += edge.du;
            edge.v += edge.dv;
            return;
        }
        int start = edge.endVertex;
        int next = Wrap(start + direction);
        // Flat edges are skipped; a malformed outline cannot loop for ever.
        for (int guard = 0; ScanlineOf(mVertices[next].y) == edge.endLine && guard < mCount; ++guard) {
            start = next;
            next = Wrap(next + direction);
        }
        const Vertex32& a = mVertices[start];
        const Vertex32& b = mVertices[next];
        edge.endVertex = next;
        edge.endLine = ScanlineOf(b.y);
        const float dy = b.y - a.y;
        // An edge without height gets zero slopes instead of a division by zero.
        const float inv = dy != 0.0f ? 1.0f / dy : 0.0f;
        edge.dx = (b.x - a.x) * inv;
        edge.dz = (b.z - a.z) * inv;
        edge.drhw = (b.rhw - a.rhw) * inv;
        edge.du = (b.u - a.u) * inv;
        edge.dv = (b.v - a.v) * inv;
        // Moves from the vertex to the row's centre: a vertex at y = 10.4 starts row 10 with an
        // offset of 0.1. Without it edges would jitter as vertices move by fractions of a pixel.
        const float offset = static_cast<float>(y) + 0.5f - a.y;
        edge.x = a.x + offset * edge.dx;
        edge.z = a.z + offset * edge.dz;
        edge.rhw = a.rhw + offset * edge.drhw;
        edge.u = a.u + offset * edge.du;
        edge.v = a.v + offset * edge.dv;
    }

public:
    // Positions the edges as if stepped through scanline y, at or after the first one, without
    // walking the scanlines before it.
    void SeekTo(int y)
    {
        SeekEdge(mLeft, y, -1);
        SeekEdge(mRight, y, 1);
    }

    void SeekEdge(SoftEdge& edge, int y, int direction)
    {
        int line = edge.endLine;
        // Passing the edge's own end line forces the next edge to load. The loop hops on from edge
        // to edge, and the rest is covered by one multiplication. With ends at -20 and -5 and y =
        // -1, two loads are followed by 4 steps at once.
        StepEdge(edge, line, direction);
        for (int guard = 0; edge.endLine > line && edge.endLine <= y && guard < mCount; ++guard) {
            line = edge.endLine;
            StepEdge(edge, line, direction);
        }
        // Subtracted in 64 bits, since Trunc can give the lowest int for an end line and the
        // difference could overflow.
        const float n = static_cast<float>(static_cast<int64_t>(y) - line);
        edge.x += n * edge.dx;
        edge.z += n * edge.dz;
        edge.rhw += n * edge.drhw;
        edge.u += n * edge.du;
        edge.v += n * edge.dv;
    }

protected:
    // Corrects one lap in either direction, which is enough as callers move by one vertex at a
    // time.
    int Wrap(int i) const { return i < 0 ? i + mCount : (i >= mCount ? i - mCount : i); }

    // The span between the edges, clamped to the viewport's columns: the left edge (smaller x),
    // the first column drawn, the pixels and the columns skipped at the left. False when empty.
    bool SpanExtent(const SoftEdge*& left, int& x, int& width, int& skipped) const
    {
        // The right column is exclusive, so polygons that share an edge neither overlap nor leave
        // a gap there.
        int xl = Trunc(mLeft.x);
        int xr = Trunc(mRight.x);
        left = &mLeft;
        if (xr < xl) {
            std::swap(xl, xr);
            left = &mRight;
        }
        const int from = std::max(xl, mOwner->mSpanLeft);
        const int to = std::min(xr, mOwner->mSpanRight);
        if (to <= from)
            return false;
        x = from;
        width = to - from;
        skipped = from - xl;
        return true;
    }

    // Fills all but the texel coordinates, which the two walkers compute differently. Relies on
    // mOwner's row, which RenderScanlines sets before drawing.
    SpanState StartSpan(const SoftEdge& left, int x, int skipped) const
    {
        SpanState s;
        s.dest = mOwner->mRow + x;
        s.depth = mOwner->mDepthLine + x;
        s.texels = mTexels;
        s.dz = static_cast<uint32_t>(Trunc(mDepthGradient));
        // Columns cut off at the left still advance the depth. The unsigned product wraps, which
        // gives the right result for falling depth too.
        s.z = (static_cast<uint32_t>(Trunc(left.z)) << 16) + s.dz * static_cast<uint32_t>(skipped);
        return s;
    }
};

// Rewrites u and v in mVertices, so the vertices must be the walker's own copies. All refusals
// return 0 with no lock held, and the caller then drops the walker without calling Finish.
int SoftWalker::SetupCommon(TextureSurfaceBase* surface, int mode, int sortKey, bool perspective, int* startLine,
                            int* endLine)
{
    const int kind = SoftRasterizer::SpanKind(mode);
    if (kind < 0 || !surface)
        return 0;
    const int log2 = SpanLog2(*surface);
    if (log2 < 0)
        return 0;
    const int width = surface->GetWidth();
    const int height = width;
    mSortKey = sortKey;

    int top = 0;
    float minY = mVertices[0].y, maxY = mVertices[0].y;
    for (int i = 1; i < mCount; ++i) {
        if (mVertices[i].y < minY) {
            minY = mVertices[i].y;
            top = i;
        }
        maxY = std::max(maxY, mVertices[i].y);
    }
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (int i = 0; i < mCount; ++i) {
        Vertex32& p = mVertices[i];
        // Divided by z, texel coordinates are linear across the screen and can be interpolated;
        // DrawSpan divides by rhw to get them back. The affine form accepts the distortion and
        // goes straight to 16.16.
        if (perspective) {
            p.u = p.u * p.rhw * w;
            p.v = p.v * p.rhw * h;
        } else {
            p.u = p.u * w * 65536.0f;
            p.v = p.v * h * 65536.0f;
        }
    }

    float area2 = 0, sz = 0, su = 0, sv = 0, srhw = 0;
    for (int i = 0; i < mCount; ++i) {
        const Vertex32& a = mVertices[i];
        const Vertex32& b = mVertices[Wrap(i + 1)];
        // Sums over the outline give twice the signed area, and the sums below do the same for
        // each attribute. Their quotient is the change per column for either winding, as the sign
        // cancels. If z equals x, sz comes out as -area2 and the gradient is 1 before scaling.
        area2 += (a.y + b.y) * (a.x - b.x);
        const float dy = a.y - b.y;
        sz += (b.z + a.z) * dy;
        su += (b.u + a.u) * dy;
        sv += (b.v + a.v) * dy;
        srhw += (b.rhw + a.rhw) * dy;
    }
    if (area2 != 0.0f) {
        mDepthGradient = -sz / area2 * 65536.0f;
        mUGradient = -su / area2 * 16.0f;
        mVGradient = -sv / area2 * 16.0f;
        mRhwGradient = perspective ? -srhw / area2 * 16.0f : 0.0f;
    }

    *startLine = ScanlineOf(minY);
    *endLine = ScanlineOf(maxY);
    // Outlines that cross no row centre are refused before the texture is locked.
    if (*endLine <= *startLine)
        return 0;
    // Both edges count as ended at the first scanline, so the first Step there loads the real
    // edges.
    mLeft.endVertex = mRight.endVertex = top;
    mLeft.endLine = mRight.endLine = *startLine;

    mTexels = static_cast<const uint16_t*>(surface->Lock());
    if (!mTexels) {
        surface->Unlock();
        return 0;
    }
    mSurface = surface;
    mWidth = width;
    mHeight = height;
    mWidthMask = width - 1;
    mHeightMask = height - 1;
    mLog2Width = log2;
    mSpan = kSpanRoutines[kind][log2 - kMinLog2Width];
    return 1;
}

// A triangle fan, texel coordinates divided by z: one division per 16 pixels.
class SoftPolygonWalker : public SoftWalker {
public:
    // Keeps the pointer to the copies, not the vertices, so they must last until the walker
    // finishes.
    int Setup(Vertex32* copies, int count, int* startLine, int* endLine, TextureSurfaceBase* surface, int mode,
              int sortKey)
    {
        mVertices = copies;
        mCount = count;
        return SetupCommon(surface, mode, sortKey, true, startLine, endLine);
    }

    void DrawSpan() override
    {
        const SoftEdge* left;
        int x, remaining, skipped;
        if (!SpanExtent(left, x, remaining, skipped))
            return;
        SpanState s = StartSpan(*left, x, skipped);
        // The gradients are per 16 pixels, so 40 skipped columns move the start by 2.5 of them.
        const float skip16 = static_cast<float>(skipped) / 16.0f;
        float rhw = left->rhw + mRhwGradient * skip16;
        float uz = left->u + mUGradient * skip16;
        float vz = left->v + mVGradient * skip16;
        float scale = 65536.0f / rhw;
        s.u = Trunc(uz * scale);
        s.v = Trunc(vz * scale);
        while (remaining > 0) {
            // Finds the exact coordinates 16 pixels on and runs straight lines up to them. From 10
            // to 14 texels the step is 0.25 texel a pixel. A shorter last block uses the same
            // step, since the division by 16 doesn't depend on n.
            rhw += mRhwGradient;
            uz += mUGradient;
            vz += mVGradient;
            scale = 65536.0f / rhw;
            const int32_t tu = Trunc(uz * scale);
            const int32_t tv = Trunc(vz * scale);
            // Measured from where the last block really ended, so rounding in the shift is made
            // good in the next block and doesn't pile up.
            s.du = static_cast<int32_t>(static_cast<uint32_t>(tu) - static_cast<uint32_t>(s.u)) >> 4;
            s.dv = static_cast<int32_t>(static_cast<uint32_t>(tv) - static_cast<uint32_t>(s.v)) >> 4;
            const int n = std::min(16, remaining);
            mSpan(s, n);
            remaining -= n;
        }
    }
};

// One triangle of a list, texel coordinates affine in screen space (16.16).
class SoftTriangleWalker : public SoftWalker {
public:
    int Setup(const Vertex32* a, const Vertex32* b, const Vertex32* c, int* startLine, int* endLine,
              TextureSurfaceBase* surface, int mode, int sortKey)
    {
        // The caller's corners are locals that are gone by EndFrame, hence the copy. mVertices
        // then points into this object, so a walker must stay where it was built.
        mCorners[0] = *a;
        mCorners[1] = *b;
        mCorners[2] = *c;
        mVertices = mCorners;
        mCount = 3;
        return SetupCommon(surface, mode, sortKey, false, startLine, endLine);
    }

    void DrawSpan() override
    {
        const SoftEdge* left;
        int x, remaining, skipped;
        if (!SpanExtent(left, x, remaining, skipped))
            return;
        SpanState s = StartSpan(*left, x, skipped);
        // Affine coordinates have one gradient for the whole span, so the steps are set once; the
        // division by 16 brings them to single pixels.
        const int32_t g16u = Trunc(mUGradient);
        const int32_t g16v = Trunc(mVGradient);
        s.du = g16u >> 4;
        s.dv = g16v >> 4;
        s.u = static_cast<int32_t>(static_cast<uint32_t>(Trunc(left->u)) + static_cast<uint32_t>(s.du) * static_cast<uint32_t>(skipped));
        s.v = static_cast<int32_t>(static_cast<uint32_t>(Trunc(left->v)) + static_cast<uint32_t>(s.dv) * static_cast<uint32_t>(skipped));
        while (remaining > 0) {
            const int n = std::min(16, remaining);
            mSpan(s, n);
            remaining -= n;
        }
    }

private:
    Vertex32 mCorners[3];
};

// The admission rules keep a walker and its vertex copies within the room asked for.
static_assert(sizeof(SoftPolygonWalker) + SoftRasterizer::kMaxFanVertices * sizeof(Vertex32) <= SoftRasterizer::kFanRoom);
static_assert(sizeof(SoftTriangleWalker) <= SoftRasterizer::kTriangleRoom);

void SoftTables::Build()
{
    // Remembers the masks the tables were built for, which Follow compares.
    mScreenMasks = EngineGlobals::mScreenMasks;
    mTextureMasks = EngineGlobals::mTextureMasks;
    const ColourFormat display = ColourFormat::Display();
    const ColourFormat alpha = ColourFormat::AlphaTexture();
    // Clears the lowest set bit, for example 0xF800 becomes 0xF000.
    auto withoutLowBit = [](uint32_t mask) { return mask & (mask - 1); };
    // With the low bit of each channel gone, halving the sum of two pixels can't push a bit into
    // the channel below.
    mHalfBlendMask = static_cast<uint16_t>(withoutLowBit(display.mRedMask) | withoutLowBit(display.mGreenMask) |
                                           withoutLowBit(display.mBlueMask));
    for (uint32_t p = 0; p < 65536; ++p) {
        mDisplayToAlpha[p] = alpha.Pack(display.Red(p), display.Green(p), display.Blue(p), 0);
        const uint32_t a = (p & alpha.mAlphaMask) >> alpha.mAlphaShift;
        // Colours are stored already multiplied by their alpha, so a blend is one addition of two
        // lookups.
        mAlphaToDisplay[p] = display.Pack(alpha.Red(p) * a / 256, alpha.Green(p) * a / 256, alpha.Blue(p) * a / 256);
    }
    for (int level = 0; level < kLightLevels; ++level) {
        for (int value = 0; value < kLightValues; ++value) {
            // Level 32 is neutral for values a quarter of the channel: red 200 comes in as 50, and
            // 50 * 32 / 8 is 200 again.
            uint32_t v = static_cast<uint32_t>(value * level / 8);
            if (level > 32)
                v += 4 * level;
            v = std::min(v, 255u);
            const int i = level * kLightValues + value;
            mLight[0][i] = static_cast<uint16_t>((v << display.mRedShift) & display.mRedMask);
            mLight[1][i] = static_cast<uint16_t>((v << display.mGreenShift) & display.mGreenMask);
            // Blue is shifted the opposite way from the other two, so its shift count has the
            // opposite sense.
            mLight[2][i] = static_cast<uint16_t>((v >> display.mBlueShift) & display.mBlueMask);
        }
    }
}

// True tells the caller that the light tables changed too, so anything derived from them must be
// rebuilt.
bool SoftTables::Follow()
{
    if (mScreenMasks == EngineGlobals::mScreenMasks && mTextureMasks == EngineGlobals::mTextureMasks)
        return false;
    Build();
    return true;
}

const SoftTables& GetSoftTables() { return gTables; }

SoftRasterizer::SoftRasterizer() : Rasterizer(kFrameBufferBytes)
{
    gTables.Build();
    // 0xFFFF is the farthest depth. The brightness table starts as the identity, each pixel
    // mapping to itself.
    std::fill(std::begin(mDepthLine), std::end(mDepthLine), 0xFFFF);
    for (uint32_t p = 0; p < 65536; ++p)
        mBrightnessTable[p] = static_cast<uint16_t>(p);
}

SoftRasterizer::~SoftRasterizer() { ClearLists(); }

// Gives the row of kSpanRoutines for a blend mode. For a mode not listed here, -1 makes
// SetupCommon and NewLineBlock refuse the polygon.
int SoftRasterizer::SpanKind(int mode)
{
    switch (mode) {
    case 1:
        return 0;
    case 2:
    case 4:
        return 1;
    case 9:
    case 18:
        return 2;
    case 10:
        return 3;
    case 11:
        return 4;
    case 12:
    case 13:
    case 14:
        return 5;
    default:
        return -1;
    }
}

void SoftRasterizer::BeginFrame()
{
    Rasterizer::BeginFrame();
    // Only the outermost begin resets the lists; a nested one would lose the walkers filed so far.
    if (GetNesting() != 1)
        return;
    // The engine makes its rasteriser when it picks one, before the display's surfaces give the
    // formats: the blending tables follow the formats of the frame drawn.
    if (gTables.Follow() && mBrightnessOn)
        BuildBrightnessTable(mLastBrightness);
    // Starts at 1, because key 0 belongs to opaque polygons, which must come first.
    mSequence = 1;
    mBlendMode = 0;
    mTexture = nullptr;
    const GEngine* engine = EngineGlobals::mApplication;
    mWire = engine && engine->mTextureMode == GEngine::kRenderMode_Wire;
    mFirstLines = mLastLines = nullptr;
    mListCount = std::max(0, EngineGlobals::mClientHeight);
    const uint32_t bytes = static_cast<uint32_t>(mListCount) * sizeof(SoftWalker*);
    mStartLists = static_cast<SoftWalker**>(ScratchAlloc(bytes));
    mEndLists = static_cast<SoftWalker**>(ScratchAlloc(bytes));
    if (!mStartLists || !mEndLists) {
        // With null lists the draw calls and RenderScanlines return early, so the frame passes
        // without polygons.
        mStartLists = mEndLists = nullptr;
        mListCount = 0;
        return;
    }
    std::memset(mStartLists, 0, bytes);
    std::memset(mEndLists, 0, bytes);
}

void SoftRasterizer::EndFrame()
{
    // The brightness table must be settled before the rows use it. Lines come after the polygons
    // so that these can't cover them.
    ApplyBrightness();
    RenderScanlines();
    DrawLines();
    Rasterizer::EndFrame();
}

void SoftRasterizer::SetBlendMode(int mode) { mBlendMode = mode; }

void SoftRasterizer::SetTexture(TextureSurfaceBase* surface, int) { mTexture = surface; }

// Opaque polygons share key 0 and rely on the depth test. Blended ones take rising keys, so they
// are drawn after the opaque ones and in the order submitted.
int SoftRasterizer::NextSortKey()
{
    const GEngine* engine = EngineGlobals::mApplication;
    if ((engine && engine->mTranslucency) || mBlendMode >= 9)
        return mSequence++;
    return 0;
}

void SoftRasterizer::File(SoftWalker* walker, int startLine, int endLine)
{
    // Only scanlines of the lists are rendered: a walker starting above them joins at the first
    // one with its edges moved on; one that never reaches them is finished now.
    if (endLine <= 0 || startLine >= mListCount) {
        walker->Finish();
        return;
    }
    if (startLine < 0) {
        // Leaves the edges as if row -1 had just been stepped, so the ordinary Step(0) follows on.
        walker->SeekTo(-1);
        startLine = 0;
    }
    // The end row is exclusive, so an endLine of 13 files the walker under 12. Capping at the last
    // list makes sure that RenderScanlines reaches and finishes it.
    const int last = std::min(endLine, mListCount) - 1;
    walker->mOwner = this;
    walker->mNext = mStartLists[startLine];
    mStartLists[startLine] = walker;
    walker->mEndNext = mEndLists[last];
    mEndLists[last] = walker;
}

int SoftRasterizer::DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t)
{
    if (type != kPrimitive_TriangleFan || !mTexture || !mStartLists || !vertices || count < 3 ||
        count > kMaxFanVertices)
        return 0;
    const int stride = VertexStride(format);
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    auto vertex = [&](int i) {
        Vertex32 v;
        // Copied bytewise, as a vertex may be followed by more data within its stride and needn't
        // be aligned.
        std::memcpy(&v, bytes + i * stride, sizeof(Vertex32));
        return v;
    };
    if (mWire) {
        // The fan's triangles share their edges from vertex 0.
        SoftLineBlock* block = NewLineBlock(2 * count - 3);
        for (int i = 1; block && i < count; ++i) {
            AddLine(block, vertex(0), vertex(i));
            if (i + 1 < count)
                AddLine(block, vertex(i), vertex(i + 1));
        }
        return 0;
    }
    // Checked against the largest fan a walker can need, so the two allocations below fit
    // together.
    if (ScratchRemaining() <= kFanRoom)
        return 0;
    const int sortKey = NextSortKey();
    void* place = ScratchAlloc(sizeof(SoftPolygonWalker));
    auto* copies = static_cast<Vertex32*>(ScratchAlloc(static_cast<uint32_t>(count) * sizeof(Vertex32)));
    if (!place || !copies)
        return 0;
    // Setup scales the coordinates in place, and the drawing happens after the caller's array may
    // have changed.
    for (int i = 0; i < count; ++i)
        copies[i] = vertex(i);
    auto* walker = new (place) SoftPolygonWalker;
    int startLine = 0, endLine = 0;
    if (walker->Setup(copies, count, &startLine, &endLine, mTexture, mBlendMode, sortKey))
        File(walker, startLine, endLine);
    return 0;
}

int SoftRasterizer::DrawIndexedPrimitive(int type, uint32_t format, const void* vertices, int vertexCount,
                                         const uint16_t* indices, int indexCount, uint32_t)
{
    if (type != kPrimitive_TriangleList || !mTexture || !mStartLists || !vertices || !indices)
        return 0;
    // One key for the whole list keeps its triangles in one layer.
    const int sortKey = NextSortKey();
    const int stride = VertexStride(format);
    const auto* base = static_cast<const uint8_t*>(vertices);
    // Three lines per triangle are as many as there are indices, so this capacity can't be
    // exceeded.
    SoftLineBlock* lines = mWire ? NewLineBlock(std::max(0, indexCount)) : nullptr;
    if (mWire && !lines)
        return 0;
    // An incomplete last triple is ignored: 8 indices give 2 triangles.
    for (int i = 0; i + 2 < indexCount; i += 3) {
        if (!mWire && ScratchRemaining() <= kTriangleRoom)
            break;
        // A triangle with an index outside the vertex array is left out and the others are still
        // drawn.
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
            continue;
        Vertex32 corner[3];
        for (int k = 0; k < 3; ++k)
            std::memcpy(&corner[k], base + indices[i + k] * stride, sizeof(Vertex32));
        if (mWire) {
            for (int k = 0; k < 3; ++k)
                AddLine(lines, corner[k], corner[(k + 1) % 3]);
            continue;
        }
        void* place = ScratchAlloc(sizeof(SoftTriangleWalker));
        if (!place)
            break;
        auto* walker = new (place) SoftTriangleWalker;
        int startLine = 0, endLine = 0;
        if (walker->Setup(&corner[0], &corner[1], &corner[2], &startLine, &endLine, mTexture, mBlendMode, sortKey))
            File(walker, startLine, endLine);
    }
    return 0;
}

void SoftRasterizer::ApplyBrightness()
{
    const GEngine* engine = EngineGlobals::mApplication;
    const float one[3] = {1.0f, 1.0f, 1.0f};
    const float* f = engine ? engine->mBrightness : one;
    bool away = false, moved = false;
    for (int c = 0; c < 3; ++c) {
        away |= std::fabs(f[c] - 1.0f) >= kBrightnessTolerance;
        // Compared with the factors the table was last built for. Small changes therefore add up
        // until they reach the step, and a slow fade doesn't rebuild 65536 entries each frame.
        moved |= std::fabs(f[c] - mLastBrightness[c]) >= kBrightnessStep;
    }
    if (!away) {
        std::copy(f, f + 3, mLastBrightness);
        mBrightnessOn = 0;
    } else if (moved) {
        BuildBrightnessTable(f);
        std::copy(f, f + 3, mLastBrightness);
        mBrightnessOn = 1;
    }
}

void SoftRasterizer::BuildBrightnessTable(const float* factors)
{
    const ColourFormat display = ColourFormat::Display();
    int level[3];
    // A factor of 1.0 selects the neutral level 32; the clamp keeps negative and very large
    // factors inside the table.
    for (int c = 0; c < 3; ++c)
        level[c] = std::clamp(Trunc(factors[c] * 32.0f), 0, SoftTables::kLightLevels - 1) * SoftTables::kLightValues;
    for (uint32_t p = 0; p < 65536; ++p) {
        mBrightnessTable[p] = static_cast<uint16_t>(gTables.mLight[0][level[0] + display.Red(p) / 4] |
                                                    gTables.mLight[1][level[1] + display.Green(p) / 4] |
                                                    gTables.mLight[2][level[2] + display.Blue(p) / 4]);
    }
}

// Intersects the viewport with the scanline lists and the target, and leaves the column range in
// mSpanLeft and mSpanRight for the spans. The right limit is exclusive and not below the left, so
// widths can't be negative.
void SoftRasterizer::DrawnArea(int* top, int* bottom)
{
    const bool drawable = mTarget.mMemory && mTarget.mRowOffsets;
    *top = std::max(0, mViewportTop);
    *bottom = std::min(mViewportTop + mViewportHeight, mListCount);
    if (drawable)
        *bottom = std::min(*bottom, mTarget.mRows);
    mSpanLeft = std::clamp(mViewportLeft, 0, kDepthLineSize - 1);
    mSpanRight = std::clamp(mViewportLeft + mViewportWidth, mSpanLeft, kDepthLineSize - 1);
    if (drawable)
        mSpanRight = std::min(mSpanRight, std::max(mSpanLeft, mTarget.mWidth));
}

// Runs through all the rows even without a drawable target, because that is how the walkers get
// finished and their textures unlocked.
void SoftRasterizer::RenderScanlines()
{
    if (!mStartLists)
        return;
    const bool drawable = mTarget.mMemory && mTarget.mRowOffsets;
    int top = 0, bottom = 0;
    DrawnArea(&top, &bottom);
    const int columns = mSpanRight - mSpanLeft;

    SoftWalker* head = nullptr;
    SoftWalker* tail = nullptr;
    for (int y = 0; y < mListCount; ++y) {
        const bool render = drawable && y >= top && y < bottom;
        for (SoftWalker* w = mStartLists[y]; w;) {
            // Saved first, as joining the active list overwrites mNext.
            SoftWalker* following = w->mNext;
            // After the last active walker whose key is not greater.
            SoftWalker* after = tail;
            // Searched from the back, which keeps keys rising and puts equal ones in order of
            // arrival: with 0, 0, 3 active, a new 0 goes before the 3.
            while (after && after->mSortKey > w->mSortKey)
                after = after->mPrev;
            w->mPrev = after;
            w->mNext = after ? after->mNext : head;
            (w->mNext ? w->mNext->mPrev : tail) = w;
            (after ? after->mNext : head) = w;
            w->mActive = true;
            w = following;
        }
        if (render) {
            // The lowest bit of the row offset isn't part of the address and is cleared, which
            // also keeps 16-bit access aligned.
            mRow = reinterpret_cast<uint16_t*>(mTarget.mMemory + (mTarget.mRowOffsets[y] & ~1));
            // One line of depth is enough, since all polygons of a row are drawn before the next
            // row starts.
            std::fill(mDepthLine + mSpanLeft, mDepthLine + mSpanRight, 0xFFFF);
        }
        const bool skip = !render || (EngineGlobals::mLineSkip && (y & 1));
        for (SoftWalker* w = head; w; w = w->mNext) {
            // Stepped on rows that aren't drawn as well, or the edges would be in the wrong place
            // on the next visible one.
            w->Step(y);
            if (!skip)
                w->DrawSpan();
        }
        if (render && skip)
            std::fill(mRow + mSpanLeft, mRow + mSpanRight, 0);
        // Removed after drawing, because the row a walker is filed under is the last it covers.
        for (SoftWalker* w = mEndLists[y]; w; w = w->mEndNext) {
            (w->mPrev ? w->mPrev->mNext : head) = w->mNext;
            (w->mNext ? w->mNext->mPrev : tail) = w->mPrev;
            w->mActive = false;
            w->Finish();
        }
        // Applied once the row is complete, so blending works on unbrightened colours and no pixel
        // is mapped twice.
        if (render && !skip && mBrightnessOn) {
            uint16_t* row = mRow + mSpanLeft;
            for (int x = 0; x < columns; ++x)
                row[x] = mBrightnessTable[row[x]];
        }
    }
    // The finished walkers are forgotten, so they can't be stepped or unlocked again.
    std::memset(mStartLists, 0, static_cast<size_t>(mListCount) * sizeof(SoftWalker*));
    std::memset(mEndLists, 0, static_cast<size_t>(mListCount) * sizeof(SoftWalker*));
    mRow = nullptr;
}

// Refuses the same modes and textures as SetupCommon. The capacity must cover all the lines to
// come, as AddLine doesn't check it, and mTexture must be set.
SoftLineBlock* SoftRasterizer::NewLineBlock(int capacity)
{
    if (capacity <= 0 || SpanKind(mBlendMode) < 0 || SpanLog2(*mTexture) < 0)
        return nullptr;
    auto* block = static_cast<SoftLineBlock*>(ScratchAlloc(Aligned8(sizeof(SoftLineBlock))));
    auto* lines = static_cast<SoftLine*>(ScratchAlloc(Aligned8(static_cast<uint32_t>(capacity) * sizeof(SoftLine))));
    if (!block || !lines)
        return nullptr;
    *block = {nullptr, lines, 0};
    (mLastLines ? mLastLines->next : mFirstLines) = block;
    mLastLines = block;
    return block;
}

void SoftRasterizer::AddLine(SoftLineBlock* block, const Vertex32& a, const Vertex32& b)
{
    // The texel midway along the edge in perspective.
    const float weight = a.rhw + b.rhw;
    const float u = weight != 0.0f ? (a.u * a.rhw + b.u * b.rhw) / weight : a.u;
    const float v = weight != 0.0f ? (a.v * a.rhw + b.v * b.rhw) / weight : a.v;
    const int side = mTexture->GetWidth();
    const int mask = side - 1;
    // Rounding down before masking also wraps negative coordinates: u = -0.25 on 64 texels is
    // column -16, which reads column 48.
    const int column = Trunc(std::floor(u * static_cast<float>(side))) & mask;
    const int row = Trunc(std::floor(v * static_cast<float>(side))) & mask;
    const uint16_t texel = mTexture->Texels()[row * side + column];
    // Full alpha is forced, so a line through a transparent texel still shows its colour.
    const uint32_t colour = mTexture->IsAlpha() ? gTables.mAlphaToDisplay[texel | 0xF000] : texel;
    block->lines[block->count++] = {a.x, a.y, b.x, b.y, colour};
}

void SoftRasterizer::DrawLines()
{
    if (!mFirstLines || !mTarget.mMemory || !mTarget.mRowOffsets)
        return;
    int top = 0, bottom = 0;
    DrawnArea(&top, &bottom);
    for (const SoftLineBlock* block = mFirstLines; block; block = block->next)
        for (int i = 0; i < block->count; ++i)
            DrawLine(block->lines[i], top, bottom);
    mFirstLines = mLastLines = nullptr;
}

void SoftRasterizer::DrawLine(const SoftLine& line, int top, int bottom)
{
    const float left = static_cast<float>(mSpanLeft);
    const float right = static_cast<float>(mSpanRight);
    const float dx = line.x1 - line.x0;
    const float dy = line.y1 - line.y0;
    // Besides infinite or NaN ends this stops empty areas, for which the clamps below would have
    // crossed limits.
    if (!std::isfinite(dx) || !std::isfinite(dy) || top >= bottom || mSpanLeft >= mSpanRight)
        return;
    // Clipped to the drawn area (Liang-Barsky).
    float t0 = 0.0f, t1 = 1.0f;
    auto keep = [&](float p, float q) {
        // A line parallel to this border is kept only if it lies inside it. Otherwise a negative p
        // means the line enters here and raises t0, and a positive one means it leaves and lowers
        // t1.
        if (p == 0.0f)
            return q >= 0.0f;
        const float r = q / p;
        if (p < 0.0f)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        return t0 <= t1;
    };
    if (!keep(-dx, line.x0 - left) || !keep(dx, right - line.x0) || !keep(-dy, line.y0 - static_cast<float>(top)) ||
        !keep(dy, static_cast<float>(bottom) - line.y0))
        return;
    const float x = line.x0 + t0 * dx, y = line.y0 + t0 * dy;
    const float ex = line.x0 + t1 * dx - x, ey = line.y0 + t1 * dy - y;
    // One step per pixel along the longer axis: from (0, 0) to (10, 4) there are 10 steps and 11
    // pixels. At least one step avoids dividing by zero for a point.
    const int steps = std::max(1, Trunc(std::ceil(std::max(std::fabs(ex), std::fabs(ey)))));
    // Brightness is applied here because the rows were already mapped before the lines are drawn.
    const uint16_t colour = mBrightnessOn ? mBrightnessTable[line.colour] : static_cast<uint16_t>(line.colour);
    for (int i = 0; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        // A line clipped at the right or bottom border ends exactly on the exclusive limit, and
        // the clamp brings it back to the last pixel.
        const int px = std::clamp(Trunc(std::floor(x + f * ex)), mSpanLeft, mSpanRight - 1);
        const int py = std::clamp(Trunc(std::floor(y + f * ey)), top, bottom - 1);
        if (EngineGlobals::mLineSkip && (py & 1))
            continue;
        reinterpret_cast<uint16_t*>(mTarget.mMemory + (mTarget.mRowOffsets[py] & ~1))[px] = colour;
    }
}

// Only drops the pointers: the lists are in scratch memory and are not freed singly. Drawing is
// then refused until BeginFrame makes new ones.
void SoftRasterizer::ClearLists()
{
    mStartLists = mEndLists = nullptr;
    mListCount = 0;
}
