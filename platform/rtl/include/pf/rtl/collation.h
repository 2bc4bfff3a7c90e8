#pragma once
// Texts in the order and the case of a database server's collation, named as compareCollated (strings.h) names
// orders, for work over many texts.

#include <string>
#include <string_view>

namespace pf::rtl {

// Sort keys of an order named as compareCollated names it: the bytes of the key of a text, compared as bytes, order
// texts as compareCollated does (ties broken byte by byte included). Made once per text, a sort of many texts
// compares their keys instead of running the collation per comparison.
class CollationKeys {
public:
  explicit CollationKeys(const std::string& locale);
  // Appends the key of s to out.
  void append(std::string& out, std::string_view s);

private:
  const void* icu_ = nullptr;   // the ICU collator, when the order is one of ICU's
  void* libc_ = nullptr;        // the C library locale, when the order is one of the C library's
  std::string buffer_;     // the text, zero-terminated for the C library
  std::u16string wide_;    // the text for ICU
  std::size_t ratio_ = 4;  // bytes of key per byte of text guessed
};
// The upper case a server gives a text of a field ordered by the named order (its upper()): a to z alone for "C", the
// full mappings of the locale for ICU's orders ("ß" is "SS"), one character for one otherwise.
std::string upperCaseCollated(std::string_view s, const std::string& locale);

}  // namespace pf::rtl
