#pragma once
// Names the ui module takes from the runtime library.

#include <pf/rtl/color.h>
#include <pf/rtl/events.h>
#include <pf/rtl/types.h>

namespace pf::ui {
using rtl::Color;
using rtl::NotifyEvent;
using rtl::Point;
using rtl::Rect;
using rtl::Size;

// Plain RGB of a colour (system colours resolved through the runtime's fixed table).
inline Color toRGB(Color c) { return rtl::colorToRGB(c); }
}  // namespace pf::ui
