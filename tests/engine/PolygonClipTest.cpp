#include "engine/PolygonClip.h"

#include <gtest/gtest.h>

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

} // namespace
