#pragma once
// Worker threads: created idle, started explicitly, cooperative termination, and the exception that
// escaped execute() kept for the thread that waits.

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace pf::os {

class Thread {
public:
  Thread() = default;
  // Asks the thread to terminate and waits for it. A subclass whose execute() uses its own members
  // must call waitFor() in its own destructor, before those members are gone.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Runs execute() on a new thread; EInvalidOperation when it was started before.
  void start();
  // Sets the flag execute() polls through terminated(); does not interrupt anything.
  void terminate() { terminated_ = true; }
  bool terminated() const { return terminated_; }
  // Blocks until execute() has returned (at once when never started).
  void waitFor();
  bool started() const { return started_; }
  bool finished() const { return finished_; }
  // The exception that escaped execute(), or null.
  std::exception_ptr fatalException() const { return fatal_; }

  // Runs fn on the main thread and waits for it: directly when called there (or when no hook is
  // installed), else through the hook the user interface installs. Exceptions reach the caller.
  static void synchronize(const std::function<void()>& fn);
  using SynchronizeHook = std::function<void(const std::function<void()>&)>;
  static void setSynchronizeHook(SynchronizeHook hook);

protected:
  virtual void execute() = 0;

private:
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
  std::exception_ptr fatal_;
};

// The thread that initialised the program (the user-interface thread).
std::thread::id mainThreadId();
bool isMainThread();

}  // namespace pf::os
