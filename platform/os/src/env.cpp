/*
 * Wraps the process environment: reading a variable reports no error, while a failed change throws
 * EOSError with the errno reason.
 */
#include "pf/os/env.h"

#include <cerrno>
#include <cstdlib>

#include "pf/rtl/exceptions.h"

namespace pf::os {

std::string getEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // Unset and set-to-nothing both come back empty; hasEnv tells them apart.
  return value ? std::string(value) : std::string();
}

bool hasEnv(const std::string& name) { return std::getenv(name.c_str()) != nullptr; }

void setEnv(const std::string& name, const std::string& value) {
  // The 1 overwrites an existing value.
  if (::setenv(name.c_str(), value.c_str(), 1) != 0)
    throw rtl::EOSError::fromErrno(errno, "Cannot set the environment variable \"" + name + "\"");
}

void unsetEnv(const std::string& name) {
  if (::unsetenv(name.c_str()) != 0)
    throw rtl::EOSError::fromErrno(errno, "Cannot remove the environment variable \"" + name + "\"");
}

}  // namespace pf::os
