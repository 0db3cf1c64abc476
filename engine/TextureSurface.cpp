#include "engine/TextureSurface.h"

#include <algorithm>

#include "engine/ByteOrder.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Stream.h"
#include "platform/Device3D.h"

TextureSurfaceBase::~TextureSurfaceBase() { Release(); }

uint16_t* TextureSurfaceBase::Lock()
{
    ++mLockCount;
    return mTexels.get();
}

void TextureSurfaceBase::Unlock()
{
    if (mLockCount > 0)
        --mLockCount;
    ++mVersion;
}

DeviceTexture* TextureSurfaceBase::GetDeviceTexture(Device3D& device)
{
    if (!mTexels)
        return nullptr;
    if (!mDeviceTexture) {
        mDeviceTexture = device.CreateTexture();
        mUploadedVersion = mVersion - 1;
    }
    if (mDeviceTexture && mUploadedVersion != mVersion) {
        mDeviceTexture->Upload(mTexels.get(), mWidth, mHeight, IsAlpha());
        mUploadedVersion = mVersion;
    }
    return mDeviceTexture;
}

void TextureSurfaceBase::GetSize(int* width, int* height, int* pitch) const
{
    if (width)
        *width = mWidth;
    if (height)
        *height = mHeight;
    if (pitch)
        *pitch = GetPitch();
}

void TextureSurfaceBase::Release()
{
    delete mDeviceTexture;
    mDeviceTexture = nullptr;
    mTexels.reset();
    mWidth = mHeight = 0;
    mLockCount = 0;
}

void TextureSurfaceBase::Blit(TextureSurfaceBase& source, const WindowPoint* point, const WindowRect* sourceRect)
{
    WindowRect r = sourceRect ? *sourceRect : WindowRect{0, 0, source.mWidth, source.mHeight};
    int dx = point ? point->x : 0;
    int dy = point ? point->y : 0;
    // Clip to the source, then to this surface.
    if (r.left < 0) {
        dx -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        dy -= r.top;
        r.top = 0;
    }
    r.right = std::min<int32_t>(r.right, source.mWidth);
    r.bottom = std::min<int32_t>(r.bottom, source.mHeight);
    if (dx < 0) {
        r.left -= dx;
        dx = 0;
    }
    if (dy < 0) {
        r.top -= dy;
        dy = 0;
    }
    r.right = std::min<int32_t>(r.right, r.left + (mWidth - dx));
    r.bottom = std::min<int32_t>(r.bottom, r.top + (mHeight - dy));
    if (r.right <= r.left || r.bottom <= r.top || !mTexels || !source.mTexels)
        return;
    const bool keyed = (source.mFlags & kFlag_ColorKey) != 0;
    const uint16_t key = static_cast<uint16_t>(source.mColorKey);
    for (int y = r.top; y < r.bottom; ++y) {
        const uint16_t* in = source.mTexels.get() + y * source.mWidth;
        uint16_t* out = mTexels.get() + (dy + y - r.top) * mWidth + dx - r.left;
        for (int x = r.left; x < r.right; ++x)
            if (!keyed || in[x] != key)
                out[x] = in[x];
    }
}

void TextureSurfaceBase::StretchBlit(TextureSurfaceBase& source, const WindowRect* destRect, const WindowRect* sourceRect)
{
    const WindowRect d = destRect ? *destRect : WindowRect{0, 0, mWidth, mHeight};
    const WindowRect s = sourceRect ? *sourceRect : WindowRect{0, 0, source.mWidth, source.mHeight};
    const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || d.left < 0 || d.top < 0 || d.right > mWidth ||
        d.bottom > mHeight || s.left < 0 || s.top < 0 || s.right > source.mWidth || s.bottom > source.mHeight ||
        !mTexels || !source.mTexels)
        return;
    const bool keyed = (source.mFlags & kFlag_ColorKey) != 0;
    const uint16_t key = static_cast<uint16_t>(source.mColorKey);
    for (int y = 0; y < dh; ++y) {
        const uint16_t* in = source.mTexels.get() + (s.top + y * sh / dh) * source.mWidth + s.left;
        uint16_t* out = mTexels.get() + (d.top + y) * mWidth + d.left;
        for (int x = 0; x < dw; ++x) {
            const uint16_t t = in[x * sw / dw];
            if (!keyed || t != key)
                out[x] = t;
        }
    }
}

void TextureSurfaceBase::AllocateTexels(int width, int height, int stage)
{
    Release();
    mWidth = width > 0 ? width : 0;
    mHeight = height > 0 ? height : 0;
    mTexels.reset(new uint16_t[static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight)]());
    ++mVersion;
    mFlags = static_cast<uint16_t>(mFlags & ~kFlag_Stage1);
    const GEngine* engine = EngineGlobals::mApplication;
    if (stage && engine && engine->mMultiTexture)
        mFlags |= kFlag_Stage1;
}

namespace {

constexpr int kBmpFileHeader = 14;
constexpr int kBmpInfoHeader = 40;
constexpr int kBmpMaxPalette = 256;

bool ReadExactly(Stream* stream, void* buffer, uint32_t n) { return stream->Read(buffer, n) == n; }

// The BMP rows into the surface, each pixel packed by pack(r, g, b). Checks the headers as the
// bitmap reader does and that every palette entry and row lies within the stream.
template <class Pack>
int ReadBmpInto(TextureSurfaceBase& surface, Stream* stream, int stage, Pack pack)
{
    surface.Release();
    uint8_t file[kBmpFileHeader];
    if (!ReadExactly(stream, file, sizeof file) || GetU16(file) != 0x4D42)
        return 0;
    uint8_t info[kBmpInfoHeader];
    if (!ReadExactly(stream, info, sizeof info))
        return 0;
    const int32_t width = GetI32(info + 4);
    const int32_t height = GetI32(info + 8);
    const int bits = GetU16(info + 14);
    if (GetU32(info) != kBmpInfoHeader || GetU16(info + 12) != 1 || GetU32(info + 16) != 0 || (bits != 24 && bits != 8))
        return 0;
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536)
        return 0;
    uint8_t palette[kBmpMaxPalette * 4] = {};
    if (bits == 8) {
        uint32_t used = GetU32(info + 32);
        if (used == 0)
            used = kBmpMaxPalette;
        if (used > kBmpMaxPalette || !ReadExactly(stream, palette, used * 4))
            return 0;
    }
    const uint32_t rowBytes = ((static_cast<uint32_t>(bits) * static_cast<uint32_t>(width) + 31) >> 3) & ~3u;
    if (static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(height) > stream->Size() - stream->Tell())
        return 0;
    surface.Allocate(width, height, stage);
    uint16_t* texels = surface.Lock();
    std::unique_ptr<uint8_t[]> row(new uint8_t[rowBytes]);
    for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
        ReadExactly(stream, row.get(), rowBytes);
        uint16_t* out = texels + static_cast<size_t>(height - 1 - fileRow) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* bgr = bits == 24 ? row.get() + x * 3 : palette + row[x] * 4;
            out[x] = pack(bgr[2], bgr[1], bgr[0]);
        }
    }
    surface.Unlock();
    return 1;
}

uint32_t ColourWord(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

} // namespace

int TextureSurface::Allocate(int width, int height, int stage)
{
    AllocateTexels(width, height, stage);
    return 1;
}

int TextureSurface::ReadBMP(Stream* stream, int stage)
{
    const ColourFormat format = ColourFormat::AlphaTexture();
    return ReadBmpInto(*this, stream, stage, [&](uint32_t r, uint32_t g, uint32_t b) { return format.Pack(r, g, b, 255); });
}

int TextureSurface::ReadTGA(Stream* stream, int stage)
{
    Release();
    uint8_t header[kTgaHeaderSize];
    if (!ReadExactly(stream, header, sizeof header))
        return 0;
    const int width = GetU16(header + 12);
    const int height = GetU16(header + 14);
    if (header[2] != 2 || GetU16(header + 5) != 0 || header[16] != 32 || width < kTgaMinSide ||
        width > kTgaMaxSide || height < kTgaMinSide || height > kTgaMaxSide)
        return 0;
    const uint32_t rowBytes = static_cast<uint32_t>(width) * 4;
    if (static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(height) > stream->Size() - stream->Tell())
        return 0;
    Allocate(width, height, stage);
    const ColourFormat format = ColourFormat::AlphaTexture();
    uint16_t* texels = Lock();
    uint8_t row[kTgaMaxSide * 4];
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        ReadExactly(stream, row, rowBytes);
        uint16_t* out = texels + static_cast<size_t>(height - 1 - fileRow) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgra = row + x * 4;
            out[x] = format.Pack(bgra[2], bgra[1], bgra[0], bgra[3]);
        }
    }
    Unlock();
    return 1;
}

void TextureSurface::SetColorKey(uint32_t colour)
{
    mColorKey = ColourFormat::AlphaTexture().Pack(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255, 255);
    mFlags |= kFlag_ColorKey;
}

uint32_t TextureSurface::GetColorKey() const
{
    const ColourFormat f = ColourFormat::AlphaTexture();
    return ColourWord(f.Red(mColorKey), f.Green(mColorKey), f.Blue(mColorKey));
}

int OpaqueTextureSurface::Allocate(int width, int height, int stage)
{
    AllocateTexels(width, height, stage);
    return 1;
}

int OpaqueTextureSurface::ReadBMP(Stream* stream, int stage)
{
    const ColourFormat format = ColourFormat::Display();
    return ReadBmpInto(*this, stream, stage, [&](uint32_t r, uint32_t g, uint32_t b) { return format.Pack(r, g, b); });
}

void OpaqueTextureSurface::Downsample(TextureSurfaceBase& source)
{
    const int sw = source.GetWidth(), sh = source.GetHeight();
    Allocate(sw / 2, sh / 2, source.IsStage1());
    const int w = GetWidth(), h = GetHeight();
    const uint16_t* in = source.Lock();
    uint16_t* out = Lock();
    if (in && out) {
        const ColourFormat f = ColourFormat::Display();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (sw >= 16) {
                    const uint16_t* p = in + (2 * y) * sw + 2 * x;
                    const uint32_t q[4] = {p[0], p[1], p[sw], p[sw + 1]};
                    uint32_t r = 0, g = 0, b = 0;
                    for (uint32_t t : q) {
                        r += f.Red(t);
                        g += f.Green(t);
                        b += f.Blue(t);
                    }
                    out[y * w + x] = f.Pack(r >> 2, g >> 2, b >> 2);
                } else {
                    out[y * w + x] = in[y * sw + x];
                }
            }
        }
    }
    Unlock();
    source.Unlock();
}

void OpaqueTextureSurface::SetColorKey(uint32_t colour)
{
    mColorKey = ColourFormat::Display().Pack(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
    mFlags |= kFlag_ColorKey;
}

uint32_t OpaqueTextureSurface::GetColorKey() const
{
    const ColourFormat f = ColourFormat::Display();
    return ColourWord(f.Red(mColorKey), f.Green(mColorKey), f.Blue(mColorKey));
}

TextureSurfaceBase* NewTextureSurface(int alpha)
{
    if (alpha)
        return new TextureSurface;
    return new OpaqueTextureSurface;
}
