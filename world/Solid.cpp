/*
 * Loads BSP geometry with its polygons and lightmap frames from a stream and answers line, sphere,
 * cylinder and light queries on it. Load compares the header's counts with the bytes left, reads
 * the arrays, then checks the tree and its indices before it bounds the polygons, because the
 * queries index the arrays without checks of their own. Line and light queries walk the BSP nodes,
 * while sphere and cylinder queries walk a PolygonTreeNode tree whose entries are indices into
 * mPolygons. The flag mTexturesLocked records whether the polygons' textures are locked, so that
 * they are unlocked once and only after a successful lock.
 */
#include "world/Solid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/ByteOrder.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/PolygonClip.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "world/Decal.h"
#include "world/Scene.h"
#include "world/TextureUse.h"
#include "world/WorldSolid.h"

namespace {

// A point this close to a plane counts as lying on it; each query below decides which side such a
// point is given to.
constexpr float kPlaneEpsilon = 0.01f;
// About the cosine of 45 degrees, compared with the y part of a plane's normal.
constexpr float kSteepNormalY = 0.707f;
// Passed as ignoreBlocker when no blocker is to be ignored.
constexpr uint32_t kNoBlocker = 0xFFFFFFFF;

// The trace's start point: traces are never concurrent or nested.
Vector3 gTraceOrigin;

// Boxes that merely touch count as overlapping: a maximum of 5 meets a minimum of 5. A NaN bound
// makes a comparison false and so reports no overlap.
bool BoxesOverlap(const BBox& a, const BBox& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

float SquaredDistance(const Vector3& a, const Vector3& b)
{
    Vector3 d;
    return a.Sub(d, b).LengthSquared();
}

void ReadVector(const uint8_t* p, Vector3& v) { v.Set(GetF32(p), GetF32(p + 4), GetF32(p + 8)); }

// A polygon's box is grown by this and this much per unit of its coordinates, so that rounding
// in the clipping and the closest-point search never lands outside it.
constexpr float kPolygonBoundsMargin = 0.01f;
constexpr float kPolygonBoundsMarginPerUnit = 1e-5f;

bool IsFinite(const BBox& box)
{
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
           std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z);
}

BBox WholeSpace()
{
    const float inf = std::numeric_limits<float>::infinity();
    return BBox{{-inf, -inf, -inf}, {inf, inf, inf}};
}

} // namespace

// A position at or past the end gives 0; a plain subtraction would wrap round to a huge count and
// defeat the size checks that use it.
uint32_t StreamRemaining(Stream* s)
{
    const uint32_t size = s->Size();
    const uint32_t position = s->Tell();
    return position < size ? size - position : 0;
}

// An empty read succeeds without touching the stream, so callers need no special case for arrays
// of length zero.
bool ReadExact(Stream* s, void* buffer, uint32_t n) { return n == 0 || s->Read(buffer, n) == n; }

// The field need not be terminated: at most size - 1 characters are taken, so a completely filled
// 32-byte field yields 31. The destination must hold size bytes, and size must be at least 1.
void CopyFieldText(char* destination, const uint8_t* field, uint32_t size)
{
    const size_t n = strnlen(reinterpret_cast<const char*>(field), size - 1);
    std::memcpy(destination, field, n);
    destination[n] = 0;
}

// ---- PolygonTreeNode

PolygonTreeNode::PolygonTreeNode()
{
    mBox.Reset();
    // The list owns the children, so destroying a node frees its whole subtree, including one that
    // was only partly loaded.
    mChildren.SetOwnsElements(1);
}

// Reads depth first: the node's box and two counts, then its polygon indices, then each child with
// the same layout. The depth limit stops damaged data from exhausting the call stack. polygonCount
// must be that of the solid the tree will be used with.
int PolygonTreeNode::Load(Stream* s, uint32_t polygonCount, int depth)
{
    uint8_t record[28];
    if (depth > kMaxDepth || !ReadExact(s, record, sizeof record))
        return 0;
    ReadVector(record, mBox.min);
    ReadVector(record + 12, mBox.max);
    const uint16_t childCount = GetU16(record + 24);
    const uint16_t count = GetU16(record + 26);
    // Each child takes at least its own 28-byte record, so 3 polygons and 2 children need at least
    // 62 bytes. Checking this first keeps a false count from causing a large allocation.
    if (uint64_t(count) * 2 + uint64_t(childCount) * sizeof record > StreamRemaining(s))
        return 0;
    mPolygons.resize(count);
    std::vector<uint8_t> bytes(size_t(count) * 2);
    if (!ReadExact(s, bytes.data(), uint32_t(bytes.size())))
        return 0;
    for (uint16_t i = 0; i < count; ++i) {
        mPolygons[i] = GetU16(&bytes[size_t(i) * 2]);
        // The tree tests use these indices on mPolygons unchecked, so a bad one has to be refused
        // here.
        if (mPolygons[i] >= polygonCount)
            return 0;
    }
    for (uint16_t i = 0; i < childCount; ++i) {
        auto* child = new PolygonTreeNode;
        if (!child->Load(s, polygonCount, depth + 1)) {
            // This child has not been added to the list yet, so nothing else would free it;
            // earlier children go with this node.
            delete child;
            return 0;
        }
        mChildren.Add(child);
    }
    return 1;
}

uint32_t PolygonTreeNode::MemoryUsage(uint32_t* secondary) const
{
    uint32_t total = sizeof(*this) + uint32_t(mPolygons.size() * sizeof(uint16_t));
    for (int i = 0; i < mChildren.GetCount(); ++i)
        total += mChildren.Get(i)->MemoryUsage(nullptr);
    if (secondary)
        *secondary = 0;
    return total;
}

// ---- Solid

Solid::Solid(const char* name, Scene* scene) : RenderObject(name), mScene(scene) { mModelBox.Reset(); }

Solid::~Solid() { ReleaseTextures(); }

// Must run before mPolygons is cleared or refilled, since the polygons hold the only texture
// pointers and decal pieces to release here. Calling it again is harmless: the flag is then false
// and the polygon list empty.
void Solid::ReleaseTextures()
{
    if (mTexturesLocked)
        for (SolidPolygon& polygon : mPolygons)
            UnlockTexture(polygon.texture);
    mTexturesLocked = false;
    for (SolidPolygon& polygon : mPolygons)
        FreeDecalPieces(polygon);
    mPolygons.clear();
}

// Returns 1 on success and 0 on short or inconsistent data. The header is copied to out as soon as
// it is read, so the caller receives it even when a later step fails. After a failure the arrays
// may be partly filled and must not be queried.
int Solid::Load(Stream* s, Header* out)
{
    uint8_t bytes[kHeaderSize];
    if (!ReadExact(s, bytes, kHeaderSize))
        return 0;
    Header header;
    uint32_t* fields[] = {&header.root,       &header.vertexCount,  &header.texCoordCount, &header.indexCount,
                          &header.planeCount, &header.nodeCount,    &header.polygonCount,  &header.extra[0],
                          &header.extra[1],   &header.extra[2]};
    for (int i = 0; i < 10; ++i)
        *fields[i] = GetU32(bytes + 4 * i);
    if (out)
        *out = header;

    // Every array must fit into what is left of the stream before anything is allocated.
    const uint64_t needed = uint64_t(header.polygonCount) * (kPolygonRecordSize + 4 * kLightmapFrameFloats) +
                            uint64_t(header.nodeCount) * 16 + uint64_t(header.planeCount) * 16 +
                            uint64_t(header.vertexCount) * 12 + uint64_t(header.texCoordCount) * 8 +
                            uint64_t(header.indexCount) * 8;
    // The sum is made in 64 bits, so large counts cannot wrap. Since it must fit the 32-bit
    // remainder, the 32-bit byte counts used below cannot overflow either. Requiring root <
    // nodeCount also refuses a tree without nodes.
    if (needed > StreamRemaining(s) || header.nodeCount > kNoNode || header.root >= header.nodeCount)
        return 0;
    mRoot = header.root;
    // The old polygons have to give up their textures before ReadPolygons overwrites them.
    ReleaseTextures();
    mPolygonBounds.clear();
    mNodes.assign(header.nodeCount, BspNode());
    mPlanes.assign(header.planeCount, Plane());
    mVertices.assign(header.vertexCount, Vector3());
    mTexCoords.assign(size_t(header.texCoordCount) * 2, 0.0f);
    mVertexIndices.assign(header.indexCount, 0);
    mTexCoordIndices.assign(header.indexCount, 0);
    mLightmapFrames.assign(size_t(header.polygonCount) * kLightmapFrameFloats, 0.0f);
    for (uint32_t i = 0; i < header.polygonCount; ++i)
        mLightmapFrames[size_t(i) * kLightmapFrameFloats] = kAbsentValue;
    mVertexStamps.assign(header.vertexCount, 0);
    mViewVertices.assign(header.vertexCount, Vector3());
    // ReadPolygons stores colours by polygon index, so the outer array needs its full size
    // beforehand.
    mVertexColours.assign(header.polygonCount, {});
    mSolidViewStamp = 1;

    // If this fails, mTexturesLocked is still false and the destructor will not unlock textures
    // that were never locked.
    if (!ReadPolygons(s, header.polygonCount))
        return 0;
    for (SolidPolygon& polygon : mPolygons)
        LockTexture(polygon.texture);
    mTexturesLocked = true;

    // One buffer, sized for the largest of the arrays, serves all the reads that follow.
    std::vector<uint8_t> data(size_t(std::max({header.nodeCount * 16, header.planeCount * 16, header.vertexCount * 12,
                                               header.texCoordCount * 8, header.indexCount * 4,
                                               header.polygonCount * 36, 1u})));
    if (!ReadExact(s, data.data(), header.nodeCount * 16))
        return 0;
    for (uint32_t i = 0; i < header.nodeCount; ++i) {
        const uint8_t* p = &data[size_t(i) * 16];
        BspNode& node = mNodes[i];
        // The stream order of the eight 16-bit words. A leaf uses the same record as an inner
        // node.
        uint16_t* words[] = {&node.plane,   &node.contents, &node.front,        &node.back,
                             &node.unused1, &node.cell,     &node.lightBlocker, &node.unused2};
        for (int k = 0; k < 8; ++k)
            *words[k] = GetU16(p + 2 * k);
    }
    if (!ReadExact(s, data.data(), header.planeCount * 16))
        return 0;
    for (uint32_t i = 0; i < header.planeCount; ++i) {
        ReadVector(&data[size_t(i) * 16], mPlanes[i].normal);
        mPlanes[i].d = GetF32(&data[size_t(i) * 16 + 12]);
    }
    if (!ReadExact(s, data.data(), header.vertexCount * 12))
        return 0;
    for (uint32_t i = 0; i < header.vertexCount; ++i)
        ReadVector(&data[size_t(i) * 12], mVertices[i]);
    if (!ReadExact(s, data.data(), header.texCoordCount * 8))
        return 0;
    for (uint32_t i = 0; i < header.texCoordCount * 2; ++i)
        mTexCoords[i] = GetF32(&data[size_t(i) * 4]);
    // The vertex indices are stored as one whole array, followed by the texture coordinate
    // indices; entry i of both belongs to the same polygon corner.
    for (std::vector<uint32_t>* indices : {&mVertexIndices, &mTexCoordIndices}) {
        if (!ReadExact(s, data.data(), header.indexCount * 4))
            return 0;
        for (uint32_t i = 0; i < header.indexCount; ++i)
            (*indices)[i] = GetU32(&data[size_t(i) * 4]);
    }
    if (!ReadExact(s, data.data(), header.polygonCount * 36))
        return 0;
    for (uint32_t i = 0; i < header.polygonCount * kLightmapFrameFloats; ++i)
        mLightmapFrames[i] = GetF32(&data[size_t(i) * 4]);
    // Comes before BoundPolygons, which already follows the corner indices into mVertices.
    if (!CheckStructure())
        return 0;
    BoundPolygons();
    return 1;
}

// Fills one box per polygon, in the order of mPolygons, for the quick rejection in
// TestPolygonCylinder. The boxes are not updated afterwards, so code that moves vertices has to
// call this again.
void Solid::BoundPolygons()
{
    mPolygonBounds.resize(mPolygons.size());
    Vector3 corners[kMaxCorners];
    for (size_t i = 0; i < mPolygons.size(); ++i) {
        BBox& box = mPolygonBounds[i];
        box.Reset();
        const int count = GetCorners(mPolygons[i], corners);
        for (int k = 0; k < count; ++k)
            box.Extend(corners[k]);
        const float extent = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                                       std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z)});
        // With a largest coordinate of 1000 the box grows by 0.01 + 0.01 = 0.02 on each side.
        const float grow = kPolygonBoundsMargin + extent * kPolygonBoundsMarginPerUnit;
        box.min.Set(box.min.x - grow, box.min.y - grow, box.min.z - grow);
        box.max.Set(box.max.x + grow, box.max.y + grow, box.max.z + grow);
        // A polygon without corners or with unusable coordinates gets a box that overlaps
        // everything, so the quick test never drops it and the full test decides.
        if (count == 0 || !IsFinite(box))
            box = WholeSpace();
    }
}

// Reads the fixed-size records, each followed by its corner colours if it has them, so the
// position of a record depends on all those before it. Textures are looked up here but locked by
// Load once every record has been read.
bool Solid::ReadPolygons(Stream* s, uint32_t count)
{
    const GEngine* engine = EngineGlobals::mApplication;
    const bool mirrorsOff = engine && !engine->mMirrors;
    mPolygons.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t r[kPolygonRecordSize];
        if (!ReadExact(s, r, kPolygonRecordSize))
            return false;
        SolidPolygon& polygon = mPolygons[i];
        char textureName[kTextureNameSize];
        CopyFieldText(textureName, r, kTextureNameSize);
        polygon.texture = FindTextureByName(textureName);
        polygon.lightmapOriginS = GetF32(r + 32);
        polygon.lightmapOriginT = GetF32(r + 36);
        polygon.flags = GetU16(r + 40) | kPolygon_LightmapStale;
        polygon.alpha = GetU16(r + 42);
        polygon.lightmapWidth = r[44];
        polygon.lightmapHeight = r[46];
        polygon.lightmapStepU = GetU16(r + 48);
        polygon.lightmapStepV = GetU16(r + 50);
        polygon.record.firstCorner = GetU32(r + 52);
        polygon.record.plane = GetU16(r + 56);
        polygon.record.cornerCount = r[58];
        polygon.record.unused = r[59];
        polygon.lightBlocker = GetU16(r + 64);
        // With mirrors switched off a mirror becomes opaque. This has to precede the translucency
        // test below, which reads alpha.
        if (mirrorsOff && (polygon.flags & kPolygon_Mirror))
            polygon.alpha = 255;
        if (r[60]) {
            // The corner count is one byte, so this is at most 255 * 4 = 1020 bytes.
            const uint32_t bytes = uint32_t(polygon.record.cornerCount) * 4;
            std::vector<uint8_t> colours(bytes);
            if (!ReadExact(s, colours.data(), bytes))
                return false;
            mVertexColours[i].resize(polygon.record.cornerCount);
            for (uint32_t k = 0; k < polygon.record.cornerCount; ++k)
                mVertexColours[i][k] = GetU32(&colours[size_t(k) * 4]);
        }
        if (polygon.flags & kPolygon_Hidden)
            polygon.flags |= kPolygon_NoCollision;
        // Alpha 255 is opaque; anything lower, or a texture with its own alpha channel, marks the
        // polygon as translucent.
        if (TextureHasAlphaChannel(polygon.texture) || polygon.alpha < 255)
            polygon.flags |= kPolygon_Translucent;
    }
    return true;
}

// Verifies what the queries take for granted: leaf polygon ranges, plane and child numbers, corner
// ranges and corner indices lie within their arrays, and walking down from the root comes to an
// end.
bool Solid::CheckStructure() const
{
    const uint32_t nodeCount = GetNodeCount();
    for (const BspNode& node : mNodes) {
        if (node.IsLeaf()) {
            if (uint32_t(node.FirstPolygon()) + node.PolygonCount() > mPolygons.size())
                return false;
        } else if (node.plane >= mPlanes.size() || node.front >= nodeCount || node.back >= nodeCount) {
            return false;
        }
    }
    for (const SolidPolygon& polygon : mPolygons) {
        const PolygonRecord& r = polygon.record;
        // The sum needs 64 bits: a first corner of 0xFFFFFFFF plus 4 corners would wrap to 3 and
        // pass.
        if (r.plane >= mPlanes.size() || uint64_t(r.firstCorner) + r.cornerCount > mVertexIndices.size())
            return false;
    }
    for (size_t i = 0; i < mVertexIndices.size(); ++i)
        if (mVertexIndices[i] >= mVertices.size() || mTexCoordIndices[i] >= mTexCoords.size() / 2)
            return false;

    // No cycles and no chain deeper than the traces may recurse: depth-first with marks.
    std::vector<uint8_t> state(nodeCount, 0);
    std::vector<uint16_t> height(nodeCount, 0);
    // One entry of the path from the root; next is 0 before the front child is entered, 1 before
    // the back child and 2 when both are done.
    struct Frame {
        uint32_t node;
        int next;
    };
    std::vector<Frame> stack{{mRoot, 0}};
    state[mRoot] = 1;
    while (!stack.empty()) {
        Frame& top = stack.back();
        const BspNode& node = mNodes[top.node];
        if (node.IsLeaf() || top.next == 2) {
            if (!node.IsLeaf())
                height[top.node] = uint16_t(std::max(height[node.front], height[node.back]) + 1);
            state[top.node] = 2;
            stack.pop_back();
            continue;
        }
        const uint32_t child = top.next++ == 0 ? node.front : node.back;
        // State 1 means the child is on the current path, so reaching it again is a cycle. State 2
        // is finished and not walked a second time. The stack size is the current depth.
        if (state[child] == 1 || stack.size() >= size_t(kMaxBspDepth))
            return false;
        if (state[child] == 0) {
            state[child] = 1;
            // The push may move the frames in memory, so top must not be used after it.
            stack.push_back({child, 0});
        }
    }
    return true;
}

// A point on a plane, or up to 0.01 behind it, goes to the front side. The solid must be loaded,
// since the root is read without a check.
const BspNode& Solid::FindLeaf(const Vector3& p) const
{
    const BspNode* node = &mNodes[mRoot];
    while (!node->IsLeaf())
        node = &mNodes[mPlanes[node->plane].Distance(p) >= -kPlaneEpsilon ? node->front : node->back];
    return *node;
}

// Finds the nearest leaf along the segment whose contents share a bit with mask. A miss leaves
// sqDist at kAbsentValue and contents equal to mask. The float argument is ignored.
SolidHit& Solid::TraceLine(SolidHit& out, const Vector3& start, const Vector3& end, float, uint32_t mask)
{
    SolidHit hit;
    hit.sqDist = kAbsentValue;
    hit.contents = mask;
    if (!mNodes.empty()) {
        gTraceOrigin = start;
        TraceNode(start, end, mRoot, hit, nullptr);
    }
    out = hit;
    return out;
}

// Walks the segment from p1 to p2 through the tree, near side first, and loops rather than
// recursing where just one side is left to visit. enterPlane is the plane last crossed to reach
// this piece, null while the piece still begins at the trace's start.
void Solid::TraceNode(const Vector3& p1In, const Vector3& p2, uint32_t nodeIndex, SolidHit& hit,
                      const Plane* enterPlane) const
{
    Vector3 p1 = p1In;
    const BspNode* node = &mNodes[nodeIndex];
    while (!node->IsLeaf()) {
        // Pieces further along lie further from the start, so a piece that begins beyond the best
        // hit cannot improve it.
        if (SquaredDistance(p1, gTraceOrigin) >= hit.sqDist)
            return;
        const Plane& plane = mPlanes[node->plane];
        const float d1 = plane.Distance(p1);
        const float d2 = plane.Distance(p2);
        if (d1 >= kPlaneEpsilon && d2 >= kPlaneEpsilon) {
            node = &mNodes[node->front];
            continue;
        }
        if (d1 <= -kPlaneEpsilon && d2 <= -kPlaneEpsilon) {
            node = &mNodes[node->back];
            continue;
        }
        // The segment runs almost parallel to the plane and close to it. Both sides are searched,
        // and the division below, by nearly zero here, is avoided.
        if (std::fabs(d1 - d2) < kPlaneEpsilon) {
            TraceNode(p1, p2, node->front, hit, enterPlane);
            node = &mNodes[node->back];
            continue;
        }
        // With d1 = 3 and d2 = -1 the crossing lies at 3 / 4 of the way; the front piece is traced
        // first, then the back piece with this plane as its entry.
        const Vector3 mid = Lerp(p1, p2, d1 / (d1 - d2));
        if (d1 >= d2) {
            TraceNode(p1, mid, node->front, hit, enterPlane);
            TraceNode(mid, p2, node->back, hit, &plane);
        } else {
            TraceNode(p1, mid, node->back, hit, enterPlane);
            TraceNode(mid, p2, node->front, hit, &plane);
        }
        return;
    }
    // Only the low byte of the contents takes part in the match.
    if ((node->contents & 0xFF & hit.contents) == 0)
        return;
    const float sq = SquaredDistance(p1, gTraceOrigin);
    if (sq >= hit.sqDist)
        return;
    hit.point = p1;
    hit.sqDist = sq;
    hit.contents = node->contents;
    // The top four of the 16 bits: contents 0x3001 gives kind 3.
    hit.surfaceKind = uint32_t(node->contents) >> 12;
    if (enterPlane) {
        hit.normal = enterPlane->normal;
        // The plane may face either way, so the normal is turned towards the side the trace
        // started from.
        if (enterPlane->Distance(gTraceOrigin) < 0.0f)
            hit.normal.Scale(hit.normal, -1.0f);
        hit.startInside = 0;
    } else {
        // No plane was crossed, so the start point itself is in matching contents and there is no
        // surface to take a normal from.
        hit.startInside = 1;
        hit.normal.Set(0.0f, 0.0f, 0.0f);
    }
}

// Writes the corners in order and returns their number, capped at kMaxCorners; out must have room
// for that many.
int Solid::GetCorners(const SolidPolygon& polygon, Vector3* out) const
{
    const int count = std::min<int>(polygon.record.cornerCount, kMaxCorners);
    for (int i = 0; i < count; ++i)
        out[i] = mVertices[mVertexIndices[polygon.record.firstCorner + uint32_t(i)]];
    return count;
}

// Reports a touch only if it is nearer than *sqDist, so the caller must set that first. Both
// outputs stay unchanged when it returns false.
bool Solid::TestPolygonSphere(uint16_t index, const Vector3& centre, float radius, float* sqDist,
                              Vector3* point) const
{
    const SolidPolygon& polygon = mPolygons[index];
    if (polygon.flags & kPolygon_NoCollision)
        return false;
    const Plane& plane = GetPolygonPlane(polygon);
    const float d = plane.Distance(centre);
    // A centre behind the polygon is not stopped by it, nor is one whose distance from the plane
    // is the radius or more.
    if (d <= -kPlaneEpsilon || d >= radius)
        return false;
    Vector3 corners[kMaxCorners];
    const int count = GetCorners(polygon, corners);
    Vector3 foot;
    centre.Sub(foot, Vector3{plane.normal.x * d, plane.normal.y * d, plane.normal.z * d});
    float candidate;
    Vector3 nearest;
    if (PolygonContainsPoint(foot, corners, count, plane)) {
        // The foot of the perpendicular lies within the polygon, so the plane distance counts: d =
        // 3 gives 9. A centre slightly behind the plane counts as distance 0.
        candidate = std::max(d, 0.0f) * std::max(d, 0.0f);
        nearest = foot;
    } else {
        // Otherwise the nearest point is on an edge or corner, which can be outside the radius
        // even though the plane is within it.
        candidate = ClosestPointOnOutline(corners, count, centre, nearest);
        if (candidate >= radius * radius)
            return false;
    }
    if (candidate >= *sqDist)
        return false;
    *sqDist = candidate;
    *point = nearest;
    return true;
}

// Works like TestPolygonSphere, with the same rule for *sqDist and the outputs, for an upright
// cylinder reaching from down below the centre to up above it.
bool Solid::TestPolygonCylinder(uint16_t index, const Vector3& centre, float radius, float up, float down,
                                float* sqDist, Vector3* point) const
{
    // CylinderPolygonHit takes its corners through an index list. They have already been gathered
    // in order, so the list is simply 0, 1, 2 and so on, built once.
    static const struct Sequence {
        uint16_t values[kMaxCorners];
        Sequence()
        {
            for (int i = 0; i < kMaxCorners; ++i)
                values[i] = uint16_t(i);
        }
    } sequence;
    // A touch lies within the radius across and between the cylinder's ends; the compact boxes
    // are read before the polygons themselves.
    const float across = std::fabs(radius);
    // Taking the minimum and maximum keeps the box valid even if down and up have signs that swap
    // the ends.
    const BBox reach{{centre.x - across, std::min(centre.y - down, centre.y + up), centre.z - across},
                     {centre.x + across, std::max(centre.y - down, centre.y + up), centre.z + across}};
    // A reach that is not finite skips this shortcut, because NaN comparisons would reject every
    // polygon.
    if (index < mPolygonBounds.size() && IsFinite(reach) && !BoxesOverlap(mPolygonBounds[index], reach))
        return false;
    const SolidPolygon& polygon = mPolygons[index];
    if (polygon.flags & kPolygon_NoCollision)
        return false;
    const Plane& plane = GetPolygonPlane(polygon);
    // Polygons closer to level than 45 degrees are passed over: a floor with normal.y of 0.9 is
    // not tested, a wall with 0 is.
    if (std::fabs(plane.normal.y) > kSteepNormalY)
        return false;
    Vector3 corners[kMaxCorners];
    const int count = GetCorners(polygon, corners);
    float candidate = kAbsentValue;
    Vector3 nearest;
    if (!CylinderPolygonHit(centre, radius, up, down, corners, count, sequence.values, plane, candidate, nearest))
        return false;
    if (candidate >= *sqDist)
        return false;
    *sqDist = candidate;
    *point = nearest;
    return true;
}

// Finds the nearest touching polygon in the subtree. *sqDist is reset on entry; *point is written
// only when the result is 1. The box must enclose the sphere, or subtrees holding a touch could be
// skipped.
int Solid::SphereTreeTest(const PolygonTreeNode* node, const BBox& box, const Vector3& centre, float radius,
                          float* sqDist, Vector3* point) const
{
    *sqDist = kAbsentValue;
    int found = 0;
    if (!node || !BoxesOverlap(node->mBox, box))
        return 0;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        // Each call resets the distance it is given, so children need a variable of their own or
        // they would erase the best result so far.
        float childDist;
        Vector3 childPoint;
        if (SphereTreeTest(node->GetChild(i), box, centre, radius, &childDist, &childPoint) && childDist < *sqDist) {
            *sqDist = childDist;
            *point = childPoint;
            found = 1;
        }
    }
    // These start from the best distance of the children, so a polygon here replaces it only when
    // it is strictly nearer.
    for (uint16_t index : node->mPolygons)
        if (TestPolygonSphere(index, centre, radius, sqDist, point))
            found = 1;
    return found;
}

// Searches like SphereTreeTest, and box must enclose the whole cylinder, ends included.
int Solid::CylinderTreeTest(const PolygonTreeNode* node, const BBox& box, const Vector3& centre, float radius,
                            float up, float down, float* sqDist, Vector3* point) const
{
    *sqDist = kAbsentValue;
    int found = 0;
    if (!node || !BoxesOverlap(node->mBox, box))
        return 0;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        float childDist;
        Vector3 childPoint;
        if (CylinderTreeTest(node->GetChild(i), box, centre, radius, up, down, &childDist, &childPoint) &&
            childDist < *sqDist) {
            *sqDist = childDist;
            *point = childPoint;
            found = 1;
        }
    }
    for (uint16_t index : node->mPolygons)
        if (TestPolygonCylinder(index, centre, radius, up, down, sqDist, point))
            found = 1;
    return found;
}

// Returns 1 if light from a to b is stopped in the subtree at nodeIndex, otherwise 0. Unlike
// TraceNode it needs no nearest point, so it ends at the first blocking leaf.
int Solid::SegmentBlocked(const Vector3& a, const Vector3& b, uint32_t nodeIndex, uint32_t ignoreBlocker) const
{
    const BspNode& node = mNodes[nodeIndex];
    if (node.IsLeaf()) {
        // Only the low 16 bits are compared, so kNoBlocker has to be excluded separately; it would
        // otherwise match a leaf whose lightBlocker is 0xFFFF.
        if (!(node.contents & kContents_BlocksLight) ||
            (ignoreBlocker != kNoBlocker && (ignoreBlocker & 0xFFFF) == node.lightBlocker))
            return 0;
        return (node.contents & kContents_PassesLight) ? 0 : 1;
    }
    const Plane& plane = mPlanes[node.plane];
    const float d1 = plane.Distance(a);
    const float d2 = plane.Distance(b);
    // A segment lying in the plane passes this test and is followed on the front side alone.
    if (d1 >= -kPlaneEpsilon && d2 >= -kPlaneEpsilon)
        return SegmentBlocked(a, b, node.front, ignoreBlocker);
    if (d1 < kPlaneEpsilon && d2 < kPlaneEpsilon)
        return SegmentBlocked(a, b, node.back, ignoreBlocker);
    // One end is now at least 0.01 in front and the other more than 0.01 behind, so the divisor
    // cannot be zero. With d1 = 2 and d2 = -6 the split is at a quarter of the way.
    const Vector3 mid = Lerp(a, b, d1 / (d1 - d2));
    const uint32_t first = d1 >= d2 ? node.front : node.back;
    const uint32_t second = d1 >= d2 ? node.back : node.front;
    if (int blocked = SegmentBlocked(a, mid, first, ignoreBlocker))
        return blocked;
    return SegmentBlocked(mid, b, second, ignoreBlocker);
}

// Tries the centre of the corners first, then the first corner that lies in a cell, then points
// around the centre. Returns null without a world solid, without corners, or when every attempt
// fails.
WorldCell* Solid::FindPolygonCell(const SolidPolygon& polygon) const
{
    WorldSolid* world = mScene ? mScene->GetWorldSolid() : nullptr;
    if (!world)
        return nullptr;
    Vector3 corners[kMaxCorners];
    const int count = GetCorners(polygon, corners);
    if (count == 0)
        return nullptr;
    WorldCell* first = nullptr;
    Vector3 sum;
    for (int i = 0; i < count; ++i) {
        if (!first)
            first = world->FindCellAt(corners[i]);
        sum.AddTo(corners[i]);
    }
    Vector3 centroid;
    sum.Scale(centroid, 1.0f / float(count));
    if (WorldCell* cell = world->FindCellAt(centroid))
        return cell;
    if (first)
        return first;
    static const Vector3 kOffsets[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {0, 0, -1}};
    // Six directions at growing distances make 18 probes, so the closest cell offsets are tried
    // before the distant ones.
    for (float scale : {1.0f, 12.0f, 48.0f}) {
        for (const Vector3& offset : kOffsets) {
            Vector3 probe, step;
            centroid.Add(probe, offset.Scale(step, scale));
            if (WorldCell* cell = world->FindCellAt(probe))
                return cell;
        }
    }
    return nullptr;
}

// Saves or loads one fixed-size record per polygon, in the order of mPolygons. No count or name is
// stored, so the data fits only the same solid, and both branches must use the same offsets.
int Solid::TransferPlacements(Stream* s, bool save)
{
    for (SolidPolygon& polygon : mPolygons) {
        uint8_t r[kPlacementSize] = {};
        if (save) {
            PutU16(r, polygon.lightmapTexel);
            PutU32(r + 4, polygon.lightmapData);
            PutU16(r + 8, polygon.cell);
            // Stored in 16 bits and sign-extended on loading: -1 is written as 0xFFFF and comes
            // back as -1.
            PutU16(r + 10, uint16_t(int16_t(polygon.lightmapSurface)));
            const float values[] = {polygon.lightmapScaleU, polygon.lightmapScaleV, polygon.lightmapOffsetU,
                                    polygon.lightmapOffsetV};
            for (int k = 0; k < 4; ++k)
                PutF32(r + 12 + 4 * k, values[k]);
            if (s->Write(r, kPlacementSize) != kPlacementSize)
                return 0;
            continue;
        }
        // A failure here leaves the polygons before this one already changed.
        if (!ReadExact(s, r, kPlacementSize) || GetU16(r + 8) >= WorldSolid::kCellCount)
            return 0;
        polygon.lightmapTexel = GetU16(r);
        polygon.lightmapData = GetU32(r + 4);
        polygon.cell = GetU16(r + 8);
        polygon.lightmapSurface = int16_t(GetU16(r + 10));
        polygon.lightmapScaleU = GetF32(r + 12);
        polygon.lightmapScaleV = GetF32(r + 16);
        polygon.lightmapOffsetU = GetF32(r + 20);
        polygon.lightmapOffsetV = GetF32(r + 24);
    }
    return 1;
}

int Solid::SaveLightmaps(Stream* s) { return TransferPlacements(s, true); }

int Solid::LoadLightmaps(Stream* s) { return TransferPlacements(s, false); }

uint32_t Solid::MemoryUsage(uint32_t* secondary) const
{
    uint64_t total = sizeof(*this) + mPolygons.size() * sizeof(SolidPolygon) + mVertices.size() * sizeof(Vector3) +
                     mPlanes.size() * sizeof(Plane) + mTexCoords.size() * sizeof(float) +
                     (mVertexIndices.size() + mTexCoordIndices.size()) * sizeof(uint32_t);
    // Relies on mVertexColours having an entry for each polygon, which Load ensures by sizing both
    // from the same count.
    for (size_t i = 0; i < mPolygons.size(); ++i)
        total += mPolygons[i].lightmapRecords.size() * sizeof(void*) + mVertexColours[i].size() * sizeof(uint32_t);
    if (secondary)
        *secondary = 0;
    return uint32_t(total);
}
