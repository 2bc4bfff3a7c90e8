#pragma once
// Where tests leave files worth looking at (rendered forms as PNG, logs): <build>/test-output/<sub>.
#include <string>

namespace kvz::testing {
std::string testOutputDir(const std::string& sub = "");
// Scratch a test writes and reads back (settings, logs it checks): <the entry's own temporary folder>/<sub>, created.
// It goes with the entry, and another run of the same build tree beside this one has its own.
std::string scratchDir(const std::string& sub);
}
