#pragma once
// Named call counters: number of completed calls and accumulated wall-clock time per name, kept in a counter
// set that a host program creates. Nothing in this system creates g_ProcCounters, so counting stays off.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "pf/rtl/datetime.h"

// One named counter.
class TProcAnaliza {
public:
  std::int32_t Apeluri = 0;  // completed calls
  pf::rtl::DateTime Start;   // date-time of the last start
  double Timp = 0;           // accumulated duration, in days
};

// A set of counters by name; it owns them.
class TProcCounters {
public:
  TProcAnaliza* Find(const std::string& Name) const;
  TProcAnaliza* Add(const std::string& Name);
  int Count() const { return static_cast<int>(FItems.size()); }

private:
  std::map<std::string, std::unique_ptr<TProcAnaliza>> FItems;
};

// The process-wide counter set; nullptr unless a host creates it.
extern TProcCounters* g_ProcCounters;

// Restarts the clock of Name (without counting a call), adding the counter when it is new.
void ProcTimeStart(TProcCounters& Counters, const std::string& Name);
// Counts one completed call of Name and adds the time since its start; nothing for an unknown name.
void ProcTimeStop(TProcCounters& Counters, const std::string& Name);
