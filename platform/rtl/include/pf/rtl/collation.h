#pragma once
// Texts in the case of a database server's collation, named as compareCollated (strings.h) names orders.

#include <string>
#include <string_view>

namespace pf::rtl {

// The upper case a server gives a text of a field ordered by the named order (its upper()): a to z alone for "C", the
// full mappings of the locale for ICU's orders ("ß" is "SS"), one character for one otherwise.
std::string upperCaseCollated(std::string_view s, const std::string& locale);

}  // namespace pf::rtl
