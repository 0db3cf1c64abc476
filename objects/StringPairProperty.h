#pragma once

#include <utility>

#include "engine/String.h"
#include "objects/PropertyValue.h"

// A replicated text with its last reported copy (the shadow). A change of letter case only is not
// a change.
class StringPairProperty : public PropertyValue {
public:
    explicit StringPairProperty(int mode = 0, int reliable = 0);

    const char* Get() const { return mText.Text(); }
    // Stores a copy of the text (null is empty) and queues an owned member as changed.
    void Set(const char* text);
    const String& GetShadow() const { return mShadow; }
    // Exchanges the texts (not the shadows) without copying them; marks neither changed.
    void SwapText(StringPairProperty& other) { std::swap(mText, other.mText); }

    // Text, then shadow: each a u32 length with its terminator and the bytes.
    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    // Header, u32 n (length plus terminator), then the n bytes; answers n + 7.
    int NetWrite(uint8_t* buffer) override;
    // Takes the text only when the record fits the data and ends in a zero byte. n = 0 keeps the
    // text (4 bytes); a record that ends in another byte is skipped; one past the data ends the
    // list (all of length is used).
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_StringPair; }
    int FromString(const char* text) override;
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    int NetSize() const override;

protected:
    String mText;
    String mShadow;
};
