#include "pf/rtl/strings.h"

#include <locale.h>
#include <string.h>
#include <wctype.h>

#include <algorithm>
#include <limits>

#include "pf/rtl/exceptions.h"

namespace pf::rtl {

namespace {

bool isBlank(unsigned char c) { return c <= 0x20; }

// Case mapping uses its own C.UTF-8 locale object so the process locale never changes results.
locale_t caseLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

char32_t mapCase(char32_t c, bool upper) {
  if (c < 0x80) {
    if (upper && c >= 'a' && c <= 'z') return c - 32;
    if (!upper && c >= 'A' && c <= 'Z') return c + 32;
    return c;
  }
  locale_t loc = caseLocale();
  if (!loc) return c;
  return static_cast<char32_t>(upper ? towupper_l(static_cast<wint_t>(c), loc) : towlower_l(static_cast<wint_t>(c), loc));
}

std::string mapString(std::string_view s, bool upper) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(mapCase(b, upper)));
      ++i;
      continue;
    }
    std::size_t start = i;
    char32_t cp = utf8::next(s, i);
    if (cp == 0xFFFD && !(i - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) {
      out.append(s.substr(start, i - start));  // keep undecodable bytes as they are
      continue;
    }
    utf8::append(out, mapCase(cp, upper));
  }
  return out;
}

[[noreturn]] void invalidInteger(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

// Parses into an unsigned magnitude; returns false on a syntax error or overflow of 64 bits.
bool parseInteger(std::string_view s, bool& negative, bool& hex, std::uint64_t& magnitude) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  negative = false;
  hex = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  }
  if (i >= s.size()) return false;
  magnitude = 0;
  const std::uint64_t base = hex ? 16 : 10;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / base) return false;
    magnitude = magnitude * base + d;
  }
  return true;
}

template <class T>
bool parseSigned(std::string_view s, T& out) {
  using U = std::make_unsigned_t<T>;
  bool negative, hex;
  std::uint64_t m;
  if (!parseInteger(s, negative, hex, m)) return false;
  const std::uint64_t maxPos = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  if (hex) {
    if (m > static_cast<std::uint64_t>(std::numeric_limits<U>::max())) return false;
    T v = static_cast<T>(static_cast<U>(m));
    out = negative ? static_cast<T>(static_cast<U>(0) - static_cast<U>(v)) : v;
    return true;
  }
  if (negative) {
    if (m > maxPos + 1) return false;
    out = m == maxPos + 1 ? std::numeric_limits<T>::min() : static_cast<T>(-static_cast<T>(m));
  } else {
    if (m > maxPos) return false;
    out = static_cast<T>(m);
  }
  return true;
}

std::string hexDigits(std::uint64_t v, int digits) {
  static const char* hexChars = "0123456789ABCDEF";
  std::string r;
  do {
    r.insert(r.begin(), hexChars[v & 15]);
    v >>= 4;
  } while (v);
  if (static_cast<int>(r.size()) < digits) r.insert(0, digits - r.size(), '0');
  return r;
}

}  // namespace

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string trimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && isBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string trimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && isBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string upperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c -= 32;
  return r;
}

std::string lowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c += 32;
  return r;
}

std::string ansiUpperCase(std::string_view s) { return mapString(s, true); }
std::string ansiLowerCase(std::string_view s) { return mapString(s, false); }

int compareText(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t ca, cb;
    unsigned char ba = a[i], bb = b[j];
    if (ba < 0x80) { ca = mapCase(ba, true); ++i; } else ca = mapCase(utf8::next(a, i), true);
    if (bb < 0x80) { cb = mapCase(bb, true); ++j; } else cb = mapCase(utf8::next(b, j), true);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool sameText(std::string_view a, std::string_view b) { return compareText(a, b) == 0; }

int compareStr(std::string_view a, std::string_view b) {
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool sameStr(std::string_view a, std::string_view b) { return a == b; }

bool startsText(std::string_view prefix, std::string_view s) {
  return ansiUpperCase(s).starts_with(ansiUpperCase(prefix));
}
bool endsText(std::string_view suffix, std::string_view s) { return ansiUpperCase(s).ends_with(ansiUpperCase(suffix)); }
bool containsText(std::string_view s, std::string_view sub) { return posText(sub, s) != 0; }
bool startsStr(std::string_view prefix, std::string_view s) { return s.starts_with(prefix); }
bool endsStr(std::string_view suffix, std::string_view s) { return s.ends_with(suffix); }

std::size_t pos(std::string_view sub, std::string_view s, std::size_t from) {
  if (sub.empty() || from < 1 || from > s.size()) return 0;
  auto p = s.find(sub, from - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::size_t posText(std::string_view sub, std::string_view s, std::size_t from) {
  if (sub.empty() || from < 1 || from > s.size()) return 0;
  // Case folding may change byte lengths, so search position by position.
  std::string needle = ansiUpperCase(sub);
  for (std::size_t i = from - 1; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    std::size_t end = i, n = 0;
    std::string folded;
    while (end < s.size() && folded.size() < needle.size()) {
      std::size_t st = end;
      utf8::next(s, end);
      folded += ansiUpperCase(s.substr(st, end - st));
      ++n;
    }
    if (folded == needle) return i + 1;
  }
  return 0;
}

std::string copy(std::string_view s, std::ptrdiff_t index, std::ptrdiff_t count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<std::ptrdiff_t>(s.size())) return {};
  return std::string(s.substr(index - 1, static_cast<std::size_t>(count)));
}

void deleteStr(std::string& s, std::ptrdiff_t index, std::ptrdiff_t count) {
  if (index < 1 || index > static_cast<std::ptrdiff_t>(s.size()) || count <= 0) return;
  s.erase(index - 1, static_cast<std::size_t>(count));
}

void insertStr(std::string_view sub, std::string& s, std::ptrdiff_t index) {
  if (index < 1) index = 1;
  if (index > static_cast<std::ptrdiff_t>(s.size())) index = s.size() + 1;
  s.insert(index - 1, sub);
}

std::string leftStr(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }
std::string rightStr(std::string_view s, std::size_t n) {
  return n >= s.size() ? std::string(s) : std::string(s.substr(s.size() - n));
}

std::size_t lastDelimiter(std::string_view delimiters, std::string_view s) {
  auto p = s.find_last_of(delimiters);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string stringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags) {
  if (oldPattern.empty()) return std::string(s);
  const bool all = flags & rfReplaceAll;
  std::string out;
  std::size_t i = 0;
  if (!(flags & rfIgnoreCase)) {
    while (true) {
      auto p = s.find(oldPattern, i);
      if (p == std::string_view::npos) break;
      out.append(s.substr(i, p - i)).append(newPattern);
      i = p + oldPattern.size();
      if (!all) break;
    }
    out.append(s.substr(i));
    return out;
  }
  std::string needle = ansiUpperCase(oldPattern);
  while (i < s.size()) {
    std::size_t p = posText(oldPattern, s, i + 1);
    if (p == 0) break;
    std::size_t start = p - 1, end = start;
    std::string folded;
    while (end < s.size() && folded.size() < needle.size()) {
      std::size_t st = end;
      utf8::next(s, end);
      folded += ansiUpperCase(s.substr(st, end - st));
    }
    out.append(s.substr(i, start - i)).append(newPattern);
    i = end;
    if (!all) break;
  }
  if (i < s.size()) out.append(s.substr(i));
  return out;
}

std::string quotedStr(std::string_view s, char quote) {
  std::string r(1, quote);
  for (char c : s) {
    r.push_back(c);
    if (c == quote) r.push_back(quote);
  }
  r.push_back(quote);
  return r;
}

std::string dequotedStr(std::string_view s, char quote) {
  if (s.size() < 2 || s.front() != quote || s.back() != quote) return std::string(s);
  std::string r;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    r.push_back(s[i]);
    if (s[i] == quote && i + 2 < s.size() && s[i + 1] == quote) ++i;
  }
  return r;
}

std::string stringOfChar(char c, std::size_t n) { return std::string(n, c); }

std::vector<std::string> splitString(std::string_view s, char delimiter) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (true) {
    auto p = s.find(delimiter, i);
    if (p == std::string_view::npos) {
      parts.emplace_back(s.substr(i));
      return parts;
    }
    parts.emplace_back(s.substr(i, p - i));
    i = p + 1;
  }
}

bool isValidIdent(std::string_view s, bool allowDots) {
  if (s.empty()) return false;
  bool start = true;
  for (char c : s) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (c == '.' && allowDots && !start) {
      start = true;
      continue;
    }
    if (start ? !letter : !(letter || digit)) return false;
    start = false;
  }
  return !start;
}

namespace utf8 {

char32_t next(std::string_view s, std::size_t& i) {
  unsigned char b0 = s[i];
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int n;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) { n = 1; cp = b0 & 0x1F; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { n = 2; cp = b0 & 0x0F; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { n = 3; cp = b0 & 0x07; }
  else { ++i; return 0xFFFD; }
  if (i + n >= s.size()) { ++i; return 0xFFFD; }
  for (int k = 1; k <= n; ++k) {
    unsigned char b = s[i + k];
    if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Reject overlong forms, surrogates and values above U+10FFFF.
  if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += n + 1;
  return cp;
}

std::size_t length(std::string_view s) {
  std::size_t n = 0, i = 0;
  while (i < s.size()) {
    next(s, i);
    ++n;
  }
  return n;
}

std::string left(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  while (n > 0 && i < s.size()) {
    next(s, i);
    --n;
  }
  return std::string(s.substr(0, i));
}

std::string truncate(std::string_view s, std::size_t n) { return left(s, n); }

bool isValid(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t st = i;
    if (next(s, i) == 0xFFFD && !(i - st == 3 && s.substr(st, 3) == "\xEF\xBF\xBD")) return false;
  }
  return true;
}

void append(std::string& s, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string fromCodePoint(char32_t cp) {
  std::string s;
  append(s, cp);
  return s;
}

std::u32string toUtf32(std::string_view s) {
  std::u32string r;
  std::size_t i = 0;
  while (i < s.size()) r.push_back(next(s, i));
  return r;
}

std::string fromUtf32(std::u32string_view s) {
  std::string r;
  for (char32_t c : s) append(r, c);
  return r;
}

}  // namespace utf8

std::string intToStr(std::int64_t v) { return std::to_string(v); }
std::string uintToStr(std::uint64_t v) { return std::to_string(v); }
std::string intToHex(std::int32_t v, int digits) { return hexDigits(static_cast<std::uint32_t>(v), digits); }
std::string intToHex(std::uint32_t v, int digits) { return hexDigits(v, digits); }
std::string intToHex(std::int64_t v, int digits) { return hexDigits(static_cast<std::uint64_t>(v), digits); }
std::string intToHex(std::uint64_t v, int digits) { return hexDigits(v, digits); }

bool tryStrToInt(std::string_view s, int& out) { return parseSigned<int>(s, out); }
bool tryStrToInt64(std::string_view s, std::int64_t& out) { return parseSigned<std::int64_t>(s, out); }

int strToInt(std::string_view s) {
  int v;
  if (!tryStrToInt(s, v)) invalidInteger(s);
  return v;
}

int strToIntDef(std::string_view s, int def) {
  int v;
  return tryStrToInt(s, v) ? v : def;
}

std::int64_t strToInt64(std::string_view s) {
  std::int64_t v;
  if (!tryStrToInt64(s, v)) invalidInteger(s);
  return v;
}

std::int64_t strToInt64Def(std::string_view s, std::int64_t def) {
  std::int64_t v;
  return tryStrToInt64(s, v) ? v : def;
}

std::string boolToStr(bool b, bool useBoolStrs) {
  if (useBoolStrs) return b ? "True" : "False";
  return b ? "-1" : "0";
}

bool tryStrToBool(std::string_view s, bool& out) {
  std::int64_t v;
  if (tryStrToInt64(s, v)) {
    out = v != 0;
    return true;
  }
  std::string t = trim(s);
  if (sameText(t, "True")) {
    out = true;
    return true;
  }
  if (sameText(t, "False")) {
    out = false;
    return true;
  }
  return false;
}

bool strToBool(std::string_view s) {
  bool b;
  if (!tryStrToBool(s, b)) throw EConvertError("'" + std::string(s) + "' is not a valid boolean value");
  return b;
}

bool strToBoolDef(std::string_view s, bool def) {
  bool b;
  return tryStrToBool(s, b) ? b : def;
}

}  // namespace pf::rtl
