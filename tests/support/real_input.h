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

// The X pointer moved to a point of the form's window, as the user's mouse moves it.
inline void RealMove(const pf::ui::Form& F, pf::ui::Point P) {
  const std::string cmd = "xdotool mousemove --sync --window " + std::to_string(pf::ui::test::nativeWindowId(F)) +
                          " " + std::to_string(P.x) + " " + std::to_string(P.y);
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A real click of the X server's pointer at a point of the form's window, as the user's mouse makes it: the
// window manager sees it as it sees any click.
inline void RealClick(const pf::ui::Form& F, pf::ui::Point P) {
  const std::string cmd = "xdotool mousemove --sync --window " + std::to_string(pf::ui::test::nativeWindowId(F)) +
                          " " + std::to_string(P.x) + " " + std::to_string(P.y) + " click 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The same at a screen point over the form's window (the form's own screen rectangle, as the kernel holds it).
inline void RealMoveTo(const pf::ui::Form& F, pf::ui::Point Screen) {
  RealMove(F, {Screen.x - F.left(), Screen.y - F.top()});
}
inline void RealClickAt(const pf::ui::Form& F, pf::ui::Point Screen) {
  RealClick(F, {Screen.x - F.left(), Screen.y - F.top()});
}
// A click at a point of a control, in its client coordinates, through its form's window.
inline void RealClickOn(const pf::ui::Control& C, pf::ui::Point P) {
  const pf::ui::Form* f = C.parentForm();
  ASSERT_NE(f, nullptr);
  RealClickAt(*f, C.clientToScreen(P));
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

// Runs the event loop until Holds() is true, as a user's program runs it between inputs. The window manager and
// the X server answer at their own pace, and a machine under load may take seconds, so the deadline is generous;
// past it the wait fails naming what never came. Use it as ASSERT_TRUE(WaitUntil("...", [&] { ... })).
inline ::testing::AssertionResult WaitUntil(const std::string& What, const std::function<bool()>& Holds,
                                            std::chrono::milliseconds Deadline = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + Deadline;
  for (;;) {
    if (Holds()) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= end)
      return ::testing::AssertionFailure() << "waited " << Deadline.count() << " ms for: " << What;
    pf::ui::test::pump(10);
  }
}

// The X window under the real pointer (a client window or one of its children); 0 when none.
inline std::uint64_t PointerWindowId() {
  const std::string text = CommandOutput("xdotool getmouselocation --shell 2>/dev/null");
  const std::size_t at = text.find("WINDOW=");
  return at == std::string::npos ? 0 : std::stoull(text.substr(at + 7));
}

// True when the X server shows the form's window (mapped and viewable), as the window manager placed it.
inline bool Viewable(const pf::ui::Form& F) {
  const std::string text =
      CommandOutput("xwininfo -id " + std::to_string(pf::ui::test::nativeWindowId(F)) + " 2>/dev/null");
  return text.find("Map State: IsViewable") != std::string::npos;
}

// True when the window manager has made the form's window the active one.
inline bool ManagerActivated(const pf::ui::Form& F) { return ActiveWindowId() == pf::ui::test::nativeWindowId(F); }

// Waits for the window manager to settle what it does with the windows.
inline void Settle() { pf::ui::test::pump(400); }

}  // namespace kvz::testing
