#pragma once
// How readable the text in a part of a rendered control is, from its pixels. Header-only: the test links the look
// (theme) and the platform's test harness itself.

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "theme/KalvThemeApply.h"

namespace kvz::testing {

// The best contrast between the part's most frequent colour (its background) and any other pixel of it (the text
// or the picture drawn there). part is in the bitmap's coordinates.
inline double PartContrast(pf::ui::Bitmap& bmp, pf::rtl::Rect part) {
  std::map<pf::rtl::Color, int> count;
  for (int y = std::max(0, part.top); y < part.bottom; ++y)
    for (int x = std::max(0, part.left); x < part.right; ++x) ++count[pf::ui::test::pixel(bmp, x, y)];
  pf::rtl::Color back = 0;
  int most = -1;
  for (auto [colour, n] : count)
    if (n > most) most = n, back = colour;
  double best = 1;
  for (auto [colour, n] : count) best = std::max(best, kvz::GetContrastRatio(colour, back));
  return best;
}

// The most frequent colour of part that passes keep and is not back (a picture's body or a letter's ink, not its
// soft edge), and how it reads on back; 0 when part holds none.
inline double BodyContrast(pf::ui::Bitmap& bmp, pf::rtl::Rect part, pf::rtl::Color back,
                           bool (*keep)(pf::rtl::Color) = nullptr) {
  std::map<pf::rtl::Color, int> count;
  for (int y = std::max(0, part.top); y < std::min(part.bottom, bmp.height()); ++y)
    for (int x = std::max(0, part.left); x < std::min(part.right, bmp.width()); ++x) {
      const pf::rtl::Color c = pf::ui::test::pixel(bmp, x, y);
      if (c != back && (!keep || keep(c))) ++count[c];
    }
  pf::rtl::Color body = back;
  int most = 0;
  for (auto [c, n] : count)
    if (n > most) most = n, body = c;
  return most ? kvz::GetContrastRatio(body, back) : 0;
}

// A red the look may have moved towards white or black: an accelerator letter, a closing picture.
inline bool Reddish(pf::rtl::Color c) { return GetRValue(c) > std::max(GetGValue(c), GetBValue(c)) + 40; }

// The same for a control's own rendering: part is in the control's client coordinates.
inline double TextContrast(pf::ui::Control& c, pf::rtl::Rect part) {
  auto bmp = pf::ui::test::renderToBitmap(c);
  return bmp ? PartContrast(*bmp, part) : 0;
}

// A control's rectangle inside a bitmap of the form (or other ancestor) it was rendered with.
inline pf::rtl::Rect RectIn(const pf::ui::Control& c, const pf::ui::Control& ancestor) {
  pf::rtl::Point p{c.left(), c.top()};
  for (const pf::ui::Control* up = c.parent(); up && up != &ancestor; up = up->parent()) {
    p.x += up->left();
    p.y += up->top();
  }
  return pf::rtl::Rect::fromBounds(p.x, p.y, c.width(), c.height());
}

// A caption that reads under the ratio asked for, with its control and the measured ratio.
struct UnreadableCaption {
  pf::ui::Control* Ctl;
  double Ratio;
};

// The enabled, visible labels and buttons under root whose captions read under least in bmp, a rendering of root
// whose client area starts at origin.
inline std::vector<UnreadableCaption> UnreadableCaptions(pf::ui::Bitmap& bmp, pf::ui::WinControl& root,
                                                         pf::rtl::Point origin, double least = 4.5,
                                                         pf::ui::WinControl* under = nullptr) {
  std::vector<UnreadableCaption> out;
  for (pf::ui::Control* c : (under ? under : &root)->controlList()) {
    if (!c->visible()) continue;
    if (auto* w = dynamic_cast<pf::ui::WinControl*>(c)) {
      for (const UnreadableCaption& u : UnreadableCaptions(bmp, root, origin, least, w)) out.push_back(u);
      if (!dynamic_cast<pf::ui::ButtonControl*>(c)) continue;
    } else if (!dynamic_cast<pf::ui::Label*>(c)) {
      continue;
    }
    if (!c->enabled() || c->caption().empty()) continue;
    const pf::rtl::Rect r = RectIn(*c, root);
    const pf::rtl::Rect part(std::max(0, r.left + origin.x + 1), std::max(0, r.top + origin.y + 1),
                             std::min(bmp.width(), r.right + origin.x - 1), std::min(bmp.height(), r.bottom + origin.y - 1));
    if (part.width() <= 0 || part.height() <= 0) continue;
    const double ratio = PartContrast(bmp, part);
    if (ratio < least) out.push_back({c, ratio});
  }
  return out;
}

inline std::ostream& operator<<(std::ostream& os, const UnreadableCaption& u) {
  return os << u.Ctl->name() << " \"" << u.Ctl->caption() << "\" " << u.Ratio;
}

}  // namespace kvz::testing
