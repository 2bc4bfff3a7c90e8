#pragma once
// Edit masks: "mask;keep-literals;blank", e.g. "!99/99/0000;1;_".
// Mask characters: 0 digit (required), 9 digit, # digit or sign, L letter (required), l letter,
// A letter or digit (required), a letter or digit, C any character (required), c any character,
// > upper case from here, < lower case from here, <> no case change, \ next character is a literal,
// ! blanks on the left instead of the right; "_" shows as a blank; every other character is a literal.
// Positions count characters. The edit text holds one character per position: literals as written
// and the blank character where nothing was typed.

#include <string>
#include <vector>

namespace pf::ui {

class MaskEngine {
public:
  MaskEngine() = default;
  explicit MaskEngine(const std::string& mask);

  bool empty() const { return slots_.empty(); }
  int length() const { return static_cast<int>(slots_.size()); }
  char32_t blank() const { return blank_; }
  bool saveLiterals() const { return saveLiterals_; }
  bool isLiteral(int pos) const;
  bool isRequired(int pos) const;

  // Literals in place, blanks elsewhere.
  std::string emptyEditText() const;
  // The edit text for a value: with kept literals the value is laid over the positions one to one,
  // otherwise its characters fill the input positions in order.
  std::string editTextFor(const std::string& text) const;
  // The value of an edit text: blanks become spaces; literals are dropped unless kept.
  std::string textOf(const std::string& editText) const;
  // True when every required position holds a character.
  bool complete(const std::string& editText) const;
  // Whether ch may stand at pos; ch receives its case-converted form.
  bool accepts(int pos, char32_t& ch) const;
  // Types ch at cursor (skipping literals, overwriting); false when refused. cursor moves past it.
  bool typeChar(std::string& editText, int& cursor, char32_t ch) const;
  // Clears the input positions of [from, to) (to == from: the one before from for backspace, the one at
  // from otherwise) and places the cursor.
  void erase(std::string& editText, int& cursor, int from, int to, bool backspace) const;
  // First input position at or after pos (length() when none).
  int nextInput(int pos) const;

private:
  enum Kind { Literal, Digit, DigitOrSign, Letter, AlphaNum, Any };
  enum Case { None, Upper, Lower };
  struct Slot {
    Kind kind;
    bool required;
    Case charCase;
    char32_t literal;
  };
  std::vector<Slot> slots_;
  bool saveLiterals_ = true;
  bool leftBlanks_ = false;
  char32_t blank_ = U'_';
};

}  // namespace pf::ui
