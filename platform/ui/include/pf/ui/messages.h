#pragma once
// Window messages by number: the Windows numbering is kept so handlers written against it work unchanged.
// Controls answer them through perform() (hooks, then wndProc, then the class's default handling);
// postMessage queues them behind the pending input, in order, and drops them when the target is gone.

#include <pf/ui/uitypes.h>

#include <cstdint>
#include <functional>

namespace pf::ui {

class WinControl;

struct Message {
  std::uint32_t msg = 0;
  std::intptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::intptr_t result = 0;
};

constexpr int loWord(std::intptr_t v) { return static_cast<int>(static_cast<std::uint32_t>(v) & 0xFFFF); }
constexpr int hiWord(std::intptr_t v) { return static_cast<int>((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF); }
constexpr int getXLParam(std::intptr_t v) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) & 0xFFFF); }
constexpr int getYLParam(std::intptr_t v) { return static_cast<std::int16_t>((static_cast<std::uint32_t>(v) >> 16) & 0xFFFF); }
constexpr std::intptr_t makeLParam(int lo, int hi) {
  return static_cast<std::intptr_t>(static_cast<std::int32_t>((static_cast<std::uint32_t>(hi) << 16) |
                                                              (static_cast<std::uint32_t>(lo) & 0xFFFF)));
}
constexpr std::intptr_t makeWParam(int lo, int hi) { return makeLParam(lo, hi); }

// ---- message numbers -----------------------------------------------------------------------------
enum : std::uint32_t {
  WM_NULL = 0x00, WM_CREATE = 0x01, WM_DESTROY = 0x02, WM_MOVE = 0x03, WM_SIZE = 0x05, WM_ACTIVATE = 0x06,
  WM_SETFOCUS = 0x07, WM_KILLFOCUS = 0x08, WM_ENABLE = 0x0A, WM_SETREDRAW = 0x0B, WM_SETTEXT = 0x0C,
  WM_GETTEXT = 0x0D, WM_GETTEXTLENGTH = 0x0E, WM_PAINT = 0x0F, WM_CLOSE = 0x10, WM_QUIT = 0x12,
  WM_ERASEBKGND = 0x14, WM_SHOWWINDOW = 0x18, WM_SETTINGCHANGE = 0x1A, WM_ACTIVATEAPP = 0x1C,
  WM_CANCELMODE = 0x1F, WM_SETCURSOR = 0x20, WM_MOUSEACTIVATE = 0x21, WM_GETMINMAXINFO = 0x24,
  WM_SETFONT = 0x30, WM_WINDOWPOSCHANGING = 0x46, WM_WINDOWPOSCHANGED = 0x47, WM_CONTEXTMENU = 0x7B,
  WM_NCCREATE = 0x81, WM_NCDESTROY = 0x82, WM_NCCALCSIZE = 0x83, WM_NCHITTEST = 0x84, WM_NCPAINT = 0x85,
  WM_NCACTIVATE = 0x86, WM_GETDLGCODE = 0x87, WM_NCMOUSEMOVE = 0xA0, WM_NCLBUTTONDOWN = 0xA1,
  WM_NCLBUTTONUP = 0xA2, WM_NCLBUTTONDBLCLK = 0xA3, WM_NCRBUTTONDOWN = 0xA4, WM_NCRBUTTONUP = 0xA5,
  WM_NCRBUTTONDBLCLK = 0xA6, WM_NCMBUTTONDOWN = 0xA7, WM_NCMBUTTONUP = 0xA8,
  WM_KEYDOWN = 0x100, WM_KEYUP = 0x101, WM_CHAR = 0x102, WM_SYSKEYDOWN = 0x104, WM_SYSKEYUP = 0x105,
  WM_SYSCHAR = 0x106, WM_COMMAND = 0x111, WM_SYSCOMMAND = 0x112, WM_TIMER = 0x113, WM_HSCROLL = 0x114,
  WM_VSCROLL = 0x115, WM_MOUSEMOVE = 0x200, WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202,
  WM_LBUTTONDBLCLK = 0x203, WM_RBUTTONDOWN = 0x204, WM_RBUTTONUP = 0x205, WM_RBUTTONDBLCLK = 0x206,
  WM_MBUTTONDOWN = 0x207, WM_MBUTTONUP = 0x208, WM_MBUTTONDBLCLK = 0x209, WM_MOUSEWHEEL = 0x20A,
  WM_PARENTNOTIFY = 0x210, WM_CAPTURECHANGED = 0x215, WM_MOUSELEAVE = 0x2A3, WM_CUT = 0x300,
  WM_COPY = 0x301, WM_PASTE = 0x302, WM_CLEAR = 0x303, WM_PRINT = 0x317, WM_PRINTCLIENT = 0x318,
  WM_USER = 0x400, WM_APP = 0x8000,
  BM_CLICK = 0xF5,
};

// The platform's own notifications (private range; no caller depends on the numbers).
enum : std::uint32_t {
  CM_BASE = 0xB000,
  CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1, CM_ENTER = CM_BASE + 2, CM_EXIT = CM_BASE + 3,
  CM_MOUSEENTER = CM_BASE + 4, CM_MOUSELEAVE = CM_BASE + 5, CM_ENABLEDCHANGED = CM_BASE + 6,
  CM_COLORCHANGED = CM_BASE + 7, CM_PARENTCOLORCHANGED = CM_BASE + 8, CM_FONTCHANGED = CM_BASE + 9,
  CM_PARENTFONTCHANGED = CM_BASE + 10, CM_TEXTCHANGED = CM_BASE + 11, CM_SHOWINGCHANGED = CM_BASE + 12,
  CM_VISIBLECHANGED = CM_BASE + 13, CM_DIALOGCHAR = CM_BASE + 14, CM_DIALOGKEY = CM_BASE + 15,
  CM_WANTSPECIALKEY = CM_BASE + 16, CM_GETDATALINK = CM_BASE + 17, CM_HINTSHOW = CM_BASE + 18,
  CM_CONTROLCHANGE = CM_BASE + 19, CM_FOCUSCHANGED = CM_BASE + 20, CM_SYSCOLORCHANGE = CM_BASE + 21,
  CM_RECREATEWND = CM_BASE + 22, CM_INVALIDATE = CM_BASE + 23, CM_CHILDKEY = CM_BASE + 24,
  CM_BUTTONPRESSED = CM_BASE + 25, CM_PARENTSHOWHINTCHANGED = CM_BASE + 26,
  // A control's own notification (high word of wParam: the code), sent to the control itself.
  CN_COMMAND = CM_BASE + 0x100,
  // A control's own notification with a negative code (wParam: the code), sent to the control itself.
  CN_NOTIFY = CM_BASE + 0x101,
  // An edit asks its own window procedure for the colours it is drawn in (wParam: a CtlColors record, which the
  // handlers may change): CN_CTLCOLOREDIT while it can be edited, CN_CTLCOLORSTATIC while it is read-only or
  // disabled. Sent after the edit's colour, font, read-only or enabled state changed and when it is created.
  CN_CTLCOLOREDIT = CM_BASE + 0x102,
  CN_CTLCOLORSTATIC = CM_BASE + 0x103,
};
// Notification codes of CN_COMMAND from a combo box: its list opens, its list closed.
enum : int { CBN_DROPDOWN = 7, CBN_CLOSEUP = 8 };
// Notification codes of CN_NOTIFY from a date picker: its calendar opens, its calendar closed.
enum : int { DTN_DROPDOWN = -754, DTN_CLOSEUP = -753 };

// The colours an edit is drawn in, as CN_CTLCOLOREDIT and CN_CTLCOLORSTATIC hand them round.
struct CtlColors {
  Color textColor;
  Color backColor;
};

// Hit-test codes.
enum : int {
  HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3, HTGROWBOX = 4,
  HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7, HTMINBUTTON = 8, HTMAXBUTTON = 9, HTLEFT = 10, HTRIGHT = 11,
  HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17,
  HTBORDER = 18, HTCLOSE = 20, HTHELP = 21,
};

enum : int { SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060,
             SC_RESTORE = 0xF120 };
enum : int { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum : int { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : int { DLGC_WANTARROWS = 1, DLGC_WANTTAB = 2, DLGC_WANTALLKEYS = 4, DLGC_WANTMESSAGE = 4, DLGC_HASSETSEL = 8,
             DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_RADIOBUTTON = 0x40, DLGC_WANTCHARS = 0x80,
             DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000 };
enum : int { MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4 };
enum : int { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 0x10 };
enum : unsigned { SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8, SWP_NOACTIVATE = 0x10,
                  SWP_FRAMECHANGED = 0x20, SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80, SWP_NOCOPYBITS = 0x100 };

// Virtual keys.
enum : int {
  VK_LBUTTON = 1, VK_RBUTTON = 2, VK_CANCEL = 3, VK_MBUTTON = 4, VK_BACK = 8, VK_TAB = 9, VK_CLEAR = 12,
  VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27,
  VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
  VK_DOWN = 40, VK_SELECT = 41, VK_PRINT = 42, VK_SNAPSHOT = 44, VK_INSERT = 45, VK_DELETE = 46, VK_HELP = 47,
  VK_LWIN = 91, VK_RWIN = 92, VK_APPS = 93, VK_NUMPAD0 = 96, VK_NUMPAD9 = 105, VK_MULTIPLY = 106, VK_ADD = 107,
  VK_SEPARATOR = 108, VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111, VK_F1 = 112, VK_F2 = 113, VK_F3 = 114,
  VK_F4 = 115, VK_F5 = 116, VK_F6 = 117, VK_F7 = 118, VK_F8 = 119, VK_F9 = 120, VK_F10 = 121, VK_F11 = 122,
  VK_F12 = 123, VK_NUMLOCK = 144, VK_SCROLL = 145, VK_OEM_1 = 186, VK_OEM_PLUS = 187, VK_OEM_COMMA = 188,
  VK_OEM_MINUS = 189, VK_OEM_PERIOD = 190, VK_OEM_2 = 191, VK_OEM_3 = 192, VK_OEM_4 = 219, VK_OEM_5 = 220,
  VK_OEM_6 = 221, VK_OEM_7 = 222,
};

// lParam of WM_GETMINMAXINFO.
struct MinMaxInfo {
  Point reserved;
  Point maxSize;
  Point maxPosition;
  Point minTrackSize;
  Point maxTrackSize;
};

// lParam of WM_NCCALCSIZE: rgrc[0] is the proposed window rectangle (window coordinates, origin 0,0)
// and becomes the client rectangle.
struct NCCalcSizeParams {
  Rect rgrc[3];
};

// lParam of WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED.
struct WindowPos {
  std::intptr_t hwnd = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  unsigned flags = 0;
};

// A window-procedure hook: may handle the message, or call next(m) to pass it on.
using WndProcNext = std::function<void(Message&)>;
using WndProcHook = std::function<void(Message&, const WndProcNext& next)>;

// Queues a message for the target; false when the target is gone.
bool postMessage(WinControl* target, std::uint32_t msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
bool postMessage(std::intptr_t handle, std::uint32_t msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
// Synchronous delivery to a live handle; 0 when the handle is gone.
std::intptr_t sendMessage(std::intptr_t handle, std::uint32_t msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
// The live control behind a handle, or null.
WinControl* findControl(std::intptr_t handle);

}  // namespace pf::ui
