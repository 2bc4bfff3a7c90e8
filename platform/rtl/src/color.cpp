#include "pf/rtl/color.h"

#include <map>
#include <mutex>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

namespace {

// Light desktop defaults for the system colours, indexed by the low byte.
constexpr Color kSystemColors[31] = {
    0xC8C8C8,  // clScrollBar
    0x000000,  // clBackground
    0xD1B499,  // clActiveCaption
    0xDBCDBF,  // clInactiveCaption
    0xF0F0F0,  // clMenu
    0xFFFFFF,  // clWindow
    0x646464,  // clWindowFrame
    0x000000,  // clMenuText
    0x000000,  // clWindowText
    0x000000,  // clCaptionText
    0xB4B4B4,  // clActiveBorder
    0xFCF7F4,  // clInactiveBorder
    0xABABAB,  // clAppWorkSpace
    0xD77800,  // clHighlight
    0xFFFFFF,  // clHighlightText
    0xF0F0F0,  // clBtnFace
    0xA0A0A0,  // clBtnShadow
    0x6D6D6D,  // clGrayText
    0x000000,  // clBtnText
    0x000000,  // clInactiveCaptionText
    0xFFFFFF,  // clBtnHighlight
    0x696969,  // cl3DDkShadow
    0xE3E3E3,  // cl3DLight
    0x000000,  // clInfoText
    0xE1FFFF,  // clInfoBk
    0x000000,  // (unused index 25)
    0xCC6600,  // clHotLight
    0xEAD1B9,  // clGradientActiveCaption
    0xF2E4D7,  // clGradientInactiveCaption
    0xFF9933,  // clMenuHighlight
    0xF0F0F0,  // clMenuBar
};

struct IdentTable {
  std::mutex mutex;
  std::vector<std::pair<std::string, Color>> entries;  // registration order
  std::map<std::string, Color> byName;                 // upper-cased name
  std::map<Color, std::string> byValue;

  void add(std::string_view name, Color value) {
    std::string key = ansiUpperCase(name);
    if (byName.count(key)) return;
    byName.emplace(key, value);
    byValue.emplace(value, std::string(name));
    entries.emplace_back(std::string(name), value);
  }

  // Takes a name out only when it still stands for the value it was registered with (a built-in name that a
  // later table repeated stays).
  void remove(std::string_view name, Color value) {
    std::string key = ansiUpperCase(name);
    auto it = byName.find(key);
    if (it == byName.end() || it->second != value) return;
    byName.erase(it);
    if (auto v = byValue.find(value); v != byValue.end() && ansiUpperCase(v->second) == key) {
      byValue.erase(v);
      // Another name of the same value, registered earlier or later, now names it.
      for (auto& [n, c] : entries)
        if (c == value && ansiUpperCase(n) != key && byName.count(ansiUpperCase(n))) {
          byValue.emplace(value, n);
          break;
        }
    }
    std::erase_if(entries, [&](const auto& e) { return e.second == value && ansiUpperCase(e.first) == key; });
  }

  IdentTable() {
    static const std::pair<const char*, Color> builtIn[] = {
        {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
        {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
        {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
        {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
        {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream}, {"clMedGray", clMedGray},
        {"clLtGray", clLtGray}, {"clDkGray", clDkGray},
        {"clNone", clNone}, {"clDefault", clDefault},
        {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
        {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
        {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder}, {"clInactiveBorder", clInactiveBorder},
        {"clAppWorkSpace", clAppWorkSpace}, {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText},
        {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText},
        {"clBtnText", clBtnText}, {"clInactiveCaptionText", clInactiveCaptionText},
        {"clBtnHighlight", clBtnHighlight}, {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight},
        {"clInfoText", clInfoText}, {"clInfoBk", clInfoBk}, {"clHotLight", clHotLight},
        {"clGradientActiveCaption", clGradientActiveCaption},
        {"clGradientInactiveCaption", clGradientInactiveCaption}, {"clMenuHighlight", clMenuHighlight},
        {"clMenuBar", clMenuBar},
    };
    for (auto& [n, v] : builtIn) add(n, v);
  }
};

IdentTable& idents() {
  static IdentTable t;
  return t;
}

}  // namespace

Color colorToRGB(Color c) {
  if (c < 0) {
    unsigned index = static_cast<std::uint32_t>(c) & 0xFF;
    return index < std::size(kSystemColors) ? kSystemColors[index] : 0;
  }
  return c;
}

void registerColorIdent(std::string_view name, Color value) {
  auto& t = idents();
  std::lock_guard lock(t.mutex);
  t.add(name, value);
}

void registerColorIdents(const std::vector<std::pair<std::string, Color>>& table) {
  auto& t = idents();
  std::lock_guard lock(t.mutex);
  for (auto& [n, v] : table) t.add(n, v);
}

void unregisterColorIdents(const std::vector<std::pair<std::string, Color>>& table) {
  auto& t = idents();
  std::lock_guard lock(t.mutex);
  for (auto& [n, v] : table) t.remove(n, v);
}

std::optional<std::string> colorToIdent(Color c) {
  auto& t = idents();
  std::lock_guard lock(t.mutex);
  auto it = t.byValue.find(c);
  if (it == t.byValue.end()) return std::nullopt;
  return it->second;
}

std::optional<Color> identToColor(std::string_view name) {
  auto& t = idents();
  std::lock_guard lock(t.mutex);
  auto it = t.byName.find(ansiUpperCase(name));
  if (it == t.byName.end()) return std::nullopt;
  return it->second;
}

std::string colorToString(Color c) {
  if (auto id = colorToIdent(c)) return *id;
  return intToStr(c);
}

Color stringToColor(std::string_view s) {
  if (auto c = identToColor(trim(s))) return *c;
  return static_cast<Color>(strToInt(s));
}

}  // namespace pf::rtl
