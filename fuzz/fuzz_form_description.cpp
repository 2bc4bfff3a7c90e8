// The form-description reader, applied to a bare component.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pf/rtl/component.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/streaming.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pf::rtl::Component root;
  try {
    pf::rtl::readDescription(root, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
  }
  return 0;
}
