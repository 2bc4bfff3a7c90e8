#pragma once
// Pointer gestures of the X server's own pointer beyond a single click (tests/support/with-window-manager runs them):
// a double click and a drag, as a user's mouse makes them, delivered to the window under the pointer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "real_input.h"

namespace kvz::testing {

// Two clicks at a point of the form's window, closer in time than the double-click time.
inline void RealDoubleClick(const pf::ui::Form& F, pf::ui::Point P) {
  // No "--sync": it waits for a motion the server never reports when the pointer is already there (see RealMove).
  const std::string cmd = "xdotool mousemove --window " + std::to_string(pf::ui::test::nativeWindowId(F)) +
                          " " + std::to_string(P.x) + " " + std::to_string(P.y) + " click --repeat 2 --delay 60 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The left button pressed at a point of the form's window, the pointer moved by (Dx, Dy) with the button held, and
// released there; the program runs its loop between the steps, as it does between a user's, and hears of the press
// and of the move before the next step.
inline void RealDrag(const pf::ui::Form& F, pf::ui::Point From, int Dx, int Dy) {
  const pf::ui::Point pressed{F.left() + From.x, F.top() + From.y};
  RealMove(F, From);
  RealButton(true);
  ASSERT_TRUE(WaitUntil("the press heard", [] { return pf::ui::primaryButtonDown(); }));
  const std::string cmd = "xdotool mousemove_relative --sync -- " + std::to_string(Dx) + " " + std::to_string(Dy);
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const pf::ui::Point to{pressed.x + Dx, pressed.y + Dy};
  ASSERT_TRUE(WaitUntil("the move heard", [&] { return pf::ui::cursorPos() == to; }));
  RealButton(false);
}

// The window's place as the X server holds it (its upper-left corner on the screen); far off the screen while the
// server does not show it.
inline pf::ui::Point ServerPlace(const pf::ui::Form& F) {
  const ServerWindow w = ServerWindowOf(F);
  return w.viewable ? pf::ui::Point{w.rect.left, w.rect.top} : pf::ui::Point{-100000, -100000};
}

}  // namespace kvz::testing
