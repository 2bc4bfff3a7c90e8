#include "services/ProcTimeContor.h"

#include "pf/rtl/datetime.h"

TProcCounters* g_ProcCounters = nullptr;

TProcAnaliza* TProcCounters::Find(const std::string& Name) const {
  const auto it = FItems.find(Name);
  return it == FItems.end() ? nullptr : it->second.get();
}

TProcAnaliza* TProcCounters::Add(const std::string& Name) {
  auto& slot = FItems[Name];
  if (!slot) slot = std::make_unique<TProcAnaliza>();
  return slot.get();
}

void ProcTimeStart(TProcCounters& Counters, const std::string& Name) {
  if (TProcAnaliza* counter = Counters.Find(Name)) {
    counter->Start = pf::rtl::now();
    return;
  }
  TProcAnaliza* counter = Counters.Add(Name);
  counter->Start = pf::rtl::now();
  counter->Timp = 0;
  counter->Apeluri = 0;
}

void ProcTimeStop(TProcCounters& Counters, const std::string& Name) {
  TProcAnaliza* counter = Counters.Find(Name);
  if (!counter) return;
  ++counter->Apeluri;
  counter->Timp += pf::rtl::now() - counter->Start;
}
