// One text looked for in others as a text order compares letters ignoring case: case foldings for an order of
// bytes, ICU's collation-based search at the second level otherwise.
#include "pf/rtl/textmatch.h"

#include "pf/rtl/strings.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/usearch.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace pf::rtl {

namespace {

constexpr std::string_view kIcu = "icu:";

bool asciiPrintable(unsigned char c) { return c >= 0x20 && c < 0x7F; }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A Latin letter with its accents in one character (Romanian ones included), whose capital, folding and collation
// weights share nothing with any ASCII letter: it never matches one, and it joins nothing before or after it. The
// ligatures, the dotless and the dotted i, the sharp s, the long s and the like are left to the long way.
bool plainAccented(char32_t c) {
  if (c >= 0x218 && c <= 0x21B) return true;  // Ș ș Ț ț
  if (c < 0xC0 || c > 0x17F) return false;
  switch (c) {
    case 0xC6: case 0xD0: case 0xD7: case 0xDE: case 0xDF: case 0xE6: case 0xF0: case 0xF7: case 0xFE:
    case 0x130: case 0x131: case 0x132: case 0x133: case 0x138: case 0x13F: case 0x140: case 0x149:
    case 0x14A: case 0x14B: case 0x152: case 0x153: case 0x17F: return false;
    default: return true;
  }
}

// The character at text[i] when it is printable ASCII or a plain accented letter; advances i. 0 otherwise.
char32_t plainAt(std::string_view text, std::size_t& i) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    ++i;
    return asciiPrintable(b) ? b : 0;
  }
  const char32_t c = utf8::next(text, i);
  return plainAccented(c) ? c : 0;
}

// The ICU locale whose rules compare like the order: an ICU order's own, the language and country of a libc one.
std::string icuLocaleOf(std::string_view order) {
  if (order.starts_with(kIcu)) return std::string(order.substr(kIcu.size()));
  return std::string(order.substr(0, order.find_first_of(".@")));
}

// A collator at the second level with normalisation, opened once per locale, and whether it holds two ASCII
// characters equal exactly when they are the same letter in either case: then plain ASCII texts need no ICU.
struct SecondLevel {
  UCollator* collator = nullptr;
  bool asciiPlain = false;
};

bool holdsAsciiPlainly(const UCollator* c) {
  UErrorCode status = U_ZERO_ERROR;
  USet* contractions = uset_openEmpty();
  ucol_getContractionsAndExpansions(c, contractions, nullptr, true, &status);
  bool plain = U_SUCCESS(status);
  UChar item[64];
  for (int32_t i = 0, n = uset_getItemCount(contractions); plain && i < n; ++i) {
    UChar32 start = 0, end = 0;
    status = U_ZERO_ERROR;
    // A contraction of ASCII characters alone ("ch") joins letters of plain texts; one of a letter and an accent
    // ("L·", "A" and a combining breve) never stands in a plain text, and where an accent follows, ICU decides.
    const int32_t length = uset_getItem(contractions, i, &start, &end, item, 64, &status);
    if (length > 0 && std::all_of(item, item + std::min(length, int32_t(64)), [](UChar u) { return u < 0x80; }))
      plain = false;
  }
  uset_close(contractions);
  for (UChar a = 0x20; plain && a < 0x7F; ++a) {
    if (ucol_strcoll(c, &a, 1, nullptr, 0) == UCOL_EQUAL) plain = false;  // ignorable
    for (UChar b = a + 1; plain && b < 0x7F; ++b) {
      const bool same = asciiUpper(static_cast<char>(a)) == asciiUpper(static_cast<char>(b));
      if ((ucol_strcoll(c, &a, 1, &b, 1) == UCOL_EQUAL) != same) plain = false;
    }
  }
  return plain;
}

const SecondLevel& secondLevel(const std::string& locale) {
  static std::mutex mutex;
  static std::map<std::string, SecondLevel> opened;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = opened.find(locale);
  if (it != opened.end()) return it->second;
  SecondLevel s;
  UErrorCode status = U_ZERO_ERROR;
  s.collator = ucol_open(locale.c_str(), &status);
  if (U_FAILURE(status)) {
    if (s.collator) ucol_close(s.collator);
    s.collator = nullptr;
  } else {
    ucol_setStrength(s.collator, UCOL_SECONDARY);
    ucol_setAttribute(s.collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    s.asciiPlain = holdsAsciiPlainly(s.collator);
  }
  return opened.emplace(locale, s).first->second;
}

// The text as both sides are compared: each character upper-cased, then case-folded for an order of bytes; in
// UTF-32 for bytes, UTF-16 for ICU, with the character of the text each unit comes from.
template <class Unit>
void transform(std::string_view text, bool fold, std::basic_string<Unit>& out, std::vector<std::size_t>& from) {
  out.clear();
  from.clear();
  std::size_t character = 0;
  for (std::size_t i = 0; i < text.size(); ++character) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    std::u32string units;
    if (b < 0x80) {
      ++i;
      char c = asciiUpper(static_cast<char>(b));
      if (fold && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      units.push_back(static_cast<char32_t>(c));
    } else {
      const std::string upper = upperCaseFull(utf8::fromCodePoint(utf8::next(text, i)));
      units = fold ? foldCaseChars(utf8::toUtf32(upper)) : utf8::toUtf32(upper);
    }
    for (char32_t u : units) {
      if constexpr (sizeof(Unit) == 2) {
        if (u >= 0x10000) {
          out.push_back(static_cast<Unit>(0xD7C0 + (u >> 10)));
          out.push_back(static_cast<Unit>(0xDC00 | (u & 0x3FF)));
          from.push_back(character);
          from.push_back(character);
          continue;
        }
      }
      out.push_back(static_cast<Unit>(u));
      from.push_back(character);
    }
  }
}

}  // namespace

bool orderedByBytes(std::string_view order) {
  if (order.starts_with('?')) order.remove_prefix(1);
  const std::string name = lowerCase(order);
  return name.empty() || name == "c" || name == "posix" || name == "c.utf-8" || name == "c.utf8";
}

struct TextMatcher::Impl {
  std::string needle;        // as given
  bool bytes = false;        // an order of bytes
  bool asciiNeedle = false;  // every character printable ASCII
  bool asciiPlain = false;   // the order holds plain ASCII letters equal as their upper cases
  std::string asciiUpperNeedle;
  std::u32string needle32;   // bytes: the transformed needle
  std::u16string needle16;   // ICU: the transformed needle
  const UCollator* collator = nullptr;
  UStringSearch* search = nullptr;
  // the last text, transformed, with the characters its units come from
  std::u32string text32;
  std::u16string text16;
  std::vector<std::size_t> from;

  ~Impl() {
    if (search) usearch_close(search);
  }

  // Decided by the plain characters the text begins with (ASCII, accented letters that match no ASCII one): 1 the
  // text begins with the needle, 0 it does not, -1 unknown.
  int asciiBegins(std::string_view text) const {
    if (!asciiPlain || !asciiNeedle) return -1;
    const std::size_t n = asciiUpperNeedle.size();
    std::size_t i = 0;
    while (i < n && i < text.size()) {
      const char32_t c = plainAt(text, i);
      if (c == 0) return -1;
      // letters that differ differ whatever follows
      if (c >= 0x80 || asciiUpper(static_cast<char>(c)) != asciiUpperNeedle[i - 1]) return 0;
    }
    if (i < n) return 0;  // the text ended first
    if (i == text.size()) return 1;
    return plainAt(text, i) != 0 ? 1 : -1;  // an accent after the last letter changes it
  }

  // Every character printable ASCII or a plain accented letter: an ASCII needle is then found byte by byte.
  bool asciiText(std::string_view text) const {
    for (std::size_t i = 0; i < text.size();) {
      const unsigned char b = static_cast<unsigned char>(text[i]);
      if (asciiPrintable(b)) ++i;
      else if (plainAt(text, i) == 0) return false;
    }
    return true;
  }

  bool asciiContains(std::string_view text) const {
    const std::size_t m = asciiUpperNeedle.size();
    if (m > text.size()) return false;
    for (std::size_t i = 0; i + m <= text.size(); ++i) {
      std::size_t k = 0;
      while (k < m && asciiUpper(text[i + k]) == asciiUpperNeedle[k]) ++k;
      if (k == m) return true;
    }
    return false;
  }

  // The first match at or after unit `at` of the transformed text: its first unit and length.
  bool findUnits(std::string_view text, std::size_t at, std::size_t& start, std::size_t& length) {
    if (bytes) {
      transform(text, true, text32, from);
      const std::size_t p = at > text32.size() ? std::u32string::npos : text32.find(needle32, at);
      if (p == std::u32string::npos) return false;
      start = p;
      length = needle32.size();
      return true;
    }
    transform(text, false, text16, from);
    if (!search || text16.size() <= at) return false;
    UErrorCode status = U_ZERO_ERROR;
    usearch_setText(search, reinterpret_cast<const UChar*>(text16.data()), static_cast<int32_t>(text16.size()),
                    &status);
    const int32_t p = usearch_following(search, static_cast<int32_t>(at), &status);
    if (U_FAILURE(status) || p == USEARCH_DONE) return false;
    start = static_cast<std::size_t>(p);
    length = static_cast<std::size_t>(usearch_getMatchedLength(search));
    return length > 0;
  }

  // Units of the transformed text that come from characters before `character`.
  std::size_t unitOf(std::size_t character) const {
    return static_cast<std::size_t>(std::lower_bound(from.begin(), from.end(), character) - from.begin());
  }
};

TextMatcher::TextMatcher(std::string_view needle, const std::string& order) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.needle.assign(needle);
  m.bytes = orderedByBytes(order);
  m.asciiNeedle = std::all_of(needle.begin(), needle.end(),
                              [](char c) { return asciiPrintable(static_cast<unsigned char>(c)); });
  for (char c : needle) m.asciiUpperNeedle += asciiUpper(c);
  std::vector<std::size_t> from;
  if (m.bytes) {
    m.asciiPlain = true;
    transform(needle, true, m.needle32, from);
    return;
  }
  const SecondLevel& level = secondLevel(icuLocaleOf(order[0] == '?' ? std::string_view(order).substr(1) : order));
  m.collator = level.collator;
  m.asciiPlain = level.asciiPlain;
  transform(needle, false, m.needle16, from);
  if (!m.collator || m.needle16.empty()) return;
  static const UChar blank = u' ';
  UErrorCode status = U_ZERO_ERROR;
  m.search = usearch_openFromCollator(reinterpret_cast<const UChar*>(m.needle16.data()),
                                      static_cast<int32_t>(m.needle16.size()), &blank, 1, m.collator, nullptr,
                                      &status);
  if (U_FAILURE(status)) {
    if (m.search) usearch_close(m.search);
    m.search = nullptr;
  }
}

TextMatcher::~TextMatcher() = default;

bool TextMatcher::empty() const { return impl_->needle.empty(); }

bool TextMatcher::beginsWith(std::string_view text) const {
  Impl& m = *impl_;
  if (m.needle.empty()) return false;
  if (const int ascii = m.asciiBegins(text); ascii >= 0) return ascii == 1;
  std::size_t start = 0, length = 0;
  return m.findUnits(text, 0, start, length) && start == 0;
}

bool TextMatcher::contains(std::string_view text) const {
  Impl& m = *impl_;
  if (m.needle.empty()) return false;
  if (m.asciiPlain && m.asciiNeedle && m.asciiText(text)) return m.asciiContains(text);
  std::size_t start = 0, length = 0;
  return m.findUnits(text, 0, start, length);
}

bool TextMatcher::find(std::string_view text, std::size_t fromCharacter, std::size_t& start, std::size_t& end) const {
  Impl& m = *impl_;
  if (m.needle.empty()) return false;
  // The text is transformed whole once to learn where the character stands among its units.
  std::size_t unit = 0, length = 0;
  if (!m.findUnits(text, 0, unit, length)) return false;
  const std::size_t at = m.unitOf(fromCharacter);
  if (unit < at && !m.findUnits(text, at, unit, length)) return false;
  start = m.from[unit];
  end = m.from[unit + length - 1] + 1;
  return true;
}

}  // namespace pf::rtl
