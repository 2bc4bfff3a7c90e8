#pragma once
// A wait on what the program does at its own pace (a timer's tick, a window the window system shows, a click the
// X server hands over): the event loop runs until a named condition holds, never a fixed time.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "pf/ui/testing.h"

namespace kvz::testing {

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

}  // namespace kvz::testing
