#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "platform/WindowMessages.h"

class BitmapSurface;
class DisplaySurface;

// A 2D image resource: one BitmapSurface loaded from "<name>.bmp", created blank, or wrapped
// around a surface of the display (the screen sprites). Users cut frames out of it with
// rectangles. Every operation that reads the surface loads the sprite first and stamps its use.
class Sprite : public Resource {
public:
    // Hit testing treats key-coloured pixels as empty (set on construction).
    static constexpr uint32_t kFlag_HitTestKey = 1;
    // The magenta colour key is wanted.
    static constexpr uint32_t kFlag_Transparent = 2;

    explicit Sprite(const char* name);
    // Forces the lock count to 0 and unloads.
    ~Sprite() override;

    // Loads the picture (Part of BitmapSurface::Load: fallback file, fatal texts); switches the
    // colour key on when it was wanted before or the file came out keyed.
    void Load() override;
    void Unload() override;
    const char* TypeName() const override { return "sprite"; }
    // The object's size, and while loaded its surface object; *second gets the surface bytes
    // (pitch x height plus the surface object) except for the screen's own surfaces.
    uint32_t MemoryUsage(uint32_t* second) const override;

    // A blank surface of that size.
    void Create(int width, int height);
    // Wraps a surface of the display; the sprite stays locked, so it is never unloaded.
    void Attach(DisplaySurface* surface);
    void SetTransparent(int on);
    // Copies the source's rectangle (null: all) to the point (null: see DDSurface::Blit).
    void BlitFrom(Sprite* source, const WindowPoint* point, const WindowRect* sourceRect);
    // The same, stretched to the destination rectangle.
    void StretchBlitFrom(Sprite* source, const WindowRect* destRect, const WindowRect* sourceRect);
    bool IsOpaqueAt(WindowPoint point);
    BitmapSurface* GetSurface();
    int GetWidth();
    int GetHeight();
    int GetPitch();
    // Locks the resource, then the surface memory; null when it cannot be locked.
    void* LockPixels();
    void UnlockPixels();
    void FillRect(uint32_t colour, const WindowRect* rect, float alpha);
    uint32_t GetFlags() const { return mFlags; }

private:
    BitmapSurface* Loaded();

    BitmapSurface* mSurface = nullptr;
    uint32_t mFlags = kFlag_HitTestKey;
};

// A screen rectangle drawn as a blit of a sprite, a filled rectangle, or a screen quad through the
// rasteriser. Embedded by value in its users; never kept by a resource manager.
class PolySprite : public Resource {
public:
    PolySprite();
    const char* TypeName() const override { return "polysprite"; }

    // Stores the values; a null rectangle is the empty one.
    void SetRect(WindowPoint position, const WindowRect* rect, uint32_t colour, ResourceHandle sprite,
                 ResourceHandle texture);
    // Draws onto the back buffer. The context is not used.
    virtual void Draw(void* context);

    ResourceHandle mSprite = 0;
    ResourceHandle mTexture = 0;
    WindowPoint mPosition;
    WindowRect mRect;
    uint32_t mColor = 0;
};
