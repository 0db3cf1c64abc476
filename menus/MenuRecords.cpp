/*
 * Turns the text lines of a menu data file into records, one line per record. A Read splits a
 * fixed number of words off its line, lets ReadHead refuse overlong words and check the record's
 * name, checks the other names it requires and then converts the words by position. It answers 1
 * for a good line and 0 for a refused one, with a message, or an empty message when a required
 * name is missing. Other missing words do not fail by themselves: numbers become 0 and text words
 * "None".
 */
#include "menus/MenuRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/TextUtils.h"

namespace {

// Capacity of the word array in LineFields: a larger count passed to its constructor would write
// past the end. The text entry box already uses all 20.
constexpr int kMaxLineFields = 20;
constexpr char kFieldTooLong[] = "field is too long";
constexpr char kNameTooLong[] = "name is too long";
constexpr char kFramesTooFew[] = "frames must be at least 1";

// The first words of a record line, each cut to the field limit, and what follows them.
class LineFields {
public:
    LineFields(const char* line, int count)
    {
        const char* p = line;
        while (mCount < count) {
            p = SkipSpaces(p);
            if (!*p)
                break;
            const char* start = p;
            while (*p && !IsSpaceChar(*p))
                ++p;
            const int length = static_cast<int>(p - start);
            // An overlong word is stored cut, but the flag makes ReadHead refuse the whole line.
            mTooLong = mTooLong || length > kMenuMaxFieldChars;
            StrCopyN(mWords[mCount++], start, std::min(length, kMenuMaxFieldChars) + 1);
        }
        // Points into the caller's line, so it may be used only while that line exists.
        mRest = SkipSpaces(p);
    }

    bool TooLong() const { return mTooLong; }
    bool Has(int i) const { return i < mCount; }
    // The word i, or the fallback when the line has fewer words.
    const char* Word(int i, const char* fallback = "") const { return Has(i) ? mWords[i] : fallback; }
    // Missing text fields stand for no value.
    const char* Text(int i) const { return Word(i, "None"); }
    // A missing word reads as "" and gives 0, here and in the two readers below.
    int32_t Integer(int i) const { return MenuWordInteger(Word(i)); }
    uint8_t FirstChar(int i) const { return static_cast<uint8_t>(Word(i)[0]); }
    uint32_t Color(int i) const { return MenuPackColor(Integer(i), Integer(i + 1), Integer(i + 2)); }
    // The text after the words split, from its first non-blank character.
    const char* Rest() const { return mRest; }

private:
    // Left uninitialised; Word checks the count first, so unfilled places are not read.
    char mWords[kMaxLineFields][kMenuMaxFieldChars + 1];
    int mCount = 0;
    bool mTooLong = false;
    const char* mRest = "";
};

// A checked name must be present and at most kMenuMaxNameChars long; an empty one fails
// without a message.
bool NameFits(const char* name, const char* tooLongText, const char** errorText)
{
    if (!*name)
        return false;
    if (std::strlen(name) > static_cast<size_t>(kMenuMaxNameChars)) {
        *errorText = tooLongText;
        return false;
    }
    return true;
}

// The common opening of every Read: no message yet, the words split, the record name checked.
bool ReadHead(const LineFields& fields, MenuDataRecord& record, const char** errorText)
{
    *errorText = "";
    // Comes before any word is used, so an overlong word refuses the line even when it sits in an
    // optional field.
    if (fields.TooLong()) {
        *errorText = kFieldTooLong;
        return false;
    }
    // Stored before its check, so a record refused for a later reason still carries its name.
    record.mName = fields.Word(0);
    return NameFits(fields.Word(0), kNameTooLong, errorText);
}

bool FramesFit(int32_t frames, const char** errorText)
{
    if (frames >= 1)
        return true;
    *errorText = kFramesTooFew;
    return false;
}

void ReadRect(const LineFields& fields, int first, MenuRect& rect)
{
    // The line gives top before left: the words 10 20 110 220 mean top 10, left 20, bottom 110,
    // right 220.
    rect.mTop = fields.Integer(first);
    rect.mLeft = fields.Integer(first + 1);
    rect.mBottom = fields.Integer(first + 2);
    rect.mRight = fields.Integer(first + 3);
}

// The digits of a decimal integer at p, saturated to the 32-bit range.
int32_t ReadDigits(const char* p, bool negative)
{
    // The cap is one above INT32_MAX so that -2147483648 stays exact, and 64 bits hold the next
    // step without overflow. "9999999999" gives 2147483647, and with a minus sign -2147483648.
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t{INT32_MAX} + 1);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t MenuWordInteger(const char* word)
{
    const char* p = SkipSpaces(word);
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Reading stops at the first character that is no digit: "12abc" gives 12, "abc" gives 0.
    return ReadDigits(p, negative);
}

float MenuWordNumber(const char* word)
{
    // Only the decimal form is read (strtof alone would take hexadecimal, "inf" and "nan").
    const char* start = SkipSpaces(word);
    const char* p = start;
    // Moves p past a run of digits and tells whether there was at least one.
    auto digits = [&p] {
        const char* from = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        return p > from;
    };
    if (*p == '-' || *p == '+')
        ++p;
    bool any = digits();
    if (*p == '.') {
        ++p;
        // digits() must stand first: with the operands swapped, "1.5" would skip the call, leave p
        // before the 5 and read as 1.
        any = digits() || any;
    }
    // A digit on one side of the point is enough: "5." and ".5" are numbers, "." and "-" give 0.
    if (!any)
        return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char* mantissaEnd = p++;
        if (*p == '-' || *p == '+')
            ++p;
        // An exponent without digits is dropped by going back to the end of the mantissa, so "2e+"
        // reads as 2.
        if (!digits())
            p = mantissaEnd;
    }
    // Only the scanned part is handed to strtof. For "0x10" that is "0", while the whole word
    // would give 16.
    char number[kMenuMaxFieldChars + 1];
    StrCopyN(number, start, static_cast<int>(std::min<std::ptrdiff_t>(p - start, kMenuMaxFieldChars)) + 1);
    return std::strtof(number, nullptr);
}

uint32_t MenuPackColor(int32_t first, int32_t second, int32_t third)
{
    // Keeps the low eight bits without clamping: 256 becomes 0 and -1 becomes 255. The colour 255,
    // 128, 0 packs to 0x000080FF.
    auto low = [](int32_t c) { return static_cast<uint32_t>(c) & 0xFFu; };
    return low(first) | low(second) << 8 | low(third) << 16;
}

// Default for record types without pages: no page is ever selected.
bool MenuDataRecord::SelectPage(const char*) { return false; }

void MenuDataRecord::ClearPage() {}

int MenuDataRecord::Read(const char*, const char** errorText)
{
    *errorText = "";
    return 0;
}

int MenuSpriteRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 5);
    if (!ReadHead(fields, *this, errorText) || !NameFits(fields.Word(1), kNameTooLong, errorText))
        return 0;
    mSprite = fields.Word(1);
    mFrames = fields.Integer(2);
    mX = fields.Integer(3);
    mY = fields.Integer(4);
    // Checked last, so a refused frame count leaves the other fields already stored. A missing
    // count reads as 0 and is refused too.
    return FramesFit(mFrames, errorText);
}

int MenuVariableSpriteRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 5);
    if (!ReadHead(fields, *this, errorText))
        return 0;
    mGroup = fields.Text(1);
    mVariable = fields.Text(2);
    mX = fields.Integer(3);
    mY = fields.Integer(4);
    return 1;
}

int MenuVariableFrameSpriteRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 7);
    if (!ReadHead(fields, *this, errorText) || !NameFits(fields.Word(1), kNameTooLong, errorText))
        return 0;
    mSprite = fields.Word(1);
    mFrames = fields.Integer(2);
    mGroup = fields.Text(3);
    mVariable = fields.Text(4);
    mX = fields.Integer(5);
    mY = fields.Integer(6);
    return FramesFit(mFrames, errorText);
}

int MenuMovieRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 4);
    if (!ReadHead(fields, *this, errorText) || !NameFits(fields.Word(1), kNameTooLong, errorText))
        return 0;
    mMovie = fields.Word(1);
    mX = fields.Integer(2);
    mY = fields.Integer(3);
    return 1;
}

int MenuVoiceOverRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 5);
    if (!ReadHead(fields, *this, errorText))
        return 0;
    mGroup = fields.Text(1);
    mVariable = fields.Text(2);
    // Only the first letter counts, so "True" and "t" both set it; a missing word leaves it off.
    mStop = fields.FirstChar(3) == 'T' || fields.FirstChar(3) == 't';
    mDelay = fields.Integer(4);
    return 1;
}

int MenuVariableMovieRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 5);
    // Group and variable are required here, whereas the variable sprite accepts their absence as
    // "None".
    if (!ReadHead(fields, *this, errorText) || !NameFits(fields.Word(1), kNameTooLong, errorText) ||
        !NameFits(fields.Word(2), kNameTooLong, errorText))
        return 0;
    mGroup = fields.Word(1);
    mVariable = fields.Word(2);
    mX = fields.Integer(3);
    mY = fields.Integer(4);
    return 1;
}

int MenuTextBoxRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 9);
    if (!ReadHead(fields, *this, errorText) || !NameFits(fields.Word(1), kNameTooLong, errorText))
        return 0;
    // The text key is everything after the nine words, inner spaces included. The splitter never
    // measured it, so its length is checked here.
    if (std::strlen(fields.Rest()) > static_cast<size_t>(kMenuMaxTextKeyChars)) {
        *errorText = kFieldTooLong;
        return 0;
    }
    mFont = fields.Word(1);
    ReadRect(fields, 2, mRect);
    mX = fields.Integer(6);
    mY = fields.Integer(7);
    mAlignment = fields.FirstChar(8);
    mTextKey = fields.Rest();
    return 1;
}

int MenuVariableTextBoxRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 11);
    if (!ReadHead(fields, *this, errorText) || !NameFits(fields.Word(1), kNameTooLong, errorText))
        return 0;
    mFont = fields.Word(1);
    ReadRect(fields, 2, mRect);
    mX = fields.Integer(6);
    mY = fields.Integer(7);
    mAlignment = fields.FirstChar(8);
    // The first nine words match the plain text box; these two take the place of its text key.
    mGroup = fields.Text(9);
    mVariable = fields.Text(10);
    return 1;
}

int MenuTextEntryBoxRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 20);
    if (!ReadHead(fields, *this, errorText) || !NameFits(fields.Word(1), "name1 is too long", errorText) ||
        !NameFits(fields.Word(2), "name2 is too long", errorText) ||
        !NameFits(fields.Word(3), "name3 is too long", errorText))
        return 0;
    mFont1 = fields.Word(1);
    mFont2 = fields.Word(2);
    mFont3 = fields.Word(3);
    ReadRect(fields, 4, mRect);
    mX = fields.Integer(8);
    mY = fields.Integer(9);
    mAlignment = fields.FirstChar(10);
    mGroup = fields.Text(11);
    mVariable = fields.Text(12);
    // Each colour takes three words, 13 to 15 and 16 to 18, so the flag comes at 19.
    mColor1 = fields.Color(13);
    mColor2 = fields.Color(16);
    // Needs the whole word, in either case: "T" gives 0 here, unlike in the voice-over record.
    mKeyCapture = StrEqualNoCase(fields.Word(19), "True") ? 1 : 0;
    return 1;
}

int MenuTransparentBoxRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 9);
    if (!ReadHead(fields, *this, errorText))
        return 0;
    mColor = fields.Color(1);
    ReadRect(fields, 4, mRect);
    mBlend = MenuWordNumber(fields.Word(8));
    return 1;
}

int MenuButtonRecord::Read(const char* line, const char** errorText)
{
    LineFields fields(line, 9);
    // The click sound is as mandatory as the sprite, while both targets and the action may be left
    // out.
    if (!ReadHead(fields, *this, errorText) || !NameFits(fields.Word(1), "Sprite name is too long", errorText) ||
        !NameFits(fields.Word(5), "Sound name is too long", errorText))
        return 0;
    mSprite = fields.Word(1);
    mFrames = fields.Integer(2);
    mX = fields.Integer(3);
    mY = fields.Integer(4);
    mClickSound = fields.Word(5);
    mHoverTarget = fields.Text(6);
    mClickTarget = fields.Text(7);
    mAction = fields.Text(8);
    return FramesFit(mFrames, errorText);
}
