/*
 * Stores, sends and compares an entity handle as a property. Saving and writing put the base
 * class's part first, then index and magic; change detection compares the value with a shadow
 * copy.
 */
#include "objects/EntityHandleProperty.h"

#include <cstdio>

#include "engine/ByteOrder.h"

EntityHandleProperty::EntityHandleProperty(int mode, int reliable) { Register(mode, reliable); }

int EntityHandleProperty::Load(Stream* stream)
{
    PropertyValue::Load(stream);
    return mValue.Load(stream);
}

int EntityHandleProperty::Save(Stream* stream)
{
    PropertyValue::Save(stream);
    return mValue.Save(stream);
}

int EntityHandleProperty::NetWrite(uint8_t* buffer)
{
    const int n = PropertyValue::NetWrite(buffer);
    PutU32(buffer + n, mValue.mIndex);
    PutU32(buffer + n + 4, mValue.mMagic);
    return n + 8;
}

int EntityHandleProperty::NetRead(const uint8_t* data, int length)
{
    // A short buffer consumes nothing and leaves the value untouched. The data must begin at the
    // index, past the header that NetWrite puts first.
    if (length < 8) return 0;
    mValue.Set(GetU32(data), GetU32(data + 4));
    return 8;
}

int EntityHandleProperty::FromString(const char*) { return 0; }

void EntityHandleProperty::ToString(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "index=%u, magic=%u", unsigned(mValue.mIndex),
                  unsigned(mValue.mMagic));
}

int EntityHandleProperty::CheckChanged()
{
    // A reused slot counts as a change: {5, 12} to {5, 13} returns 1, and the next call returns 0.
    if (mValue.mIndex == mShadow.mIndex && mValue.mMagic == mShadow.mMagic) return 0;
    mShadow = mValue;
    return 1;
}
