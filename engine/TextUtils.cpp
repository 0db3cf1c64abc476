/*
 * Provides the text primitives that the data loaders build on: comparing, bounded copying,
 * trimming and splitting. Copies into caller buffers go through StrCopyN, which keeps them
 * terminated, except in FormatOne, which does its own bounds check. ReadDataLine joins these
 * helpers to a stream, and the splitters NextCsvField and NextPiece then cut a line apart by
 * writing terminators into it, so they need writable text.
 */
#include "engine/TextUtils.h"

#include "engine/Stream.h"

#include <cctype>
#include <cstring>

// The cast matters because isspace is defined only for unsigned char values and EOF; a byte above
// 127 could otherwise arrive negative.
bool IsSpaceChar(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int StrCompareNoCase(const char* a, const char* b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    // ASCII folding as the C locale does it, without a library call per character.
    auto fold = [](unsigned char c) { return static_cast<unsigned>(c - 'A') < 26u ? c + 32 : static_cast<int>(c); };
    for (;; ++p, ++q) {
        // Folding is needed only where the bytes differ. Since letters fold to lower case, '_'
        // (95) sorts before 'A' (folded to 97).
        if (*p != *q) {
            int x = fold(*p);
            int y = fold(*q);
            if (x != y)
                return x - y;
        } else if (*p == 0) {
            return 0;
        }
    }
}

int StrEqualNoCase(const char* a, const char* b) { return StrCompareNoCase(a, b) == 0; }

int StrEqualNoCaseN(const char* a, const char* b, int n)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (int i = 0; n < 0 || i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return 0;
        // Both texts end here, so stopping also keeps a large or negative n from reading past the
        // terminators.
        if (ca == 0)
            return 1;
    }
    return 1;
}

void StrCopyN(char* destination, const char* source, int n)
{
    if (!destination || n <= 0)
        return;
    if (!source)
        source = "";
    size_t length = std::strlen(source);
    size_t limit = static_cast<size_t>(n - 1);
    if (length > limit)
        length = limit;
    // memmove allows the source to overlap the destination.
    std::memmove(destination, source, length);
    destination[length] = '\0';
}

void TrimTrailingSpaces(char* text)
{
    size_t length = std::strlen(text);
    while (length > 0 && IsSpaceChar(text[length - 1]))
        text[--length] = '\0';
}

void StrCopyTrim(char* destination, const char* source, int n)
{
    StrCopyN(destination, source, n);
    if (destination && n > 0)
        TrimTrailingSpaces(destination);
}

char* StrDuplicate(const char* text)
{
    if (!text)
        text = "";
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

void StrLower(char* text)
{
    for (; text && *text; ++text) {
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<char>(*text + 32);
    }
}

const char* SkipSpaces(const char* text)
{
    while (*text && IsSpaceChar(*text))
        ++text;
    return text;
}

char* SkipSpaces(char* text) { return const_cast<char*>(SkipSpaces(static_cast<const char*>(text))); }

// An empty field still returns a non-null rest, so callers must test the result and not the
// destination: "a,,b" gives "a", "" and "b". After the last field the rest points at the
// terminator, and the next call returns null; the end of "a," therefore yields no extra empty
// field.
char* NextCsvField(char* destination, int n, char* text)
{
    StrCopyN(destination, "", n);
    if (!text)
        return nullptr;
    char* field = SkipSpaces(text);
    if (!*field)
        return nullptr;
    char* rest;
    if (char* comma = std::strchr(field, ',')) {
        *comma = '\0';
        rest = comma + 1;
    } else {
        rest = field + std::strlen(field);
    }
    StrCopyN(destination, field, n);
    return rest;
}

namespace {

// Trims the line in place and cuts its "//" comment. Returns the trimmed start.
char* CleanDataLine(char* line)
{
    char* start = SkipSpaces(line);
    // The comment is cut before the trim, so the blanks in front of "//" go as well.
    if (char* comment = std::strstr(start, "//"))
        *comment = '\0';
    TrimTrailingSpaces(start);
    return start;
}

}

int ReadDataLine(Stream* stream, char* destination, int n, int* lineCounter)
{
    StrCopyN(destination, "", n);
    if (!stream)
        return 0;
    char line[kDataLineBufferSize];
    while (stream->ReadTextLine(line, kDataLineMaxChars)) {
        // Counted before the line is judged, so blank and comment lines keep the counter in step
        // with the file.
        if (lineCounter)
            ++*lineCounter;
        char* text = CleanDataLine(line);
        if (*text) {
            StrCopyN(destination, text, n);
            return 1;
        }
    }
    return 0;
}

char* NextPiece(char** cursor, char separator)
{
    char* p = *cursor;
    if (!p)
        return nullptr;
    // Runs of separators collapse, so "a,,b" gives "a" and "b" with no empty piece, unlike
    // NextCsvField.
    while (*p == separator)
        ++p;
    if (!*p) {
        *cursor = p;
        return nullptr;
    }
    char* piece = p;
    while (*p && *p != separator)
        ++p;
    // Steps over a separator only; at the terminator the cursor stays put, and the next call
    // returns null.
    if (*p)
        *p++ = '\0';
    *cursor = p;
    return piece;
}

void FormatOne(char* out, size_t size, const char* format, const char* argument)
{
    if (size == 0)
        return;
    size_t at = 0;
    bool used = false;
    auto put = [&](char c) {
        // One place stays reserved for the terminator: with size 4, "%d hp" and "12" give "12 ".
        // Further characters are dropped.
        if (at + 1 < size)
            out[at++] = c;
    };
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (p[0] == '%' && !used && (p[1] == 's' || p[1] == 'd')) {
            // The argument is copied as plain text for "%d" too, and a '%' inside it is not
            // interpreted. A second "%s" or "%d" is written out literally.
            for (const char* a = argument ? argument : ""; *a; ++a)
                put(*a);
            used = true;
            ++p;
        } else {
            put(*p);
        }
    }
    out[at] = '\0';
}
