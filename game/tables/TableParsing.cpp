/*
 * Cuts raw data text into words, tokens, numbers and names for the table loaders. The gun and
 * ammunition loaders split a line with SplitWords, then walk its bracketed words with a
 * TokenWalker. Only the walker keeps state between calls; the other helpers work on their
 * arguments alone.
 */
#include "game/tables/TableParsing.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/TextUtils.h"

int SplitWords(const char* line, WordBuffer* words, int maxWords)
{
    int count = 0;
    const char* at = line;
    while (count < maxWords) {
        at = SkipSpaces(at);
        if (!*at)
            break;
        int length = 0;
        while (at[length] && !IsSpaceChar(at[length]))
            ++length;
        // An overlong word keeps its first kDataLineSize - 1 characters, and the last loop skips
        // its tail so that it does not come back as a separate word.
        if (length >= kDataLineSize)
            length = kDataLineSize - 1;
        std::memcpy(words[count], at, static_cast<size_t>(length));
        words[count][length] = '\0';
        ++count;
        at += length;
        while (*at && !IsSpaceChar(*at))
            ++at;
    }
    return count;
}

bool ReadWholeNumber(const char* word, int32_t& value)
{
    int32_t read = 0;
    int used = 0;
    // The %n field stores how many characters were read and is not counted in the result: "12x"
    // reads one number with used at 2, and the x left there refuses the word. The caller's value
    // changes only on success.
    if (std::sscanf(word, "%d%n", &read, &used) != 1 || word[used])
        return false;
    value = read;
    return true;
}

bool ReadWholeNumber(const char* word, float& value)
{
    float read = 0.0f;
    int used = 0;
    if (std::sscanf(word, "%f%n", &read, &used) != 1 || word[used])
        return false;
    value = read;
    return true;
}

TokenWalker::TokenWalker(const char* text)
{
    mCopy.Append(text);
    mAt = const_cast<char*>(mCopy.Data());
}

const char* TokenWalker::Next(const char* delimiters)
{
    if (!mAt)
        return nullptr;
    mAt += std::strspn(mAt, delimiters);
    if (!*mAt) {
        mAt = nullptr;
        return nullptr;
    }
    char* token = mAt;
    mAt += std::strcspn(mAt, delimiters);
    // Stepping past the delimiter lets the next call use another delimiter set. A token that ends
    // the text leaves mAt null, so later calls answer null.
    if (*mAt)
        *mAt++ = '\0';
    else
        mAt = nullptr;
    return token;
}

int FindNameNoCase(const char* const* names, int count, const char* name)
{
    for (int i = 0; i < count; ++i)
        if (StrEqualNoCase(names[i], name))
            return i;
    return -1;
}

bool BracketContents(const char* field, String& contents)
{
    if (field[0] != '(')
        return false;
    const char* end = std::strchr(field + 1, ')');
    size_t length = end ? static_cast<size_t>(end - (field + 1)) : std::strlen(field + 1);
    char* buffer = new char[length + 1];
    std::memcpy(buffer, field + 1, length);
    buffer[length] = '\0';
    contents.Adopt(buffer);
    return true;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // A text shorter than the prefix fails at its terminator, so nothing behind it is read.
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

bool IsNoneWord(const char* word) { return word[0] == '0' && word[1] == '\0'; }

void AssignUnlessNone(String& text, const char* word) { text = IsNoneWord(word) ? "" : word; }

void AssignCut(String& text, const char* word, int maxChars)
{
    size_t length = std::strlen(word);
    if (length > static_cast<size_t>(maxChars))
        length = static_cast<size_t>(maxChars);
    char* buffer = new char[length + 1];
    std::memcpy(buffer, word, length);
    buffer[length] = '\0';
    text.Adopt(buffer);
}
