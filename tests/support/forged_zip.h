#pragma once
// Archives as a forger writes them, for the tests of the extraction guards.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kvz::testing {

// Rewrites the uncompressed size that the local and the central header of member state: the member's data then
// inflates to more than the headers claim. Throws when the member is not found in both headers.
inline void ForgeDeclaredSize(const std::string& Path, const std::string& Member, std::uint32_t Size) {
  std::string bytes;
  {
    std::ifstream in(Path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto le16 = [&](std::size_t At) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[At])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[At + 1])) << 8;
  };
  auto put32 = [&](std::size_t At, std::uint32_t V) {
    for (int i = 0; i < 4; ++i) bytes[At + i] = static_cast<char>((V >> (8 * i)) & 0xFF);
  };
  int patched = 0;
  for (std::size_t at = 0; at + 46 < bytes.size(); ++at) {
    if (bytes.compare(at, 4, "PK\x03\x04") == 0 && le16(at + 26) == Member.size() &&
        bytes.compare(at + 30, Member.size(), Member) == 0) {
      put32(at + 22, Size);
      ++patched;
    } else if (bytes.compare(at, 4, "PK\x01\x02") == 0 && le16(at + 28) == Member.size() &&
               bytes.compare(at + 46, Member.size(), Member) == 0) {
      put32(at + 24, Size);
      ++patched;
    }
  }
  if (patched != 2) throw std::runtime_error("member " + Member + " not found in both headers of " + Path);
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace kvz::testing
