/*
 * Draws and drives a title strip in one of five icon styles: a flat, gradient, picture or logo
 * background, a caption and, in the plain style with an EditForm, a 3x3 colour palette. Size and
 * style changes go through CalcCaptionArea, which leaves IconSpace and FWidth for paint and
 * CaptionShortfall. A click on a palette cell is turned into a colour by PickColor, and mouseUp
 * applies it to EditForm; a right click first asks the replaceable colour dialog and stores the
 * answer through SaveColor. The palette itself is shared by the whole program, so a changed cell
 * shows on other strips once they repaint.
 */
#include "forms/KalvTitle.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "forms/KalvForms.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/startup.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"
#include "pf/ui/input_delivery.h"

using namespace pf::ui;
using pf::rtl::Color;
using pf::rtl::Component;
using pf::rtl::Rect;
using pf::rtl::clBlack;
using pf::rtl::clActiveCaption;

namespace {

// Kept in a function-local static so that it exists whenever SetTitleColorDialog is first called,
// whatever the start order. The function gets the starting colour and returns the chosen one;
// returning the start colour counts as no choice in mouseUp.
std::function<Color(Color)>& colorDialog() {
  static std::function<Color(Color)> fn = [](Color start) { return kvz::ShowColorPicker(start, ""); };
  return fn;
}

// With the default rounding mode halves go to the even neighbour: 12.5 gives 12, 37.5 gives 38.
int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

Bitmap* dlgPicture() {
  if (!kvz::ImageSource || !kvz::ImageSource->DlgImg()) return nullptr;
  return kvz::ImageSource->DlgImg()->DlgGetImage(pf::ui::mtCustom);
}

Bitmap* facePicture(TKalvFacesKindType kind) {
  if (!kvz::ImageSource || !kvz::ImageSource->FacesImg()) return nullptr;
  return kvz::ImageSource->FacesImg()->FacesGetImage(kind);
}

}  // namespace

// The palette cells the user redefined come back at the next start.
void RegisterFormsPaletteUnit() { pf::rtl::Startup::add(610, "FormsPalette", [] { kvz::LoadFormsPalette(); }); }

namespace {
// The comma expression runs the registration while static objects are initialised; the constant
// itself is not read.
[[maybe_unused]] const bool kPaletteUnit = (RegisterFormsPaletteUnit(), true);
}  // namespace

// An empty function must not be passed: mouseUp calls the stored one without testing it.
void SetTitleColorDialog(std::function<Color(Color)> fn) { colorDialog() = std::move(fn); }

// Col and Row count from 1 to 3 and are not checked. The result is a reference into the shared
// table, so SaveColor can assign through it.
Color& FormsPalette(int Col, int Row) { return kvz::g_FormsPalette[Col - 1][Row - 1]; }

// The palette is three cells plus a one-pixel border on each side, so 8-pixel cells need 26
// pixels. A lower strip shrinks them: height 20 gives (20 - 2) / 3 = 6. The result is at least 1,
// which keeps the division in PickColor valid.
int PaletteCellSize(int ClientHeight) {
  int b = 8;
  if (ClientHeight > 0 && ClientHeight < 26) b = (ClientHeight - 2) / 3;
  return b < 1 ? 1 : b;
}

TKalvTitleBar::TKalvTitleBar(Component* AOwner) : GraphicControl(AOwner) {
  // Scale against 96 dots per inch: an owner form at 120 gives 1.25, and the height below becomes
  // 31. With another kind of owner Scara keeps its initial value.
  if (auto* f = dynamic_cast<Form*>(AOwner)) Scara = f->pixelsPerInch() / 96.0;
  font().setName("Segoe UI");
  font().setStyle(fsBold);
  font().setSize(8);
  font().setColor(clBlack);
  setParentFont(false);
  setColor(clActiveCaption);
  setHeight(roundHalfEven(25 * Scara));
  FStartColor = kvz::FrameworkColor("clOther");
  FEndColor = kvz::FrameworkColor("clActiveTitleBar");
  FTitleBitmapGray = std::make_unique<Bitmap>();
  FTitleBitmap = std::make_unique<Bitmap>();
  setAlign(alTop);
  controlStyle_ |= csOpaque;
  // Paint and CaptionShortfall take name, size and style from these copies, not from font(), so a
  // later change to font() alone does not alter them in the caption.
  FontName = font().name();
  FontSize = font().size();
  FontStyle = font().style();
}

TKalvTitleBar::~TKalvTitleBar() = default;

void TKalvTitleBar::setBounds(int l, int t, int w, int h) {
  // The base call comes first because CalcCaptionArea reads the new width().
  GraphicControl::setBounds(l, t, w, h);
  CalcCaptionArea();
}

void TKalvTitleBar::wndProc(Message& m) {
  GraphicControl::wndProc(m);
  if (m.msg == WM_SIZE) CalcCaptionArea();
}

void TKalvTitleBar::SetStartColor(Color c) { FStartColor = c; invalidate(); }
void TKalvTitleBar::SetEndColor(Color c) { FEndColor = c; invalidate(); }
void TKalvTitleBar::SetTitleColor(Color c) { FTitleColor = c; invalidate(); }

void TKalvTitleBar::SetCaption(const std::string& s) {
  if (s == text()) return;
  setText(s);
  invalidate();
}

void TKalvTitleBar::SetGrayed(bool Value) {
  // Without AllowGrayed a request to grey becomes a request to ungrey, so a strip that is already
  // grey returns to its active look.
  if (!AllowGrayed) Value = false;
  if (Value == FGrayed) return;
  FGrayed = Value;
  // Painted at once (not on the next paint pass).
  repaint();
}

void TKalvTitleBar::SetIconStyle(TKalvIconStyle Value) {
  if (Value == FIconStyle) return;
  FIconStyle = Value;
  // Only the main style carries the logo in its bitmap, so the size check in paint would not
  // notice a change of style; the bitmaps are rebuilt here.
  if (Value == isDetail || Value == isMain) RebuildStripBitmaps();
  CalcCaptionArea();
  invalidate();
}

Color TKalvTitleBar::FlatBackColor() const { return FStartColor == 0xFFFFFF ? 0xEDEDED : 0x1E1E1E; }

void TKalvTitleBar::CalcCaptionArea() {
  switch (FIconStyle) {
    case isNone: IconSpace = EditForm ? 50 : 20; break;
    case isDetail: {
      Bitmap* b = dlgPicture();
      IconSpace = (b ? b->width() : 0) + 25;
      break;
    }
    case isMain: {
      Bitmap* b = facePicture(faceSiglaKalvorbin);
      IconSpace = (b ? b->width() : 0) + 25;
      break;
    }
    case isHoriz:
    case isVert: IconSpace = 10; break;
  }
  // 15 pixels stay free on the right. A plain strip 300 wide with an EditForm gives 300 - 50 - 15
  // = 235; a very narrow strip gives a negative width.
  FWidth = width() - IconSpace - 15;
}

// Tells how many pixels the caption lacks, measured on a throwaway bitmap so that no painting is
// needed. The font set-up must match the one in paint. A text 240 wide in an area of 235 gives 240
// + 2 - 235 = 7.
int TKalvTitleBar::CaptionShortfall() const {
  Bitmap probe(1, 1);
  Canvas& c = probe.canvas();
  c.font().assign(font());
  c.font().setName(FontName);
  c.font().setSize(FontSize);
  c.font().setStyle(FontStyle);
  return std::max(0, c.textWidth(text()) + 2 - FWidth);
}

void TKalvTitleBar::RebuildStripBitmaps() {
  const int w = std::max(0, clientWidth()), h = std::max(0, clientHeight());
  for (Bitmap* b : {FTitleBitmapGray.get(), FTitleBitmap.get()}) {
    b->setSize(w, h);
    if (w == 0 || h == 0) continue;
    b->canvas().brush().setColor(FlatBackColor());
    b->canvas().fillRect(Rect(0, 0, w, h));
  }
  // The logo goes only onto FTitleBitmap, so a greyed main strip shows the bare flat colour.
  if (FIconStyle != isMain || w == 0 || h == 0) return;
  if (Bitmap* logo = facePicture(FStartColor == 0xFFFFFF ? faceSiglaKalvorbinL : faceSiglaKalvorbin))
    FTitleBitmap->canvas().draw(5, (height() - logo->height()) / 2, *logo);
}

// Fills r with a run from FStartColor to FEndColor, or with the plain control colour when the
// gradient look is off. Neighbouring positions of equal colour are collected and filled as one
// rectangle, which saves many fill calls on a wide strip. The empty-rectangle test also protects
// the divisions by span.
void TKalvTitleBar::PaintGradient(Canvas& c, const Rect& r, bool vertical) {
  if (r.width() <= 0 || r.height() <= 0) return;
  if (!kvz::g_GradientLook) {
    c.brush().setColor(color());
    c.fillRect(r);
    return;
  }
  const Color s = toRGB(FStartColor), e = toRGB(FEndColor);
  const int span = vertical ? r.height() : r.width();
  // Channels are kept as doubles so that small steps add up: with a step of 0.5 the drawn value
  // changes at every second position.
  double ch[3] = {double(s & 0xFF), double((s >> 8) & 0xFF), double((s >> 16) & 0xFF)};
  const double step[3] = {(double(e & 0xFF) - ch[0]) / span, (double((e >> 8) & 0xFF) - ch[1]) / span,
                          (double((e >> 16) & 0xFF) - ch[2]) / span};
  Color run = pf::rtl::rgb(int(ch[0]), int(ch[1]), int(ch[2]));
  int runStart = 0;
  auto flush = [&](int upTo) {
    c.brush().setColor(run);
    c.fillRect(vertical ? Rect(r.left, r.top + runStart, r.right, r.top + upTo)
                        : Rect(r.left + runStart, r.top, r.left + upTo, r.bottom));
  };
  for (int i = 0; i < span; ++i) {
    // The first two positions both show the start colour, so the last one stops just short of the
    // end: from 0 to 200 over 100 positions the final value is 98 * 2 = 196.
    if (i >= 2)
      for (int k = 0; k < 3; ++k) ch[k] += step[k];
    const Color cur = pf::rtl::rgb(int(ch[0]) & 0xFF, int(ch[1]) & 0xFF, int(ch[2]) & 0xFF);
    if (cur != run) {
      flush(i);
      run = cur;
      runStart = i;
    }
  }
  // The loop flushes only when the colour changes, so the last run is still waiting here.
  flush(span);
}

// The centre cell shows the design colour of the edited form instead of a table entry when that
// form is a TKalvForm. For other forms it is an ordinary cell.
Color TKalvTitleBar::FormPaletteColor(int Col, int Row) const {
  if (Col == 2 && Row == 2)
    if (auto* kf = dynamic_cast<TKalvForm*>(EditForm)) return toRGB(kf->DesignColor());
  return FormsPalette(Col, Row);
}

// With 8-pixel cells the centre covers 9 to 16 in both directions.
bool TKalvTitleBar::InPaletteCentre(int X, int Y) const {
  const int b = PaletteCellSize(clientHeight());
  return dynamic_cast<TKalvForm*>(EditForm) && X >= b + 1 && X < 2 * b + 1 && Y >= b + 1 && Y < 2 * b + 1;
}

void TKalvTitleBar::PaintPalette(Canvas& c) {
  const int b = PaletteCellSize(clientHeight());
  const int side = 3 * b + 2;
  if (TranslationMode()) {
    const Color old = c.brush().color();
    c.brush().setColor(0x8080FF);
    c.pen().setColor(0xAEAEAE);
    c.rectangle(0, 0, side, side);
    c.brush().setColor(old);
    return;
  }
  if (!EditForm) return;
  kvz::TMdSurface s(side, side, 0xFFFFFF);
  kvz::GrabSurface(s, c, 0, 0);
  s.Fill(Rect(0, 0, side, side), 3, kvz::mdAllCorners, 0xAEAEAE, 0);
  // The clip leaves the one-pixel frame uncovered and keeps the corner cells inside its rounding.
  kvz::MdClip clip = s.Clip(Rect(1, 1, side - 1, side - 1), 2, kvz::mdAllCorners);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const Rect cell(b * (i - 1) + 1, b * (j - 1) + 1, b * i + 1, b * j + 1);
      // Drawing straight on this canvas needs coordinates four times as large, unlike Fill and
      // Clip: a cell from 9 to 17 is filled from 36 to 68.
      s.Canvas().fillRect(Rect(cell.left * 4, cell.top * 4, cell.right * 4, cell.bottom * 4),
                          toRGB(FormPaletteColor(i, j)));
    }
  s.Unclip(clip);
  kvz::CommitSurface(s, c, 0, 0);
}

void TKalvTitleBar::paint() {
  ++FPaintCount;
  Canvas& c = canvas();
  const Rect cr(0, 0, clientWidth(), clientHeight());
  switch (FIconStyle) {
    case isHoriz:
      PaintGradient(c, cr, false);
      if (align() == alTop && cr.width() > 0 && cr.height() > 0) {
        c.brush().setColor(0xFFFFFF);
        c.fillRect(Rect(cr.left, cr.bottom - 2, cr.right, cr.bottom));
      }
      break;
    case isVert:
      PaintGradient(c, cr, true);
      if ((tag() & 2) && cr.width() > 0) {
        c.brush().setColor(0xFFFFFF);
        c.fillRect(Rect(cr.left, cr.bottom - 2, cr.right, cr.bottom));
      }
      break;
    case isDetail:
      if (Bitmap* pic = dlgPicture()) {
        // The picture's top left pixel supplies the colour for the rest of the strip, so the
        // picture has no visible edge there.
        const Color back = pic->canvas().pixel(0, 0);
        c.brush().setColor(back);
        c.fillRect(cr);
        c.draw(5, 3, *pic);
      }
      break;
    case isMain:
      if (align() == alTop) {
        // Resizing does not rebuild the bitmaps; they catch up here at the next paint.
        if (FTitleBitmap->width() != clientWidth() || FTitleBitmap->height() != clientHeight()) RebuildStripBitmaps();
        c.draw(cr.left + 1, cr.top, FGrayed ? *FTitleBitmapGray : *FTitleBitmap);
      }
      break;
    case isNone: break;
  }
  c.font().assign(font());
  c.font().setName(FontName);
  c.font().setSize(FontSize);
  c.font().setStyle(FontStyle);
  c.brush().setStyle(bsClear);
  const int capH = roundHalfEven(20 * Scara);
  Rect r = Rect::fromBounds(IconSpace, FIconStyle == isMain ? roundHalfEven(20 * Scara) : roundHalfEven(5 * Scara),
                            FWidth, capH);
  Color fc;
  // The order matters: 999 is odd, so its test must come before the one for odd tags.
  if (Special) {
    r = Rect(r.left + 2, r.top + 2, r.right + 2, r.bottom + 2);
    fc = FGrayed ? GrayedFontColor : FontColor;
  } else if (tag() == 999) {
    r = Rect(r.left + 2, r.top + 2, r.right + 2, r.bottom + 2);
    fc = FGrayed ? toRGB(kvz::FrameworkColor("clPaper")) : FTitleColor;
  } else if (tag() % 2 != 0) {
    fc = FGrayed ? kvz::ShadeForContrast(FEndColor, 20, 2) : clBlack;
  } else {
    fc = FGrayed ? kvz::ShadeForContrast(FEndColor, 20, 2) : FTitleColor;
    if (FIconStyle == isMain) fc = 0xEFA33A;
  }
  {
    // The title stays readable on the strip actually painted behind it (a white title on a light form's strip
    // takes the strip's contrast colour).
    const int sx = std::clamp(r.left, 0, std::max(0, width() - 1));
    const int sy = std::clamp((r.top + r.bottom) / 2, 0, std::max(0, height() - 1));
    // A plain strip has painted no background of its own, so its parent's colour is used. The
    // others are sampled at the caption's left edge and middle height, which must happen before
    // the text is drawn.
    const Color back = FIconStyle == isNone && parent() ? toRGB(parent()->color()) : c.pixel(sx, sy);
    if (kvz::GetContrastRatio(toRGB(fc), back) < 4.5) fc = kvz::ReadableOn(kvz::GetTextColorFor(back), back, 4.5);
  }
  c.font().setColor(fc);
  if (FIconStyle == isNone) PaintPalette(c);
  c.brush().setStyle(bsClear);
  if (FIconStyle == isNone && parent() &&
      (dynamic_cast<Form*>(parent()) || pf::ui::isPanel(parent()))) {
    c.brush().setColor(toRGB(parent()->color()));
  }
  c.textRect(r, r.left, r.top, text());
  if (FIconStyle == isHoriz || FIconStyle == isMain || FIconStyle == isVert)
    kvz::KalvModernCornersOnCanvas(this, &c, -2, true, (1u << kvz::mcTopLeft) | (1u << kvz::mcTopRight));
}

// Returns the colour of the cell under the point, or 0 when there is none; mouseUp therefore
// applies nothing for 0. With 8-pixel cells X = 17 gives (17 - 1) / 8 + 1 = 3. On the right border
// X = 25 would give 4, and the clamp assigns it to column 3.
Color TKalvTitleBar::PickColor(int X, int Y) const {
  if (FIconStyle != isNone || !EditForm) return 0;
  const int b = PaletteCellSize(clientHeight());
  const int side = 3 * b + 2;
  if (X < 0 || Y < 0 || X >= side || Y >= side) return 0;
  const int i = std::clamp((X - 1) / b + 1, 1, 3), j = std::clamp((Y - 1) / b + 1, 1, 3);
  const Color c = FormPaletteColor(i, j);
  return c > 0 ? c : 0;
}

// Stores a cell's colour in the shared table and in the ini file, under a key of column and row:
// the point (20, 3) with 8-pixel cells writes "3.1". The centre is refused while it stands for the
// form's design colour.
void TKalvTitleBar::SaveColor(int X, int Y, Color C) {
  if (FIconStyle != isNone || !EditForm || InPaletteCentre(X, Y)) return;
  const int b = PaletteCellSize(clientHeight());
  const int side = 3 * b + 2;
  if (X < 0 || Y < 0 || X >= side || Y >= side) return;
  const int i = std::clamp((X - 1) / b + 1, 1, 3), j = std::clamp((Y - 1) / b + 1, 1, 3);
  FormsPalette(i, j) = C;
  WriteIniBesideExe("KVZ_FORMS_PALETTE", std::to_string(i) + "." + std::to_string(j), std::to_string(C), "DESIGN.INI");
}

void TKalvTitleBar::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  // In translation mode a right press is used up here even without a hook, and the inherited
  // handling does not see it.
  if (TranslationMode() && b == mbRight) {
    if (TranslateControlHook()) TranslateControlHook()(this);
    return;
  }
  GraphicControl::mouseDown(b, s, x, y);
}

void TKalvTitleBar::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  if (EditForm) {
    Color colour = b == mbLeft ? PickColor(x, y) : 0;
    if (b == mbRight && !InPaletteCentre(x, y)) {
      const Color start = PickColor(x, y);
      const Color chosen = colorDialog()(start);
      if (chosen == start) colour = 0;
      else {
        SaveColor(x, y, chosen);
        colour = chosen;
      }
    }
    // Zero means that nothing was picked, and a colour the form already has causes no saving or
    // repainting.
    if (colour > 0 && colour != EditForm->color()) {
      EditForm->setColor(colour);
      if (dynamic_cast<TKalvForm*>(EditForm)) {
        // The colour is saved under the class name, so it belongs to the form's class and not to
        // this one instance.
        SaveFormClassColor(EditForm->className(), colour);
        RecolorSearchForms(EditForm->className(), colour);
      }
      if (EditForm->onPaint) EditForm->onPaint(this);
      // The paint handler just called is foreign code, so inputGoesOn() is asked before EditForm
      // and this strip are used again. On false the inherited mouseUp is skipped too.
      if (!inputGoesOn()) return;
      EditForm->setWidth(EditForm->width() + 1);
    }
  }
  GraphicControl::mouseUp(b, s, x, y);
}

void RegisterKalvTitle() {
  using pf::rtl::PropKind;
  PF_CLASS(TKalvTitleBar, GraphicControl)
      .prop("Grayed", PropKind::Bool, &TKalvTitleBar::Grayed, &TKalvTitleBar::SetGrayed)
      .prop("TitleColor", PropKind::Color, &TKalvTitleBar::TitleColor, &TKalvTitleBar::SetTitleColor)
      .enumProp("IconStyle", {"isNone", "isHoriz", "isDetail", "isMain", "isVert"}, &TKalvTitleBar::IconStyle,
                &TKalvTitleBar::SetIconStyle)
      .prop("StartColor", PropKind::Color, &TKalvTitleBar::StartColor, &TKalvTitleBar::SetStartColor)
      .prop("EndColor", PropKind::Color, &TKalvTitleBar::EndColor, &TKalvTitleBar::SetEndColor);
  // The theme judges controls lying on a main-style strip against the strip's flat colour.
  kvz::g_ThemeMainStrip = [](const pf::ui::Control* c, kvz::TColor& flatBack) {
    auto* bar = dynamic_cast<const TKalvTitleBar*>(c);
    // A null control also ends here, since the cast yields null. On false flatBack is left
    // untouched.
    if (!bar || !bar->visible() || bar->IconStyle() != isMain) return false;
    flatBack = bar->FlatBackColor();
    return true;
  };
}
