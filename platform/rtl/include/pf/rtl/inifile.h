#pragma once
// Ini file held in memory. Lines are trimmed; ';' starts a comment; "[name]" opens a section; "key=value" keeps
// the key trimmed and the value verbatim after the first '='. Sections and keys compare ignoring case; for a
// repeated key the first wins and a repeated section merges into the first. Damaged lines are skipped.
// Every typed read goes through the virtual readString, so a subclass can transform stored values in one place.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pf/rtl/datetime.h"
#include "pf/rtl/encoding.h"

namespace pf::rtl {

class StringList;

class MemIniFile {
public:
  MemIniFile() = default;
  // Reads the whole file (text-file reading rule, case-insensitive path); a missing file gives an empty ini.
  explicit MemIniFile(std::string_view fileName);
  virtual ~MemIniFile() = default;

  const std::string& fileName() const { return fileName_; }
  // The file exists but could not be read (the ini then is empty, as for a missing file).
  bool loadFailed() const { return loadFailed_; }

  virtual std::string readString(std::string_view section, std::string_view ident, std::string_view def) const;
  // strToIntDef of readString ("$"/"0x" hexadecimal accepted).
  int readInteger(std::string_view section, std::string_view ident, int def) const;
  // readInteger(ord(def)) != 0: "True" gives the default.
  bool readBool(std::string_view section, std::string_view ident, bool def) const;
  // Process format settings; an unreadable value gives the default.
  double readFloat(std::string_view section, std::string_view ident, double def) const;
  DateTime readDateTime(std::string_view section, std::string_view ident, DateTime def) const;
  DateTime readDate(std::string_view section, std::string_view ident, DateTime def) const;
  DateTime readTime(std::string_view section, std::string_view ident, DateTime def) const;

  // EInvalidOperation, and nothing changes, when the section, key or value is not UTF-8 text, cannot stand on one
  // line or in the file's encoding (a file read as Windows-1250 cannot hold a letter that code page lacks).
  virtual void writeString(std::string_view section, std::string_view ident, std::string_view value);
  void writeInteger(std::string_view section, std::string_view ident, int value);
  void writeBool(std::string_view section, std::string_view ident, bool value);  // "1" / "0"
  void writeFloat(std::string_view section, std::string_view ident, double value);
  void writeDateTime(std::string_view section, std::string_view ident, DateTime value);
  void deleteKey(std::string_view section, std::string_view ident);
  void eraseSection(std::string_view section);
  void clear();

  std::vector<std::string> sectionNames() const;
  std::vector<std::string> sectionKeys(std::string_view section) const;
  void readSections(StringList& out) const;
  void readSection(std::string_view section, StringList& keys) const;
  void readSectionValues(std::string_view section, StringList& lines) const;  // "key=value"
  bool sectionExists(std::string_view section) const;
  bool valueExists(std::string_view section, std::string_view ident) const;

  // Rewrites the file atomically. Read from a file, every line the program did not change (comments, damaged
  // lines, other keys, a written key's repeats, their line breaks) is written back byte for byte; a written value
  // goes in on the line it was read from, a new one as a "key=value" line at the end of its section's first block,
  // new sections ("[Section]", its lines, an empty line) at the end: in the file's own encoding and line break.
  // After setText or setStrings the whole text is written as text() gives it, in UTF-8 without BOM, or UTF-16 when
  // the file was read as UTF-16.
  void updateFile() const;
  // Ini text in memory.
  void setStrings(const StringList& lines);
  void getStrings(StringList& lines) const;
  void setText(std::string_view text);
  std::string text() const;

private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
    std::map<std::string, std::size_t> index;  // upper-cased key -> first position
  };
  const Section* findSection(std::string_view name) const;
  Section* findSection(std::string_view name);
  Section& addSection(std::string_view name);
  const std::string* findValue(std::string_view section, std::string_view ident) const;
  void reindex(Section& s);
  void parse(std::string_view text);
  void markChanged(std::string_view section, std::string_view ident);
  bool keepsFileLines() const { return keepFileLines_; }
  std::string fileLinesText() const;
  std::string fileLineBreak() const;

  // One line of the file as it was read: its bytes (UTF-8 text for a UTF-16 file) and its own line break.
  struct FileLine {
    std::string bytes;
    std::string lineBreak;
  };

  std::string fileName_;
  bool loadFailed_ = false;
  Encoding encoding_ = Encoding::Utf8;
  Encoding fileEncoding_ = Encoding::Utf8;
  bool keepFileLines_ = true;
  std::vector<FileLine> fileLines_;
  std::set<std::string> changed_;  // upper-cased "section\nkey" written or deleted since the file was read
  std::vector<Section> sections_;
  std::map<std::string, std::size_t> sectionIndex_;  // upper-cased name -> position
};

}  // namespace pf::rtl
