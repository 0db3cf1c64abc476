#include "world/TextureUse.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"

Texture* FindTextureByName(const char* name)
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return nullptr;
    return engine->GetTexture(engine->LoadTexture(name, 0));
}

bool TextureHasAlphaChannel(Texture* texture)
{
    if (!texture)
        return false;
    if (!texture->IsLoaded())
        texture->Load();
    TextureSurfaceBase* level = texture->GetLevelCount() ? texture->GetLevel(0) : nullptr;
    return level && level->IsAlpha();
}

void LockTexture(Texture* texture)
{
    if (texture)
        texture->Lock();
}

void UnlockTexture(Texture* texture)
{
    if (texture)
        texture->Unlock();
}

TextureSurfaceBase* GetTextureFrame(Texture* texture, int frame)
{
    return texture ? texture->GetLevel(frame < 0 ? 0 : frame) : nullptr;
}
