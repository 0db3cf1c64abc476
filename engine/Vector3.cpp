/*
 * Implements three-component vector arithmetic with double intermediates, rounding to float when a
 * result is stored. Set is the common way results are written, and Distance and Normalize are
 * built on Length.
 */
#include "engine/Vector3.h"

#include <cmath>

Vector3& Vector3::Set(float nx, float ny, float nz)
{
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

Vector3& Vector3::AddTo(const Vector3& v)
{
    return Add(*this, v);
}

Vector3& Vector3::Add(Vector3& out, const Vector3& v) const
{
    return out.Set(float(double(x) + v.x), float(double(y) + v.y), float(double(z) + v.z));
}

Vector3& Vector3::Sub(Vector3& out, const Vector3& v) const
{
    return out.Set(float(double(x) - v.x), float(double(y) - v.y), float(double(z) - v.z));
}

Vector3& Vector3::Scale(Vector3& out, float s) const
{
    return out.Set(float(double(x) * s), float(double(y) * s), float(double(z) * s));
}

float Vector3::Dot(const Vector3& v) const
{
    return float(double(x) * v.x + double(y) * v.y + double(z) * v.z);
}

float Vector3::LengthSquared() const
{
    return Dot(*this);
}

// Does not go through LengthSquared, whose float result overflows sooner: a component of 1e20
// squares to 1e40, which a double holds and a float does not.
float Vector3::Length() const
{
    return float(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

float Vector3::Distance(const Vector3& p) const
{
    Vector3 d;
    return Sub(d, p).Length();
}

// For example, (3, 0, 4) returns 5 and becomes about (0.6, 0, 0.8).
float Vector3::Normalize()
{
    const float length = Length();
    if (length == 0.0f) {
        return 0.0f;
    }
    Scale(*this, float(1.0 / length));
    return length;
}
