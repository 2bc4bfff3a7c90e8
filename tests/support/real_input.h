#pragma once
// Real input through the X server and the window manager's own stacking, for the tests run on a private virtual
// display with openbox (tests/support/with-window-manager): the pointer and the keys are the X server's, so the
// window manager sees them as it sees a user's.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "pf/ui/application.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"
#include "pf/ui/testing_windows.h"
#include "wait_until.h"

namespace kvz::testing {

// True when the run has a display with a window manager (the runner sets the xcb platform).
inline bool OnManagedDisplay() {
  const char* p = std::getenv("QT_QPA_PLATFORM");
  return p && std::string(p) == "xcb";
}

inline std::string CommandOutput(const std::string& Command) {
  std::string out;
  if (FILE* p = ::popen(Command.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The client windows as the window manager stacks them, bottom first.
inline std::vector<std::uint64_t> ManagerStacking() {
  const std::string text = CommandOutput("xprop -root -notype _NET_CLIENT_LIST_STACKING 2>/dev/null");
  std::vector<std::uint64_t> ids;
  for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
    ids.push_back(std::stoull(text.substr(at), nullptr, 16));
  return ids;
}

// The window the window manager made active (the one the keys go to); 0 when none.
inline std::uint64_t ActiveWindowId() {
  const std::string text = CommandOutput("xdotool getactivewindow 2>/dev/null");
  return text.empty() ? 0 : std::stoull(text);
}

// Position of a window in the manager's stacking (higher is nearer the top); -1 when not listed.
inline int Level(const std::vector<std::uint64_t>& Stacking, std::uint64_t Id) {
  const auto it = std::find(Stacking.begin(), Stacking.end(), Id);
  return it == Stacking.end() ? -1 : static_cast<int>(it - Stacking.begin());
}
inline int Level(const std::vector<std::uint64_t>& Stacking, const pf::ui::Form& F) {
  return Level(Stacking, pf::ui::test::nativeWindowId(F));
}

inline std::string Describe(const std::vector<std::uint64_t>& Stacking) {
  std::ostringstream s;
  for (std::uint64_t id : Stacking) {
    std::string name = "?";
    for (pf::ui::Form* f : pf::ui::screen().forms())
      if (pf::ui::test::nativeWindowId(*f) == id) name = f->name().empty() ? f->className() : f->name();
    s << name << " ";
  }
  return s.str();
}

// The X pointer moved to a point of the form's window, as the user's mouse moves it. No "--sync": xdotool waits
// for a motion the server never reports when the pointer is already there; the server takes xdotool's requests in
// order, so a click sent after the move lands where it moved to. A test that needs the program to have seen the
// move waits for it (ProgramPointerAt).
inline void RealMove(const pf::ui::Form& F, pf::ui::Point P) {
  const std::string cmd = "xdotool mousemove --window " + std::to_string(pf::ui::test::nativeWindowId(F)) + " " +
                          std::to_string(P.x) + " " + std::to_string(P.y);
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A real click of the X server's pointer at a point of the form's window, as the user's mouse makes it: the
// window manager sees it as it sees any click. Button 1 is the left one, 2 the middle one.
inline void RealClick(const pf::ui::Form& F, pf::ui::Point P, int Button = 1) {
  const std::string cmd = "xdotool mousemove --window " + std::to_string(pf::ui::test::nativeWindowId(F)) + " " +
                          std::to_string(P.x) + " " + std::to_string(P.y) + " click " + std::to_string(Button);
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The same at a screen point over the form's window (the form's own screen rectangle, as the kernel holds it).
inline void RealMoveTo(const pf::ui::Form& F, pf::ui::Point Screen) {
  RealMove(F, {Screen.x - F.left(), Screen.y - F.top()});
}
inline void RealClickAt(const pf::ui::Form& F, pf::ui::Point Screen, int Button = 1) {
  RealClick(F, {Screen.x - F.left(), Screen.y - F.top()}, Button);
}
// A click at a point of a control, in its client coordinates, through its form's window.
inline void RealClickOn(const pf::ui::Control& C, pf::ui::Point P, int Button = 1) {
  const pf::ui::Form* f = C.parentForm();
  ASSERT_NE(f, nullptr);
  RealClickAt(*f, C.clientToScreen(P), Button);
}

// The left button of the X pointer going down or up where the pointer is.
inline void RealButton(bool Down) {
  const std::string cmd = std::string("xdotool ") + (Down ? "mousedown" : "mouseup") + " 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A real key press of the X server's keyboard: it goes where the window system sends the keys.
inline void RealKey(const std::string& Key) {
  const std::string cmd = "xdotool key --clearmodifiers " + Key;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Text typed on the X server's keyboard.
inline void RealType(const std::string& Text) {
  const std::string cmd = "xdotool type --clearmodifiers '" + Text + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The X window under the real pointer, one of the root's own children (a window manager's frame, a drop-down); 0
// when none.
inline std::uint64_t PointerWindowId() {
  const std::string text = CommandOutput("xdotool getmouselocation --shell 2>/dev/null");
  const std::size_t at = text.find("WINDOW=");
  return at == std::string::npos ? 0 : std::stoull(text.substr(at + 7));
}

// The window of the root's own children that holds Id: the window manager's frame around a client window, or the
// window itself when it has none (a drop-down); 0 when the server knows no such window.
inline std::uint64_t ScreenWindowOf(std::uint64_t Id) {
  for (int depth = 0; Id && depth < 16; ++depth) {
    const std::string text = CommandOutput("xwininfo -children -id " + std::to_string(Id) + " 2>/dev/null");
    const std::size_t at = text.find("Parent window id: ");
    if (at == std::string::npos) return 0;
    if (text.find("(the root window)", at) < text.find('\n', at)) return Id;
    Id = std::stoull(text.substr(at + 18), nullptr, 16);
  }
  return 0;
}

// True when the X pointer is over the form's window, nothing of the screen's over it there: the server sends the
// pointer's clicks to it.
inline bool PointerOver(const pf::ui::Form& F) {
  const std::uint64_t under = PointerWindowId();
  return under && under == ScreenWindowOf(pf::ui::test::nativeWindowId(F));
}

// What the X server says of the form's window: shown or not, and where on the screen.
struct ServerWindow {
  bool viewable = false;
  pf::rtl::Rect rect{0, 0, 0, 0};
};
inline ServerWindow ServerWindowOf(std::uint64_t id) {
  ServerWindow out;
  if (!id) return out;
  const std::string text = CommandOutput("xwininfo -id " + std::to_string(id) + " 2>/dev/null");
  out.viewable = text.find("Map State: IsViewable") != std::string::npos;
  const auto number = [&](const char* label) {
    const std::size_t at = text.find(label);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + std::string(label).size());
  };
  const int x = number("Absolute upper-left X:"), y = number("Absolute upper-left Y:");
  out.rect = pf::rtl::Rect::fromBounds(x, y, number("Width:"), number("Height:"));
  return out;
}
inline ServerWindow ServerWindowOf(const pf::ui::Form& F) { return ServerWindowOf(pf::ui::test::nativeWindowId(F)); }

// True when the X server shows the form's window (mapped and viewable), as the window manager placed it.
inline bool Viewable(const pf::ui::Form& F) { return ServerWindowOf(F).viewable; }

// True when the X server shows the form's window where the kernel holds the form: the window manager placed it as
// asked, or the kernel heard where it went. Points a test computes from the form's rectangle then are the
// screen's.
inline bool Placed(const pf::ui::Form& F) {
  const ServerWindow w = ServerWindowOf(F);
  return w.viewable && w.rect.left == F.left() && w.rect.top == F.top() && w.rect.width() == F.width() &&
         w.rect.height() == F.height();
}

// True when the window manager has made the form's window the active one.
inline bool ManagerActivated(const pf::ui::Form& F) { return ActiveWindowId() == pf::ui::test::nativeWindowId(F); }

// The client window that has the X server's keyboard focus (set at once by whoever activates a window, before the
// manager names it active); 0 when none.
inline std::uint64_t KeyboardWindowId() {
  const std::string text = CommandOutput("xdotool getwindowfocus 2>/dev/null");
  return text.empty() ? 0 : std::stoull(text);
}

// True when the form is the active one for the X server (the keys go to its window), for the window manager and for
// the kernel.
inline bool Active(const pf::ui::Form& F) {
  const std::uint64_t id = pf::ui::test::nativeWindowId(F);
  return pf::ui::screen().activeForm() == &F && ActiveWindowId() == id && KeyboardWindowId() == id;
}

// True when the window manager stacks the window Upper above Lower (both listed).
inline bool StackedAbove(std::uint64_t Upper, std::uint64_t Lower) {
  const auto s = ManagerStacking();
  const int u = Level(s, Upper), l = Level(s, Lower);
  return u >= 0 && l >= 0 && u > l;
}
inline bool StackedAbove(const pf::ui::Form& Upper, const pf::ui::Form& Lower) {
  return StackedAbove(pf::ui::test::nativeWindowId(Upper), pf::ui::test::nativeWindowId(Lower));
}

// True when the program has taken in the pointer at a screen point (its last mouse input was there).
inline bool ProgramPointerAt(pf::ui::Point Screen) {
  const pf::ui::Point p = pf::ui::cursorPos();
  return p.x == Screen.x && p.y == Screen.y;
}

// The clicks the program has taken in since the watch started: releases of a mouse button, whichever of its windows
// they reached, a blocked one included. A count that went up is the sign that comes after a click: what it did (or
// did not do) is done by then.
class InputWatch {
public:
  InputWatch()
      : mouse_(pf::ui::application().addMouseHook([this] {
          for (int b = 0; b < 3; ++b) {
            const bool down = pf::ui::inputState().buttonDown[b];
            if (down_[b] && !down) ++releases_;
            down_[b] = down;
          }
        })) {}
  ~InputWatch() { pf::ui::application().removeMouseHook(mouse_); }
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;
  int releases() const { return releases_; }

private:
  bool down_[3] = {pf::ui::inputState().buttonDown[0], pf::ui::inputState().buttonDown[1],
                   pf::ui::inputState().buttonDown[2]};
  int releases_ = 0;
  int mouse_;
};

// Waits until the window manager has handled all the input the X server took before the call (a click it raises or
// activates a window for), for a check of what the program then does. The server hands the manager that input
// and, after it, a change of the form's window name; the manager shows it has read the name by naming the window
// anew (_NET_WM_VISIBLE_NAME). The window's name is given back after.
inline ::testing::AssertionResult ManagerCaughtUp(const pf::ui::Form& Managed) {
  static int marks = 0;
  const std::string id = std::to_string(pf::ui::test::nativeWindowId(Managed));
  const std::string mark = "kvz-mark-" + std::to_string(++marks);
  const std::string named = CommandOutput("xprop -id " + id + " -notype _NET_WM_NAME 2>/dev/null");
  const std::string set = "xdotool set_window --name " + mark + " " + id;
  if (std::system(set.c_str()) != 0) return ::testing::AssertionFailure() << set;
  const ::testing::AssertionResult seen = WaitUntil("the window manager caught up with the input", [&] {
    return CommandOutput("xprop -id " + id + " -notype _NET_WM_VISIBLE_NAME 2>/dev/null").find(mark) !=
           std::string::npos;
  });
  const std::size_t from = named.find('"'), to = named.rfind('"');
  if (from != std::string::npos && to > from) {
    std::string name = named.substr(from + 1, to - from - 1), quoted = "'";
    for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string back = "xdotool set_window --name " + quoted + "' " + id;
    (void)std::system(back.c_str());
  }
  return seen;
}

// A real click at a point of a control, and the loop run until the program has taken it in.
inline ::testing::AssertionResult RealClickTaken(const pf::ui::Control& C, pf::ui::Point P, const std::string& What) {
  InputWatch input;
  RealClickOn(C, P);
  return WaitUntil(What + " taken in", [&] { return input.releases() > 0; });
}

}  // namespace kvz::testing
