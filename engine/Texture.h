#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "platform/WindowMessages.h"

class Stream;
class TextureSurfaceBase;

// A resource of up to four levels of one image as texture surfaces: level 0 the image, each
// further level half the size of the one before. Loaded from "<name>.bmp" (opaque) or
// "<name>.tga" (with alpha), or created blank. The texture owns its surfaces.
class Texture : public Resource {
public:
    static constexpr int kMaxLevels = 4;
    static constexpr int kMinSide = 8;
    static constexpr int kMaxSide = 256;
    // A low-resolution drop removes level 0 from images at least this large.
    static constexpr int kLowResSide = 128;

    explicit Texture(const char* name);
    ~Texture() override;

    // From file, see ReadImage; missing and unreadable files are fatal (after the fallback file).
    void Load() override;
    void Unload() override;
    const char* TypeName() const override { return "texture"; }
    // Own size plus 4 bytes per level; the levels' texels and surface objects go to *second.
    uint32_t MemoryUsage(uint32_t* second) const override;

    // Marks the texture loaded with one blank level; sides must be powers of two from 8 to 256
    // (both checks fatal, the power of two first).
    void Create(int width, int height, int alpha);
    // Reads the image (a TGA when tga is set) into level 0 and derives the levels; false when
    // the stream does not hold a readable image. Size violations are fatal.
    bool ReadImage(Stream* stream, int tga, int levels);
    // The level of the index, the last one for an index at or past the count; loads when needed
    // and stamps the last use.
    TextureSurfaceBase* GetLevel(int index);
    int GetLevelCount() const { return mLevelCount; }
    // Keeps level 0 only (loading first when needed).
    void DropMipLevels();
    // Copies the source's level 0 into this level 0 (both reduced to one level); the source's
    // colour key is used when it has one. Null point: (0, 0); null rectangle: all.
    void BlitFrom(Texture* source, const WindowPoint* point, const WindowRect* sourceRect);
    void StretchBlitFrom(Texture* source, const WindowRect* destRect, const WindowRect* sourceRect);
    // Level 0 becomes an alpha surface: black with alpha 255 - (G + B) / 2.
    void MakeDarkenAlpha();
    // Level 0 becomes an alpha surface keeping its colours with alpha (30R + 59G + 11B) / 100.
    void MakeLuminanceAlpha();

private:
    void DeleteLevels();
    void MakeSquare();
    void BuildMipLevels(int levels);
    template <class Convert>
    void ReplaceWithAlpha(Convert convert);

    TextureSurfaceBase* mLevels[kMaxLevels] = {};
    int32_t mLevelCount = 0;
};
