/*
 * Lays a decal when the effect is parsed and then plays its sprite until the effect ends. Parse
 * reads the parameters, applies the decal and fixes two things that Update relies on: the end
 * time, and whether the sprite loops. Update advances the sprite first and then tests for the end,
 * so the test sees the current frame.
 */
#include "effects/DecalEffect.h"

#include "effects/EffectParams.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/EntityHandle.h"

void DecalEffect::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    const char* sprite = params.GetString("sprite");
    const float depth = ReadFloat(params, "depth", kDefaultDepth);
    const Vector3 up = ReadVector(params, "up", {0.0f, 1.0f, 0.0f});
    const float bank = ReadAngle(params, "bank", 0.0f);
    const int locked = ReadInt(params, "locked", 0);
    mAutoDelete = ReadInt(params, "auto_delete", 0);
    const int material = ReadInt(params, "mat", 0);
    EntityHandle target;
    int found = 0;
    const char* targetText = params.GetString("target", &found);
    // Without the key a null target is passed on below, not an empty handle.
    if (found)
        target.FromText(targetText);
    mDecal.ApplyByName(found ? &target : nullptr, sprite, FiniteOrZero(position), FiniteOrZero(direction), up,
                       depth, bank, locked, static_cast<uint32_t>(material));
    const SpriteEntry* entry = GetSpriteData(sprite);
    mLooping = entry && entry->loops > 0 ? 1 : 0;
    const float frames = entry ? static_cast<float>(entry->frames.size()) * entry->frameTime : 0.0f;
    // By default the life is one pass of the sprite plus the margin: 8 frames of 0.1 seconds end
    // after 1.05. "life" replaces that whole sum, margin included. A sprite without an entry
    // leaves just the 0.25.
    mEndTime = GameApp::mGameTime + ReadFloat(params, "life", frames + kLifeMargin);
}

int DecalEffect::Update(float elapsed)
{
    mDecal.FrameUpdate(elapsed, 0);
    // A looping sprite never reaches an end of its own: its life ends the effect.
    const bool lastFrame = !mLooping && mDecal.GetFrame() >= mDecal.GetFrameCount() - 1;
    // Frames count from 0, so a sprite with a single frame that does not loop is already on its
    // last one and ends in the first Update, whatever its life.
    const bool ended = mEndTime <= GameApp::mGameTime || lastFrame;
    if (!ended)
        return 1;
    if (mAutoDelete)
        mDecal.RemoveDecal();
    return 0;
}
