#pragma once
// Text encodings. Reading rule for every text file: BOM (UTF-8, UTF-16LE, UTF-16BE), else valid UTF-8 as is,
// else Windows-1250. Texts are written as UTF-8 unless a caller asks otherwise.

#include <string>
#include <string_view>

namespace pf::rtl {

enum class Encoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Cp1250 };

// Bytes of a text file to UTF-8; `detected` receives the encoding the bytes were read as.
std::string decodeText(std::string_view bytes, Encoding* detected = nullptr);
// UTF-8 text to file bytes (BOM included for the *Bom encodings; "?" for characters outside Windows-1250).
std::string encodeText(std::string_view utf8, Encoding encoding = Encoding::Utf8);

std::string cp1250ToUtf8(std::string_view bytes);
std::string utf8ToCp1250(std::string_view utf8);
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view text);

// Base64 (MIME alphabet, '=' padding, no line breaks). Decoding skips whitespace and raises
// EConvertError("Invalid base64 text") on other foreign characters.
std::string base64Encode(std::string_view bytes);
std::string base64Decode(std::string_view text);

}  // namespace pf::rtl
