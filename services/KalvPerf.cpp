/*
 * Adds up the time spent in named pieces of code, in a process-wide map, and turns the sums into a
 * text table. PerfInit has to run first: it sets the frequency, the map and the window start
 * before raising the flag that the other routines test. Stamps travel from PerfStamp through the
 * caller into PerfStop. PerfDump ends in PerfReset, so a table covers just the time since the last
 * reset.
 */
#include "services/KalvPerf.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "pf/os/clock.h"
#include "pf/os/folders.h"
#include "pf/os/process.h"
#include "pf/rtl/component.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"

bool g_PerfEnabled = false;
std::int64_t g_PerfFrequency = 0;
std::map<std::string, TPerfRec>* g_PerfPoints = nullptr;
std::int64_t g_PerfWindowStart = 0;

std::int64_t PerfStamp() { return g_PerfEnabled ? pf::os::perfCounter() : 0; }

void PerfStop(const std::string& Name, std::int64_t Stamp) {
  // A stamp of 0 was taken while measuring was off; booking it would count the whole counter value
  // as elapsed time.
  if (!g_PerfEnabled || Stamp == 0 || !g_PerfPoints) return;
  const std::int64_t elapsed = pf::os::perfCounter() - Stamp;
  // The first call under a new name creates its zeroed record here.
  TPerfRec& rec = (*g_PerfPoints)[Name];
  ++rec.Count;
  rec.Ticks += elapsed;
  if (elapsed > rec.Max) rec.Max = elapsed;
}

void PerfStopClass(const std::string& Name, const pf::rtl::Persistent* Control, std::int64_t Stamp) {
  // PerfStop tests this again, but leaving here saves building the joined name.
  if (!g_PerfEnabled || Stamp == 0) return;
  PerfStop(Name + (Control ? Control->className() : std::string("?")), Stamp);
}

void PerfReset() {
  if (!g_PerfEnabled) return;
  if (g_PerfPoints) g_PerfPoints->clear();
  g_PerfWindowStart = pf::os::perfCounter();
}

std::string PerfDumpPath() {
  return pf::os::tempDir() + "kvz_perf.txt";
}

void PerfDump() {
  if (!g_PerfEnabled || !g_PerfPoints) return;
  // Read before the sorting and formatting, so the dump's own work does not lengthen the reported
  // window.
  const std::int64_t now = pf::os::perfCounter();
  // The map is ordered by name, so the ranking needs a copy; the stable sort leaves equal totals
  // in name order.
  std::vector<std::pair<std::string, TPerfRec>> points(g_PerfPoints->begin(), g_PerfPoints->end());
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.second.Ticks > b.second.Ticks; });
  const double freq = static_cast<double>(g_PerfFrequency);
  try {
    std::string text = "==== " + pf::rtl::formatDateTime("yyyy-mm-dd hh:nn:ss", pf::rtl::now()) +
                       "  fereastra de masurare: " +
                       pf::rtl::formatFloat("0.0", static_cast<double>(now - g_PerfWindowStart) * 1000.0 / freq) +
                       " ms  (" + pf::rtl::extractFileName(pf::os::executablePath()) + ") ====\n";
    text += pf::rtl::format("%-58s %9s %12s %11s %10s", "punct masurat", "apeluri", "total ms", "mediu us", "max ms") +
            "\n";
    const std::size_t shown = std::min<std::size_t>(points.size(), 80);
    for (std::size_t i = 0; i < shown; ++i) {
      const TPerfRec& r = points[i].second;
      const double ticks = static_cast<double>(r.Ticks);
      // At 10,000,000 ticks per second, 4 calls totalling 20,000 ticks show as 2.0 ms in total and
      // 500.0 us on average. Count is at least 1, since PerfStop increments it as soon as the
      // record exists.
      text += pf::rtl::format("%-58s %9d %12.1f %11.1f %10.2f", points[i].first, r.Count, ticks * 1000.0 / freq,
                              ticks * 1000000.0 / freq / static_cast<double>(r.Count),
                              static_cast<double>(r.Max) * 1000.0 / freq) +
              "\n";
    }
    text += "\n";
    const std::string path = PerfDumpPath();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      const ssize_t written = ::write(fd, text.data(), text.size());
      (void)written;
      ::close(fd);
    }
  } catch (...) {
  }
  // Runs after a failed write too, so those figures are dropped either way.
  PerfReset();
}

void PerfInit() {
  g_PerfEnabled = false;
  try {
    bool on = false;
    const std::string value = pf::rtl::trim(ReadIniBesideExe("Perf", "Enabled", "0", "Defaults.Ini"));
    if (!pf::rtl::tryStrToBool(value, on) || !on) return;
    g_PerfFrequency = pf::os::perfFrequency();
    // PerfDump divides by the frequency, so measuring stays off without a positive one.
    if (g_PerfFrequency <= 0) return;
    delete g_PerfPoints;
    g_PerfPoints = new std::map<std::string, TPerfRec>();
    g_PerfWindowStart = pf::os::perfCounter();
    g_PerfEnabled = true;
  } catch (...) {
    g_PerfEnabled = false;
  }
}

void PerfFini() {
  g_PerfEnabled = false;
  delete g_PerfPoints;
  g_PerfPoints = nullptr;
}

void TPerfPoller::Poll(bool CtrlF11Down, bool CtrlF12Down) {
  // When both keys go down in the same poll the reset comes first, and the dump finds no points.
  if (CtrlF11Down && !FPrev11) PerfReset();
  if (CtrlF12Down && !FPrev12) PerfDump();
  FPrev11 = CtrlF11Down;
  FPrev12 = CtrlF12Down;
}
