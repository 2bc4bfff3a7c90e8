#pragma once
// Monotonic time: unaffected by changes of the wall clock and by midnight.

#include <cstdint>

namespace pf::os {

// Monotonic counter in ticks of perfFrequency() per second (nanoseconds).
std::int64_t perfCounter();
constexpr std::int64_t perfFrequency() { return 1'000'000'000; }
// Monotonic milliseconds since an arbitrary start.
std::int64_t nowMs();
// Sleeps at least ms milliseconds (nothing for ms <= 0).
void sleepMs(std::int64_t ms);

// A point in monotonic time, timeoutMs after construction.
class Deadline {
public:
  explicit Deadline(std::int64_t timeoutMs);
  bool expired() const;
  // Milliseconds left, 0 once expired.
  std::int64_t remainingMs() const;

private:
  std::int64_t endMs_;
};

}  // namespace pf::os
