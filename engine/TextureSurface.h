#pragma once

#include <cstdint>
#include <memory>

#include "platform/WindowMessages.h"

class Device3D;
class DeviceTexture;
class Stream;

// One level of a texture: a 16-bit surface in the opaque texture format (the display format's
// channel layout) or the alpha texture format. Rows are packed: the pitch is width × 2 bytes.
class TextureSurfaceBase {
public:
    enum : uint16_t {
        kFlag_ColorKey = 1,
        kFlag_Opaque = 2,
        kFlag_Alpha = 4,
        kFlag_Stage1 = 8,
    };

    TextureSurfaceBase() = default;
    virtual ~TextureSurfaceBase();
    TextureSurfaceBase(const TextureSurfaceBase&) = delete;
    TextureSurfaceBase& operator=(const TextureSurfaceBase&) = delete;

    // Releases the current memory and makes a blank width x height surface; stage 1 sets the
    // stage bit while multitexturing is on. Returns 1.
    virtual int Allocate(int width, int height, int stage) = 0;
    // A BMP file from the stream's position; 1 on success, 0 when the file fails the checks.
    virtual int ReadBMP(Stream* stream, int stage) = 0;
    // An uncompressed 32-bit TGA file; 1 on success, 0 otherwise (the opaque kind always 0).
    virtual int ReadTGA(Stream* stream, int stage) = 0;
    // Becomes the half-size copy of the source (the opaque kind only).
    virtual void Downsample(TextureSurfaceBase& source) = 0;
    // The key colour (0x00BBGGRR) packed into the surface's format; sets flag bit 0.
    virtual void SetColorKey(uint32_t colour) = 0;
    virtual uint32_t GetColorKey() const = 0;

    // The texels; locks pair with unlocks. Null while nothing is allocated. An unlock, and
    // taking the texels for writing, marks them changed for the device's copy.
    uint16_t* Lock();
    void Unlock();
    const uint16_t* Texels() const { return mTexels.get(); }
    uint16_t* Texels()
    {
        ++mVersion;
        return mTexels.get();
    }
    // The device's copy of the texels, made on first use and uploaded again after a change; null
    // when the device keeps no textures. The surface owns it.
    DeviceTexture* GetDeviceTexture(Device3D& device);
    // Each output is optional.
    void GetSize(int* width, int* height, int* pitch) const;
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetPitch() const { return mWidth * 2; }
    int GetLockCount() const { return mLockCount; }
    bool IsAlpha() const { return (mFlags & kFlag_Alpha) != 0; }
    bool IsStage1() const { return (mFlags & kFlag_Stage1) != 0; }
    // Frees the memory; width and height become 0.
    void Release();
    // Clipped copy of the source rectangle (null: all) to the point (null: 0, 0); texels equal to
    // the source's key are skipped when it has one. Both surfaces share one format.
    void Blit(TextureSurfaceBase& source, const WindowPoint* point, const WindowRect* sourceRect);
    // The source rectangle (null: all) stretched onto the destination rectangle (null: all),
    // nearest texel, skipping the source's key as Blit does; rectangles outside either surface
    // copy nothing.
    void StretchBlit(TextureSurfaceBase& source, const WindowRect* destRect, const WindowRect* sourceRect);
    uint16_t mFlags = 0;
    uint32_t mColorKey = 0;

protected:
    // Allocates blank memory and records the size and the stage bit.
    void AllocateTexels(int width, int height, int stage);

private:
    std::unique_ptr<uint16_t[]> mTexels;
    DeviceTexture* mDeviceTexture = nullptr;
    uint32_t mVersion = 1;
    uint32_t mUploadedVersion = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mLockCount = 0;
};

// A texture level with alpha, in the alpha texture format.
class TextureSurface : public TextureSurfaceBase {
public:
    static constexpr int kTgaHeaderSize = 18;
    static constexpr int kTgaMinSide = 4;
    static constexpr int kTgaMaxSide = 256;

    TextureSurface() { mFlags = kFlag_Alpha; }
    int Allocate(int width, int height, int stage) override;
    // The BMP's colours with alpha 255 everywhere; never keyed.
    int ReadBMP(Stream* stream, int stage) override;
    // Type 2, no colour map, 32 bits, sides 4 to 256, rows bottom-up of blue, green, red, alpha;
    // the stream must hold every row.
    int ReadTGA(Stream* stream, int stage) override;
    void Downsample(TextureSurfaceBase&) override {}
    void SetColorKey(uint32_t colour) override;
    uint32_t GetColorKey() const override;
};

// An opaque texture level, in the opaque texture format (the display format's layout).
class OpaqueTextureSurface : public TextureSurfaceBase {
public:
    OpaqueTextureSurface() { mFlags = kFlag_Opaque; }
    int Allocate(int width, int height, int stage) override;
    // Never keyed, whatever the top-left pixel.
    int ReadBMP(Stream* stream, int stage) override;
    int ReadTGA(Stream*, int) override { return 0; }
    // Half the source's size; from a source of width 16 or more each texel is the per-channel
    // average of four, otherwise the source's top-left part.
    void Downsample(TextureSurfaceBase& source) override;
    void SetColorKey(uint32_t colour) override;
    uint32_t GetColorKey() const override;
};

// A TextureSurface when alpha is set, else an OpaqueTextureSurface; owned by the caller.
TextureSurfaceBase* NewTextureSurface(int alpha);
