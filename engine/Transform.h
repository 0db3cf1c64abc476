#pragma once

#include "engine/Vector3.h"

struct Plane;

// The value written for absent distances, empty bounds and, in m[0], an unset transform.
constexpr float kAbsentValue = 1e8f;

// An affine transform of twelve floats: three rotation rows m[0..2], m[3..5], m[6..8], then the
// translation m[9..11]. Points are row vectors: p' = p * R + t, so "A then B" is A.PostMultiply(B).
// Every operation below applies after what the transform already does, translation included.
struct Transform {
    float m[12];

    // The identity.
    constexpr Transform() : m{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0} {}

    static const Transform& Identity();

    void SetIdentity();
    // True when all twelve floats are bit-for-bit those of the identity (-0.0 is not 0.0).
    bool IsIdentity() const;

    // Marks the transform unset (kAbsentValue in m[0]); point operations then write nothing.
    void SetUnset() { m[0] = kAbsentValue; }
    bool IsUnset() const { return m[0] == kAbsentValue; }

    // Adds to the translation.
    void Translate(float x, float y, float z);
    // Scales columns 0, 1 and 2 of all four rows.
    void Scale(float sx, float sy, float sz);
    // Rotations by a radians about X, Y or Z; an angle of exactly 0 changes nothing.
    void RotateX(float a);
    void RotateY(float a);
    void RotateZ(float a);
    // Rotation by a radians about a unit axis; an angle of exactly 0 changes nothing.
    void RotateAxis(const Vector3& axis, float a);

    // this = this * b (this, then b). b may be this transform.
    void PostMultiply(const Transform& b);
    // this = b * this (b, then this). b may be this transform.
    void PreMultiply(const Transform& b);

    void GetPosition(Vector3& out) const;

    // Replaces the transform by its inverse, computed in double precision. The transform must be
    // invertible; the determinant is not checked.
    void Invert();

    // Makes the transform the mirror across a plane with a unit normal.
    void SetReflection(const Plane& plane);

    // Transforms count points read every strideBytes bytes from input and writes them packed to
    // out. An unset transform writes nothing.
    void TransformPoints(Vector3* out, const void* input, int count, int strideBytes) const;
    // Transforms one point; out may be in. An unset transform writes nothing.
    void TransformPoint(const Vector3& in, Vector3& out) const;
};
