#pragma once
// Environment variables of the process.

#include <string>

namespace pf::os {

// Value of a variable; empty when it is not set.
std::string getEnv(const std::string& name);
bool hasEnv(const std::string& name);
// Sets or replaces a variable; EOSError for an invalid name (empty or holding '=').
void setEnv(const std::string& name, const std::string& value);
void unsetEnv(const std::string& name);

}  // namespace pf::os
