/*
 * Keeps a transform as an entity member, applies it to points and stores it in a stream as 12
 * floats. The network, text and change operations are empty, so only Load and Save carry the
 * value.
 */
#include "objects/MatrixProperty.h"

MatrixProperty::MatrixProperty(int mode, int reliable) { Register(mode, reliable); }

void MatrixProperty::TransformPoints(const Vector3* in, Vector3* out, int count) const
{
    for (int i = 0; i < count; ++i) mValue.TransformPoint(in[i], out[i]);
}

void MatrixProperty::RotateAngles(const Vector3& angles)
{
    // Each Transform rotation already skips an angle of exactly 0.
    mValue.RotateZ(angles.z);
    // Rotations about different axes do not commute, so changing the Z, Y, X order changes the
    // result.
    mValue.RotateY(angles.y);
    mValue.RotateX(angles.x);
}

int MatrixProperty::Load(Stream* stream)
{
    PropertyValue::Load(stream);
    float m[12];
    // Reading into a local array first leaves the old transform whole when fewer than 48 bytes (12
    // floats of 4) arrive.
    if (LoadFloats(stream, m, 12) != 48) return 0;
    for (int i = 0; i < 12; ++i) mValue.m[i] = m[i];
    return 1;
}

int MatrixProperty::Save(Stream* stream)
{
    PropertyValue::Save(stream);
    return SaveFloats(stream, mValue.m, 12) == 48 ? 1 : 0;
}

int MatrixProperty::NetWrite(uint8_t*) { return 0; }

int MatrixProperty::NetRead(const uint8_t*, int) { return 0; }

int MatrixProperty::FromString(const char*) { return 0; }

void MatrixProperty::ToString(char* buffer, int size)
{
    if (size > 0) buffer[0] = 0;
}

int MatrixProperty::CheckChanged() { return 0; }
