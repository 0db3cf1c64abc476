/*
 * Loads, saves and edits 16-bit display surfaces. Loading opens a stream, lets BmpPicture check it
 * and find its palette and rows, creates a surface of that size and decodes into its locked
 * memory. Saving goes the other way, turning display pixels into 24-bit rows. The pixel operations
 * unpack each 16-bit pixel to a 0x00BBGGRR word, work on its channels and pack it again. Memory
 * from Lock is used just until the matching Unlock, which is also called when Lock gave nothing.
 */
#include "engine/BitmapSurface.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/DXError.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/Stream.h"
#include "platform/Display.h"

namespace {

constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr int kBmpHeadersSize = BmpPicture::kFileHeaderSize + BmpPicture::kInfoHeaderSize;

// Rounds a row up to a multiple of 4 bytes, as BMP rows are stored. Five 24-bit pixels take 15
// bytes: (120 + 31) >> 3 is 18, and clearing the low two bits gives 16.
uint32_t RowBytes(int bits, int width) { return ((static_cast<uint32_t>(bits) * width + 31) >> 3) & ~3u; }

// Adds channel by channel and stops at 255, so 200 + 100 gives 255 and does not carry into the
// next colour. The top byte of the result is 0.
uint32_t ChannelsAdd(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
        result |= std::min<uint32_t>(((a >> shift) & 0xFF) + ((b >> shift) & 0xFF), 255) << shift;
    return result;
}

}  // namespace

BitmapSurface::~BitmapSurface() = default;

int BitmapSurface::Create(int width, int height)
{
    Release();
    GEngine* engine = EngineGlobals::mApplication;
    DisplayObject* display = engine ? engine->mDirectDraw : nullptr;
    SurfaceDesc desc;
    desc.kind = SurfaceKind::Offscreen;
    desc.width = width;
    desc.height = height;
    // Without an engine or a display the generic error stands in, so that case takes the same
    // report path as a failed creation.
    uint32_t result = display ? display->CreateSurface(desc, &mSurface) : kDisplay_Generic;
    if (result != kDisplay_Ok) {
        ReportDXError(result, nullptr, 0);
        return 0;
    }
    return DDSurface::Create(width, height);
}

void BitmapSurface::Attach(DisplaySurface* surface)
{
    Release();
    // A null surface leaves this object released and wrapping nothing.
    if (!surface)
        return;
    surface->AddRef();
    mSurface = surface;
    DDSurface::Create(surface->GetWidth(), surface->GetHeight());
}

void BitmapSurface::SetColorKey(uint32_t colour)
{
    if (!mSurface)
        return;
    uint16_t key = PackDisplayColor(colour);
    // The same value for both ends of the range makes exactly one packed colour transparent.
    uint32_t result = mSurface->SetColorKey(key, key);
    if (result != kDisplay_Ok)
        ReportDXError(result, nullptr, 0);
}

// Answers 0 when there is no surface or no key, which is also the answer for a black key. The
// colour comes back from 16 bits, so it can differ from the one that was set.
uint32_t BitmapSurface::GetColorKey()
{
    uint32_t low = 0;
    if (!mSurface || mSurface->GetColorKey(&low, nullptr) != kDisplay_Ok)
        return 0;
    return UnpackDisplayPixel(static_cast<uint16_t>(low));
}

uint32_t BitmapSurface::GetPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    auto* memory = static_cast<uint8_t*>(Lock());
    // The pitch is in bytes, so the row is found on the byte pointer before the cast to 16-bit
    // pixels.
    uint32_t colour = memory ? UnpackDisplayPixel(reinterpret_cast<uint16_t*>(memory + y * mPitch)[x]) : 0;
    Unlock();
    return colour;
}

void BitmapSurface::FillRect(uint32_t colour, const WindowRect* rect, float alpha)
{
    WindowRect r{0, 0, mWidth, mHeight};
    if (rect) {
        // Clipping to the surface keeps the blending loop inside the locked memory; a rectangle
        // with nothing left inside is ignored.
        r = {std::max(rect->left, 0), std::max(rect->top, 0), std::min<int32_t>(rect->right, mWidth),
             std::min<int32_t>(rect->bottom, mHeight)};
        if (r.left >= r.right || r.top >= r.bottom)
            return;
    }
    if (!mSurface)
        return;
    if (alpha >= 1.0f) {
        BlitSurface(mSurface, &r, nullptr, nullptr, kBlit_ColorFill, PackDisplayColor(colour));
        return;
    }
    // Turns alpha into a weight out of 255, with negative values taken as 0.
    uint32_t a = std::min<uint32_t>(255, static_cast<uint32_t>(std::max(alpha, 0.0f) * 255.0f));
    uint32_t channel[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    auto* memory = static_cast<uint8_t*>(Lock());
    if (memory) {
        for (int y = r.top; y < r.bottom; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(memory + y * mPitch);
            for (int x = r.left; x < r.right; ++x) {
                uint32_t old = UnpackDisplayPixel(row[x]);
                uint32_t mixed = 0;
                for (int c = 0; c < 3; ++c) {
                    uint32_t value = (old >> (8 * c)) & 0xFF;
                    // Weighs old against new and divides by 256 with the shift. At alpha 0.5 the
                    // weight is 127, so old 200 and new 100 give (200 * 128 + 100 * 127) >> 8 =
                    // 149.
                    mixed |= (((value * (255 - a) + channel[c] * a) >> 8) & 0xFF) << (8 * c);
                }
                row[x] = PackDisplayColor(mixed);
            }
        }
    }
    Unlock();
}

void BitmapSurface::AddSurface(DDSurface* other)
{
    // The loop steps both surfaces with this one's pitch, so the pitches must match as well as the
    // sizes. A mismatch leaves the pixels as they were.
    if (!other || other->GetWidth() != mWidth || other->GetHeight() != mHeight || other->GetPitch() != mPitch)
        return;
    auto* mine = static_cast<uint8_t*>(Lock());
    auto* theirs = static_cast<uint8_t*>(other->Lock());
    if (mine && theirs) {
        for (int y = 0; y < mHeight; ++y) {
            auto* to = reinterpret_cast<uint16_t*>(mine + y * mPitch);
            auto* from = reinterpret_cast<const uint16_t*>(theirs + y * mPitch);
            for (int x = 0; x < mWidth; ++x)
                to[x] = PackDisplayColor(ChannelsAdd(UnpackDisplayPixel(to[x]), UnpackDisplayPixel(from[x])));
        }
    }
    other->Unlock();
    Unlock();
}

bool BmpPicture::Read(Stream* stream)
{
    uint8_t header[kBmpHeadersSize];
    if (!stream || stream->Read(header, kFileHeaderSize) != kFileHeaderSize || GetU16(header) != kBmpSignature)
        return false;
    if (stream->Read(header + kFileHeaderSize, kInfoHeaderSize) != kInfoHeaderSize)
        return false;
    const uint8_t* info = header + kFileHeaderSize;
    const int32_t width = GetI32(info + 4);
    const int32_t height = GetI32(info + 8);
    const uint16_t bits = GetU16(info + 14);
    uint32_t coloursUsed = GetU32(info + 32);
    // Accepts the 40-byte info header with one plane and no compression; Decode handles no other
    // layout.
    if (GetU32(info) != static_cast<uint32_t>(kInfoHeaderSize) || GetU16(info + 12) != 1 || GetU32(info + 16) != 0 ||
        (bits != 24 && bits != 8))
        return false;
    // Top-down files (negative height), empty pictures and those no surface can hold are not read.
    if (!SurfaceSizeFits(width, height))
        return false;
    if (bits == 8) {
        // In an 8-bit file a count of 0 means the full palette of 256. For 24-bit files the count
        // is dropped, so the rows are taken to start right after the headers.
        if (coloursUsed == 0)
            coloursUsed = kMaxPaletteColours;
        if (coloursUsed > static_cast<uint32_t>(kMaxPaletteColours))
            return false;
    } else {
        coloursUsed = 0;
    }
    const uint32_t position = stream->Tell();
    const uint32_t size = stream->Size();
    // Checked first because size - position is unsigned and would wrap to a huge number below.
    if (position > size)
        return false;
    const std::size_t paletteBytes = static_cast<std::size_t>(coloursUsed) * 4;
    const std::size_t rowBytes = RowBytes(bits, width);
    // The palette and every padded row must be there before Decode reads them. An 8-bit picture of
    // 5 by 3 with 256 colours needs 1024 + 3 * 8 = 1048 bytes.
    if (paletteBytes + rowBytes * static_cast<std::size_t>(height) > size - position)
        return false;
    // A memory stream's bytes are used in place, so it has to outlive the decoding. Other streams
    // have their remaining bytes copied into mCopy, which the picture owns.
    auto* memory = dynamic_cast<MemoryStream*>(stream);
    const uint8_t* data = memory && memory->GetData() ? memory->GetData() + position : nullptr;
    mCopy.clear();
    if (!data) {
        mCopy.resize(size - position);
        if (stream->Read(mCopy.data(), static_cast<uint32_t>(mCopy.size())) != mCopy.size())
            return false;
        data = mCopy.data();
    }
    mPalette = data;
    mRows = data + paletteBytes;
    mRowBytes = rowBytes;
    mColoursUsed = coloursUsed;
    mWidth = width;
    mHeight = height;
    mBits = bits;
    return true;
}

int BitmapSurface::ReadBMP(Stream* stream)
{
    Release();
    BmpPicture picture;
    // The surface is created after the headers pass, so a bad file allocates none. The old surface
    // is already released by then, and a failure does not bring it back.
    if (!picture.Read(stream) || !Create(picture.Width(), picture.Height()))
        return 0;
    auto* memory = static_cast<uint8_t*>(Lock());
    if (!memory) {
        Unlock();
        return 0;
    }
    picture.Decode(memory, mPitch, PackDisplayColor);
    // Both sides are compared in packed form, since the decoded pixel has already been reduced to
    // 16 bits. The result is kept because memory is not to be read after Unlock.
    const bool keyed = reinterpret_cast<uint16_t*>(memory)[0] == PackDisplayColor(kColorKeyMagenta);
    if (keyed)
        mFlags |= kFlag_ColorKey;
    else
        mFlags &= static_cast<uint16_t>(~kFlag_ColorKey);
    Unlock();
    if (keyed)
        SetColorKey(kColorKeyMagenta);
    return 1;
}

int BitmapSurface::Load(const char* name)
{
    GEngine* engine = EngineGlobals::mApplication;
    FileManagerList* files = EngineGlobals::mFileManagers;
    std::string path = std::string(name) + ".bmp";
    // A file that is there but cannot be handed out (an empty one) is unreadable, not missing.
    bool held = false;
    std::unique_ptr<MemoryStream> stream(files ? files->OpenHeld(path.c_str(), &held) : nullptr);
    // The path is replaced along with the stream, so a later error names the default file.
    if (!held && engine && (engine->mDebugFlags & GEngine::kDebugFlag_MissingFileFallback)) {
        engine->ReportNotFound("bitmap", path.c_str());
        path = "default.bmp";
        stream.reset(files ? files->OpenHeld(path.c_str(), &held) : nullptr);
    }
    if (!held) {
        if (engine)
            engine->ErrorOpening(path.c_str());
        return 0;
    }
    // A file that is held but gave no stream arrives here as null; ReadBMP answers 0 and it is
    // reported as unreadable.
    int result = ReadBMP(stream.get());
    // The pixels are in the surface by now, so nothing points into the stream any more.
    stream.reset();
    if (!result && engine)
        engine->ErrorReading(path.c_str());
    return result;
}

int BitmapSurface::Save(const char* path) { return SaveBMPFile(*this, path); }

int BitmapSurface::WriteBMP(Stream* stream) { return WriteBMPFile(*this, stream); }

int SaveBMPFile(DDSurface& surface, const char* path)
{
    StdioStream file;
    if (!file.Open(path, kStreamMode_Write))
        return 0;
    // The call is virtual, so the surface's own WriteBMP does the writing.
    return surface.WriteBMP(&file);
}

int WriteBMPFile(DDSurface& surface, Stream* stream)
{
    const int width = surface.GetWidth(), height = surface.GetHeight();
    const uint32_t rowSize = RowBytes(24, width);
    const uint32_t imageSize = rowSize * height;
    // Fields not set below stay 0, among them the compression and the palette count, which suits
    // an uncompressed 24-bit file.
    uint8_t header[kBmpHeadersSize] = {};
    PutU16(header, kBmpSignature);
    // The file size counts both headers: a 5 by 3 picture has rows of 16 bytes, 48 bytes of pixels
    // and 102 in total.
    PutU32(header + 2, imageSize + kBmpHeadersSize);
    PutU32(header + 10, kBmpHeadersSize);
    uint8_t* info = header + BmpPicture::kFileHeaderSize;
    PutU32(info, BmpPicture::kInfoHeaderSize);
    PutI32(info + 4, width);
    PutI32(info + 8, height);
    PutU16(info + 12, 1);
    PutU16(info + 14, 24);
    PutU32(info + 20, imageSize);
    // Writing the headers before the lock lets a null stream or short write return without an
    // Unlock.
    if (!stream || stream->Write(header, BmpPicture::kFileHeaderSize) != BmpPicture::kFileHeaderSize ||
        stream->Write(info, BmpPicture::kInfoHeaderSize) != BmpPicture::kInfoHeaderSize)
        return 0;
    auto* memory = static_cast<uint8_t*>(surface.Lock());
    // The padding at the end of the row is zeroed once here and not touched by the pixel loop.
    std::vector<uint8_t> row(rowSize, 0);
    bool ok = memory != nullptr;
    // A positive height means the bottom row comes first in the file. The first short write ends
    // the loop, and the surface is still unlocked.
    for (int y = height - 1; ok && y >= 0; --y) {
        const auto* from = reinterpret_cast<const uint16_t*>(memory + static_cast<std::size_t>(y) * surface.GetPitch());
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = UnpackDisplayPixel(from[x]);
            // The file wants blue, green, red, while the colour word has red in its lowest byte.
            row[3 * x] = static_cast<uint8_t>(colour >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(colour >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(colour);
        }
        ok = stream->Write(row.data(), rowSize) == rowSize;
    }
    surface.Unlock();
    return ok ? 1 : 0;
}
