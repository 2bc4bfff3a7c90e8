/*
 * Runs named start-up steps in ascending order and their shut-down steps in reverse. Units
 * register through add(), then runInit() sorts and starts them, and runFini() undoes those marked
 * done.
 */
#include "pf/rtl/startup.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace pf::rtl {

namespace {

struct Unit {
  int order;
  std::size_t seq;
  std::string name;
  Startup::Step init, fini;
  bool done = false;
};

struct Units {
  // Recursive because steps run with the lock held and may call add() on the same thread.
  std::recursive_mutex mutex;
  std::vector<Unit> list;
  std::size_t seq = 0;
};

Units& units() {
  static Units u;
  return u;
}

}  // namespace

void Startup::add(int order, const std::string& name, Step init, Step fini) {
  auto& u = units();
  std::lock_guard lock(u.mutex);
  for (Unit& existing : u.list)
    if (existing.name == name) {
      // Re-adding a name keeps its seq, and so its place among equal orders, but clears done.
      existing = Unit{order, existing.seq, name, std::move(init), std::move(fini), false};
      return;
    }
  u.list.push_back(Unit{order, u.seq++, name, std::move(init), std::move(fini), false});
}

void Startup::runInit() {
  auto& u = units();
  std::lock_guard lock(u.mutex);
  std::stable_sort(u.list.begin(), u.list.end(),
                   [](const Unit& a, const Unit& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
  // Indexed because a step may append units, which then run in this same pass.
  for (std::size_t i = 0; i < u.list.size(); ++i) {
    if (u.list[i].done) continue;
    u.list[i].done = true;  // before the call: a step that registers more units must not rerun itself
    if (u.list[i].init) {
      // Copied because an append may reallocate the list while the step runs.
      Step step = u.list[i].init;
      step();
    }
  }
}

void Startup::runFini() {
  auto& u = units();
  std::lock_guard lock(u.mutex);
  for (auto it = u.list.rbegin(); it != u.list.rend(); ++it) {
    if (!it->done) continue;
    // Cleared first, so a second runFini() skips this unit and a later runInit() starts it again.
    it->done = false;
    if (!it->fini) continue;
    try {
      it->fini();
    } catch (...) {
      // Shut-down goes on: one unit's failure must not keep the others from releasing their resources.
    }
  }
}

bool Startup::initialised(const std::string& name) {
  auto& u = units();
  std::lock_guard lock(u.mutex);
  for (const Unit& x : u.list)
    if (x.name == name) return x.done;
  return false;
}

void Startup::reset() {
  auto& u = units();
  std::lock_guard lock(u.mutex);
  u.list.clear();
}

}  // namespace pf::rtl
