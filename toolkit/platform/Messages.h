// Window message, key and command numbers. They keep the values of the system
// the toolkit and the program were first written for, so that message
// handlers read like the program's documents.
#pragma once

#include "toolkit/platform/Types.h"

namespace VellumUI {

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
// The window's scale factor changed (it moved to a screen of another
// density, or the desktop's scale was changed): wParam is the new factor.
// The window has been invalidated whole.
constexpr UINT WM_SCALECHANGED = 0x02E0;
constexpr UINT WM_USER = 0x0400;

// Reflected notifications of hosted native children carry the message number
// plus this offset.
constexpr UINT kReflectOffset = 0x2000;

// WM_SYSCOMMAND commands.
constexpr WPARAM SC_CLOSE = 0xF060;

// WM_SIZE types.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_NCHITTEST result of the caption.
constexpr LRESULT HTCAPTION = 2;

// Button and modifier flags in wparam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// One notch of the wheel in the high word of WM_MOUSEWHEEL's wparam.
constexpr int WHEEL_DELTA = 120;

constexpr WPARAM MakeWheelParam(int delta, WPARAM keys) {
    return (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16) | (keys & 0xFFFF);
}
constexpr int WheelDeltaFromParam(WPARAM wparam) {
    return static_cast<std::int16_t>((wparam >> 16) & 0xFFFF);
}
// Smooth-scrolling devices report fractions of a notch, while the controls
// scroll once per whole notch: `rest` collects the movement (in notches)
// and the whole notches taken from it come back as a wheel delta, a
// multiple of WHEEL_DELTA; 0 while less than a notch has gathered.
inline int TakeWholeNotches(double& rest, double notches) {
    rest += notches;
    const int whole = static_cast<int>(rest); // toward zero, keeping the sign
    rest -= whole;
    return whole * WHEEL_DELTA;
}

// Key data in lparam of key messages: repeat count in bits 0-15, the key's
// set-1 scan code (without the E0 prefix) in bits 16-23, the extended-key
// flag (E0-prefixed keys: the navigation block, right Ctrl and Alt, keypad
// Enter and /) in bit 24, and for a release bits 30 and 31. A back end that
// cannot tell the scan code leaves it 0.
constexpr LPARAM kKeyDataExtended = LPARAM{1} << 24;
constexpr LPARAM kKeyDataReleased = (LPARAM{1} << 30) | (LPARAM{1} << 31);
constexpr LPARAM MakeKeyData(unsigned scanCode, bool extended, bool released) {
    return 1 | (static_cast<LPARAM>(scanCode & 0xFF) << 16) | (extended ? kKeyDataExtended : 0) |
           (released ? kKeyDataReleased : 0);
}
constexpr unsigned KeyScanFromData(LPARAM data) {
    return static_cast<unsigned>((data >> 16) & 0xFF);
}
constexpr bool IsExtendedKeyData(LPARAM data) {
    return (data & kKeyDataExtended) != 0;
}

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Virtual-key codes.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C; // keypad 5 with NumLock off
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F24 = 0x87;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_OEM_1 = 0xBA;
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_COMMA = 0xBC;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_OEM_PERIOD = 0xBE;
constexpr UINT VK_OEM_2 = 0xBF;
constexpr UINT VK_OEM_3 = 0xC0;
constexpr UINT VK_OEM_4 = 0xDB;
constexpr UINT VK_OEM_5 = 0xDC;
constexpr UINT VK_OEM_6 = 0xDD;
constexpr UINT VK_OEM_7 = 0xDE;
constexpr int kVirtualKeyCount = 256;

// WM_GETMINMAXINFO's lParam: the window fills in the sizes it wants before
// it is shown; 0 in a size means no limit. The platform applies the tracking
// sizes to the native window (the user cannot resize it past them) and the
// maximised size when the window is maximised.
struct MinMaxInfo {
    Point ptReserved;
    Point ptMaxSize;      // size when maximised
    Point ptMaxPosition;  // position when maximised
    Point ptMinTrackSize; // smallest size the user can give it
    Point ptMaxTrackSize; // largest size the user can give it
};

} // namespace VellumUI
