/*
 * Owns one render sprite for an entity and passes settings on to it. SetSprite makes the sprite
 * from a table index; until then the setters do nothing and the getters return 0 or null. The
 * property keeps no copy of position, colour or scale, so these live in the sprite alone.
 */
#include "objects/SpriteProperty.h"

#include <algorithm>
#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Texture.h"
#include "game/tables/PresentationDataTables.h"
#include "world/Sprite3D.h"

SpriteProperty::~SpriteProperty() { delete mSprite; }

void SpriteProperty::SetSprite(int spriteIndex)
{
    // Asking again for the same entry keeps the sprite along with its current frame and settings.
    if (mSprite && mSprite->mEntryIndex == spriteIndex)
        return;
    // Settings made on the old sprite go with it, so callers must set position, colour and the
    // rest again after a switch.
    delete mSprite;
    mSprite = CreateSprite3D(spriteIndex);
}

void SpriteProperty::FrameUpdate(float elapsed, int)
{
    if (mSprite)
        mSprite->Animate(elapsed);
}

void SpriteProperty::SetFacing(const Vector3& direction, float coneThreshold, float rollFactor)
{
    if (mSprite)
        mSprite->SetDirection(direction, coneThreshold, rollFactor);
}

void SpriteProperty::SetAngle(float angle)
{
    if (mSprite)
        mSprite->SetAngleLimit(angle);
}

void SpriteProperty::SetPosition(const Vector3& position)
{
    if (mSprite)
        mSprite->SetPosition(position);
}

void SpriteProperty::SetColorRGB(float red, float green, float blue)
{
    if (mSprite)
        mSprite->SetColor(red, green, blue);
}

void SpriteProperty::SetTransform(const Transform& transform)
{
    if (mSprite)
        mSprite->SetTransform(transform);
}

void SpriteProperty::SetColor(uint32_t colour)
{
    if (!mSprite)
        return;
    // A word of 0x80112233 given the colour 0xFF445566 becomes 0x80445566.
    mSprite->mColour = (mSprite->mColour & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

void SpriteProperty::SetText(const char* text)
{
    if (mSprite)
        mSprite->SetText(text);
}

void SpriteProperty::SetAnimating(int on, float frameTime)
{
    if (mSprite)
        mSprite->SetAnimating(on, frameTime);
}

void SpriteProperty::SetViewFlag(int on)
{
    if (mSprite)
        mSprite->SetViewFlag(on);
}

void SpriteProperty::SetScale(float scale)
{
    if (mSprite)
        mSprite->mScale = scale;
}

void SpriteProperty::SetAlpha(float scale)
{
    if (mSprite)
        mSprite->SetAlpha(scale);
}

void SpriteProperty::SetFrame(int frame)
{
    if (!mSprite)
        return;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With 8
    // frames, 12 gives 7 and -3 gives 0; with no frames the result is 0.
    mSprite->mFrame = std::clamp(frame, 0, std::max(mSprite->GetFrameCount() - 1, 0));
}

void SpriteProperty::SetViewClasses(uint32_t classes)
{
    if (!mSprite)
        return;
    // Flags outside the mask survive, and bits of classes outside it are ignored.
    mSprite->mFlags = (mSprite->mFlags & ~kRenderObject_ViewClasses) | (classes & kRenderObject_ViewClasses);
}

int SpriteProperty::GetFrame() const { return mSprite ? mSprite->mFrame : 0; }

int SpriteProperty::NextFrameAndGet()
{
    if (!mSprite)
        return 0;
    mSprite->NextFrame();
    return mSprite->mFrame;
}

int SpriteProperty::GetFlag1() const { return mSprite && (mSprite->mSpriteFlags & kSprite_Looping) ? 1 : 0; }

int SpriteProperty::IsLooping() const { return GetFlag1(); }

const SpriteEntry* SpriteProperty::GetEntry() const { return mSprite ? mSprite->mEntry : nullptr; }

int SpriteProperty::GetRenderSprite(RenderObject** out, int capacity)
{
    if (!mSprite || capacity < 1)
        return 0;
    // The pointer is only lent: the property still deletes the sprite, and SetSprite may replace
    // it.
    out[0] = mSprite;
    return 1;
}

void SpriteProperty::ToString(char* buffer, int size)
{
    if (size < 1)
        return;
    buffer[0] = '\0';
    if (!mSprite)
        return;
    // Holds 32 characters and the terminator; a longer texture name is cut.
    char texture[33] = "";
    if (const Texture* t = mSprite->GetFrameTexture())
        std::snprintf(texture, sizeof texture, "%s", t->GetName());
    // The number given as tex index is the sprite's current frame.
    std::snprintf(buffer, size_t(size), "Sprite name=%s, sprite index=%d, tex name=%s, tex index=%d",
                  mSprite->mEntry ? mSprite->mEntry->name.Text() : "", mSprite->mEntryIndex, texture,
                  mSprite->mFrame);
}
