/*
 * Switches, flickers and aims a light that the scene already holds, and shows its corona. On the
 * server, Spawn and PostSpawn turn the map keys into replicated members, and commands or triggers
 * flip mEnabled. On a client, CreateSceneObjects attaches to the same light by its number and aims
 * it, then UpdateSceneObjects plays the style. The client writes kApplied into mEnabled once it
 * has acted on it, so a later 1 stands out as a fresh switch-on.
 */
#include "entities/Light.h"

#include <cmath>
#include <cstdio>

#include "engine/MathUtils.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "game/tables/TableResources.h"
#include "objects/ClassInfo.h"

EntityClass light::kClass = EntityClass::Of<light>("light*", kClassId, {
    ENTITY_MEMBER(mLight, kPropertyMode_Local),
    ENTITY_MEMBER(mHandle, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mEnabled, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mStyle, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSpotTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mSpotDir, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mValue1, kPropertyMode_Local),
    ENTITY_MEMBER(mValue2, kPropertyMode_Local),
    ENTITY_MEMBER(mValue3, kPropertyMode_Local),
    ENTITY_MEMBER(mValue4, kPropertyMode_Local),
    ENTITY_MEMBER(mSprite, kPropertyMode_Local),
    ENTITY_MEMBER(mSpriteIndex, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSpriteFalloff, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSpriteBank, kPropertyMode_ServerToClient, 1),
});

const EntityCommand light::kCommands[2] = {{"On", &light::CommandOn}, {"Off", &light::CommandOff}};

namespace {

constexpr const char* kCoronaNames[light::kCoronaKinds] = {"corona_small", "corona_med", "corona_large"};

// Shortest on time, longest on time and off time of the flicker styles.
struct Flicker {
    float shortest, longest, off;
};
constexpr Flicker kSlowFlicker{2.0f, 8.0f, 0.1f};
constexpr Flicker kFastFlicker{0.2f, 2.0f, 0.1f};

bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The position a "target" entity publishes, read through its member table.
bool TargetPosition(GameEntity* target, Vector3& out)
{
    char text[GameEntity::kPropertyTextSize];
    float x, y, z;
    // Fails when the entity has no readable "mPos" or its text does not hold three numbers; out is
    // then left untouched.
    if (!ClassInfo::GetPropertyText(target->GetClassInfo(), target, "mPos", text, sizeof text) ||
        std::sscanf(text, "%f %f %f", &x, &y, &z) != 3)
        return false;
    out.Set(x, y, z);
    return true;
}

} // namespace

light::light() = default;

void light::Spawn(int, int lightNumber, ParamList& params)
{
    mHandle = lightNumber;
    mStyle = static_cast<uint8_t>(params.GetInt("Style"));
    int found = 0;
    const char* target = params.GetString("Target", &found);
    if (found)
        mSpotTarget.Set(target);
    mLight.AttachSceneLight(lightNumber);
    const int enabled = params.GetInt("Enabled", &found);
    mEnabled = static_cast<uint8_t>(found ? enabled : 1);
    // At detail level 0 no corona is set up, so a steady light removes itself below even if its
    // keys ask for one.
    if (GetTableResources().GetDetailLevel() != 0) {
        const int corona = params.GetInt("sprite");
        int index = -1;
        // Key values 1 to 3 pick names 0 to 2. The index starts at -1, so the corona is taken only
        // when the lookup delivers a real entry.
        if (corona >= 1 && corona <= kCoronaKinds && GetSpriteData(kCoronaNames[corona - 1], &index) && index >= 0) {
            mSpriteIndex = static_cast<int16_t>(index + 1);
            float falloff = params.GetAngle("SpriteFalloff");
            // A falloff of nearly 0 takes the spot's own cone angle instead.
            if (std::fabs(falloff) < kNoFalloff)
                falloff = mLight.GetSpotAngle();
            mSpriteFalloff = falloff;
            mSpriteBank = params.GetAngle("SpriteBank");
        }
    }
    if (mStyle.Get() == kStyle_Steady && mSpriteIndex.Get() == 0)
        Remove();
}

void light::PostSpawn()
{
    const char* target = mSpotTarget.Get();
    if (!mLight.IsSpot() || !target || !*target)
        return;
    Vector3 point;
    GameEntity* entity = FindEntity("target", target);
    float x, y, z;
    // An entity's position is a point in the world, while a written target is an offset from the
    // light: "0 0 -100" on a light at 10 20 300 aims at 10 20 200.
    if (entity && TargetPosition(entity, point)) {
        mLight.UpdateReach(point);
    } else if (std::sscanf(target, "%f %f %f", &x, &y, &z) == 3) {
        const Vector3 origin = mLight.GetPosition();
        mLight.UpdateReach(Vector3{origin.x + x, origin.y + y, origin.z + z});
    } else {
        DebugTrace("Spotlight target '%s' not found", target);
        return;
    }
    // mSpotTarget stays on the server, so the resulting vector is what lets clients aim their own
    // light.
    mSpotDir = mLight.GetSpotVector();
}

int light::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 2, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void light::CommandOn(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* l = static_cast<light*>(self);
    // Trigger toggles, so without this test "On" would put out a light that is already on;
    // CommandOff mirrors it.
    if (!l->mEnabled.Get())
        l->Trigger();
}

void light::CommandOff(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* l = static_cast<light*>(self);
    if (l->mEnabled.Get())
        l->Trigger();
}

void light::Trigger()
{
    if (mEnabled.Get()) {
        DebugTrace("Triggered off");
        mEnabled = 0;
    } else {
        DebugTrace("Triggered on");
        mEnabled = 1;
    }
}

void light::CreateSceneObjects()
{
    // The light must be attached and aimed before PlaceCorona, which takes its colour, position
    // and direction from it.
    mLight.AttachSceneLight(mHandle.Get());
    // An unaimed spot keeps the direction the scene gave it.
    const Vector3 dir = mSpotDir.Get();
    if (!IsZero(dir)) {
        const Vector3 origin = mLight.GetPosition();
        mLight.UpdateReach(Vector3{origin.x + dir.x, origin.y + dir.y, origin.z + dir.z});
    }
    PlaceCorona();
    const uint8_t style = mStyle.Get();
    if (style == kStyle_SlowFlicker || style == kStyle_FastFlicker) {
        const Flicker& f = style == kStyle_SlowFlicker ? kSlowFlicker : kFastFlicker;
        mValue1 = f.shortest;
        mValue2 = f.longest;
        mValue3 = f.off;
        // Starting at 0 makes the first update with time passed begin an off phase, so a
        // flickering light opens dark for about 0.1 seconds.
        mValue4 = 0.0f;
    }
}

void light::PlaceCorona()
{
    const int index = mSpriteIndex.Get() - 1;
    if (index < 0)
        return;
    // Sprite, colour and facing are set only when the entry changes; the position below is
    // refreshed on every call.
    if (index != mShownSprite) {
        mSprite.SetSprite(index);
        mShownSprite = index;
        const SpriteEntry* entry = mSprite.GetEntry();
        // Only sprites of the corona blend mode take on the light's colour; others keep their own.
        if (entry && entry->blendMode == kSpriteBlend_Corona) {
            const Vector3 colour = mLight.GetColor();
            mSprite.SetColorRGB(colour.x, colour.y, colour.z);
        }
        AimCorona();
    }
    if (mSprite.GetSprite())
        mSprite.SetPosition(mLight.GetPosition());
}

void light::AimCorona()
{
    if (!mSprite.GetSprite())
        return;
    // The falloff is a full cone angle: seen from inside the spot's beam the corona glows, fading
    // out towards the cone's edge. A light without a direction glows all round.
    const Vector3 dir = mLight.GetSpotVector();
    const float falloff = std::fabs(mSpriteFalloff.Get());
    // The cosine is of half the cone, measured from its axis: a full angle of 90 degrees gives cos
    // 45, about 0.707. Without a usable falloff or direction the threshold is 1.
    const float threshold = falloff >= kNoFalloff && !IsZero(dir) ? std::cos(falloff * 0.5f) : 1.0f;
    mSprite.SetFacing(dir, threshold, mSpriteBank.Get());
}

void light::UpdateSceneObjects(float dt)
{
    // Leaving here freezes the flicker timer and keeps mEnabled at 0, so the applied mark is not
    // written while the light is off.
    if (!mEnabled.Get()) {
        mLight.SetEnabled(0);
        return;
    }
    const uint8_t style = mStyle.Get();
    if (style == kStyle_Switchable && mEnabled.Get() != kApplied) {
        mLight.SetEnabled(1);
    } else if (style == kStyle_SlowFlicker || style == kStyle_FastFlicker) {
        // The timer is the on time left while positive and the time spent dark once negative. With
        // an off time of 0.1 and steps of 0.04 from 0, it is dark at -0.04 and -0.08; at -0.12 a
        // new on time is drawn, 2 to 8 seconds for the slow style.
        mValue4 = mValue4.Get() - dt;
        // Switched back on within an on phase: the light was put out while disabled.
        if (mValue4.Get() >= 0.0f && mEnabled.Get() != kApplied)
            mLight.SetEnabled(1);
        if (mValue4.Get() < 0.0f) {
            if (mValue4.Get() > -mValue3.Get()) {
                mLight.SetEnabled(0);
            } else {
                mValue4 = RandomFloat(mValue1.Get(), mValue2.Get());
                mLight.SetEnabled(1);
            }
        }
    }
    PlaceCorona();
    // Written last, since the tests above need to see whether the on state is new.
    mEnabled = kApplied;
}

int light::GetRenderObjects(RenderObject** out, int capacity)
{
    // kApplied is not 0, so the corona keeps being drawn after the client has marked the light.
    if (mSpriteIndex.Get() == 0 || mEnabled.Get() == 0 || !mSprite.GetSprite())
        return 0;
    return mSprite.GetRenderSprite(out, capacity);
}
