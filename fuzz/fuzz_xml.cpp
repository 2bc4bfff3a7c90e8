// The XML reader: any text parses or raises, and a parsed tree can be walked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pf/xml/xml.h"

namespace {
std::size_t Walk(const pf::xml::XmlNode& n, int depth) {
  if (depth > 200) return 0;
  std::size_t count = 1;
  for (const auto& c : n.children()) count += Walk(c, depth + 1);
  return count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pf::xml::XmlDocument doc;
  try {
    doc.loadFromString(std::string(reinterpret_cast<const char*>(data), size));
    (void)Walk(doc.documentElement(), 0);
  } catch (const std::exception&) {
  }
  return 0;
}
