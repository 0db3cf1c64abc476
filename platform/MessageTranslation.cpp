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
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        codePoint = -1;
        return 1;
    }
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) {
            codePoint = -1;
            return i;  // the terminator or the next lead byte starts over
        }
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    static const int32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length])
        codePoint = -1;  // an overlong form
    return length;
}

bool TypesControlCharacter(int virtualKey)
{
    return virtualKey == kVirtualKey_Back || virtualKey == kVirtualKey_Tab ||
           virtualKey == kVirtualKey_Return || virtualKey == kVirtualKey_Escape;
}

} // namespace

bool MessageTranslator::IsSystemKey(const KeyEvent& event)
{
    bool alt = event.altHeld || event.codes.virtualKey == kVirtualKey_Menu;
    return event.codes.virtualKey == kVirtualKey_F10 || (alt && !event.controlHeld);
}

uint32_t MessageTranslator::KeyData(const KeyEvent& event)
{
    uint32_t data = 1 | (static_cast<uint32_t>(event.codes.scanCode & 0xFF) << kKeyData_ScanShift);
    if (event.codes.extended)
        data |= kKeyData_Extended;
    bool alt = event.altHeld || event.codes.virtualKey == kVirtualKey_Menu;
    if (alt && !event.controlHeld)
        data |= kKeyData_AltDown;
    if (!event.down)
        data |= kKeyData_PreviousDown | kKeyData_Released;
    else if (event.repeat)
        data |= kKeyData_PreviousDown;
    return data;
}

void MessageTranslator::TranslateKey(WindowHandle window, const KeyEvent& event,
                                     std::vector<WindowMessage>& out)
{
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
    mLastKeyData = data;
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
        text += DecodeUtf8(text, codePoint);
        if (codePoint > 0 && codePoint <= 0xFF)
            out.push_back({window, message, static_cast<WParam>(codePoint),
                           static_cast<LParam>(mLastKeyData)});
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
        return false;
    }
    out = WindowMessage{window, message, static_cast<WParam>(heldFlags), PackPoint(x, y)};
    return true;
}
