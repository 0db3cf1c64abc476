/*
 * Keeps a named picture as a chain of owned surfaces, with level 0 the largest and mLevelCount
 * telling how many are in use. Load finds the file and hands it to ReadImage, which decodes level
 * 0, checks its size, squares it if required and then derives the smaller levels, in that order
 * because each step works on the result of the one before. GetLevel loads on demand. The methods
 * that edit the picture first reduce the chain to level 0, so no smaller level keeps showing the
 * old picture.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/Stream.h"
#include "engine/TextureSurface.h"

namespace {

// A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass the bit
// test, hence v > 0.
bool IsPowerOf2(int v) { return v > 0 && (v & (v - 1)) == 0; }

int Log2(int v) { return std::bit_width(static_cast<unsigned>(v)) - 1; }

GEngine* Engine() { return EngineGlobals::mApplication; }

bool SoftwareChosen()
{
    const GEngine* e = Engine();
    return e && e->mRasterizerChoice == GEngine::kRasterizer_Software;
}

// The stage a surface is made for: stage 1 only while multitexturing is on.
int StageOf(const TextureSurfaceBase& surface) { return surface.IsStage1() ? 1 : 0; }

} // namespace

Texture::Texture(const char* name) : Resource(name) {}

Texture::~Texture()
{
    // Unload returns early while a lock is held, which would leave the surfaces undeleted here.
    mLockCount = 0;
    Unload();
    mMagic = 0;
}

void Texture::DeleteLevels()
{
    for (TextureSurfaceBase*& level : mLevels) {
        delete level;
        level = nullptr;
    }
    mLevelCount = 0;
}

void Texture::Unload()
{
    if (mLockCount > 0)
        return;
    DeleteLevels();
    Resource::Unload();
}

void Texture::Create(int width, int height, int alpha)
{
    Resource::Load();
    if (!IsPowerOf2(width) || !IsPowerOf2(height))
        FatalErrorf("Texture %s is not a power of 2", mName);
    if (width < kMinSide || width > kMaxSide || height < kMinSide || height > kMaxSide)
        FatalErrorf("Texture %s is an invalid size.  Must be between %d and %d", mName, kMinSide, kMaxSide);
    DeleteLevels();
    mLevels[0] = NewTextureSurface(alpha);
    mLevels[0]->Allocate(width, height, 0);
    mLevelCount = 1;
}

void Texture::Load()
{
    if (IsLoaded())
        return;
    FileManagerList* files = EngineGlobals::mFileManagers;
    GEngine* engine = Engine();
    char path[kNameSize + 16];
    // A file that is there but cannot be handed out (an empty one) is unreadable, not missing.
    bool held = false;
    std::snprintf(path, sizeof path, "%s.bmp", mName);
    MemoryStream* stream = files ? files->OpenHeld(path, &held) : nullptr;
    int tga = 0;
    // The TGA is tried only when no BMP is there; a BMP that exists but cannot be handed out goes
    // on to the read error below.
    if (!held) {
        std::snprintf(path, sizeof path, "%s.tga", mName);
        stream = files ? files->OpenHeld(path, &held) : nullptr;
        tga = held ? 1 : 0;
    }
    if (!held && engine && (engine->mDebugFlags & GEngine::kDebugFlag_MissingFileFallback)) {
        std::snprintf(path, sizeof path, "%s.bmp", mName);
        engine->ReportNotFound(TypeName(), path);
        // From here path names the default picture, so later error messages do too. tga is still 0
        // on this way, so the file is read as a BMP.
        std::snprintf(path, sizeof path, "default%s", ".bmp");
        stream = files ? files->OpenHeld(path, &held) : nullptr;
    }
    if (!held)
        FatalErrorf("Error opening %s", path);
    std::unique_ptr<MemoryStream> owned(stream);
    if (!stream || !ReadImage(stream, tga, kMaxLevels)) {
        if (engine)
            engine->ErrorReading(path);
        else
            FatalErrorf("Error reading %s", path);
    }
    Resource::Load();
}

bool Texture::ReadImage(Stream* stream, int tga, int levels)
{
    if (SoftwareChosen())
        levels = 1;
    DeleteLevels();
    TextureSurfaceBase* top = NewTextureSurface(tga);
    mLevels[0] = top;
    const int read = tga ? top->ReadTGA(stream, 0) : top->ReadBMP(stream, 0);
    if (!read) {
        DeleteLevels();
        return false;
    }
    // BuildMipLevels makes opaque surfaces, so a picture with alpha stays at one level.
    if (top->IsAlpha())
        levels = 1;
    mLevelCount = 1;
    const int width = top->GetWidth(), height = top->GetHeight();
    if (width < kMinSide || width > kMaxSide || height < kMinSide || height > kMaxSide)
        FatalErrorf("Texture %s is an invalid size.  Must be between %d and %d", mName, kMinSide, kMaxSide);
    if (!IsPowerOf2(width) || !IsPowerOf2(height))
        FatalErrorf("Texture %s is not a power of 2", mName);
    const GEngine* engine = Engine();
    // MakeSquare may delete the surface that top points to; after this, use mLevels[0]. The width
    // and height taken above remain those of the file, and the low-resolution test below relies on
    // them.
    if (SoftwareChosen() || (engine && engine->mSquareTextures))
        MakeSquare();
    if (levels < 2)
        return true;
    BuildMipLevels(levels);
    // One side longer than the limit is enough; a side equal to it counts only when the other
    // reaches it too.
    const bool large = (width >= kLowResSide && height >= kLowResSide) || width > kLowResSide || height > kLowResSide;
    if (engine && engine->mLowResTextures && large && mLevelCount >= 2) {
        // Drops the largest level and moves the others up: 256, 128, 64 becomes 128, 64. The
        // vacated last slot must be nulled, or DeleteLevels would free the same surface twice.
        delete mLevels[0];
        std::move(mLevels + 1, mLevels + mLevelCount, mLevels);
        mLevels[--mLevelCount] = nullptr;
    }
    return true;
}

void Texture::MakeSquare()
{
    TextureSurfaceBase* old = mLevels[0];
    const int lw = Log2(old->GetWidth()), lh = Log2(old->GetHeight());
    const int d = std::abs(lw - lh);
    // Takes the side midway between the two exponents, rounding up: 256x64 has exponents 8 and 6
    // and gives 1 << 7 = 128, and 128x64 (7 and 6) also gives 128.
    const int side = std::max(kMinSide, 1 << (std::min(lw, lh) + (d + 1) / 2));
    if (side == old->GetWidth() && side == old->GetHeight())
        return;
    TextureSurfaceBase* square = NewTextureSurface(old->IsAlpha());
    square->Allocate(side, side, StageOf(*old));
    BlitSurface(square->GetDisplaySurface(), nullptr, old->GetDisplaySurface(), nullptr, 0);
    // The first two texels of the top row stay exactly as they were.
    uint16_t* texels = square->Texels();
    const uint16_t* from = static_cast<const TextureSurfaceBase*>(old)->Texels();
    if (texels && from) {
        texels[0] = from[0];
        texels[1] = from[1];
    }
    // The old surface had to outlive both the blit and the copying of the two texels.
    delete old;
    mLevels[0] = square;
}

void Texture::BuildMipLevels(int levels)
{
    int made = 1;
    // Level 0 counts towards levels, and the chain ends as soon as either side is down to
    // kMinSide. Each level is made from the one just before it.
    while (made < levels && made < kMaxLevels && mLevels[made - 1]->GetWidth() > kMinSide &&
           mLevels[made - 1]->GetHeight() > kMinSide) {
        auto* level = new OpaqueTextureSurface;
        level->Downsample(*mLevels[made - 1]);
        mLevels[made++] = level;
    }
    mLevelCount = made;
}

TextureSurfaceBase* Texture::GetLevel(int index)
{
    if (!IsLoaded())
        Load();
    Touch();
    if (mLevelCount == 0)
        return nullptr;
    // Out-of-range indices get the nearest level: with three levels, 5 gives level 2 and -1 gives
    // level 0.
    return mLevels[std::clamp(index, 0, mLevelCount - 1)];
}

void Texture::DropMipLevels()
{
    if (!IsLoaded())
        Load();
    // Walks the whole array and not just the levels in use; deleting a null slot does nothing.
    for (int i = 1; i < kMaxLevels; ++i) {
        delete mLevels[i];
        mLevels[i] = nullptr;
    }
    mLevelCount = std::min(mLevelCount, 1);
}

void Texture::BlitFrom(Texture* source, const WindowPoint* point, const WindowRect* sourceRect)
{
    DropMipLevels();
    // The source loses its smaller levels as well, and they stay gone after the blit.
    source->DropMipLevels();
    if (mLevels[0] && source->mLevels[0]) {
        mLevels[0]->Blit(source->mLevels[0], point, sourceRect);
        mLevels[0]->MarkChanged();
    }
}

void Texture::StretchBlitFrom(Texture* source, const WindowRect* destRect, const WindowRect* sourceRect)
{
    DropMipLevels();
    source->DropMipLevels();
    if (mLevels[0] && source->mLevels[0]) {
        mLevels[0]->StretchBlit(source->mLevels[0], destRect, sourceRect);
        mLevels[0]->MarkChanged();
    }
}

// Rebuilds level 0 as an alpha surface by passing the colours of each texel through convert, which
// packs the new texel. DropMipLevels loads the texture first if needed, and the result has that
// single level. Texels are walked as one run of width times height, without using the pitch.
template <class Convert>
void Texture::ReplaceWithAlpha(Convert convert)
{
    DropMipLevels();
    TextureSurfaceBase* old = mLevels[0];
    if (!old)
        return;
    // The old texels must be unpacked in the layout they were stored in, which depends on whether
    // the surface already had alpha.
    const ColourFormat from = old->IsAlpha() ? ColourFormat::AlphaTexture() : ColourFormat::Display();
    const ColourFormat to = ColourFormat::AlphaTexture();
    auto* fresh = new TextureSurface;
    fresh->Allocate(old->GetWidth(), old->GetHeight(), StageOf(*old));
    const int n = old->GetWidth() * old->GetHeight();
    for (int i = 0; i < n; ++i) {
        const uint32_t p = old->Texels()[i];
        fresh->Texels()[i] = convert(to, from.Red(p), from.Green(p), from.Blue(p));
    }
    delete old;
    mLevels[0] = fresh;
}

void Texture::MakeDarkenAlpha()
{
    ReplaceWithAlpha([](const ColourFormat& to, uint32_t, uint32_t g, uint32_t b) {
        // Black becomes fully opaque (255) and white fully transparent (0); green 200 with blue
        // 100 gives 105. Red has no influence.
        return to.Pack(0, 0, 0, 255 - (g + b) / 2);
    });
}

void Texture::MakeLuminanceAlpha()
{
    ReplaceWithAlpha([](const ColourFormat& to, uint32_t r, uint32_t g, uint32_t b) {
        // The weights add up to 100, so the result stays within 0 to 255: red 100, green 200, blue
        // 50 gives 15350 / 100 = 153.
        return to.Pack(r, g, b, (30 * r + 59 * g + 11 * b) / 100);
    });
}

// Splits the cost in two: the return value covers the object plus 4 bytes per level (12 for
// three), while second receives the texel memory and surface objects. It does not load the
// texture, so with no levels second gets 0.
uint32_t Texture::MemoryUsage(uint32_t* second) const
{
    uint32_t surfaces = 0;
    for (int i = 0; i < mLevelCount; ++i)
        if (const TextureSurfaceBase* level = mLevels[i])
            surfaces += static_cast<uint32_t>(level->GetHeight() * level->GetPitch()) + sizeof(TextureSurface);
    if (second)
        *second = surfaces;
    return sizeof(Texture) + (mLevelCount > 0 ? 4u * static_cast<uint32_t>(mLevelCount) : 0u);
}
