/*
 * Builds folder paths for test files, creating missing parents, and returns them ending in a slash
 * so a file name can be appended directly.
 */
#include "test_output.h"

#include <cstdlib>
#include <filesystem>

namespace kvz::testing {
std::string testOutputDir(const std::string& sub) {
    const char* base = std::getenv("KVZ_TEST_OUTPUT");
    std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path() / "kvz-test-output";
    // Appending an empty sub would add a separator of its own, and the result would end in two
    // slashes.
    if (!sub.empty()) dir /= sub;
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

std::string scratchDir(const std::string& sub) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "scratch" / sub;
    // An existing folder is kept with its contents; failure to create one throws.
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}
}  // namespace kvz::testing
