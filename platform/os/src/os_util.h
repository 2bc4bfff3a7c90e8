#pragma once
// Small helpers shared by the os sources.

#include <string>

namespace pf::os::detail {

inline std::string withTrailingSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace pf::os::detail
