/*
 * Checks the size, normalizing and arithmetic of Vector3 against values worked out by hand.
 */
#include "engine/Vector3.h"

#include <type_traits>

#include <gtest/gtest.h>

namespace {

// Three floats with no padding and no hidden pointer, so 12 bytes.
static_assert(sizeof(Vector3) == 12 && std::is_standard_layout_v<Vector3>);

TEST(Vector3, NormalizeOfZeroLeavesItAndAnswersZero)
{
    // No division by the zero length may happen, or x, y and z would turn into NaN.
    Vector3 v{0, 0, 0};
    EXPECT_EQ(v.Normalize(), 0.0f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(Vector3, NormalizeAnswersTheOldLength)
{
    Vector3 v{3, 0, 4};
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_FLOAT_EQ(v.Length(), 1.0f);
}

TEST(Vector3, ArithmeticWritesTheOutputAndReturnsIt)
{
    const Vector3 a{1, 2, 3};
    const Vector3 b{4, -5, 6};
    Vector3 out;
    EXPECT_EQ(&a.Add(out, b), &out);
    EXPECT_EQ(out.x, 5.0f);
    EXPECT_EQ(out.y, -3.0f);
    EXPECT_EQ(out.z, 9.0f);
    a.Sub(out, b);
    EXPECT_EQ(out.x, -3.0f);
    EXPECT_EQ(out.y, 7.0f);
    a.Scale(out, 2.0f);
    EXPECT_EQ(out.z, 6.0f);
    EXPECT_FLOAT_EQ(a.Dot(b), 4.0f - 10.0f + 18.0f);
    EXPECT_FLOAT_EQ(a.LengthSquared(), 14.0f);
    const Vector3 p{1, 1, 1};
    EXPECT_FLOAT_EQ(p.Distance({1, 4, 5}), 5.0f);

    Vector3 c = a;
    // AddTo must return c itself for the chain to count twice: 2 - 5 - 5 = -8.
    c.AddTo(b).AddTo(b);
    EXPECT_EQ(c.y, -8.0f);
}

} // namespace
