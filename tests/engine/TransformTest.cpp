/*
 * Checks Transform by pushing points through it and comparing the result, or its twelve floats,
 * with worked values. Rotations, translations and scales act after what the transform already
 * holds, so the order of the calls in a test is part of what it expects. Rounding is allowed for
 * with a tolerance, while tests that promise an unchanged or identical matrix compare the bits.
 */
#include "engine/Transform.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/Geometry.h"

namespace {

constexpr float kPi = float(M_PI);

void ExpectPoint(const Vector3& p, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

Vector3 Apply(const Transform& t, const Vector3& p)
{
    Vector3 out;
    t.TransformPoint(p, out);
    return out;
}

bool SameBits(const Transform& a, const Transform& b)
{
    // Stricter than comparing values: 0.0f and -0.0f are equal as floats but differ here.
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

TEST(Transform, IdentityIsBitExact)
{
    Transform t;
    EXPECT_TRUE(t.IsIdentity());
    t.m[10] = -0.0f;
    EXPECT_FALSE(t.IsIdentity());
    t.SetIdentity();
    EXPECT_TRUE(t.IsIdentity());
    EXPECT_TRUE(Transform::Identity().IsIdentity());
}

struct RotationCase {
    const char* name;
    void (Transform::*rotate)(float);
    float angle;
    Vector3 in;
    Vector3 out;
};

TEST(Transform, RotationsMapTheAxes)
{
    // A positive quarter turn takes z to x about Y, y to z about X and x to y about Z; the second
    // Y and X cases pin the sign of the other axis.
    const RotationCase cases[] = {
        {"Y quarter", &Transform::RotateY, kPi / 2, {0, 0, 1}, {1, 0, 0}},
        {"Y quarter of x", &Transform::RotateY, kPi / 2, {1, 0, 0}, {0, 0, -1}},
        {"X quarter", &Transform::RotateX, kPi / 2, {0, 1, 0}, {0, 0, 1}},
        {"X quarter of z", &Transform::RotateX, kPi / 2, {0, 0, 1}, {0, -1, 0}},
        {"Z quarter", &Transform::RotateZ, kPi / 2, {1, 0, 0}, {0, 1, 0}},
        {"Y half", &Transform::RotateY, kPi, {1, 2, 3}, {-1, 2, -3}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Transform t;
        (t.*c.rotate)(c.angle);
        ExpectPoint(Apply(t, c.in), c.out.x, c.out.y, c.out.z);
    }
}

TEST(Transform, ZeroAnglesChangeNothing)
{
    Transform t;
    // Starts from a transform that is not the identity, so that a zero angle cannot pass by
    // resetting it.
    t.RotateY(0.3f);
    t.Translate(1, 2, 3);
    const Transform before = t;
    t.RotateX(0.0f);
    t.RotateY(0.0f);
    t.RotateZ(0.0f);
    t.RotateAxis({0, 1, 0}, 0.0f);
    EXPECT_TRUE(SameBits(t, before));
}

TEST(Transform, RotationAfterTranslationMovesThePosition)
{
    Transform t;
    t.Translate(2, 5, 3);
    t.RotateY(kPi);
    Vector3 position;
    t.GetPosition(position);
    ExpectPoint(position, -2, 5, -3);
}

TEST(Transform, RotateAxisMatchesTheNamedRotations)
{
    const struct {
        Vector3 axis;
        void (Transform::*rotate)(float);
    } cases[] = {{{1, 0, 0}, &Transform::RotateX},
                 {{0, 1, 0}, &Transform::RotateY},
                 {{0, 0, 1}, &Transform::RotateZ}};
    for (const auto& c : cases) {
        Transform byAxis, named;
        byAxis.Translate(1, 2, 3);
        named.Translate(1, 2, 3);
        byAxis.RotateAxis(c.axis, 0.7f);
        (named.*c.rotate)(0.7f);
        for (int i = 0; i < 12; ++i) {
            EXPECT_NEAR(byAxis.m[i], named.m[i], 1e-6) << i;
        }
    }
}

TEST(Transform, ScaleCoversTheTranslation)
{
    Transform t;
    t.Translate(1, 1, 1);
    // Each coordinate is (1 + 1) times its factor: 4, 6 and 8. A scale put before the translation
    // would give 3, 4 and 5.
    t.Scale(2, 3, 4);
    ExpectPoint(Apply(t, {1, 1, 1}), 4, 6, 8);
}

TEST(Transform, PostMultiplyIsThisThenOther)
{
    Transform a;
    a.Translate(1, 0, 0);
    Transform b;
    b.RotateZ(kPi / 2);
    Transform ab = a;
    ab.PostMultiply(b);
    // (0,0,0) -> (1,0,0) -> (0,1,0)
    ExpectPoint(Apply(ab, {0, 0, 0}), 0, 1, 0);
    Transform ba = a;
    ba.PreMultiply(b);
    // (0,0,0) -> rotated stays -> (1,0,0)
    ExpectPoint(Apply(ba, {0, 0, 0}), 1, 0, 0);
}

TEST(Transform, MultiplyingByItselfReadsBeforeWriting)
{
    Transform t;
    t.RotateY(0.4f);
    t.Translate(1, 2, 3);
    // With the transform as its own argument, writing a result before all inputs are read would
    // spoil the later ones. The separate copy gives the value to match.
    Transform copy = t;
    Transform expected = t;
    expected.PostMultiply(copy);
    t.PostMultiply(t);
    EXPECT_TRUE(SameBits(t, expected));
    t = copy;
    expected = copy;
    expected.PreMultiply(copy);
    t.PreMultiply(t);
    EXPECT_TRUE(SameBits(t, expected));
}

TEST(Transform, InverseUndoesTheTransform)
{
    Transform t;
    // Unequal scales make a transposed rotation too little for an inverse. The axis on the next
    // line has unit length, 0.36 + 0.64 = 1.
    t.Scale(2, 0.5f, 3);
    t.RotateAxis({0.6f, 0.0f, 0.8f}, 1.1f);
    t.RotateY(-0.3f);
    t.Translate(10, -4, 7);
    Transform inverse = t;
    inverse.Invert();
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-50, 20, 8}};
    for (const Vector3& p : points) {
        const Vector3 back = Apply(inverse, Apply(t, p));
        ExpectPoint(back, p.x, p.y, p.z, 1e-4f);
    }
    Transform product = t;
    product.PostMultiply(inverse);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(product.m[i], Transform::Identity().m[i], 1e-5) << i;
    }
}

TEST(Transform, ReflectionMirrorsAcrossThePlane)
{
    Plane plane;
    // The plane holds the points where normal . p + d = 0. A height of 5 lies 3 above y = 2 and
    // lands 3 below it, at -1.
    plane.normal = {0, 1, 0};
    plane.d = -2; // y = 2
    Transform t;
    t.SetReflection(plane);
    ExpectPoint(Apply(t, {3, 5, 1}), 3, -1, 1);
    ExpectPoint(Apply(t, {3, 2, 1}), 3, 2, 1);
}

TEST(Transform, TransformPointsReadsWithTheStrideAndWritesPacked)
{
    // The tag makes the stride 16 bytes instead of 12, so reading the input as packed points would
    // take a tag for a coordinate.
    struct Record {
        Vector3 p;
        int tag;
    };
    const Record records[3] = {{{1, 0, 0}, 7}, {{0, 1, 0}, 8}, {{0, 0, 1}, 9}};
    Transform t;
    t.Translate(10, 20, 30);
    Vector3 out[3];
    t.TransformPoints(out, records, 3, sizeof(Record));
    ExpectPoint(out[0], 11, 20, 30);
    ExpectPoint(out[1], 10, 21, 30);
    ExpectPoint(out[2], 10, 20, 31);
}

TEST(Transform, UnsetTransformWritesNothing)
{
    Transform t;
    t.SetUnset();
    EXPECT_TRUE(t.IsUnset());
    const Vector3 in[2] = {{1, 2, 3}, {4, 5, 6}};
    // The -1 values must survive both calls, and the tolerance of 0 makes that check exact.
    Vector3 out[2] = {{-1, -1, -1}, {-1, -1, -1}};
    t.TransformPoints(out, in, 2, sizeof(Vector3));
    t.TransformPoint(in[0], out[1]);
    for (const Vector3& p : out) {
        ExpectPoint(p, -1, -1, -1, 0);
    }
}

TEST(Transform, PointMayBeTransformedInPlace)
{
    Transform t;
    t.RotateZ(kPi / 2);
    Vector3 p{1, 0, 0};
    // Input and output are the same object: if x were stored before y is worked out, y would
    // become 0 instead of 1.
    t.TransformPoint(p, p);
    ExpectPoint(p, 0, 1, 0);
}

} // namespace
