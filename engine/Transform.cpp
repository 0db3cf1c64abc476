/*
 * Builds, combines, inverts and applies affine transforms stored as four rows of three floats.
 * Translate, Scale and the rotations change the matrix in place as if multiplied on the right, so
 * calls take effect on a point in the order they are made. RotateAxis builds a temporary transform
 * and goes through PostMultiply, while the single-axis rotations use the shorter RotateRows. Of
 * the operations here, the point transforms are the ones that test for the unset mark.
 */
#include "engine/Transform.h"

#include <cmath>
#include <cstring>

#include "engine/Geometry.h"

namespace {

// The one identity every reset copies; constant-initialised, so usable during static start-up.
constexpr Transform kIdentityTransform;

// Multiplies the row vector (x, y, z) of each of the four rows by a rotation-only transform.
void RotateRows(float* m, const float* r)
{
    // The fourth row is the translation; turning it as well makes the rotation act about the world
    // origin and not about the object's own position.
    for (int row = 0; row < 4; ++row) {
        float* v = m + row * 3;
        const float x = v[0], y = v[1], z = v[2];
        v[0] = x * r[0] + y * r[3] + z * r[6];
        v[1] = x * r[1] + y * r[4] + z * r[7];
        v[2] = x * r[2] + y * r[5] + z * r[8];
    }
}

// a * b (a, then b) into out; out may be a or b.
void Multiply(Transform& out, const Transform& a, const Transform& b)
{
    // Built apart from out, because out may be a or b and their elements are still being read.
    Transform result;
    for (int row = 0; row < 4; ++row) {
        const float* v = a.m + row * 3;
        float* o = result.m + row * 3;
        for (int col = 0; col < 3; ++col) {
            o[col] = v[0] * b.m[col] + v[1] * b.m[3 + col] + v[2] * b.m[6 + col];
        }
    }
    // The loop has already passed a's translation through b's rotation part; b's own translation
    // is added last. A translation of (1, 0, 0) followed by a b that doubles x and moves it by 5
    // ends at 1 * 2 + 5 = 7.
    result.m[9] += b.m[9];
    result.m[10] += b.m[10];
    result.m[11] += b.m[11];
    out = result;
}

} // namespace

const Transform& Transform::Identity()
{
    return kIdentityTransform;
}

void Transform::SetIdentity()
{
    std::memcpy(m, kIdentityTransform.m, sizeof(m));
}

bool Transform::IsIdentity() const
{
    return std::memcmp(m, kIdentityTransform.m, sizeof(m)) == 0;
}

void Transform::Translate(float x, float y, float z)
{
    m[9] += x;
    m[10] += y;
    m[11] += z;
}

// The translation row is scaled too: after Translate(3, 0, 0), Scale(2, 1, 1) leaves m[9] at 6.
void Transform::Scale(float sx, float sy, float sz)
{
    for (int row = 0; row < 4; ++row) {
        m[row * 3] *= sx;
        m[row * 3 + 1] *= sy;
        m[row * 3 + 2] *= sz;
    }
}

// A positive angle turns +Y towards +Z: at a quarter turn (0, 1, 0) becomes (0, 0, 1), up to
// rounding.
void Transform::RotateX(float a)
{
    // Leaving early keeps every float bit for bit; the multiplication could turn -0.0 into 0.0.
    if (a == 0.0f) {
        return;
    }
    const float s = std::sin(a), c = std::cos(a);
    const float r[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    RotateRows(m, r);
}

// A positive angle turns +Z towards +X: at a quarter turn (0, 0, 1) becomes (1, 0, 0).
void Transform::RotateY(float a)
{
    if (a == 0.0f) {
        return;
    }
    const float s = std::sin(a), c = std::cos(a);
    const float r[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    RotateRows(m, r);
}

// A positive angle turns +X towards +Y: at a quarter turn (1, 0, 0) becomes (0, 1, 0).
void Transform::RotateZ(float a)
{
    if (a == 0.0f) {
        return;
    }
    const float s = std::sin(a), c = std::cos(a);
    const float r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    RotateRows(m, r);
}

void Transform::RotateAxis(const Vector3& axis, float a)
{
    if (a == 0.0f) {
        return;
    }
    const float s = std::sin(a), c = std::cos(a), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Transform r;
    // The axis-angle matrix laid out for row vectors. For the axis (0, 0, 1) it reduces to the
    // rows (c, s, 0), (-s, c, 0), (0, 0, 1), the same as RotateZ.
    const float rows[9] = {x * x * t + c,     x * y * t + z * s, x * z * t - y * s,
                           x * y * t - z * s, y * y * t + c,     y * z * t + x * s,
                           x * z * t + y * s, y * z * t - x * s, z * z * t + c};
    // Fills the rotation rows only; the translation keeps the zeros from the constructor.
    std::memcpy(r.m, rows, sizeof(rows));
    PostMultiply(r);
}

void Transform::PostMultiply(const Transform& b)
{
    Multiply(*this, *this, b);
}

void Transform::PreMultiply(const Transform& b)
{
    Multiply(*this, b, *this);
}

void Transform::GetPosition(Vector3& out) const
{
    out.Set(m[9], m[10], m[11]);
}

void Transform::Invert()
{
    double a[12];
    for (int i = 0; i < 12; ++i) {
        a[i] = m[i];
    }
    // Rotation rows r0 = a0 a1 a2, r1 = a3 a4 a5, r2 = a6 a7 a8; the inverse rotation is the
    // adjugate over the determinant, and the inverse translation is -t times it.
    const double c0 = a[4] * a[8] - a[5] * a[7];
    const double c1 = a[5] * a[6] - a[3] * a[8];
    const double c2 = a[3] * a[7] - a[4] * a[6];
    // Expanded along the first row, reusing the three cofactors that also form the first column of
    // the adjugate.
    const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
    double inv[12];
    inv[0] = c0;
    inv[1] = a[2] * a[7] - a[1] * a[8];
    inv[2] = a[1] * a[5] - a[2] * a[4];
    inv[3] = c1;
    inv[4] = a[0] * a[8] - a[2] * a[6];
    inv[5] = a[2] * a[3] - a[0] * a[5];
    inv[6] = c2;
    inv[7] = a[1] * a[6] - a[0] * a[7];
    inv[8] = a[0] * a[4] - a[1] * a[3];
    for (int col = 0; col < 3; ++col) {
        // Uses the entries not yet divided, so the single division below scales rotation and
        // translation alike. For a uniform scale of 2 moved by (4, 0, 0), inv[0] is 4, det is 8
        // and inv[9] is -16, giving 0.5 and -2.
        inv[9 + col] = -(a[9] * inv[col] + a[10] * inv[3 + col] + a[11] * inv[6 + col]);
    }
    for (int i = 0; i < 12; ++i) {
        m[i] = float(inv[i] / det);
    }
}

// Computes p' = p - 2 * (n . p + d) * n, so points with n . p + d = 0 stay put. With normal (0, 1,
// 0) and d = -5, y = 7 becomes -7 + 10 = 3.
void Transform::SetReflection(const Plane& plane)
{
    const float a = plane.normal.x, b = plane.normal.y, c = plane.normal.z, d = plane.d;
    const float rows[12] = {1 - 2 * a * a, -2 * a * b,    -2 * a * c,
                            -2 * a * b,    1 - 2 * b * b, -2 * b * c,
                            -2 * a * c,    -2 * b * c,    1 - 2 * c * c,
                            -2 * a * d,    -2 * b * d,    -2 * c * d};
    std::memcpy(m, rows, sizeof(rows));
}

void Transform::TransformPoints(Vector3* out, const void* input, int count, int strideBytes) const
{
    if (IsUnset()) {
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(input);
    for (int i = 0; i < count; ++i) {
        Vector3 p;
        // Copied bytewise, so the points may sit unaligned inside larger records; with a stride of
        // 32, point 2 is read at byte 64.
        std::memcpy(&p, bytes + size_t(i) * size_t(strideBytes), sizeof(p));
        TransformPoint(p, out[i]);
    }
}

void Transform::TransformPoint(const Vector3& in, Vector3& out) const
{
    if (IsUnset()) {
        return;
    }
    // All three inputs are read before the first write, which is what lets out be in.
    const float x = in.x, y = in.y, z = in.z;
    out.x = m[0] * x + m[3] * y + m[6] * z + m[9];
    out.y = m[1] * x + m[4] * y + m[7] * z + m[10];
    out.z = m[2] * x + m[5] * y + m[8] * z + m[11];
}
