#pragma once

#include <cstddef>
#include <cstdint>

// Small text helpers shared by the command line, the console and every data-table loader.
// White space is the C library's class: blank, tab, line feed, vertical tab, form feed, return.

class Stream;

// The line buffer of ReadDataLine; a delivered line holds at most kDataLineMaxChars characters.
constexpr int kDataLineBufferSize = 6000;
constexpr int kDataLineMaxChars = kDataLineBufferSize - 1;

// True for the C library's white-space characters.
bool IsSpaceChar(char c);

// Non-zero when the texts are equal without regard to case. Null reads as the empty text.
int StrEqualNoCase(const char* a, const char* b);

// Non-zero when the first n characters of the texts are equal without regard to case (texts
// that end together before n count as equal); n below 0 compares the whole texts.
int StrEqualNoCaseN(const char* a, const char* b, int n);

// Case-insensitive order of the C library's stricmp (both texts lower-cased byte by byte):
// negative, 0 or positive. Null reads as the empty text.
int StrCompareNoCase(const char* a, const char* b);

// Copies at most n - 1 characters and always terminates the destination, which holds n
// characters. n of 0 or less writes nothing. A null source gives the empty text.
void StrCopyN(char* destination, const char* source, int n);

// StrCopyN, then removes white space at the end of the destination.
void StrCopyTrim(char* destination, const char* source, int n);

// A heap copy of the text (new[], the caller deletes it with delete[]). Null reads as the empty text.
char* StrDuplicate(const char* text);

// Lower-cases the text in place (ASCII).
void StrLower(char* text);

// The first character of the text that is not white space (the terminator when there is none).
const char* SkipSpaces(const char* text);
char* SkipSpaces(char* text);

// Removes the white space at the end of the text in place.
void TrimTrailingSpaces(char* text);

// Copies the next comma-separated field of `text` into the destination (n characters) and
// returns the rest after it, or null when the text is null or holds nothing but white space
// (the destination is then empty). Leading white space of the field is skipped, trailing kept.
// The comma that ends the field is overwritten with a terminator in the caller's text.
char* NextCsvField(char* destination, int n, char* text);

// Reads the next data line from the stream into the destination (n characters): blank lines are
// skipped, "//" starts a comment, white space is trimmed at both ends. Every physical line read
// increments *lineCounter (when given). A line ends at a line feed, a carriage return or the pair
// CR LF. Returns 1 when a line was delivered, 0 at the end of the data (destination empty).
// Lines longer than kDataLineMaxChars are delivered in pieces of that size.
int ReadDataLine(Stream* stream, char* destination, int n, int* lineCounter);

// Splits a text in place: returns the next non-empty piece of *cursor up to the separator,
// terminated, and moves *cursor past it; null when no piece is left.
char* NextPiece(char** cursor, char separator);

// Writes the format with its one "%s" or "%d" replaced by the argument ("%%" is "%"), cut to the
// buffer of `size` characters: for formats that come from a data file.
void FormatOne(char* out, size_t size, const char* format, const char* argument);
