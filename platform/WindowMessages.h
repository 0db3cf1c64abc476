#pragma once

#include <cstdint>

// The window messages the platform delivers to a window procedure, with the codes, parameter
// packing and key data the engine's window procedure reads.

struct PlatformWindow;
// A window of the window system; null is no window.
using WindowHandle = PlatformWindow*;

using WParam = uintptr_t;
using LParam = intptr_t;
using MessageResult = intptr_t;

struct WindowPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct WindowMessage {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

// Message codes.
constexpr uint32_t kWindowMessage_Null = 0x0000;
constexpr uint32_t kWindowMessage_Destroy = 0x0002;
constexpr uint32_t kWindowMessage_Move = 0x0003;  // lParam: client origin, packed point
constexpr uint32_t kWindowMessage_Paint = 0x000F;
constexpr uint32_t kWindowMessage_Close = 0x0010;
constexpr uint32_t kWindowMessage_Quit = 0x0012;  // wParam: exit code
constexpr uint32_t kWindowMessage_EraseBackground = 0x0014;
constexpr uint32_t kWindowMessage_ActivateApp = 0x001C;  // wParam: 1 activated, 0 deactivated
constexpr uint32_t kWindowMessage_GetMinMaxInfo = 0x0024;
constexpr uint32_t kWindowMessage_NcHitTest = 0x0084;  // lParam: screen point; result: kHitTest_*
constexpr uint32_t kWindowMessage_NcPaint = 0x0085;
constexpr uint32_t kWindowMessage_KeyDown = 0x0100;  // wParam: virtual key; lParam: key data
constexpr uint32_t kWindowMessage_KeyUp = 0x0101;
constexpr uint32_t kWindowMessage_Char = 0x0102;  // wParam: character code (Latin-1); lParam: key data
constexpr uint32_t kWindowMessage_SysKeyDown = 0x0104;
constexpr uint32_t kWindowMessage_SysKeyUp = 0x0105;
constexpr uint32_t kWindowMessage_SysChar = 0x0106;
constexpr uint32_t kWindowMessage_Command = 0x0111;  // wParam: menu command id
constexpr uint32_t kWindowMessage_SysCommand = 0x0112;  // wParam: kSysCommand_*
constexpr uint32_t kWindowMessage_MouseMove = 0x0200;  // wParam: kMouseKey_* flags; lParam: client point
constexpr uint32_t kWindowMessage_LButtonDown = 0x0201;
constexpr uint32_t kWindowMessage_LButtonUp = 0x0202;
constexpr uint32_t kWindowMessage_LButtonDoubleClick = 0x0203;
constexpr uint32_t kWindowMessage_RButtonDown = 0x0204;
constexpr uint32_t kWindowMessage_RButtonUp = 0x0205;
constexpr uint32_t kWindowMessage_RButtonDoubleClick = 0x0206;
constexpr uint32_t kWindowMessage_MButtonDown = 0x0207;
constexpr uint32_t kWindowMessage_MButtonUp = 0x0208;
constexpr uint32_t kWindowMessage_MButtonDoubleClick = 0x0209;
constexpr uint32_t kWindowMessage_Moving = 0x0216;  // lParam: WindowRect* of the proposed outer rectangle

// Answers of the non-client hit test.
constexpr int32_t kHitTest_Nowhere = 0;
constexpr int32_t kHitTest_Client = 1;
constexpr int32_t kHitTest_Caption = 2;
constexpr int32_t kHitTest_Left = 10;
constexpr int32_t kHitTest_Right = 11;
constexpr int32_t kHitTest_Top = 12;
constexpr int32_t kHitTest_TopLeft = 13;
constexpr int32_t kHitTest_TopRight = 14;
constexpr int32_t kHitTest_Bottom = 15;
constexpr int32_t kHitTest_BottomLeft = 16;
constexpr int32_t kHitTest_BottomRight = 17;
constexpr int32_t kHitTest_Border = 18;

// System commands; the low four bits of the wParam are the system's own and are masked off.
constexpr uint32_t kSysCommand_Mask = 0xFFF0;
constexpr uint32_t kSysCommand_Close = 0xF060;
constexpr uint32_t kSysCommand_ScreenSave = 0xF140;
constexpr uint32_t kSysCommand_MonitorPower = 0xF170;

// wParam flags of the mouse messages: the buttons and modifier keys held.
constexpr uint32_t kMouseKey_LButton = 0x0001;
constexpr uint32_t kMouseKey_RButton = 0x0002;
constexpr uint32_t kMouseKey_Shift = 0x0004;
constexpr uint32_t kMouseKey_Control = 0x0008;
constexpr uint32_t kMouseKey_MButton = 0x0010;

// Key data (lParam of the key and character messages): bits 0-15 repeat count, 16-23 scan code,
// 24 extended key, 29 Alt held, 30 the key was already down, 31 the key is being released.
constexpr uint32_t kKeyData_RepeatMask = 0x0000FFFF;
constexpr uint32_t kKeyData_ScanShift = 16;
constexpr uint32_t kKeyData_Extended = 1u << 24;
constexpr uint32_t kKeyData_AltDown = 1u << 29;
constexpr uint32_t kKeyData_PreviousDown = 1u << 30;
constexpr uint32_t kKeyData_Released = 1u << 31;

// Packs a point as x in the low and y in the high 16 bits, each as a signed 16-bit number.
inline LParam PackPoint(int32_t x, int32_t y)
{
    uint32_t word = static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
    return static_cast<LParam>(word);
}

// The signed 16-bit x of a packed point.
inline int32_t PointX(LParam packed) { return static_cast<int16_t>(packed & 0xFFFF); }

// The signed 16-bit y of a packed point.
inline int32_t PointY(LParam packed) { return static_cast<int16_t>((packed >> 16) & 0xFFFF); }
