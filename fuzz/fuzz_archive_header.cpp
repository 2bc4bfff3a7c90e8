// The structure archive's header member and the extraction limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "installer/ArchiveHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    TArchiveHeader h = ParseArchiveHeader(text);
    if (h.VerNew > 0) (void)DecimalCommaText(h.VerNew);
    if (h.ObjSplit < 0) __builtin_trap();
  } catch (const EArchiveHeader&) {
  }
  (void)SafeMemberName(text);
  std::vector<TArchiveMember> members;
  for (std::size_t i = 0; i + 16 <= size; i += 16) {
    TArchiveMember m;
    m.Name = "m" + std::to_string(i);
    for (int b = 0; b < 8; ++b) m.Size = m.Size << 8 | data[i + b];
    for (int b = 8; b < 16; ++b) m.CompressedSize = m.CompressedSize << 8 | data[i + b];
    members.push_back(m);
  }
  (void)ExtractLimitProblem(members, TExtractLimits{});
  return 0;
}
