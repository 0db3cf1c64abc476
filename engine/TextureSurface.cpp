/*
 * Holds the pixels of one texture level in a display surface and keeps a device copy in step with
 * them. Pixels arrive from a BMP, a TGA or a larger level; each route goes through Allocate and
 * AllocateIn, which drop the old surface and make a blank one, and then writes between Lock and
 * Unlock. Writers move mVersion on, and GetDeviceTexture compares it with mUploadedVersion to
 * decide whether to upload. The two concrete kinds differ in the colour format they pack with and
 * in which readers and writers they support.
 */
#include "engine/TextureSurface.h"

#include <algorithm>

#include "engine/BitmapSurface.h"
#include "engine/ByteOrder.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Stream.h"
#include "engine/DXError.h"
#include "platform/Device3D.h"
#include "platform/Display.h"

TextureSurfaceBase::~TextureSurfaceBase() { Release(); }

void TextureSurfaceBase::Release()
{
    // The device copy goes too, so the next GetDeviceTexture after a new allocation starts with a
    // fresh one.
    delete mDeviceTexture;
    mDeviceTexture = nullptr;
    DDSurface::Release();
    // The kind bit in mFlags is not cleared here: it is set in the constructors and must last
    // through every reallocation.
    mWidth = mHeight = mPitch = 0;
}

const uint16_t* TextureSurfaceBase::Texels() const
{
    return mSurface ? reinterpret_cast<const uint16_t*>(mSurface->Row(0)) : nullptr;
}

uint16_t* TextureSurfaceBase::Texels()
{
    // The version moves when the pointer is handed out, not when it is written through. A caller
    // that keeps the pointer past an upload needs MarkChanged for its later writes to reach the
    // device.
    ++mVersion;
    return mSurface ? reinterpret_cast<uint16_t*>(mSurface->Row(0)) : nullptr;
}

void TextureSurfaceBase::Unlock()
{
    DDSurface::Unlock();
    // Counted after the unlock, so whatever was written through the locked pointer is uploaded at
    // the next GetDeviceTexture.
    ++mVersion;
}

DeviceTexture* TextureSurfaceBase::GetDeviceTexture(Device3D& device)
{
    // The cast selects the const overload; the other one would raise mVersion and force an upload
    // on every call.
    const uint16_t* texels = static_cast<const TextureSurfaceBase*>(this)->Texels();
    if (!texels)
        return nullptr;
    if (!mDeviceTexture) {
        mDeviceTexture = device.CreateTexture();
        // One behind the current version, so a new device texture is filled by the test below
        // whatever mVersion is.
        mUploadedVersion = mVersion - 1;
    }
    if (mDeviceTexture && mUploadedVersion != mVersion) {
        mDeviceTexture->Upload(texels, mWidth, mHeight, IsAlpha());
        mUploadedVersion = mVersion;
    }
    return mDeviceTexture;
}

// Both kinds allocate through here. On failure the surface stays null and the size stays at the
// zeros set by Release, so Texels returns null.
void TextureSurfaceBase::AllocateIn(int width, int height, int stage, bool alpha)
{
    Release();
    GEngine* engine = EngineGlobals::mApplication;
    // Without a display (tools, headless loads) the texels are kept in memory all the same.
    DisplayObject* display = engine && engine->mDirectDraw ? engine->mDirectDraw : &GetMemoryDisplay();
    SurfaceDesc desc;
    desc.kind = SurfaceKind::Texture;
    desc.width = width;
    desc.height = height;
    if (engine)
        desc.format = alpha ? engine->mAlphaTextureFormat : engine->mOpaqueTextureFormat;
    // Covers both a missing engine and an engine without an alpha format: an alpha level needs a
    // usable layout either way.
    if (alpha && desc.format.bitCount == 0)
        desc.format = Argb4444Format();
    const uint32_t result = display->CreateSurface(desc, &mSurface);
    if (result != kDisplay_Ok) {
        mSurface = nullptr;
        ReportDXError(result, nullptr, 0);
        return;
    }
    // Named with its class because this class overrides Create(int, int) to do nothing and return
    // 0.
    DDSurface::Create(width, height);
    // The object may be reused for another stage, so the old stage bit is cleared before it is
    // decided anew.
    mFlags = static_cast<uint16_t>(mFlags & ~kFlag_Stage1);
    if (stage && engine && engine->mMultiTexture)
        mFlags |= kFlag_Stage1;
    ++mVersion;
}

namespace {

bool ReadExactly(Stream* stream, void* buffer, uint32_t n) { return stream->Read(buffer, n) == n; }

// The BMP's pixels into the surface, each packed by pack(colour word); never keyed.
template <class Pack>
int ReadBmpInto(TextureSurfaceBase& surface, Stream* stream, int stage, Pack pack)
{
    // Released before reading, so a rejected file leaves an empty surface and not the previous
    // picture.
    surface.Release();
    BmpPicture picture;
    if (!picture.Read(stream))
        return 0;
    surface.Allocate(picture.Width(), picture.Height(), stage);
    void* texels = surface.Lock();
    if (texels)
        picture.Decode(texels, static_cast<std::size_t>(surface.GetPitch()), pack);
    surface.Unlock();
    return texels ? 1 : 0;
}

// Red sits in the low byte: (255, 128, 0) gives 0x0080FF. The BMP readers and the colour key
// methods take colours apart in the same order.
uint32_t ColourWord(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

} // namespace

int TextureSurface::Allocate(int width, int height, int stage)
{
    AllocateIn(width, height, stage, true);
    return 1;
}

int TextureSurface::ReadBMP(Stream* stream, int stage)
{
    const ColourFormat format = ColourFormat::AlphaTexture();
    return ReadBmpInto(*this, stream, stage,
                       [&](uint32_t c) { return format.Pack(c & 255, (c >> 8) & 255, (c >> 16) & 255, 255); });
}

int TextureSurface::ReadTGA(Stream* stream, int stage)
{
    Release();
    uint8_t header[kTgaHeaderSize];
    if (!ReadExactly(stream, header, sizeof header))
        return 0;
    const int width = GetU16(header + 12);
    const int height = GetU16(header + 14);
    // Besides choosing the supported files, the width limit keeps each row within the fixed row
    // buffer below, 256 * 4 = 1024 bytes.
    if (header[2] != 2 || GetU16(header + 5) != 0 || header[16] != 32 || width < kTgaMinSide ||
        width > kTgaMaxSide || height < kTgaMinSide || height > kTgaMaxSide)
        return 0;
    const uint32_t rowBytes = static_cast<uint32_t>(width) * 4;
    // Checked before allocating, so a truncated file is refused early. A 64 x 64 image needs 256 *
    // 64 = 16384 bytes after the header.
    if (static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(height) > stream->Size() - stream->Tell())
        return 0;
    Allocate(width, height, stage);
    const ColourFormat format = ColourFormat::AlphaTexture();
    auto* texels = static_cast<uint16_t*>(Lock());
    if (!texels) {
        Unlock();
        return 0;
    }
    // The pitch is in bytes and the texels are 16-bit, hence the halving.
    const size_t stride = static_cast<size_t>(GetPitch() / 2);
    uint8_t row[kTgaMaxSide * 4];
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        ReadExactly(stream, row, rowBytes);
        // The file's first row is the bottom one: with height 64, file row 0 goes to surface row
        // 63 and file row 63 to row 0.
        uint16_t* out = texels + static_cast<size_t>(height - 1 - fileRow) * stride;
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgra = row + x * 4;
            out[x] = format.Pack(bgra[2], bgra[1], bgra[0], bgra[3]);
        }
    }
    Unlock();
    return 1;
}

// Low and high are the same value, so the key is one exact packed colour. With alpha 255 it
// matches texels as ReadBMP packs them, but not the same colour at a lower packed alpha.
void TextureSurface::SetColorKey(uint32_t colour)
{
    const uint16_t key = ColourFormat::AlphaTexture().Pack(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255, 255);
    const uint32_t result = mSurface ? mSurface->SetColorKey(key, key) : kDisplay_Ok;
    if (result != kDisplay_Ok)
        ReportDXError(result, nullptr, 0);
}

// Returns 0 when there is no surface or no key, which is also the result for a black key. The
// channels come from the packed key, so they carry only the precision of the texture format.
uint32_t TextureSurface::GetColorKey()
{
    uint32_t low = 0, high = 0;
    if (!mSurface || mSurface->GetColorKey(&low, &high) != kDisplay_Ok)
        return 0;
    const ColourFormat f = ColourFormat::AlphaTexture();
    return ColourWord(f.Red(low), f.Green(low), f.Blue(low));
}

int OpaqueTextureSurface::Save(const char* path) { return SaveBMPFile(*this, path); }

int OpaqueTextureSurface::WriteBMP(Stream* stream) { return WriteBMPFile(*this, stream); }

int OpaqueTextureSurface::Allocate(int width, int height, int stage)
{
    AllocateIn(width, height, stage, false);
    return 1;
}

int OpaqueTextureSurface::ReadBMP(Stream* stream, int stage)
{
    const ColourFormat format = ColourFormat::Display();
    return ReadBmpInto(*this, stream, stage,
                       [&](uint32_t c) { return format.Pack(c & 255, (c >> 8) & 255, (c >> 16) & 255); });
}

// The source must be another surface, since Allocate releases this one first. Texels are indexed
// by width and not by pitch, so both surfaces must have packed rows.
void OpaqueTextureSurface::Downsample(TextureSurfaceBase& source)
{
    const int sw = source.GetWidth(), sh = source.GetHeight();
    Allocate(sw / 2, sh / 2, source.IsStage1());
    const int w = GetWidth(), h = GetHeight();
    const auto* in = static_cast<const uint16_t*>(source.Lock());
    auto* out = static_cast<uint16_t*>(Lock());
    if (in && out) {
        const ColourFormat f = ColourFormat::Display();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Sources narrower than 16 are cropped, not averaged: an 8 x 8 source gives its
                // top-left 4 x 4 texels unchanged.
                if (sw >= 16) {
                    // The 2 x 2 block for this texel: with sw = 16, texel (1, 1) reads indices 34,
                    // 35, 50 and 51.
                    const uint16_t* p = in + (2 * y) * sw + 2 * x;
                    const uint32_t q[4] = {p[0], p[1], p[sw], p[sw + 1]};
                    uint32_t r = 0, g = 0, b = 0;
                    for (uint32_t t : q) {
                        r += f.Red(t);
                        g += f.Green(t);
                        b += f.Blue(t);
                    }
                    // Channels are summed apart so that no carry crosses between them, and the
                    // shift rounds down: reds 10, 20, 30 and 41 give 101 >> 2 = 25.
                    out[y * w + x] = f.Pack(r >> 2, g >> 2, b >> 2);
                } else {
                    out[y * w + x] = in[y * sw + x];
                }
            }
        }
    }
    Unlock();
    // Unlocking also moves the source's version on, so its device copy is uploaded again although
    // its texels did not change.
    source.Unlock();
}

// Packed without alpha, in the format ReadBMP and Downsample write, so the key can equal stored
// texels exactly.
void OpaqueTextureSurface::SetColorKey(uint32_t colour)
{
    const uint16_t key = ColourFormat::Display().Pack(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
    const uint32_t result = mSurface ? mSurface->SetColorKey(key, key) : kDisplay_Ok;
    if (result != kDisplay_Ok)
        ReportDXError(result, nullptr, 0);
}

uint32_t OpaqueTextureSurface::GetColorKey()
{
    uint32_t low = 0, high = 0;
    if (!mSurface || mSurface->GetColorKey(&low, &high) != kDisplay_Ok)
        return 0;
    const ColourFormat f = ColourFormat::Display();
    return ColourWord(f.Red(low), f.Green(low), f.Blue(low));
}

TextureSurfaceBase* NewTextureSurface(int alpha)
{
    if (alpha)
        return new TextureSurface;
    return new OpaqueTextureSurface;
}
