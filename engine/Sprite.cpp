/*
 * Keeps 2D pictures as surfaces that are made on first use, and draws screen rectangles with them.
 * Blits, size queries and hit tests reach the surface through Loaded(), which loads the sprite
 * when needed and touches it; LockPixels and UnlockPixels use mSurface directly. Create and Attach
 * put another surface in place of the one read from a file. The lock count decides whether Unload
 * may free the surface. PolySprite::Draw chooses its way of drawing from its sprite, its texture
 * and the state of the rasteriser.
 */
#include "engine/Sprite.h"

#include "engine/BitmapSurface.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Rasterizer.h"
#include "platform/Display.h"

Sprite::Sprite(const char* name) : Resource(name) {}

Sprite::~Sprite()
{
    // Unload returns early while locks are held, so without this an attached sprite, which keeps a
    // lock, would leave its surface object behind.
    mLockCount = 0;
    Sprite::Unload();
}

void Sprite::Load()
{
    if (IsLoaded())
        return;
    // Has to come before SetTransparent, which goes through Loaded() and would start Load again
    // for a sprite not yet counted as loaded.
    Resource::Load();
    mSurface = new BitmapSurface;
    mSurface->Load(mName);
    // mFlags survives an unload, so a colour key asked for earlier is put on the new surface as
    // well.
    if ((mFlags & kFlag_Transparent) || mSurface->HasColorKey())
        SetTransparent(1);
}

void Sprite::Unload()
{
    if (mLockCount > 0)
        return;
    delete mSurface;
    mSurface = nullptr;
    Resource::Unload();
}

BitmapSurface* Sprite::Loaded()
{
    if (!IsLoaded())
        Load();
    Touch();
    return mSurface;
}

uint32_t Sprite::MemoryUsage(uint32_t* second) const
{
    uint32_t main = sizeof(Sprite);
    uint32_t surfaceBytes = 0;
    if (IsLoaded() && mSurface) {
        main += sizeof(BitmapSurface);
        GEngine* engine = EngineGlobals::mApplication;
        DisplaySurface* display = mSurface->GetDisplaySurface();
        bool primary = engine && display && display == engine->mPrimarySurface;
        bool back = engine && display && display == engine->mBackSurface;
        bool software = engine && engine->mRasterizerChoice == GEngine::kRasterizer_Software;
        // The back surface is left out only with a hardware rasteriser; under the software one it
        // is counted. With a pitch of 1280 and a height of 480 the count is 614400 bytes plus the
        // surface object.
        if (!primary && (!back || software))
            surfaceBytes = static_cast<uint32_t>(mSurface->GetPitch()) * mSurface->GetHeight() + sizeof(BitmapSurface);
    }
    if (second)
        *second = surfaceBytes;
    return main;
}

void Sprite::Create(int width, int height)
{
    Unload();
    Resource::Load();
    // Unload leaves a locked sprite's surface in place, and this frees it. After an unload that
    // went through, the pointer is null and the delete does nothing.
    delete mSurface;
    mSurface = new BitmapSurface;
    mSurface->Create(width, height);
}

void Sprite::Attach(DisplaySurface* surface)
{
    // The locks are drained so that Unload really frees the old surface; the single Lock() below
    // then holds the attached one.
    while (mLockCount > 0)
        Unlock();
    Unload();
    Resource::Load();
    Lock();
    delete mSurface;
    mSurface = new BitmapSurface;
    mSurface->Attach(surface);
}

void Sprite::SetTransparent(int on)
{
    // Loading comes before the flag is changed: a load may itself switch the key on and set the
    // flag, and the caller's choice must be the last word.
    if (BitmapSurface* surface = Loaded())
        surface->EnableColorKey(on);
    if (on)
        mFlags |= kFlag_Transparent;
    else
        mFlags &= ~kFlag_Transparent;
}

void Sprite::BlitFrom(Sprite* source, const WindowPoint* point, const WindowRect* sourceRect)
{
    BitmapSurface* to = Loaded();
    BitmapSurface* from = source ? source->Loaded() : nullptr;
    if (to && from)
        to->Blit(from, point, sourceRect);
}

void Sprite::StretchBlitFrom(Sprite* source, const WindowRect* destRect, const WindowRect* sourceRect)
{
    BitmapSurface* to = Loaded();
    BitmapSurface* from = source ? source->Loaded() : nullptr;
    if (to && from)
        to->StretchBlit(from, destRect, sourceRect);
}

bool Sprite::IsOpaqueAt(WindowPoint point)
{
    BitmapSurface* surface = Loaded();
    if (!surface || point.x < 0 || point.y < 0 || point.x >= surface->GetWidth() || point.y >= surface->GetHeight())
        return false;
    if (!(mFlags & kFlag_HitTestKey))
        return true;
    auto* memory = static_cast<const uint8_t*>(surface->Lock());
    bool opaque = true;
    if (memory) {
        // The pitch counts bytes, so the row is found on the byte pointer before the cast to
        // 16-bit pixels. With a pitch of 1280, point (3, 2) lies at byte 2560 + 6 = 2566.
        uint16_t pixel = reinterpret_cast<const uint16_t*>(memory + point.y * surface->GetPitch())[point.x];
        opaque = pixel != PackDisplayColor(kColorKeyMagenta);
    }
    surface->Unlock();
    return opaque;
}

BitmapSurface* Sprite::GetSurface() { return Loaded(); }

int Sprite::GetWidth()
{
    BitmapSurface* surface = Loaded();
    return surface ? surface->GetWidth() : 0;
}

int Sprite::GetHeight()
{
    BitmapSurface* surface = Loaded();
    return surface ? surface->GetHeight() : 0;
}

int Sprite::GetPitch()
{
    BitmapSurface* surface = Loaded();
    return surface ? surface->GetPitch() : 0;
}

// The resource lock is taken first and given back last, so the surface cannot be unloaded while
// its memory is in use. It is held even when the result is null, so UnlockPixels must follow in
// that case too.
void* Sprite::LockPixels()
{
    Lock();
    return mSurface ? mSurface->Lock() : nullptr;
}

void Sprite::UnlockPixels()
{
    if (mSurface)
        mSurface->Unlock();
    Unlock();
}

void Sprite::FillRect(uint32_t colour, const WindowRect* rect, float alpha)
{
    if (BitmapSurface* surface = Loaded())
        surface->FillRect(colour, rect, alpha);
}

PolySprite::PolySprite() : Resource("") {}

void PolySprite::SetRect(WindowPoint position, const WindowRect* rect, uint32_t colour, ResourceHandle sprite,
                         ResourceHandle texture)
{
    mPosition = position;
    mRect = rect ? *rect : WindowRect{};
    mColor = colour;
    mSprite = sprite;
    mTexture = texture;
}

void PolySprite::Draw(void*)
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return;
    // Without a screen sprite (no window yet) handle 0 would name some other sprite.
    if (mSprite) {
        if (!engine->mScreenSprite)
            return;
        engine->BlitSprite(engine->mScreenSprite, mSprite, &mPosition, &mRect);
        return;
    }
    // mRect is relative to mPosition for the fills: position (100, 50) with rectangle (0, 0, 20,
    // 10) gives (100, 50, 120, 60). The blit above passes the two separately.
    WindowRect area{mRect.left + mPosition.x, mRect.top + mPosition.y, mRect.right + mPosition.x,
                    mRect.bottom + mPosition.y};
    // Inside a hardware frame the device's picture replaces the back buffer at the frame's end:
    // the rectangle is drawn by the device.
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!mTexture && engine->mRasterizerChoice != GEngine::kRasterizer_Software && r && r->GetNesting() > 0) {
        DrawScreenRect(*r, area.left, area.top, area.right, area.bottom, mColor, kBlendMode_ScreenOver);
        return;
    }
    if (!mTexture && engine->mScreenSprite) {
        // Swaps the lowest and third bytes and drops the top one, which goes along separately as
        // the alpha. 0x80FF4020 becomes 0x2040FF with alpha 128 / 255, about 0.5.
        uint32_t colourWord = ((mColor >> 16) & 0xFF) | (mColor & 0xFF00) | ((mColor & 0xFF) << 16);
        engine->FillSprite(engine->mScreenSprite, colourWord, &area, static_cast<float>(mColor >> 24) / 255.0f);
        return;
    }
    // GAP(rasteriser): the textured screen quad goes through the rasteriser's BindTextureFrame
    // once it exists.
}
