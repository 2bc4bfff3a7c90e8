#pragma once
// The texts of the toolkit's dialog that runs now (pf::ui::test::runningToolkitDialog), read once they have settled.
// A dialog fills some of its widgets after it shows: a file dialog lists its folder from a thread of its own and the
// loop sorts the rows afterwards, the print dialogs ask the printing system for devices and paper. One read as soon
// as the dialog is active may catch its lists half filled, the more so on a busy machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "pf/ui/testing_windows.h"
#include "wait_until.h"

namespace kvz::testing {

// Runs the event loop until the running dialog's texts are not empty, name File among them when one is given, and
// read the same over several loop runs in a row, for a while; then Texts holds them. Past the usual deadline it fails
// naming What and printing the last two reads. Use it as ASSERT_TRUE(SettledDialogTexts(...)).
inline ::testing::AssertionResult SettledDialogTexts(const std::string& What, std::vector<std::string>& Texts,
                                                     const std::string& File = {}) {
  constexpr int kSameRuns = 5;
  constexpr auto kSameFor = std::chrono::milliseconds(250);
  std::vector<std::string> before, last;
  int same = 0;
  auto since = std::chrono::steady_clock::now();
  const bool settled = WaitUntil("the texts of the " + What + " settled", [&] {
    std::vector<std::string> now = pf::ui::test::runningToolkitDialog().texts;
    const bool filled = !now.empty() && (File.empty() || std::find(now.begin(), now.end(), File) != now.end());
    if (filled && now == last) {
      ++same;
    } else {
      same = 0;
      since = std::chrono::steady_clock::now();
    }
    before = std::move(last);
    last = std::move(now);
    return same >= kSameRuns && std::chrono::steady_clock::now() - since >= kSameFor;
  });
  if (settled) {
    Texts = last;
    return ::testing::AssertionSuccess();
  }
  Texts = last;
  auto failure = ::testing::AssertionFailure();
  failure << "the texts of the " << What << " never settled";
  if (!File.empty()) failure << " naming " << File;
  return failure << "; the last read (" << last.size() << "): " << ::testing::PrintToString(last)
                 << "; the read before it (" << before.size() << "): " << ::testing::PrintToString(before);
}

}  // namespace kvz::testing
