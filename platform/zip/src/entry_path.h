#pragma once
// Turns a member name into a path relative to the extraction folder, or says why it is unsafe.

#include <string>

namespace pf::zip::detail {

// '\' becomes '/'.
std::string normaliseName(std::string name);

struct EntryPath {
  // '/'-separated, no empty or "." parts; ends with '/' for a folder; empty for the target folder itself
  std::string relative;
  std::string unsafeReason;  // empty when the path is safe
};

EntryPath checkEntryPath(const std::string& rawName, bool isSymlink);

}  // namespace pf::zip::detail
