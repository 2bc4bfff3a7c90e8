#pragma once
// Ordered start-up and shut-down of the program's units (text modules, colour names, picture library ...).

#include <functional>
#include <string>

namespace pf::rtl {

class Startup {
public:
  using Step = std::function<void()>;
  // Registers a unit; a unit registered twice under one name replaces the earlier entry.
  static void add(int order, const std::string& name, Step init, Step fini = {});
  // Runs the init steps in ascending order (ties in registration order), each unit once.
  static void runInit();
  // Runs the fini steps of the initialised units in descending order; a failing step does not stop the others.
  static void runFini();
  static bool initialised(const std::string& name);
  // Forgets every unit (tests).
  static void reset();
};

}  // namespace pf::rtl
