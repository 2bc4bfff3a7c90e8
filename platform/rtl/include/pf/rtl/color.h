#pragma once
// Colours in blue-green-red order (red in the low byte), system colours and colour identifiers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf::rtl {

using Color = std::int32_t;

constexpr Color rgb(int r, int g, int b) {
  return static_cast<Color>((static_cast<std::uint32_t>(b & 0xFF) << 16) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
                            static_cast<std::uint32_t>(r & 0xFF));
}
constexpr int red(Color c) { return c & 0xFF; }
constexpr int green(Color c) { return (c >> 8) & 0xFF; }
constexpr int blue(Color c) { return (c >> 16) & 0xFF; }

// Specials: never transformed by colour arithmetic.
constexpr Color clNone = 0x1FFFFFFF;
constexpr Color clDefault = 0x20000000;

// System colours: 0xFF000000 | index.
constexpr Color sysColor(int index) { return static_cast<Color>(0xFF000000u | static_cast<std::uint32_t>(index)); }
constexpr bool isSystemColor(Color c) { return c < 0; }

constexpr Color clScrollBar = sysColor(0);
constexpr Color clBackground = sysColor(1);
constexpr Color clActiveCaption = sysColor(2);
constexpr Color clInactiveCaption = sysColor(3);
constexpr Color clMenu = sysColor(4);
constexpr Color clWindow = sysColor(5);
constexpr Color clWindowFrame = sysColor(6);
constexpr Color clMenuText = sysColor(7);
constexpr Color clWindowText = sysColor(8);
constexpr Color clCaptionText = sysColor(9);
constexpr Color clActiveBorder = sysColor(10);
constexpr Color clInactiveBorder = sysColor(11);
constexpr Color clAppWorkSpace = sysColor(12);
constexpr Color clHighlight = sysColor(13);
constexpr Color clHighlightText = sysColor(14);
constexpr Color clBtnFace = sysColor(15);
constexpr Color clBtnShadow = sysColor(16);
constexpr Color clGrayText = sysColor(17);
constexpr Color clBtnText = sysColor(18);
constexpr Color clInactiveCaptionText = sysColor(19);
constexpr Color clBtnHighlight = sysColor(20);
constexpr Color cl3DDkShadow = sysColor(21);
constexpr Color cl3DLight = sysColor(22);
constexpr Color clInfoText = sysColor(23);
constexpr Color clInfoBk = sysColor(24);
constexpr Color clHotLight = sysColor(26);
constexpr Color clGradientActiveCaption = sysColor(27);
constexpr Color clGradientInactiveCaption = sysColor(28);
constexpr Color clMenuHighlight = sysColor(29);
constexpr Color clMenuBar = sysColor(30);

// The standard colours.
constexpr Color clBlack = 0x000000;
constexpr Color clMaroon = 0x000080;
constexpr Color clGreen = 0x008000;
constexpr Color clOlive = 0x008080;
constexpr Color clNavy = 0x800000;
constexpr Color clPurple = 0x800080;
constexpr Color clTeal = 0x808000;
constexpr Color clGray = 0x808080;
constexpr Color clSilver = 0xC0C0C0;
constexpr Color clRed = 0x0000FF;
constexpr Color clLime = 0x00FF00;
constexpr Color clYellow = 0x00FFFF;
constexpr Color clBlue = 0xFF0000;
constexpr Color clFuchsia = 0xFF00FF;
constexpr Color clAqua = 0xFFFF00;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clMoneyGreen = 0xC0DCC0;
constexpr Color clSkyBlue = 0xF0CAA6;
constexpr Color clCream = 0xF0FBFF;
constexpr Color clMedGray = 0xA4A0A0;
constexpr Color clLtGray = 0xC0C0C0;
constexpr Color clDkGray = 0x808080;

// System colours resolved through a fixed light-desktop table; other values are returned unchanged.
Color colorToRGB(Color c);

// Colour identifiers. The standard, special and system names are known from the start; the framework adds its
// own. For a name or a value registered twice, the first registration wins.
void registerColorIdent(std::string_view name, Color value);
void registerColorIdents(const std::vector<std::pair<std::string, Color>>& table);
// Takes back the names of a table registered before (a name now standing for another value is kept).
void unregisterColorIdents(const std::vector<std::pair<std::string, Color>>& table);
std::optional<std::string> colorToIdent(Color c);
std::optional<Color> identToColor(std::string_view name);  // case-insensitive
// Identifier when one exists, else the decimal value (the text form of a Color property).
std::string colorToString(Color c);
// Identifier or integer (decimal, "$" or "0x" hexadecimal); EConvertError on anything else.
Color stringToColor(std::string_view s);

}  // namespace pf::rtl
