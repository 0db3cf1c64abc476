#pragma once

#include <cstdint>

class PtrArray;
class Stream;

// A record of two owned texts, key then value. On disk: u16 key length K and u16 value length V
// (each counting a terminating zero byte), then K bytes of key and V bytes of value.
class KeyValuePair {
public:
    KeyValuePair() = default;
    KeyValuePair(const char* key, const char* value);
    ~KeyValuePair();
    KeyValuePair(const KeyValuePair&) = delete;
    KeyValuePair& operator=(const KeyValuePair&) = delete;

    // Reads one record, replacing both texts. Each length must be at least 1 and exactly that
    // many bytes must be there; the texts are always terminated. Returns false on failure (the
    // texts are then empty).
    bool Read(Stream* stream);

    // Writes the record in the format above. Returns false when the stream took less than all
    // of it or a text is longer than 65534 characters.
    bool Write(Stream* stream) const;

    // Replaces both texts by copies of the arguments (null reads as the empty text).
    void Set(const char* key, const char* value);

    // Never null; the empty text when unset.
    const char* Key() const { return mKey ? mKey : ""; }
    const char* Value() const { return mValue ? mValue : ""; }

    // First field: NameList::Find reads it.
    char* mKey = nullptr;
    char* mValue = nullptr;

private:
    void Free();
};

namespace NameList {
// Scans a pointer array of records whose first field is a text pointer (standard-layout records
// such as KeyValuePair) in index order. Returns the first element whose text equals `name`
// without regard to case, or null. Null elements and null texts are skipped.
void* Find(const PtrArray& list, const char* name);
}
