#pragma once

#include <cstdint>

class Frustum;
class Texture;
struct Transform;
struct SolidPolygon;
struct Vertex32;

// A blended polygon put off until the opaque world is drawn: projected vertices in the frame's
// scratch memory, the view transform of its Frustum.
struct QueuedPolygon {
    Vertex32* vertices = nullptr;
    Texture* texture = nullptr;
    const SolidPolygon* polygon = nullptr;
    float depth = 0.0f;
    uint16_t count = 0;
    uint8_t frame = 0;
    uint8_t mode = 0;
    const Transform* view = nullptr;
};

constexpr int kQueuedPolygonCapacity = 5000;
constexpr int kFirstDeferredMode = 9;
constexpr int kCoronaMode = 17;

// The frame's table; its count lives in the rasteriser and is emptied by its frame start.
QueuedPolygon* QueuedPolygons();
int QueuedPolygonCount();
// Forgets the records from index first on.
void DropQueuedPolygons(int first);
// Copies the projected vertices to scratch memory and appends a record; 0 (the polygon dropped)
// when the table is full or scratch memory is exhausted.
int QueuePolygon(const Frustum& view, const Vertex32* vertices, int count, Texture* texture,
                 const SolidPolygon* polygon, float depth, int frame, int mode);
// Draw order: mirror glass first, then greater depth first, coronas last; ties keep table order.
void SortQueuedPolygons(QueuedPolygon** records, int count);
