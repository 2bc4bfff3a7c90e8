#pragma once
// Colour values as the look unit uses them: the platform's colours (red in the low byte; a high byte of $FF marks a
// system colour), with the short names the drawing code is written in.

#include "pf/rtl/color.h"

namespace kvz {

using TColor = pf::rtl::Color;

using pf::rtl::clNone;
using pf::rtl::clDefault;
using pf::rtl::clBlack;
using pf::rtl::clWhite;
using pf::rtl::clBtnFace;
using pf::rtl::clBtnShadow;
using pf::rtl::clWindow;
using pf::rtl::clWindowText;
using pf::rtl::clBackground;
using pf::rtl::clHighlight;
using pf::rtl::clHighlightText;

constexpr int GetRValue(TColor c) { return int(std::uint32_t(c) & 0xFF); }
constexpr int GetGValue(TColor c) { return int((std::uint32_t(c) >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((std::uint32_t(c) >> 16) & 0xFF); }
constexpr TColor RGBColor(int r, int g, int b) { return pf::rtl::rgb(r, g, b); }

inline TColor ColorToRGB(TColor c) { return pf::rtl::colorToRGB(c); }

}  // namespace kvz
