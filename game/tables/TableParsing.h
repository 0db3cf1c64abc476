#pragma once

#include "game/tables/DataTable.h"


// Parsing helpers shared by the game's table loaders.

// One blank-separated word of a data line; a line never holds a longer one.
using WordBuffer = char[kDataLineSize];

// Splits the line at white space into at most maxWords words, as a pattern of maxWords "%s"
// fields reads it. Returns the number of words stored.
int SplitWords(const char* line, WordBuffer* words, int maxWords);

// Walks a copy of a text the way the C library's strtok does: each Next skips the delimiters in
// front of a token, and answers null when nothing but delimiters is left.
class TokenWalker {
public:
    explicit TokenWalker(const char* text);
    const char* Next(const char* delimiters);

private:
    String mCopy;
    char* mAt;
};

// Reads the whole word as a pattern's "%d" (or "%f") field reads a number; false when it holds no
// number or anything is left behind it.
bool ReadWholeNumber(const char* word, int32_t& value);
bool ReadWholeNumber(const char* word, float& value);

// The position of the name in the list compared without regard to case, or -1.
int FindNameNoCase(const char* const* names, int count, const char* name);

// The list of a bracketed field such as "(a,b,c)": the text between the "(" and the first ")"
// (or the end of the field). False when the field does not begin with "(".
bool BracketContents(const char* field, String& contents);

// True when the text begins with the prefix, compared without regard to case.
bool StartsWithNoCase(const char* text, const char* prefix);

// True when the word is exactly "0", the files' way of writing "none".
bool IsNoneWord(const char* word);

// Stores the word unless it is "0" (then the text becomes empty).
void AssignUnlessNone(String& text, const char* word);

// Copies at most maxChars characters of the word.
void AssignCut(String& text, const char* word, int maxChars);
