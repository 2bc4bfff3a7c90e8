// Case folding and full upper-casing by the Unicode tables (through ICU), the same on every machine and in every
// process locale.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "pf/rtl/strings.h"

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
  const std::u32string chars = utf8::toUtf32(s);
  std::u16string src;
  src.reserve(chars.size());
  for (char32_t c : chars) {
    if (c < 0x10000) {
      src.push_back(static_cast<char16_t>(c));
    } else {
      src.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      src.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
  }
  std::u16string dst(src.size() * 3 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strToUpper(reinterpret_cast<UChar*>(dst.data()), static_cast<int32_t>(dst.size()),
                                 reinterpret_cast<const UChar*>(src.data()), static_cast<int32_t>(src.size()), "",
                                 &status);
  if (U_FAILURE(status) || n < 0) return ansiUpperCase(s);
  std::u32string up;
  up.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U16_NEXT_UNSAFE(dst.data(), i, c);
    up.push_back(static_cast<char32_t>(c));
  }
  return utf8::fromUtf32(up);
}

}  // namespace pf::rtl
