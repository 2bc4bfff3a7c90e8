#pragma once
// The way the look's canvas painters once moved their area: one pixel() read and one setPixel() write at a time.
// Kept as the reference the whole-area path is compared with (tests) and timed against (bench_look).

#include <cstddef>
#include <functional>
#include <vector>

#include "pf/ui/graphics.h"
#include "theme/KalvModernDraw.h"

namespace kvz::testing {

inline void PaintPixelWise(pf::ui::Canvas& canvas, const Rect& area, const std::function<void(PixelImage&)>& paint) {
  PixelImage img(area.width(), area.height());
  img.setViewportOrigin({-area.left, -area.top});
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) img.at(x - area.left, y - area.top) = canvas.pixel(x, y);
  const std::vector<TColor> before = img.pixels();
  paint(img);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const std::size_t i = std::size_t(y - area.top) * std::size_t(area.width()) + std::size_t(x - area.left);
      if (img.pixels()[i] != before[i]) canvas.setPixel(x, y, img.pixels()[i]);
    }
}

}  // namespace kvz::testing
