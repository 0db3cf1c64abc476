/*
 * Checks the geometry routines with small shapes whose answers can be worked out by hand:
 * headings, segments against polygons, spheres and boxes, nearest points, a cylinder against a
 * polygon, and powers of two. Most tests run a table of named cases through one routine and
 * compare the result flag first, then the output values where there is a hit. Output variables
 * often start with values no right answer could give, so a missing write shows up. The square, the
 * wall and their planes are shared constants, and each plane has to match its points.
 */
#include "engine/Geometry.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/PolygonClip.h"

namespace {

constexpr float kPi = float(M_PI);

// Compares each axis on its own. A tolerance of 0 asks for exact equality, used where values
// should be copied and not calculated.
void ExpectPoint(const Vector3& p, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// The plane holds the points where normal · p + d = 0, so the wall x = 2 with normal (1, 0, 0)
// needs d = -2.
Plane MakePlane(float a, float b, float c, float d)
{
    Plane plane;
    plane.normal = {a, b, c};
    plane.d = d;
    return plane;
}

// The heading turns from +z towards +x and runs from 0 up to 2 pi. Height is ignored: (0.5, 0.707,
// 0.5) gives pi / 4, the angle of its x and z parts alone. A negative x lands in the upper half,
// so the mirrored vector gives 2 pi - pi / 4 = 7 pi / 4. Straight up has no direction on the
// ground and answers pi / 2.
TEST(GeometryHeading, Table)
{
    const struct {
        Vector3 v;
        float heading;
    } cases[] = {
        {{0, 0, 1}, 0.0f},          {{1, 0, 0}, kPi / 2},
        {{0, 0, -1}, kPi},          {{-1, 0, 0}, 3 * kPi / 2},
        {{0, 1, 0}, kPi / 2},       {{0.5f, 0.70710678f, 0.5f}, kPi / 4},
        {{-0.5f, -0.70710678f, 0.5f}, 7 * kPi / 4}, {{0, 0, 2}, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(VecHeadingAngle(c.v), c.heading, 1e-5)
            << c.v.x << " " << c.v.y << " " << c.v.z;
    }
}

// Pitch is positive when the vector points down: y = -0.707 gives +pi / 4 and y = +0.707 gives -pi
// / 4.
TEST(GeometryHeading, YawAndPitch)
{
    const struct {
        Vector3 v;
        float yaw;
        float pitch;
    } cases[] = {
        {{0, -0.70710678f, 0.70710678f}, 0.0f, kPi / 4},
        {{0, 0.70710678f, 0.70710678f}, 0.0f, -kPi / 4},
        {{1, 0, 0}, kPi / 2, 0.0f},
        {{0.70710678f, -0.70710678f, 0}, kPi / 2, kPi / 4},
    };
    for (const auto& c : cases) {
        float yaw = -1, pitch = -1;
        VecYawPitch(c.v, yaw, pitch);
        // The heading comes from an arccos, which loses precision next to 0.
        EXPECT_NEAR(yaw, c.yaw, 1e-3);
        EXPECT_NEAR(pitch, c.pitch, 1e-4);
    }
}

// A 2 x 2 square in the plane y = 0, counter-clockwise seen from above.
const Vector3 kSquare[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
// The same square with the opposite winding. It is tested with the same plane, so the result must
// not depend on the order of the points.
const Vector3 kSquareReversed[4] = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
// One u, v pair for each corner of kSquare, in the same order.
const float kSquareUV[8] = {0, 0, 1, 0, 1, 1, 0, 1};
const Plane kFloor = MakePlane(0, 1, 0, 0);

// A hit at the very end, t = 1, counts, while one almost at the start, t = 0.0005, does not. A
// segment may cross from either side of the plane.
TEST(GeometrySegmentPolygon, Cases)
{
    const struct {
        const char* name;
        Vector3 start;
        Vector3 end;
        bool hit;
    } cases[] = {
        {"parallel to the plane", {0, 1, 0}, {1, 1, 0}, false},
        {"hits at t = 1", {0, 1, 0}, {0, 0, 0}, true},
        {"hits at t = 0.0005", {0, 0.0005f, 0}, {0, -0.9995f, 0}, false},
        {"crosses in the middle", {0.5f, 1, 0.5f}, {0.5f, -1, 0.5f}, true},
        {"stops short", {0, 2, 0}, {0, 1, 0}, false},
        {"points away", {0, 1, 0}, {0, 2, 0}, false},
        {"crosses outside", {5, 1, 5}, {5, -1, 5}, false},
        {"from below", {0.2f, -1, 0.2f}, {0.2f, 1, 0.2f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 hit{9, 9, 9};
        EXPECT_EQ(SegmentPolygonHit(c.start, c.end, kSquare, 4, kFloor, hit), c.hit);
        EXPECT_EQ(SegmentPolygonHit(c.start, c.end, kSquareReversed, 4, kFloor, hit), c.hit);
    }
}

TEST(GeometrySegmentPolygon, HitPointAndTextureCoordinates)
{
    Vector3 hit;
    float uv[2] = {-1, -1};
    // The hit at x = 0.5 lies three quarters of the way from -1 to 1, so u = 0.75. Its z = 0 is
    // halfway, so v = 0.5.
    ASSERT_TRUE(SegmentPolygonHit({0.5f, 1, 0.0f}, {0.5f, -1, 0.0f}, kSquare, 4, kFloor, hit,
                                  kSquareUV, uv));
    ExpectPoint(hit, 0.5f, 0, 0);
    EXPECT_NEAR(uv[0], 0.75f, 1e-5);
    EXPECT_NEAR(uv[1], 0.5f, 1e-5);
}

// The inside test is done in two dimensions, so the axis to drop must be the one the normal points
// along; dropping another would flatten these walls to a line.
TEST(GeometryPolygonContains, ProjectionFollowsTheLargestNormalAxis)
{
    const Vector3 wallX[3] = {{2, 0, 0}, {2, 2, 0}, {2, 0, 2}}; // plane x = 2
    const Vector3 wallZ[3] = {{0, 0, 3}, {2, 0, 3}, {0, 2, 3}}; // plane z = 3
    EXPECT_TRUE(PolygonContainsPoint({2, 0.5f, 0.5f}, wallX, 3, MakePlane(1, 0, 0, -2)));
    // Inside the triangle y + z is at most 2. The point has 1.5 + 1.5 = 3, so it is outside
    // although it lies within the bounding square.
    EXPECT_FALSE(PolygonContainsPoint({2, 1.5f, 1.5f}, wallX, 3, MakePlane(1, 0, 0, -2)));
    EXPECT_TRUE(PolygonContainsPoint({0.5f, 0.5f, 3}, wallZ, 3, MakePlane(0, 0, 1, -3)));
    EXPECT_FALSE(PolygonContainsPoint({-0.5f, 0.5f, 3}, wallZ, 3, MakePlane(0, 0, 1, -3)));
}

TEST(GeometryPolygonContains, DegenerateInputs)
{
    // Two points enclose no area, so the answer is no even for a point in the middle of the
    // square.
    EXPECT_FALSE(PolygonContainsPoint({0, 0, 0}, kSquare, 2, kFloor));
    const Vector3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // The point lies on the line, but three points in a row have no inside.
    EXPECT_FALSE(PolygonContainsPoint({1, 0, 0}, line, 3, kFloor));
}

// The routine takes the squared radius, so 4.0 means a radius of 2. Entry and exit are fractions
// of the segment: from -4 to 4 the sphere is entered at -2, which is 2 / 8 = 0.25, and left at 6 /
// 8 = 0.75. The entry is held at 0 when the start is inside, but the exit may pass 1, as in "ends
// inside" with 6 / 4 = 1.5.
TEST(GeometrySphere, Cases)
{
    const Vector3 centre{0, 0, 0};
    const struct {
        const char* name;
        Vector3 start;
        Vector3 end;
        bool hit;
        float entry;
        float exit;
    } cases[] = {
        {"start inside", {0, 0, 0}, {5, 0, 0}, true, 0.0f, 0.4f},
        {"through", {-4, 0, 0}, {4, 0, 0}, true, 0.25f, 0.75f},
        {"misses", {-4, 5, 0}, {4, 5, 0}, false, 0, 0},
        {"sphere behind", {10, 0, 0}, {20, 0, 0}, false, 0, 0},
        {"sphere beyond the end", {-20, 0, 0}, {-10, 0, 0}, false, 0, 0},
        {"ends inside", {-4, 0, 0}, {0, 0, 0}, true, 0.5f, 1.5f},
        {"no length, inside", {1, 0, 0}, {1, 0, 0}, true, 0.0f, 0.0f},
        {"no length, outside", {3, 0, 0}, {3, 0, 0}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float entry = -7, exit = -7;
        ASSERT_EQ(SegmentSphereHit(c.start, c.end, centre, 4.0f, &entry, &exit), c.hit);
        if (c.hit) {
            EXPECT_NEAR(entry, c.entry, 1e-6);
            EXPECT_NEAR(exit, c.exit, 1e-6);
        }
        // Both outputs are optional, and leaving them out must not change the answer.
        EXPECT_EQ(SegmentSphereHit(c.start, c.end, centre, 4.0f, nullptr, nullptr), c.hit);
    }
}

// A segment that starts inside answers its own start point, not the place where it leaves the box.
// Reaching a face exactly at the end still counts as a hit.
TEST(GeometryBox, Cases)
{
    BBox box;
    box.min = {-1, -1, -1};
    box.max = {1, 1, 1};
    const struct {
        const char* name;
        Vector3 start;
        Vector3 end;
        bool hit;
        Vector3 point;
    } cases[] = {
        {"start inside", {0.5f, 0.2f, -0.3f}, {9, 9, 9}, true, {0.5f, 0.2f, -0.3f}},
        {"through x", {-5, 0, 0}, {5, 0, 0}, true, {-1, 0, 0}},
        {"through diagonal", {-3, -3, 0}, {3, 3, 0}, true, {-1, -1, 0}},
        {"from above", {0.5f, 4, 0.5f}, {0.5f, -4, 0.5f}, true, {0.5f, 1, 0.5f}},
        {"stops short", {-5, 0, 0}, {-3, 0, 0}, false, {}},
        {"points away", {-5, 0, 0}, {-6, 0, 0}, false, {}},
        {"passes beside", {-5, 3, 0}, {5, 3, 0}, false, {}},
        {"ends on the face", {-5, 0, 0}, {-1, 0, 0}, true, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deliberately outside the box, so a hit that writes no point would be noticed.
        Vector3 hit{42, 42, 42};
        ASSERT_EQ(SegmentBoxHit(c.start, c.end, box, &hit), c.hit);
        if (c.hit) {
            ExpectPoint(hit, c.point.x, c.point.y, c.point.z);
        }
        // The hit point is optional.
        EXPECT_EQ(SegmentBoxHit(c.start, c.end, box, nullptr), c.hit);
    }
}

TEST(GeometryBox, TransformAroundTheCorners)
{
    BBox box;
    box.min = {0, 0, 0};
    box.max = {1, 2, 3};
    Transform t;
    // The rotation swaps the ends of an axis: moving only min and max would give z = 0 for min and
    // z = -1 for max. The new limits have to be taken over the transformed corners, giving x from
    // 10 to 13 and z from -1 to 0.
    t.RotateY(kPi / 2); // x' = z, z' = -x
    t.Translate(10, 0, 0);
    box.Transform(t);
    ExpectPoint(box.min, 10, 0, -1);
    ExpectPoint(box.max, 13, 2, 0);
}

TEST(GeometryBox, UnsetTransformLeavesTheBox)
{
    BBox box;
    box.min = {-1, 2, -3};
    box.max = {4, 5, 6};
    Transform unset;
    // An unset transform must be skipped rather than applied, so the limits are compared exactly.
    unset.SetUnset();
    box.Transform(unset);
    ExpectPoint(box.min, -1, 2, -3, 0);
    ExpectPoint(box.max, 4, 5, 6, 0);
}

TEST(GeometryBox, ExtendFromReset)
{
    BBox box;
    box.Reset();
    // After Reset the first point becomes both min and max. A box starting at zero instead would
    // wrongly keep the origin inside.
    box.Extend({1, -2, 3});
    ExpectPoint(box.min, 1, -2, 3, 0);
    ExpectPoint(box.max, 1, -2, 3, 0);
    box.Extend({-1, 0, 5});
    ExpectPoint(box.min, -1, -2, 3, 0);
    ExpectPoint(box.max, 1, 0, 5, 0);
}

// The nearest point is held to the segment, but t is not: for x = 3 on a segment from 0 to 2 the
// point is the end at 2, while t stays 3 / 2 = 1.5. Callers can tell from t that the point lay
// beyond an end.
TEST(GeometryClosest, PointOnSegment)
{
    const struct {
        Vector3 point;
        Vector3 nearest;
        float t;
    } cases[] = {
        {{1, 5, 0}, {1, 0, 0}, 0.5f},
        {{3, 1, 0}, {2, 0, 0}, 1.5f},
        {{-2, 0, 0}, {0, 0, 0}, -1.0f},
    };
    for (const auto& c : cases) {
        Vector3 out;
        float t = 99;
        // The routine returns a reference to its own output argument, so calls can be nested.
        EXPECT_EQ(&ClosestPointOnSegment(out, c.point, {0, 0, 0}, {2, 0, 0}, &t), &out);
        ExpectPoint(out, c.nearest.x, c.nearest.y, c.nearest.z);
        EXPECT_NEAR(t, c.t, 1e-6);

        // All the cases have z = 0, so the flat variant must give the same point and the same t.
        const float p2[2] = {c.point.x, c.point.y}, a2[2] = {0, 0}, b2[2] = {2, 0};
        float out2[2];
        ClosestPointOnSegment2D(out2, p2, a2, b2, &t);
        EXPECT_NEAR(out2[0], c.nearest.x, 1e-6);
        EXPECT_NEAR(out2[1], c.nearest.y, 1e-6);
        EXPECT_NEAR(t, c.t, 1e-6);
    }
}

TEST(GeometryClosest, ShortSegmentAnswersItsStart)
{
    Vector3 out;
    // The ends are 0.01 apart, too short to project on. The answer is exactly the start, although
    // the other end is slightly nearer.
    ClosestPointOnSegment(out, {5, 5, 5}, {1, 1, 1}, {1.01f, 1, 1});
    ExpectPoint(out, 1, 1, 1, 0);
}

TEST(GeometryClosest, Outline)
{
    Vector3 nearest{7, 7, 7};
    // With no points there is no distance to give; the absent value is returned and nearest is
    // left alone.
    EXPECT_EQ(ClosestPointOnOutline(kSquare, 0, {0, 0, 0}, nearest), kAbsentValue);
    ExpectPoint(nearest, 7, 7, 7, 0);

    // The result is the squared distance: from z = 5 to the edge at z = 1 is 4, so 16.
    EXPECT_NEAR(ClosestPointOnOutline(kSquare, 4, {0, 0, 5}, nearest), 16.0f, 1e-5);
    ExpectPoint(nearest, 0, 0, 1);
    // The closing edge from the last point back to the first counts.
    EXPECT_NEAR(ClosestPointOnOutline(kSquare, 4, {-3, 0, 0}, nearest), 4.0f, 1e-5);
    ExpectPoint(nearest, -1, 0, 0);
    // Equally near to all four edges: the first edge wins.
    EXPECT_NEAR(ClosestPointOnOutline(kSquare, 4, {0, 0, 0}, nearest), 1.0f, 1e-5);
    ExpectPoint(nearest, 0, 0, -1);
}

// A wall in the plane x = 1 facing -x, 10 high and 10 wide.
const Vector3 kWall[4] = {{1, 0, -5}, {1, 0, 5}, {1, 10, 5}, {1, 10, -5}};
// The cylinder routine reads its polygon through indices. These name four points in order and
// serve the floor further down as well.
const uint16_t kWallIndices[4] = {0, 1, 2, 3};
// -x + 1 = 0 gives x = 1, and points with a smaller x are in front.
const Plane kWallPlane = MakePlane(-1, 0, 0, 1);

// Distances are measured level with the centre, so the nearest point takes the centre's height. At
// z = 5.5 the centre is 0.5 from the plane and 0.5 past the end of the wall, giving 0.25 + 0.25 =
// 0.5. At z = 8 it is 3 past the end, which is too far.
TEST(GeometryCylinder, Cases)
{
    const struct {
        const char* name;
        Vector3 centre;
        bool hit;
        float distanceSquared;
    } cases[] = {
        {"touches the wall", {0.5f, 2, 0}, true, 0.25f},
        {"near the wall's end", {0.5f, 2, 5.5f}, true, 0.5f},
        {"too far in front", {-5, 2, 0}, false, 0},
        {"behind the wall", {3, 2, 0}, false, 0},
        {"above the wall", {0.5f, 20, 0}, false, 0},
        {"beside the wall", {0.5f, 2, 8}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float distanceSquared = -1;
        Vector3 nearest;
        ASSERT_EQ(CylinderPolygonHit(c.centre, 1.0f, 1.0f, 1.0f, kWall, 4, kWallIndices,
                                     kWallPlane, distanceSquared, nearest),
                  c.hit);
        if (c.hit) {
            EXPECT_NEAR(distanceSquared, c.distanceSquared, 1e-5);
            EXPECT_NEAR(nearest.x, 1.0f, 1e-5);
            EXPECT_EQ(nearest.y, c.centre.y);
        }
    }
}

// Only the outline is measured, so a centre over the middle of a large floor finds its nearest
// edge 10 away and reports no hit. Near the rim, at x = 9.5, the edge is 0.5 away and counts.
TEST(GeometryCylinder, FloorUnderTheAxisCountsOnlyThroughItsEdges)
{
    const Vector3 floor[4] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    float distanceSquared = -1;
    Vector3 nearest;
    EXPECT_FALSE(CylinderPolygonHit({0, 0.5f, 0}, 1.0f, 1.0f, 1.0f, floor, 4, kWallIndices,
                                    kFloor, distanceSquared, nearest));
    // The distance is written even though the answer is no: 10 squared is 100.
    EXPECT_NEAR(distanceSquared, 100.0f, 1e-3);
    EXPECT_TRUE(CylinderPolygonHit({9.5f, 0.5f, 0}, 1.0f, 1.0f, 1.0f, floor, 4, kWallIndices,
                                   kFloor, distanceSquared, nearest));
    ExpectPoint(nearest, 10, 0.5f, 0);
}

TEST(GeometryCylinder, TooManyIndicesIsRefused)
{
    uint16_t indices[kMaxClipVertices + 1] = {};
    for (int i = 0; i < kMaxClipVertices + 1; ++i) {
        // The indices stay within the wall's four points, so the count alone is out of range. The
        // centre is one that hits the wall in the table above.
        indices[i] = uint16_t(i % 4);
    }
    float distanceSquared = -1;
    Vector3 nearest;
    EXPECT_FALSE(CylinderPolygonHit({0.5f, 2, 0}, 1.0f, 1.0f, 1.0f, kWall, kMaxClipVertices + 1,
                                    indices, kWallPlane, distanceSquared, nearest));
}

// Zero is no power of two, and -1 stands for no exponent. The highest bit, 0x80000000, must give
// 31, which only works if the value is treated as unsigned.
TEST(GeometryBits, PowersOfTwo)
{
    const struct {
        uint32_t v;
        bool power;
        int exponent;
    } cases[] = {{0, false, -1},  {1, true, 0},    {2, true, 1},      {3, false, -1},
                 {5, false, -1},  {6, false, -1},  {12, false, -1},   {256, true, 8},
                 {0x80000000u, true, 31}, {0xFFFFFFFFu, false, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsPowerOfTwo(c.v), c.power) << c.v;
        EXPECT_EQ(PowerOfTwoExponent(c.v), c.exponent) << c.v;
    }
}

} // namespace
