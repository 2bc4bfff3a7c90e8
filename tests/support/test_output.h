#pragma once
// Where tests leave files worth looking at (rendered forms as PNG, logs): <build>/test-output/<sub>.
#include <string>

namespace kvz::testing {
std::string testOutputDir(const std::string& sub = "");
}
