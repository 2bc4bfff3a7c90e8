// Case folding and full upper-casing by the Unicode tables (through ICU), the same on every machine and in every
// process locale.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "pf/rtl/strings.h"
#include "icu_case.h"

namespace pf::rtl {

namespace {

// Appends the full case folding of one character: most fold to one character, some to two or three (ß to "ss").
void foldOne(char32_t c, std::u32string& out) {
  if (c < 0x80) {
    out.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return;
  }
  UChar src[2];
  int32_t srcLen = 0;
  U16_APPEND_UNSAFE(src, srcLen, static_cast<UChar32>(c));
  UChar dst[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strFoldCase(dst, 8, src, srcLen, U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status) || n <= 0 || n > 8) {
    out.push_back(c);
    return;
  }
  for (int32_t i = 0; i < n;) {
    UChar32 f;
    U16_NEXT_UNSAFE(dst, i, f);
    out.push_back(static_cast<char32_t>(f));
  }
}

bool isAscii(std::string_view s) {
  for (unsigned char b : s)
    if (b >= 0x80) return false;
  return true;
}

}  // namespace

std::u32string foldCaseChars(std::u32string_view s, std::vector<std::size_t>* from) {
  std::u32string out;
  out.reserve(s.size());
  if (from) {
    from->clear();
    from->reserve(s.size());
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::size_t before = out.size();
    foldOne(s[i], out);
    if (from) from->insert(from->end(), out.size() - before, i);
  }
  return out;
}

std::string foldCase(std::string_view s) {
  if (isAscii(s)) {
    std::string r(s);
    for (char& c : r)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
  }
  return utf8::fromUtf32(foldCaseChars(utf8::toUtf32(s)));
}

std::string upperCaseFull(std::string_view s) {
  if (isAscii(s)) return upperCase(s);
  bool ok = false;
  std::string upper = detail::icuUpperCase(s, "", ok);
  return ok ? upper : ansiUpperCase(s);
}

namespace detail {

std::string icuUpperCase(std::string_view s, const char* locale, bool& ok) {
  ok = false;
  // UTF-8 to UTF-16, the full upper case of ICU, and back.
  std::u16string wide(s.size() + 1, u'\0');
  int32_t wideLength = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(wide.data()), static_cast<int32_t>(wide.size()), &wideLength, s.data(),
                       static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  std::u16string upper(static_cast<std::size_t>(wideLength) + 8, u'\0');
  for (int pass = 0; pass < 2; ++pass) {
    status = U_ZERO_ERROR;
    const int32_t n = u_strToUpper(reinterpret_cast<UChar*>(upper.data()), static_cast<int32_t>(upper.size()),
                                   reinterpret_cast<const UChar*>(wide.data()), wideLength, locale, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      upper.assign(static_cast<std::size_t>(n) + 1, u'\0');
      continue;
    }
    if (U_FAILURE(status)) return {};
    upper.resize(static_cast<std::size_t>(n));
    break;
  }
  std::string out(upper.size() * 3 + 1, '\0');
  int32_t outLength = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, reinterpret_cast<const UChar*>(upper.data()),
              static_cast<int32_t>(upper.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(outLength));
  ok = true;
  return out;
}

}  // namespace detail

}  // namespace pf::rtl
