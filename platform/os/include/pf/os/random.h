#pragma once
// Random numbers: a cryptographic source for secrets and a seedable generator for everything else.

#include <cstddef>
#include <cstdint>

namespace pf::os {

// Uniform in [0, n) from the kernel's cryptographic source, without modulo bias; 0 when n is 0.
std::uint32_t secureUniform(std::uint32_t n);
// Fills a buffer from the kernel's cryptographic source. Throws EOSError when it is unavailable.
void secureBytes(void* buffer, std::size_t size);

// Pascal-style linear congruential generator (seed * 0x08088405 + 1); the same seed gives the same
// sequence. Not for secrets.
class Random {
public:
  explicit Random(std::uint32_t seed = 0) : seed_(seed) {}

  std::uint32_t seed() const { return seed_; }
  void setSeed(std::uint32_t seed) { seed_ = seed; }
  // Seeds from the cryptographic source.
  void randomize();
  // Uniform in [0, n); 0 when n <= 0.
  std::int32_t random(std::int32_t n);
  // Uniform in [0, 1).
  double random();

private:
  std::uint32_t next();
  std::uint32_t seed_;
};

// The process-wide generator (not synchronised: use it from one thread, as the UI does).
Random& globalRandom();

}  // namespace pf::os
