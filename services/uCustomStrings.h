#pragma once
// Text items and the base of the text modules. Every text the system shows to a user is the Text of an item
// of a text module; items are reached through the module's member of the item's name, and the translation
// store finds them by name.

#include <string>
#include <string_view>
#include <vector>

#include "pf/rtl/component.h"

class TTextModule;

// One user-visible text. Lines are the text split at line breaks; cells are the single-quoted fields of a line
// (cell 0 between the first and second quote, cell 1 between the third and fourth, ...; quotes not escaped).
class TmlText : public pf::rtl::Component {
public:
  TmlText(TTextModule* Owner, std::string_view Name, std::string_view Text);
  std::string className() const override { return "TmlText"; }

  const std::string& Text() const { return FText; }
  // Stores the text; a text longer than one character loses one trailing CR LF.
  void SetText(const std::string& Value);

  // Line Index (from 0); EStringListError outside the lines.
  std::string GetLinie(int Index) const;
  // Replaces line Index and rebuilds the text from the lines, each followed by CR LF.
  void SetLinie(int Index, const std::string& Value);
  // Cell y of line x; empty when the line has fewer cells.
  std::string GetCelula(int x, int y) const;
  // Replaces cell y of line x (inserting after the line's last opening quote when there is no such cell).
  void SetCelula(int x, int y, const std::string& Value);
  // Lines of the text with blanks and line breaks trimmed at both ends.
  int RowCount() const;
  // Complete quote pairs before the first line break.
  int ColCount() const;

private:
  std::vector<std::string> Lines() const;
  std::string FText;
};

// A text module: a named component owning its text items, which join it in declaration order.
class TTextModule : public pf::rtl::Component {
public:
  TTextModule(std::string_view ClassName, std::string_view Name);
  std::string className() const override { return FClassName; }

  int ItemCount() const { return componentCount(); }
  TmlText* Item(int Index) const { return static_cast<TmlText*>(components(Index)); }
  // The item of that name (compared without regard to case), nullptr when absent.
  TmlText* FindItem(std::string_view ItemName) const;

private:
  std::string FClassName;
};
