/*
 * Keeps a text and a shadow copy that CheckChanged compares it with. Streams hold both strings,
 * while the network record carries the text alone. Both forms put a four-byte length, which counts
 * the terminator, before the characters.
 */
#include "objects/StringPairProperty.h"

#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"

namespace {

constexpr int kLengthWord = 4;

int LoadText(Stream* stream, String& text)
{
    uint32_t n = 0;
    if (PropertyValue::LoadWord(stream, n, kLengthWord) != kLengthWord) return 0;
    // A zero length succeeds and leaves the text as it was.
    if (n == 0) return 1;
    char* buffer = new char[n + 1];
    const int got = static_cast<int>(stream->Read(buffer, n));
    // Ends the string even if the stored bytes carry no terminator.
    buffer[n] = 0;
    if (got != static_cast<int>(n)) {
        delete[] buffer;
        return 0;
    }
    text.Adopt(buffer);
    return 1;
}

int SaveText(Stream* stream, const String& text)
{
    // "abc" is stored with length 4 and an empty text with length 1, so a zero is never written.
    const int n = text.Length() + 1;
    PropertyValue::SaveWord(stream, static_cast<uint32_t>(n), kLengthWord);
    return stream->Write(text.Text(), static_cast<uint32_t>(n)) == static_cast<uint32_t>(n) ? 1 : 0;
}

}  // namespace

StringPairProperty::StringPairProperty(int mode, int reliable) { Register(mode, reliable); }

void StringPairProperty::Set(const char* text)
{
    if (mOwner) SetChanged();
    mText.Assign(text ? text : "");
}

int StringPairProperty::Load(Stream* stream)
{
    if (!LoadText(stream, mText)) return 0;
    return LoadText(stream, mShadow);
}

int StringPairProperty::Save(Stream* stream)
{
    SaveText(stream, mText);
    return SaveText(stream, mShadow);
}

int StringPairProperty::NetSize() const
{
    // Must agree with what NetWrite returns: "abc" takes the header plus 8 bytes.
    return kPropertyRecordHeaderSize + kLengthWord + mText.Length() + 1;
}

int StringPairProperty::NetWrite(uint8_t* buffer)
{
    const int header = PropertyValue::NetWrite(buffer);
    const int n = mText.Length() + 1;
    PutU32(buffer + header, static_cast<uint32_t>(n));
    std::memcpy(buffer + header + kLengthWord, mText.Text(), static_cast<size_t>(n));
    return n + header + kLengthWord;
}

int StringPairProperty::NetRead(const uint8_t* data, int length)
{
    if (length < kLengthWord) return 0;
    const uint32_t n = GetU32(data);
    if (n == 0) return kLengthWord;
    // A length beyond the data uses up all that is left and keeps the old text.
    if (n > static_cast<uint32_t>(length - kLengthWord)) return length;
    const int used = kLengthWord + static_cast<int>(n);
    // Assign reads up to a zero byte, so a text without one at its end is skipped.
    if (data[used - 1] != 0) return used;
    mText.Assign(reinterpret_cast<const char*>(data + kLengthWord));
    return used;
}

int StringPairProperty::FromString(const char* text)
{
    if (mOwner) SetChanged();
    mText.Assign(text ? text : "");
    return 1;
}

void StringPairProperty::ToString(char* buffer, int size)
{
    StrCopyN(buffer, mText.Text(), size);
}

int StringPairProperty::CheckChanged()
{
    if (GetMode() == kPropertyMode_Local) return 0;
    // A change of letter case alone does not count.
    if (mText.EqualsNoCase(mShadow.Text())) return 0;
    mShadow = mText;
    return 1;
}
