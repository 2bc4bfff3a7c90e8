/*
 * Wraps the platform's ini object behind string and integer access, and adds a strict
 * text-to-integer parser plus path checks. Reads and writes by section and key all go to the one
 * ini object built from the file name. Integer reads fetch the raw text and run it through the
 * parser here, so a damaged number falls back to the caller's default.
 */
#include "theme/KalvIni.h"

#include <cctype>
#include <climits>
#include <cstdint>

#include "pf/rtl/files.h"
#include "pf/rtl/strings.h"

namespace kvz {

std::string KalvTrim(const std::string& s) { return pf::rtl::trim(s); }

bool KalvSameText(const std::string& a, const std::string& b) { return pf::rtl::sameText(a, b); }

// Returns false and leaves out untouched unless the whole trimmed text is a number; inner blanks
// or trailing letters fail.
bool KalvTryStrToInt(const std::string& text, int& out) {
  std::string s = KalvTrim(text);
  if (s.empty()) return false;
  bool neg = false;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') {
    neg = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A lone sign, "$" or "0x" has no digits and is refused.
  if (i >= s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    int d;
    char c = s[i];
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
      d = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    else
      return false;
    v = v * base + d;
    // Checked per digit, so v cannot overflow however long the text is.
    if (v > 0xFFFFFFFFLL) return false;
  }
  if (neg) v = -v;
  // Hex may use all 32 bits: "$FFFFFFFF" passes and wraps to -1, while decimal "4294967295" is
  // refused.
  if (base == 10 && (v > INT_MAX || v < INT_MIN)) return false;
  out = static_cast<int>(static_cast<std::uint32_t>(v));
  return true;
}

// An empty path answers false without asking the platform.
bool KalvFileExists(const std::string& path) { return !path.empty() && pf::rtl::fileExists(path); }

bool KalvDirectoryExists(const std::string& path) { return !path.empty() && pf::rtl::directoryExists(path); }

KalvIni::KalvIni(const std::string& fileName) : fileName_(fileName), ini_(fileName) {}

void KalvIni::SetText(const std::string& text) { ini_.setText(text); }

std::string KalvIni::Text() const { return ini_.text(); }

std::string KalvIni::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  return ini_.readString(section, key, def);
}

int KalvIni::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int v;
  if (!ini_.valueExists(section, key) || !KalvTryStrToInt(ini_.readString(section, key, ""), v)) return def;
  return v;
}

bool KalvIni::ValueExists(const std::string& section, const std::string& key) const {
  return ini_.valueExists(section, key);
}

std::vector<std::pair<std::string, std::string>> KalvIni::ReadSectionValues(const std::string& section) const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& key : ini_.sectionKeys(section)) out.emplace_back(key, ini_.readString(section, key, ""));
  return out;
}

void KalvIni::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  ini_.writeString(section, key, value);
}

void KalvIni::WriteInteger(const std::string& section, const std::string& key, int value) {
  ini_.writeInteger(section, key, value);
}

// Failures, including a missing file name, come back only as false; no exception leaves here.
bool KalvIni::UpdateFile() const {
  if (fileName_.empty()) return false;
  try {
    ini_.updateFile();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kvz
