#pragma once

// Three floats and nothing else, so arrays of them can be handed to code that reads packed xyz.
// Arithmetic runs in double precision and is stored back as floats.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3& Set(float nx, float ny, float nz);

    // Adds v to this vector in place.
    Vector3& AddTo(const Vector3& v);

    // Write this + v, this - v and this * s into out and return out (out may be this vector).
    Vector3& Add(Vector3& out, const Vector3& v) const;
    Vector3& Sub(Vector3& out, const Vector3& v) const;
    Vector3& Scale(Vector3& out, float s) const;

    float Dot(const Vector3& v) const;
    float LengthSquared() const;
    float Length() const;
    // Length of this - p.
    float Distance(const Vector3& p) const;

    // Scales the vector to unit length and returns its old length. A vector of length exactly 0
    // is left as it is and 0 is returned.
    float Normalize();
};
