// Kinds table, colour rules, face cache, face painters, glyph routines and the recorder line of the buttons.
#include "forms/KalvButtons.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvPerf.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"
#include "pf/ui/input_delivery.h"

namespace kvz {

using namespace pf::ui;

// ---------------------------------------------------------------------------------------------------------------------
// Kinds table

namespace {
// Fills the table in two passes. The first gives each row its name and a width chosen by index
// range, and the second lays captions and modal results over the rows listed in `rows`. A row not
// listed there keeps the default caption and result of TKalvBtnInfo.
std::array<TKalvBtnInfo, BtnKindInfoLast + 1> BuildKindTable() {
  static const char* const names[BtnKindInfoLast + 1] = {
      "BFirst", "BPrior", "BNext", "BLast", "BAdd", "BDelete", "BRecord", "BView", "BPrint", "BOk", "BCancel",
      "BHelp", "BCustom", "BYes", "BNo", "BExit", "BAbandon", "BRetry", "BIgnore", "BAll", "BEdit", "BAnalitic",
      "BDetalii", "BVorbin", "BSave", "BPlus", "BUnelte", "BConfig", "BStoc", "BSold", "BIntr", "BTransf", "BIes",
      "BBani", "BMail", "BBigExit", "BPlusAdd", "BMinusDel", "BFirstPag", "BLastPag", "BNextPag", "BPrevPag",
      "BnPrev", "BnNext", "BFind", "BFindNext", "BGrafic", "BsaveAs", "BAddMic", "BDetaliiMic", "BDeleteMic",
      "BFoaie", "BSplit", "BCeas", "BBlueClose", "BBlueSearch", "BBlueAdd", "BBlueDetalii", "BBlueEkiv", "BBlueInfo",
      "BAllYes", "BAllNo", "BSagLeft", "BSagRight", "BSagDown", "BSagUp", "BCodBare", "BBalanta", "BGuys",
      "BSemafor", "BLupa", "BDiskIn", "BDiskOut", "BDocStar", "BCertif", "BContract", "BDocIn", "BSuport",
      "BSubunit", "BFileIn", "BFileOut", "Clasif", "FilesBlue", "Tools", "Angrenaj", "Blocaj", "Keie", "Steag",
      "Blitz", "Clock", "Dosare", "Expert", "Rubic", "BluePlay", "BlueRec", "BConstante", "BMainExit", "BExitMic",
      "BWord", "BExcel", "Pivot", "Suplim", "Color1", "Color2", "Lupa1", "Etaj", "Pie", "X1"};
  std::array<TKalvBtnInfo, BtnKindInfoLast + 1> t;
  for (int i = 0; i <= BtnKindInfoLast; ++i) {
    t[i].Name = names[i];
    // The first matching test wins, so each limit is the last index of its range. Index 10 gets
    // 70, 12 to 24 get 90, 25 alone gets 42, 26 to 59 get 45, 60 and 61 get 90, 62 to 92 get 45,
    // and anything above gets 24.
    t[i].Width = i <= 3 ? 42 : i <= 11 ? 70 : i <= 24 ? 90 : i == 25 ? 42 : i <= 59 ? 45 : i <= 61 ? 90
               : i <= 92 ? 45 : 24;
  }
  // One sparse entry: k is the index in the table, cap the caption with its accelerator mark, mr
  // the modal result. Because k is stored explicitly, entries can be added or removed without
  // shifting the others.
  struct Row {
    int k;
    const char* cap;
    int mr;
  };
  static const Row rows[] = {{0, "f", 0},           {1, "&p", 0},         {2, "&u", 0},          {4, "&Adaug", 0},
                             {5, "&Sterg", 0},      {6, "&Jurnal", 0},    {7, "&w", 0},          {8, "&Listare", 0},
                             {9, "O&K", mrOk},      {10, "&Renunt", mrCancel}, {11, "S&faturi", 0},
                             {13, "&Da", mrYes},    {14, "&Nu", mrNo},    {15, "I&esire", mrCancel},
                             {16, "&Abandon", mrAbort}, {17, "&Retry", mrRetry}, {18, "&Ignora", mrIgnore},
                             {19, "&Toate", mrAll}, {20, "&Modific", 0},  {21, "Analiti&c", 0},  {22, "&Detalii", 0},
                             {23, "Vorb&in", 0},    {24, "Salve&z", 0},   {34, "E&Mail", 0},
                             {60, "Toate=DA", mrYesToAll}, {61, "Toate=NU", mrNoToAll}};
  for (const Row& r : rows) {
    t[r.k].Caption = r.cap;
    t[r.k].ModalResult = r.mr;
  }
  return t;
}
}  // namespace

// Filled during static initialisation, so static initialisers of other source files cannot rely on
// it being ready. It stays writable afterwards: LoadKindCaptionsFromTexts and the caption hook set
// in RegisterButtonUnit replace captions in it.
std::array<TKalvBtnInfo, BtnKindInfoLast + 1> BtnKindInfo = BuildKindTable();

// Replaces eleven built-in captions with the texts held by MLCtrl32. While that object does not
// exist, nothing changes and the built-in captions stay in force. Only the table is touched, so a
// button that already took its caption has to be given the new one separately. The numbers are
// table indexes and must follow any change of the kind order.
void LoadKindCaptionsFromTexts() {
  if (!MLCtrl32) return;
  BtnKindInfo[13].Caption = MLCtrl32->mlDa.Text();
  BtnKindInfo[14].Caption = MLCtrl32->mlNu.Text();
  BtnKindInfo[9].Caption = MLCtrl32->mlOk.Text();
  BtnKindInfo[10].Caption = MLCtrl32->mlRenunt.Text();
  BtnKindInfo[16].Caption = MLCtrl32->mlAbandon.Text();
  BtnKindInfo[17].Caption = MLCtrl32->mlRetry.Text();
  BtnKindInfo[18].Caption = MLCtrl32->mlIgnora.Text();
  BtnKindInfo[19].Caption = MLCtrl32->mlToate.Text();
  BtnKindInfo[60].Caption = MLCtrl32->mlToateda.Text();
  BtnKindInfo[61].Caption = MLCtrl32->mlToatenu.Text();
  BtnKindInfo[11].Caption = MLCtrl32->mlSfaturi.Text();
}

// The position is the style number. ButtonCornerRadius agrees with this order: style 2 gets half
// the height as its radius and style 5 gets a radius of 2, so inserting a name in the middle would
// shift the meaning of every later style.
const std::array<std::string, 7> ButtonStyleNames = {"Plat",          "Plat cu contur", "Pastila", "Degrade moale",
                                                      "Ridicat",       "Colturi mici",   "Sticla"};
// A negative value means that no style was chosen. FaceAndStyle then takes BTN_STYLE, while
// PaintStyledButtonFace hands the value on unchanged and leaves the choice to
// PaintModernButtonFace.
int g_ButtonStyle = -1;

// ---------------------------------------------------------------------------------------------------------------------
// Colour rules

double SrgbToLinear(int v) {
  // Undoes the sRGB curve for one channel, 0 to 255. The dark end is a straight line and the rest
  // a power curve: 10 / 255 is 0.0392 and still takes the line, 11 / 255 is 0.0431 and takes the
  // curve.
  double x = v / 255.0;
  return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels, from 0 for black to 1 for white. ColorToRGB has to come
// first, because a system colour such as clBtnFace is an index and its bytes are not red, green
// and blue.
double RelativeLuminance(TColor c) {
  c = ColorToRGB(c);
  return 0.2126 * SrgbToLinear(GetRValue(c)) + 0.7152 * SrgbToLinear(GetGValue(c)) +
         0.0722 * SrgbToLinear(GetBValue(c));
}

// Symmetric in its arguments, as the lighter colour always goes on top. The result runs from 1 for
// equal colours to 21 for white on black, which is 1.05 / 0.05.
double ContrastRatio(TColor a, TColor b) {
  double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Leaves the wished colour alone when no theme mode is active or when it already reaches 4.5 to 1.
// Otherwise the search starts from the look's text colour for that face, not from the wished
// colour, so the caption's own hue is given up.
TColor ContrastCaptionColor(TColor text, TColor face) {
  if (IsThemeModeActive() && ContrastRatio(text, face) < 4.5) return ReadableOn(GetTextColorFor(face), face, 4.5);
  return text;
}

// Only the dark theme transforms a colour; elsewhere the argument comes back untouched. Callers
// that compare or sample colours use this so that they judge what is really painted.
TColor ThemeFaceColor(TColor c) { return ThemeMode == tmDark ? TransformThemeColor(c) : c; }

// In the dark theme the supplied default is ignored and the text colour is derived from the face,
// since a darkened button colour would sink into a dark face.
TColor DarkDisabledTextColor(TColor face, TColor def) {
  return ThemeMode == tmDark ? MixColor(GetTextColorFor(face), face, 40) : def;
}

TColor FaceTextColor(TColor face, bool dimmed) {
  TColor t = GetTextColorFor(face);
  return dimmed ? MixColor(t, face, 40) : t;
}

// Moves each channel p percent of the way from a to b: p = 0 gives a, p = 100 gives b. From 200 to
// 100 at 25 percent the result is 200 - 25 = 175. Nothing is clamped, so p has to stay within 0 to
// 100.
TColor MixColorsPct(TColor a, TColor b, int p) {
  a = ColorToRGB(a);
  b = ColorToRGB(b);
  auto ch = [p](int x, int y) { return x + (y - x) * p / 100; };
  return RGBColor(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

// Estimates a picture's main colour from up to nine pixels of its middle column, spread over the
// middle half of its height so that borders and rounded corners do not count. With a height of 40
// the rows run 10, 12, 15, 17, 20, 22, 25, 27, 30.
TColor AverageCentreColor(const Bitmap& cbmp) {
  auto& bmp = const_cast<Bitmap&>(cbmp);
  int w = bmp.width(), h = bmp.height();
  int n = 0, r = 0, g = 0, b = 0;
  for (int j = 0; j <= 8; ++j) {
    int x = w / 2, y = h / 4 + ((h / 2) * j) / 8;
    if (x < 0 || y < 0 || x >= w || y >= h) continue;
    TColor c = bmp.canvas().pixel(x, y);
    r += GetRValue(c), g += GetGValue(c), b += GetBValue(c), ++n;
  }
  // An empty bitmap yields no sample, and this return also keeps the averages below from dividing
  // by zero.
  if (!n) return clBtnFace;
  return RGBColor(r / n, g / n, b / n);
}

// Finds the colour seen behind the middle of a button placed on a form, where a panel may lie
// under it as a sibling instead of being its parent. It starts with the parent's background at
// that height and descends through the panels that contain the point. The button must have a
// parent; BackdropColor checks that before calling.
TColor FormBackdropColor(const Control* button) {
  const WinControl* c = button->parent();
  Point p{button->left() + button->width() / 2, button->top() + button->height() / 2};
  TColor colour = ParentBackgroundAt(c, p.y);
  for (;;) {
    const Control* found = nullptr;
    // Runs from the last child to the first, so where several children cover the point the one
    // later in the list wins. The button itself is skipped, otherwise it would find its own
    // surface.
    for (int i = c->controlCount() - 1; i >= 0; --i) {
      const Control* k = c->controls(i);
      if (k == button || !k->visible() || !k->boundsRect().contains(p)) continue;
      if (!k->isWindowed()) continue;  // graphic controls are looked through
      found = k;
      break;
    }
    if (!found) return colour;
    // A panel gives its colour and is then searched in turn, with the point moved into its
    // coordinates: (120, 50) over a panel at (100, 40) becomes (20, 10). Any other windowed
    // control ends the search with the colour known so far.
    if (auto* panel = asPanel(found)) {
      colour = panel->color();
      p = {p.x - panel->left(), p.y - panel->top()};
      c = panel;
      continue;
    }
    return colour;
  }
}

// Picks the cheapest reliable answer: `def` without a button or parent, the panel's own colour on
// a panel, a search by position on a form, and GetParentBackColor for any other parent. The
// painters use the result both to fill the corners around a rounded face and to choose contrasting
// colours.
TColor BackdropColor(const Control* button, TColor def) {
  const WinControl* p = button ? button->parent() : nullptr;
  if (!p) return def;
  if (isPanel(p)) return p->color();
  if (dynamic_cast<const Form*>(p)) return FormBackdropColor(button);
  return GetParentBackColor(button);
}

// Marks the cached faces below a container as out of date and repaints, going down through
// windowed children. Clearing FaceStatus makes the glass and speed buttons render their states
// again on the next paint. RegisterButtonUnit installs this as ButtonFaceResetHook. A control that
// is not a WinControl has no children and is ignored.
void ResetButtonFaces(Control* container) {
  auto* w = dynamic_cast<WinControl*>(container);
  if (!w) return;
  // Iterates over a copy of the child list, so a change to the real list while the loop runs
  // cannot invalidate the iteration.
  for (Control* c : std::vector<Control*>(w->controlList())) {
    if (auto* n = dynamic_cast<TKalvNiceButton*>(c)) {
      n->FaceStatus = 0;
      if (auto* g = dynamic_cast<TKalvGlassButton*>(c)) g->ForceRedraw = true;
    } else if (auto* s = dynamic_cast<TKalvNiceSpeedButton*>(c)) {
      s->FaceStatus = 0;
    }
    c->invalidate();
    if (c->isWindowed()) ResetButtonFaces(c);
  }
  w->invalidate();
}

// Recolours a panel and what lies on it, including nested panels. A value of -1 for fontColor
// means the panel's own font colour, and -1 for selFontColor leaves that colour of the buttons
// alone. Control types that are not tested for keep their colours.
void ApplyPanelColors(WinControl* panel, TColor panelColor, TColor buttonColor, TColor fontColor, TColor selFontColor,
                      int badge) {
  if (!panel) return;
  panel->setColor(panelColor);
  // Resolved before the recursion, so nested panels receive the outer panel's font colour and not
  // their own.
  if (fontColor == -1) fontColor = panel->font().color();
  TColor border = ShadeForContrast(buttonColor, 20, 2);
  for (Control* c : std::vector<Control*>(panel->controlList())) {
    // The glass test must come before the touch test: a glass button is also a touch button, and
    // it needs its cached face cleared as well as its colours set.
    if (auto* g = dynamic_cast<TKalvGlassButton*>(c)) {
      if (selFontColor != -1) g->SelFontColor = selFontColor;
      g->setColor(buttonColor);
      if (badge >= 0) g->SetTipBulina(badge);
      g->font().setColor(fontColor);
      g->FaceStatus = 0;
      g->invalidate();
    } else if (auto* t = dynamic_cast<TKalvTouchButton*>(c)) {
      if (selFontColor != -1) t->SelFontColor = selFontColor;
      t->setColor(buttonColor);
      t->SetUsedBorderColor(border);
      // A touch button takes the new badge only if its present one is 0 or more. The glass branch
      // looks at the argument instead, and sets the badge when that is not negative.
      if (t->TipBulina() >= 0) t->SetTipBulina(badge);
      t->font().setColor(fontColor);
    } else if (dynamic_cast<Label*>(c) || dynamic_cast<TKalvNiceSpeedButton*>(c)) {
      c->font().setColor(fontColor);
    } else if (dynamic_cast<Edit*>(c)) {
      c->setColor(LightenColor(panelColor, 20));
      c->font().setColor(fontColor);
    } else if (auto* p = asPanel(c)) {
      ApplyPanelColors(p, panelColor, buttonColor, fontColor, selFontColor, badge);
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Face cache

namespace {
// Cache row for one button kind. Slices holds the source picture cut in nine: 0 to 3 the corners,
// 4 and 5 the top and bottom edges, 6 and 7 the left and right edges, 8 the centre. Face is the
// last composed result, valid for FaceWidth by FaceHeight only.
struct TFaceCacheEntry {
  std::array<std::unique_ptr<Bitmap>, 9> Slices;
  int SourceWidth = 0, SourceHeight = 0, Corner = 0, FaceWidth = 0, FaceHeight = 0;
  std::unique_ptr<Bitmap> Face;
  bool Built = false;
};
// A function-local static, created on the first call. The rows are shared by every button of a
// kind, and each function that reaches them holds FaceCacheLock while it does.
std::array<TFaceCacheEntry, KalvButtonKindCount>& FaceCache() {
  static std::array<TFaceCacheEntry, KalvButtonKindCount> cache;
  return cache;
}
// Not recursive: a function that holds it must not call BuildFaceSlices, FaceSlicesBuilt or
// DrawFaceSlices, which each take it themselves.
std::mutex FaceCacheLock;

// Negative sizes become 0. They arise when a picture is narrower than two corners: with a corner
// of 10 and a width of 16 the middle part would be -4 wide.
std::unique_ptr<Bitmap> MakeBitmap(int w, int h, PixelFormat pf = pf32bit) {
  return std::make_unique<Bitmap>(std::max(w, 0), std::max(h, 0), pf);
}
}  // namespace

// Cuts a face picture into nine parts, so that DrawFaceSlices can stretch the edges and centre
// while the corners keep their shape. A 60 by 30 picture with a corner of 5 has a 50 by 20 centre.
// A null or empty picture returns early and leaves earlier slices in place. The row belongs to the
// kind, so a later call for the same kind replaces the face for all its buttons.
void BuildFaceSlices(TKalvButtonKind kind, const Picture* picture, int corner) {
  if (!picture || picture->empty()) return;
  std::lock_guard<std::mutex> lock(FaceCacheLock);
  TFaceCacheEntry& e = FaceCache()[kind];
  Bitmap tmp(picture->width(), picture->height());
  picture->graphic()->draw(tmp.canvas(), Rect(0, 0, tmp.width(), tmp.height()));
  int W = tmp.width(), H = tmp.height(), c = corner;
  e.SourceWidth = W, e.SourceHeight = H, e.Corner = c;
  // The order is a contract with DrawFaceSlices, which addresses the parts by number.
  const Rect parts[9] = {{0, 0, c, c},         {W - c, 0, W, c},         {0, H - c, c, H},
                         {W - c, H - c, W, H}, {c, 0, W - c, c},         {c, H - c, W - c, H},
                         {0, c, c, H - c},     {W - c, c, W, H - c},     {c, c, W - c, H - c}};
  for (int i = 0; i < 9; ++i) {
    e.Slices[i] = MakeBitmap(parts[i].width(), parts[i].height());
    if (!parts[i].isEmpty())
      e.Slices[i]->canvas().copyRect(Rect(0, 0, parts[i].width(), parts[i].height()), tmp.canvas(), parts[i]);
  }
  // A size of 0 by 0 never equals a real request, since DrawFaceSlices rejects those first, so the
  // next draw must compose the face again from the new slices.
  e.Face = MakeBitmap(0, 0);
  e.FaceWidth = e.FaceHeight = 0;
  e.Built = true;
}

// Lets a painter choose between the cached path and normal painting. The lock is released on
// return, which is why DrawFaceSlices tests Built once more under its own lock.
bool FaceSlicesBuilt(TKalvButtonKind kind) {
  std::lock_guard<std::mutex> lock(FaceCacheLock);
  return FaceCache()[kind].Built;
}

// Composes the face when the requested size differs from the one kept, then copies it to the
// canvas. Buttons of one kind that share a size pay for the composition once; different sizes in
// turn recompose it each time.
void DrawFaceSlices(Canvas& canvas, int width, int height, TKalvButtonKind kind, TColor backColor) {
  std::lock_guard<std::mutex> lock(FaceCacheLock);
  TFaceCacheEntry& e = FaceCache()[kind];
  if (!e.Built || width <= 0 || height <= 0) return;
  int c = e.Corner;
  if (width != e.FaceWidth || height != e.FaceHeight) {
    e.FaceWidth = width, e.FaceHeight = height;
    e.Face = MakeBitmap(width, height);
    Canvas& f = e.Face->canvas();
    f.brush().setColor(backColor);
    f.fillRect(Rect(0, 0, width, height));
    auto put = [&](int i, const Rect& dst, bool stretch) {
      Bitmap& s = *e.Slices[i];
      // Parts that came out empty, from a corner of 0 or a small source picture, are left out, and
      // the background filled above shows in their place.
      if (s.width() <= 0 || s.height() <= 0 || dst.isEmpty()) return;
      if (stretch) f.stretchBlt(dst, s.canvas(), Rect(0, 0, s.width(), s.height()), HALFTONE);
      else f.copyRect(dst, s.canvas(), Rect(0, 0, s.width(), s.height()));
    };
    // Corners are copied at their own size, never stretched. With a corner of 5 on a 40 wide
    // button the top edge below is stretched to the 30 pixels between them.
    put(0, Rect::fromBounds(0, 0, c, c), false);
    put(1, Rect::fromBounds(width - c, 0, c, c), false);
    put(2, Rect::fromBounds(0, height - c, c, c), false);
    put(3, Rect::fromBounds(width - c, height - c, c, c), false);
    // Edges are drawn only where the corners leave a gap. On a button no wider than two corners
    // there is nothing to stretch, and the width would be zero or negative.
    if (2 * c < width) {
      put(4, Rect::fromBounds(c, 0, width - 2 * c, c), true);
      put(5, Rect::fromBounds(c, height - c, width - 2 * c, c), true);
    }
    if (2 * c < height) {
      put(6, Rect::fromBounds(0, c, c, height - 2 * c), true);
      put(7, Rect::fromBounds(width - c, c, c, height - 2 * c), true);
    }
    if (2 * c < width && 2 * c < height) put(8, Rect::fromBounds(c, c, width - 2 * c, height - 2 * c), true);
  }
  canvas.copyRect(Rect(0, 0, width, height), e.Face->canvas(), Rect(0, 0, width, height));
}

// ---------------------------------------------------------------------------------------------------------------------
// Face painters

void SmoothRoundRect(Canvas& canvas, const Rect& r, TColor fill, TColor back, int radius, bool allCorners, int inset) {
  // Draws the shape at four times its size and shrinks it with HALFTONE, which averages each block
  // of 16 pixels and so smooths the curves. With THEME 1 and all corners round,
  // PaintSmoothRoundRect does the work instead and the inset is not used.
  int W = r.width(), H = r.height();
  if (W <= 0 || H <= 0) return;
  if (allCorners && THEME == 1) {
    PaintSmoothRoundRect(canvas, r, fill, back, radius);
    return;
  }
  Bitmap big(4 * W, 4 * H);
  Canvas& b = big.canvas();
  b.brush().setColor(back);
  b.fillRect(Rect(0, 0, 4 * W, 4 * H));
  b.brush().setColor(fill);
  b.pen().setColor(fill);
  // For a shape with square lower corners the bottom is pushed past the bitmap. With H = 20 and
  // radius 4 the bitmap is 80 high and the shape ends at 112, so its lower curves start at 96 and
  // are cut off, leaving straight sides.
  int bottom = allCorners ? 4 * H - 4 * inset : 4 * H + 8 * radius;
  b.roundRect(4 * inset, 4 * inset, 4 * W - 4 * inset, bottom, 8 * radius, 8 * radius);
  Bitmap small(W, H);
  // Windows expects the brush origin to be set around a HALFTONE stretch, otherwise the pattern
  // may be misaligned.
  small.canvas().setBrushOrigin({0, 0});
  small.canvas().stretchBlt(Rect(0, 0, W, H), b, Rect(0, 0, 4 * W, 4 * H), HALFTONE);
  canvas.copyRect(r, small.canvas(), Rect(0, 0, W, H));
}

void SmoothCheckMark(Canvas& canvas, const Rect& r, TColor fill, TColor edge, TColor back, int radius, int mark,
                     TColor markColor, bool circular) {
  // Paints a box or circle with an optional sign: 1 is a tick, 2 a bar, 3 a dot, and any other
  // number leaves it blank. It uses the same fourfold drawing as SmoothRoundRect. With THEME 1 the
  // edge colour, the mark colour and the radius are not passed on. Below 3 pixels nothing is
  // drawn.
  int W = r.width(), H = r.height();
  if (W < 3 || H < 3) return;
  if (THEME == 1) {
    PaintSmoothRoundFace(canvas, r, back, fill, true, circular, mark, false);
    return;
  }
  int W4 = 4 * W, H4 = 4 * H;
  Bitmap big(W4, H4);
  Canvas& b = big.canvas();
  b.brush().setColor(back);
  b.fillRect(Rect(0, 0, W4, H4));
  b.brush().setColor(fill);
  b.pen().setColor(edge);
  // Four units become one pixel after shrinking. The inset of 2 used for the outline is half that
  // pen, which keeps the whole stroke inside the bitmap.
  b.pen().setWidth(4);
  if (circular) b.ellipse(2, 2, W4 - 2, H4 - 2);
  else b.roundRect(2, 2, W4 - 2, H4 - 2, 8 * radius, 8 * radius);
  b.pen().setColor(markColor);
  auto px = [&](int pct, int total) { return pct * total / 100; };
  if (mark == 1) {
    // The tick's corners are percentages of the enlarged size. In a 16 pixel box, 64 units
    // enlarged, they fall at (15, 33), (27, 45) and (49, 19), and the pen is 64 / 7 = 9 units, a
    // little over two pixels.
    b.pen().setWidth(std::max(4, W4 / 7));
    b.polyline({{px(24, W4), px(52, H4)}, {px(43, W4), px(71, H4)}, {px(77, W4), px(31, H4)}});
  } else if (mark == 2) {
    b.pen().setWidth(std::max(4, W4 / 8));
    b.moveTo(px(28, W4), H4 / 2);
    b.lineTo(px(72, W4), H4 / 2);
  } else if (mark == 3) {
    b.brush().setColor(markColor);
    b.pen().setWidth(1);
    b.ellipse(px(28, W4), px(28, H4), px(72, W4), px(72, H4));
  }
  Bitmap small(W, H);
  small.canvas().stretchBlt(Rect(0, 0, W, H), b, Rect(0, 0, W4, H4), HALFTONE);
  canvas.copyRect(r, small.canvas(), Rect(0, 0, W, H));
}

// Sorts kinds into two accent groups, with 0 for no accent. Group 2 also holds mkEdit, mkAll and
// mkYesToAll, so it does not simply mean refusal. The painters here only distinguish zero from
// non-zero; the number itself does not alter the colours.
int AccentOfKind(TKalvButtonKind kind, ModalResult mr) {
  switch (kind) {
    case mkOK: case mkYes: case mkSave: case mkSave1: return 1;
    case mkCancel: case mkNo: case mkClose: case mkAbort: case mkRetry: case mkIgnore: case mkAll: case mkEdit:
    case mkYesToAll: case mkNoToAll: case mkExit: case mkCancel1: case mkExit1: case mkNo1: return 2;
    case mkCustom:
      // A custom button has no meaning of its own, so its modal result decides. One that closes
      // with mrOk looks like an mkOK button, and one with a result not listed stays without
      // accent.
      if (mr == mrOk || mr == mrYes) return 1;
      if (mr == mrCancel || mr == mrAbort || mr == mrRetry || mr == mrIgnore || mr == mrNo || mr == mrClose ||
          mr == mrAll || mr == mrNoToAll || mr == mrYesToAll)
        return 2;
      return 0;
    default: return 0;
  }
}

// Common start of the accent and soft painters: works out the normal face colour from the
// background alone and resolves the style. All painters and colour functions of this family go
// through it, so that they agree on both.
void FaceAndStyle(int, TColor back, TColor& face, int& style) {
  style = g_ButtonStyle >= 0 ? g_ButtonStyle : BTN_STYLE;
  if (GetColorLuma(back) >= 110) {
    face = MixColor(0xFFFFFF, back, 20);
    // On a light background a nearly white face needs a contour to be seen. Style 1 is the one for
    // which PaintAccentFace and PaintSoftFace ask for an edge, so style 0 is raised to it.
    if (style == 0) style = 1;
  } else {
    face = MixWhite(back, 16);
  }
}

// Reduces the flags to one state number: 0 normal, 1 hot, 2 pressed, 3 disabled. The order is a
// priority: a disabled button that is still flagged pressed and hot gives 3.
int ButtonStateOf(bool down, bool hot, bool disabled) { return disabled ? 3 : down ? 2 : hot ? 1 : 0; }

// Hovering darkens the face on light and dark faces alike. Only the amount differs, with the split
// at a luma of 150.
TColor HoverFaceColor(TColor face) {
  return GetColorLuma(face) >= 150 ? MixBlack(face, BTN_HOVER_ON_LIGHT) : MixBlack(face, BTN_HOVER_ON_DARK);
}

// Predicts the colour that PaintAccentFace leaves on the button, so that the caption colour can be
// chosen against it. It has to follow the painter whenever the painter's colours change.
TColor StateFaceColor(int accent, TColor back, int state) {
  TColor face;
  int style;
  FaceAndStyle(accent, back, face, style);
  if (state == 3) return MixColor(face, back, 45);
  // A face that hardly differs from its background is treated as a ghost face: the background is
  // tinted towards its text colour, more or less strongly by state. Darkening such a face would be
  // judged against a plate nobody sees.
  if (AreColorsNear(face, back, 12)) {
    int t = state == 1 ? BTN_GHOST_HOVER : state == 2 ? BTN_GHOST_DOWN : BTN_GHOST_NORMAL;
    return MixColor(back, GetTextColorFor(back), t);
  }
  if (state == 1) return HoverFaceColor(face);
  if (state == 2) return MixBlack(face, BTN_DOWN);
  return face;
}

// Takes the radius of the style, or the default token for styles without their own, and limits it
// to half of each side. Style 6 asks for 8, but on a button 12 high it gets 6. Style 2 on a 20 by
// 30 button starts at 15 and ends at 10.
int ButtonCornerRadius(int style, int w, int h) {
  int r = ResolveRadiusToken(-3);
  if (style == 2) r = h / 2;
  else if (style == 4) r = 5;
  else if (style == 5) r = 2;
  else if (style == 6) r = 8;
  if (2 * r > h) r = h / 2;
  if (2 * r > w) r = w / 2;
  return r;
}

// Thin adapter used by most buttons. Note the order: the face comes before the background here,
// while PaintModernButtonFace takes the background first.
void PaintStyledButtonFace(Canvas& canvas, const Rect& r, TColor face, TColor back, bool down, int radiusCode,
                           bool hot, bool disabled, bool focused, bool keepFace) {
  PaintModernButtonFace(canvas, r, back, face, std::uint8_t(ButtonStateOf(down, hot, disabled)), focused,
                        g_ButtonStyle, radiusCode, keepFace);
}

// Paints a face in exactly the given colour, with no change for hover or press, so callers mix the
// state into the colour beforehand. With THEME 1 the job goes to PaintModernButtonFace with state
// 0, and the edge arguments have no effect. The shape is kept one pixel inside r.
void PaintSimpleFace(Canvas& canvas, const Rect& r, int style, TColor back, TColor face, TColor edge, bool withEdge) {
  int W = r.width(), H = r.height();
  if (W <= 2 || H <= 2) return;
  if (THEME == 1) {
    PaintModernButtonFace(canvas, r, back, face, 0, false, style, -3, false);
    return;
  }
  TMdSurface s(W, H, back);
  int rad = ButtonCornerRadius(style, W, H);
  s.Fill(Rect(1, 1, W - 1, H - 1), rad, mdAllCorners, face, 0);
  if (withEdge) s.Stroke(Rect(1, 1, W - 1, H - 1), rad, mdAllCorners, edge, 1);
  CommitSurface(s, canvas, r.left, r.top);
}

// Adds a frame to a face that is already on the canvas, so it must be called after the face
// painter. Nothing is drawn with THEME 1 or when a side is shorter than 8 pixels.
void StrokeButtonFrame(Canvas& canvas, const Rect& r, int style, TColor back, TColor color, int widthPx) {
  int W = r.width(), H = r.height();
  if (THEME == 1 || W < 8 || H < 8) return;
  TMdSurface s(W, H, back);
  // Picks up what is already painted before the stroke is added. Without it the commit below would
  // put back a plain surface in the background colour and lose the face.
  GrabSurface(s, canvas, r.left, r.top);
  s.Stroke(Rect(1, 1, W - 1, H - 1), ButtonCornerRadius(style, W, H), mdAllCorners, color, widthPx);
  CommitSurface(s, canvas, r.left, r.top);
}

// Draws a ring two pixels wide, tinted from the background towards its text colour. It inherits
// the limits of StrokeButtonFrame, so with THEME 1 no ring appears.
void PaintFocusRing(Canvas& canvas, const Rect& r, int style, TColor back) {
  StrokeButtonFrame(canvas, r, style, back, MixColor(back, GetTextColorFor(back), 70), 2);
}

// Paints an accented face and returns the colour its caption must be read against. A hot face is
// passed with its hover colour already mixed in and with state 0, so that the painter does not
// shade it twice. When the face nearly matches the background the real state is passed instead,
// and the painter decides the look.
TColor PaintAccentFace(Canvas& canvas, const Rect& r, int accent, TColor back, bool down, bool hot, bool disabled,
                       bool focused) {
  TColor face;
  int style;
  FaceAndStyle(accent, back, face, style);
  int s = ButtonStateOf(down, hot, disabled);
  // A disabled face goes through the simple painter, with both the face and its edge blended into
  // the background. It gets no focus ring either.
  if (s == 3)
    PaintSimpleFace(canvas, r, style, back, MixColor(face, back, 45), MixColor(MixBlack(face, BTN_EDGE), back, 45),
                    style == 1);
  else if (s == 1 && !AreColorsNear(face, back, 12))
    PaintModernButtonFace(canvas, r, back, HoverFaceColor(face), 0, false, style, -3, false);
  else
    PaintModernButtonFace(canvas, r, back, face, std::uint8_t(s), false, style, -3, false);
  if (focused && s != 3) PaintFocusRing(canvas, r, style, back);
  return StateFaceColor(accent, back, s);
}

// The soft variant lies nearer to the background than the accent face. A disabled face is returned
// before press and hover are looked at, and a press wins over hover.
TColor SoftFaceColor(int accent, TColor back, bool down, bool hot, bool disabled) {
  TColor face;
  int style;
  FaceAndStyle(accent, back, face, style);
  if (disabled) return MixColor(face, back, 75);
  TColor f = MixColor(face, back, 45);
  return down ? MixBlack(f, BTN_DOWN) : hot ? HoverFaceColor(f) : f;
}

// Takes its fill from SoftFaceColor, so a caller that only copies a cached face can ask that
// function later and get the same colour without painting. The edge is blended by the same share
// as the face, so it fades with it when disabled.
TColor PaintSoftFace(Canvas& canvas, const Rect& r, int accent, TColor back, bool down, bool hot, bool disabled) {
  TColor face;
  int style;
  FaceAndStyle(accent, back, face, style);
  int p = disabled ? 75 : 45;
  TColor res = SoftFaceColor(accent, back, down, hot, disabled);
  PaintSimpleFace(canvas, r, style, back, res, MixColor(MixBlack(face, BTN_EDGE), back, p), style == 1);
  return res;
}

// Small navigation buttons have no picture: the up and down signs and the plus are drawn as lines.
// The same colour is given as face and background, which makes the button a ghost that is visible
// mainly through its state tint.
void PaintSmallNavFace(Canvas& canvas, const Rect& r, TKalvButtonKind kind, TColor face, bool down, bool hot,
                       bool disabled) {
  PaintStyledButtonFace(canvas, r, face, face, down, -4, hot, disabled, false, false);
  int st = ButtonStateOf(down, hot, disabled);
  int t = st == 1 ? BTN_GHOST_HOVER : st == 2 ? BTN_GHOST_DOWN : st == 3 ? BTN_GHOST_DISABLED : BTN_GHOST_NORMAL;
  // Repeats the ghost tint in order to know the plate's colour. The signs are drawn on that
  // colour, so their smoothed edges blend with what surrounds them.
  TColor plate = MixColor(face, GetTextColorFor(face), t);
  TColor ink = FaceTextColor(plate, disabled);
  Rect inner = r.inflate(-3, -3);
  // Leaves the button without a sign when fewer than 6 pixels remain inside the 3 pixel border.
  if (inner.width() < 6 || inner.height() < 6) return;
  if (kind == mkPrev) DrawChevron(canvas, inner, ink, plate, 1, 1.5);  // up
  else if (kind == mkNext) DrawChevron(canvas, inner, ink, plate, 0, 1.5);  // down
  else if (kind == mkPlus) {
    // Two crossing strokes of 7 pixels about the centre. Halving as a double keeps the centre
    // exact for odd sizes: 15 wide gives 7.5.
    TMdSurface s(inner.width(), inner.height(), plate);
    double cx = inner.width() / 2.0, cy = inner.height() / 2.0;
    s.Line({cx - 3.5, cx + 3.5}, {cy, cy}, ink, 1.5);
    s.Line({cx, cx}, {cy - 3.5, cy + 3.5}, ink, 1.5);
    CommitSurface(s, canvas, inner.left, inner.top);
  }
}

// Shared last step of the caption painters. The control, the colour and the flag are accepted but
// not used, so the text colour must already be set on the canvas font. DT_NOPREFIX is taken out
// even when the caller set it for measuring, so an ampersand underlines the accelerator letter.
void DrawButtonCaption(Control*, Canvas& canvas, const std::string& text, const Rect& r, unsigned format, TColor,
                       bool) {
  canvas.brush().setStyle(bsClear);
  Rect rr = r;
  canvas.drawText(text, rr, format & ~unsigned(DT_NOPREFIX));
}

// ---------------------------------------------------------------------------------------------------------------------
// Glyph routines

bool IsFlatPictureKind(TKalvButtonKind k) {
  // These kinds are shown as a bare picture on the background: the painters skip the button face
  // for them, and their pressed or lit look comes from another picture frame.
  return k == mkAdd || k == mkPlusAdd || k == mkMinusDel || k == mkLoginUser || k == mkLoginPassword;
}
bool IsLoginFieldKind(TKalvButtonKind k) { return k == mkLoginUser || k == mkLoginPassword; }
int GlyphFramesOfKind(TKalvButtonKind k) { return IsLoginFieldKind(k) ? 1 : 3; }

// Decides from the proportions whether a picture is a strip. For three wanted frames of height 32
// the limit is 3 * 32 * 3 / 4 = 72, so a 96 wide picture counts as three frames and a 64 wide one
// as a single image. It never returns less than 1, so callers can divide by it.
int GraphicFrames(const Graphic* g, int wanted) {
  if (!g || wanted <= 1 || g->height() <= 0) return 1;
  return g->width() >= wanted * g->height() * 3 / 4 ? wanted : 1;
}

// Looks in the graphic source first and then in ImageSource itself, so the former overrides a
// picture of the same name. The result points into the library and must not be deleted. It can be
// null, or a picture without content, and callers test for both.
const Picture* LibraryPicture(const std::string& name) {
  if (!ImageSource) return nullptr;
  if (auto* lib = ImageSource->GetGrafSource())
    if (TKalvImage* im = lib->FindImage(name)) return &im->Picture;
  if (TKalvImage* im = ImageSource->FindImage(name)) return &im->Picture;
  return nullptr;
}

namespace {
// Recoloured glyph variants, built once per kind.
std::array<std::unique_ptr<PngImage>, KalvButtonKindCount> DarkBackGlyphCache;
// Slot 0 is for mkLoginUser and slot 1 for mkLoginPassword. The variants are owned here, and
// pointers to them are handed out to the painters.
std::array<std::unique_ptr<PngImage>, 2> LoginGlyphCache;

// Builds a changed copy pixel by pixel. The callback gets the old colour and a result that already
// holds it, so leaving the result alone keeps the pixel; its return value is not used.
// Transparency is copied unchanged, which preserves the glyph's smooth edges.
std::unique_ptr<PngImage> Recolour(const PngImage& src, const std::function<bool(TColor, TColor&)>& f) {
  auto out = std::make_unique<PngImage>();
  out->setSize(src.width(), src.height());
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      TColor c = src.pixel(x, y), n = c;
      f(c, n);
      out->setPixel(x, y, n, src.alpha(x, y));
    }
  return out;
}

// Integer brightness from 0 to 255. The weights add up to 1000, so white gives exactly 255.
int Luma(TColor c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; }

// Turns the glyph into greys with the brightness reversed. Black becomes 229 + 40, limited to 255,
// and white becomes 40. Only a PNG can be converted, and any other graphic is returned as it is.
const Graphic* LoginGlyphVariant(TKalvButtonKind k, const Graphic* g) {
  auto* png = dynamic_cast<const PngImage*>(g);
  if (!png) return g;
  auto& slot = LoginGlyphCache[k == mkLoginUser ? 0 : 1];
  if (!slot)
    slot = Recolour(*png, [](TColor c, TColor& n) {
      int v = std::min(255, (255 - Luma(c)) * 9 / 10 + 40);
      n = RGBColor(v, v, v);
      return true;
    });
  return slot.get();
}

// Lightens the dark grey strokes of a glyph for a dark background and keeps its coloured parts. A
// pixel (90, 95, 100) has luma 94 and a channel spread of 10, so it is replaced; (200, 40, 40) has
// luma 87 but a spread of 160, so it stays. Pixels darker than 24 stay too.
const Graphic* DarkBackGlyphVariant(TKalvButtonKind k, const Graphic* g) {
  auto* png = dynamic_cast<const PngImage*>(g);
  if (!png) return g;
  auto& slot = DarkBackGlyphCache[k];
  if (!slot)
    slot = Recolour(*png, [](TColor c, TColor& n) {
      int l = Luma(c);
      int mx = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
      int mn = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
      if (l >= 24 && l <= 149 && mx - mn < 48) n = 0xDCD5CE;
      return true;
    });
  return slot.get();
}
}  // namespace

// Returns the library glyph of a kind, or null when there is none, when the look is not the modern
// one, or for mkCustom. Null is an ordinary answer: callers then fall back on a bitmap or draw no
// glyph. The graphic remains the property of the library or of the variant cache.
const Graphic* KindGlyphGraphic(TKalvButtonKind k, bool modern) {
  if (k == mkCustom || !ImageSource || !ImageSource->BtnGraf()) return nullptr;
  if (!modern) return nullptr;
  const Graphic* g = ImageSource->BtnGraf()->BtnGetGraphic(k);
  if (!g || g->empty()) return nullptr;
  if (ThemeMode == tmLight && IsLoginFieldKind(k)) g = LoginGlyphVariant(k, g);
  return g;
}

// Two steps in this order: on a dark background the recoloured variant is taken, then the contrast
// with the actual background is enforced on that result. Null passes through, so the result of
// KindGlyphGraphic can be given directly.
const Graphic* GlyphForBack(TKalvButtonKind k, const Graphic* g, TColor back) {
  if (!g) return g;
  const Graphic* variant = GetColorLuma(ColorToRGB(back)) < 110 ? DarkBackGlyphVariant(k, g) : g;
  // A glyph reads at 3:1 on the colour behind it, whatever the library drew it for.
  return PictureReadableOn(variant, back, kMinPictureContrast);
}

// Copies one frame of a strip without scaling. The graphic is drawn shifted so that the frame
// lands at the origin: for the third frame of 32 pixels, source.left is 64 and drawing starts at
// -64. The size comes from dest alone; of source only the left and top are read.
void DrawGraphicPart(Canvas& canvas, const Rect& dest, const Rect& source, const Graphic& g) {
  if (dest.isEmpty()) return;
  Bitmap tmp(dest.width(), dest.height());
  // Starting from the pixels already on the canvas lets the transparent parts of the graphic show
  // the face below it.
  tmp.canvas().copyRect(Rect(0, 0, dest.width(), dest.height()), canvas, dest);
  tmp.canvas().draw(-source.left, -source.top, g);
  canvas.copyRect(dest, tmp.canvas(), Rect(0, 0, dest.width(), dest.height()));
}

void PaintParentBackground(Control* button, Canvas& canvas, TColor color) {
  WinControl* p = button->parent();
  // Without a parent there is nothing to show through, so the area gets a plain fill.
  if (!p) {
    canvas.brush().setColor(color);
    canvas.fillRect(Rect(0, 0, button->width(), button->height()));
    return;
  }
  // What the parent paints behind its children (its own background, which may be its parent's in turn), then the
  // overlapping graphic siblings, as they would show through; each step in the parent's coordinates, clipped to
  // the button.
  const Rect bounds = button->boundsRect();
  const Point origin = canvas.origin();
  // Runs one paint step in the parent's coordinates. For a button at (30, 20) the origin moves by
  // (-30, -20), so the parent's point (30, 20) falls on the button's top left corner. The state is
  // restored after every step, so neither the shift nor the clip adds up.
  auto inParent = [&](const std::function<void()>& paint) {
    int id = canvas.saveState();
    canvas.setOrigin(origin.x - button->left(), origin.y - button->top());
    canvas.intersectClipRect(bounds);
    paint();
    canvas.restoreState(id);
  };
  // The message carries the address of the Canvas as its parameter, so the parent paints its
  // background onto this canvas.
  inParent([&] { p->perform(WM_ERASEBKGND, reinterpret_cast<std::intptr_t>(&canvas)); });
  // Siblings are painted in list order, later ones over earlier ones. Windowed siblings are left
  // out, because they paint in windows of their own.
  for (Control* c : p->controlList()) {
    if (c == button || c->isWindowed() || !c->visible() || !c->boundsRect().intersects(bounds)) continue;
    inParent([&] { c->paintTo(canvas, c->left(), c->top()); });
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Translation mode

std::function<void(pf::rtl::Component*)> g_TranslateControl;

// True means that the press was used up by the translation mode. The mouseDown methods then return
// without calling the base class, so the right press does not act on the button as well.
bool TranslationPress(pf::rtl::Component* c, MouseButton b) {
  if (!TranslationMode() || b != mbRight || !g_TranslateControl) return false;
  g_TranslateControl(c);
  return true;
}

// ---------------------------------------------------------------------------------------------------------------------
// Recorder lines

std::string RecorderLabel(const std::string& s) {
  // Removes the accelerator mark and the '#' that the touch and speed buttons use as a line break,
  // so "O&K" is recorded as "OK".
  std::string out;
  for (char ch : s)
    if (ch != '&' && ch != '#') out += ch;
  return out;
}

// Appends one line to the recording and reports whether it did. Without an active recording, a
// line list, a control or a form name, nothing is written.
bool RecorderAddLine(const Control* c, const std::string& value, const std::string& text) {
  if (!g_Recording || !g_RecorderLines || !c) return false;
  if (RecorderFormName(c).empty()) return false;
  // The text from RecorderExecuteForm has to end inside an open quote, as the control name follows
  // directly. For a control btn1 the line then ends with: btn1', 'Click', 'OK'); and both variable
  // fields are quoted on the way.
  std::string line =
      RecorderExecuteForm(c) + c->name() + "', '" + RecorderQuote(value) + "', '" + RecorderQuote(text) + "');";
  g_RecorderLines->add(line);
  return true;
}

// ---------------------------------------------------------------------------------------------------------------------
// Unit start

void RegisterButtonUnit() {
  // The flag is set before the work begins, so a second call returns at once, even one that
  // arrives while the first is still running.
  static bool done = false;
  if (done) return;
  done = true;
  ButtonFaceResetHook = &ResetButtonFaces;
  // The dialog captions of the current language reach the table; buttons made later take them.
  g_ButtonCaptionHook = [](TKalvButtonKind kind, const std::string& caption) {
    if (HasKindRow(kind)) BtnKindInfo[kind].Caption = caption;
  };
  // Comes after the caption hook and fetches the texts that are available now. If MLCtrl32 does
  // not exist yet, later captions can still arrive through the hook.
  LoadKindCaptionsFromTexts();
  try {
    using pf::rtl::PropKind;
    // The designer reads and writes these by name.
    PF_CLASS(TKalvButton, pf::ui::Button)
        .prop("CaptionVisible", PropKind::Bool, &TKalvButton::CaptionVisible, &TKalvButton::SetCaptionVisible)
        .enumProp("Kind", KalvButtonKindNames(), &TKalvButton::Kind, &TKalvButton::SetKind);
    // Each base class is registered before the classes that name it as their parent: the toolbar
    // before the button toolbar, and the nice button before the touch and glass buttons.
    PF_CLASS(TKalvToolbar, pf::ui::Panel);
    PF_CLASS(TKalvBtnToolbar, TKalvToolbar);
    PF_CLASS(TKalvNiceButton, pf::ui::Button)
        .prop("CaptionVisible", PropKind::Bool, &TKalvNiceButton::CaptionVisible, &TKalvNiceButton::SetCaptionVisible)
        .enumProp("Kind", KalvButtonKindNames(), &TKalvNiceButton::Kind, &TKalvNiceButton::SetKind);
    PF_CLASS(TKalvTouchButton, TKalvNiceButton)
        .prop("Centered", PropKind::Bool, &TKalvTouchButton::Centered, &TKalvTouchButton::SetCentered)
        .prop("TipBulina", PropKind::Integer, &TKalvTouchButton::TipBulina, &TKalvTouchButton::SetTipBulina);
    PF_CLASS(TKalvGlassButton, TKalvTouchButton);
    PF_CLASS(TKalvNiceSpeedButton, pf::ui::GraphicControl);
  } catch (...) {
    // A registry without the platform's base classes leaves the buttons to be created in code only.
  }
}

}  // namespace kvz

// =====================================================================================================================
// The plain framework button

namespace kvz {

using namespace pf::ui;

// Takes caption, modal result and width from the kind's row. A kind without a row keeps an empty
// result and the width it has. The result is set with setModalResult and not SetModalResult, so
// MRAssigned stays false and a later SetKind may still replace it.
TKalvButton::TKalvButton(pf::rtl::Component* owner, TKalvButtonKind kind)
    : Button(owner), FKind(kind), FGlyph(std::make_unique<Bitmap>()) {
  if (!parentFont()) font().setHeight(-11);
  setOwnerDraw(true);
  setControlStyle((controlStyle() & ~csDoubleClicks) | csCaptureMouse);
  setModalResult(mrNone);
  if (HasKindRow(FKind)) {
    setCaption(BtnKindInfo[FKind].Caption);
    setModalResult(BtnKindInfo[FKind].ModalResult);
  }
  setColor(clBtnFace);
  setBounds(left(), top(), HasKindRow(FKind) ? BtnKindInfo[FKind].Width : width(), 40);
  // The owner's insertion notice arrives before this object is a button; a bar owner registers it now.
  if (auto* bar = dynamic_cast<TKalvBtnToolbar*>(owner)) bar->SetChildAt(this, FKind);
}

// Takes the button out of its bar's slots, which hold plain pointers and would otherwise keep
// pointing to freed memory.
TKalvButton::~TKalvButton() {
  if (auto* bar = dynamic_cast<TKalvBtnToolbar*>(parent())) bar->ForgetButton(this);
}

void TKalvButton::setParent(WinControl* p) { Button::setParent(p); }

// Zero is not treated as black here: it asks for the colour of the parent, if that is a panel or a
// form. With any other parent the colour stays as it was.
void TKalvButton::SetColor(TColor v) {
  if (v == color()) return;
  if (v != 0) setColor(v);
  else if (parent() && (isPanel(parent()) || dynamic_cast<Form*>(parent())))
    setColor(parent()->color());
  invalidate();
}

// Marks the result as chosen by the caller, after which SetKind no longer replaces it with the
// kind's own.
void TKalvButton::SetModalResult(ModalResult r) {
  setModalResult(r);
  MRAssigned = true;
}

void TKalvButton::SetCaptionVisible(bool v) {
  if (v == FCaption) return;
  FCaption = v;
  invalidate();
}

// Replaces the whole style set, so italic or underline set on the font before is lost.
void TKalvButton::SetIsBold(bool v) {
  if (v == FIsBold) return;
  FIsBold = v;
  font().setStyle(v ? FontStyles(fsBold) : FontStyles(0));
  invalidate();
}

// A change of kind fills in the caption only if it is empty, and the result only if none was set
// explicitly. The bar's table is then brought up to date, because it finds its buttons by kind.
void TKalvButton::SetKind(TKalvButtonKind v) {
  if (v == FKind) return;
  if (HasKindRow(v)) {
    if (caption().empty()) setCaption(BtnKindInfo[v].Caption);
    if (!MRAssigned) setModalResult(BtnKindInfo[v].ModalResult);
  }
  if (auto* bar = dynamic_cast<TKalvBtnToolbar*>(parent())) {
    // The old slot is emptied only if it still holds this button. Another button of the same kind
    // may have taken it over and must keep it.
    if (bar->ButtonOf(FKind) == this) bar->SetChildAt(nullptr, FKind);
    FKind = v;
    bar->SetChildAt(this, FKind);
  } else {
    FKind = v;
  }
  invalidate();
}

void TKalvButton::SetDrawFace(bool v) {
  if (v == FDrawFace) return;
  FDrawFace = v;
  invalidate();
}

// The base class runs first in each branch and the look is adjusted afterwards. FDrawFace, the lit
// state, therefore follows both focus and mouse. DesignBefore may use up a message entirely, and
// size and position changes are also reported to DesignAfter.
void TKalvButton::wndProc(Message& m) {
  if (DesignBefore(this, m)) return;
  if (m.msg == WM_SIZE || m.msg == WM_WINDOWPOSCHANGED) {
    Button::wndProc(m);
    DesignAfter(this, m);
    return;
  }
  switch (m.msg) {
    case CM_ENABLEDCHANGED:
      Button::wndProc(m);
      invalidate();
      return;
    case CM_ENTER:
      Button::wndProc(m);
      // An event handler run by the base class may have ended the input or freed the button, so
      // the members are touched only after this check.
      if (inputGoesOn()) SetDrawFace(true);
      return;
    case CM_EXIT:
      Button::wndProc(m);
      if (inputGoesOn()) SetDrawFace(false);
      return;
    case CM_MOUSEENTER: {
      Button::wndProc(m);
      // If another light button has the focus, it is moved here, so that two buttons do not stay
      // lit, one through focus and one through the mouse.
      if (FLightButton && enabled())
        if (auto* other = dynamic_cast<TKalvButton*>(screen().activeControl());
            other && other != this && other->FLightButton && canFocus())
          setFocus();
      SetDrawFace(true);
      return;
    }
    case CM_MOUSELEAVE:
      Button::wndProc(m);
      // A button with the focus stays lit when the mouse leaves; CM_EXIT switches it off.
      if (!focused()) SetDrawFace(false);
      return;
    default:
      Button::wndProc(m);
  }
}

void TKalvButton::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationPress(this, b)) return;
  Button::mouseDown(b, s, x, y);
}

void TKalvButton::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  // On a colour button the right mouse button opens the colour dialog. The colour is set only if
  // it changed, and the normal release still follows.
  if (IsColorButton && b == mbRight) {
    TColor c = SelColorDialogGuarded(color());
    if (c != color()) SetColor(c);
  }
  Button::mouseUp(b, s, x, y);
}

// Records the click with the hint as its label, or the caption if there is no hint.
void TKalvButton::AddWiz() {
  if (FaraAddWiz || !g_Recording || RecorderFormName(this).empty()) return;
  std::string label = RecorderLabel(hint().empty() ? caption() : hint());
  // The fixed middle field "Click" is part of the line's shape: value and text are the last two fields.
  RecorderAddLine(this, "Click", label);
}

// The line is recorded before the handler runs, since the handler may close the form whose name it
// needs. The bar hears of the click last, through ClickMe with the button's kind.
void TKalvButton::click() {
  AddWiz();
  // The handler may free the button with its form (a Close button that deletes its window).
  ControlWatch self(this);
  Button::click();
  if (!self.alive()) return;
  if (auto* bar = dynamic_cast<TKalvToolbar*>(parent())) bar->ClickMe(FKind);
}

// Places glyph and text in the client area and returns their positions in canvas coordinates.
// FMargin or FSpacing of -1 means that the distance is to be worked out. The canvas font must be
// set before the call, as the text is measured with it.
TKalvButton::Layout TKalvButton::CalcButtonLayout(Canvas& canvas, const Rect& client, const std::string& caption,
                                                  int GW, int GH) const {
  int W = client.width(), H = client.height();
  Rect tr(0, 0, W, 0);
  int TW = 0, TH = 0;
  if (!caption.empty()) {
    canvas.drawText(caption, tr, DT_CALCRECT | DT_SINGLELINE);
    TW = tr.width(), TH = tr.height();
  }
  int M = FMargin, S = FSpacing;
  Point g, t;
  bool horizontal = FButtonLayout == blGlyphLeft || FButtonLayout == blGlyphRight;
  if (horizontal) {
    g.y = H / 2 - GH / 2;
    t.y = H / 2 - TH / 2;
  } else {
    g.x = W / 2 - GW / 2;
    t.x = W / 2 - TW / 2;
  }
  // With only a glyph or only a text there is nothing to separate. This also turns an automatic
  // spacing into 0, so an automatic margin then centres the single part.
  if (TW == 0 || GW == 0) S = 0;
  int extent = horizontal ? W : H, ge = horizontal ? GW : GH, te = horizontal ? TW : TH;
  // Example with a width of 100, glyph 16 and text 40. Both automatic: the free 44 are split in
  // three, the margin is 14 and the text starts at 44. Margin automatic, spacing 4: the block of
  // 60 is centred, so the glyph is at 20 and the text at 40. Margin 6, spacing automatic: the text
  // is centred in what remains and starts at 41.
  if (M == -1 && S == -1) {
    M = (extent - (ge + te)) / 3;
    S = M;
  } else if (M == -1) {
    M = extent / 2 - (ge + S + te) / 2;
  } else if (S == -1) {
    S = (extent - (M + ge)) / 2 - te / 2;
  }
  switch (FButtonLayout) {
    case blGlyphLeft: g.x = M; t.x = M + GW + S; break;
    // For the right and bottom layouts the positions are counted back from the far edge, glyph
    // first, so that the margin lies on the glyph's side.
    case blGlyphRight: g.x = W - M - GW; t.x = g.x - S - TW; break;
    case blGlyphTop: g.y = M; t.y = M + GH + S; break;
    case blGlyphBottom: g.y = H - M - GH; t.y = g.y - S - TH; break;
  }
  Layout l;
  l.glyph = {g.x + client.left, g.y + client.top};
  l.text = Rect::fromBounds(t.x + client.left, t.y + client.top, TW, TH);
  return l;
}

// A bitmap assigned to the button has priority; otherwise the kind's library glyph is used,
// adapted to the face colour. glyphState follows the numbering of drawItem: 0 normal, 1 disabled,
// 2 pressed.
void TKalvButton::DrawGlyphAndCaption(Canvas& canvas, const Rect& r, const std::string& caption, int glyphState) {
  if ((FKind == mkAdd || FKind == mkPlusAdd || FKind == mkMinusDel) && isPanel(parent()))
    setColor(parent()->color());
  if (FKind == mkRecord || FKind == mkPrint || FKind == mkFoaie) SetButtonPanelsParentColor(this);
  const Graphic* G = nullptr;
  int GW = 0, GH = 0, frames = FNumGlyphs;
  if (FGlyph->width() > 0) {
    GW = FGlyph->width() / std::max(1, FNumGlyphs);
    GH = FGlyph->height();
  } else {
    G = KindGlyphGraphic(FKind, IsModernLook());
    if (G) {
      G = GlyphForBack(FKind, G, ThemeFaceColor(color()));
      frames = GraphicFrames(G, GlyphFramesOfKind(FKind));
      GW = G->width() / frames;
      GH = G->height();
    }
  }
  canvas.font().assign(font());
  Layout l = CalcButtonLayout(canvas, r, caption, GW, GH);
  if (GW > 0) {
    // States without a frame of their own fall back to frame 0. A strip of two frames can show the
    // disabled state but not the pressed one.
    int frame = (glyphState == 1 && frames > 1) ? 1 : (glyphState == 2 && frames > 2) ? 2 : 0;
    Rect dst = Rect::fromBounds(l.glyph.x, l.glyph.y, GW, GH);
    if (G) DrawGraphicPart(canvas, dst, Rect::fromBounds(frame * GW, 0, GW, GH), *G);
    else canvas.brushCopy(dst, *FGlyph, Rect::fromBounds(frame * GW, 0, GW, GH), FGlyph->canvas().pixel(0, 0));
  }
  if (caption.empty()) return;
  canvas.font().assign(font());
  canvas.brush().setStyle(bsClear);
  // -1 stands for a colour not worked out yet, and it is derived from the button's colour the
  // first time it is needed.
  if (FDisableColor == -1) FDisableColor = DarkenColor(color(), 3);
  canvas.font().setColor(ContrastCaptionColor(font().color(), ThemeFaceColor(color())));
  if (enabled()) {
    DrawButtonCaption(this, canvas, caption, l.text, DT_SINGLELINE, pf::rtl::clRed, false);
  } else {
    DrawTextColored(canvas, l.text, caption, DT_SINGLELINE, DarkDisabledTextColor(ThemeFaceColor(color()),
                                                                                  FDisableColor));
  }
}

// Entry point for painting. A light button that blends with its background and is not lit gets
// only a plain fill; the others get a full face with the content inset by two pixels. Hover, in
// this class, is whatever FDrawFace says.
void TKalvButton::drawItem(Canvas& canvas, const Rect& r, const ButtonDrawState& st) {
  bool down = st.selected || ForcedDown;
  // This numbering differs from ButtonStateOf: here 1 is disabled and 2 is pressed, matching the
  // frame order of the glyph strips.
  int glyphState = st.disabled ? 1 : down ? 2 : 0;
  TColor F = ThemeFaceColor(color());
  // A light button whose own colour clearly differs from its surroundings keeps its face even when
  // it is not lit, so its shape remains visible.
  bool standOut = FLightButton && IsModernLook() && !AreColorsNear(F, BackdropColor(this, F), 12);
  // The bare picture kinds stop here: no face, no caption and no focus rectangle.
  if (FKind == mkAdd || FKind == mkPlusAdd || FKind == mkMinusDel) {
    canvas.brush().setColor(F);
    canvas.fillRect(r);
    DrawGlyphAndCaption(canvas, r, "", glyphState);
    return;
  }
  canvas.font().assign(font());
  Rect content = r;
  if (FLightButton && !standOut && !FDrawFace) {
    canvas.brush().setColor(F);
    canvas.fillRect(r);
  } else {
    canvas.brush().setColor(BackdropColor(this, F));
    canvas.fillRect(r);
    PaintStyledButtonFace(canvas, r, F, BackdropColor(this, F), down, -4, FDrawFace, st.disabled,
                          st.focus || st.isDefault, false);
    content = r.inflate(-2, -2);
  }
  DrawGlyphAndCaption(canvas, content, FCaption ? caption() : std::string(), glyphState);
  if (st.focus && !FLightButton) {
    Rect fr = r.inflate(-2, -2);
    if (down) fr = fr.offset(-1, -1);
    canvas.drawFocusRect(fr);
  }
}

// =====================================================================================================================
// Toolbars

TKalvToolbar::TKalvToolbar(pf::rtl::Component* owner) : Panel(owner) {
  if (!parentFont()) font().setHeight(-11);
  setBounds(left(), top(), 100, 210);
  setControlStyle((controlStyle() & ~csSetCaption) | csOpaque);
  AttachModernCorners(this, -2, true, mcAll, true);
}

// Does nothing at this level. TKalvButton::click and TKalvNiceButton::click call it on their
// parent bar after the click handler, with the kind of the button.
void TKalvToolbar::ClickMe(TKalvButtonKind) {}

// Passes the state on to every direct child. A button that was disabled on its own is therefore
// enabled again when the bar is enabled.
void TKalvToolbar::setEnabled(bool v) {
  Panel::setEnabled(v);
  for (Control* c : std::vector<Control*>(controlList())) c->setEnabled(v);
}

void TKalvToolbar::wndProc(Message& m) {
  // Claims the arrow keys for the bar, so that the dialog does not use them to move the focus. The
  // base class does not see this message.
  if (m.msg == WM_GETDLGCODE) {
    m.result = DLGC_WANTARROWS;
    return;
  }
  Panel::wndProc(m);
}

TKalvBtnToolbar::TKalvBtnToolbar(pf::rtl::Component* owner) : TKalvToolbar(owner) {
  if (!parentFont()) font().setHeight(-11);
}

// The slots do not own the buttons; emptying them only drops the pointers.
TKalvBtnToolbar::~TKalvBtnToolbar() { FButtons.fill(nullptr); }

// This and the following accessors accept kinds for which the bar has no button: the getters then
// return false and the setters do nothing.
bool TKalvBtnToolbar::ButtonEnabled(TKalvButtonKind k) const { return FButtons[k] && FButtons[k]->enabled(); }
void TKalvBtnToolbar::SetButtonEnabled(TKalvButtonKind k, bool v) {
  if (FButtons[k]) FButtons[k]->setEnabled(v);
}
bool TKalvBtnToolbar::ButtonVisible(TKalvButtonKind k) const { return FButtons[k] && FButtons[k]->visible(); }
void TKalvBtnToolbar::SetButtonVisible(TKalvButtonKind k, bool v) {
  if (FButtons[k]) FButtons[k]->setVisible(v);
}
bool TKalvBtnToolbar::ButtonIsCancel(TKalvButtonKind k) const { return FButtons[k] && FButtons[k]->cancel(); }
void TKalvBtnToolbar::SetButtonIsCancel(TKalvButtonKind k, bool v) {
  if (FButtons[k]) FButtons[k]->setCancel(v);
}
// The last button registered for a kind wins, and null empties the slot.
void TKalvBtnToolbar::SetChildAt(Button* b, TKalvButtonKind k) { FButtons[k] = b; }

// Searches all slots instead of using the kind, as the same button may be entered under more than
// one. Only addresses are compared, so it can be called for a button that is being destroyed.
void TKalvBtnToolbar::ForgetButton(const Button* b) {
  for (auto& slot : FButtons)
    if (slot == b) slot = nullptr;
}

// Delivers the registered buttons in the order of their kinds, each with its present enabled
// state.
void TKalvBtnToolbar::ExportButtons(TKalvButtonList& list) const {
  for (Button* b : FButtons)
    if (b) list.Add(b, b->enabled());
}

// Keeps the slots in step with the buttons the bar owns. On insertion only the two button classes
// of this program are entered, because only they have a kind.
void TKalvBtnToolbar::notification(pf::rtl::Component* c, pf::rtl::Operation op) {
  auto* b = dynamic_cast<Button*>(c);
  if (b && c->owner() == this) {
    TKalvButtonKind k = mkCustom;
    bool framework = false;
    if (auto* kb = dynamic_cast<TKalvButton*>(c)) k = kb->Kind(), framework = true;
    else if (auto* nb = dynamic_cast<TKalvNiceButton*>(c)) k = nb->Kind(), framework = true;
    if (framework && op == pf::rtl::opInsert) FButtons[k] = b;
  }
  // Removal clears the button wherever it is registered, owned by the bar or not.
  if (b && op == pf::rtl::opRemove) ForgetButton(b);
  TKalvToolbar::notification(c, op);
}

}  // namespace kvz

// =====================================================================================================================
// Nice button

namespace kvz {

using namespace pf::ui;

// The nice button that was lit last. SetLighted uses it to put out the previous one, so that one
// is lit at a time. The pointer is cleared when that button is destroyed or disabled, but it stays
// set when the button is merely put out.
TKalvNiceButton* g_LightedButton = nullptr;

namespace {
// Returns the bitmap with the face bar, or null if there is no source or the image is empty.
// Callers then use the button's own height.
Bitmap* FaceBar() {
  if (!ImageSource || !ImageSource->FacesImg()) return nullptr;
  Bitmap* b = ImageSource->FacesImg()->FacesGetImage(faceButton);
  return b && b->width() > 0 ? b : nullptr;
}

// Drops each ampersand, doubled ones included, so "R&&D" becomes "RD". It serves texts that are
// drawn or measured without accelerator handling.
std::string WithoutAmp(const std::string& s) {
  std::string o;
  for (char c : s)
    if (c != '&') o += c;
  return o;
}
}  // namespace

TKalvNiceButton::TKalvNiceButton(pf::rtl::Component* owner) : Button(owner) {
  if (!parentFont()) font().setHeight(-11);
  CommonInit();
}

TKalvNiceButton::TKalvNiceButton(pf::rtl::Component* owner, TKalvButtonKind kind) : Button(owner), FKind(kind) {
  // This constructor insists on a kind that has a table row. The one without a kind makes no such
  // demand.
  if (!HasKindRow(kind)) throw pf::rtl::ERangeError();
  if (!parentFont()) font().setHeight(-11);
  IsColorButton = false;
  CommonInit();
  setDoubleBuffered(true);
  FaceStatus = 0;
  ForcedColor = 0;
}

// Shared by both constructors. Caption and result are set through the base setters, which leave
// CpAssigned and MRAssigned false, so SetKind can still replace them.
void TKalvNiceButton::CommonInit() {
  setOwnerDraw(true);
  setBounds(0, 0, 120, 30);
  setControlStyle(csCaptureMouse | csOpaque | csClickEvents);
  FGlyph = std::make_unique<Bitmap>();
  FGlifa = std::make_unique<Bitmap>();
  setModalResult(mrNone);
  if (HasKindRow(FKind)) {
    setCaption(BtnKindInfo[FKind].Caption);
    FCaptionNoShortcut = WithoutAmp(caption());
    // A button made for a kind closes its form with the kind's result (not marked as set explicitly).
    setModalResult(BtnKindInfo[FKind].ModalResult);
  }
  font().setStyle(fsBold);
  if (auto* bar = dynamic_cast<TKalvBtnToolbar*>(owner())) bar->SetChildAt(this, FKind);
}

// The timer was created without an owner, so it has to be deleted here. The other two steps clear
// pointers to this button that live outside it.
TKalvNiceButton::~TKalvNiceButton() {
  delete FTimer;
  FTimer = nullptr;
  if (g_LightedButton == this) g_LightedButton = nullptr;
  if (auto* bar = dynamic_cast<TKalvBtnToolbar*>(parent())) bar->ForgetButton(this);
}

void TKalvNiceButton::SetModalResult(ModalResult r) {
  setModalResult(r);
  MRAssigned = true;
}

// Use this rather than setCaption for a caption of one's own: it protects the text from SetKind
// and refreshes the copy without accelerator marks.
void TKalvNiceButton::SetCaption(const std::string& s) {
  setCaption(s);
  CpAssigned = true;
  FCaptionNoShortcut = WithoutAmp(s);
}

// Unlike TKalvButton::SetKind, an explicit caption is recognised by a flag and not by its content,
// so a caption set to empty on purpose stays empty.
void TKalvNiceButton::SetKind(TKalvButtonKind v) {
  if (v == FKind) return;
  if (HasKindRow(v)) {
    if (!MRAssigned) setModalResult(BtnKindInfo[v].ModalResult);
    if (!CpAssigned) {
      setCaption(BtnKindInfo[v].Caption);
      FCaptionNoShortcut = WithoutAmp(caption());
    }
  }
  auto* bar = dynamic_cast<TKalvBtnToolbar*>(parent());
  if (bar && bar->ButtonOf(FKind) == this) bar->SetChildAt(nullptr, FKind);
  FKind = v;
  if (bar) bar->SetChildAt(this, FKind);
  FaceStatus = 0;
  // The slice cache is arranged by kind, so the slices built for the old kind do not serve the new
  // one.
  if (FUseCache && FKind != mkCustom) EnableCache(FCornerSizeCache);
  invalidate();
}

// Switches the button to the shared face cache. For mkCustom, or without a face picture, only the
// wish and the corner size are remembered and normal painting goes on until slices exist for the
// kind.
void TKalvNiceButton::EnableCache(int cornerSize) {
  FUseCache = true;
  FCornerSizeCache = cornerSize;
  if (FKind != mkCustom && !FButtonFace.empty()) BuildFaceSlices(FKind, &FButtonFace, cornerSize);
}

// FaceStatus records which states are already rendered, so it must be cleared along with the
// repaint, or an old rendering would be shown again.
void TKalvNiceButton::Glyph_Changed() {
  FaceStatus = 0;
  invalidate();
}
void TKalvNiceButton::SetGlyph_UseColor(bool v) {
  if (v != FUseColor) FUseColor = v, Glyph_Changed();
}
void TKalvNiceButton::SetGlyph_MaskColor(TColor c) {
  if (c != fMaskColor) fMaskColor = c, Glyph_Changed();
}
void TKalvNiceButton::SetGlyph_Corner(bool v) {
  if (v != fCorner) fCorner = v, Glyph_Changed();
}

void TKalvNiceButton::SetCaptionVisible(bool v) {
  if (v == FCaptionV) return;
  FCaptionV = v;
  invalidate();
}

void TKalvNiceButton::SetIsBold(bool v) {
  if (v == FIsBold) return;
  FIsBold = v;
  font().setStyle(v ? FontStyles(fsBold) : FontStyles(0));
  invalidate();
}

// Storing the new value before touching the other button matters: the nested SetLighted(false)
// call does not go further, so the two cannot call each other without end.
void TKalvNiceButton::SetLighted(bool v) {
  if (v == FDrawFace) return;
  FDrawFace = v;
  if (v) {
    if (g_LightedButton && g_LightedButton != this) g_LightedButton->SetLighted(false);
    g_LightedButton = this;
  }
  invalidate();
}

void TKalvNiceButton::ReleaseTick() {
  // The timer stays alive (disabled) so that it is never freed inside its own tick.
  if (FTimer) FTimer->setEnabled(false);
  FForcedDown = false;
  FMouseDown = false;
  invalidate();
}

// Shows a short press for clicks that do not come from the mouse. The button is drawn pressed, and
// after 20 milliseconds ReleaseTick puts it back. While the mouse button is held no timer runs,
// since mouseUp ends the press.
void TKalvNiceButton::SetForcedDown(bool v) {
  if (v == FForcedDown) return;
  FForcedDown = v;
  if (!v) {
    if (FTimer) FTimer->setEnabled(false);
  } else if (!FMouseDown) {
    if (!FTimer) {
      // Created at the first need and then reused; it has no owner, so the destructor deletes it.
      FTimer = new Timer(nullptr);
      FTimer->onTimer = [this](pf::rtl::Component*) { ReleaseTick(); };
    }
    FTimer->setInterval(20);
    FTimer->setEnabled(true);
  }
  invalidate();
}

// Remembers the nearest form above the button. From then on click disables that form while the
// handler runs.
void TKalvNiceButton::SetAutoDisableParent() {
  const Control* c = this;
  ParentForm = nullptr;
  for (; c; c = c->parent())
    if (auto* f = dynamic_cast<const Form*>(c)) {
      ParentForm = const_cast<Form*>(f);
      break;
    }
}

// Tells whether a screen point lies on a visible part of the button. With a caption that is the
// glyph, whose right edge is at 35, or the bar to the right of it; without one it is the glyph
// alone. A glyph 24 wide covers x from 11 up to 35 when its left is 34 - 23, and likewise 10 up to
// 35 for its full width.
bool TKalvNiceButton::IsOverFace(Point sp) const {
  if (SkipOverButton) return true;
  Point p = screenToClient(sp);
  Bitmap* bar = FaceBar();
  int barH = bar ? bar->height() : height();
  int gy = (height() - GlyphHeight) / 2, fy = (height() - barH) / 2;
  if (GlyphWidth > 0) {
    Rect box = FCaptionV ? Rect(34 - GlyphWidth, gy, 35, gy + GlyphHeight) : Rect(0, gy, GlyphWidth, gy + GlyphHeight);
    if (box.contains(p)) return true;
    if (!FCaptionV) return false;
    return Rect(35, fy, width(), fy + barH).contains(p);
  }
  if (!FCaptionV) return true;
  return Rect(0, fy, width(), fy + barH).contains(p);
}

void TKalvNiceButton::AddWiz() {
  if (FaraAddWiz || !g_Recording || RecorderFormName(this).empty()) return;
  RecorderAddLine(this, "Click", RecorderLabel(hint().empty() ? caption() : hint()));
}

void TKalvNiceButton::click() {
  // A second click that arrives while the handler runs, for example from a message loop inside it,
  // is dropped.
  if (FClickInProcess) return;
  FClickInProcess = true;
  // The handler may free the button, or the form it disabled, or both (a Close button that deletes its window):
  // what the click restores afterwards is restored only on what is still alive.
  struct Guard {
    TKalvNiceButton* b;
    // Initialised from b, so b has to stay declared before it.
    ControlWatch self{b};
    std::optional<ControlWatch> form;
    bool wasEnabled = true;
    explicit Guard(TKalvNiceButton* button) : b(button) {}
    ~Guard() {
      if (form && form->alive()) static_cast<Form*>(form->get())->setEnabled(wasEnabled);
      if (self.alive()) b->FClickInProcess = false;
    }
  } guard(this);
  AddWiz();
  if (!VoodooButton) TraceCronoStart(caption());
  // These three kinds do not disable their form, and the form set by SetAutoDisableParent is
  // forgotten for later clicks too.
  if (FKind == mkAdd || FKind == mkPlusAdd || FKind == mkMinusDel) ParentForm = nullptr;
  if (ParentForm) {
    guard.form.emplace(ParentForm);
    // The earlier state is kept, so a form that was already disabled is not enabled by the click.
    guard.wasEnabled = ParentForm->enabled();
    ParentForm->setEnabled(false);
  }
  Button::click();
  // From here on the members are used, which is only possible if the handler left the button
  // alive. On an early return the guard still restores the form.
  if (!guard.self.alive()) return;
  if (!FMouseDown) SetForcedDown(true);
  // The form is still disabled during this call, because the guard restores it only when the
  // method ends.
  if (auto* bar = dynamic_cast<TKalvToolbar*>(parent())) bar->ClickMe(FKind);
  if (guard.self.alive() && focused()) SetLighted(true);
}

// The base call comes first. The button then takes over the colour of a panel or form as its own
// and as BackColor, and its cached faces are dropped since they contain the old background.
void TKalvNiceButton::setParent(WinControl* p) {
  Button::setParent(p);
  if (p) {
    TColor c = (isPanel(p) || dynamic_cast<Form*>(p)) ? p->color() : color();
    BackColor = c;
    setColor(c);
    FaceStatus = 0;
  }
}

void TKalvNiceButton::setBounds(int l, int t, int w, int h) {
  // Rendered faces fit one size only, so any new bounds make them out of date.
  FaceStatus = 0;
  Button::setBounds(l, t, w, h);
}

// Lights the button under the mouse. If another nice button has the focus, the focus moves here
// too, so it does not remain marked there.
void TKalvNiceButton::EnterFace() {
  if (enabled()) {
    if (auto* other = dynamic_cast<TKalvNiceButton*>(screen().activeControl()); other && other != this && canFocus())
      setFocus();
    SetLighted(true);
  }
}

void TKalvNiceButton::LeaveFace() {
  // Focus keeps a button lit after the mouse has gone. A disabled button is left as it is.
  if (enabled() && !focused()) SetLighted(false);
}

void TKalvNiceButton::wndProc(Message& m) {
  if (DesignBefore(this, m)) return;
  if (m.msg == WM_SIZE || m.msg == WM_WINDOWPOSCHANGED) {
    Button::wndProc(m);
    DesignAfter(this, m);
    return;
  }
  switch (m.msg) {
    case CM_ENTER:
      Button::wndProc(m);
      if (inputGoesOn()) SetLighted(true);
      return;
    case CM_EXIT:
      Button::wndProc(m);
      if (inputGoesOn()) SetLighted(false);
      return;
    case CM_ENABLEDCHANGED:
      Button::wndProc(m);
      // A disabled button can no longer be put out through the usual mouse path, so it is dropped
      // as the lit one.
      if (!enabled() && g_LightedButton == this) g_LightedButton = nullptr;
      invalidate();
      return;
    case CM_MOUSEENTER:
      Button::wndProc(m);
      if (IsOverFace(clientToScreen({0, 0}))) EnterFace();
      return;
    case CM_MOUSELEAVE:
      Button::wndProc(m);
      LeaveFace();
      return;
    case WM_NCHITTEST: {
      // The point is taken from the message before the base class handles it.
      Point sp{getXLParam(m.lParam), getYLParam(m.lParam)};
      Button::wndProc(m);
      // Outside the visible face the point does not count as part of the button, so it gets no
      // mouse input there, and a lit button is put out.
      if (!IsOverFace(sp)) {
        m.result = HTNOWHERE;
        if (FDrawFace) LeaveFace();
      }
      return;
    }
    default:
      Button::wndProc(m);
  }
}

void TKalvNiceButton::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationPress(this, b)) return;
  Button::mouseDown(b, s, x, y);
  // The base class runs the OnMouseDown handler, after which the button may no longer exist.
  if (!inputGoesOn()) return;
  FMouseDown = true;
  invalidate();
}

void TKalvNiceButton::mouseMove(ShiftState s, int x, int y) {
  Button::mouseMove(s, x, y);
  // OnMouseMove may have freed the button.
  if (!inputGoesOn()) return;
  // Lights the button when the mouse moves over its face without a fresh enter message, for
  // example after it was put out while the mouse stayed on it.
  if (!FDrawFace) EnterFace();
}

void TKalvNiceButton::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  if (IsColorButton && b == mbRight) {
    TColor c = SelColorDialogGuarded(color());
    if (c != color()) {
      setColor(c);
      // Zero means not worked out yet, so the next paint derives the lighter shade from the new
      // colour.
      LightColor = 0;
      FaceStatus = 0;
    }
  }
  Button::mouseUp(b, s, x, y);
  if (!inputGoesOn()) return;
  FMouseDown = false;
  invalidate();
}

// Measures the time of each paint per class. The rectangle is not used; DrawButton covers the full
// width and height.
void TKalvNiceButton::drawItem(Canvas& canvas, const Rect&, const ButtonDrawState& st) {
  std::int64_t stamp = PerfStamp();
  DrawButton(canvas, IsDown(st));
  PerfStopClass("btn.draw.", this, stamp);
}

// Paints from back to front: background, bar with caption, then glyph. With a caption the left 35
// pixels are reserved for the glyph. GlyphWidth and GlyphHeight are set here and read by
// IsOverFace, so the mouse area follows what was last painted.
void TKalvNiceButton::DrawButton(Canvas& canvas, bool down) {
  ++FaceBuilds;
  int W = width(), H = height();
  // With cached slices the composed face is all that is drawn; caption and glyph are skipped.
  if (FUseCache && FaceSlicesBuilt(FKind)) {
    DrawFaceSlices(canvas, W, H, FKind, color());
    return;
  }
  Bitmap* bar = FaceBar();
  // Without a bar image the button's height is used, and a width of 9 makes a slice one pixel
  // wide.
  int barH = bar ? bar->height() : H, barW = bar ? bar->width() : 9;
  Bitmap* glyphBmp = (FKind == mkCustom || FCaptionV) ? FGlyph.get()
                     : (ImageSource && ImageSource->BtnImg() ? ImageSource->BtnImg()->BtnGetImage(FKind) : nullptr);
  canvas.brush().setColor(color());
  canvas.fillRect(Rect(0, 0, W, H));
  bool hasGlyph = glyphBmp && glyphBmp->width() > 0;
  int G = !hasGlyph && !FCaptionV ? 0 : FCaptionV ? 35 : glyphBmp->width() / 3;
  if (!hasGlyph && FCaptionV) G = 35;
  int barTop = (H - barH) / 2, sliceW = barW / 9;
  TColor back = BackdropColor(this, color());
  int accent = AccentOfKind(FKind, modalResult());
  TColor plate = ThemeFaceColor(color()), faceColor = 0;
  bool activeBtn = active();
  if (FCaptionV) {
    Rect R(G, barTop, W, barTop + barH);
    if (accent) {
      faceColor = PaintAccentFace(canvas, R, accent, back, down, FDrawFace, !enabled(), activeBtn);
    } else {
      // Samples the bar image in the middle of its second ninth. For a bar 90 wide a slice is 10,
      // so the pixel is at x = 15.
      if (bar) plate = ThemeFaceColor(bar->canvas().pixel(sliceW + sliceW / 2, barH / 2));
      PaintStyledButtonFace(canvas, R, plate, back, down, -3, FDrawFace, !enabled(), focused(), false);
    }
    canvas.font().assign(font());
    // A fixed sample with an ascender and a descender is measured, so all captions sit at the same
    // height whatever letters they contain.
    int textH = canvas.textHeight("Wg");
    int textTop = barTop + (barH - textH) / 2, inset = sliceW / 2;
    Rect D(G + inset, textTop, W - inset, textTop + textH);
    canvas.brush().setStyle(bsClear);
    if (FDisableColor == -1) FDisableColor = DarkenColor(color(), 3);
    unsigned fmt = DT_SINGLELINE | DT_CENTER;
    if (!accent) canvas.font().setColor(ContrastCaptionColor(font().color(), plate));
    if (accent) {
      // The accent face returned its colour, so the caption is chosen for it and the font's own
      // colour is set aside.
      canvas.font().setColor(FaceTextColor(faceColor, !enabled()));
      if (down) D = D.offset(1, 1);
      DrawButtonCaption(this, canvas, caption(), D, fmt, pf::rtl::clRed, focused());
    } else if (enabled() && FDrawFace) {
      if (down) D = D.offset(1, 1);
      DrawButtonCaption(this, canvas, caption(), D, fmt, pf::rtl::clRed, true);
    } else if (enabled()) {
      DrawButtonCaption(this, canvas, caption(), D, fmt, pf::rtl::clRed, focused());
    } else {
      DrawTextColored(canvas, D, WithoutAmp(caption()), fmt, DarkDisabledTextColor(plate, FDisableColor));
    }
  }
  const Graphic* graf = nullptr;
  if (!FCaptionV) {
    graf = KindGlyphGraphic(FKind, IsModernLook());
    graf = GlyphForBack(FKind, graf, color());
  }
  if (graf) {
    GlyphWidth = graf->width() / GraphicFrames(graf, GlyphFramesOfKind(FKind));
    GlyphHeight = graf->height();
  } else {
    GlyphWidth = hasGlyph ? glyphBmp->width() / 3 : 0;
    GlyphHeight = hasGlyph ? glyphBmp->height() : 0;
  }
  if (GlyphWidth > 0) {
    int frame = 0;
    // In these strips frame 2 is the lit state, whereas TKalvButton uses the third frame for a
    // press. A graphic with fewer than three frames always shows the first.
    if (!graf || GraphicFrames(graf, GlyphFramesOfKind(FKind)) > 2) frame = !enabled() ? 1 : FDrawFace ? 2 : 0;
    Rect src = Rect::fromBounds(frame * GlyphWidth, 0, GlyphWidth, GlyphHeight);
    int top = (H - GlyphHeight) / 2, left = FCaptionV ? 34 - GlyphWidth : 0;
    Rect dst = Rect::fromBounds(left, top, GlyphWidth, GlyphHeight);
    canvas.brush().setColor(color());
    if (graf) DrawGraphicPart(canvas, dst, src, *graf);
    else canvas.brushCopy(dst, *glyphBmp, src, glyphBmp->canvas().pixel(0, 0));
  }
}

// =====================================================================================================================
// Touch button

TKalvTouchButton::TKalvTouchButton(pf::rtl::Component* owner) : TKalvNiceButton(owner) { TouchInit(); }

// The base constructor with a kind turns IsColorButton off, so TouchInit has to run after it to
// turn it on again.
TKalvTouchButton::TKalvTouchButton(pf::rtl::Component* owner, TKalvButtonKind kind) : TKalvNiceButton(owner, kind) {
  TouchInit();
}

void TKalvTouchButton::TouchInit() {
  Prefix = "KVZ_TButt";
  if (!parentFont()) font().setHeight(-11);
  IsColorButton = true;
  // The whole rectangle of a touch button reacts to the mouse, not just glyph and bar.
  SkipOverButton = true;
  BackColor = 1;
}

bool TKalvTouchButton::IsOverFace(Point sp) const {
  if (SkipOverButton) return true;
  return clientRect().contains(screenToClient(sp));
}

// Turns '#' into a line break and sets fmt to match: word break for several lines, otherwise a
// single line. A caption that consists of "#" alone is kept as that character.
std::string TKalvTouchButton::DisplayText(unsigned& fmt) const {
  std::string t = caption();
  if (t != "#") std::replace(t.begin(), t.end(), '#', '\r');
  fmt = t.find('\r') != std::string::npos ? DT_WORDBREAK : DT_SINGLELINE;
  return t;
}

// Measures with the canvas font, which must be set first. The width is limited to half the screen,
// and an empty text takes no space.
pf::rtl::Size TKalvTouchButton::MeasureText(Canvas& canvas, const std::string& text, unsigned fmt) const {
  if (text.empty()) return {0, 0};
  Rect r(0, 0, std::max(1, screen().width() / 2), 0);
  canvas.drawText(text, r, fmt | DT_CALCRECT | DT_NOPREFIX | DT_CENTER);
  return {r.width(), r.height()};
}

// Computes the top left corners of picture and text. CW and CH are the box that holds glyph and
// badge together. A centred layout ignores margin and spacing and puts both parts on the middle,
// one over the other.
TKalvTouchButton::Placement TKalvTouchButton::Place(int W, int H, int CW, int CH, int TW, int TH,
                                                    bool emptyCustomGlyph) const {
  Placement p;
  int M = FMargin, Sp = FSpacing;
  if (FCentered) {
    p.GX = (W - CW) / 2, p.GY = (H - CH) / 2, p.TX = (W - TW) / 2, p.TY = (H - TH) / 2;
  } else if (M == -1) {
    switch (FButtonLayout) {
      case blGlyphLeft: {
        // The free space is shared in thirds: before, between and after. With W = 120, a picture
        // of 32, a text of 40 and spacing 4, 44 are free, a third is 14, the picture is at 14 and
        // the text at 28 + 32 + 4 = 64.
        int F = W - CW - TW - Sp;
        p.GX = F / 3, p.TX = 2 * (F / 3) + CW + Sp, p.GY = (H - CH) / 2, p.TY = (H - TH) / 2;
        break;
      }
      case blGlyphRight: {
        int F = W - CW - TW - Sp;
        p.TX = F / 3, p.GX = TW + 2 * (F / 3) + Sp, p.GY = (H - CH) / 2, p.TY = (H - TH) / 2;
        break;
      }
      case blGlyphTop: {
        int F = H - CH - TH - Sp;
        p.GX = (W - CW) / 2, p.TX = (W - TW) / 2, p.GY = F / 3, p.TY = 2 * (F / 3) + CH + Sp;
        break;
      }
      case blGlyphBottom: {
        int F = H - CH - TH - Sp;
        p.GX = (W - CW) / 2, p.TX = (W - TW) / 2, p.TY = F / 3, p.GY = TH + 2 * (F / 3) + Sp;
        break;
      }
    }
    if (emptyCustomGlyph) p.TX = 5;
  } else {
    switch (FButtonLayout) {
      case blGlyphLeft: {
        p.GX = M;
        // With a fixed margin the picture stands at the margin and the text is centred in the
        // rest. For margin 4 and the same sizes the rest starts at 44 and the text at 44 + (120 -
        // 44 - 40) / 2 = 62.
        int F = 2 * M + CW + Sp;
        p.TX = F + (W - F - TW) / 2, p.GY = (H - CH) / 2, p.TY = (H - TH) / 2;
        break;
      }
      case blGlyphRight: {
        p.TX = M;
        int B = TW + 2 * M + Sp;
        p.GX = B + (W - B - CW) / 2, p.GY = (H - CH) / 2, p.TY = (H - TH) / 2;
        break;
      }
      case blGlyphTop: {
        p.GX = (W - CW) / 2, p.TX = (W - TW) / 2, p.GY = M;
        int F = 2 * M + CH + Sp;
        p.TY = F + (H - F - TH) / 2;
        break;
      }
      case blGlyphBottom: {
        p.GX = (W - CW) / 2, p.TX = (W - TW) / 2, p.TY = M;
        int B = TH + 2 * M + Sp;
        p.GY = B + (H - B - CH) / 2;
        break;
      }
    }
  }
  // Applied last, so it overrides the text position of every layout above; the picture stays where
  // it was put.
  if (FCaptionOver) p.TX = (W - TW) / 2, p.TY = (H - TH) / 2;
  return p;
}

// Draws a small downward triangle to the left of the caption for buttons whose tag is -9990 or
// lower: red for exactly -9990, white below that. It spans 11 to 3 pixels before the text, which
// is why the callers move the caption 8 pixels to the right for these tags.
void TKalvTouchButton::DrawDropMarker(Canvas& canvas, const Rect& tr, bool down, bool rightLines) {
  if (tag() > -9990) return;
  TColor c = tag() == -9990 ? TColor(0x0000FF) : clWhite;
  int x0 = tr.left - 7, cy = (tr.top + tr.bottom) / 2;
  canvas.brush().setColor(c);
  canvas.pen().setColor(c);
  canvas.pen().setWidth(1);
  canvas.polygon({{x0 - 4, cy - 2}, {x0, cy + 2}, {x0 + 4, cy - 2}});
  // While pressed or lit, four vertical lines of decreasing lightness close the right edge. Their
  // colours are worked out once, with 0 meaning not yet known.
  if (rightLines && (down || FDrawFace)) {
    if (!LightColor1) LightColor1 = LightenColor(color(), 40);
    if (!LightColor2) LightColor2 = LightenColor(color(), 35);
    if (!LightColor3) LightColor3 = LightenColor(color(), 30);
    if (!LightColor4) LightColor4 = LightenColor(color(), 25);
    TColor cols[4] = {LightColor1, LightColor2, LightColor3, LightColor4};
    for (int i = 0; i < 4; ++i) {
      canvas.pen().setColor(cols[i]);
      canvas.moveTo(width() - 1 - i, 0);
      canvas.lineTo(width() - 1 - i, height());
    }
  }
}

// The caller has to set the canvas font and paint the face first, as the font colour is adjusted
// here and the face is sampled from the canvas.
void TKalvTouchButton::DrawCaption(Canvas& canvas, const std::string& text, Rect tr, unsigned fmt, bool down) {
  fmt |= DT_NOPREFIX | DT_CENTER;
  canvas.brush().setStyle(bsClear);
  // The caption stays readable on the face drawn beside it (a dark face under a black caption takes white).
  auto readable = [&] {
    // Takes the pixel two to the left of the text at half its height, clear of the letters. The
    // upper limit is kept at 1 or more because std::clamp needs its bounds in order, even on a
    // tiny button.
    const int sx = std::clamp(tr.left - 2, 1, std::max(1, width() - 2));
    const int sy = std::clamp((tr.top + tr.bottom) / 2, 1, std::max(1, height() - 2));
    const TColor face = canvas.pixel(sx, sy);
    if (face >= 0 && ContrastRatio(canvas.font().color(), face) < 4.5)
      canvas.font().setColor(ReadableOn(GetTextColorFor(face), face, 4.5));
  };
  if (enabled() && FDrawFace) {
    // Black in SelFontColor counts as not set, and a shade of the normal font colour is used for
    // the lit caption.
    canvas.font().setColor(SelFontColor != clBlack ? SelFontColor : ShadeForContrast(font().color(), 10, 5));
    readable();
    if (down) tr = tr.offset(1, 1);
    DrawButtonCaption(this, canvas, text, tr, fmt, pf::rtl::clRed, true);
  } else if (enabled()) {
    readable();
    DrawButtonCaption(this, canvas, text, tr, fmt, pf::rtl::clRed, focused());
  } else {
    if (FDisableColor == -1) FDisableColor = DarkenColor(color(), 3);
    // For tags of -9900 and below a disabled caption is drawn in the ordinary way, without the
    // disabled colour.
    if (tag() <= -9900) DrawButtonCaption(this, canvas, text, tr, fmt, pf::rtl::clRed, false);
    else
      DrawTextColored(canvas, tr, WithoutAmp(text), DT_NOPREFIX | DT_WORDBREAK | DT_CENTER,
                      DarkDisabledTextColor(color(), FDisableColor));
  }
}

namespace {

// Shrinks W x H, keeping its proportions, until it fits MaxW x MaxH; a size that fits stays as it is.
void FitInside(int MaxW, int MaxH, int& W, int& H) {
  if (W <= MaxW && H <= MaxH) return;
  // No room at all gives an empty size, which DrawGraphicFrameScaled then skips.
  if (MaxW <= 0 || MaxH <= 0) {
    W = H = 0;
    return;
  }
  // The smaller of the two ratios keeps the picture's proportions.
  if (static_cast<long long>(MaxW) * H <= static_cast<long long>(MaxH) * W) {
    // H must be computed before W is overwritten. A 64 by 32 picture in a 30 by 30 space becomes
    // 30 wide and 32 * 30 / 64 = 15 high. At least one pixel is kept.
    H = std::max(1, static_cast<int>(static_cast<long long>(H) * MaxW / W));
    W = MaxW;
  } else {
    W = std::max(1, static_cast<int>(static_cast<long long>(W) * MaxH / H));
    H = MaxH;
  }
}

// Frame `frame` of a strip of `frames` equal pictures, scaled into dest.
void DrawGraphicFrameScaled(Canvas& canvas, const Rect& dest, int frame, int frames, const Graphic& g) {
  if (dest.isEmpty()) return;
  const int state = canvas.saveState();
  canvas.intersectClipRect(dest);
  // The whole strip is scaled and the clip lets only one frame through. For frame 1 of 3 in a 20
  // wide area at x = 5 the strip starts at -15 and is 60 wide, so that frame covers 5 to 25.
  g.draw(canvas, Rect::fromBounds(dest.left - frame * dest.width(), dest.top, frames * dest.width(), dest.height()));
  canvas.restoreState(state);
}

}  // namespace

// Works in three stages: find the pictures and their sizes, place picture and text, then paint
// background, badge, glyph, caption and marker in that order. Later steps read pixels painted by
// earlier ones, so the order must be kept.
void TKalvTouchButton::DrawButton(Canvas& canvas, bool down) {
  ++FaceBuilds;
  int W = width(), H = height();
  TKalvButtonKind k = Kind();
  if ((k == mkAdd || k == mkPlusAdd || k == mkMinusDel) && isPanel(parent())) setColor(parent()->color());
  if (FNumGlyphs == 0) FNumGlyphs = 3;
  if (FNumGlyphs == 3 && (k == mkPrint || k == mkMail)) FNumGlyphs = 2;
  if (LightColor == 0) LightColor = LightenColor(color(), 20);
  // A flat chevron button is complete after this block: it has no face, caption or glyph, and
  // shows its state through the strength of the ink.
  if (FlatChevron) {
    TColor back = FlatBack != clNone ? FlatBack : BackdropColor(this, color());
    canvas.brush().setColor(back);
    canvas.fillRect(Rect(0, 0, W, H));
    TColor ink;
    if (enabled() && FlatInk != clNone) ink = GetColorLuma(back) < 110 ? MixWhite(FlatInk, 55) : FlatInk;
    else if (enabled()) ink = MixColor(back, GetTextColorFor(back), (down || FDrawFace) ? 85 : 55);
    else ink = MixColor(back, GetTextColorFor(back), 25);
    DrawChevron(canvas, Rect::fromBounds(0, (H - 12) / 2, W, 12), ink, back, 3, 1.4);
    return;
  }
  bool twoFrame = FNumGlyphs == 2;
  const Graphic* badge = nullptr;
  int badgeFrames = 1, BW = 0, BH = 0;
  const Graphic* graf = nullptr;
  Bitmap* bmp = nullptr;
  int GW = 0, GH = 0, F = 1;
  if (!twoFrame) {
    // Indexed by FBulina, together with the frame counts below, so both arrays must keep the same
    // order. Entry 3 is empty here because its name depends on the screen resolution.
    static const char* const badgeNames[] = {"", "TouchGreen", "TouchOrange", "", "TouchPerlW", "TouchPerlH",
                                             "TouchBLUE", "TouchPink", "TOUCHRED"};
    static const int frames[] = {0, 2, 2, 1, 1, 1, 2, 2, 2};
    if (FBulina >= 1 && FBulina <= 8) {
      std::string name = FBulina == 3 ? (screen().pixelsPerInch() == 96 ? "TouchPerlMic" : "TouchPerl")
                                      : badgeNames[FBulina];
      if (const Picture* p = LibraryPicture(name); p && !p->empty()) {
        badge = p->graphic();
        badgeFrames = GraphicFrames(badge, frames[FBulina]);
        BW = badge->width() / badgeFrames, BH = badge->height();
      }
    }
    bmp = k == mkCustom ? FGlyph.get()
                        : (ImageSource && ImageSource->BtnImg() ? ImageSource->BtnImg()->BtnGetImage(k) : nullptr);
    graf = GlyphForBack(k, KindGlyphGraphic(k, IsModernLook()), BackdropColor(this, color()));
    if (graf) {
      F = GraphicFrames(graf, GlyphFramesOfKind(k));
      GW = graf->width() / F, GH = graf->height();
    } else if (bmp && bmp->width() > 0) {
      GW = bmp->width() / FNumGlyphs, GH = bmp->height();
    }
  } else if (k == mkCustom) {
    bmp = FGlyph.get();
    GW = bmp->width() / 2, GH = bmp->height();
  } else {
    GW = GH = 32;
  }
  // A picture larger than the button (the collapsible bar's narrow toggle) is drawn whole, shrunk to fit inside a
  // one-pixel edge, instead of being cut by the button's bounds; a picture that fits keeps its own size.
  int DW = GW, DH = GH;
  if (!twoFrame && (GW > W || GH > H)) FitInside(W - 2, H - 2, DW, DH);
  GlyphWidth = DW, GlyphHeight = DH;
  // The box takes the larger of glyph and badge in each direction, so that the two can be centred
  // on each other inside it.
  int CW = std::max(DW, BW), CH = std::max(DH, BH);
  canvas.font().assign(font());
  unsigned fmt = DT_SINGLELINE;
  std::string text;
  bool showCaption = CaptionVisible() && (twoFrame || !(k == mkAdd || k == mkPlusAdd || k == mkMinusDel));
  if (showCaption) {
    text = DisplayText(fmt);
    if (twoFrame) {
      text = FCaptionNoShortcut;
      if (text != "#") std::replace(text.begin(), text.end(), '#', '\r');
    }
  }
  pf::rtl::Size ts = MeasureText(canvas, text, fmt);
  bool emptyCustom = k == mkCustom && FGlyph->width() == 0;
  Placement pl = Place(W, H, CW, CH, ts.cx, ts.cy, emptyCustom);
  if (showCaption) {
    // The text never starts closer than 3 pixels to the left edge, and the drop marker needs 8
    // more.
    pl.TX = std::max(pl.TX, 3);
    if (tag() <= -9990) pl.TX += 8;
  }
  TColor fill = (down || FDrawFace) && !IsFlatPictureKind(k) ? LightColor : color();
  canvas.pen().setColor(color());
  if (twoFrame || !IsFlatPictureKind(k)) {
    TColor back = BackdropColor(this, color());
    canvas.brush().setColor(back);
    canvas.fillRect(Rect(0, 0, W, H));
    PaintStyledButtonFace(canvas, Rect(0, 0, W, H), color(), back, down, -3, FDrawFace, !enabled(), focused(), false);
  } else if (IsLoginFieldKind(k)) {
    // The login kinds let the parent show through instead of getting a fill, so the parent's
    // background is reproduced first.
    PaintParentBackground(this, canvas, color());
  } else {
    canvas.brush().setColor(color());
    canvas.fillRect(Rect(0, 0, W, H));
  }
  if (twoFrame) {
    if (GW > 0 && bmp && bmp->width() > 0) {
      int dx = enabled() && down ? 1 : 0;
      canvas.brush().setColor(fill);
      canvas.brushCopy(Rect::fromBounds(pl.GX + dx, pl.GY + dx, GW, GH), *bmp, Rect(0, 0, GW, GW),
                       bmp->canvas().pixel(0, 0));
    }
  } else {
    int gdx = down ? 1 : 0;
    if (BW > 0 && badge) {
      int bx = pl.GX + (CW > BW ? (GW - BW) / 2 : 0), by = pl.GY + (CH > BH ? (GH - BH) / 2 : 0);
      int frame = (!enabled() && badgeFrames > 1) ? 1 : 0;
      DrawGraphicPart(canvas, Rect::fromBounds(bx, by, BW, BH), Rect::fromBounds(frame * BW, 0, BW, BH), *badge);
    }
    if (GW > 0) {
      int frame = 0;
      // Disabled takes the second frame. The third serves only the flat kinds, when pressed or
      // lit.
      if (graf) frame = (F > 1 && !enabled()) ? 1 : (F > 2 && IsFlatPictureKind(k) && (down || FDrawFace)) ? 2 : 0;
      else if (!enabled() && FNumGlyphs > 1) frame = 1;
      // Centres the narrower part in the box: with a badge of 40 and a glyph of 24 the glyph moves
      // 8 pixels to the right while the badge stays at the box's edge.
      int gx = pl.GX + (CW > DW ? (BW - DW) / 2 : 0), gy = pl.GY + (CH > DH ? (BH - DH) / 2 : 0);
      // A pressed glyph moves one pixel down and right. Flat kinds with a full strip show the
      // press by their third frame and stay in place.
      if (down && !(graf && F >= 3 && IsFlatPictureKind(k))) gx += 1 + gdx - 1, gy += 1 + gdx - 1;
      if (down && BW > 0) gx += 1, gy += 1;  // with a badge a pressed glyph moves by two pixels
      Rect dst = Rect::fromBounds(gx, gy, DW, DH);
      canvas.brush().setColor(fill);
      // The glyph reads on the face painted under its middle, which may differ from the colour behind the button.
      if (graf) {
        const TColor under = canvas.pixel(std::clamp(gx + DW / 2, 0, std::max(0, W - 1)),
                                          std::clamp(gy + DH / 2, 0, std::max(0, H - 1)));
        if (under >= 0) graf = PictureReadableOn(graf, under, kMinPictureContrast);
      }
      if (graf && (DW != GW || DH != GH)) DrawGraphicFrameScaled(canvas, dst, frame, F, *graf);
      else if (graf) DrawGraphicPart(canvas, dst, Rect::fromBounds(frame * GW, 0, GW, GH), *graf);
      else if (bmp) canvas.brushCopy(dst, *bmp, Rect::fromBounds(frame * GW, 0, GW, GH), bmp->canvas().pixel(0, 0));
    }
  }
  Rect tr = Rect::fromBounds(pl.TX, pl.TY, ts.cx, ts.cy);
  if (showCaption) {
    canvas.font().assign(font());
    DrawCaption(canvas, text, tr, fmt, down);
  }
  DrawDropMarker(canvas, tr, down, true);
}

// =====================================================================================================================
// Glass button

TKalvGlassButton::TKalvGlassButton(pf::rtl::Component* owner) : TKalvTouchButton(owner) { Prefix = "KVZ_GButt"; }
TKalvGlassButton::TKalvGlassButton(pf::rtl::Component* owner, TKalvButtonKind kind) : TKalvTouchButton(owner, kind) {
  Prefix = "KVZ_GButt";
}
TKalvGlassButton::TKalvGlassButton(pf::rtl::Component* owner, NiceButtonOnly n) : TKalvTouchButton(owner, n) {
  Prefix = "KVZ_GButt";
}

void TKalvGlassButton::setParent(WinControl* p) {
  TKalvTouchButton::setParent(p);
  if (p) {
    TColor c = (isPanel(p) || dynamic_cast<Form*>(p)) ? p->color() : color();
    BackColor = c;
    setColor(c);
  }
}

void TKalvGlassButton::wndProc(Message& m) {
  if (m.msg == CM_PARENTCOLORCHANGED) {
    // The base class handles the change first. BackColor is then read from the parent, and the
    // cached faces are dropped because they contain the old colour.
    TKalvTouchButton::wndProc(m);
    if (WinControl* p = parent()) BackColor = (isPanel(p) || dynamic_cast<Form*>(p)) ? p->color() : color();
    FaceStatus = 0;
    return;
  }
  TKalvTouchButton::wndProc(m);
}

// Renders one state of the button, without caption, into a canvas of the button's size. The state
// is a single bit: 1 normal, 2 hot, 4 pressed, 8 disabled. It also leaves FPlateColor and
// FPlateKnown behind, which DrawButton needs for the caption. GX and GY come from the caller's
// layout.
void TKalvGlassButton::BuildStateFace(Canvas& t, int W, int H, int state, int accent, int GX, int GY) {
  ++FaceBuilds;
  FPlateKnown = false;
  fCornerPoints = MaskLeft = MaskRight = MaskTop = MaskBott = 0;
  bool down = state == 4, hot = state == 2, disabled = state == 8;
  const Picture* face = nullptr;
  // A number from 1 to 19 selects a library face and excludes the button's own picture, even if
  // the library does not have that face. Only other numbers let FButtonFace through.
  if (FBulina >= 1 && FBulina <= 19) face = LibraryPicture("BtnFace" + std::to_string(FBulina));
  else if (!FButtonFace.empty()) face = &FButtonFace;
  if (FBulina == 3) fCorner = true, fCornerPoints = 2, MaskLeft = MaskRight = MaskTop = MaskBott = 8;
  else if (FBulina == 1 || FBulina == 2 || FBulina == 4 || FBulina == 5) fCorner = false;
  if (!face || face->empty()) {
    if (ForcedColor > 0) {
      t.brush().setColor(FModBack);
      t.fillRect(Rect(0, 0, W, H));
      PaintStyledButtonFace(t, Rect(0, 0, W, H), BackColor, FModBack, false, -3, false, disabled, false, false);
    } else {
      if (color() != BackColor) setColor(BackColor);
      t.brush().setColor(FModBack);
      t.fillRect(Rect(0, 0, W, H));
    }
  } else {
    // The picture is a strip of three, and the plate is one frame wide, so just the first frame
    // lands in it. The plate serves only to find the average colour; the visible face is then
    // painted in that colour by the common painter.
    int fw = std::max(1, face->width() / 3), fh = face->height();
    Bitmap plate(fw, fh);
    Canvas& pc = plate.canvas();
    pc.brush().setColor(BackColor);
    pc.fillRect(Rect(0, 0, fw, fh));
    if (FUseColor) {
      pc.brush().setColor(FaceColor);
      pc.fillRect(Rect(MaskLeft, MaskTop, fw - MaskRight, fh - MaskBott));
    }
    face->graphic()->draw(pc, Rect(0, 0, face->width(), fh));
    FPlateColor = AverageCentreColor(plate);
    if (ThemeMode == tmDark) FPlateColor = ThemeFaceColor(FPlateColor);
    FPlateKnown = true;
    t.brush().setColor(FModBack);
    t.fillRect(Rect(0, 0, W, H));
    PaintStyledButtonFace(t, Rect(0, 0, W, H), FPlateColor, FModBack, down, -3, hot, disabled, false, false);
  }
  // An accented face covers everything painted so far and ends the method, so these buttons show
  // no glyph.
  if (accent) {
    PaintSoftFace(t, Rect(0, 0, W, H), accent, FModBack, down, hot, disabled);
    return;
  }
  if (IsNavSmall && (Kind() == mkPrev || Kind() == mkNext || Kind() == mkPlus)) {
    PaintSmallNavFace(t, Rect(0, 0, W, H), Kind(), FModBack, down, hot, disabled);
    return;
  }
  const Graphic* g = nullptr;
  // DrawButton picks its graphic by the same rules in order to compute GX and GY. The two choices
  // must stay alike, or the glyph would be placed by the size of another picture.
  if (IsNavBtn) {
    if (ImageSource && ImageSource->GetGrafSource())
      if (Picture* nav = ImageSource->GetGrafSource()->NavBtn()) g = nav->graphic();
  } else {
    g = FPict.graphic();
    if ((!g || g->empty()) && Kind() != mkCustom && ImageSource && ImageSource->BtnGraf())
      g = ImageSource->BtnGraf()->BtnGetGraphic(Kind());
  }
  if (!g || g->empty()) return;
  int frames = GraphicFrames(g, 3);
  int FW = g->width() / frames;
  if (FW <= 0) return;
  // Pressed uses the first frame like the normal state; the press is visible in the face instead.
  int frame = frames < 3 ? 0 : disabled ? 1 : hot ? 2 : 0;
  // The glyph reads on the face painted under its middle.
  const TColor under = t.pixel(std::clamp(GX + FW / 2, 0, std::max(0, W - 1)), std::clamp(GY + g->height() / 2, 0, std::max(0, H - 1)));
  if (under >= 0) g = PictureReadableOn(g, under, kMinPictureContrast);
  DrawGraphicPart(t, Rect::fromBounds(GX, GY, FW, g->height()), Rect::fromBounds(frame * FW, 0, FW, g->height()), *g);
}

// Keeps the four rendered states side by side in FGlifa and, for most paints, only copies one of
// them. The caption is drawn fresh each time on top. The passed flag is ignored, and the pressed
// state is taken from the mouse and from pressed().
void TKalvGlassButton::DrawButton(Canvas& canvas, bool) {
  int W = width(), H = height();
  if (ForcedColor >= 1) BackColor = ForcedColor;
  if (ForceRedraw) ForceRedraw = false, FaceStatus = 0;
  TColor back = BackdropColor(this, BackColor);
  int accent = IsNavBtn ? AccentOfKind(Kind(), modalResult()) : 0;
  // The background is part of every rendered state, so a change of it invalidates all four.
  if (back != FModBack) FModBack = back, FaceStatus = 0;
  if (caption().empty()) FCentered = true;
  bool down = FMouseDown || pressed();
  FNumGlyphs = 3;
  const Graphic* g = nullptr;
  if (IsNavBtn) {
    if (ImageSource && ImageSource->GetGrafSource())
      if (Picture* nav = ImageSource->GetGrafSource()->NavBtn()) g = nav->graphic();
  } else {
    g = FPict.graphic();
    if ((!g || g->empty()) && Kind() != mkCustom && ImageSource && ImageSource->BtnGraf())
      g = ImageSource->BtnGraf()->BtnGetGraphic(Kind());
  }
  int GW = g && !g->empty() ? g->width() / GraphicFrames(g, 3) : 0, GH = g && !g->empty() ? g->height() : 0;
  GlyphWidth = GW, GlyphHeight = GH;
  FaceColor = FUseColor ? fMaskColor : BackColor;
  canvas.font().assign(font());
  unsigned fmt = DT_SINGLELINE;
  std::string text;
  if (CaptionVisible()) {
    text = DisplayText(fmt);
    // Done before measuring, so the text gets the width it is drawn with.
    if (auto pos = text.find("&&"); pos != std::string::npos) text.replace(pos, 2, "&");
  }
  pf::rtl::Size ts = MeasureText(canvas, text, fmt);
  if (tag() <= -9990) FCaptionOver = true;
  Placement pl;
  int TW = ts.cx, TH = ts.cy, M = FMargin, Sp = FSpacing;
  if (FCentered || M == -1 || FCaptionOver) {
    pl = Place(W, H, GW, GH, TW, TH, false);
    if (!FCentered && M == -1 && FButtonLayout == blGlyphLeft) pl.TX = GW + 2 * ((W - GW - TW - Sp) / 3) + Sp;
    if (!FCentered && M == -1 && FButtonLayout == blGlyphRight) {
      int F = W - GW - TW - Sp;
      pl.GX = 2 * (F / 3) + TW + Sp, pl.TX = F / 3;
    }
    if (!FCentered && M == -1 && FButtonLayout == blGlyphTop) {
      int U = (H - GH - TH - Sp) / 3;
      pl.GY = U, pl.TY = GH + 2 * U + Sp;
    }
    if (!FCentered && M == -1 && FButtonLayout == blGlyphBottom) {
      int F = H - GH - TH - Sp;
      pl.TY = F / 3, pl.GY = 2 * (F / 3) + TH + Sp;
    }
  } else {
    pl = Place(W, H, GW, GH, TW, TH, false);
    if (FButtonLayout == blGlyphLeft) {
      // With a margin of 4 and a glyph of 16 the text area starts at 24. If the spacing is -1 the
      // text is centred in it: for a width of 100 and a text of 40 it starts at 24 + 18 = 42. Any
      // other spacing puts it directly at 24.
      int B = 2 * M + GW;
      pl.GX = M, pl.TX = Sp == -1 ? B + (W - B - TW) / 2 : B;
    } else if (FButtonLayout == blGlyphRight) {
      pl.GX = W - GW - M, pl.TX = pl.GX - Sp - 1 - TW;
    } else if (FButtonLayout == blGlyphBottom) {
      int B = 2 * M + TH + Sp;
      pl.GY = B + (H - B - GH) / 2, pl.TY = M;
    }
  }
  int state, col;
  // Each state has a bit in FaceStatus and a column in FGlifa. Disabled comes first and pressed
  // wins over lit, in the same priority as ButtonStateOf.
  if (!enabled()) state = 8, col = 3;
  else if (down) state = 4, col = 2;
  else if (FDrawFace) state = 2, col = 1;
  else state = 1, col = 0;
  // Resizing loses the columns already drawn, so their bits are cleared together with it.
  if (FGlifa->width() != 4 * W || FGlifa->height() != H) FGlifa->setSize(4 * W, H), FaceStatus = 0;
  // A state is rendered only when it is first shown. A lit button, for example, sets bit 2 and
  // fills the column from W to 2 * W; later paints in that state go straight to the copy below.
  if (!(FaceStatus & state)) {
    FaceStatus |= state;
    Bitmap tmp(W, H);
    BuildStateFace(tmp.canvas(), W, H, state, accent, pl.GX, pl.GY);
    FGlifa->canvas().copyRect(Rect::fromBounds(col * W, 0, W, H), tmp.canvas(), Rect(0, 0, W, H));
  }
  canvas.copyRect(Rect(0, 0, W, H), FGlifa->canvas(), Rect::fromBounds(col * W, 0, W, H));
  if (!CaptionVisible()) return;
  Rect tr = Rect::fromBounds(std::max(pl.TX, 3) + (tag() <= -9990 ? 8 : 0), pl.TY, TW, TH);
  canvas.font().assign(font());
  canvas.brush().setStyle(bsClear);
  unsigned f = fmt | DT_NOPREFIX | DT_CENTER;
  if (!accent && Kind() == mkAccentWhite && ContrastRatio(font().color(), FModBack) < 3)
    canvas.font().setColor(GetTextColorFor(FModBack));
  if (!accent && FPlateKnown && IsThemeModeActive() && ContrastRatio(font().color(), FPlateColor) < 3)
    canvas.font().setColor(GetTextColorFor(FPlateColor));
  // Whatever the kind's colours, the caption stays readable on the face actually drawn beside it.
  auto readable = [&](TColor text) {
    const int sx = std::clamp(tr.left - 2, 1, W - 2), sy = std::clamp((tr.top + tr.bottom) / 2, 1, H - 2);
    // Reads from the column of the current state, before any caption is drawn on it, so the
    // letters cannot influence the result.
    const TColor face = FGlifa->canvas().pixel(col * W + sx, sy);
    const TColor rgb = toRGB(text), other = GetTextColorFor(face);
    // Body text wants 4.5 : 1; below that the look's own text colour wins when it reads better.
    const double have = ContrastRatio(rgb, face);
    if (have >= 4.5) return text;
    // On a mid grey neither white nor the look's dark grey reaches it: the better one is taken the rest of the way.
    return ReadableOn(ContrastRatio(other, face) > have ? other : text, face, 4.5);
  };
  if (!accent) canvas.font().setColor(readable(canvas.font().color()));
  if (accent) {
    // The cached face is not painted again here, so its colour is calculated once more by the
    // function that PaintSoftFace used.
    TColor L = SoftFaceColor(accent, FModBack, down, FDrawFace, !enabled());
    canvas.font().setColor(enabled() ? (GetColorLuma(L) <= 140 ? clWhite : clBlack) : FaceTextColor(L, true));
    if (down) tr = tr.offset(1, 1);
    DrawButtonCaption(this, canvas, text, tr, f, pf::rtl::clRed, focused());
  } else if (enabled() && FDrawFace) {
    canvas.font().setColor(readable(SelFontColor != clBlack ? SelFontColor : ShadeForContrast(font().color(), 10, 5)));
    if (down) tr = tr.offset(1, 1);
    DrawButtonCaption(this, canvas, text, tr, f, pf::rtl::clRed, true);
  } else if (enabled()) {
    DrawButtonCaption(this, canvas, text, tr, f, pf::rtl::clRed, focused());
  } else {
    if (FDisableColor == -1) FDisableColor = DarkenColor(color(), 3);
    if (tag() <= -9900) DrawButtonCaption(this, canvas, text, tr, f, pf::rtl::clRed, false);
    else if (FPlateKnown && ThemeMode == tmDark)
      DrawTextColored(canvas, tr, WithoutAmp(text), DT_NOPREFIX | DT_WORDBREAK | DT_CENTER,
                      FaceTextColor(FPlateColor, true));
    else
      DrawTextColored(canvas, tr, WithoutAmp(text), DT_NOPREFIX | DT_WORDBREAK | DT_CENTER, FDisableColor);
  }
  DrawDropMarker(canvas, tr, down, false);
}

// =====================================================================================================================
// Nice speed button

TKalvNiceSpeedButton::TKalvNiceSpeedButton(pf::rtl::Component* owner)
    : GraphicControl(owner), FGlifa(std::make_unique<Bitmap>()) {
  if (!parentFont()) font().setHeight(-11);
  setBounds(0, 0, 36, 16);
  setControlStyle(csCaptureMouse | csOpaque | csClickEvents);
  setParentFont(true);
  setParentColor(true);
}

// With a GroupIndex of 0 this is a plain button. Otherwise the buttons of one group on the same
// parent behave like radio buttons: pressing one releases the others, and a pressed one can be
// released by a click only if AllowAllUp is set. The base click comes last, so the handler sees
// the new state.
void TKalvNiceSpeedButton::click() {
  if (GroupIndex == 0) {
    GraphicControl::click();
    return;
  }
  if (!FDown) {
    FDown = true;
    if (parent())
      for (Control* c : parent()->controlList())
        if (auto* s = dynamic_cast<TKalvNiceSpeedButton*>(c); s && s != this && s->GroupIndex == GroupIndex)
          s->SetDown(false);
  } else if (AllowAllUp) {
    FDown = false;
  }
  invalidate();
  GraphicControl::click();
}

void TKalvNiceSpeedButton::wndProc(Message& m) {
  // An accelerator key that belongs to this button is handled completely here and goes no further.
  if (clickByAccelerator(*this, m)) return;
  if (m.msg == CM_MOUSEENTER || m.msg == CM_MOUSELEAVE) {
    FMouseOver = m.msg == CM_MOUSEENTER;
    invalidate();
  }
  GraphicControl::wndProc(m);
}

// Uses the same scheme as the glass button: four state renderings in one strip, created on demand,
// with the caption drawn fresh on top. Here the pressed state comes from FDown and the lit one
// from FMouseOver.
void TKalvNiceSpeedButton::paint() {
  Canvas& c = canvas();
  int W = width(), H = height();
  TColor back = parent() && (isPanel(parent()) || dynamic_cast<Form*>(parent())) ? parent()->color()
                                                                                               : color();
  // The parent's colour is part of the renderings, so a change makes them all out of date.
  if (back != BackColor) FaceStatus = 0;
  BackColor = back;
  const Graphic* G = FPict.graphic();
  if ((!G || G->empty()) && FKind != mkCustom && ImageSource && ImageSource->BtnGraf())
    G = ImageSource->BtnGraf()->BtnGetGraphic(FKind);
  if (G && G->empty()) G = nullptr;
  int gFrames = GraphicFrames(G, 3);
  int GW = G ? G->width() / gFrames : 0, GH = G ? G->height() : 0;
  c.brush().setColor(color());
  c.fillRect(Rect(0, 0, W, H));
  c.font().assign(font());
  std::string text = caption();
  if (text != "#") std::replace(text.begin(), text.end(), '#', '\r');
  bool multi = text.find('\r') != std::string::npos;
  int TW = 0, TH = 0;
  if (!text.empty()) {
    Rect r(0, 0, std::max(1, screen().width() / 2), 0);
    // Measured without accelerator marks, since they take no width when the caption is drawn.
    c.drawText(WithoutAmp(text), r, DT_CALCRECT | DT_NOPREFIX | DT_CENTER | (multi ? DT_WORDBREAK : DT_SINGLELINE));
    TW = r.width(), TH = r.height();
  }
  int GX, GY, TX, TY, S = Spacing;
  if (FCentered) {
    GX = (W - GW) / 2, GY = (H - GH) / 2, TX = (W - TW) / 2, TY = (H - TH) / 2;
  } else if (Margin == -1) {
    // The free space along the layout direction is split in three. With a width of 100, a glyph of
    // 16, a text of 50 and spacing 4 a third is 10: the glyph is at 10, the text runs from 40 to
    // 90, and 10 remain.
    int d = (Layout == blGlyphLeft || Layout == blGlyphRight) ? (W - GW - TW - S) / 3 : (H - GH - TH - S) / 3;
    GX = (W - GW) / 2, TX = (W - TW) / 2, GY = (H - GH) / 2, TY = (H - TH) / 2;
    if (Layout == blGlyphLeft) GX = d, TX = 2 * d + GW + S;
    else if (Layout == blGlyphRight) TX = d, GX = 2 * d + TW + S;
    else if (Layout == blGlyphTop) GY = d, TY = 2 * d + GH + S;
    else TY = d, GY = 2 * d + TH + S;
  } else {
    int M = Margin;
    GX = (W - GW) / 2, TX = (W - TW) / 2, GY = (H - GH) / 2, TY = (H - TH) / 2;
    if (Layout == blGlyphLeft) GX = M, TX = S == -1 ? (2 * M + GW) + (W - (2 * M + GW) - TW) / 2 : 2 * M + GW;
    else if (Layout == blGlyphRight) GX = W - GW - M, TX = GX - 1 - S - TW;
    else if (Layout == blGlyphTop) GY = M, TY = (2 * M + GH + S) + (H - (2 * M + GH + S) - TH) / 2;
    else TY = M, GY = (2 * M + TH + S) + (H - (2 * M + TH + S) - GH) / 2;
  }
  int bit, slice;
  if (!enabled()) bit = 8, slice = 3;
  else if (FDown) bit = 4, slice = 2;
  else if (FMouseOver) bit = 2, slice = 1;
  else bit = 1, slice = 0;
  // Renders the state only if its bit is not set yet and the button has a size. SlicesRendered
  // counts how often that happens.
  if (!(FaceStatus & bit) && W > 0 && H > 0) {
    FaceStatus |= bit;
    ++SlicesRendered;
    if (FGlifa->width() != 4 * W || FGlifa->height() != H) FGlifa->setSize(4 * W, H);
    Bitmap t(W, H);
    Canvas& tc = t.canvas();
    tc.brush().setColor(BackColor);
    tc.fillRect(Rect(0, 0, W, H));
    // Numbers other than 2 and 4 to 19 use the first library face.
    int n = FBulina == 2 || (FBulina >= 4 && FBulina <= 19) ? FBulina : 1;
    TColor faceCol = FFaceColor;
    // clNone means that no face colour was set. It is then averaged from the first frame of the
    // library face, or stays the background colour when that picture is not available.
    if (faceCol == clNone) {
      faceCol = BackColor;
      if (const Picture* p = LibraryPicture("BtnFace" + std::to_string(n)); p && !p->empty()) {
        Bitmap frame(std::max(1, p->width() / 3), p->height());
        frame.canvas().brush().setColor(BackColor);
        frame.canvas().fillRect(Rect(0, 0, frame.width(), frame.height()));
        p->graphic()->draw(frame.canvas(), Rect(0, 0, p->width(), p->height()));
        faceCol = ThemeFaceColor(AverageCentreColor(frame));
      }
    }
    PaintStyledButtonFace(tc, Rect(0, 0, W, H), faceCol, BackColor, bit == 4, -3, bit == 2, bit == 8, false, true);
    if (G && GW >= 1) {
      // Glyph and caption of a pressed button both move by one pixel, the glyph here inside the
      // rendering and the caption further down on each paint.
      int d = bit == 4 ? 1 : 0;
      int frame = gFrames < 3 ? 0 : bit == 8 ? 1 : (bit == 2 || FDown) ? 2 : 0;
      DrawGraphicPart(tc, Rect::fromBounds(GX + d, GY + d, GW, GH), Rect::fromBounds(frame * GW, 0, GW, GH), *G);
    }
    FGlifa->canvas().copyRect(Rect::fromBounds(slice * W, 0, W, H), tc, Rect(0, 0, W, H));
  }
  if (FGlifa->width() > 0) c.copyRect(Rect(0, 0, W, H), FGlifa->canvas(), Rect::fromBounds(slice * W, 0, W, H));
  if (text.empty()) return;
  c.font().assign(font());
  c.brush().setStyle(bsClear);
  TX = std::max(TX, 3);
  if (tag() <= -9990) TX += 8;
  Rect tr = Rect::fromBounds(TX, TY, TW, TH);
  unsigned f = (multi ? DT_WORDBREAK : DT_SINGLELINE) | DT_CENTER;
  if (enabled()) {
    TColor fc = ShadeForContrast(font().color(), 10, 5);
    fc = FFaceColor != clNone ? GetTextColorFor(FFaceColor) : ContrastCaptionColor(fc, BackColor);
    // The caption lies on the face, which may be much lighter or darker than the parent: it must read on the face.
    const TColor face = c.pixel(W / 2, H / 2);
    if (face >= 0 && ContrastRatio(fc, face) < 4.5) fc = GetTextColorFor(face);
    c.font().setColor(fc);
    if (FDown) tr = tr.offset(1, 1);
    DrawButtonCaption(this, c, text, tr, f, pf::rtl::clRed, true);
  } else {
    DrawTextColored(c, tr, WithoutAmp(text), DT_CENTER | DT_WORDBREAK, pf::rtl::clGray);
  }
}

}  // namespace kvz
