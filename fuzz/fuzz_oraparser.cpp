// The parser agent's reading of Oracle SQL and PL/SQL: any text gets a parse tree or an ERROR line, never a crash,
// a stall or an exhausted stack.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "oraparser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)kvz::oraparser::answerFor(text, false);
  return 0;
}
