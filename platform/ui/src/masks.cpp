// The edit-mask engine (no widget code: editors call it for every typed character).

#include <pf/rtl/strings.h>
#include <pf/ui/masks.h>

#include <algorithm>
#include <cwctype>

namespace pf::ui {

namespace {
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Code points from 0x10000 up are never letters here. Below that, iswalpha answers by the current
// C locale, so what a letter slot takes can vary with the locale.
bool isLetter(char32_t c) { return c < 0x10000 ? std::iswalpha(static_cast<wint_t>(c)) != 0 : false; }
char32_t toUpper(char32_t c) { return static_cast<char32_t>(std::towupper(static_cast<wint_t>(c))); }
char32_t toLower(char32_t c) { return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c))); }
}  // namespace

// Cuts the optional fields off the end, then turns the rest into one slot per position of the edit
// text. For "00/00;1;_" the first cut yields "_" (the blank) and the second "1" (save literals),
// leaving the body "00/00" and five slots. With a single field, as in "00;0", that field is the
// save flag.
MaskEngine::MaskEngine(const std::string& maskText) {
  std::u32string m = rtl::utf8::toUtf32(maskText);
  // The two trailing fields (";1;_") are taken from the end so that an escaped ";" stays in the mask.
  std::u32string body = m;
  auto splitLast = [&](std::u32string& s, std::u32string& field) {
    size_t p = s.rfind(U';');
    // On failure neither string has been changed, so the caller can go on with the body as it
    // stands.
    if (p == std::u32string::npos || (p > 0 && s[p - 1] == U'\\')) return false;
    field = s.substr(p + 1);
    s = s.substr(0, p);
    return true;
  };
  std::u32string f1, f2;
  if (splitLast(body, f2)) {
    std::u32string save;
    if (splitLast(body, save)) {
      f1 = save;
      // An empty blank field leaves blank_ at its initial value.
      if (!f2.empty()) blank_ = f2[0];
    } else {
      f1 = f2;
    }
    if (!f1.empty()) saveLiterals_ = f1[0] != U'0';
  }
  // The case mode applies to every input slot that follows until another marker changes it;
  // literals take None and so keep their own case.
  Case cs = None;
  for (size_t i = 0; i < body.size(); ++i) {
    char32_t c = body[i];
    switch (c) {
      case U'!': leftBlanks_ = true; continue;
      case U'>':
        if (i + 1 < body.size() && body[i + 1] == U'<') {
          cs = None;
          ++i;
        } else {
          cs = Upper;
        }
        continue;
      case U'<': cs = Lower; continue;
      case U'\\':
        // The escaped character becomes a literal whatever it would mean as a mask code. A
        // backslash at the very end adds no slot.
        if (i + 1 < body.size()) slots_.push_back({Literal, false, None, body[++i]});
        continue;
      case U'0': slots_.push_back({Digit, true, cs, 0}); continue;
      case U'9': slots_.push_back({Digit, false, cs, 0}); continue;
      case U'#': slots_.push_back({DigitOrSign, false, cs, 0}); continue;
      case U'L': slots_.push_back({Letter, true, cs, 0}); continue;
      case U'l': slots_.push_back({Letter, false, cs, 0}); continue;
      case U'A': slots_.push_back({AlphaNum, true, cs, 0}); continue;
      case U'a': slots_.push_back({AlphaNum, false, cs, 0}); continue;
      case U'C': slots_.push_back({Any, true, cs, 0}); continue;
      case U'c': slots_.push_back({Any, false, cs, 0}); continue;
      case U'_': slots_.push_back({Literal, false, None, U' '}); continue;
      default: slots_.push_back({Literal, false, None, c}); continue;
    }
  }
}

// Positions outside the mask answer false, so callers may probe one past the end.
bool MaskEngine::isLiteral(int pos) const {
  return pos >= 0 && pos < length() && slots_[static_cast<size_t>(pos)].kind == Literal;
}
bool MaskEngine::isRequired(int pos) const {
  return pos >= 0 && pos < length() && slots_[static_cast<size_t>(pos)].required;
}

std::string MaskEngine::emptyEditText() const {
  std::u32string s;
  for (auto& sl : slots_) s.push_back(sl.kind == Literal ? sl.literal : blank_);
  return rtl::utf8::fromUtf32(s);
}

// Tests the character first and converts its case afterwards. The caller's ch changes only when
// the slot takes it, so callers pass a copy and store that.
bool MaskEngine::accepts(int pos, char32_t& ch) const {
  if (pos < 0 || pos >= length()) return false;
  const Slot& sl = slots_[static_cast<size_t>(pos)];
  bool ok = false;
  switch (sl.kind) {
    case Literal: ok = ch == sl.literal; break;
    case Digit: ok = isDigit(ch); break;
    case DigitOrSign: ok = isDigit(ch) || ch == U'+' || ch == U'-'; break;
    case Letter: ok = isLetter(ch); break;
    case AlphaNum: ok = isLetter(ch) || isDigit(ch); break;
    case Any: ok = ch >= 0x20; break;
  }
  if (ok && sl.charCase == Upper) ch = toUpper(ch);
  if (ok && sl.charCase == Lower) ch = toLower(ch);
  return ok;
}

// Starts from the empty text and overwrites only what fits, so a refused character leaves its
// blank and the result has one character per slot.
std::string MaskEngine::editTextFor(const std::string& text) const {
  std::u32string in = rtl::utf8::toUtf32(text);
  std::u32string out = rtl::utf8::toUtf32(emptyEditText());
  // With saved literals the text lines up with the mask position by position: whatever stands at a
  // literal's place is ignored, and the mask's own literal stays.
  if (saveLiterals_) {
    for (size_t i = 0; i < in.size() && i < out.size(); ++i) {
      if (slots_[i].kind == Literal) continue;
      char32_t c = in[i];
      if (c != U' ' && c != blank_ && accepts(static_cast<int>(i), c)) out[i] = c;
    }
    return rtl::utf8::fromUtf32(out);
  }
  // Input characters only: they fill the input positions (from the right with "!").
  std::vector<size_t> inputs;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].kind != Literal) inputs.push_back(i);
  size_t n = std::min(in.size(), inputs.size());
  // For the mask "!000;0;_" and the text "12" there are three inputs and n is 2, so first is 1 and
  // the result is "_12". From a longer text such as "1234" the last three characters are taken.
  size_t first = leftBlanks_ ? inputs.size() - n : 0;
  for (size_t k = 0; k < n; ++k) {
    size_t pos = inputs[first + k];
    char32_t c = in[leftBlanks_ ? in.size() - n + k : k];
    if (c != U' ' && accepts(static_cast<int>(pos), c)) out[pos] = c;
  }
  return rtl::utf8::fromUtf32(out);
}

// Turns blanks into spaces instead of dropping them, so the characters keep their places when
// editTextFor reads the text back. With the mask "00/00", "1_/3_" gives "1 /3 ", or "1 3 " when
// literals are not saved.
std::string MaskEngine::textOf(const std::string& editText) const {
  std::u32string e = rtl::utf8::toUtf32(editText);
  std::u32string out;
  for (size_t i = 0; i < e.size() && i < slots_.size(); ++i) {
    if (slots_[i].kind == Literal) {
      if (saveLiterals_) out.push_back(e[i]);
      continue;
    }
    out.push_back(e[i] == blank_ ? U' ' : e[i]);
  }
  return rtl::utf8::fromUtf32(out);
}

// A text too short to reach a required slot is incomplete; blanks in optional slots do not matter.
bool MaskEngine::complete(const std::string& editText) const {
  std::u32string e = rtl::utf8::toUtf32(editText);
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].required && (i >= e.size() || e[i] == blank_ || e[i] == U' ')) return false;
  return true;
}

// Returns length() when only literals remain, which typeChar takes as no room left.
int MaskEngine::nextInput(int pos) const {
  while (pos < length() && isLiteral(pos)) ++pos;
  return pos;
}

// Overwrites the slot at the cursor, never shifting the rest. When it returns false, text and
// cursor are as they were.
bool MaskEngine::typeChar(std::string& editText, int& cursor, char32_t ch) const {
  std::u32string e = rtl::utf8::toUtf32(editText);
  if (e.size() != slots_.size()) e = rtl::utf8::toUtf32(editTextFor(editText));
  int pos = cursor;
  // Typing the literal that stands at the cursor just steps over it.
  if (isLiteral(pos) && slots_[static_cast<size_t>(pos)].literal == ch) {
    cursor = pos + 1;
    return true;
  }
  pos = nextInput(pos);
  if (pos >= length()) return false;
  char32_t c = ch;
  if (!accepts(pos, c)) return false;
  e[static_cast<size_t>(pos)] = c;
  editText = rtl::utf8::fromUtf32(e);
  // Skips the literals behind the new character: in "00/00" a digit typed at position 1 leaves the
  // cursor at 3, past the slash.
  cursor = nextInput(pos + 1);
  if (cursor > length()) cursor = length();
  return true;
}

// Blanks the input slots in [from, to) and keeps the literals, so the text keeps its length. An
// empty range means one character: the one before the cursor for backspace, else the one at it.
void MaskEngine::erase(std::string& editText, int& cursor, int from, int to, bool backspace) const {
  std::u32string e = rtl::utf8::toUtf32(editText);
  if (e.size() != slots_.size()) e = rtl::utf8::toUtf32(editTextFor(editText));
  if (to == from) {
    if (backspace) {
      if (from <= 0) {
        cursor = 0;
        return;
      }
      // Backspace passes over literals to the input before them: at 3 in "12/34" it goes to 2, the
      // slash, then to 1, giving "1_/34" with the cursor at 1.
      from = from - 1;
      while (from > 0 && isLiteral(from)) --from;
    }
    to = from + 1;
  }
  for (int i = std::max(0, from); i < to && i < length(); ++i)
    if (!isLiteral(i)) e[static_cast<size_t>(i)] = blank_;
  editText = rtl::utf8::fromUtf32(e);
  cursor = std::max(0, from);
}

}  // namespace pf::ui
