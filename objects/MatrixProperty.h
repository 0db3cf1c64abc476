#pragma once

#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

// A transform held by an entity: never on the wire, no text form, never a change. Its
// operations go straight to the transform and queue nothing.
class MatrixProperty : public PropertyValue {
public:
    explicit MatrixProperty(int mode = 0, int reliable = 0);

    const Transform& Get() const { return mValue; }
    Transform& GetMutable() { return mValue; }

    void SetIdentity() { mValue.SetIdentity(); }
    // Each 12-byte point of in transformed on its own into out.
    void TransformPoints(const Vector3* in, Vector3* out, int count) const;
    void Scale(float x, float y, float z) { mValue.Scale(x, y, z); }
    void RotateAxis(const Vector3& axis, float angle) { mValue.RotateAxis(axis, angle); }
    void RotateX(float angle) { mValue.RotateX(angle); }
    void RotateY(float angle) { mValue.RotateY(angle); }
    void Translate(float x, float y, float z) { mValue.Translate(x, y, z); }
    // About Z by angles.z, then Y by angles.y, then X by angles.x; an angle of exactly 0 is skipped.
    void RotateAngles(const Vector3& angles);

    // The 48 bytes of the transform.
    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_Matrix; }
    int FromString(const char* text) override;
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    int NetSize() const override { return 0; }

protected:
    Transform mValue;
};
