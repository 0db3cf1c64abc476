#pragma once

#include <cstdint>

#include "platform/WindowMessages.h"

class DisplaySurface;
class Stream;

// The colour key of 2D images: magenta as a colour word (red in the low byte).
constexpr uint32_t kColorKeyMagenta = 0xF800F8;

// Packs a colour word 0x00BBGGRR into a display pixel with the display format of EngineGlobals
// (red and green shifted left, blue right); unpacks a display pixel back into a colour word.
uint16_t PackDisplayColor(uint32_t colour);
uint32_t UnpackDisplayPixel(uint16_t pixel);

// A raw blit with kBlit_Wait and kBlit_Async added, repeated while the surfaces are busy
// (sleeping 1 ms between tries, at most kMaxBusyTries). A colour fill takes fillPixel. Returns
// the last result.
uint32_t BlitSurface(DisplaySurface* dest, const WindowRect* destRect, DisplaySurface* source,
                     const WindowRect* sourceRect, uint32_t flags, uint32_t fillPixel = 0);

// The engine's wrapper of one display surface and the base of every 2D surface kind: it keeps
// the lock count, the size and pitch and the colour-key flag, and offers clipped and stretched
// blits that wait out busy surfaces, and GDI text.
class DDSurface {
public:
    static constexpr int kMaxBusyTries = 100000;
    static constexpr uint16_t kFlag_ColorKey = 1;

    DDSurface();
    // Releases the surface as Release does.
    virtual ~DDSurface();
    DDSurface(const DDSurface&) = delete;
    DDSurface& operator=(const DDSurface&) = delete;

    // Loads the named picture; 1 on success.
    virtual int Load(const char* name) = 0;
    // Writes the picture to the path; 0 when it cannot be written.
    virtual int Save(const char* path) = 0;
    virtual int WriteBMP(Stream* stream) = 0;
    // Adds the other surface's colours (same size and pitch), clamped per channel.
    virtual void AddSurface(DDSurface* other) = 0;
    virtual void SetColorKey(uint32_t colour) = 0;
    // The colour word of one pixel; 0 outside the surface.
    virtual uint32_t GetPixel(int x, int y) = 0;
    // Fills the rectangle (null: all), blending with alpha below 1.0.
    virtual void FillRect(uint32_t colour, const WindowRect* rect, float alpha) = 0;
    virtual uint32_t GetColorKey() = 0;
    // Records the size and takes the pitch from the surface; 1 on success.
    virtual int Create(int width, int height);
    // Unlocks as often as the lock count says, then releases the display surface and forgets it.
    virtual void Release();

    // Increments the lock count; the first lock locks the display surface and keeps its memory.
    // Returns the kept memory, null when the surface could not be locked (the failure goes to the
    // DirectX error report). Every Lock needs an Unlock.
    void* Lock();
    void Unlock();
    // Each output optional.
    void GetSize(int* width, int* height, int* pitch) const;
    // Clipped copy of the source rectangle (null: all) to the point (null: the rectangle's own
    // corner, or 0, 0), with the source's colour key when it has one.
    void Blit(DDSurface* source, const WindowPoint* point, const WindowRect* sourceRect);
    // One unclipped stretching blit.
    void StretchBlit(DDSurface* source, const WindowRect* destRect, const WindowRect* sourceRect);
    // On sets the key flag and the key magenta; off clears the flag only.
    void EnableColorKey(int on);
    // Writes the text at the point (null: 0, 0) in the 10-pixel fixed font; a background of
    // 0xFF00FF is transparent. Returns 0 on success.
    int DrawText(const char* text, const WindowPoint* point, uint32_t textColour, uint32_t backColour);

    DisplaySurface* GetDisplaySurface() const { return mSurface; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetPitch() const { return mPitch; }
    bool HasColorKey() const { return (mFlags & kFlag_ColorKey) != 0; }
    int GetLockCount() const { return mLockCount; }

protected:
    DisplaySurface* mSurface = nullptr;  // one reference
    void* mMemory = nullptr;
    int32_t mLockCount = 0;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;
    uint16_t mPitch = 0;
    uint16_t mFlags = 0;
};
