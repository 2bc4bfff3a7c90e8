/*
 * Converts text between UTF-8, which the functions here take and return as their common form, and
 * the byte encodings of files, and turns bytes into base64 and back. decodeText picks the encoding
 * from the first bytes and the validity of the rest, and encodeText goes the other way for a
 * chosen encoding, putting the byte order mark back. UTF-16 takes two steps through
 * std::u16string, one for byte order and one for surrogates. One Windows-1250 table serves both
 * directions, by index when decoding and through a reverse map when encoding.
 */
#include "pf/rtl/encoding.h"

#include <unordered_map>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

namespace {

// Windows-1250, bytes 0x80..0xFF (undefined positions map to the C1 control of the same number).
constexpr char16_t kCp1250[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164,
    0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0161, 0x203A,
    0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9,
    0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139,
    0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1,
    0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD,
    0x0163, 0x02D9,
};

std::string utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string u;
  u.reserve(bytes.size() / 2);
  // The bound needs a full pair, so an odd byte at the end is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Unsigned, so that a byte from 0x80 up is not sign-extended into the high half. Little-endian
    // AC 20 gives (0x20 << 8) | 0xAC = 0x20AC.
    unsigned char a = bytes[i], b = bytes[i + 1];
    u.push_back(bigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a));
  }
  return utf16ToUtf8(u);
}

std::string utf8ToUtf16Bytes(std::string_view utf8, bool bigEndian) {
  std::u16string u = utf8ToUtf16(utf8);
  std::string r;
  r.reserve(u.size() * 2);
  for (char16_t c : u) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    if (bigEndian) {
      r.push_back(hi);
      r.push_back(lo);
    } else {
      r.push_back(lo);
      r.push_back(hi);
    }
  }
  return r;
}

}  // namespace

std::string decodeText(std::string_view bytes, Encoding* detected) {
  Encoding e;
  std::string r;
  // The marks are tested before validity because EF BB BF is itself well-formed UTF-8 and would
  // otherwise stay in the text as a character.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    e = Encoding::Utf8Bom;
    r = std::string(bytes.substr(3));
  } else if (bytes.starts_with("\xFF\xFE")) {
    e = Encoding::Utf16LeBom;
    r = utf16BytesToUtf8(bytes.substr(2), false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    e = Encoding::Utf16BeBom;
    r = utf16BytesToUtf8(bytes.substr(2), true);
  } else if (utf8::isValid(bytes)) {
    e = Encoding::Utf8;
    r = std::string(bytes);
  } else {
    // Last resort, since the table gives a character for each byte value and this conversion
    // cannot fail.
    e = Encoding::Cp1250;
    r = cp1250ToUtf8(bytes);
  }
  // The caller may pass null when the encoding does not matter; otherwise it can hand the value to
  // encodeText to save in the same form.
  if (detected) *detected = e;
  return r;
}

std::string encodeText(std::string_view utf8, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return std::string(utf8);
    case Encoding::Utf8Bom:
      return "\xEF\xBB\xBF" + std::string(utf8);
    case Encoding::Utf16LeBom:
      return "\xFF\xFE" + utf8ToUtf16Bytes(utf8, false);
    case Encoding::Utf16BeBom:
      return "\xFE\xFF" + utf8ToUtf16Bytes(utf8, true);
    case Encoding::Cp1250:
      return utf8ToCp1250(utf8);
  }
  // Reached only by a value outside the cases above, which is then treated as plain UTF-8.
  return std::string(utf8);
}

std::string cp1250ToUtf8(std::string_view bytes) {
  std::string r;
  // A guess, not a limit: characters from the table take two or three bytes in UTF-8, and the
  // string grows if there are many.
  r.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    // The test uses the unsigned copy because plain char may be signed, which would make high
    // bytes negative and pass them off as ASCII. Byte 0x80 reads entry 0, U+20AC.
    if (b < 0x80) r.push_back(ch);
    else utf8::append(r, kCp1250[b - 0x80]);
  }
  return r;
}

std::string utf8ToCp1250(std::string_view utf8Text) {
  // Built on the first call and shared afterwards; the language makes this initialisation run once
  // even with several threads.
  static const std::unordered_map<char32_t, char> reverse = [] {
    std::unordered_map<char32_t, char> m;
    for (int i = 0; i < 128; ++i) m.emplace(kCp1250[i], static_cast<char>(0x80 + i));
    return m;
  }();
  std::string r;
  std::size_t i = 0;
  while (i < utf8Text.size()) {
    char32_t cp = utf8::next(utf8Text, i);
    if (cp < 0x80) {
      r.push_back(static_cast<char>(cp));
      continue;
    }
    auto it = reverse.find(cp);
    // Lossy by design of the target: a character outside the table becomes one '?', however many
    // UTF-8 bytes it had.
    r.push_back(it == reverse.end() ? '?' : it->second);
  }
  return r;
}

std::u16string utf8ToUtf16(std::string_view utf8Text) {
  std::u16string r;
  std::size_t i = 0;
  while (i < utf8Text.size()) {
    char32_t cp = utf8::next(utf8Text, i);
    if (cp >= 0x10000) {
      // UTF-16 holds such code points as a pair of ten-bit halves. U+1F600 leaves 0xF600, whose
      // upper bits 0x3D give D83D and lower bits 0x200 give DE00.
      cp -= 0x10000;
      r.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      r.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      r.push_back(static_cast<char16_t>(cp));
    }
  }
  return r;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string r;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Reverse of the split in utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra increment below skips the second half, which is already used.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // Half a pair has no valid UTF-8 form, so the replacement character stands in for it.
      c = 0xFFFD;
    }
    utf8::append(r, c);
  }
  return r;
}

std::string base64Encode(std::string_view bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  r.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size rather than i < size - 2, which would wrap around for input shorter
  // than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                      static_cast<unsigned char>(bytes[i + 2]);
    r.push_back(alphabet[v >> 18]);
    r.push_back(alphabet[(v >> 12) & 63]);
    r.push_back(alphabet[(v >> 6) & 63]);
    r.push_back(alphabet[v & 63]);
  }
  std::size_t rest = bytes.size() - i;
  if (rest) {
    // One or two bytes remain and the missing ones count as zero bits. The single byte 0x41
    // becomes 0x410000, giving index 16 twice and so "QQ==".
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    r.push_back(alphabet[v >> 18]);
    r.push_back(alphabet[(v >> 12) & 63]);
    r.push_back(rest == 2 ? alphabet[(v >> 6) & 63] : '=');
    r.push_back('=');
  }
  return r;
}

std::string base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string r;
  std::uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    int v = value(c);
    // Blanks and line breaks may stand anywhere, but a data character after '=' is an error. The
    // number of '=' is not checked, so unpadded text decodes too.
    if (v < 0 || padding) throw EConvertError("Invalid base64 text");
    // Only the lowest `bits` bits still matter; older ones shift out at the top. "QUI=" collects
    // 18 bits, yields 0x41 and 0x42, and drops the two left over.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return r;
}

}  // namespace pf::rtl
