/*
 * Keeps a pair of owned texts and moves it to and from a stream as two 16-bit lengths followed by
 * the bytes. Set and Read both release the old texts through Free, and a Read that fails leaves
 * neither text behind. NameList::Find searches arrays of such records by their first field.
 */
#include "engine/KeyValuePair.h"

#include "engine/ByteOrder.h"
#include "engine/PtrArray.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"

#include <cstring>

namespace {

// Reads a text of `length` bytes (its terminator included) and terminates it whatever the data.
char* ReadText(Stream* stream, uint16_t length)
{
    // The extra byte holds a terminator of our own, so data lacking one cannot make later string
    // calls run past the end. The caller owns the array and releases it with delete[].
    char* text = new char[static_cast<size_t>(length) + 1];
    if (stream->Read(text, length) != length) {
        delete[] text;
        return nullptr;
    }
    text[length] = '\0';
    return text;
}

}

KeyValuePair::KeyValuePair(const char* key, const char* value) { Set(key, value); }

KeyValuePair::~KeyValuePair() { Free(); }

void KeyValuePair::Free()
{
    delete[] mKey;
    delete[] mValue;
    mKey = nullptr;
    mValue = nullptr;
}

void KeyValuePair::Set(const char* key, const char* value)
{
    // Both copies are made before the old texts are freed, so the arguments may point into this
    // record's own texts.
    char* newKey = StrDuplicate(key);
    char* newValue = StrDuplicate(value);
    Free();
    mKey = newKey;
    mValue = newValue;
}

bool KeyValuePair::Read(Stream* stream)
{
    Free();
    uint8_t header[4];
    if (stream->Read(header, 4) != 4)
        return false;
    uint16_t keyLength = GetU16(header);
    uint16_t valueLength = GetU16(header + 2);
    if (keyLength == 0 || valueLength == 0)
        return false;
    mKey = ReadText(stream, keyLength);
    // The value is read only after the key succeeded, so one test of mValue covers a failure of
    // either, and Free then drops a key already read.
    mValue = mKey ? ReadText(stream, valueLength) : nullptr;
    if (!mValue) {
        Free();
        return false;
    }
    return true;
}

bool KeyValuePair::Write(Stream* stream) const
{
    const char* key = Key();
    const char* value = Value();
    size_t keyLength = std::strlen(key) + 1;
    size_t valueLength = std::strlen(value) + 1;
    // The lengths include the terminator: 65534 characters give 65535, the largest value the
    // header field holds.
    if (keyLength > 0xFFFF || valueLength > 0xFFFF)
        return false;
    uint8_t header[4];
    PutU16(header, static_cast<uint16_t>(keyLength));
    PutU16(header + 2, static_cast<uint16_t>(valueLength));
    return stream->Write(header, 4) == 4 &&
           stream->Write(key, static_cast<uint32_t>(keyLength)) == keyLength &&
           stream->Write(value, static_cast<uint32_t>(valueLength)) == valueLength;
}

void* NameList::Find(const PtrArray& list, const char* name)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        void* element = list.GetAt(i);
        if (!element)
            continue;
        // The element's address is read as the address of its first field, so that field must be a
        // text pointer.
        const char* text = *static_cast<const char* const*>(element);
        if (text && StrEqualNoCase(text, name))
            return element;
    }
    return nullptr;
}
