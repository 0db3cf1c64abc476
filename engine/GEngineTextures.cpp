/*
 * Looks textures up in mTextures by handle and forwards to them, with the manager owning what
 * LoadTexture and CreateTexture build. The looked-up pointer is used unchecked.
 */
#include <cstdio>

#include "engine/GEngine.h"
#include "engine/Texture.h"

// The engine's texture operations by handle: the slot finds the texture; callers pass live
// handles.

ResourceHandle GEngine::LoadTexture(const char* name, int load)
{
    return mTextures.LoadByName(name, load, [](const char* n) { return new Texture(n); });
}

ResourceHandle GEngine::CreateTexture(const char* name, int width, int height)
{
    auto* texture = new Texture(name);
    texture->Create(width, height, 0);
    // The new texture enters the manager with one lock already held, which UnlockTexture releases.
    texture->Lock();
    return mTextures.AddNew(texture);
}

int GEngine::LockTexture(ResourceHandle texture) { return GetTexture(texture)->Lock(); }

int GEngine::UnlockTexture(ResourceHandle texture) { return GetTexture(texture)->Unlock(); }

Texture* GEngine::GetTexture(ResourceHandle texture) const { return static_cast<Texture*>(mTextures.Get(texture)); }

// snprintf cuts the name to fit and terminates it: "brick" in a buffer of 4 becomes "bri". The
// buffer must not be null when the size is positive.
void GEngine::GetTextureName(ResourceHandle texture, char* buffer, int bufferSize) const
{
    if (bufferSize > 0)
        std::snprintf(buffer, static_cast<size_t>(bufferSize), "%s", GetTexture(texture)->GetName());
}

void GEngine::BlitTexture(ResourceHandle destination, ResourceHandle source, const WindowPoint* point,
                          const WindowRect* sourceRect)
{
    GetTexture(destination)->BlitFrom(GetTexture(source), point, sourceRect);
}

// Takes a destination rectangle where BlitTexture takes a point, so the size of the copy can
// differ from its source.
void GEngine::StretchBlitTexture(ResourceHandle destination, ResourceHandle source, const WindowRect* destRect,
                                 const WindowRect* sourceRect)
{
    GetTexture(destination)->StretchBlitFrom(GetTexture(source), destRect, sourceRect);
}

void GEngine::UnloadAllTextures() { mTextures.UnloadAll(); }
