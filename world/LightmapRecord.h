#pragma once

#include <cstdint>

class Scene;
class SceneLight;
class Solid;
class Stream;
struct SolidPolygon;

// One static light's contribution to one polygon's lightmap. Records belong to their light and
// are listed both there and in the polygon.
class LightmapRecord {
public:
    static constexpr uint32_t kFileSize = 24;

    LightmapRecord() = default;
    LightmapRecord(Solid* solid, SolidPolygon* polygon, SceneLight* light, uint32_t dataOffset, uint16_t width,
                   uint16_t height);

    // Reads the 24-byte record; the solid, polygon and light indices must name existing ones.
    // Hands the record to its light and attaches it to the polygon. 0 on a short read or a bad
    // index.
    static int Read(Scene* scene, Stream* s);
    int Write(Scene* scene, Stream* s) const;
    // Appends the record to its polygon's list and marks the polygon for a lightmap rebuild.
    void Attach();
    // Removes it from that list and marks the polygon.
    void Detach();

    Solid* mSolid = nullptr;
    SolidPolygon* mPolygon = nullptr;
    SceneLight* mLight = nullptr;
    uint32_t mDataOffset = 0;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;
};
