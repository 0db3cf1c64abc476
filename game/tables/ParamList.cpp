/*
 * Keeps an ordered list of key and value texts, filled one by one or from "key=value,key=value"
 * text, and converts values to numbers, angles or vectors when asked. The list owns its pairs on
 * the heap and frees them in Clear, which the destructor and move assignment rely on. The typed
 * getters go through GetString and so share one search.
 */
#include "game/tables/ParamList.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/FatalError.h"
#include "engine/KeyValuePair.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"

namespace {

constexpr float kDegreesToRadians = 0.01745329f;

} // namespace

ParamList::~ParamList() { Clear(); }

ParamList::ParamList(ParamList&& other) noexcept : mPairs(std::move(other.mPairs)) { other.mPairs.clear(); }

ParamList& ParamList::operator=(ParamList&& other) noexcept
{
    if (this != &other) {
        // The old pairs are freed before the pointers are replaced, or they would leak; the self
        // check keeps an object from deleting its own pairs.
        Clear();
        mPairs = std::move(other.mPairs);
        other.mPairs.clear();
    }
    return *this;
}

void ParamList::Add(const char* key, const char* value) { mPairs.push_back(new KeyValuePair(key, value)); }

// Takes over the pair, which must come from `new` because Clear deletes it. Null is ignored.
void ParamList::Add(KeyValuePair* pair)
{
    if (pair)
        mPairs.push_back(pair);
}

void ParamList::Clear()
{
    for (KeyValuePair* pair : mPairs)
        delete pair;
    mPairs.clear();
}

int ParamList::ParseText(const char* text)
{
    if (!text)
        return 1;
    char copy[kMaxParseText + 1];
    StrCopyN(copy, text, sizeof copy);
    // Lowers values as well as keys: "Name=Bob, Speed=5" yields name/bob and speed/5. Blanks
    // before a key are skipped, those before a value are not.
    StrLower(copy);
    // The C library's token scanner, without its hidden state: a key ends at "=", its value at ",".
    char* cursor = copy;
    while (char* key = NextPiece(&cursor, '=')) {
        char* value = NextPiece(&cursor, ',');
        // A key without a value stops the parse with 0, but earlier pairs stay: "a=1,b" keeps a.
        if (!value)
            return 0;
        Add(SkipSpaces(key), value);
    }
    return 1;
}

// The index is not checked; it must be at least 0 and below the number of pairs.
const char* ParamList::KeyAt(int i) const { return mPairs[static_cast<size_t>(i)]->Key(); }

const char* ParamList::ValueAt(int i) const { return mPairs[static_cast<size_t>(i)]->Value(); }

const KeyValuePair* ParamList::Find(const char* key) const
{
    // With duplicate keys the first one added wins.
    for (const KeyValuePair* pair : mPairs)
        if (StrEqualNoCase(pair->Key(), key))
            return pair;
    return nullptr;
}

const char* ParamList::GetString(const char* key, int* found) const
{
    const KeyValuePair* pair = Find(key);
    // Reports the key itself, even with an empty value; GetInt and GetFloat instead report an
    // empty value as not found.
    if (found)
        *found = pair != nullptr;
    return pair ? pair->Value() : "";
}

int ParamList::GetInt(const char* key, int* found) const
{
    const char* value = GetString(key);
    if (found)
        *found = value[0] != '\0';
    // Text that is no number gives 0 although `found` is 1.
    return value[0] ? std::atoi(value) : 0;
}

float ParamList::GetFloat(const char* key, int* found) const
{
    const char* value = GetString(key);
    if (found)
        *found = value[0] != '\0';
    return value[0] ? static_cast<float>(std::atof(value)) : 0.0f;
}

float ParamList::GetAngle(const char* key, int* found) const
{
    // "inf" reads as a number; no count of turns brings it back, and it reads as 0.
    return WrapTwoTurns(GetFloat(key, found) * kDegreesToRadians);
}

Vector3 ParamList::GetVector(const char* key, int* found) const
{
    int present = 0;
    const char* value = GetString(key, &present);
    Vector3 v;
    // All three numbers are needed, separated by blanks. "1 2" has already written x and y when
    // the scan stops, so the vector is reset to avoid a half-read result.
    if (!present || !value[0] || std::sscanf(value, "%f %f %f", &v.x, &v.y, &v.z) != 3) {
        present = 0;
        v = Vector3{};
    }
    if (found)
        *found = present;
    return v;
}

void ParamError(const char* format, ...)
{
    char text[kParamErrorSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passing the finished text through "%s" keeps percent signs in it from being read as formats
    // again.
    FatalErrorf("%s", text);
}
