#pragma once
// Names the ui module takes from the runtime library.

#include <pf/rtl/events.h>
#include <pf/rtl/types.h>

#if __has_include(<pf/rtl/color.h>)
#include <pf/rtl/color.h>
#define PF_UI_HAVE_RTL_COLOR 1
#else
#include <cstdint>
namespace pf::rtl {
using Color = std::int32_t;
}
#endif

namespace pf::ui {
using rtl::Color;
using rtl::NotifyEvent;
using rtl::Point;
using rtl::Rect;
using rtl::Size;

// Colours the ui module needs even before a theme is loaded (values as the runtime's colour table).
namespace colors {
constexpr Color none = 0x1FFFFFFF;
constexpr Color defaultColor = 0x20000000;
constexpr Color black = 0x000000;
constexpr Color white = 0xFFFFFF;
constexpr Color btnFace = static_cast<Color>(0xFF00000F);
constexpr Color windowText = static_cast<Color>(0xFF000008);
constexpr Color window = static_cast<Color>(0xFF000005);
constexpr Color infoBk = static_cast<Color>(0xFF000018);
}  // namespace colors

// Plain RGB of a colour (system colours resolved through the fixed table).
Color toRGB(Color c);
}  // namespace pf::ui
