// The on-screen pads: entry points and arithmetic.

#include "grid/KalvAlphaKeys.h"

#include <algorithm>

#include "pf/rtl/strings.h"

namespace kvz {

TAlphaKeysExecute g_AlphaKeysExecute;
TAlphaKeysExecuteDB g_AlphaKeysExecuteDB;

namespace {
// The switch is off again when the program ends, whatever a host did with it.
struct TouchModeReset {
  ~TouchModeReset() { g_TouchMode = false; }
} g_TouchModeReset;

constexpr const char* kPartners[][2] = {{"1", "!"}, {"2", "@"}, {"3", "#"}, {"4", "$"}, {"5", "%"},  {"6", "^"},
                                        {"7", "&"}, {"8", "*"}, {"9", "("}, {"0", ")"}, {"-", "_"},  {"=", "+"},
                                        {"[", "{"}, {"]", "}"}, {"\\", "|"}, {";", ":"}, {"'", "\""}, {",", "<"},
                                        {".", ">"}, {"/", "?"}};
}  // namespace

int AlphaKeysExecute(const std::string& Titlu, bool Parola, bool Numeric, pf::ui::Control* aAlignControl,
                     pf::ui::Control* aFilterControl, std::string& aDataText, pf::ui::Form* aForm,
                     const std::string& aMask, bool isDate) {
  if (!g_AlphaKeysExecute) return 0;
  return g_AlphaKeysExecute(Titlu, Parola, Numeric, aAlignControl, aFilterControl, aDataText, aForm, aMask, isDate);
}

int AlphaKeysExecuteDB(bool Parola, int aCazCuloare, pf::ui::Control* aAlignControl, pf::ui::Control* aFilterControl,
                       pf::db::DataSource* aDataSource, const std::string& aDataField, std::string& aDataText,
                       pf::ui::Form* aForm, bool CereOra, const std::string& Capt, pf::rtl::NotifyEvent* OnSelectProc) {
  if (!g_AlphaKeysExecuteDB) return 0;
  return g_AlphaKeysExecuteDB(Parola, aCazCuloare, aAlignControl, aFilterControl, aDataSource, aDataField, aDataText,
                              aForm, CereOra, Capt, OnSelectProc);
}

char32_t ShiftPartner(char32_t c) {
  for (const auto& p : kPartners) {
    if (char32_t(p[0][0]) == c) return char32_t(p[1][0]);
    if (char32_t(p[1][0]) == c) return char32_t(p[0][0]);
  }
  return c;
}

char32_t KeyCaptionChar(const std::string& caption) {
  if (caption.empty()) return 0;
  return char32_t(static_cast<unsigned char>(caption[0]));
}

std::string ToggledKeyCaption(const std::string& caption, int tag) {
  const char32_t c = KeyCaptionChar(caption);
  char32_t to = c;
  if (tag == 1 && c >= 'a' && c <= 'z') to = c - 32;
  else if (tag == 1 && c >= 'A' && c <= 'Z') to = c + 32;
  else if (tag == 2) to = ShiftPartner(c);
  else return caption;
  const std::string s(1, static_cast<char>(to));
  return s == "&" ? "&&" : s;
}

pf::rtl::Rect PadKeyRect(int c, int r, int n, int W, int H, int margin) {
  const int left = c * 3 + margin + (c - 1) * W, top = r * 3 + (r - 1) * H;
  return pf::rtl::Rect::fromBounds(left, top, n * W + (n - 1) * 3, H);
}

int PadTimeEntry(int modalResult, const std::string& text, int limit) {
  if (modalResult != 1) return 1;
  const std::string t = pf::rtl::trim(text);
  if (t.empty()) return 0;
  int v = 0;
  if (!pf::rtl::tryStrToInt(t, v)) return 0;
  return v > limit ? 0 : v;
}

int PreviousQuarter(int minute) { return std::max(0, (minute / 15 - 1) * 15); }
int NextQuarter(int minute) { return std::min(45, (minute / 15 + 1) * 15); }
int StepHour(int hour, int delta) { return std::clamp(hour + delta, 0, 24); }

}  // namespace kvz
