#pragma once
// Measuring switched on for one test as a user switches it on: [Perf] Enabled=1 in Defaults.Ini of a fresh program
// folder, the temporary folder (where the table is dumped) inside it; everything is put back afterwards.
// Header-only: the test links the services and pf_os itself.

#include <string>

#include "pf/os/env.h"
#include "services/KalvPerf.h"
#include "temp_program_folder.h"

class ScopedMeasuring {
public:
  ScopedMeasuring() : savedTemp_(pf::os::getEnv("TEMP")) {
    pf::os::setEnv("TEMP", dir_.path());
    dir_.write("Defaults.Ini", "[Perf]\r\nEnabled=1\r\n");
    PerfInit();
  }
  ~ScopedMeasuring() {
    PerfFini();
    if (savedTemp_.empty()) pf::os::unsetEnv("TEMP");
    else pf::os::setEnv("TEMP", savedTemp_);
  }
  ScopedMeasuring(const ScopedMeasuring&) = delete;
  ScopedMeasuring& operator=(const ScopedMeasuring&) = delete;
  const TempProgramFolder& folder() const { return dir_; }

private:
  TempProgramFolder dir_;
  std::string savedTemp_;
};
