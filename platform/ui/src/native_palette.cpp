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

constexpr const char* kFieldText = "pfFieldText";
constexpr const char* kFieldBack = "pfFieldBack";

// A field's own colours over the palette it has: the text in the enabled groups (and the disabled one while the
// field keeps its enabled look), the face in every group.
void overlayFieldColors(const QWidget* w, QPalette& p) {
  const QVariant text = w->property(kFieldText), back = w->property(kFieldBack);
  const bool kept = w->property(kKeepEnabledLook).toBool();
  if (text.isValid())
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      if (g != QPalette::Disabled || kept) p.setColor(g, QPalette::Text, text.value<QColor>());
  if (back.isValid())
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      p.setColor(g, QPalette::Base, back.value<QColor>());
}

QPalette aroundOf(const QWidget* w) {
  return w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette();
}

}  // namespace

void setNativeFieldColors(WinControl* c, Color text, Color back) {
  if (!c) return;
  QWidget* w = c->data().widget.data();
  if (!w) return;
  const bool had = w->property(kFieldText).isValid() || w->property(kFieldBack).isValid();
  w->setProperty(kFieldText, text == rtl::clNone ? QVariant() : QVariant(toQColor(text)));
  w->setProperty(kFieldBack, back == rtl::clNone ? QVariant() : QVariant(toQColor(back)));
  const bool has = text != rtl::clNone || back != rtl::clNone;
  if (!had && !has) return;  // nothing of ours to put on or take off
  const bool kept = w->property(kKeepEnabledLook).toBool();
  // An empty palette sets no role: the rest still comes from around the field.
  QPalette p = kept ? enabledLookOf(aroundOf(w)) : QPalette();
  overlayFieldColors(w, p);
  w->setPalette(p);
}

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
  for (QWidget* k : w->findChildren<QWidget*>()) {
    if (k->property(kKeepEnabledLook).toBool()) {
      QPalette p = enabledLookOf(k->parentWidget()->palette());
      overlayFieldColors(k, p);
      k->setPalette(p);
    }
  }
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
  QPalette p = on ? enabledLookOf(around) : around;
  overlayFieldColors(w, p);
  w->setPalette(p);
}

}  // namespace pf::ui
