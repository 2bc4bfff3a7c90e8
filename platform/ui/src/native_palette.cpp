// Colours of the native parts (edit fields, lists, scroll bars, the toolkit's own dialogs) for the dark theme.

#include "kernel_p.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <cmath>
#include <optional>

namespace pf::ui {

namespace {

std::optional<QPalette>& desktopPalette() {
  static std::optional<QPalette> p;
  return p;
}

QPalette darkPalette() {
  QPalette p;
  const QColor window(0x2B, 0x2B, 0x2B), base(0x1F, 0x1F, 0x1F), text(0xE6, 0xE6, 0xE6), button(0x3A, 0x3A, 0x3A);
  const QColor disabledText(0x8C, 0x8C, 0x8C), highlight(0x26, 0x4F, 0x78);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool off = g == QPalette::Disabled;
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::WindowText, off ? disabledText : text);
    p.setColor(g, QPalette::Base, base);
    p.setColor(g, QPalette::AlternateBase, window);
    p.setColor(g, QPalette::Text, off ? disabledText : text);
    p.setColor(g, QPalette::Button, button);
    p.setColor(g, QPalette::ButtonText, off ? disabledText : text);
    p.setColor(g, QPalette::ToolTipBase, window);
    p.setColor(g, QPalette::ToolTipText, text);
    p.setColor(g, QPalette::PlaceholderText, disabledText);
    p.setColor(g, QPalette::Highlight, highlight);
    p.setColor(g, QPalette::HighlightedText, Qt::white);
    p.setColor(g, QPalette::Light, button.lighter(130));
    p.setColor(g, QPalette::Midlight, button.lighter(115));
    p.setColor(g, QPalette::Mid, button.darker(120));
    p.setColor(g, QPalette::Dark, button.darker(150));
    p.setColor(g, QPalette::Shadow, Qt::black);
    p.setColor(g, QPalette::Link, QColor(0x5A, 0xA9, 0xFF));
  }
  return p;
}

constexpr const char* kKeepEnabledLook = "pfKeepEnabledLook";

// The same colours with every role marked as set: a widget takes only the roles a palette sets, and the
// application's palette as read back sets none.
QPalette everyRoleSet(const QPalette& from) {
  QPalette p;
  for (int g = 0; g < QPalette::NColorGroups; ++g)
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
      const auto group = static_cast<QPalette::ColorGroup>(g);
      const auto role = static_cast<QPalette::ColorRole>(r);
      if (role == QPalette::NoRole) continue;
      p.setBrush(group, role, from.brush(group, role));
    }
  return p;
}

// The palette with the disabled colours of the enabled state.
QPalette enabledLookOf(QPalette p) {
  for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::Base})
    p.setColor(QPalette::Disabled, r, p.color(QPalette::Active, r));
  return p;
}

}  // namespace

void setNativeDarkMode(bool on) {
  if (!qApp) return;
  if (on) {
    if (!desktopPalette()) desktopPalette() = QApplication::palette();
    QApplication::setPalette(darkPalette());
  } else if (desktopPalette()) {
    QApplication::setPalette(*desktopPalette());
    desktopPalette().reset();
  }
}

bool nativeDarkMode() { return desktopPalette().has_value(); }

void useDesktopPalette(WinControl* c, bool on) {
  if (!c) return;
  QWidget* w = c->data().widget.data();
  if (!w) return;
  // An empty palette sets no role: the widget and its children take the application's again.
  if (on && desktopPalette()) w->setPalette(everyRoleSet(*desktopPalette()));
  else w->setPalette(QPalette());
  // Fields that keep their enabled look hold their own palette: it follows the new one around them.
  for (QWidget* k : w->findChildren<QWidget*>())
    if (k->property(kKeepEnabledLook).toBool()) k->setPalette(enabledLookOf(k->parentWidget()->palette()));
}

void matchNativePaletteTo(WinControl* c, Color back) {
  if (!c || !nativeDarkMode()) return;
  // The lighter the surface, the more black reads on it than white: such a surface keeps the desktop's fields.
  const Color rgb = toRGB(back);
  auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  const double l = 0.2126 * lin(rgb & 0xFF) + 0.7152 * lin((rgb >> 8) & 0xFF) + 0.0722 * lin((rgb >> 16) & 0xFF);
  const bool light = (l + 0.05) / 0.05 > 1.05 / (l + 0.05);
  useDesktopPalette(c, light);
}

void keepEnabledLook(WinControl* c, bool on) {
  if (!c) return;
  QWidget* w = c->data().widget.data();
  if (!w) return;
  // From the palette around the field (a form may keep the desktop's colours), not the application's.
  const QPalette around = w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette();
  w->setProperty(kKeepEnabledLook, on);
  w->setPalette(on ? enabledLookOf(around) : around);
}

}  // namespace pf::ui
