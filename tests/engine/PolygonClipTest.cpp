#include "engine/PolygonClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/Rasterizer.h"

namespace {

Plane MakePlane(float a, float b, float c, float d)
{
    Plane plane;
    plane.normal = {a, b, c};
    plane.d = d;
    return plane;
}

const Plane kAboveZero = MakePlane(0, 1, 0, 0); // keeps y > 0

TEST(PolygonClip, VertexOnThePlaneCountsAsOutside)
{
    const Vector3 triangle[3] = {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
    Vector3 out[kMaxClipVertices];
    ASSERT_EQ(ClipPolygonLerp(out, triangle, 3, &kAboveZero, 1, 0), 4);
    // The on-plane vertex gives way to two intersections that coincide with it.
    const Vector3 expected[4] = {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].x, expected[i].x) << i;
        EXPECT_EQ(out[i].y, expected[i].y) << i;
    }
}

TEST(PolygonClip, WhollyOutsideGivesNothing)
{
    const Vector3 triangle[3] = {{0, -1, 0}, {1, -2, 0}, {-1, -2, 0}};
    Vector3 out[kMaxClipVertices];
    EXPECT_EQ(ClipPolygonLerp(out, triangle, 3, &kAboveZero, 1, 0), 0);
}

TEST(PolygonClip, ClipsInPlaceAndSharedEdgesAgree)
{
    // Two triangles sharing the edge (0,-1)-(0,1) clip it to the same point.
    Vector3 left[3] = {{0, -1, 0}, {0, 1, 0}, {-1, 1, 0}};
    Vector3 right[3] = {{0, 1, 0}, {0, -1, 0}, {1, -1, 0}};
    Vector3 leftOut[kMaxClipVertices];
    const int leftCount = ClipPolygonLerp(leftOut, left, 3, &kAboveZero, 1, 0);
    const int rightCount = ClipPolygonLerp(right, right, 3, &kAboveZero, 1, 0);
    ASSERT_EQ(leftCount, 4);
    ASSERT_EQ(rightCount, 3);
    EXPECT_EQ(leftOut[0].x, 0.0f);
    EXPECT_EQ(leftOut[0].y, 0.0f);
    bool found = false;
    for (int i = 0; i < rightCount; ++i) {
        found = found || (right[i].x == 0.0f && right[i].y == 0.0f);
    }
    EXPECT_TRUE(found);
}

TEST(PolygonClip, TooManyPointsAreRefused)
{
    Vector3 many[kMaxClipVertices + 1];
    for (int i = 0; i <= kMaxClipVertices; ++i) {
        many[i] = {float(i), 1.0f + float(i % 2), 0.0f};
    }
    Vector3 out[kMaxClipVertices];
    EXPECT_EQ(ClipPolygonLerp(out, many, kMaxClipVertices + 1, &kAboveZero, 1, 0), 0);
}

TEST(PolygonClip, ManyCrossingsNeverWritePastTheLimit)
{
    // A zigzag of 100 points crossing the plane on every edge would need 150 points.
    Vector3 zigzag[kMaxClipVertices];
    for (int i = 0; i < kMaxClipVertices; ++i) {
        zigzag[i] = {float(i), (i % 2) ? 1.0f : -1.0f, 0.0f};
    }
    Vector3 out[kMaxClipVertices];
    const int count = ClipPolygonLerp(out, zigzag, kMaxClipVertices, &kAboveZero, 1, 0);
    EXPECT_LE(count, kMaxClipVertices);
}

Vertex40 V40(float x, float y, float z, uint32_t colour, float u, float v, float u2 = 0, float v2 = 0)
{
    return {x, y, z, 0.0f, colour, 0u, u, v, u2, v2};
}

Vertex32 V32(float x, float y, uint32_t colour, float u)
{
    return {x, y, 0.0f, 0.0f, colour, 0u, u, 0.0f};
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

TEST(PolygonClip, VertexLayoutsInterpolateTheirFields)
{
    // A triangle from y = -1 to y = 3: the plane y > 0 cuts its two lower edges a quarter of the way up.
    const Vertex40 tri[3] = {V40(0, -1, 5, 0x80FF0000, 0, 0, 0, 10), V40(4, 3, 5, 0x4000FF00, 1, 1, 8, 2),
                             V40(-4, 3, 5, 0x20000000, 0, 1, 4, 6)};
    struct Case {
        int flags;
        uint32_t expected; // colour of the intersection on edge 0-1, interpolated from vertex 1
    } cases[] = {
        // Packed: red 0 + 255 x 0.75 truncated, green 255 - 255 x 0.75 truncated, alpha of the inside vertex.
        {kClipLerp_PackedColour, 0x40BF3F00},
        {0, 0x4000FF00},
    };
    for (const Case& c : cases) {
        Vertex40 out[kMaxClipVertices];
        ASSERT_EQ(ClipPolygon40(out, tri, 3, &kAboveZero, 1, c.flags), 4);
        // Order: the intersection on 0-1, vertex 1, vertex 2, the intersection on 2-0.
        EXPECT_FLOAT_EQ(out[0].x, 1.0f);
        EXPECT_FLOAT_EQ(out[0].y, 0.0f);
        EXPECT_FLOAT_EQ(out[0].u, 0.25f);
        EXPECT_FLOAT_EQ(out[0].v2, 8.0f);
        EXPECT_FLOAT_EQ(out[0].u2, 2.0f);
        EXPECT_EQ(out[0].diffuse, c.expected) << c.flags;
        EXPECT_FLOAT_EQ(out[3].x, -1.0f);
        EXPECT_FLOAT_EQ(out[3].u2, 1.0f);
    }
    // Float colours interpolate as floats.
    const Vertex32 flat[3] = {V32(0, -1, FloatBits(0.0f), 0), V32(4, 3, FloatBits(4.0f), 4), V32(-4, 3, FloatBits(8.0f), 8)};
    Vertex32 out[kMaxClipVertices];
    ASSERT_EQ(ClipPolygon32(out, flat, 3, &kAboveZero, 1, kClipLerp_FloatColour), 4);
    EXPECT_EQ(out[0].diffuse, FloatBits(1.0f));
    EXPECT_FLOAT_EQ(out[0].u, 1.0f);
    EXPECT_EQ(out[3].diffuse, FloatBits(2.0f));
    // Wholly outside, and in place.
    Vertex32 below[3] = {V32(0, -1, 0, 0), V32(1, -2, 0, 0), V32(-1, -2, 0, 0)};
    EXPECT_EQ(ClipPolygon32(below, below, 3, &kAboveZero, 1, 0), 0);
}

TEST(PolygonClip, ClippedAtEveryPlaneOfAVolume)
{
    // The box |x| < 1, |y| < 1, 1 < z < 3 cuts a large square in the plane z = 2 to its face.
    const Plane box[6] = {MakePlane(0, 0, 1, -1), MakePlane(0, 0, -1, 3), MakePlane(1, 0, 0, 1),
                          MakePlane(-1, 0, 0, 1), MakePlane(0, 1, 0, 1), MakePlane(0, -1, 0, 1)};
    const Vertex40 square[4] = {V40(-5, -5, 2, 0, 0, 0), V40(5, -5, 2, 0, 1, 0), V40(5, 5, 2, 0, 1, 1),
                                V40(-5, 5, 2, 0, 0, 1)};
    Vertex40 out[kMaxClipVertices];
    const int count = ClipPolygon40(out, square, 4, box, 6, 0);
    ASSERT_GE(count, 4);
    for (int i = 0; i < count; ++i) {
        EXPECT_LE(std::fabs(out[i].x), 1.0001f);
        EXPECT_LE(std::fabs(out[i].y), 1.0001f);
        EXPECT_NEAR(out[i].u, (out[i].x + 5) / 10, 1e-5f);
    }
}

TEST(PolygonClip, SegmentsKeepTheirSurvivingPiece)
{
    struct Case {
        Vector3 a, b;
        bool survives;
        Vector3 first, second;
    } cases[] = {
        {{0, 2, 0}, {0, -2, 0}, true, {0, 2, 0}, {0, 0, 0}},  // inside end first
        {{0, -2, 0}, {0, 2, 0}, true, {0, 0, 0}, {0, 2, 0}},  // intersection first
        {{1, 1, 0}, {2, 3, 0}, true, {1, 1, 0}, {2, 3, 0}},   // wholly inside
        {{1, -1, 0}, {2, -3, 0}, false, {}, {}},              // wholly outside
        {{1, 0, 0}, {2, 0, 0}, false, {}, {}},                // on the plane
    };
    for (const Case& c : cases) {
        Vector3 segment[2] = {c.a, c.b};
        ASSERT_EQ(ClipPolygonXYZ(segment, &kAboveZero, 1, 0), c.survives) << c.a.y;
        Vertex32 line[2] = {V32(c.a.x, c.a.y, 0xFF102030, 0), V32(c.b.x, c.b.y, 0x00302010, 1)};
        ASSERT_EQ(ClipPolygon32b(line, &kAboveZero, 1, kClipLerp_PackedColour), c.survives);
        if (!c.survives)
            continue;
        EXPECT_FLOAT_EQ(segment[0].y, c.first.y);
        EXPECT_FLOAT_EQ(segment[1].y, c.second.y);
        EXPECT_FLOAT_EQ(line[0].y, c.first.y);
        EXPECT_FLOAT_EQ(line[1].y, c.second.y);
    }
    // Two planes: a segment across a corner loses both ends.
    const Plane corner[2] = {kAboveZero, MakePlane(1, 0, 0, 0)};
    Vector3 segment[2] = {{-1, 1, 0}, {3, -1, 0}};
    ASSERT_TRUE(ClipPolygonXYZ(segment, corner, 2, 0));
    EXPECT_FLOAT_EQ(segment[0].x, 0.0f);
    EXPECT_FLOAT_EQ(segment[0].y, 0.5f);
    EXPECT_FLOAT_EQ(segment[1].x, 1.0f);
    EXPECT_FLOAT_EQ(segment[1].y, 0.0f);
}

TEST(PolygonClip, BoxCornersInOrder)
{
    const float box[6] = {-1, -2, -3, 1, 2, 3};
    float corners[24];
    CopyBox(box, corners);
    const float expected[24] = {1, 2, 3, 1, 2, -3, -1, 2, -3, -1, 2, 3, -1, -2, -3, -1, -2, 3, 1, -2, 3, 1, -2, -3};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;
}

} // namespace
