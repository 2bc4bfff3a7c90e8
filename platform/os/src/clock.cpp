/*
 * Measures elapsed time on the monotonic clock, which setting the system date does not move, and
 * builds millisecond sleeps and deadlines around it.
 */
#include "pf/os/clock.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

namespace pf::os {

std::int64_t perfCounter() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * perfFrequency() + ts.tv_nsec;
}

std::int64_t nowMs() { return perfCounter() / 1'000'000; }

void sleepMs(std::int64_t ms) {
  if (ms <= 0) return;
  timespec request{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1'000'000)};
  // nanosleep stores the unslept time here when a signal interrupts it, so the loop goes on with
  // the rest instead of starting over.
  timespec remaining{};
  while (::nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

// A negative timeout counts as 0 and has expired at once.
Deadline::Deadline(std::int64_t timeoutMs) : endMs_(nowMs() + std::max<std::int64_t>(timeoutMs, 0)) {}

bool Deadline::expired() const { return nowMs() >= endMs_; }

std::int64_t Deadline::remainingMs() const { return std::max<std::int64_t>(endMs_ - nowMs(), 0); }

}  // namespace pf::os
