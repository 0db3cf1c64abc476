#pragma once

#include <cstdint>

class Scene;
class TextureSurfaceBase;
class WorldSolid;
struct SolidPolygon;

// Lightmap surfaces are square; a texel covers 16 x 16 units of its polygon's plane.
constexpr int kLightmapSurfaceSide = 128;
constexpr uint32_t kLightmapSurfaceTexels = 128 * 128;
constexpr uint32_t kLightmapSurfaceCost = 32768;
constexpr float kLightmapTexelSpan = 16.0f;
// A polygon's lightmap never holds more texels than the builder's level buffer.
constexpr uint32_t kMaxLightmapTexels = 16384;
// Colour and intensity levels are 6-bit.
constexpr int kLightLevels = 64;
// Above this budget the cache is never shrunk.
constexpr uint32_t kEvictionOffAbove = 16000000;
// Cells used within this many frames are never evicted.
constexpr uint32_t kEvictionSpareFrames = 10;
constexpr int kMaxEvictionCandidates = 1024;

// The light product table: T[c][i] = (c * i) >> 4 for 6-bit colour levels c and intensities i.
uint8_t LightProduct(uint32_t colourLevel, uint32_t intensity);

// Adds a light of 6-bit colour through per-texel intensities (0..63) to 8-bit RGB texels,
// saturating each channel at 255.
void AddLightToLightmap(uint8_t* rgb, const uint8_t* intensities, const uint8_t colour6[3], uint32_t texelCount);

// The polygon's lightmap surface, paging its cell in; null without one.
TextureSurfaceBase* GetPolygonLightmap(const SolidPolygon& polygon, WorldSolid* world);

// Every lightmap record and placement of a loaded section lies inside the polygons and cell
// blocks it names; false when one does not.
bool CheckLightmapSection(Scene& scene);
