#pragma once
// ICU's full upper-casing of a UTF-8 text, shared by the case helpers of strings.h and collation.h.
#include <string>
#include <string_view>

namespace pf::rtl::detail {
// The full upper case of s under ICU's rules for the locale ("" for the root rules): "ß" gives "SS". Bytes that are
// no UTF-8 become U+FFFD. Empty when ICU refuses the text, so the caller can fall back.
std::string icuUpperCase(std::string_view s, const char* locale, bool& ok);
}  // namespace pf::rtl::detail
