/*
 * Gives byte, short, int and float members their saved, wire and text forms. Each holds a value
 * and a shadow, the value last reported; CheckChanged compares the two and moves the shadow on.
 * Text input goes through Set, while Load and NetRead write both fields directly. The word helpers
 * carry all four types through the same 32-bit save routines.
 */
#include "objects/ScalarProperty.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "engine/ByteOrder.h"
#include "engine/Stream.h"

namespace {

// Copies a float's bits unchanged, so 1.0f becomes 0x3F800000. Integers pass through the unsigned
// type of their own width, which keeps the upper bits 0: the short -2 becomes 0x0000FFFE.
template <class T>
uint32_t ToWord(T v)
{
    if constexpr (std::is_same_v<T, float>) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    } else {
        return static_cast<uint32_t>(static_cast<std::make_unsigned_t<T>>(v));
    }
}

template <class T>
T FromWord(uint32_t w)
{
    if constexpr (std::is_same_v<T, float>) {
        float v;
        std::memcpy(&v, &w, 4);
        return v;
    } else {
        // Narrowing to the type's own width first brings the sign back: 0xFFFE as a short is -2
        // again.
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(w));
    }
}

// The saved form of the scalar types: value, then shadow; 1 when the last transfer was whole.
template <class T>
int LoadPair(Stream* stream, T& value, T& shadow)
{
    constexpr int kSize = sizeof(T);
    uint32_t w = 0;
    if (PropertyValue::LoadWord(stream, w, kSize) == kSize) value = FromWord<T>(w);
    if (PropertyValue::LoadWord(stream, w, kSize) != kSize) return 0;
    shadow = FromWord<T>(w);
    return 1;
}

// Saving the shadow too means that a change not yet reported at save time is still found by
// CheckChanged after loading.
template <class T>
int SavePair(Stream* stream, T value, T shadow)
{
    constexpr int kSize = sizeof(T);
    PropertyValue::SaveWord(stream, ToWord(value), kSize);
    return PropertyValue::SaveWord(stream, ToWord(shadow), kSize) == kSize ? 1 : 0;
}

// "%d" from the text; false unless one number was read.
bool ParseInt(const char* text, int32_t& out)
{
    int v = 0;
    // Reading stops behind the number, so "12abc" gives 12; "abc" and empty text are refused and
    // leave out untouched.
    if (!text || std::sscanf(text, "%d", &v) != 1) return false;
    out = v;
    return true;
}

}  // namespace

// Registering in the constructor gives an entity's members their indexes in the order they are
// constructed, which is their declaration order within a class.
ByteProperty::ByteProperty(int mode, int reliable) { Register(mode, reliable); }

int ByteProperty::Load(Stream* stream)
{
    PropertyValue::Load(stream);
    return LoadPair(stream, mValue, mShadow);
}

int ByteProperty::Save(Stream* stream)
{
    PropertyValue::Save(stream);
    return SavePair(stream, mValue, mShadow);
}

int ByteProperty::NetWrite(uint8_t* buffer)
{
    const int n = PropertyValue::NetWrite(buffer);
    PutU8(buffer + n, mValue);
    return n + 1;
}

int ByteProperty::NetRead(const uint8_t* data, int length)
{
    if (length < 1) return 0;
    // Setting both fields keeps CheckChanged from reporting a received value as a local change.
    mValue = mShadow = GetU8(data);
    return 1;
}

int ByteProperty::FromString(const char* text)
{
    int32_t v;
    if (!ParseInt(text, v)) return 0;
    // Only the low eight bits are kept: "300" stores 44 and "-1" stores 255.
    Set(static_cast<uint8_t>(v));
    return 1;
}

void ByteProperty::ToString(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%u", unsigned(mValue));
}

int ByteProperty::CheckChanged()
{
    // Only the state at the time of the call counts: a value that went from 5 to 7 and back to 5
    // since the last call is no change.
    if (mValue == mShadow) return 0;
    mShadow = mValue;
    return 1;
}

ShortProperty::ShortProperty(int mode, int reliable) { Register(mode, reliable); }

int ShortProperty::Load(Stream* stream)
{
    PropertyValue::Load(stream);
    return LoadPair(stream, mValue, mShadow);
}

int ShortProperty::Save(Stream* stream)
{
    PropertyValue::Save(stream);
    return SavePair(stream, mValue, mShadow);
}

int ShortProperty::NetWrite(uint8_t* buffer)
{
    const int n = PropertyValue::NetWrite(buffer);
    // A negative value travels as its 16-bit pattern, -2 as 0xFFFE, and NetRead's cast restores
    // the sign.
    PutU16(buffer + n, static_cast<uint16_t>(mValue));
    return n + 2;
}

int ShortProperty::NetRead(const uint8_t* data, int length)
{
    if (length < 2) return 0;
    mValue = mShadow = static_cast<int16_t>(GetU16(data));
    return 2;
}

int ShortProperty::FromString(const char* text)
{
    int32_t v;
    if (!ParseInt(text, v)) return 0;
    // Keeps the low sixteen bits, so "40000" stores -25536.
    Set(static_cast<int16_t>(static_cast<uint16_t>(v)));
    return 1;
}

void ShortProperty::ToString(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%d", int(mValue));
}

int ShortProperty::CheckChanged()
{
    if (mValue == mShadow) return 0;
    mShadow = mValue;
    return 1;
}

IntProperty::IntProperty(int mode, int reliable) { Register(mode, reliable); }

int IntProperty::Load(Stream* stream)
{
    PropertyValue::Load(stream);
    return LoadPair(stream, mValue, mShadow);
}

int IntProperty::Save(Stream* stream)
{
    PropertyValue::Save(stream);
    return SavePair(stream, mValue, mShadow);
}

int IntProperty::NetWrite(uint8_t* buffer)
{
    const int n = PropertyValue::NetWrite(buffer);
    PutI32(buffer + n, mValue);
    // The whole record is 7 bytes: 3 of header and 4 of value.
    return n + 4;
}

int IntProperty::NetRead(const uint8_t* data, int length)
{
    if (length < 4) return 0;
    mValue = mShadow = GetI32(data);
    return 4;
}

int IntProperty::FromString(const char* text)
{
    int32_t v;
    if (!ParseInt(text, v)) return 0;
    Set(v);
    return 1;
}

void IntProperty::ToString(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%d", int(mValue));
}

int IntProperty::CheckChanged()
{
    if (mValue == mShadow) return 0;
    mShadow = mValue;
    return 1;
}

FloatProperty::FloatProperty(int mode, int reliable) { Register(mode, reliable); }

int FloatProperty::NearlyEqual(float x, float epsilon) const
{
    // The bound itself is outside, so an epsilon of 0 answers 0 even for equal values. NaN is near
    // nothing.
    return std::fabs(mValue - x) < epsilon ? 1 : 0;
}

int FloatProperty::Load(Stream* stream)
{
    PropertyValue::Load(stream);
    return LoadPair(stream, mValue, mShadow);
}

int FloatProperty::Save(Stream* stream)
{
    PropertyValue::Save(stream);
    return SavePair(stream, mValue, mShadow);
}

int FloatProperty::NetWrite(uint8_t* buffer)
{
    const int n = PropertyValue::NetWrite(buffer);
    PutF32(buffer + n, mValue);
    return n + 4;
}

int FloatProperty::NetRead(const uint8_t* data, int length)
{
    if (length < 4) return 0;
    mValue = mShadow = GetF32(data);
    return 4;
}

int FloatProperty::FromString(const char* text)
{
    float v = 0.0f;
    // Exponents are accepted, so "1e3" gives 1000.
    if (!text || std::sscanf(text, "%f", &v) != 1) return 0;
    Set(v);
    return 1;
}

void FloatProperty::ToString(char* buffer, int size)
{
    // Six decimals are written, so the text can lose precision: 0.0000001 comes out as 0.000000.
    std::snprintf(buffer, static_cast<size_t>(size), "%f", double(mValue));
}

int FloatProperty::CheckChanged()
{
    // The shadow stays put below the threshold, so slow drift adds up: in steps of 0.0004 the
    // third one, at 0.0012, is reported. The negated test makes a NaN difference count as no
    // change.
    if (!(std::fabs(mValue - mShadow) >= kPropertyChangeThreshold)) return 0;
    mShadow = mValue;
    return 1;
}
