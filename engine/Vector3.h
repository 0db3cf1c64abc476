#pragma once

#include <cmath>

// Three floats and nothing else, so arrays of them can be handed to code that reads packed xyz.
// Arithmetic runs in double precision and is stored back as floats.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3& Set(float nx, float ny, float nz)
    {
        x = nx;
        y = ny;
        z = nz;
        return *this;
    }

    // Adds v to this vector in place.
    Vector3& AddTo(const Vector3& v) { return Add(*this, v); }

    // Write this + v, this - v and this * s into out and return out (out may be this vector).
    Vector3& Add(Vector3& out, const Vector3& v) const
    {
        return out.Set(float(double(x) + v.x), float(double(y) + v.y), float(double(z) + v.z));
    }
    Vector3& Sub(Vector3& out, const Vector3& v) const
    {
        return out.Set(float(double(x) - v.x), float(double(y) - v.y), float(double(z) - v.z));
    }
    Vector3& Scale(Vector3& out, float s) const
    {
        return out.Set(float(double(x) * s), float(double(y) * s), float(double(z) * s));
    }

    float Dot(const Vector3& v) const { return float(double(x) * v.x + double(y) * v.y + double(z) * v.z); }
    float LengthSquared() const { return Dot(*this); }
    float Length() const { return float(std::sqrt(double(x) * x + double(y) * y + double(z) * z)); }
    // Length of this - p.
    float Distance(const Vector3& p) const
    {
        Vector3 d;
        return Sub(d, p).Length();
    }

    // Scales the vector to unit length and returns its old length. A vector of length exactly 0
    // is left as it is and 0 is returned.
    float Normalize()
    {
        const float length = Length();
        if (length == 0.0f)
            return 0.0f;
        Scale(*this, float(1.0 / length));
        return length;
    }
};

// Value helpers in single precision: each component is rounded once, as the members round it.
inline Vector3 Plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Scaled(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline Vector3 Negated(const Vector3& v) { return {-v.x, -v.y, -v.z}; }
// Component by component.
inline Vector3 Times(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// a at t = 0, b at t = 1.
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
// A copy through Normalize: a vector of length 0 comes back as it is.
inline Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}
// The unit normal of the triangle p0, p1, p2: (p1 - p0) x (p2 - p0) normalised.
inline Vector3 FaceNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    return Normalized(Cross(Minus(p1, p0), Minus(p2, p0)));
}
// The squared distance between a and b in the horizontal (x, z) plane.
inline float HorizontalSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}
