/*
 * Moves small models through the world with simple physics and hands them to the renderer. Parse
 * fills the motion state from the parameters, and the derived classes then build their skin model
 * from the same list. Update applies gravity, traces the path ahead and either advances the model
 * or passes the hit to OnBounce, which changes the velocity and decides when the model rests.
 * Drawing reads the position and angle that the last Update left.
 */
#include "effects/ThrownSkin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "effects/EffectParams.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/CharacterDataTables.h"
#include "game/tables/ParamList.h"
#include "objects/SoundProperty.h"
#include "world/RenderObject.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr uint32_t kFirstInstanceNumber = 0x100000;  // apart from the entities' serials

}  // namespace

bool HasSkinEntry(const char* name)
{
    if (!name || !name[0])
        return false;
    SkinDataTable* table = GetSkinTable();
    if (!table)
        return false;
    const SkinEntry* entry = table->FindByName(name);
    // The name is compared again, ignoring case, so an entry returned under another name counts as
    // a miss.
    return entry && StrEqualNoCase(entry->name.Text(), name);
}

uint32_t ThrownSkin::NextInstanceNumber()
{
    static uint32_t next = kFirstInstanceNumber;
    return next++;
}

void ThrownSkin::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    mPosition = FiniteOrZero(position);
    // Counting the spawn point as the last bounce keeps a hit right beside it silent.
    mLastBounce = mPosition;
    mVelocity = FiniteOrZero(direction);
    mElasticity = ReadFloat(params, "Elasticity", 0.0f);
    mBoundRadius = ReadFloat(params, "BoundRadius", 0.0f);
    int found = 0;
    const float life = params.GetFloat("LifeTime", &found);
    // The end is an absolute game time; a missing, infinite or NaN life gives kNeverEnds instead.
    mEndOfLife = found && std::isfinite(life) ? GameApp::mGameTime + life : kNeverEnds;
    const char* bounce = params.GetString("BounceSound", &found);
    if (found)
        ReadBounceSounds(bounce);
    mAxes = ReadVector(params, "axes", mAxes);
    mAngle = ReadFloat(params, "angle", RandomFloat(0.0f, 6.0f));
    const float bound = ReadFloat(params, "anglevel", kTwoPi);
    // The sign of the rate is the direction of spin. By default it is at most one turn per second
    // either way.
    mSpinRate = RandomFloat(-bound, bound);
    const char* throwSound = params.GetString("ThrowSound", &found);
    if (found) {
        int index = 0;
        GetSoundData(throwSound, &index);
        PlaySoundEntry(index, &mPosition);
    }
}

void ThrownSkin::ReadBounceSounds(const char* text)
{
    char name[kMaxBounceSoundName + 2];
    StrCopyN(name, text, kMaxBounceSoundName + 1);
    char* star = std::strchr(name, '*');
    if (!star) {
        int index = 0;
        GetSoundData(name, &index);
        mBounceSounds[0] = index;
        mBounceSoundCount = 1;
        return;
    }
    *star = '\0';
    // "hit*" tries hit1 to hit9. A number without a sound is skipped rather than ending the
    // search, and text after the star is dropped.
    for (char digit = '1'; digit <= '9' && mBounceSoundCount < kMaxBounceSounds; ++digit) {
        char numbered[kMaxBounceSoundName + 4];
        std::snprintf(numbered, sizeof numbered, "%s%c", name, digit);
        int index = 0;
        if (GetSoundData(numbered, &index) && index != 0)
            mBounceSounds[mBounceSoundCount++] = index;
    }
}

int ThrownSkin::Update(float dt)
{
    if (!mLanded) {
        mVelocity.y -= kGravity * dt;
        Vector3 step;
        mVelocity.Scale(step, dt);
        Vector3 next;
        mPosition.Add(next, step);
        // The trace runs past the next position by the bound radius, so the model's edge meets the
        // wall and not its centre: a step of 4 with radius 2 traces 6 units.
        Vector3 reach = step;
        reach.Normalize();
        reach.Scale(reach, mBoundRadius);
        Vector3 probe;
        next.Add(probe, reach);
        const TraceResult hit = ClientWorldTrace(mPosition, probe, nullptr, kTraceMask, 0);
        // On a bounce the position stays put for this update and just the velocity changes.
        if (hit.mDistance < kTraceNoHit && !hit.mInside)
            OnBounce(&hit.mNormal, mVelocity.Length());
        else
            mPosition = next;
        mAngle = WrapTwoTurns(mAngle + mSpinRate * dt);
    }
    return GameApp::mGameTime < mEndOfLife ? 1 : 0;
}

void ThrownSkin::OnBounce(const Vector3* normal, float speed)
{
    const Vector3 n = *normal;
    // Mirrors the velocity with v - 2(v.n)n, which needs a unit normal. Off a level floor (3, -4,
    // 0) gives -8 here and becomes (3, 4, 0).
    const float along = 2.0f * mVelocity.Dot(n);
    mVelocity.Set(mVelocity.x - along * n.x, mVelocity.y - along * n.y, mVelocity.z - along * n.z);
    mVelocity.Normalize();
    // Taken while the velocity has length 1, so it measures steepness and not speed: 0.8 in that
    // example, too shallow to land.
    const float upward = mVelocity.y;
    const float newSpeed = mElasticity * speed;
    mVelocity.Scale(mVelocity, newSpeed);
    if (upward > kLandingUp && n.y > kLandingFloor && newSpeed * newSpeed < kLandingSpeedSq) {
        mLanded = 1;
    } else {
        Vector3 moved;
        // A sound needs a fast hit more than two radii away from the previous bounce, so a
        // rattling model stays quiet. Silent bounces move mLastBounce too, so short hops do not
        // add up.
        mPosition.Sub(moved, mLastBounce);
        if (mBounceSoundCount > 0 && speed > kSilentSpeed &&
            moved.LengthSquared() > 4.0f * mBoundRadius * mBoundRadius)
            PlaySoundEntry(mBounceSounds[RandomInt(0, mBounceSoundCount - 1)], &mPosition);
        mLastBounce = mPosition;
    }
    if (++mBounces > kMaxBounces)
        mLanded = 1;
}

void ThrownSkin::BuildModel(SkinProperty& model, const ParamList& params)
{
    const char* skin = params.GetString("Skin");
    // Without a table entry the model gets no skin and no instance number is used up.
    if (HasSkinEntry(skin))
        model.SetSkin(skin, NextInstanceNumber());
    const int viewClasses = ReadInt(params, "render", static_cast<int>(kRenderObject_ViewClasses));
    model.SetColor(static_cast<uint32_t>(viewClasses));
}

int ThrownSkin::DrawModel(SkinProperty& model, RenderObject** out, int capacity)
{
    model.PlaceAboutAxis(mPosition, Vector3(), mAxes, mAngle);
    return model.GetRenderObject(out, capacity);
}

void ThrowSkinEffect::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    ThrownSkin::Parse(position, direction, params);
    BuildModel(mModel, params);
}

int ThrowSkinEffect::GetRenderObjects(RenderObject** out, int capacity)
{
    return DrawModel(mModel, out, capacity);
}

void ShellCasing::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    ThrownSkin::Parse(position, direction, params);
    BuildModel(mModel, params);
}

int ShellCasing::GetRenderObjects(RenderObject** out, int capacity)
{
    return DrawModel(mModel, out, capacity);
}

void MagazineEffect::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    ThrownSkin::Parse(position, direction, params);
    BuildModel(mModel, params);
    // Set after the base Parse, which would otherwise put the "axes" parameter back.
    mAxes.Set(0.0f, 1.0f, 0.0f);
}

int MagazineEffect::GetRenderObjects(RenderObject** out, int capacity)
{
    return DrawModel(mModel, out, capacity);
}
