#include "pf/os/random.h"

#include <sys/random.h>

#include <cerrno>

#include "pf/rtl/exceptions.h"

namespace pf::os {

void secureBytes(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    ssize_t n = ::getrandom(out, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw rtl::EOSError::fromErrno(errno, "Cannot read the system's random source");
    }
    out += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::uint32_t secureUniform(std::uint32_t n) {
  if (n == 0) return 0;
  // Values below 2^32 mod n would make the low results more likely; draw again for those.
  const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
  std::uint32_t r = 0;
  do secureBytes(&r, sizeof r);
  while (r < threshold);
  return r % n;
}

void Random::randomize() { secureBytes(&seed_, sizeof seed_); }

std::uint32_t Random::next() {
  seed_ = seed_ * 0x08088405u + 1u;
  return seed_;
}

std::int32_t Random::random(std::int32_t n) {
  if (n <= 0) return 0;
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(next()) * static_cast<std::uint32_t>(n)) >> 32);
}

double Random::random() { return next() / 4294967296.0; }

Random& globalRandom() {
  static Random generator;
  return generator;
}

}  // namespace pf::os
