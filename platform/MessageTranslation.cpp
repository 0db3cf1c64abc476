/*
 * Builds window messages from key, text and mouse events. TranslateKey must see a key event before
 * TranslateText sees its text, because it stores the key data and the Alt state that the
 * characters then carry. Text passes from UTF-8 through code points to Windows-1252. Mouse buttons
 * need no stored state.
 */
#include "platform/MessageTranslation.h"

#include "platform/VirtualKeys.h"

namespace {

// Decodes the UTF-8 sequence at text; returns its length (at least 1) and the code point, or
// -1 for a malformed sequence.
int DecodeUtf8(const unsigned char* text, int32_t& codePoint)
{
    unsigned char lead = text[0];
    int length;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        // The lead byte gives the top bits and later bytes add six each. For 0xE2 0x82 0xAC the
        // value goes 0x02, 0x82, 0x20AC, which the table below maps to 0x80.
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        // A stray continuation byte or a lead of 0xF8 and above. Consuming one byte keeps the
        // caller's loop moving.
        codePoint = -1;
        return 1;
    }
    for (int i = 1; i < length; ++i) {
        // The terminating zero is no continuation byte either, so a sequence cut short at the end
        // is not read past.
        if ((text[i] & 0xC0) != 0x80) {
            codePoint = -1;
            return i;  // the terminator or the next lead byte starts over
        }
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    // Indexed by length. 0xC0 0x80 decodes to 0, below the 0x80 that two bytes must reach, and is
    // refused.
    static const int32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length])
        codePoint = -1;  // an overlong form
    return length;
}

// The characters that Windows-1252 puts at 0x80 to 0x9F, by code point; the code points 0x80 to
// 0x9F themselves (control characters) have no code there.
struct Cp1252 {
    int32_t codePoint;
    unsigned char code;
};
constexpr Cp1252 kCp1252High[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};

// The Windows-1252 code of a code point, 0 when it has none.
int Cp1252Code(int32_t codePoint)
{
    // Zero is left out because 0 is the answer for no code. The decoder's -1 falls through to the
    // table and matches nothing.
    if ((codePoint > 0 && codePoint < 0x80) || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return codePoint;
    for (const Cp1252& c : kCp1252High)
        if (c.codePoint == codePoint)
            return c.code;
    return 0;
}

bool TypesControlCharacter(int virtualKey)
{
    return virtualKey == kVirtualKey_Back || virtualKey == kVirtualKey_Tab ||
           virtualKey == kVirtualKey_Return || virtualKey == kVirtualKey_Escape;
}

} // namespace

bool MessageTranslator::IsSystemKey(const KeyEvent& event)
{
    // Alt itself counts as held, so its release is a system key even if altHeld is already false.
    // Control cancels this, as AltGr arrives as control plus Alt. F10 stays a system key either
    // way.
    bool alt = event.altHeld || event.codes.virtualKey == kVirtualKey_Menu;
    return event.codes.virtualKey == kVirtualKey_F10 || (alt && !event.controlHeld);
}

uint32_t MessageTranslator::KeyData(const KeyEvent& event)
{
    // The 1 is the repeat count: an automatic repeat is an event of its own and gives its own
    // message.
    uint32_t data = 1 | (static_cast<uint32_t>(event.codes.scanCode & 0xFF) << kKeyData_ScanShift);
    if (event.codes.extended)
        data |= kKeyData_Extended;
    bool alt = event.altHeld || event.codes.virtualKey == kVirtualKey_Menu;
    if (alt && !event.controlHeld)
        data |= kKeyData_AltDown;
    // A released key was down before, so a release carries both bits.
    if (!event.down)
        data |= kKeyData_PreviousDown | kKeyData_Released;
    else if (event.repeat)
        data |= kKeyData_PreviousDown;
    return data;
}

void MessageTranslator::TranslateKey(WindowHandle window, const KeyEvent& event,
                                     std::vector<WindowMessage>& out)
{
    // Set before the return below, so a key without a virtual key still decides how the text after
    // it is sent.
    mSystemCharacters = event.altHeld && !event.controlHeld;
    int key = event.codes.virtualKey;
    if (key == 0)
        return;
    bool system = IsSystemKey(event);
    uint32_t data = KeyData(event);
    uint32_t message;
    if (event.down)
        message = system ? kWindowMessage_SysKeyDown : kWindowMessage_KeyDown;
    else
        message = system ? kWindowMessage_SysKeyUp : kWindowMessage_KeyUp;
    out.push_back({window, message, static_cast<WParam>(key), static_cast<LParam>(data)});
    if (!event.down)
        return;
    // Releases do not get this far, so characters keep the data of the latest key down.
    mLastKeyData = data;
    // The virtual-key value itself is sent as the character; on Windows these four keys have the
    // values of their ASCII control codes.
    if (!system && !event.controlHeld && TypesControlCharacter(key))
        out.push_back({window, kWindowMessage_Char, static_cast<WParam>(key), static_cast<LParam>(data)});
}

void MessageTranslator::TranslateText(WindowHandle window, const char* utf8,
                                      std::vector<WindowMessage>& out)
{
    if (!utf8)
        return;
    uint32_t message = mSystemCharacters ? kWindowMessage_SysChar : kWindowMessage_Char;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    while (*text) {
        int32_t codePoint;
        // The length is at least 1, so the loop reaches the terminator even in malformed text.
        text += DecodeUtf8(text, codePoint);
        if (int code = Cp1252Code(codePoint))
            out.push_back({window, message, static_cast<WParam>(code), static_cast<LParam>(mLastKeyData)});
    }
}

bool MessageTranslator::MouseButtonMessage(WindowHandle window, int button, bool down, int x, int y,
                                           uint32_t heldFlags, WindowMessage& out)
{
    uint32_t message;
    switch (button) {
    case kMouseButton_Left:
        message = down ? kWindowMessage_LButtonDown : kWindowMessage_LButtonUp;
        break;
    case kMouseButton_Middle:
        message = down ? kWindowMessage_MButtonDown : kWindowMessage_MButtonUp;
        break;
    case kMouseButton_Right:
        message = down ? kWindowMessage_RButtonDown : kWindowMessage_RButtonUp;
        break;
    default:
        // The caller's message stays untouched for an unknown button.
        return false;
    }
    out = WindowMessage{window, message, static_cast<WParam>(heldFlags), PackPoint(x, y)};
    return true;
}
