// Colours of the native parts (edit fields, lists, scroll bars, the toolkit's own dialogs) for the dark theme.

#include "kernel_p.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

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

void keepEnabledLook(WinControl* c, bool on) {
  if (!c) return;
  QWidget* w = c->data().widget.data();
  if (!w) return;
  QPalette p = qApp ? QApplication::palette() : w->palette();
  if (on)
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::Base})
      p.setColor(QPalette::Disabled, r, p.color(QPalette::Active, r));
  w->setPalette(p);
}

}  // namespace pf::ui
