/*
 * Puts a sprite decal on whatever lies around a point and then plays its frames. ApplyDecal
 * gathers targets (world cells, movable solids, or an actor's skin) from a given actor, from
 * traces along a normal, or from traces all round when the normal is too small. It then creates
 * one scene decal and applies it to each target. The decal handle is what later calls work on:
 * FrameUpdate swaps its texture and RemoveDecal releases it. While that handle is 0, both leave
 * the scene alone.
 */
#include "objects/DecalProperty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/GEngine.h"
#include "entities/Actor.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/Client.h"
#include "objects/EntityHandle.h"
#include "objects/EntityRecord.h"
#include "world/Decal.h"
#include "world/DynamicSolid.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"

namespace {

float GameTime() { return GameApp::mGameTime; }

Scene* RunningScene() { return gGameApp && gGameApp->mScene ? gGameApp->GetScene(gGameApp->mScene) : nullptr; }

// The movable solid of an actor drawn as one: the scene solid of its "SolidHandle" number.
DynamicSolid* ActorSolid(actor& a)
{
    const int number = a.mSolidHandle.Get();
    // Numbers 0 and 1 count as no movable solid. The cast below is unchecked, so callers first
    // make sure that the actor is drawn as a solid.
    if (number < 2 || !RunningScene())
        return nullptr;
    return static_cast<DynamicSolid*>(gGameApp->GetSceneEntity(gGameApp->mScene, number));
}

// The comparisons are inclusive, so boxes that only share a face still meet.
bool BoxesMeet(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB)
{
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y && minA.z <= maxB.z &&
           maxA.z >= minB.z;
}

} // namespace

DecalProperty::DecalProperty(int mode, int reliable) : mStartTime(GameTime()) { Register(mode, reliable); }

void DecalProperty::ApplyDecal(const EntityHandle* target, int spriteIndex, const Vector3& position,
                               const Vector3& normal, const Vector3& up, float size, float angle, int keep,
                               uint32_t targetValue)
{
    mEntry = GetSpriteEntry(spriteIndex);
    mSpriteIndex = spriteIndex;
    mFrame = 0;
    mDecal = 0;
    mTargetCount = 0;
    if (!mEntry)
        return;
    // A negative frame time asks for the sprite's own; one set earlier through SetAnimation, zero
    // included, is kept.
    if (mFrameTime < 0.0f)
        mFrameTime = mEntry->frameTime;
    mStartTime = GameTime();

    const float largest = std::max({std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)});
    // A handle that no longer resolves falls through to the probes, as if no target had been
    // given.
    if (target && target->ResolveClient()) {
        if (!TakeActorTarget(*target))
            return;
    } else if (largest >= kMinNormal) {
        ProbePlane(position, normal, up, size);
    } else {
        ProbeCube(position, size);
    }
    // Without a target no scene decal is made, and mDecal stays 0.
    if (mTargetCount == 0 || !RunningScene())
        return;

    const ResourceHandle texture = mEntry->frames.empty() ? 0 : mEntry->frames[0];
    mDecal = gGameApp->AddDecal(gGameApp->mScene, texture, mEntry->blendMode, mEntry->alpha, keep);
    Decal decal;
    // The entry holds half extents, hence the doubling: a firstExtent of 8 gives a decal 16
    // across, matching the -w to w corners in ProbePlane.
    decal.Build(mDecal, position, normal, up, 2.0f * mEntry->firstExtent, 2.0f * mEntry->secondExtent, size, angle,
                targetValue);
    WorldSolid* world = RunningScene()->GetWorldSolid();
    for (int i = 0; i < mTargetCount; ++i) {
        // Each target has just one of its three pointers set, so the order of these tests does not
        // matter.
        const Target& t = mTargets[i];
        if (t.cell && world)
            world->ApplyDecal(&decal, t.cell->GetTree());
        else if (t.solid)
            t.solid->ApplyDecal(&decal);
        else if (t.skin)
            for (int variant = 0; variant < 2; ++variant)
                if (ResourceHandle skin = t.skin->GetInstanceHandle(variant))
                    gGameApp->ApplySkinDecal(skin, &decal);
    }
}

void DecalProperty::ApplyByName(const EntityHandle* target, const char* spriteName, const Vector3& position,
                                const Vector3& normal, const Vector3& up, float size, float angle, int keep,
                                uint32_t targetValue)
{
    int index = -1;
    // A failed lookup still goes through ApplyDecal with -1, which resets the frame, handle and
    // target count of the previous use.
    if (!GetSpriteData(spriteName, &index))
        index = -1;
    ApplyDecal(target, index, position, normal, up, size, angle, keep, targetValue);
}

// False means the actor is drawn as neither solid nor skin. A solid that cannot be found still
// answers true but adds nothing, so ApplyDecal stops at its empty target list.
bool DecalProperty::TakeActorTarget(const EntityHandle& target)
{
    actor* a = AsActor(target.ResolveClient());
    const int render = a ? a->mRender.Get() : 0;
    if (render == actor::kRender_Solid) {
        if (DynamicSolid* solid = ActorSolid(*a))
            AddTarget(Target{nullptr, solid, nullptr});
        return true;
    }
    if (render == actor::kRender_Skin) {
        AddTarget(Target{nullptr, nullptr, &a->mSkins[0]});
        return true;
    }
    DebugTrace("Cannot apply decal -- target is not a solid or skin");
    return false;
}

void DecalProperty::ProbePlane(const Vector3& position, const Vector3& normal, const Vector3& up, float size)
{
    // Takes out the part of `up` along the normal, which must have unit length: normal (0,1,0)
    // with up (0,1,1) leaves (0,0,1). An `up` parallel to the normal leaves nothing to normalize.
    Vector3 u{up.x - normal.x * up.Dot(normal), up.y - normal.y * up.Dot(normal), up.z - normal.z * up.Dot(normal)};
    u.Normalize();
    const Vector3 v = Cross(u, normal);
    const float w = mEntry->firstExtent, h = mEntry->secondExtent;
    // The centre and four corners of the sprite, so that a decal lying across several cells or
    // solids reaches each one a probe finds.
    const float offsets[5][2] = {{0, 0}, {-w, -h}, {-w, h}, {w, h}, {w, -h}};
    for (const auto& o : offsets) {
        const Vector3 start = Plus(position, Plus(Scaled(v, o[0]), Scaled(u, o[1])));
        Probe(start, Plus(start, Scaled(normal, size)), kPlaneProbeMask);
    }
}

void DecalProperty::ProbeCube(const Vector3& position, float size)
{
    // The bits of k pick the signs of x, y and z: k = 5 probes toward (+size, -size, +size).
    for (int k = 0; k < 8; ++k)
        Probe(position, Plus(position, Vector3{k & 1 ? size : -size, k & 2 ? size : -size, k & 4 ? size : -size}),
              kCubeProbeMask);
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // Indexing from x relies on x, y and z being consecutive floats in Vector3.
            Vector3 end = position;
            (&end.x)[axis] += sign * size;
            Probe(position, end, kCubeProbeMask);
        }
    Client* client = GetClient();
    if (!client)
        return;
    const Vector3 cubeMin{position.x - size, position.y - size, position.z - size};
    const Vector3 cubeMax{position.x + size, position.y + size, position.z + size};
    // The 14 rays can pass by a small solid, so solids whose bounds meet the cube are added as
    // well; AddTarget drops those the rays already found.
    for (int i = 0; i < client->mActors.GetCount(); ++i) {
        EntityRecord* record = client->mActors.GetAt(i);
        actor* a = record ? AsActor(record->mEntity) : nullptr;
        if (!a || a->mRender.Get() != actor::kRender_Solid)
            continue;
        Vector3 lo, hi;
        if (a->mSolid.GetBounds(&lo, &hi) && BoxesMeet(lo, hi, cubeMin, cubeMax))
            if (DynamicSolid* solid = ActorSolid(*a))
                AddTarget(Target{nullptr, solid, nullptr});
    }
}

void DecalProperty::Probe(const Vector3& start, const Vector3& end, uint32_t mask)
{
    const TraceResult hit = ClientWorldTrace(start, end, nullptr, mask, 0);
    // A ray that meets nothing still marks the cell it ends in.
    if (hit.mDistance >= kTraceNoHit) {
        AddCellAt(end);
        return;
    }
    if (!hit.mHitEntity) {
        // The hit point lies right on a surface, so it is shifted along the hit normal before its
        // cell is looked up.
        AddCellAt(Plus(hit.mPoint, Scaled(hit.mNormal, kCellBackOff)));
        return;
    }
    actor* a = AsActor(hit.mHitEntity);
    if (a && a->mRender.Get() == actor::kRender_Solid)
        if (DynamicSolid* solid = ActorSolid(*a))
            AddTarget(Target{nullptr, solid, nullptr});
}

void DecalProperty::AddCellAt(const Vector3& point)
{
    Scene* scene = RunningScene();
    WorldSolid* world = scene ? scene->GetWorldSolid() : nullptr;
    if (WorldCell* cell = world ? world->FindCellAt(point) : nullptr)
        AddTarget(Target{cell, nullptr, nullptr});
}

// Several probes often end in the same cell or solid; without the duplicate check the decal would
// be applied there once per probe. Targets beyond kMaxTargets are dropped.
void DecalProperty::AddTarget(const Target& target)
{
    if (mTargetCount >= kMaxTargets || std::find(mTargets, mTargets + mTargetCount, target) != mTargets + mTargetCount)
        return;
    mTargets[mTargetCount++] = target;
}

void DecalProperty::RemoveDecal()
{
    if (mDecal && RunningScene())
        gGameApp->RemoveDecal(gGameApp->mScene, mDecal);
    mDecal = 0;
}

void DecalProperty::SetAnimation(int on, float frameTime)
{
    mAnimating = on ? 1 : 0;
    // With no sprite yet, a negative time is stored as it is, and ApplyDecal replaces it once the
    // entry is known.
    mFrameTime = frameTime < 0.0f && mEntry ? mEntry->frameTime : frameTime;
}

void DecalProperty::SetFrame(int frame)
{
    // The inner max keeps the upper bound from falling below 0 when there are no frames, since
    // std::clamp needs ordered bounds.
    mFrame = std::clamp(frame, 0, std::max(GetFrameCount() - 1, 0));
}

int DecalProperty::GetFrameCount() const { return mEntry ? int(mEntry->frames.size()) : 0; }

void DecalProperty::FrameUpdate(float elapsed, int)
{
    if (!mDecal || !mEntry)
        return;
    const int count = GetFrameCount();
    if (mAnimating && count > 0 && mFrameTime > 0.0f && GameTime() - mStartTime > mFrameTime) {
        mFrame += int(elapsed / mFrameTime + 0.5f);
        // Running past the end restarts at 0 and does not carry the excess over: with 4 frames,
        // frame 5 becomes 0, not 1. A sprite that does not loop stays on its last frame.
        if (mFrame >= count)
            mFrame = mEntry->loops ? 0 : count - 1;
        mStartTime = GameTime();
    }
    // Runs even when not animating, so a frame chosen with SetFrame appears at the next update.
    ShowFrame();
}

// Needs a non-null mEntry, which FrameUpdate has checked.
void DecalProperty::ShowFrame()
{
    if (!RunningScene() || mEntry->frames.empty())
        return;
    const int frame = std::clamp(mFrame, 0, GetFrameCount() - 1);
    gGameApp->SetDecalTexture(gGameApp->mScene, mDecal, mEntry->frames[size_t(frame)]);
}

void DecalProperty::ToString(char* buffer, int size)
{
    if (size > 0)
        std::snprintf(buffer, size_t(size), "sprite index=%d", mSpriteIndex);
}
