/*
 * Answers the solids' questions about textures and the engine's lightmap settings. The texture
 * functions work on the pointer they are given. The settings are read from the engine globals on
 * each call and never cached, so a change shows at the next call.
 */
#include "world/TextureUse.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Rasterizer.h"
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
    // The levels are looked at only after loading; a texture that still has none counts as having
    // no alpha.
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
    // A negative frame becomes 0 here, so -1 gives the first level.
    return texture ? texture->GetLevel(frame < 0 ? 0 : frame) : nullptr;
}

bool LightmapsDrawn()
{
    const GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mTextureMode == GEngine::kRenderMode_Lightmapped;
}

bool TwoStageTexturing()
{
    const GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mShader;
}

int LightmapBlendMode()
{
    const GEngine* engine = EngineGlobals::mApplication;
    // Mono lightmaps override whatever mode the rasteriser holds.
    if (engine && engine->mMonoLightmaps)
        return Rasterizer::kLightmapBlendByAlpha;
    const Rasterizer* r = EngineGlobals::mRasterizer;
    return r ? r->mLightmapBlend : Rasterizer::kLightmapBlend;
}

float TextureScroll(uint16_t polygonFlags)
{
    const GEngine* engine = EngineGlobals::mApplication;
    // Only polygons with flag bit 0x0080 get the shared offset.
    return engine && (polygonFlags & 0x0080) ? engine->mTextureScrollOffset : 0.0f;
}
