/*
 * Holds polygons put off for later drawing in one static table and puts pointers to them in
 * drawing order. The number of records is kept in the rasteriser, so without one the count reads 0
 * and appending or dropping has no effect. A record points to vertices in the rasteriser's scratch
 * memory and to its Frustum's transform, so it must not be used after either is reused.
 */
#include "world/QueuedPolygon.h"

#include <algorithm>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/Rasterizer.h"
#include "world/Frustum.h"
#include "world/Solid.h"

namespace {

QueuedPolygon gTable[kQueuedPolygonCapacity];

// Mirror glass 0, other polygons 1, coronas 2.
int SortClass(const QueuedPolygon& q)
{
    if (q.mode == kCoronaMode)
        return 2;
    return q.polygon && (q.polygon->flags & kPolygon_Mirror) ? 0 : 1;
}

} // namespace

QueuedPolygon* QueuedPolygons() { return gTable; }

int QueuedPolygonCount()
{
    const Rasterizer* r = EngineGlobals::mRasterizer;
    return r ? std::clamp(int(r->mQueuedCount), 0, kQueuedPolygonCapacity) : 0;
}

void DropQueuedPolygons(int first)
{
    // Only ever shortens the table; a negative first, or one at or past the count, changes
    // nothing.
    if (Rasterizer* r = EngineGlobals::mRasterizer; r && first >= 0 && first < r->mQueuedCount)
        r->mQueuedCount = first;
}

int QueuePolygon(const Frustum& view, const Vertex32* vertices, int count, Texture* texture,
                 const SolidPolygon* polygon, float depth, int frame, int mode)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    // 0xFFFF is the most the record's 16-bit count can hold.
    if (!r || count < 3 || count > 0xFFFF || r->mQueuedCount >= kQueuedPolygonCapacity)
        return 0;
    auto* copy = static_cast<Vertex32*>(r->ScratchAlloc(uint32_t(count) * uint32_t(sizeof(Vertex32))));
    if (!copy)
        return 0;
    std::memcpy(copy, vertices, size_t(count) * sizeof(Vertex32));
    // Only NaN differs from itself. Left in, it would break the consistent ordering that std::sort
    // requires.
    if (depth != depth)
        depth = 0.0f;
    gTable[r->mQueuedCount++] = {copy,           texture, polygon, depth, uint16_t(count), uint8_t(frame),
                                 uint8_t(mode), &view.mTransform};
    return 1;
}

void SortQueuedPolygons(QueuedPolygon** records, int count)
{
    // The records' places in the table break ties, which keeps the order total without the
    // buffer a stable sort would take from the heap.
    std::sort(records, records + count, [](const QueuedPolygon* a, const QueuedPolygon* b) {
        const int ca = SortClass(*a), cb = SortClass(*b);
        if (ca != cb)
            return ca < cb;
        if (a->depth != b->depth)
            return a->depth > b->depth;
        return a < b;
    });
}
