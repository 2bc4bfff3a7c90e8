#include "services/uCustomStrings.h"

#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"

namespace {

// Splits as a string list does: at CR LF, CR or LF; a break at the end gives no empty last line.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

[[noreturn]] void listIndexError(int index) {
  throw pf::rtl::EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Where cell `cell` of `line` lies: its start (0-based) and length when found; otherwise found is false and
// start is just after the line's last opening quote (npos when the line has no quote).
struct CellPlace {
  bool found = false;
  std::size_t start = std::string::npos;
  std::size_t length = 0;
};

CellPlace findCell(const std::string& line, int cell) {
  CellPlace place;
  int quotes = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\'') continue;
    ++quotes;
    if (quotes % 2 == 1) {
      place.start = i + 1;
    } else if (quotes / 2 == cell + 1) {
      place.found = true;
      place.length = i - place.start;
      return place;
    }
  }
  return place;
}

}  // namespace

TmlText::TmlText(TTextModule* Owner, std::string_view Name, std::string_view Text)
    : pf::rtl::Component(Owner), FText(Text) {
  setName(std::string(Name));
}

void TmlText::SetText(const std::string& Value) {
  FText = Value;
  if (FText.size() > 1 && FText.ends_with("\r\n")) FText.resize(FText.size() - 2);
}

std::vector<std::string> TmlText::Lines() const { return splitLines(FText); }

std::string TmlText::GetLinie(int Index) const {
  const std::vector<std::string> lines = Lines();
  if (Index < 0 || Index >= static_cast<int>(lines.size())) listIndexError(Index);
  return lines[static_cast<std::size_t>(Index)];
}

void TmlText::SetLinie(int Index, const std::string& Value) {
  std::vector<std::string> lines = Lines();
  if (Index < 0 || Index >= static_cast<int>(lines.size())) listIndexError(Index);
  lines[static_cast<std::size_t>(Index)] = Value;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  FText = std::move(text);
}

std::string TmlText::GetCelula(int x, int y) const {
  const std::string line = GetLinie(x);
  const CellPlace place = findCell(line, y);
  return place.found ? line.substr(place.start, place.length) : std::string{};
}

void TmlText::SetCelula(int x, int y, const std::string& Value) {
  std::string line = GetLinie(x);
  const CellPlace place = findCell(line, y);
  if (place.found) {
    line.replace(place.start, place.length, Value);
  } else {
    line.insert(place.start == std::string::npos ? 0 : place.start, Value);
  }
  SetLinie(x, line);
}

int TmlText::RowCount() const { return static_cast<int>(splitLines(pf::rtl::trim(FText)).size()); }

int TmlText::ColCount() const {
  int quotes = 0;
  for (char c : FText) {
    if (c == '\r' || c == '\n') break;
    if (c == '\'') ++quotes;
  }
  return quotes / 2;
}

TTextModule::TTextModule(std::string_view ClassName, std::string_view Name) : FClassName(ClassName) {
  setName(std::string(Name));
}

TmlText* TTextModule::FindItem(std::string_view ItemName) const {
  return dynamic_cast<TmlText*>(findComponent(ItemName));
}
