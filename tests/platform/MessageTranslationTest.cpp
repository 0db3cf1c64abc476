/*
 * Follows keyboard, text and mouse input on its way to window messages. Key names are first looked
 * up as virtual keys and scan codes; the Key helper uses the same lookup to build the events given
 * to MessageTranslator, which appends its messages to a vector. The translator remembers the last
 * key's data and the Alt state for the text that follows. The table tests therefore make a new
 * translator for each case, while the tests of that memory send several calls through one. Mouse
 * messages come from a static function and need no translator.
 */
#include "platform/MessageTranslation.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/KeyTranslation.h"
#include "platform/VirtualKeys.h"

namespace {

// The extended flag separates keys that share a scan code: Return and Keypad Enter are both 0x1C,
// and the two Ctrl keys are both 0x1D.
struct KeyNameCase {
    const char* name;
    int virtualKey;
    int scanCode;
    bool extended;
};

// Left and right variants give the same general virtual key. The Shift keys differ by scan code,
// 0x2A and 0x36, whereas Ctrl and Alt differ by the extended flag alone. An unknown name gives
// zeros.
TEST(KeyTranslationTest, KeysByNameGiveVirtualKeysAndScanCodes)
{
    const KeyNameCase cases[] = {
        {"A", 'A', 0x1E, false},
        {"Z", 'Z', 0x2C, false},
        {"0", '0', 0x0B, false},
        {"9", '9', 0x0A, false},
        {"Return", kVirtualKey_Return, 0x1C, false},
        {"Escape", kVirtualKey_Escape, 0x01, false},
        {"Backspace", kVirtualKey_Back, 0x0E, false},
        {"Tab", kVirtualKey_Tab, 0x0F, false},
        {"Space", kVirtualKey_Space, 0x39, false},
        {"F1", kVirtualKey_F1, 0x3B, false},
        {"F10", kVirtualKey_F10, 0x44, false},
        {"F12", kVirtualKey_F12, 0x58, false},
        {"Left", kVirtualKey_Left, 0x4B, true},
        {"Up", kVirtualKey_Up, 0x48, true},
        {"Insert", kVirtualKey_Insert, 0x52, true},
        {"Delete", kVirtualKey_Delete, 0x53, true},
        {"PageUp", kVirtualKey_Prior, 0x49, true},
        {"End", kVirtualKey_End, 0x4F, true},
        {";", kVirtualKey_Oem1, 0x27, false},
        {"=", kVirtualKey_OemPlus, 0x0D, false},
        {",", kVirtualKey_OemComma, 0x33, false},
        {"-", kVirtualKey_OemMinus, 0x0C, false},
        {".", kVirtualKey_OemPeriod, 0x34, false},
        {"/", kVirtualKey_Oem2, 0x35, false},
        {"`", kVirtualKey_Oem3, 0x29, false},
        {"[", kVirtualKey_Oem4, 0x1A, false},
        {"\\", kVirtualKey_Oem5, 0x2B, false},
        {"]", kVirtualKey_Oem6, 0x1B, false},
        {"'", kVirtualKey_Oem7, 0x28, false},
        {"Left Shift", kVirtualKey_Shift, 0x2A, false},
        {"Right Shift", kVirtualKey_Shift, 0x36, false},
        {"Left Ctrl", kVirtualKey_Control, 0x1D, false},
        {"Right Ctrl", kVirtualKey_Control, 0x1D, true},
        {"Left Alt", kVirtualKey_Menu, 0x38, false},
        {"Right Alt", kVirtualKey_Menu, 0x38, true},
        {"Keypad 5", kVirtualKey_Numpad0 + 5, 0x4C, false},
        {"Keypad Enter", kVirtualKey_Return, 0x1C, true},
        {"Keypad /", kVirtualKey_Divide, 0x35, true},
        {"Keypad *", kVirtualKey_Multiply, 0x37, false},
        {"CapsLock", kVirtualKey_Capital, 0x3A, false},
        {"no such key", 0, 0, false},
    };
    for (const KeyNameCase& c : cases) {
        // The second argument is the NumLock state; it is on here, so Keypad 5 is a digit.
        KeyCodes codes = KeyCodesForKeyName(c.name, true);
        EXPECT_EQ(codes.virtualKey, c.virtualKey) << c.name;
        EXPECT_EQ(codes.scanCode, c.scanCode) << c.name;
        EXPECT_EQ(codes.extended, c.extended) << c.name;
    }
}

// NumLock changes the virtual key of a keypad key: the same "Keypad ." is Delete without it and
// Decimal with it.
TEST(KeyTranslationTest, KeypadWithoutNumLockGivesNavigationKeys)
{
    EXPECT_EQ(KeyCodesForKeyName("Keypad 7", false).virtualKey, kVirtualKey_Home);
    EXPECT_EQ(KeyCodesForKeyName("Keypad 0", false).virtualKey, kVirtualKey_Insert);
    EXPECT_EQ(KeyCodesForKeyName("Keypad .", false).virtualKey, kVirtualKey_Delete);
    EXPECT_EQ(KeyCodesForKeyName("Keypad .", true).virtualKey, kVirtualKey_Decimal);
}

TEST(KeyTranslationTest, ScancodesForVirtualKeys)
{
    int scancodes[4];
    // The general Shift stands for the keys on both sides, the left one for a single key. The
    // result counts the scancodes, is bounded by the last argument and is 0 for a code without a
    // key.
    EXPECT_EQ(SdlScancodesForVirtualKey(kVirtualKey_Shift, scancodes, 4), 2);
    EXPECT_EQ(SdlScancodesForVirtualKey(kVirtualKey_LShift, scancodes, 4), 1);
    EXPECT_EQ(SdlScancodesForVirtualKey(kVirtualKey_Space, scancodes, 4), 1);
    EXPECT_EQ(SdlScancodesForVirtualKey(kVirtualKey_Return, scancodes, 1), 1);  // capacity holds
    EXPECT_EQ(SdlScancodesForVirtualKey(0xFF, scancodes, 4), 0);
}

// No window stands behind this value; the tests only check that it comes back in the messages.
WindowHandle const kWindow = reinterpret_cast<WindowHandle>(0x10);

// Looks the key up with NumLock on. An unknown name still gives an event, with zero codes, which
// is how the case without messages is made.
KeyEvent Key(const char* name, bool down, bool repeat = false, bool alt = false, bool control = false)
{
    KeyEvent event;
    event.codes = KeyCodesForKeyName(name, true);
    event.down = down;
    event.repeat = repeat;
    event.altHeld = alt;
    event.controlHeld = control;
    return event;
}

struct KeyMessageCase {
    const char* what;
    KeyEvent event;
    // In the order they must come out; empty when the event gives no message.
    std::vector<WindowMessage> messages;
};

// Alt without Control, or F10 by itself, makes a system key message; Control together with Alt
// gives a plain one and leaves the Alt bit clear. Enter, Escape and Backspace add their character
// right after the key down, with the same key data, and a key up adds none.
TEST(MessageTranslatorTest, KeyEventsBecomeKeyMessages)
{
    // In lParam the low word is the repeat count, bits 16 to 23 the scan code, bit 24 the extended
    // flag, bit 29 Alt, bit 30 "was down before" and bit 31 "released". Left is 0x4B and extended,
    // giving 0x014B0001; X released under Alt is 0x2D with the top three bits set, giving
    // 0xE02D0001.
    const KeyMessageCase cases[] = {
        {"plain key down", Key("A", true), {{kWindow, kWindowMessage_KeyDown, 'A', 0x001E0001}}},
        {"automatic repeat sets bit 30", Key("A", true, true),
         {{kWindow, kWindowMessage_KeyDown, 'A', 0x401E0001}}},
        {"key up sets bits 30 and 31", Key("A", false),
         {{kWindow, kWindowMessage_KeyUp, 'A', static_cast<LParam>(0xC01E0001u)}}},
        {"extended key", Key("Left", true), {{kWindow, kWindowMessage_KeyDown, kVirtualKey_Left, 0x014B0001}}},
        {"F10 is a system key", Key("F10", true), {{kWindow, kWindowMessage_SysKeyDown, kVirtualKey_F10, 0x00440001}}},
        {"F10 up is a system key", Key("F10", false),
         {{kWindow, kWindowMessage_SysKeyUp, kVirtualKey_F10, static_cast<LParam>(0xC0440001u)}}},
        {"Alt combination", Key("X", true, false, true),
         {{kWindow, kWindowMessage_SysKeyDown, 'X', 0x202D0001}}},
        {"Alt combination up", Key("X", false, false, true),
         {{kWindow, kWindowMessage_SysKeyUp, 'X', static_cast<LParam>(0xE02D0001u)}}},
        {"Alt itself", Key("Left Alt", true, false, true),
         {{kWindow, kWindowMessage_SysKeyDown, kVirtualKey_Menu, 0x20380001}}},
        {"Control and Alt is a plain key", Key("Q", true, false, true, true),
         {{kWindow, kWindowMessage_KeyDown, 'Q', 0x00100001}}},
        {"Enter types a carriage return", Key("Return", true),
         {{kWindow, kWindowMessage_KeyDown, kVirtualKey_Return, 0x001C0001},
          {kWindow, kWindowMessage_Char, 0x0D, 0x001C0001}}},
        {"Escape repeat types again", Key("Escape", true, true),
         {{kWindow, kWindowMessage_KeyDown, kVirtualKey_Escape, 0x40010001},
          {kWindow, kWindowMessage_Char, 0x1B, 0x40010001}}},
        {"Backspace", Key("Backspace", true),
         {{kWindow, kWindowMessage_KeyDown, kVirtualKey_Back, 0x000E0001},
          {kWindow, kWindowMessage_Char, 0x08, 0x000E0001}}},
        {"Tab up types nothing", Key("Tab", false),
         {{kWindow, kWindowMessage_KeyUp, kVirtualKey_Tab, static_cast<LParam>(0xC00F0001u)}}},
        {"a key without a code", Key("no such key", true), {}},
    };
    for (const KeyMessageCase& c : cases) {
        MessageTranslator translator;
        std::vector<WindowMessage> out;
        translator.TranslateKey(kWindow, c.event, out);
        // Must stop the test on a mismatch, as the loop indexes both vectors by one count.
        ASSERT_EQ(out.size(), c.messages.size()) << c.what;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].window, c.messages[i].window) << c.what;
            EXPECT_EQ(out[i].message, c.messages[i].message) << c.what;
            EXPECT_EQ(out[i].wParam, c.messages[i].wParam) << c.what;
            // Only the low 32 bits count: with bit 31 set, a wider LParam could hold the value
            // sign-extended or not.
            EXPECT_EQ(static_cast<uint32_t>(out[i].lParam), static_cast<uint32_t>(c.messages[i].lParam)) << c.what;
        }
    }
}

// Collects the character codes so that a whole sequence can be compared at once, and checks on the
// way that each message is of the expected kind.
std::vector<WParam> Characters(const std::vector<WindowMessage>& messages, uint32_t kind)
{
    std::vector<WParam> codes;
    for (const WindowMessage& m : messages) {
        EXPECT_EQ(m.message, kind);
        codes.push_back(m.wParam);
    }
    return codes;
}

// Each character that has a Windows-1252 code gives one message. For example, C3 BC decodes to
// U+00FC and stays 0xFC, while E2 82 AC is U+20AC and becomes 0x80. Many of the skipped sequences
// are followed by a letter, which shows that skipping does not swallow the next good character.
TEST(MessageTranslatorTest, TextBecomesWindows1252Characters)
{
    struct TextCase {
        const char* text;
        std::vector<WParam> codes;
    };
    const TextCase cases[] = {
        {"ab", {'a', 'b'}},
        {"\xC3\xBC\xC3\x9F", {0xFC, 0xDF}},          // u-umlaut, sharp s
        {"\xE2\x82\xAC" "x", {0x80, 'x'}},           // the euro sign
        {"\xC5\xA0\xC5\xB8\xE2\x80\x94", {0x8A, 0x9F, 0x97}},  // S caron, Y diaeresis, em dash
        {"\xC2\x80\xC2\x9F" "v", {'v'}},             // the control characters 0x80 to 0x9F have no code
        {"\xC2\xA0\xC3\xBF", {0xA0, 0xFF}},          // from 0xA0 on as Latin-1
        {"\xE2\x82\xAD" "u", {'u'}},                 // the kip sign has none
        {"\xF0\x9F\x98\x80" "y", {'y'}},             // nor has a four-byte character
        {"\xC3" "z", {'z'}},                         // a cut sequence is skipped
        {"\xC1\xBF" "q", {'q'}},                     // an overlong form is skipped
        {"\xFF\x80" "w", {'w'}},                     // stray bytes are skipped
        {"\xE2\x82", {}},                            // cut at the end
        {"", {}},
    };
    for (const TextCase& c : cases) {
        MessageTranslator translator;
        std::vector<WindowMessage> out;
        translator.TranslateText(kWindow, c.text, out);
        EXPECT_EQ(Characters(out, kWindowMessage_Char), c.codes) << c.text;
    }
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    // Null text is accepted and gives no messages.
    translator.TranslateText(kWindow, nullptr, out);
    EXPECT_TRUE(out.empty());
}

TEST(MessageTranslatorTest, CharactersCarryTheKeyDataOfTheirKey)
{
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    translator.TranslateKey(kWindow, Key("A", true, true), out);
    // The translator appends, so the key down must go before counting. Clearing the vector leaves
    // the translator's own memory alone.
    out.clear();
    translator.TranslateText(kWindow, "a", out);
    ASSERT_EQ(out.size(), 1u);
    // The text itself carries no key data; scan code 0x1E and the repeat bit come from the key
    // event before it.
    EXPECT_EQ(static_cast<uint32_t>(out[0].lParam), 0x401E0001u);
}

// The kind of character depends on the Alt state in the last key event, not on the text. F with
// Alt held turns "f" into a system character.
TEST(MessageTranslatorTest, TextWhileAltIsHeldIsSystemCharacters)
{
    MessageTranslator translator;
    std::vector<WindowMessage> out;
    translator.TranslateKey(kWindow, Key("F", true, false, true), out);
    out.clear();
    translator.TranslateText(kWindow, "f", out);
    EXPECT_EQ(Characters(out, kWindowMessage_SysChar), std::vector<WParam>{'f'});
    // The release of Alt arrives with altHeld already false, so the next text is ordinary again.
    translator.TranslateKey(kWindow, Key("Left Alt", false), out);
    out.clear();
    translator.TranslateText(kWindow, "g", out);
    EXPECT_EQ(Characters(out, kWindowMessage_Char), std::vector<WParam>{'g'});
}

// The point is packed as two signed 16-bit halves, y above x: (-5, 7) becomes 0x0007FFFB. PointX
// and PointY must bring the sign back, which the cases at 32767 and -32768 test at the limits.
TEST(MessageTranslatorTest, MouseButtonsPackSignedClientPoints)
{
    struct ButtonCase {
        int button;
        bool down;
        int x, y;
        uint32_t message;
    };
    const ButtonCase cases[] = {
        {kMouseButton_Left, true, 10, 20, kWindowMessage_LButtonDown},
        {kMouseButton_Left, false, 10, 20, kWindowMessage_LButtonUp},
        {kMouseButton_Middle, true, -5, 7, kWindowMessage_MButtonDown},
        {kMouseButton_Middle, false, 0, 0, kWindowMessage_MButtonUp},
        {kMouseButton_Right, true, 32767, -32768, kWindowMessage_RButtonDown},
        {kMouseButton_Right, false, -1, -1, kWindowMessage_RButtonUp},
    };
    for (const ButtonCase& c : cases) {
        WindowMessage message;
        ASSERT_TRUE(MessageTranslator::MouseButtonMessage(kWindow, c.button, c.down, c.x, c.y,
                                                          kMouseKey_Shift, message));
        EXPECT_EQ(message.message, c.message);
        EXPECT_EQ(message.wParam, kMouseKey_Shift);
        EXPECT_EQ(PointX(message.lParam), c.x);
        EXPECT_EQ(PointY(message.lParam), c.y);
        // Each coordinate is narrowed to 16 bits first; otherwise the sign bits of a negative x
        // would overwrite y.
        EXPECT_EQ(static_cast<uint32_t>(message.lParam),
                  (static_cast<uint32_t>(static_cast<uint16_t>(c.y)) << 16) | static_cast<uint16_t>(c.x));
    }
    WindowMessage message;
    // A button without a message of its own is reported by the result.
    EXPECT_FALSE(MessageTranslator::MouseButtonMessage(kWindow, 4, true, 0, 0, 0, message));
}

} // namespace
