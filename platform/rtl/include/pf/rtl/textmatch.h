#pragma once
// One text looked for in others as a text order (named as compareCollated names orders) compares letters, ignoring
// their case: the rule of type-ahead (a row's text begins with what was typed) and of find (a text holds it).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pf::rtl {

// Whether an order is the order of the bytes (code points): no order named, the C locale plain or UTF-8, POSIX. A
// name beginning with "?" (an order this process does not have) is judged by what follows.
bool orderedByBytes(std::string_view order);

// Both texts are first upper-cased character by character (as a box that turns its input into capitals shows them:
// "ı" and "i" both give "I", "ß" gives "SS"). Then, in an order of bytes, letters are equal when their case foldings
// are; in any other order, when the order's collation holds them equal at its second level, with texts normalised:
// case is ignored, accents are not, and letters the language treats as one (Romanian "ș" and "ş") are one. A libc
// order is compared by ICU's rules for its language. Plain ASCII texts are compared byte by byte whenever the order
// treats ASCII letters that way, which keeps long searches over plain rows cheap.
class TextMatcher {
public:
  TextMatcher(std::string_view needle, const std::string& order);
  ~TextMatcher();
  TextMatcher(const TextMatcher&) = delete;
  TextMatcher& operator=(const TextMatcher&) = delete;

  // The needle is empty: nothing matches.
  bool empty() const;
  bool beginsWith(std::string_view text) const;
  bool contains(std::string_view text) const;
  // The first place at or after character `from` where the text holds the needle, counted in characters (code
  // points): its first character and the one after its last.
  bool find(std::string_view text, std::size_t from, std::size_t& start, std::size_t& end) const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace pf::rtl
