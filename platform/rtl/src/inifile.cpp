#include "pf/rtl/inifile.h"

#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

MemIniFile::MemIniFile(std::string_view fileName) : fileName_(fileName) {
  if (fileName_.empty() || !fileExists(fileName_)) return;
  try {
    setText(readTextFile(fileName_, &encoding_));
  } catch (const EOSError&) {
    // An unreadable file behaves like a missing one here; callers that must tell them apart ask loadFailed().
    loadFailed_ = true;
  }
  if (encoding_ == Encoding::Cp1250 || encoding_ == Encoding::Utf8Bom) encoding_ = Encoding::Utf8;
}

const MemIniFile::Section* MemIniFile::findSection(std::string_view name) const {
  auto it = sectionIndex_.find(ansiUpperCase(name));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

MemIniFile::Section* MemIniFile::findSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const MemIniFile*>(this)->findSection(name));
}

MemIniFile::Section& MemIniFile::addSection(std::string_view name) {
  if (Section* s = findSection(name)) return *s;
  sections_.push_back(Section{std::string(name), {}, {}});
  sectionIndex_.emplace(ansiUpperCase(name), sections_.size() - 1);
  return sections_.back();
}

void MemIniFile::reindex(Section& s) {
  s.index.clear();
  for (std::size_t i = 0; i < s.values.size(); ++i) s.index.emplace(ansiUpperCase(s.values[i].first), i);
}

const std::string* MemIniFile::findValue(std::string_view section, std::string_view ident) const {
  const Section* s = findSection(section);
  if (!s) return nullptr;
  auto it = s->index.find(ansiUpperCase(ident));
  return it == s->index.end() ? nullptr : &s->values[it->second].second;
}

void MemIniFile::setText(std::string_view text) {
  clear();
  Section* current = nullptr;
  for (const std::string& raw : splitLines(text)) {
    std::string line = trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        current = nullptr;  // damaged header: its lines have no section to go to
        continue;
      }
      current = &addSection(trim(std::string_view(line).substr(1, line.size() - 2)));
      continue;
    }
    auto eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    std::string key = trim(std::string_view(line).substr(0, eq));
    if (key.empty()) continue;
    std::string upper = ansiUpperCase(key);
    if (current->index.count(upper)) continue;  // first one wins
    current->values.emplace_back(key, line.substr(eq + 1));
    current->index.emplace(upper, current->values.size() - 1);
  }
}

std::string MemIniFile::text() const {
  std::string r;
  for (const Section& s : sections_) {
    r += "[" + s.name + "]\r\n";
    for (const auto& [k, v] : s.values) r += k + "=" + v + "\r\n";
    r += "\r\n";
  }
  return r;
}

void MemIniFile::clear() {
  sections_.clear();
  sectionIndex_.clear();
}

std::string MemIniFile::readString(std::string_view section, std::string_view ident, std::string_view def) const {
  const std::string* v = findValue(section, ident);
  return v ? *v : std::string(def);
}

int MemIniFile::readInteger(std::string_view section, std::string_view ident, int def) const {
  return strToIntDef(readString(section, ident, ""), def);
}

bool MemIniFile::readBool(std::string_view section, std::string_view ident, bool def) const {
  return readInteger(section, ident, def ? 1 : 0) != 0;
}

double MemIniFile::readFloat(std::string_view section, std::string_view ident, double def) const {
  return strToFloatDef(readString(section, ident, ""), def);
}

DateTime MemIniFile::readDateTime(std::string_view section, std::string_view ident, DateTime def) const {
  return strToDateTimeDef(readString(section, ident, ""), def);
}

DateTime MemIniFile::readDate(std::string_view section, std::string_view ident, DateTime def) const {
  return strToDateDef(readString(section, ident, ""), def);
}

DateTime MemIniFile::readTime(std::string_view section, std::string_view ident, DateTime def) const {
  DateTime t;
  return tryStrToTime(readString(section, ident, ""), t) ? t : def;
}

void MemIniFile::writeString(std::string_view section, std::string_view ident, std::string_view value) {
  // What is written must read back as exactly this section, key and value: a line break would start new lines
  // (sections and keys planted by a value), and a key that opens with "[" or ";" or holds "=" would read back
  // as a header, a comment or another key.
  auto lineBreak = [](std::string_view t) { return t.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; };
  if (lineBreak(section) || lineBreak(ident) || lineBreak(value))
    throw EInvalidOperation("An ini section, key or value cannot hold a line break");
  const std::string key = trim(ident);
  if (key.empty() || key.front() == '[' || key.front() == ';' || key.find('=') != std::string::npos)
    throw EInvalidOperation("'" + std::string(ident) + "' cannot be an ini key");
  Section& s = addSection(section);
  auto it = s.index.find(ansiUpperCase(ident));
  if (it != s.index.end()) {
    s.values[it->second].second = std::string(value);
    return;
  }
  s.values.emplace_back(std::string(ident), std::string(value));
  s.index.emplace(ansiUpperCase(ident), s.values.size() - 1);
}

void MemIniFile::writeInteger(std::string_view section, std::string_view ident, int value) {
  writeString(section, ident, intToStr(value));
}

void MemIniFile::writeBool(std::string_view section, std::string_view ident, bool value) {
  writeString(section, ident, value ? "1" : "0");
}

void MemIniFile::writeFloat(std::string_view section, std::string_view ident, double value) {
  writeString(section, ident, floatToStr(value));
}

void MemIniFile::writeDateTime(std::string_view section, std::string_view ident, DateTime value) {
  writeString(section, ident, dateTimeToStr(value));
}

void MemIniFile::deleteKey(std::string_view section, std::string_view ident) {
  Section* s = findSection(section);
  if (!s) return;
  auto it = s->index.find(ansiUpperCase(ident));
  if (it == s->index.end()) return;
  s->values.erase(s->values.begin() + static_cast<std::ptrdiff_t>(it->second));
  reindex(*s);
}

void MemIniFile::eraseSection(std::string_view section) {
  auto it = sectionIndex_.find(ansiUpperCase(section));
  if (it == sectionIndex_.end()) return;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  sectionIndex_.clear();
  for (std::size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(ansiUpperCase(sections_[i].name), i);
}

std::vector<std::string> MemIniFile::sectionNames() const {
  std::vector<std::string> r;
  for (const Section& s : sections_) r.push_back(s.name);
  return r;
}

std::vector<std::string> MemIniFile::sectionKeys(std::string_view section) const {
  std::vector<std::string> r;
  if (const Section* s = findSection(section))
    for (const auto& kv : s->values) r.push_back(kv.first);
  return r;
}

void MemIniFile::readSections(StringList& out) const {
  out.beginUpdate();
  out.clear();
  for (const Section& s : sections_) out.add(s.name);
  out.endUpdate();
}

void MemIniFile::readSection(std::string_view section, StringList& keys) const {
  keys.beginUpdate();
  keys.clear();
  for (const std::string& k : sectionKeys(section)) keys.add(k);
  keys.endUpdate();
}

void MemIniFile::readSectionValues(std::string_view section, StringList& lines) const {
  lines.beginUpdate();
  lines.clear();
  if (const Section* s = findSection(section))
    for (const auto& [k, v] : s->values) lines.add(k + "=" + v);
  lines.endUpdate();
}

bool MemIniFile::sectionExists(std::string_view section) const { return findSection(section) != nullptr; }

bool MemIniFile::valueExists(std::string_view section, std::string_view ident) const {
  return findValue(section, ident) != nullptr;
}

void MemIniFile::updateFile() const {
  if (fileName_.empty()) return;
  writeTextFile(fileName_, text(), encoding_, "\r\n");
}

void MemIniFile::setStrings(const StringList& lines) { setText(lines.text()); }

void MemIniFile::getStrings(StringList& lines) const {
  lines.beginUpdate();
  lines.clear();
  for (const Section& s : sections_) {
    lines.add("[" + s.name + "]");
    for (const auto& [k, v] : s.values) lines.add(k + "=" + v);
    lines.add("");
  }
  lines.endUpdate();
}

}  // namespace pf::rtl
