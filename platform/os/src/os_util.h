#pragma once
// Small helpers shared by the os sources.

#include <cerrno>
#include <string>
#include <system_error>

#include "pf/rtl/exceptions.h"

namespace pf::os::detail {

inline std::string errnoText(int err) { return std::system_category().message(err); }

[[noreturn]] inline void throwOSError(const std::string& what, int err) {
  throw rtl::EOSError(what + ": " + errnoText(err), err);
}

inline std::string withTrailingSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace pf::os::detail
