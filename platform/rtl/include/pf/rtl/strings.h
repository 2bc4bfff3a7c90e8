#pragma once
// String routines with Pascal semantics over UTF-8 std::string.
// Positions are 1-based byte positions (0 = not found); character counting lives in utf8::.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf::rtl {

// Removes every character <= U+0020 at the ends.
std::string trim(std::string_view s);
std::string trimLeft(std::string_view s);
std::string trimRight(std::string_view s);

// ASCII-only case mapping (other bytes unchanged).
std::string upperCase(std::string_view s);
std::string lowerCase(std::string_view s);
// Unicode simple case mapping, independent of the process locale.
std::string ansiUpperCase(std::string_view s);
std::string ansiLowerCase(std::string_view s);
// Unicode full case folding (CaseFolding.txt, default rules): texts that differ only in the case of their letters
// fold alike, also where one letter's other case is two letters ("Straße", "STRASSE" and "strasse" all give
// "strasse"). For matching texts whatever their case; the result is no text to show.
std::string foldCase(std::string_view s);
// The same by character; `from`, when given, receives for each folded character the index in s of the character it
// comes from (ß gives two characters that both come from it).
std::u32string foldCaseChars(std::u32string_view s, std::vector<std::size_t>* from = nullptr);
// Unicode full upper-casing without a language's special rules, as a text box that turns its input into capitals
// shows it ("ß" gives "SS").
std::string upperCaseFull(std::string_view s);

// Case-insensitive (Unicode) comparison: ordinal on the upper-cased text. <0, 0, >0.
int compareText(std::string_view a, std::string_view b);
bool sameText(std::string_view a, std::string_view b);
// Texts in the order of a database server's collation, with ties broken byte by byte as the server breaks them. The
// order is named by a C library locale ("ro_RO.UTF-8") or by "icu:" and an ICU locale ("icu:ro-RO"); empty names
// byte order (code points), and a name beginning with "?" an order this process does not have. Texts are compared
// byte by byte when the name gives no order here.
int compareCollated(std::string_view a, std::string_view b, const std::string& locale);
// Whether compareCollated orders texts here as the name says (byte order always).
bool collationAvailable(const std::string& locale);
// The version of the rules by which ICU orders texts of an ICU locale ("ro-RO") here, written as a server records
// the version of its collations ("153.120"); empty when ICU cannot open the locale.
std::string icuCollationVersion(const std::string& locale);
// Ordinal byte comparison.
int compareStr(std::string_view a, std::string_view b);
bool sameStr(std::string_view a, std::string_view b);

bool startsText(std::string_view prefix, std::string_view s);  // ignoring case
bool endsText(std::string_view suffix, std::string_view s);    // ignoring case
bool containsText(std::string_view s, std::string_view sub);   // ignoring case
bool startsStr(std::string_view prefix, std::string_view s);
bool endsStr(std::string_view suffix, std::string_view s);

// 1-based position of sub in s at or after `from`; 0 when absent (or sub empty).
std::size_t pos(std::string_view sub, std::string_view s, std::size_t from = 1);
// Case-insensitive pos.
std::size_t posText(std::string_view sub, std::string_view s, std::size_t from = 1);
// Pascal Copy: clamps an out-of-range index or count; index < 1 counts as 1.
std::string copy(std::string_view s, std::ptrdiff_t index, std::ptrdiff_t count = PTRDIFF_MAX);
// Pascal Delete / Insert on s in place.
void deleteStr(std::string& s, std::ptrdiff_t index, std::ptrdiff_t count);
void insertStr(std::string_view sub, std::string& s, std::ptrdiff_t index);
std::string leftStr(std::string_view s, std::size_t n);
std::string rightStr(std::string_view s, std::size_t n);
// 1-based position of the last byte of s that is one of delimiters; 0 if none.
std::size_t lastDelimiter(std::string_view delimiters, std::string_view s);

enum ReplaceFlag : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string stringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags = rfReplaceAll);

// 'it''s' style quoting and its reverse (dequotedStr returns s unchanged when it is not quoted).
std::string quotedStr(std::string_view s, char quote = '\'');
std::string dequotedStr(std::string_view s, char quote = '\'');
std::string stringOfChar(char c, std::size_t n);
// Splits on a single delimiter; n delimiters give n+1 parts.
std::vector<std::string> splitString(std::string_view s, char delimiter);
// Identifier: ASCII letter or '_' first, then letters, digits, '_' (dotted: parts joined by '.').
bool isValidIdent(std::string_view s, bool allowDots = false);

namespace utf8 {
// Number of code points (an invalid byte counts as one).
std::size_t length(std::string_view s);
// The first n code points.
std::string left(std::string_view s, std::size_t n);
// s cut to at most n code points (same as left; reads better at size limits).
std::string truncate(std::string_view s, std::size_t n);
bool isValid(std::string_view s);
void append(std::string& s, char32_t cp);
std::string fromCodePoint(char32_t cp);
std::u32string toUtf32(std::string_view s);  // invalid bytes become U+FFFD
std::string fromUtf32(std::u32string_view s);
// Decodes one code point at s[i], advancing i; invalid bytes yield U+FFFD and advance by one.
char32_t next(std::string_view s, std::size_t& i);
}  // namespace utf8

// Integer conversions. Accepted: leading blanks, a sign, decimal digits or hexadecimal after "$", "0x" or "x".
// Anything after the number, or a value outside the type, raises
// EConvertError("'<s>' is not a valid integer value"). Hexadecimal may use the whole unsigned range (two's complement).
std::string intToStr(std::int64_t v);
std::string uintToStr(std::uint64_t v);
// Upper-case hexadecimal, at least `digits` digits; negative values in their 32/64-bit two's complement.
std::string intToHex(std::int32_t v, int digits = 0);
std::string intToHex(std::uint32_t v, int digits = 0);
std::string intToHex(std::int64_t v, int digits = 0);
std::string intToHex(std::uint64_t v, int digits = 0);
int strToInt(std::string_view s);
int strToIntDef(std::string_view s, int def);
bool tryStrToInt(std::string_view s, int& out);
std::int64_t strToInt64(std::string_view s);
std::int64_t strToInt64Def(std::string_view s, std::int64_t def);
bool tryStrToInt64(std::string_view s, std::int64_t& out);

// "-1"/"0", or "True"/"False" with useBoolStrs.
std::string boolToStr(bool b, bool useBoolStrs = false);
// Any integer (non-zero = true) or "True"/"False" in any case;
// otherwise EConvertError("'<s>' is not a valid boolean value").
bool strToBool(std::string_view s);
bool strToBoolDef(std::string_view s, bool def);
bool tryStrToBool(std::string_view s, bool& out);

}  // namespace pf::rtl
