#pragma once
// Pointer gestures of the X server's own pointer beyond a single click (tests/support/with-window-manager runs them):
// a double click and a drag, as a user's mouse makes them, delivered to the window under the pointer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "real_input.h"

namespace kvz::testing {

// A point of the form's caption band at height Y (window coordinates) that no item of the band takes: the form's own
// answer to where the pointer is. (-1, -1) when the band has none.
inline pf::ui::Point CaptionBandPoint(pf::ui::Form& F, int Y) {
  for (int x = F.width() / 2; x > 40; x -= 7)
    if (F.perform(pf::ui::WM_NCHITTEST, 0, pf::ui::makeLParam(F.left() + x, F.top() + Y)) == pf::ui::HTCAPTION)
      return {x, Y};
  return {-1, -1};
}

// Two clicks at a point of the form's window, closer in time than the double-click time.
inline void RealDoubleClick(const pf::ui::Form& F, pf::ui::Point P) {
  // No "--sync": it waits for a motion the server never reports when the pointer is already there (see RealMove).
  const std::string cmd = "xdotool mousemove --window " + std::to_string(pf::ui::test::nativeWindowId(F)) +
                          " " + std::to_string(P.x) + " " + std::to_string(P.y) + " click --repeat 2 --delay 60 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The window's place as the X server holds it (its upper-left corner on the screen); far off the screen while the
// server does not show it.
inline pf::ui::Point ServerPlace(const pf::ui::Form& F) {
  const ServerWindow w = ServerWindowOf(F);
  return w.viewable ? pf::ui::Point{w.rect.left, w.rect.top} : pf::ui::Point{-100000, -100000};
}

// True when the form is maximized for the program and the X server shows it so: on the work area's corner, as wide.
inline bool Maximized(const pf::ui::Form& F) {
  const pf::rtl::Rect wa = pf::ui::screen().workAreaRect();
  return F.windowState() == pf::ui::wsMaximized && F.left() == wa.left && F.top() == wa.top &&
         F.width() == wa.width() && ServerPlace(F) == pf::ui::Point{wa.left, wa.top};
}

// The left button pressed at a point of the form's window, the pointer moved by (Dx, Dy) with the button held, in
// steps of at most Step pixels each way (0: in one jump), and released there; the program runs its loop between
// the steps, as it does between a user's, and hears of the press and of each step before the next, until the
// window goes with the pointer (the window manager then holds the pointer: the program hears no more of it).
inline void RealDrag(const pf::ui::Form& F, pf::ui::Point From, int Dx, int Dy, int Step = 0) {
  const pf::ui::Point pressed{F.left() + From.x, F.top() + From.y};
  const pf::ui::Point placed = ServerPlace(F);
  RealMove(F, From);
  RealButton(true);
  ASSERT_TRUE(WaitUntil("the press heard", [] { return pf::ui::primaryButtonDown(); }));
  const auto part = [Step](int left) { return Step > 0 ? std::clamp(left, -Step, Step) : left; };
  for (int x = 0, y = 0; x != Dx || y != Dy;) {
    const int sx = part(Dx - x), sy = part(Dy - y);
    const std::string cmd = "xdotool mousemove_relative --sync -- " + std::to_string(sx) + " " + std::to_string(sy);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    x += sx;
    y += sy;
    const pf::ui::Point to{pressed.x + x, pressed.y + y};
    ASSERT_TRUE(WaitUntil("the move to " + std::to_string(x) + "," + std::to_string(y) + " heard",
                          [&] { return pf::ui::cursorPos() == to || ServerPlace(F) != placed; }));
  }
  RealButton(false);
}

}  // namespace kvz::testing
