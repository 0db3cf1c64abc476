/*
 * Poses one instance of a skin definition and answers ray and triangle queries on the result. The
 * vertex buffer holds the definition's plain vertices first and its blended ones after them.
 * TransformVertices is the gate to that buffer: it compares pose stamps with the skeleton, moves
 * the plain vertices by their bones, then builds the blended ones from those. A skin left undrawn
 * for kFreezeSeconds stops following the pose, so code that reads the buffer forces an update
 * first when mFrozen is set. Load and Free take and return the locks on definition and skeleton.
 */
#include "world/Skin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/ByteOrder.h"
#include "engine/FatalError.h"
#include "engine/TextUtils.h"
#include "game/GameApp.h"
#include "world/Skeleton.h"

namespace {
constexpr float kFrontFaceEpsilon = 0.01f;
constexpr float kThird = 0.33333334f;
constexpr float kFrozenBoundsMargin = 0.1f;
// A 16-bit vertex index followed by a 32-bit float weight.
constexpr size_t kBlendPairBytes = 6;

double L1(const Vector3& v) { return std::fabs(double(v.x)) + std::fabs(double(v.y)) + std::fabs(double(v.z)); }

double DotFrom(const Vector3& n, const Vector3& p, const Vector3& origin)
{
    return double(n.x) * (double(p.x) - origin.x) + double(n.y) * (double(p.y) - origin.y) +
           double(n.z) * (double(p.z) - origin.z);
}

// A segment whose start lies behind the plane through p0 with the (unnormalised) normal `facing`,
// or whose end lies in front of it, cannot hit that triangle from its front, so the normal need
// not be normalised. The margin is far above the rounding of the front-face and crossing tests;
// a NaN or an infinity refuses nothing. `reach` is L1(start) + L1(end).
bool SegmentClearOfPlane(const Vector3& start, const Vector3& end, double reach, const Vector3& p0,
                         const Vector3& facing)
{
    const double margin = 1e-5 * (reach + L1(p0)) + 1e-6;
    // Comparing squares avoids the root: the true distance is the dot product divided by the
    // length of facing, so both sides carry that length squared. With reach 200 and L1(p0) 100 the
    // margin is about 0.003.
    const double limit = margin * margin * (double(facing.x) * facing.x + double(facing.y) * facing.y +
                                            double(facing.z) * facing.z);
    const double fromStart = DotFrom(facing, start, p0);
    const double fromEnd = DotFrom(facing, end, p0);
    // Squaring loses the sign, so each side is tested for it separately. Comparisons with a NaN
    // are false, which leaves the triangle to the full test.
    return ((fromStart < 0.0) & (fromStart * fromStart > limit)) | ((fromEnd > 0.0) & (fromEnd * fromEnd > limit));
}

// The triangle p seen from its front and crossed by the segment: the squared distance, point and
// normal go into `hit`; false, and `hit` untouched, otherwise.
bool FrontFaceHit(const Vector3& start, const Vector3& end, const Vector3* p, SkinHit& hit)
{
    Plane plane;
    plane.normal = FaceNormal(p[0], p[1], p[2]);
    plane.d = -plane.normal.Dot(p[0]);
    // Written as a negated greater-than so that a NaN distance is refused too.
    if (!(plane.Distance(start) > kFrontFaceEpsilon))
        return false;
    Vector3 point;
    if (!SegmentPolygonHit(start, end, p, 3, plane, point))
        return false;
    hit.mDistanceSquared = Minus(start, point).LengthSquared();
    hit.mPoint = point;
    hit.mNormal = plane.normal;
    return true;
}

// Red sits in the top five bits of the source and in the lowest byte of the result. The low three
// bits of each byte stay zero, so 0x7FFF becomes 0x00F8F8F8, not full white.
uint32_t ExpandColour(uint16_t c)
{
    uint32_t r = (c >> 10) & 31u;
    uint32_t g = (c >> 5) & 31u;
    uint32_t b = c & 31u;
    return (r << 3) | (g << 3) << 8 | (b << 3) << 16;
}
}

float SkinGameTime() { return GameApp::mGameTime; }

// The skeleton is kept twice because Load may put the definition's template into mSkeleton, and
// Free has to get back to what was given here.
Skin::Skin(Scene* scene, SkinRes* definition, Skeleton* skeleton, const char* name)
    : RenderObject(name), mScene(scene), mSkeleton(skeleton), mDefinition(definition), mGivenSkeleton(skeleton)
{
}

Skin::~Skin()
{
    // Free does not look at the lock count, so the locks Load took on the definition and skeleton
    // are returned even if this instance is still locked.
    mLockCount = 0;
    Free();
}

void Skin::Load()
{
    if (IsLoaded())
        return;
    mDefinition->Lock();
    if (!mSkeleton)
        mSkeleton = mDefinition->GetTemplate();
    if (mSkeleton)
        mSkeleton->Lock();
    // The buffer starts as the bind pose, so vertices outside every span are defined.
    mVertexBuffer.assign(mDefinition->mVertices.size() + mDefinition->GetBlendedCount(), Vector3());
    std::copy(mDefinition->mVertices.begin(), mDefinition->mVertices.end(), mVertexBuffer.begin());
    const size_t groups = static_cast<size_t>(mDefinition->GetNormalGroupCount());
    mColours.assign(groups, 0xFFFFFFFFu);
    Vector3 normal;
    normal.Set(kDefaultNormal, kDefaultNormal, kDefaultNormal);
    mNormals.assign(groups, normal);
    mMaterials = mDefinition->mMaterials;
    // Must come before TransformVertices, which does nothing while IsLoaded is false.
    Resource::Load();
    TransformVertices(0);
    // Made here, so that no trace allocates.
    mRayTree.Fit(mVertexBuffer, *mDefinition);
    mRayTreeStale = false;
}

void Skin::Free()
{
    if (!IsLoaded())
        return;
    mDefinition->Unlock();
    if (mSkeleton)
        mSkeleton->Unlock();
    // With no skeleton given this is null again, so the next Load asks the definition for its
    // template afresh.
    mSkeleton = mGivenSkeleton;
    mVertexBuffer.clear();
    mColours.clear();
    mNormals.clear();
    mMaterials.clear();
    mDecals.clear();
    mRayTree.Clear();
    // Cleared together with the buffer, so a stamp from the old contents is not taken for that of
    // the next buffer.
    mPoseStamp = 0;
    mLastLightingFrame = 0;
    mFrozen = 0;
    mLoaded = 0;
}

void Skin::Unload()
{
    if (mLockCount > 0)
        return;
    Free();
}

uint32_t Skin::MemoryUsage(uint32_t* extra) const
{
    if (extra)
        *extra = 0;
    uint32_t size = sizeof(*this);
    if (IsLoaded())
        size += static_cast<uint32_t>(mVertexBuffer.size() * sizeof(Vector3) + mColours.size() * 4 +
                                      mNormals.size() * sizeof(Vector3) + mMaterials.size() * sizeof(SkinMaterial));
    return size;
}

// Moves each run of vertices by the world transform of its one bone. It reads the definition's
// bind positions, not the buffer, so repeated poses do not accumulate error.
void Skin::SkinSpans()
{
    const std::vector<Vector3>& source = mDefinition->mVertices;
    for (const SkinBoneSpan& span : mDefinition->mSpans) {
        // The instance's skeleton may have fewer bones than the spans name; such vertices keep
        // what the buffer already holds.
        if (span.mBone == SkinBoneSpan::kNoBone || span.mVertexCount == 0 || static_cast<int>(span.mBone) >= mSkeleton->GetBoneCount())
            continue;
        const Transform& world = mSkeleton->GetBone(span.mBone).mWorld;
        world.TransformPoints(&mVertexBuffer[span.mFirstVertex], &source[span.mFirstVertex], span.mVertexCount,
                              sizeof(Vector3));
    }
}

// Each record is a 16-bit source count n and then n pairs, 2 + 6n bytes in all. The sources are
// read from the vertex buffer, so SkinSpans must have run for the same pose.
void Skin::BlendVertices()
{
    const std::vector<uint8_t>& bytes = mDefinition->mBlended;
    const size_t base = mDefinition->mVertices.size();
    size_t offset = 0;
    for (int k = 0; k < mDefinition->GetBlendedCount(); ++k) {
        const uint32_t n = GetU16(&bytes[offset]);
        offset += 2;
        Vector3 centre;
        for (uint32_t s = 0; s < n; ++s)
            centre.AddTo(mVertexBuffer[GetU16(&bytes[offset + s * kBlendPairBytes])]);
        Vector3 result;
        // The result is the centroid plus the weighted mean of the offsets from it. Sources at x =
        // 0 and 10 with weights 1 and 3 have centroid 5; the offsets sum to -5 + 15 = 10, divided
        // by 4 gives 2.5, and the vertex lands at 7.5.
        if (n > 0) {
            centre.Scale(centre, 1.0f / static_cast<float>(n));
            float weights = 0.0f;
            for (uint32_t s = 0; s < n; ++s) {
                const uint8_t* pair = &bytes[offset + s * kBlendPairBytes];
                float w = GetF32(pair + 2);
                Vector3 offsetFromCentre = Minus(mVertexBuffer[GetU16(pair)], centre);
                result.AddTo(offsetFromCentre.Scale(offsetFromCentre, w));
                weights += w;
            }
            // A weight total of zero must not be divided by; with all weights zero the vertex
            // falls on the centroid.
            if (weights > 0.0f)
                result.Scale(result, 1.0f / weights);
            result.AddTo(centre);
        }
        // A blended vertex without sources stays at the origin.
        mVertexBuffer[base + static_cast<size_t>(k)] = result;
        offset += n * kBlendPairBytes;
    }
}

void Skin::TransformVertices(int force)
{
    if (!IsLoaded() || !mSkeleton)
        return;
    if (force)
        mFrozen = 0;
    // The skeleton may be shared: whichever skin comes first rebuilds the pose and clears mDirty,
    // and the others notice the change by the stamp below.
    if (mSkeleton->mDirty)
        mSkeleton->BuildPose();
    if (!force && mPoseStamp == mSkeleton->mPoseStamp)
        return;
    mPoseStamp = mSkeleton->mPoseStamp;
    // A frozen skin takes the new stamp and is placed again, but its vertices stay in the older
    // pose.
    if (mFrozen) {
        PlaceInCells(mScene);
        return;
    }
    SkinSpans();
    BlendVertices();
    mRayTreeStale = true;
    PlaceInCells(mScene);
    // Tested only after a full update, so the buffer is current when a freeze begins. A forced
    // update of a long undrawn skin therefore ends frozen again, yet with the right vertices.
    if (SkinGameTime() - mLastDrawnTime >= kFreezeSeconds)
        mFrozen = 1;
}

void Skin::UpdateBounds()
{
    mBounds.Reset();
    if (!mFrozen) {
        // Blended vertices are left out; one with sources and no negative weight lies between
        // them.
        for (size_t i = 0; i < mDefinition->mVertices.size() && i < mVertexBuffer.size(); ++i)
            mBounds.Extend(mVertexBuffer[i]);
        return;
    }
    // The vertices are out of date here, so the box is built from bone positions and widened by a
    // tenth of its size on each side: 0 to 2 becomes -0.2 to 2.2.
    for (int b = 0; b < mSkeleton->GetBoneCount(); ++b) {
        Vector3 position;
        mSkeleton->GetBone(b).mWorld.GetPosition(position);
        mBounds.Extend(position);
    }
    Vector3 size = Minus(mBounds.max, mBounds.min);
    size.Scale(size, kFrozenBoundsMargin);
    mBounds.min.Sub(mBounds.min, size);
    mBounds.max.AddTo(size);
}

SkinHit Skin::TraceRay(const Vector3& start, const Vector3& end, float maxDistanceSquared)
{
    SkinHit result;
    TransformVertices(0);
    if (!IsLoaded())
        return result;
    Vector3 boxHit;
    if (!SegmentBoxHit(start, end, mBounds, &boxHit) || Minus(boxHit, start).LengthSquared() > maxDistanceSquared)
        return result;
    // Only a segment that reaches the box pays for skinning a frozen instance.
    if (mFrozen)
        TransformVertices(1);
    if (mRayTreeStale) {
        mRayTree.Fit(mVertexBuffer, *mDefinition);
        mRayTreeStale = false;
    }
    // The nearest hit wins, and of equally near ones the first in the definition's order; the tree
    // hands over leaves nearest first, so each triangle is weighed on both.
    float limit = maxDistanceSquared;
    uint32_t winner = 0;
    bool found = false;
    const double reach = L1(start) + L1(end);
    const std::vector<SkinCorner>& corners = mDefinition->mCorners;
    mRayTree.Walk(start, end, limit, [&](const SkinRayTree::Slot* slots, int count) {
        for (int i = 0; i < count; ++i) {
            const SkinRayTree::Slot& slot = slots[i];
            const Vector3 p[3] = {mVertexBuffer[slot.mVertices[0]], mVertexBuffer[slot.mVertices[1]],
                                  mVertexBuffer[slot.mVertices[2]]};
            if (SegmentClearOfPlane(start, end, reach, p[0], Cross(Minus(p[1], p[0]), Minus(p[2], p[0]))))
                continue;
            SkinHit candidate;
            if (!FrontFaceHit(start, end, p, candidate))
                continue;
            const float s = candidate.mDistanceSquared;
            // A hit exactly at the maximum distance is refused. Among equals the lower triangle
            // index wins: if triangle 9 and then 4 are hit at the same distance, 4 replaces 9.
            if (!(s < limit || (found && s == limit && slot.mTriangle < winner)))
                continue;
            found = true;
            winner = slot.mTriangle;
            limit = s;
            const Vector3& hit = candidate.mPoint;
            float d0 = Minus(p[0], hit).LengthSquared();
            float d1 = Minus(p[1], hit).LengthSquared();
            float d2 = Minus(p[2], hit).LengthSquared();
            // Ties go to the later corner: squared distances 1, 1 and 4 pick corner 1.
            int nearest = (d0 < d1 && d0 < d2) ? 0 : (d1 < d2 ? 1 : 2);
            const SkinTriangle& t = mDefinition->mTriangles[slot.mTriangle];
            candidate.mColour = ExpandColour(corners[t.mCorners[nearest]].mColour);
            result = candidate;
        }
    });
    return result;
}

void Skin::GetPolygon(int triangle, Vector3* centre, Vector3* normal)
{
    if (!IsLoaded())
        FatalErrorf("Attempt to access unloaded skin %s", mName);
    if (triangle < 0 || triangle >= mDefinition->GetTriangleCount())
        FatalErrorf("Attempt to access invalid polygon: skin=%s, index=%d, #tris = %d", mName, triangle,
                    mDefinition->GetTriangleCount());
    TransformVertices(mFrozen ? 1 : 0);
    const SkinTriangle& t = mDefinition->mTriangles[static_cast<size_t>(triangle)];
    Vector3 p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = mVertexBuffer[mDefinition->mCorners[t.mCorners[k]].mVertex];
    if (centre) {
        Vector3 sum = p[0];
        sum.AddTo(p[1]).AddTo(p[2]);
        sum.Scale(*centre, kThird);
    }
    if (normal)
        *normal = FaceNormal(p[0], p[1], p[2]);
}

// The pointer goes into mMaterials and is good only until Free clears it or Load fills it again.
// Changes made through it touch this instance alone.
SkinMaterial* Skin::FindPart(const char* name)
{
    for (SkinMaterial& material : mMaterials)
        if (StrEqualNoCase(material.mName, name))
            return &material;
    return nullptr;
}
