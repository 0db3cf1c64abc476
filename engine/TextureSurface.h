#pragma once

#include <cstdint>

#include "engine/DDSurface.h"

class Device3D;
class DeviceTexture;
class Stream;

// One level of a texture: a display surface in the opaque texture format (the display format's
// channel layout) or the alpha texture format, made through the engine's display object.
class TextureSurfaceBase : public DDSurface {
public:
    enum : uint16_t {
        kFlag_Opaque = 2,
        kFlag_Alpha = 4,
        kFlag_Stage1 = 8,
    };

    TextureSurfaceBase() = default;
    ~TextureSurfaceBase() override;

    // DDSurface slots that texture surfaces do not use.
    int Load(const char*) override { return 0; }
    void AddSurface(DDSurface*) override {}
    uint32_t GetPixel(int, int) override { return 0; }
    void FillRect(uint32_t, const WindowRect*, float) override {}
    int Create(int, int) override { return 0; }
    // Unlocks, releases the surface and the device's copy.
    void Release() override;

    // Releases the current surface and makes a blank width x height one in the kind's format;
    // stage 1 sets the stage bit while multitexturing is on. A surface the display cannot make
    // is the fatal DirectX error. Returns 1.
    virtual int Allocate(int width, int height, int stage) = 0;
    // A BMP file from the stream's position; 1 on success, 0 when the file fails the checks.
    virtual int ReadBMP(Stream* stream, int stage) = 0;
    // An uncompressed 32-bit TGA file; 1 on success, 0 otherwise (the opaque kind always 0).
    virtual int ReadTGA(Stream* stream, int stage) = 0;
    // Becomes the half-size copy of the source (the opaque kind only).
    virtual void Downsample(TextureSurfaceBase& source) = 0;

    // The texels without locking (rows are packed: the sides are at least 4 texels), null while
    // nothing is allocated. Taking them for writing marks them changed for the device's copy, as
    // does every unlock (MarkChanged after a blit).
    const uint16_t* Texels() const;
    uint16_t* Texels();
    void Unlock();
    void MarkChanged() { ++mVersion; }
    // The device's copy of the texels, made on first use and uploaded again after a change; null
    // when the device keeps no textures. The surface owns it.
    DeviceTexture* GetDeviceTexture(Device3D& device);

    bool IsAlpha() const { return (mFlags & kFlag_Alpha) != 0; }
    bool IsStage1() const { return (mFlags & kFlag_Stage1) != 0; }
    uint16_t GetFlags() const { return mFlags; }

protected:
    // Makes the display surface in the format and records the size, the pitch and the stage bit.
    void AllocateIn(int width, int height, int stage, bool alpha);

private:
    DeviceTexture* mDeviceTexture = nullptr;
    uint32_t mVersion = 1;
    uint32_t mUploadedVersion = 0;
};

// A texture level with alpha, in the alpha texture format.
class TextureSurface : public TextureSurfaceBase {
public:
    static constexpr int kTgaHeaderSize = 18;
    static constexpr int kTgaMinSide = 4;
    static constexpr int kTgaMaxSide = 256;

    TextureSurface() { mFlags = kFlag_Alpha; }
    int Save(const char*) override { return 0; }
    int WriteBMP(Stream*) override { return 0; }
    // The key packed in the alpha format with alpha 255.
    void SetColorKey(uint32_t colour) override;
    uint32_t GetColorKey() override;
    int Allocate(int width, int height, int stage) override;
    // The bitmap surfaces' BMP decoder, the colours with alpha 255 everywhere; never keyed.
    int ReadBMP(Stream* stream, int stage) override;
    // Type 2, no colour map, 32 bits, sides 4 to 256, rows bottom-up of blue, green, red, alpha;
    // the stream must hold every row.
    int ReadTGA(Stream* stream, int stage) override;
    void Downsample(TextureSurfaceBase&) override {}
};

// An opaque texture level, in the opaque texture format (the display format's layout).
class OpaqueTextureSurface : public TextureSurfaceBase {
public:
    OpaqueTextureSurface() { mFlags = kFlag_Opaque; }
    // The bitmap surfaces' BMP writer (the texels are in the display format's layout).
    int Save(const char* path) override;
    int WriteBMP(Stream* stream) override;
    // The key packed in the display format.
    void SetColorKey(uint32_t colour) override;
    uint32_t GetColorKey() override;
    int Allocate(int width, int height, int stage) override;
    // The bitmap surfaces' BMP decoder; never keyed, whatever the top-left pixel.
    int ReadBMP(Stream* stream, int stage) override;
    int ReadTGA(Stream*, int) override { return 0; }
    // Half the source's size; from a source of width 16 or more each texel is the per-channel
    // average of four, otherwise the source's top-left part.
    void Downsample(TextureSurfaceBase& source) override;
};

// A TextureSurface when alpha is set, else an OpaqueTextureSurface; owned by the caller.
TextureSurfaceBase* NewTextureSurface(int alpha);
