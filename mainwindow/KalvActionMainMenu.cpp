/*
 * Paints the main window's menu in the colours of one module kind's design scheme. The bar takes
 * the kind from its owner window and passes it to the buttons and drop-downs it creates, and a
 * drop-down passes it on to its items. The painting methods look their colours up by that kind
 * while painting, so a changed scheme shows at the next repaint. Within an item the steps depend
 * on each other: paint prepares the shared colours, and the background step leaves its brush
 * colour for the glyph step.
 */
#include "mainwindow/KalvActionMainMenu.h"

#include "forms/KalvButtons.h"
#include "mainwindow/KalvWindows.h"
#include "services/KalvTranslateControl.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
using pf::rtl::Point;
using pf::rtl::Rect;

TDesignObj* MenuScheme(TKalvModuleKind Kind) {
  // A kind outside the loaded list, a negative one turned huge by the cast included, gives null
  // instead of an out-of-range read.
  const auto i = static_cast<std::size_t>(Kind);
  return i < DesignObjs.size() ? DesignObjs[i] : nullptr;
}

namespace {

// The scheme's colour, or the platform's when the presets are not there.
template <class F>
TColor SchemeColor(TKalvModuleKind Kind, F field, TColor def) {
  // The field is a pointer to member, so one helper serves the scheme's colours and keeps the null
  // test in a single place.
  TDesignObj* d = MenuScheme(Kind);
  return d ? d->*field : def;
}

void FourSquare(ui::Canvas& c, const Rect& row, TColor outline) {
  // A hollow 4 by 4 square near the right edge, centred in height: a row from 0 to 20 with right
  // edge 150 gets it at 140..144 by 8..12. The brush is left clear, so a later fill must set it
  // solid again.
  const int left = row.right - 10, top = (row.top + row.bottom) / 2 - 2;
  c.brush().setStyle(ui::bsClear);
  c.pen().setColor(outline);
  c.rectangle(left, top, left + 4, top + 4);
}

}  // namespace

// ---- bar -----------------------------------------------------------------------------------------------------------

TKalvActionMainMenuBar::TKalvActionMainMenuBar(pf::rtl::Component* AOwner) : ui::ActionMainMenuBar(AOwner) {
  // An owner that is not a main window leaves Kind at its default, mDate.
  if (auto* w = dynamic_cast<TKalvMainWnd*>(AOwner)) Kind = w->Kind();
  colorMap().color = 0x727272;
  setColor(0x727272);
}

std::unique_ptr<ui::CustomMenuButton> TKalvActionMainMenuBar::createControl(ui::ActionClientItem& item) {
  auto b = std::make_unique<TKalvCustomMenuButton>(*this, item);
  b->Kind = Kind;
  return b;
}

// The platform receives the new drop-down as a plain pointer. Without a scheme its colour is the
// bar map's menu colour.
ui::CustomActionPopupMenu* TKalvActionMainMenuBar::createPopup(ui::ActionClientItem& parentItem, int level) {
  auto* p = new TKalvCustomActionPopupMenu(*this, parentItem, level);
  p->Kind = Kind;
  p->setColor(SchemeColor(Kind, &TDesignObj::SubMenuColor, colorMap().menuColor));
  return p;
}

void TKalvActionMainMenuBar::mouseDown(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  if (TranslationMode() && b == ui::mbRight) {
    TranslateControl(this);
    // Returning before the base handler keeps the right press from opening a menu while texts are
    // being translated.
    return;
  }
  ui::ActionMainMenuBar::mouseDown(b, s, x, y);
}

// ---- button --------------------------------------------------------------------------------------------------------

TKalvCustomMenuButton::TKalvCustomMenuButton(ui::ActionMainMenuBar& bar, ui::ActionClientItem& item)
    : ui::CustomMenuButton(bar, item) {
  color = 0x000009;
  if (auto* k = dynamic_cast<TKalvActionMainMenuBar*>(&bar)) Kind = k->Kind;
}

void TKalvCustomMenuButton::drawText(ui::Canvas& c, Rect& r, unsigned flags) {
  // The canvas font is changed for this caption alone and put back at the end, so the hot colour
  // does not leak into the next drawing.
  const TColor saved = c.font().color();
  const bool hot = mouseInControl() || pressed();
  if (hot) c.font().setColor(SchemeColor(Kind, &TDesignObj::MainMenuSelFontColor, bar().colorMap().selectedFontColor));
  // A scheme's caption colour may be faint on its bar: the caption takes the ink that reads there (4.5:1).
  const TColor back = ColorToRGB(bar().colorMap().color);
  if (enabled() && GetContrastRatio(c.font().color(), back) < 4.5) c.font().setColor(GetTextColorFor(back));
  ui::CustomMenuButton::drawText(c, r, flags);
  c.font().setColor(saved);
}

void TKalvCustomMenuButton::drawBackground(ui::Canvas& c, Rect& paintRect) {
  // The platform's background first (only the bar colour: the highlight is the rounded face below).
  c.brush().setStyle(ui::bsSolid);
  c.brush().setColor(bar().colorMap().color);
  c.fillRect(paintRect);
  if (!enabled() || g_DesignMode) return;
  if (!(mouseInControl() || pressed() || checked() || selected())) return;
  const TColor barColor = bar().colorMap().color;
  // The highlight is the bar colour with 16 percent of the caption colour mixed in. It is drawn
  // inset, so that a button of 60 by 24 gets a face from (1, 3) to (59, 21) with the bar colour
  // around it.
  const TColor face =
      MixColorsPct(barColor, SchemeColor(Kind, &TDesignObj::MainMenuFontColor, bar().colorMap().fontColor), 16);
  Rect r = paintRect;
  r.left += 1, r.right -= 1, r.top += 3, r.bottom -= 3;
  SmoothRoundRect(c, r, face, barColor, 6, true, 0);
}

// Empty on purpose: the rounded face of drawBackground shows the button's state in place of the
// platform's frame.
void TKalvCustomMenuButton::drawFrame(ui::Canvas&, const Rect&, bool) {}

void TKalvCustomMenuButton::drawSeparator(ui::Canvas& c, const Rect& r) {
  c.pen().setColor(ShadeForContrast(ColorToRGB(bar().colorMap().color), 10, 2));
  c.pen().setWidth(1);
  const int x = (r.left + r.right) / 2;
  c.moveTo(x, r.top + 1);
  c.lineTo(x, r.bottom - 1);
}

// ---- drop-down -----------------------------------------------------------------------------------------------------

TKalvCustomActionPopupMenu::TKalvCustomActionPopupMenu(ui::ActionMainMenuBar& bar, ui::ActionClientItem& parentItem,
                                                       int level)
    : ui::CustomActionPopupMenu(bar, parentItem, level) {
  // Kind must be known before the next line, which looks the menu colour up by it.
  if (auto* k = dynamic_cast<TKalvActionMainMenuBar*>(&bar)) Kind = k->Kind;
  setColor(SchemeColor(Kind, &TDesignObj::SubMenuColor, color()));
}

void TKalvCustomActionPopupMenu::ncPaint(ui::Canvas& c, const Rect& frame) {
  const TColor sel = SchemeColor(Kind, &TDesignObj::SubMenuSelColor, bar().colorMap().selectedColor);
  c.brush().setStyle(ui::bsSolid);
  c.brush().setColor(sel);
  c.fillRect(frame);
}

std::unique_ptr<ui::StandardMenuItem> TKalvCustomActionPopupMenu::createItem(ui::ActionClientItem& item) {
  auto i = std::make_unique<TKalvMenuItem>(*this, item);
  i->Kind = Kind;
  return i;
}

// ---- item ----------------------------------------------------------------------------------------------------------

TKalvMenuItem::TKalvMenuItem(ui::CustomActionPopupMenu& menu, ui::ActionClientItem& item)
    : ui::StandardMenuItem(menu, item) {
  if (auto* k = dynamic_cast<TKalvCustomActionPopupMenu*>(&menu)) Kind = k->Kind;
}

void TKalvMenuItem::paint(ui::Canvas& c) {
  color = SchemeColor(Kind, &TDesignObj::SubMenuColor, color);
  fSepColor = ShadeForContrast(color, 10, 2);
  // The disabled colours live in the bar's colour map, shared by its items, so they are set before
  // the platform's paint reads them.
  menu().bar().colorMap().disabledFontColor = fSepColor;
  menu().bar().colorMap().disabledFontShadow = color;
  ui::StandardMenuItem::paint(c);
}

void TKalvMenuItem::drawBackground(ui::Canvas& c, Rect& paintRect) {
  const TColor sub = SchemeColor(Kind, &TDesignObj::SubMenuColor, color);
  const TColor subSel = SchemeColor(Kind, &TDesignObj::SubMenuSelColor, menu().bar().colorMap().selectedColor);
  if (selected() && !g_DesignMode) {
    c.brush().setStyle(ui::bsSolid);
    c.brush().setColor(subSel);
    // paintRect is the caller's rectangle, so the narrower right edge stays in force after this
    // call. For a row of 200 by 22 it becomes 199, and the rounded face spans (3, 1) to (196, 21).
    paintRect.right -= 1;
    c.brush().setColor(sub);
    c.fillRect(paintRect);
    Rect face = paintRect;
    face.left += 3, face.right -= 3, face.top += 1, face.bottom -= 1;
    SmoothRoundRect(c, face, subSel, sub, 6, true, 0);
    // Set again after the rounded face is drawn: drawGlyph fills its column with whatever colour
    // the brush holds.
    c.brush().setColor(subSel);
    if (checked()) FourSquare(c, paintRect, sub);
    return;
  }
  c.brush().setStyle(ui::bsSolid);
  c.brush().setColor(color);
  c.fillRect(paintRect);
  if (selected() && g_DesignMode) {
    c.pen().setColor(0x808080);
    c.moveTo(paintRect.left, paintRect.top);
    c.lineTo(paintRect.right, paintRect.top);
    c.moveTo(paintRect.left, paintRect.bottom - 1);
    c.lineTo(paintRect.right, paintRect.bottom - 1);
  }
  // The check mark takes the colour opposite to the row's state, so that it stands out from the
  // fill.
  if (checked()) FourSquare(c, paintRect, selected() ? sub : subSel);
}

void TKalvMenuItem::drawGlyph(ui::Canvas& c, Point location) {
  // The action's picture is never drawn: a selected item shows the pointer mark instead.
  if (!selected() && !checked()) return;
  const int X = location.x, cy = height() / 2;
  // A checked row that is not selected already has its square from drawBackground, so no pointer
  // is drawn here.
  if (checked() && !selected()) {
    c.pen().setColor(SchemeColor(Kind, &TDesignObj::SubMenuSelColor, color));
    return;
  }
  // The selected row's glyph column takes the selection colour the background step left in the brush.
  if (!g_DesignMode) {
    // The style must be set again, because FourSquare leaves a clear brush on a checked row; the
    // colour is kept as it was.
    c.brush().setStyle(ui::bsSolid);
    c.fillRect(Rect(X - 2, 1, X + 19, height() - 1));
  }
  c.pen().setColor(SchemeColor(Kind, &TDesignObj::MainMenuSelFontColor, menu().bar().colorMap().selectedFontColor));
  // A chevron with its tip at X + 16: in a row 22 high cy is 11, and the strokes run from y 5 to
  // the tip at 11 and on to 17.
  c.moveTo(X + 10, cy - 6);
  c.lineTo(X + 16, cy);
  c.lineTo(X + 10, cy + 6);
}

void TKalvMenuItem::drawText(ui::Canvas& c, Rect& r, unsigned flags) {
  c.brush().setStyle(ui::bsClear);
  if (enabled() || g_DesignMode) {
    c.font().setColor(selected() ? SchemeColor(Kind, &TDesignObj::SubMenuSelFontColor, 0xFFFFFF)
                                 : SchemeColor(Kind, &TDesignObj::SubMenuFontColor, 0));
  } else {
    // The platform draws a disabled caption with the colour map's disabled colour, which paint() set to the
    // separator shade of the menu colour.
    c.font().setColor(fSepColor);
  }
  c.drawText(caption(), r, flags);
}

void TKalvMenuItem::drawSeparator(ui::Canvas& c, const Rect& r) {
  c.pen().setColor(fSepColor);
  const int y = (r.top + r.bottom) / 2;
  c.moveTo(1, y);
  c.lineTo(r.width() - 1, y);
}

}  // namespace kvz
