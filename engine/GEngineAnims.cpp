/*
 * Animation handles resolve through the mAnims cache, whose loader callback builds a SkeletalAnim
 * on a by-name load. The two free functions send a reader's failure to the running engine, or to
 * FatalErrorf when no engine exists.
 */
#include "engine/GEngine.h"

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/SkeletalAnim.h"

// The engine's operations on skeletal animations by handle, and the load errors of its readers.

void FatalErrorOpening(const char* name)
{
    if (GEngine* engine = EngineGlobals::mApplication)
        engine->ErrorOpening(name);
    else
        FatalErrorf("Error opening %s", name);
}

void FatalErrorReading(const char* name)
{
    if (GEngine* engine = EngineGlobals::mApplication)
        engine->ErrorReading(name);
    else
        FatalErrorf("Error reading %s", name);
}

ResourceHandle GEngine::LoadAnim(const char* name, int load)
{
    return mAnims.LoadByName(name, load, [](const char* n) { return new SkeletalAnim(n); });
}

SkeletalAnim* GEngine::GetAnim(ResourceHandle anim) { return static_cast<SkeletalAnim*>(mAnims.Get(anim)); }

uint32_t GEngine::GetAnimDuration(ResourceHandle anim)
{
    SkeletalAnim* animation = GetAnim(anim);
    animation->Load();
    animation->Touch();
    uint32_t frames = animation->GetFrameCount();
    // Duration counts gaps between frames: 5 frames give 4 * kFrameMs. The test stops 0 - 1 from
    // wrapping in unsigned arithmetic.
    return frames > 0 ? (frames - 1) * SkeletalAnim::kFrameMs : 0;
}

void GEngine::UnloadAllAnims() { mAnims.UnloadAll(); }
