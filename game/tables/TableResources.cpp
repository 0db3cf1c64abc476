/*
 * Answers the tables' resource requests by passing them to the running engine. Each engine call
 * first checks that EngineGlobals::mApplication is set, and sound calls also need its sound
 * manager; without them loads answer 0, queries answer false or 0, and the other calls do nothing.
 * Callers reach the current provider through GetTableResources, and SetTableResources swaps it.
 */
#include "game/tables/TableResources.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "game/GameApp.h"

namespace {
TableResources gDefaultResources;
TableResources* gResources = &gDefaultResources;

// Sound data comes from the running engine once its sound has started.
GEngine* SoundEngine()
{
    // The engine is looked up on every call and not kept, so sound calls take effect as soon as a
    // sound manager exists. A 0 handed out before that is not replaced here.
    GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mSoundManager ? engine : nullptr;
}

Texture* TextureOf(ResourceHandle texture)
{
    GEngine* engine = EngineGlobals::mApplication;
    // Handle 0 means no texture and is not passed to the engine. The result can be null, which is
    // why each caller tests it.
    return engine && texture ? engine->GetTexture(texture) : nullptr;
}
}

ResourceHandle TableResources::LoadSprite(const char* name)
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine ? engine->LoadSprite(name, 0) : 0;
}
ResourceHandle TableResources::LoadAnim(const char* name)
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine ? engine->LoadAnim(name, 0) : 0;
}
ResourceHandle TableResources::LoadTexture(const char* name)
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine ? engine->LoadTexture(name, 0) : 0;
}
void TableResources::LockTexture(ResourceHandle texture)
{
    if (Texture* t = TextureOf(texture))
        t->Lock();
}
void TableResources::UnlockTexture(ResourceHandle texture)
{
    if (Texture* t = TextureOf(texture))
        t->Unlock();
}
bool TableResources::TextureHasAlpha(ResourceHandle texture)
{
    Texture* t = TextureOf(texture);
    // A texture without a level 0 counts as having no alpha.
    TextureSurfaceBase* level = t ? t->GetLevel(0) : nullptr;
    return level && level->IsAlpha();
}
void TableResources::MakeDarkenAlpha(ResourceHandle texture)
{
    if (Texture* t = TextureOf(texture))
        t->MakeDarkenAlpha();
}
void TableResources::MakeLuminanceAlpha(ResourceHandle texture)
{
    if (Texture* t = TextureOf(texture))
        t->MakeLuminanceAlpha();
}
bool TableResources::DeviceEmulatesModulate()
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mModulationByAlpha;
}

bool TableResources::IsSoftwareRasterizer()
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mRasterizerChoice == GEngine::kRasterizer_Software;
}
ResourceHandle TableResources::LoadSoundRes(const char* name)
{
    GEngine* engine = SoundEngine();
    return engine ? engine->LoadSoundRes(name, 0) : 0;
}
void TableResources::PrepareSoundRes(ResourceHandle sound)
{
    if (GEngine* engine = SoundEngine())
        engine->PrepareSoundRes(sound);
}
void TableResources::UnlockSoundRes(ResourceHandle sound)
{
    if (GEngine* engine = SoundEngine())
        engine->UnlockSoundRes(sound);
}
float TableResources::GetSoundResLength(ResourceHandle sound)
{
    GEngine* engine = SoundEngine();
    return engine ? static_cast<float>(engine->GetSoundResLength(sound)) : 0.0f;
}
int TableResources::GetDetailLevel() { return gGameApp ? gGameApp->mPreferences.mDetail : 2; }

TableResources& GetTableResources() { return *gResources; }

TableResources* SetTableResources(TableResources* resources)
{
    // The default is reported as null, so handing the returned value back later restores the
    // earlier provider in either case. This must be read before gResources changes. Only the
    // pointer moves; nothing is deleted.
    TableResources* previous = gResources == &gDefaultResources ? nullptr : gResources;
    gResources = resources ? resources : &gDefaultResources;
    return previous;
}
