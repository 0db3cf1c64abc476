#pragma once

#include <cstdint>

#include "engine/String.h"

// The records of the menu data file: one class per section, each parsing one line of it.

// Longest word of a record line, and of a text box's text key (the rest of its line).
constexpr int kMenuMaxFieldChars = 299;
constexpr int kMenuMaxTextKeyChars = 999;
// Longest checked name (record names, sprites, fonts, sounds, movies, groups, variables).
constexpr int kMenuMaxNameChars = 29;

// Base of the section records and of the screen entries (pages are records of their parent).
class MenuDataRecord {
public:
    virtual ~MenuDataRecord() = default;

    // Selects the page of that name below this one; records hold no pages and answer false.
    virtual bool SelectPage(const char* name);
    virtual void ClearPage();

    // Parses one section line into the fields. Returns 1 on success; 0 with *errorText set to a
    // constant text, or to "" when the failure has no message (an empty checked name).
    virtual int Read(const char* line, const char** errorText);

    virtual int IsPage() const { return 0; }

    String mName;
};

// The screen rectangle of the text widgets, as the line gives it.
struct MenuRect {
    int32_t mTop = 0;
    int32_t mLeft = 0;
    int32_t mBottom = 0;
    int32_t mRight = 0;
};

// "Sprites": name, sprite, frames, x, y.
class MenuSpriteRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mSprite;
    int32_t mFrames = 0;
    int32_t mX = 0;
    int32_t mY = 0;
};

// "VariableSprites": name, group, variable, x, y.
class MenuVariableSpriteRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mGroup;
    String mVariable;
    int32_t mX = 0;
    int32_t mY = 0;
};

// "VariableFrameSprites": name, sprite, frames, group, variable, x, y.
class MenuVariableFrameSpriteRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mSprite;
    int32_t mFrames = 0;
    String mGroup;
    String mVariable;
    int32_t mX = 0;
    int32_t mY = 0;
};

// "Movies": name, movie file, x, y.
class MenuMovieRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mMovie;
    int32_t mX = 0;
    int32_t mY = 0;
};

// "VoiceOvers": name, group, variable, stop flag, delay (ms).
class MenuVoiceOverRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mGroup;
    String mVariable;
    uint8_t mStop = 0; // 1 when the word begins with "T" or "t"
    int32_t mDelay = 0;
};

// "VariableMovies": name, group, variable, x, y.
class MenuVariableMovieRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mGroup;
    String mVariable;
    int32_t mX = 0;
    int32_t mY = 0;
};

// "TextBoxes": name, font, top, left, bottom, right, x, y, alignment, text key (the rest of the
// line, blanks inside kept; empty when missing).
class MenuTextBoxRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mFont;
    MenuRect mRect;
    int32_t mX = 0;
    int32_t mY = 0;
    uint8_t mAlignment = 0; // the first character of the word
    String mTextKey;
};

// "VariableTextBoxes": name, font, top, left, bottom, right, x, y, alignment, group, variable.
class MenuVariableTextBoxRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mFont;
    MenuRect mRect;
    int32_t mX = 0;
    int32_t mY = 0;
    uint8_t mAlignment = 0;
    String mGroup;
    String mVariable;
};

// "ScrollTextBoxes": as "TextBoxes".
class MenuScrollTextBoxRecord : public MenuTextBoxRecord {};

// "VariableScrollTextBoxes": as "VariableTextBoxes".
class MenuVariableScrollTextBoxRecord : public MenuVariableTextBoxRecord {};

// "MenuTextEnteryBoxes": name, fonts 1 to 3, top, left, bottom, right, x, y, alignment, group,
// variable, three components of colour 1, three of colour 2, key-capture flag.
class MenuTextEntryBoxRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mFont1;
    String mFont2;
    String mFont3;
    MenuRect mRect;
    int32_t mX = 0;
    int32_t mY = 0;
    uint8_t mAlignment = 0;
    String mGroup;
    String mVariable;
    uint32_t mColor1 = 0; // first | second << 8 | third << 16
    uint32_t mColor2 = 0;
    uint8_t mKeyCapture = 0; // 1 when the word is "True" without regard to case
};

// "TransparentBoxes": name, three colour components, top, left, bottom, right, blend.
class MenuTransparentBoxRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    uint32_t mColor = 0;
    MenuRect mRect;
    float mBlend = 0.0f;
};

// "Buttons": name, sprite, frames, x, y, click sound, hover target, click target, action (the
// ninth field; "None" without it). Missing targets are "None".
class MenuButtonRecord : public MenuDataRecord {
public:
    int Read(const char* line, const char** errorText) override;

    String mSprite;
    int32_t mFrames = 0;
    int32_t mX = 0;
    int32_t mY = 0;
    String mClickSound;
    String mHoverTarget;
    String mClickTarget;
    String mAction;
};

// The field encodings of the menu data, shared by the records and the table.

// A decimal integer from the start of the word: leading blanks, an optional sign and the digits
// that follow; 0 when the word does not start so. Trailing characters are ignored; values past
// the 32-bit range saturate.
int32_t MenuWordInteger(const char* word);

// A decimal number read the same way, with an optional fraction and exponent.
float MenuWordNumber(const char* word);

// Three components packed as first | second << 8 | third << 16, each taken modulo 256.
uint32_t MenuPackColor(int32_t first, int32_t second, int32_t third);
