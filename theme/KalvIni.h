#pragma once
// The look unit's ini files (DESIGN.INI, DesignNew.ini, the token file, the built-in presets held as ini text): a
// whole file kept in memory, sections and keys matched without regard to case, the first of two equal keys wins.

#include <string>
#include <utility>
#include <vector>

#include "pf/rtl/inifile.h"

namespace kvz {

class KalvIni {
public:
  KalvIni() = default;
  // Reads the whole file; a missing file reads as empty.
  explicit KalvIni(const std::string& fileName);

  const std::string& FileName() const { return fileName_; }
  void SetText(const std::string& text);
  std::string Text() const;

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal or "$"-hexadecimal integer; anything else gives the default.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  // The section's entries in file order.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(const std::string& section) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  // Writes the whole file; false when it cannot be written.
  bool UpdateFile() const;

private:
  std::string fileName_;
  pf::rtl::MemIniFile ini_;
};

// True for an existing file (links followed; a name spelt in another case is found); false for folders.
bool KalvFileExists(const std::string& path);
bool KalvDirectoryExists(const std::string& path);
// Trims blanks and control characters at both ends.
std::string KalvTrim(const std::string& s);
bool KalvSameText(const std::string& a, const std::string& b);
// Decimal or "$"/"0x" hexadecimal, leading blanks and a sign allowed; false for anything else.
bool KalvTryStrToInt(const std::string& s, int& out);

}  // namespace kvz
