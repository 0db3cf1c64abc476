/*
 * Carries out sprite operations by looking the handle up in mSprites and forwarding to the Sprite,
 * or to its BitmapSurface for text and saving. The sprite calls use the looked-up pointer without
 * a null check, so callers must pass handles of live sprites. The rest of the code serves the
 * engine as a whole: it keeps a private copy of the debug lines, turns the texture quality into a
 * texture mode, and trims, dumps and reports on the resource managers.
 */
#include "engine/GEngine.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/BitmapSurface.h"
#include "engine/FatalError.h"
#include "engine/Sprite.h"

// The engine's operations on resources by handle: the low 16 bits are the slot in the kind's
// manager, the magic is not compared. Sounds and movies have theirs in GEngineSound.cpp.

namespace {

constexpr int kDebugLineRecordSize = 32;
constexpr int kFlatTextureQuality = 100;

}  // namespace

ResourceHandle GEngine::LoadSprite(const char* name, int load)
{
    // The lambda is the factory the manager uses to build a Sprite for the name; ownership of the
    // new object goes to the manager.
    return mSprites.LoadByName(name, load, [](const char* n) { return new Sprite(n); });
}

ResourceHandle GEngine::CreateSprite(const char* name, int width, int height)
{
    auto* sprite = new Sprite(name);
    sprite->Create(width, height);
    // The lock is taken before AddNew, so the sprite already holds one when the manager first sees
    // it. UnlockSprite gives it back.
    sprite->Lock();
    return mSprites.AddNew(sprite);
}

Sprite* GEngine::GetSprite(ResourceHandle sprite) const { return static_cast<Sprite*>(mSprites.Get(sprite)); }

int GEngine::LockSprite(ResourceHandle sprite) { return GetSprite(sprite)->Lock(); }

int GEngine::UnlockSprite(ResourceHandle sprite) { return GetSprite(sprite)->Unlock(); }

int GEngine::GetSpriteSize(ResourceHandle handle, WindowPoint* size)
{
    Sprite* sprite = GetSprite(handle);
    size->x = sprite->GetWidth();
    size->y = sprite->GetHeight();
    return size->y;
}

// Truncates rather than fails: at most bufferSize - 1 characters are copied and a terminator
// always follows, so "torch" in a buffer of 4 becomes "tor". A null buffer or a size below 1
// leaves everything untouched; the size check also keeps bufferSize - 1 from wrapping when cast to
// size_t.
void GEngine::GetSpriteName(ResourceHandle sprite, char* buffer, int bufferSize) const
{
    if (!buffer || bufferSize <= 0)
        return;
    const char* name = GetSprite(sprite)->GetName();
    std::size_t length = std::min(std::strlen(name), static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, name, length);
    buffer[length] = 0;
}

int GEngine::SetSpriteTransparent(ResourceHandle sprite, int on)
{
    GetSprite(sprite)->SetTransparent(on);
    return 1;
}

bool GEngine::SpriteHitTest(ResourceHandle sprite, WindowPoint point) { return GetSprite(sprite)->IsOpaqueAt(point); }

void GEngine::BlitSprite(ResourceHandle destination, ResourceHandle source, const WindowPoint* point,
                         const WindowRect* sourceRect)
{
    GetSprite(destination)->BlitFrom(GetSprite(source), point, sourceRect);
}

int GEngine::FillSprite(ResourceHandle sprite, uint32_t colour, const WindowRect* rect, float alpha)
{
    GetSprite(sprite)->FillRect(colour, rect, alpha);
    return 1;
}

// Draws a one-pixel outline as four thin fills, with right and bottom exclusive. A null rect means
// the whole sprite: for 10 by 6 the strips are {0,0,10,1}, {0,5,10,6}, {0,0,1,6} and {9,0,10,6}.
// The corners are filled twice, which does not show because the fills use alpha 1.
int GEngine::DrawSpriteFrame(ResourceHandle handle, uint32_t colour, const WindowRect* rect)
{
    Sprite* sprite = GetSprite(handle);
    WindowRect r = rect ? *rect : WindowRect{0, 0, sprite->GetWidth(), sprite->GetHeight()};
    const WindowRect edges[] = {{r.left, r.top, r.right, r.top + 1},
                                {r.left, r.bottom - 1, r.right, r.bottom},
                                {r.left, r.top, r.left + 1, r.bottom},
                                {r.right - 1, r.top, r.right, r.bottom}};
    for (const WindowRect& edge : edges)
        sprite->FillRect(colour, &edge, 1.0f);
    return 1;
}

int GEngine::DrawSpriteText(ResourceHandle sprite, const char* text, WindowPoint point, uint32_t textColour,
                            uint32_t backColour)
{
    BitmapSurface* surface = GetSprite(sprite)->GetSurface();
    // A sprite without a surface draws nothing and returns 0.
    return surface ? surface->DrawText(text, &point, textColour, backColour) : 0;
}

void* GEngine::LockSpritePixels(ResourceHandle handle, int* pitch)
{
    Sprite* sprite = GetSprite(handle);
    if (pitch)
        *pitch = sprite->GetPitch();
    return sprite->LockPixels();
}

int GEngine::UnlockSpritePixels(ResourceHandle sprite)
{
    GetSprite(sprite)->UnlockPixels();
    return 1;
}

int GEngine::SaveSprite(ResourceHandle sprite, const char* path)
{
    BitmapSurface* surface = GetSprite(sprite)->GetSurface();
    return surface ? surface->Save(path) : 0;
}

void GEngine::UnloadAllSprites() { mSprites.UnloadAll(); }

// The engine owns a copy of the records, so the caller may free its own afterwards; 3 records take
// 96 bytes. The old copy is deleted first, so records must not point into it. Null records or a
// count below 1 just clear the lines, though the strip flag is still stored.
void GEngine::SetDebugLines(const void* records, int count, int strip)
{
    delete[] static_cast<uint8_t*>(mDebugLines);
    // Cleared before the new allocation, so a throwing new leaves no dangling pointer or stale
    // count behind.
    mDebugLines = nullptr;
    mDebugLineCount = 0;
    if (records && count > 0) {
        std::size_t bytes = static_cast<std::size_t>(count) * kDebugLineRecordSize;
        auto* copy = new uint8_t[bytes];
        std::memcpy(copy, records, bytes);
        mDebugLines = copy;
        mDebugLineCount = count;
    }
    mDebugLineStrip = strip;
}

void GEngine::SetTextureQuality(int value)
{
    // Setting the same value again returns before SetTextureMode, so a mode changed by other means
    // stays as it is.
    if (value == mTextureQuality)
        return;
    mTextureQuality = value;
    mTextureQualityDirty = 1;
    // Only a quality of exactly 100 selects flat mode; 99 or 50 gives lightmapped.
    SetTextureMode(value == kFlatTextureQuality ? kRenderMode_Flat : kRenderMode_Lightmapped);
}

void GEngine::TrimResourceCache(ResourceManager& manager, uint32_t limit) { manager.TrimToLimit(limit); }

void GEngine::DumpResources(const char* fileName)
{
    // A new kind of resource must be added here to appear in the dump; the count follows from the
    // array.
    const ResourceManager* const managers[] = {&mSounds, &mSoundData, &mScenes,   &mSprites,   &mTextures,
                                               &mMovies, &mSkinDefs,  &mSkins,    &mSkeletons, &mAnims};
    if (!ResourceManager::DumpToFile(fileName, managers, static_cast<int>(std::size(managers))))
        MessageBoxf("Cannot open %s", fileName);
}

void GEngine::ReportNotFound(const char* kindName, const char* resourceName)
{
    // The flag is only raised here, so it stays set across later successful loads until other code
    // clears it.
    mResourceMissing = 1;
    LogResourceNotFound(kindName, resourceName);
}
