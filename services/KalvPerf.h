#pragma once
// Measuring points: drawing and loading code takes a time stamp before a piece of work and hands it back with a
// point name afterwards; calls, total and longest time are summed per name, and on request a table of the
// slowest points is appended to kvz_perf.txt in the temporary folder. Switched on by [Perf] Enabled of
// Defaults.Ini; while it is off every call costs one test.

#include <cstdint>
#include <map>
#include <string>

namespace pf::rtl {
class Persistent;
}

struct TPerfRec {
  std::int64_t Count = 0;  // measured calls
  std::int64_t Ticks = 0;  // sum of elapsed counter ticks
  std::int64_t Max = 0;    // longest single call, in ticks
};

extern bool g_PerfEnabled;
extern std::int64_t g_PerfFrequency;
extern std::map<std::string, TPerfRec>* g_PerfPoints;
extern std::int64_t g_PerfWindowStart;

// The current counter value while measuring, else 0.
std::int64_t PerfStamp();
// Books one call of the point Name that began at Stamp; nothing while off or for a stamp of 0.
void PerfStop(const std::string& Name, std::int64_t Stamp);
// PerfStop with the point name followed by the control's class name ("?" without a control).
void PerfStopClass(const std::string& Name, const pf::rtl::Persistent* Control, std::int64_t Stamp);
// Empties the points and starts a new measuring window (only while measuring).
void PerfReset();
// Appends the table of the (at most 80) slowest points to kvz_perf.txt, then resets. Failures are ignored.
void PerfDump();
// The path PerfDump writes to.
std::string PerfDumpPath();

// Reads the switch (a missing or unreadable file or a bad value leaves measuring off) and, when it is on,
// creates the points and starts the window. PerfFini frees the points and switches measuring off.
void PerfInit();
void PerfFini();

// The key poller's decisions: every 150 ms the user interface reports whether Ctrl+F11 and Ctrl+F12 are down;
// a key that went down since the previous poll resets (F11) or dumps (F12) once, however long it is held.
class TPerfPoller {
public:
  void Poll(bool CtrlF11Down, bool CtrlF12Down);
  static constexpr int IntervalMs = 150;

private:
  bool FPrev11 = false;
  bool FPrev12 = false;
};
