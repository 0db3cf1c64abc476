/*
 * Gives an entity member the feel of a plain number while its stores also notify the owner. A read
 * is a direct return of the value; a store first calls SetChanged when mOwner is set, then writes.
 * Around that, each class overrides the PropertyValue interface for streams, network records, text
 * and change checks. The classes share no state and differ in value width, type id and record
 * size; the float one adds a tolerance comparison.
 */
#pragma once

#include "objects/PropertyValue.h"

// The integer and float members. Each keeps its value and a shadow: the last value that
// CheckChanged reported, or the last one read from the wire. Stores go through Set (or
// assignment), which queues an owned member as changed.

class ByteProperty : public PropertyValue {
public:
    explicit ByteProperty(int mode = 0, int reliable = 0);

    uint8_t Get() const { return mValue; }
    operator uint8_t() const { return mValue; }
    // An int argument is narrowed to 8 bits on the way in, so Set(300) stores 44 (300 - 256).
    void Set(uint8_t value)
    {
        // The old value is not compared, so storing the same number again still calls SetChanged.
        // Without an owner the store is silent.
        if (mOwner) SetChanged();
        mValue = value;
    }
    ByteProperty& operator=(uint8_t value) { Set(value); return *this; }

    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_Byte; }
    // "%d"; the low 8 bits are stored.
    int FromString(const char* text) override;
    // "%u".
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    int NetSize() const override { return kPropertyRecordHeaderSize + 1; }

protected:
    uint8_t mValue = 0;
    // Set leaves the shadow alone, so the difference from mValue lasts until a change check or a
    // network read brings the two together.
    uint8_t mShadow = 0;
};

class ShortProperty : public PropertyValue {
public:
    explicit ShortProperty(int mode = 0, int reliable = 0);

    int16_t Get() const { return mValue; }
    operator int16_t() const { return mValue; }
    // Larger ints wrap here too: 40000 arrives as -25536 (40000 - 65536).
    void Set(int16_t value)
    {
        if (mOwner) SetChanged();
        mValue = value;
    }
    ShortProperty& operator=(int16_t value) { Set(value); return *this; }

    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_Short; }
    // "%d"; the low 16 bits are stored.
    int FromString(const char* text) override;
    // "%d" of the signed value.
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    int NetSize() const override { return kPropertyRecordHeaderSize + 2; }

protected:
    int16_t mValue = 0;
    int16_t mShadow = 0;
};

class IntProperty : public PropertyValue {
public:
    explicit IntProperty(int mode = 0, int reliable = 0);

    int32_t Get() const { return mValue; }
    operator int32_t() const { return mValue; }
    void Set(int32_t value)
    {
        if (mOwner) SetChanged();
        mValue = value;
    }
    IntProperty& operator=(int32_t value) { Set(value); return *this; }

    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_Int; }
    int FromString(const char* text) override;
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    // The 4 bytes are the value's own width, added to the header that every record carries.
    int NetSize() const override { return kPropertyRecordHeaderSize + 4; }

protected:
    int32_t mValue = 0;
    int32_t mShadow = 0;
};

class FloatProperty : public PropertyValue {
public:
    explicit FloatProperty(int mode = 0, int reliable = 0);

    float Get() const { return mValue; }
    operator float() const { return mValue; }
    void Set(float value)
    {
        // Stricter than the change check: storing 1.0001 over 1.0 calls SetChanged, although the
        // step is below 0.001.
        if (mOwner) SetChanged();
        mValue = value;
    }
    FloatProperty& operator=(float value) { Set(value); return *this; }

    // 1 when |value - x| < epsilon.
    int NearlyEqual(float x, float epsilon) const;

    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_Float; }
    int FromString(const char* text) override;
    void ToString(char* buffer, int size) override;
    // A change of at least 0.001 from the shadow.
    int CheckChanged() override;
    int NetSize() const override { return kPropertyRecordHeaderSize + 4; }

protected:
    float mValue = 0.0f;
    float mShadow = 0.0f;
};
