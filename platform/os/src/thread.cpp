#include "pf/os/thread.h"

#include <mutex>

#include "pf/rtl/exceptions.h"

namespace pf::os {
namespace {

// Static initialisation runs on the thread that starts the program.
const std::thread::id g_mainThread = std::this_thread::get_id();

std::mutex g_hookMutex;
Thread::SynchronizeHook g_hook;

}  // namespace

Thread::~Thread() {
  terminate();
  waitFor();
}

void Thread::start() {
  if (started_.exchange(true)) throw rtl::EInvalidOperation("Cannot call start on a running or finished thread");
  thread_ = std::thread([this] {
    try {
      execute();
    } catch (...) {
      fatal_ = std::current_exception();
    }
    finished_ = true;
  });
}

void Thread::waitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Thread::synchronize(const std::function<void()>& fn) {
  SynchronizeHook hook;
  {
    std::lock_guard lock(g_hookMutex);
    hook = g_hook;
  }
  if (isMainThread() || !hook)
    fn();
  else
    hook(fn);
}

void Thread::setSynchronizeHook(SynchronizeHook hook) {
  std::lock_guard lock(g_hookMutex);
  g_hook = std::move(hook);
}

std::thread::id mainThreadId() { return g_mainThread; }

bool isMainThread() { return std::this_thread::get_id() == g_mainThread; }

}  // namespace pf::os
