// The calculator's expression evaluation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/KalvCalc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bool error = false, mulDiv = false;
  try {
    (void)EvalExpression(std::string(reinterpret_cast<const char*>(data), size), error, mulDiv);
  } catch (const std::exception&) {
  }
  return 0;
}
