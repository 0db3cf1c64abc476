/*
 * Manages one owned character array whose pointer is the only state, so lengths are found by
 * scanning for the terminator. Copy and text assignment meet in Assign, while moves hand the array
 * over and null the source so that it is freed once.
 */
#include "engine/String.h"

#include <cstring>

#include "engine/TextUtils.h"

namespace {

char* CopyText(const char* text, size_t length)
{
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

} // namespace

String::String(const char* text)
{
    Assign(text);
}

String::String(const String& other)
{
    if (other.mText) {
        mText = CopyText(other.mText, std::strlen(other.mText));
    }
}

String::String(String&& other) noexcept : mText(other.mText)
{
    other.mText = nullptr;
}

String::~String()
{
    DestroyString();
}

String& String::operator=(const String& other)
{
    Assign(other.mText);
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other) {
        Adopt(other.mText);
        other.mText = nullptr;
    }
    return *this;
}

String& String::operator=(const char* text)
{
    Assign(text);
    return *this;
}

String String::FromText(const char* text)
{
    return String(text);
}

String String::Concat(const String& a, const char* b)
{
    String result(a);
    result.Append(b);
    return result;
}

void String::DestroyString()
{
    delete[] mText;
    mText = nullptr;
}

void String::Assign(const char* text)
{
    // Covers self-assignment, and also null given to a String that has no array.
    if (text == mText) {
        return;
    }
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0) {
        DestroyString();
        return;
    }
    // Texts that change every few frames (a patrol target) need no new array each time. The text
    // may lie inside the array held, hence the move.
    if (mText && length <= std::strlen(mText)) {
        // The array is at least as long as its present text, so length + 1 bytes fit, terminator
        // included. Capacity is not stored: after "abcdef" shrinks to "cd", assigning "abc"
        // allocates again.
        std::memmove(mText, text, length + 1);
        return;
    }
    char* copy = CopyText(text, length);
    delete[] mText;
    mText = copy;
}

void String::Append(const char* text)
{
    if (!text) {
        return;
    }
    const size_t oldLength = mText ? std::strlen(mText) : 0;
    const size_t addLength = std::strlen(text);
    // The old array lives until both parts are copied, so text may point into it: "ab" appended to
    // itself gives "abab".
    char* joined = new char[oldLength + addLength + 1];
    if (mText) {
        std::memcpy(joined, mText, oldLength);
    }
    std::memcpy(joined + oldLength, text, addLength);
    joined[oldLength + addLength] = '\0';
    delete[] mText;
    mText = joined;
}

void String::Adopt(char* buffer)
{
    // Freeing first would leave mText dangling when buffer is the array already held.
    if (buffer != mText) {
        delete[] mText;
        mText = buffer;
    }
}

int String::Length() const
{
    return mText ? int(std::strlen(mText)) : 0;
}

bool String::Equals(const char* text) const
{
    return std::strcmp(Text(), text ? text : "") == 0;
}

bool String::EqualsNoCase(const char* text) const
{
    return StrEqualNoCase(Text(), text) != 0;
}
