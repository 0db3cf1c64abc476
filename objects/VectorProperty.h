#pragma once

#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

// The three-float vector member and the six-float box member. A component change below 0.001
// from the shadow (the last reported value) is not a change, so slow drift is never sent.

class VectorProperty : public PropertyValue {
public:
    explicit VectorProperty(int mode = 0, int reliable = 0);

    const Vector3& Get() const { return mValue; }
    operator const Vector3&() const { return mValue; }
    void Set(const Vector3& value)
    {
        if (mOwner) SetChanged();
        mValue = value;
    }
    void Set(float x, float y, float z)
    {
        if (mOwner) SetChanged();
        mValue.Set(x, y, z);
    }
    VectorProperty& operator=(const Vector3& value) { Set(value); return *this; }

    // Moves each axis by step toward target without passing it (a step of 0 keeps the axis),
    // then queues the member once.
    void AddToward(const Vector3& step, const Vector3& target);

    // The saved form is the value only; answers the bytes transferred (12 on success).
    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_Vector; }
    // "%f %f %f" straight into the value, queued first: components read before a failure stay.
    int FromString(const char* text) override;
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    int NetSize() const override { return kPropertyRecordHeaderSize + 12; }

    // 1 when every component of a and b differs by less than epsilon.
    static int NearlyEqual(const Vector3& a, const Vector3& b, float epsilon);

protected:
    Vector3 mValue;
    Vector3 mShadow;
};

// The actors' position: a vector member that counts every store (Set, AddToward, Load, NetRead,
// FromString) and keeps, for the last kStoreRing stores, whose position it was, so that a cache of
// what was derived from positions finds, without reading the actors, the ones stored since.
class PositionProperty : public VectorProperty {
public:
    static constexpr uint32_t kStoreRing = 4096;

    using VectorProperty::VectorProperty;

    void Set(const Vector3& value)
    {
        VectorProperty::Set(value);
        NoteStore();
    }
    void Set(float x, float y, float z)
    {
        VectorProperty::Set(x, y, z);
        NoteStore();
    }
    PositionProperty& operator=(const Vector3& value) { Set(value); return *this; }
    void AddToward(const Vector3& step, const Vector3& target);

    int Load(Stream* stream) override;
    int NetRead(const uint8_t* data, int length) override;
    int FromString(const char* text) override;

    // Where a store is told apart: the owner's side (1 server, 0 client) and its slot in the
    // all-entities list; false for a position of no record or of a record not placed yet.
    bool GetPlace(int* side, int* index) const;
    // Stores so far (wrapping).
    static uint32_t GetStoreCount();
    // The place of store number n, for n within kStoreRing below GetStoreCount(); false for a
    // store to an unplaced position.
    static bool GetStorePlace(uint32_t n, int* side, int* index);

private:
    void NoteStore();
};

// An axis-aligned box; starts as the empty box (minimum 1e8, maximum -1e8).
class BBoxProperty : public PropertyValue {
public:
    explicit BBoxProperty(int mode = 0, int reliable = 0);

    const BBox& Get() const { return mValue; }
    void Set(const BBox& value)
    {
        if (mOwner) SetChanged();
        mValue = value;
    }
    BBoxProperty& operator=(const BBox& value) { Set(value); return *this; }

    // The segment against the value box (SegmentBoxHit); hit may be null.
    bool IntersectSegment(const Vector3& start, const Vector3& end, Vector3* hit) const;

    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_BBox; }
    // Six numbers or nothing is stored.
    int FromString(const char* text) override;
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    int NetSize() const override { return kPropertyRecordHeaderSize + 24; }

protected:
    BBox mValue;
    BBox mShadow;
};
