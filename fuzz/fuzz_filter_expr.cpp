// The filter-expression parser and evaluator over a record of four typed fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pf/db/filterexpr.h"
#include "pf/rtl/value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned options = data[0] & 3u;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto resolve = [](std::string_view name) -> int {
    static const char* names[] = {"NUME", "COD", "SUMA", "DATA"};
    for (int i = 0; i < 4; ++i) {
      std::string_view n = names[i];
      if (name.size() != n.size()) continue;
      bool same = true;
      for (std::size_t k = 0; k < n.size(); ++k)
        same = same && std::toupper(static_cast<unsigned char>(name[k])) == n[k];
      if (same) return i;
    }
    return -1;
  };
  try {
    auto expr = pf::db::FilterExpression::compile(text, options, resolve);
    auto read = [](int index) -> pf::rtl::Value {
      switch (index) {
      case 0: return pf::rtl::Value(std::string("Ana'x%"));
      case 1: return pf::rtl::Value(std::int64_t(42));
      case 2: return pf::rtl::Value(12.5);
      default: return pf::rtl::Value::null();
      }
    };
    (void)expr->evaluate(read);
    (void)expr->matches(read);
  } catch (const std::exception&) {
  }
  return 0;
}
