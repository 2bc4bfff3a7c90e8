#include "theme/KalvIni.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kvz {

namespace fs = std::filesystem;

std::string KalvTrim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool KalvSameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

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
    if (v > 0xFFFFFFFFLL) return false;
  }
  if (neg) v = -v;
  if (base == 10 && (v > INT_MAX || v < INT_MIN)) return false;
  out = static_cast<int>(static_cast<std::uint32_t>(v));
  return true;
}

bool KalvFileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool KalvDirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(fs::path(path), ec);
}

KalvIni::KalvIni(const std::string& fileName) : fileName_(fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  SetText(ss.str());
}

void KalvIni::SetText(const std::string& text) {
  sections_.clear();
  std::string content = text;
  if (content.size() >= 3 && content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
  std::istringstream in(content);
  std::string line;
  Section* cur = nullptr;
  while (std::getline(in, line)) {
    std::string t = KalvTrim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[' && t.back() == ']') {
      std::string name = KalvTrim(t.substr(1, t.size() - 2));
      cur = nullptr;
      for (Section& s : sections_)
        if (KalvSameText(s.name, name)) cur = &s;
      if (!cur) {
        sections_.push_back({name, {}});
        cur = &sections_.back();
      }
      continue;
    }
    if (!cur) continue;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = KalvTrim(t.substr(0, eq));
    std::string value = t.substr(eq + 1);
    bool dup = false;
    for (auto& e : cur->entries)
      if (KalvSameText(e.first, key)) dup = true;
    if (!dup) cur->entries.push_back({key, value});
  }
}

std::string KalvIni::Text() const {
  std::string out;
  for (const Section& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (const auto& e : s.entries) out += e.first + "=" + e.second + "\r\n";
    out += "\r\n";
  }
  return out;
}

const KalvIni::Section* KalvIni::find(const std::string& section) const {
  for (const Section& s : sections_)
    if (KalvSameText(s.name, section)) return &s;
  return nullptr;
}

std::string KalvIni::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  if (const Section* s = find(section))
    for (const auto& e : s->entries)
      if (KalvSameText(e.first, key)) return e.second;
  return def;
}

int KalvIni::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int v;
  if (!ValueExists(section, key) || !KalvTryStrToInt(ReadString(section, key, ""), v)) return def;
  return v;
}

bool KalvIni::ValueExists(const std::string& section, const std::string& key) const {
  if (const Section* s = find(section))
    for (const auto& e : s->entries)
      if (KalvSameText(e.first, key)) return true;
  return false;
}

std::vector<std::pair<std::string, std::string>> KalvIni::ReadSectionValues(const std::string& section) const {
  if (const Section* s = find(section)) return s->entries;
  return {};
}

void KalvIni::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Section* sec = const_cast<Section*>(find(section));
  if (!sec) {
    sections_.push_back({section, {}});
    sec = &sections_.back();
  }
  for (auto& e : sec->entries)
    if (KalvSameText(e.first, key)) {
      e.second = value;
      return;
    }
  sec->entries.push_back({key, value});
}

void KalvIni::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

bool KalvIni::UpdateFile() const {
  if (fileName_.empty()) return false;
  // Written beside the target and renamed over it, so a failed write never leaves half a file.
  std::string tmp = fileName_ + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::string text = Text();
    out.write(text.data(), std::streamsize(text.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, fileName_, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace kvz
