#pragma once
// Archives as a forger writes them, for the tests of the extraction guards.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kvz::testing {

namespace detail {

// The archive at Path with Forge(bytes, header's offset, whether it is the central header) applied to the local and the
// central header of Member, written back. Throws when the member is not found in both headers.
template <typename F>
void ForgeHeadersOf(const std::string& Path, const std::string& Member, F&& Forge) {
  std::string bytes;
  {
    std::ifstream in(Path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto le16 = [&](std::size_t At) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[At])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[At + 1])) << 8;
  };
  int patched = 0;
  for (std::size_t at = 0; at + 46 < bytes.size(); ++at) {
    if (bytes.compare(at, 4, "PK\x03\x04") == 0 && le16(at + 26) == Member.size() &&
        bytes.compare(at + 30, Member.size(), Member) == 0) {
      Forge(bytes, at, false);
      ++patched;
    } else if (bytes.compare(at, 4, "PK\x01\x02") == 0 && le16(at + 28) == Member.size() &&
               bytes.compare(at + 46, Member.size(), Member) == 0) {
      Forge(bytes, at, true);
      ++patched;
    }
  }
  if (patched != 2) throw std::runtime_error("member " + Member + " not found in both headers of " + Path);
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace detail

// Rewrites the uncompressed size that the local and the central header of member state: the member's data then
// inflates to more than the headers claim. Throws when the member is not found in both headers.
inline void ForgeDeclaredSize(const std::string& Path, const std::string& Member, std::uint32_t Size) {
  detail::ForgeHeadersOf(Path, Member, [&](std::string& Bytes, std::size_t At, bool Central) {
    for (int i = 0; i < 4; ++i) Bytes[At + (Central ? 24 : 22) + i] = static_cast<char>((Size >> (8 * i)) & 0xFF);
  });
}

// Renames Member to To (of the same length) in its local and central header, as a forger makes an archive that names
// one member twice. Throws when the member is not found in both headers or the names' lengths differ.
inline void ForgeMemberName(const std::string& Path, const std::string& Member, const std::string& To) {
  if (To.size() != Member.size()) throw std::runtime_error("names of different lengths: " + Member + ", " + To);
  detail::ForgeHeadersOf(Path, Member, [&](std::string& Bytes, std::size_t At, bool Central) {
    Bytes.replace(At + (Central ? 46 : 30), To.size(), To);
  });
}

}  // namespace kvz::testing
