#include "pf/rtl/inifile.h"

#include <optional>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

namespace {

// Lines of a text with the break each one ended with (CR LF, LF or CR; none for a last line without one).
template <typename Line>
std::vector<Line> linesWithBreaks(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back({std::string(text.substr(start)), std::string()});
      break;
    }
    const std::size_t breakSize = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    lines.push_back({std::string(text.substr(start, end - start)), std::string(text.substr(end, breakSize))});
    start = end + breakSize;
  }
  return lines;
}

bool isUtf16(Encoding e) { return e == Encoding::Utf16LeBom || e == Encoding::Utf16BeBom; }

const char* encodingName(Encoding e) {
  switch (e) {
    case Encoding::Cp1250:
      return "Windows-1250";
    case Encoding::Utf16LeBom:
    case Encoding::Utf16BeBom:
      return "UTF-16";
    default:
      return "UTF-8";
  }
}

// The bytes of a line the program writes into a file read in `encoding` (UTF-8 text for a UTF-16 file, which is
// encoded whole at the end); nothing when that encoding cannot hold the text.
std::optional<std::string> lineBytes(std::string_view utf8, Encoding encoding) {
  if (encoding != Encoding::Cp1250) return std::string(utf8);
  std::string bytes = utf8ToCp1250(utf8);
  if (cp1250ToUtf8(bytes) != utf8) return std::nullopt;
  return bytes;
}

std::string changeKey(std::string_view section, std::string_view ident) {
  return ansiUpperCase(trim(section)) + "\n" + ansiUpperCase(trim(ident));
}

}  // namespace

MemIniFile::MemIniFile(std::string_view fileName) : fileName_(fileName) {
  if (fileName_.empty() || !fileExists(fileName_)) return;
  std::string bytes;
  try {
    bytes = readFileString(fileName_);
  } catch (const EOSError&) {
    // An unreadable file behaves like a missing one here; callers that must tell them apart ask loadFailed().
    loadFailed_ = true;
    return;
  }
  const std::string text = decodeText(bytes, &fileEncoding_);
  parse(text);
  encoding_ = isUtf16(fileEncoding_) ? fileEncoding_ : Encoding::Utf8;
  // The lines are kept as the file holds them, so that a write changes only its own line.
  if (isUtf16(fileEncoding_)) {
    fileLines_ = linesWithBreaks<FileLine>(text);
  } else {
    if (fileEncoding_ == Encoding::Utf8Bom) bytes.erase(0, 3);
    fileLines_ = linesWithBreaks<FileLine>(bytes);
  }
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
  parse(text);
}

void MemIniFile::parse(std::string_view text) {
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
  // From here on the whole text is the program's own: nothing of the file is kept.
  keepFileLines_ = false;
  fileLines_.clear();
  changed_.clear();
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
  // Text is UTF-8 here whatever the file's encoding: other bytes would go into a UTF-8 file raw and make the whole
  // file read as Windows-1250 from then on, every other letter in it changed.
  if (!utf8::isValid(section) || !utf8::isValid(ident) || !utf8::isValid(value))
    throw EInvalidOperation("An ini section, key or value must be UTF-8 text (key '" +
                            (utf8::isValid(ident) ? std::string(ident) : std::string("?")) + "')");
  // A line is read without the blanks that end it: a value ending in blanks would come back shorter than written.
  if (trimRight(value).size() != value.size())
    throw EInvalidOperation("The value of ini key '" + std::string(ident) + "' cannot end in blanks");
  const std::string key = trim(ident);
  if (key.empty() || key.front() == '[' || key.front() == ';' || key.find('=') != std::string::npos)
    throw EInvalidOperation("'" + std::string(ident) + "' cannot be an ini key");
  if (keepFileLines_ && (!lineBytes(std::string(section), fileEncoding_) ||
                         !lineBytes(std::string(ident) + "=" + std::string(value), fileEncoding_)))
    throw EInvalidOperation("'" + std::string(ident) + "=" + std::string(value) + "' cannot be written in " +
                            encodingName(fileEncoding_) + ", the encoding of " + fileName_);
  Section& s = addSection(section);
  markChanged(s.name, ident);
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
  markChanged(s->name, ident);
  s->values.erase(s->values.begin() + static_cast<std::ptrdiff_t>(it->second));
  reindex(*s);
}

void MemIniFile::eraseSection(std::string_view section) {
  auto it = sectionIndex_.find(ansiUpperCase(section));
  if (it == sectionIndex_.end()) return;
  for (const auto& kv : sections_[it->second].values) markChanged(section, kv.first);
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

void MemIniFile::markChanged(std::string_view section, std::string_view ident) {
  if (keepFileLines_) changed_.insert(changeKey(section, ident));
}

void MemIniFile::updateFile() const {
  if (fileName_.empty()) return;
  if (!keepFileLines_) return writeTextFile(fileName_, text(), encoding_, "\r\n");
  const std::string out = fileLinesText();
  writeAtomically(fileName_, isUtf16(fileEncoding_) ? encodeText(out, fileEncoding_)
                             : fileEncoding_ == Encoding::Utf8Bom ? "\xEF\xBB\xBF" + out
                                                                   : out);
}

// The file's own line break: the first one it holds (CR LF for a file without any).
std::string MemIniFile::fileLineBreak() const {
  for (const FileLine& line : fileLines_)
    if (!line.lineBreak.empty()) return line.lineBreak;
  return "\r\n";
}

// The file's lines with the program's changes put in: untouched lines as they were read; a changed key's line it was
// read from (its first in the file) replaced, its repeats left as they are (they never read back); a deleted key's
// lines dropped, repeats too, so that it reads as gone; new keys after the last filled line of their section's first
// block, new sections at the end; what the program adds ends with the file's own line break.
std::string MemIniFile::fileLinesText() const {
  const std::string lineBreak = fileLineBreak();
  auto decode = [&](const FileLine& line) {
    return trim(fileEncoding_ == Encoding::Cp1250 ? cp1250ToUtf8(line.bytes) : line.bytes);
  };
  auto keyOf = [](const std::string& t) -> std::optional<std::string> {
    const std::size_t eq = t.find('=');
    if (t.empty() || t.front() == ';' || t.front() == '[' || eq == std::string::npos) return std::nullopt;
    std::string key = trim(std::string_view(t).substr(0, eq));
    if (key.empty()) return std::nullopt;
    return key;
  };
  auto headerOf = [](const std::string& t) -> std::optional<std::string> {
    if (t.empty() || t.front() != '[' || t.back() != ']') return std::nullopt;
    return trim(std::string_view(t).substr(1, t.size() - 2));
  };
  // The keys the file already holds, so that a changed one is written where it stands and never added again.
  std::set<std::string> inFile;
  {
    std::optional<std::string> section;
    for (const FileLine& line : fileLines_) {
      const std::string t = decode(line);
      if (!t.empty() && t.front() == '[') {
        section = headerOf(t);
        continue;
      }
      if (section)
        if (auto key = keyOf(t)) inFile.insert(changeKey(*section, *key));
    }
  }

  std::string out;
  bool openLine = false;  // the last line written has no break yet
  auto emit = [&](const std::string& bytes, const std::string& ending) {
    if (openLine) out += lineBreak;
    out += bytes;
    out += ending;
    openLine = ending.empty();
  };
  auto emitNew = [&](const std::string& utf8) { emit(*lineBytes(utf8, fileEncoding_), lineBreak); };
  std::set<std::string> done;  // changed keys already written where they were read, or dropped
  std::set<std::string> seenSections;
  std::vector<const FileLine*> blanks;  // held back so that new keys go before a section's closing empty lines
  const Section* current = nullptr;
  bool inDropped = false, firstBlock = false;
  auto flushBlanks = [&] {
    for (const FileLine* b : blanks) emit(b->bytes, b->lineBreak);
    blanks.clear();
  };
  auto endBlock = [&] {
    if (current && firstBlock)
      for (const auto& [k, v] : current->values) {
        const std::string id = changeKey(current->name, k);
        if (changed_.count(id) && !inFile.count(id) && done.insert(id).second) emitNew(k + "=" + v);
      }
    flushBlanks();
  };
  for (const FileLine& line : fileLines_) {
    const std::string t = decode(line);
    if (!t.empty() && t.front() == '[') {
      endBlock();
      current = nullptr;
      inDropped = false;
      if (auto name = headerOf(t)) {
        current = findSection(*name);
        firstBlock = seenSections.insert(ansiUpperCase(*name)).second;
        // An erased section goes with every line under its header.
        inDropped = current == nullptr;
        if (inDropped) continue;
      }
      emit(line.bytes, line.lineBreak);
      continue;
    }
    if (inDropped) continue;
    if (t.empty()) {
      blanks.push_back(&line);
      continue;
    }
    if (auto key = current ? keyOf(t) : std::nullopt) {
      const std::string id = changeKey(current->name, *key);
      if (changed_.count(id)) {
        const std::string* value = findValue(current->name, *key);
        if (!value) continue;  // deleted: no line of it may read back
        if (done.insert(id).second) {
          flushBlanks();
          emit(*lineBytes(*key + "=" + *value, fileEncoding_), line.lineBreak);
          continue;
        }
      }
    }
    flushBlanks();
    emit(line.bytes, line.lineBreak);
  }
  endBlock();
  for (const Section& s : sections_) {
    if (seenSections.count(ansiUpperCase(s.name))) continue;
    // Set apart from what the file held by an empty line, as every section the program writes.
    if (!out.empty() && !out.ends_with(lineBreak + lineBreak)) emitNew("");
    emitNew("[" + s.name + "]");
    for (const auto& [k, v] : s.values) emitNew(k + "=" + v);
    emitNew("");
  }
  return out;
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
