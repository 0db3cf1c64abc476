/*
 * Projects marks onto scene surfaces, draws their clipped pieces and keeps the scene's table of
 * mark records. Build and SetBasis turn a placement into transforms between world and decal space,
 * and a target call relates them to the surface. Pieces hold a handle, not a record pointer:
 * drawing looks the record up in the view's scene, and DrawDecalPieces unlinks and frees a piece
 * whose lookup fails. Removing or recycling a record therefore needs no search through the
 * polygons.
 */
#include "world/Decal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "world/Frustum.h"
#include "world/Scene.h"
#include "world/Solid.h"

namespace {

// The hint used when the given one is nearly parallel to the direction.
Vector3 FallbackHint(const Vector3& n) { return std::fabs(n.y) <= 0.5f ? Vector3{0, 1, 0} : Vector3{0, 0, 1}; }

} // namespace

int NormalizeDecalMode(int mode)
{
    switch (mode) {
    case 9:
    case 11:
        return 11;
    case 12:
    case 14:
        return 14;
    case 15:
    case 16:
        return 16;
    default:
        return 2;
    }
}

// ---------------------------------------------------------------------------------------------
// The projector

void Decal::Build(uint32_t handle, const Vector3& position, const Vector3& direction, const Vector3& up, float width,
                  float height, float depth, float angle, uint32_t target)
{
    mHandle = handle;
    mPosition = position;
    mWidth = width;
    mHeight = height;
    mDepth = depth;
    mAngle = angle;
    mTarget = target;
    mWorldToDecal.SetUnset();
    mDecalToWorld.SetUnset();
    mTargetToDecal.SetUnset();
    mDecalToTarget.SetUnset();
    // A near-zero direction leaves the transforms unset; SetBasis has to supply an orientation
    // before a target is set, since both target methods build on mWorldToDecal.
    mAlongSurfaces = std::fabs(direction.x) < kNoDirection && std::fabs(direction.y) < kNoDirection &&
                     std::fabs(direction.z) < kNoDirection;
    if (!mAlongSurfaces)
        SetBasis(direction, up);
    const float radius = std::max({width, height, depth});
    mWorldBox.min = {position.x - radius, position.y - radius, position.z - radius};
    mWorldBox.max = {position.x + radius, position.y + radius, position.z + radius};
}

void Decal::SetBasis(const Vector3& direction, const Vector3& hint)
{
    Vector3 n = direction;
    n.Normalize();
    Vector3 u = Minus(hint, Scaled(n, hint.Dot(n)));
    u.Normalize();
    if (std::fabs(mAngle) >= kNoAngle) {
        Transform turn;
        turn.RotateAxis(n, mAngle);
        turn.TransformPoint(u, u);
    }
    Vector3 r = Cross(u, n);
    // With a usable hint u and n are perpendicular units and r has length 1; a short r means the
    // hint ran nearly along n. For n (0, 1, 0) the fallback hint is (0, 0, 1), giving r (-1, 0, 0)
    // and u (0, 0, 1).
    if (r.LengthSquared() < kParallelHint) {
        r = Cross(FallbackHint(n), n);
        // The fallback hint is not perpendicular to n: without this the decal would be scaled.
        r.Normalize();
        u = Cross(n, r);
    }
    const Vector3& p = mPosition;
    Transform& t = mWorldToDecal;
    t.m[0] = r.x, t.m[1] = u.x, t.m[2] = n.x;
    t.m[3] = r.y, t.m[4] = u.y, t.m[5] = n.y;
    t.m[6] = r.z, t.m[7] = u.z, t.m[8] = n.z;
    // The half sizes move the origin to a corner, so mPosition lands mid-rectangle: at (1, 0.5, 0)
    // for a decal of 2 by 1.
    t.m[9] = -r.Dot(p) + mWidth * 0.5f;
    t.m[10] = -u.Dot(p) + mHeight * 0.5f;
    t.m[11] = -n.Dot(p);
    mDecalToWorld = t;
    mDecalToWorld.Invert();
}

void Decal::SetTargetTransform(const Transform& targetToWorld, const Transform& worldToTarget)
{
    // The steps chain in order: target to world, then world to decal. The inverse below goes decal
    // to world, then world to target.
    mTargetToDecal = targetToWorld;
    mTargetToDecal.PostMultiply(mWorldToDecal);
    mDecalToTarget = mDecalToWorld;
    mDecalToTarget.PostMultiply(worldToTarget);
    UpdateTargetBox();
}

void Decal::SetWorldTarget()
{
    mTargetToDecal = mWorldToDecal;
    mDecalToTarget = mDecalToWorld;
    UpdateTargetBox();
}

void Decal::UpdateTargetBox()
{
    mTargetBox.Reset();
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick a corner: 5 is binary 101, so x is mWidth, y is 0 and z is mDepth.
        Vector3 p{k & 1 ? mWidth : 0.0f, k & 2 ? mHeight : 0.0f, k & 4 ? mDepth : 0.0f};
        mDecalToTarget.TransformPoint(p, p);
        mTargetBox.Extend(p);
    }
}

// ---------------------------------------------------------------------------------------------
// Pieces

DecalPiece::DecalPiece(uint32_t handle, const Vertex32* vertices, const float* lightmapCoords, int count)
    : mHandle(handle), mVertices(new Vertex32[size_t(count)]), mLightmapCoords(new float[size_t(count) * 2]),
      mCount(uint32_t(count))
{
    std::copy(vertices, vertices + count, mVertices);
    std::copy(lightmapCoords, lightmapCoords + count * 2, mLightmapCoords);
}

DecalPiece::~DecalPiece()
{
    // mNext is left alone, so whoever deletes a piece must read its successor first.
    delete[] mVertices;
    delete[] mLightmapCoords;
}

int DecalPiece::Draw(Frustum* view, int clip, int mayDefer)
{
    const DecalRecord* record = view->mScene ? view->mScene->GetDecal(mHandle) : nullptr;
    if (!record)
        return 0;
    view->DrawWorldPolygon(mVertices, int(mCount), record->texture, mayDefer, record->mode, record->alpha, clip, 1);
    return 1;
}

int DecalPiece::DrawLit(Frustum* view, TextureSurfaceBase* lightmap, int clip, int mayDefer)
{
    const DecalRecord* record = view->mScene ? view->mScene->GetDecal(mHandle) : nullptr;
    if (!record)
        return 0;
    Rasterizer* r = EngineGlobals::mRasterizer;
    // Falls back to the unlit draw for mode 16, which a requested 15 also becomes, and for pieces
    // with more vertices than the staging buffer holds.
    if (record->mode == 16 || !r || mCount > uint32_t(Rasterizer::kStagingVertices))
        return Draw(view, clip, mayDefer);
    for (uint32_t i = 0; i < mCount; ++i) {
        const Vertex32& v = mVertices[i];
        r->mStaging[i] = {v.x, v.y, v.z, v.rhw, v.diffuse, v.specular, v.u, v.v,
                          mLightmapCoords[2 * i], mLightmapCoords[2 * i + 1]};
    }
    view->DrawLitPolygon(int(mCount), record->texture, lightmap, record->mode, record->alpha, clip, 1);
    return 1;
}

DecalPiece* FirstDecalPiece(const SolidPolygon& polygon) { return static_cast<DecalPiece*>(polygon.decalPieces); }

void FreeDecalPieces(SolidPolygon& polygon)
{
    DecalPiece* piece = FirstDecalPiece(polygon);
    while (piece) {
        DecalPiece* next = piece->mNext;
        delete piece;
        piece = next;
    }
    polygon.decalPieces = nullptr;
}

void DrawDecalPieces(const SolidPolygon& polygon, Frustum* view, TextureSurfaceBase* lightmap, int clip, int mayDefer)
{
    // link addresses the pointer that leads to the current piece, so the head and later pieces
    // unlink alike. In A, B, C with B gone, A's mNext takes C and link stays put to test C next.
    void** link = &polygon.decalPieces;
    while (*link) {
        auto* piece = static_cast<DecalPiece*>(*link);
        const int alive =
            lightmap ? piece->DrawLit(view, lightmap, clip, mayDefer) : piece->Draw(view, clip, mayDefer);
        if (alive) {
            link = reinterpret_cast<void**>(&piece->mNext);
            continue;
        }
        *link = piece->mNext;
        delete piece;
    }
}

// ---------------------------------------------------------------------------------------------
// The scene's table

uint32_t Scene::AddDecal(Texture* texture, int blendMode, int alpha, int keep)
{
    auto* record = new DecalRecord;
    record->texture = texture;
    record->mode = uint16_t(NormalizeDecalMode(blendMode));
    record->serial = ++mDecalsMade;
    // The handle has 16 bits for this, so serial 65541 gives generation 5; age is compared by the
    // full serial.
    record->generation = uint16_t(record->serial & 0xFFFF);
    record->alpha = uint16_t(std::clamp(alpha, 0, 255));
    record->keep = keep ? 1 : 0;

    int slot = -1;
    for (int i = 0; i < mDecals.GetCount() && slot < 0; ++i)
        if (!mDecals.Get(i))
            slot = i;
    // Empty slots are used first. Recycling begins once the table has more than kDecalRecycleAbove
    // slots and takes the lowest serial without keep; if all are kept, the table grows.
    if (slot < 0 && mDecals.GetCount() > kDecalRecycleAbove) {
        for (int i = 0; i < mDecals.GetCount(); ++i) {
            const DecalRecord* old = mDecals.Get(i);
            if (!old->keep && (slot < 0 || old->serial < mDecals.Get(slot)->serial))
                slot = i;
        }
        if (slot >= 0)
            delete mDecals.Get(slot);
    }
    if (slot < 0)
        slot = mDecals.Add(record);
    else
        mDecals.SetAt(slot, record);
    // Generation 3 in slot 0 gives 0x00030001; as the slot is stored plus one, a handle of 0 names
    // no slot.
    return MakeDecalHandle(record->generation, uint32_t(slot));
}

void Scene::RemoveDecal(uint32_t handle)
{
    if (!GetDecal(handle))
        return;
    const int slot = DecalHandleSlot(handle);
    delete mDecals.Get(slot);
    // The slot is emptied, not removed, because other handles hold slot indices.
    mDecals.SetAt(slot, nullptr);
}

DecalRecord* Scene::GetDecal(uint32_t handle) const
{
    const int slot = DecalHandleSlot(handle);
    if (slot < 0 || slot >= mDecals.GetCount())
        return nullptr;
    DecalRecord* record = mDecals.Get(slot);
    // The generation tells an old handle from the record that has since taken its slot.
    return record && record->generation == DecalHandleGeneration(handle) ? record : nullptr;
}
