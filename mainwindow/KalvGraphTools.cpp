/*
 * Runs a board of icons on a form: drawing, clicking, moving and resizing them, and loading and
 * saving them. An icon paints itself and handles its own mouse input, and reports selection, last
 * icon and changes to its board through ABOObj. At edit level -1 a click runs the icon's action or
 * command; at level 0 the mouse selects and drags instead. Between the icons, the board file and
 * the group's rows on the server, a board travels as an in-memory table whose columns stand in the
 * order of ABORecordFields.
 */
#include "mainwindow/KalvGraphTools.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "mainwindow/ActiveBrd.h"
#include "mainwindow/KalvWindows.h"
#include "pf/db/errors.h"
#include "pf/os/folders.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/params.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/actions.h"
#include "pf/ui/application.h"
#include "pf/ui/form.h"
#include "pf/ui/menus.h"
#include "pf/ui/input_delivery.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvUtils.h"
#include "services/KalvUtilsUI.h"
#include "services/OptiuniVizualizare.h"
#include "services/Texte.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
namespace fs = std::filesystem;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {

const char* const kSaveQuestion = "Export DivuviRavev curent la grupul din care faci parte.#Continui?";
const char* const kBoardCaption = "DivuviRavev";
const char* const kTextsCut = "Fisierul %s are texte mai lungi de %d caractere.#Au fost scurtate; verifica comenzile obiectelor.";

// An entry's position is the tag that ContextCommand switches on, so the order here and the cases
// there must change together.
const std::array<const char*, 6> kIconMenu = {"Inspector DivuviRavev",  "Selecteaza obiect DivuviRavev",
                                              "Copy proprietati",       "Paste proprietati",
                                              "Obiect ToFront",         "Obiect ToBack"};

std::string WithoutAmps(std::string s) {
  // Removes each ampersand, so that a menu caption carrying an accelerator mark can be looked up
  // as an action name.
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

bool Contains(const Rect& outer, const Rect& inner) {
  // Touching edges count as inside. An empty band at 0,0 holds no icon that has a size, which is
  // how a selection is cleared.
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

int ScreenPpi() {
  auto& h = ABOHooks();
  return h.PixelsPerInch ? h.PixelsPerInch() : ui::screen().pixelsPerInch();
}

// Halves go to the even neighbour, as the stored sizes were always rounded.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

bool IsIntegerType(pf::db::FieldType t) {
  using pf::db::FieldType;
  return t == FieldType::ftInteger || t == FieldType::ftSmallint || t == FieldType::ftWord ||
         t == FieldType::ftLargeint || t == FieldType::ftAutoInc || t == FieldType::ftShortint;
}

bool IsStringType(pf::db::FieldType t) {
  using pf::db::FieldType;
  return t == FieldType::ftString || t == FieldType::ftFixedChar || t == FieldType::ftWideString ||
         t == FieldType::ftMemo || t == FieldType::ftWideMemo;
}

}  // namespace

TABOHooks& ABOHooks() {
  // One set of hooks for the whole program, handed out by reference so that callers can fill it
  // in. An empty hook falls back to the built-in dialog, server call or screen value, except the
  // ones that ask for a file name or edit the collection: without them the command does nothing.
  static TABOHooks hooks;
  return hooks;
}

const std::vector<std::string>& ABORecordFields() {
  // The order is the storage format. ReadBoardFile checks a file by position, and
  // CreateIconsFromRecords reads by number: 4 is Left, 5 Color, 6 Top, 14 Shape. Moving or
  // inserting a name would misread the boards already saved.
  static const std::vector<std::string> f = {"IndexLocal", "ActionName", "Text",     "Command",  "Left",
                                             "Color",      "Top",        "Width",    "Height",   "FONTNAME",
                                             "FONTSTYLE",  "FONTSIZE",   "FONTCOLOR", "Is3D",    "Shape",
                                             "TxtShadow",  "IsTxtBottom", "IsTxtTop"};
  return f;
}

const std::array<std::string, GrShapeCount + 1>& ShapeListItems() {
  // The index is the stored shape number, in the same order as the shape list of the grid editor;
  // an empty entry closes the list.
  static const std::array<std::string, GrShapeCount + 1> items = {
      "Dreptunghi", "Dreptunghi rotunjit", "Circular ",     "Linie N-S",     "Linie E-V ",   "Linie NV-SE ",
      "Linie NE-SV", "Chenar",             "Legatura N-S", "Legatura S-N", "Legatura E-V", "Legatura V-E", ""};
  return items;
}

TResizeMode IconZoneAt(const Rect& b, Point P) {
  const int L = b.left, T = b.top, R = b.right, B = b.bottom;
  // The grips reach 10 pixels to either side of an edge and the first match wins. For an icon from
  // (100, 100) to (200, 160), the point (205, 155) lies in the corner square 190..210 by 150..170
  // and gives trsRightBottom. An icon 21 wide still has a middle strip of one pixel between its
  // corners, which is why a drag does not go below 21.
  const struct {
    Rect r;
    TResizeMode z;
  } zones[] = {
      {{L + 10, B - 10, R - 10, B + 10}, trsBottom},      {{L - 10, T - 10, L + 10, T + 10}, trsLeftTop},
      {{R - 10, T - 10, R + 10, T + 10}, tsrRightTop},    {{L - 10, B - 10, L + 10, B + 10}, trsLeftBottom},
      {{R - 10, B - 10, R + 10, B + 10}, trsRightBottom}, {{R - 10, T + 10, R + 10, B - 10}, trsRight},
      {{L + 10, T - 10, R - 10, T + 10}, trsTop},         {{L - 10, T + 10, L + 10, B - 10}, trsLeft},
      {{L + 10, T + 10, R - 10, B - 10}, trsMove},
  };
  for (const auto& z : zones)
    if (z.r.contains(P)) return z.z;
  return trsNone;
}

bool IconDragStep(TResizeMode Zone, const Rect& b, Point P, Point OldPoint, int ParentW, int ParentH, Rect& out) {
  if (!Rect(0, 0, ParentW, ParentH).contains(P)) return false;
  const int L = b.left, T = b.top, W = b.width(), H = b.height();
  const int dx = P.x - OldPoint.x, dy = P.y - OldPoint.y;
  // Right and bottom edges move by the pointer's step, while left and top edges are placed at the
  // pointer and the size gives the step back. With left 100, width 80 and the pointer going from
  // 100 to 95, left becomes 95 and width 85, so the right edge stays at 180.
  int nl = L, nt = T, nw = W, nh = H;
  switch (Zone) {
    case trsMove: nl = L + dx, nt = T + dy; break;
    case trsBottom: nh = H + dy; break;
    case trsRightBottom: nw = W + dx, nh = H + dy; break;
    case trsRight: nw = W + dx; break;
    case tsrRightTop: nt = P.y, nw = W + dx, nh = H - dy; break;
    case trsTop: nt = P.y, nh = H - dy; break;
    case trsLeftTop: nl = P.x, nt = P.y, nw = W - dx, nh = H - dy; break;
    case trsLeft: nl = P.x, nw = W - dx; break;
    case trsLeftBottom: nl = P.x, nw = W - dx, nh = H + dy; break;
    case trsNone: return false;
  }
  // A step that makes a side shorter than 21 or leaves the parent is refused whole, not clamped,
  // and out stays untouched. The caller then keeps its old point: from width 25 a step of -5 is
  // refused, but coming back to -3 is measured from the same point and gives 22.
  if (nw < 21 || nh < 21 || nl < 0 || nt < 0 || nl + nw > ParentW || nt + nh > ParentH) return false;
  out = Rect::fromBounds(nl, nt, nw, nh);
  return true;
}

int IconCaptionTop(int H, int th, bool Top, bool Bottom) {
  // Top wins when both flags are set. For an icon 60 high and a text 14 high the caption starts at
  // 10 for top, 60 - 14 - 10 = 36 for bottom and (60 - 14) / 2 = 23 otherwise.
  if (Top) return 10;
  if (Bottom) return H - th - 10;
  return (H - th) / 2;
}

// ---- TKalvGraph ----------------------------------------------------------------------------------------------------

TKalvGraph::TKalvGraph(pf::rtl::Component* AOwner) : ui::GraphicControl(AOwner), FFont(std::make_unique<ui::Font>()) {
  FFont->setName("Segoe UI");
  FFont->setStyle(ui::fsBold);
  FFont->setSize(9);
  setControlStyle(controlStyle() | ui::csOpaque);
}

// Deleting an icon counts as a change of its board. ClearIcons cuts the link to the board first,
// so emptying it for a load is not counted here.
TKalvGraph::~TKalvGraph() { IncABOObjChanges(); }

void TKalvGraph::IncABOObjChanges() {
  if (ABOObj) ++ABOObj->Changes;
}

void TKalvGraph::SetColor(TColor c) {
  FColor = c;
  // Black cannot be darkened nor white lightened, so these two get fixed shades; other colours
  // derive theirs, 15 percent for the plain pair and 5 percent for the extra pair.
  if (c != 0 && c != 0xFFFFFF) {
    FDarkColor = DarkenColor(c, 15);
    FLightColor = LightenColor(c, 15);
    FExtraDarkColor = DarkenColor(c, 5);
    FExtraLightColor = LightenColor(c, 5);
  } else {
    FLightColor = 0xC0C0C0;
    FDarkColor = 0x808080;
    FExtraDarkColor = 0;
    FExtraLightColor = 0xFFFFFF;
  }
}

// The enabled and selected states copy EnabledColor and EnabledFontColor into the live colours, so
// those two must be set before this is called, as CreateIconsFromRecords does. The underline marks
// the selected state and is taken off again by the enabled one.
void TKalvGraph::SetStare(TStareKVG v) {
  FStare = v;
  switch (v) {
    case stEnabled:
      SetColor(EnabledColor);
      FFont->setColor(EnabledFontColor);
      FFont->setStyle(FFont->style() & ~ui::fsUnderline);
      break;
    case stDisabled:
      SetColor(0x0094AD65);
      FFont->setColor(0x808080);
      break;
    case stSelected:
      SetColor(EnabledColor);
      FFont->setColor(EnabledFontColor);
      FFont->setStyle(FFont->style() | ui::fsUnderline);
      break;
  }
  invalidate();
}

void TKalvGraph::SetDown(bool v) {
  if (v == FDown) return;
  FDown = v;
  invalidate();
}

void TKalvGraph::SetInvisibleFrame(bool v) {
  if (v == FInvisibleFrame) return;
  FInvisibleFrame = v;
  invalidate();
}

void TKalvGraph::SetWordWrap(bool v) {
  if (v == FWordWrap) return;
  FWordWrap = v;
  invalidate();
  IncABOObjChanges();
  if (!v && !FText.empty()) SetText(FText);
}

void TKalvGraph::SetSelectat(bool v) {
  // The early return keeps the board's count right: it moves by one for a real change and not for
  // a repeated call.
  if (v == FSelectat) return;
  FSelectat = v;
  if (ABOObj) ABOObj->SetSelectedCount(ABOObj->SelectedCount() + (v ? 1 : -1));
  invalidate();
}

void TKalvGraph::SetCommand(const std::string& v) {
  FCommand = v;
  // A command and an action exclude each other: a non-empty command drops the action here, and
  // SetAction clears the command when it is given an action.
  if (!v.empty()) FAction = nullptr;
}

void TKalvGraph::SetResizeMode(TResizeMode v) {
  FResizeMode = v;
  // Indexed by the resize mode, so the cursors must stay in the order of that enumeration.
  static const ui::Cursor cursors[] = {ui::crDefault, ui::crSizeAll,  ui::crSizeNS,   ui::crSizeNWSE, ui::crSizeWE,
                                       ui::crSizeNESW, ui::crSizeNS,  ui::crSizeNWSE, ui::crSizeWE,   ui::crSizeNESW};
  setCursor(cursors[v]);
}

void TKalvGraph::SetAllowResize(bool v) {
  FAllowResize = v;
  if (!v) setCursor(ui::crDefault);
}

void TKalvGraph::SetAction(ui::Action* Value) {
  // The text follows the action if the icon has none yet, or if another action replaces an earlier
  // one. A text loaded with the board, set while no action is there, therefore survives. On a
  // board that works by tags the name is looked up by the tag the icon has at this moment.
  if (Value && (FText.empty() || (FAction && FAction != Value))) {
    auto* wnd = ABOObj ? dynamic_cast<TKalvMainWnd*>(ABOObj->Owner) : nullptr;
    if (ABOObj && ABOObj->ActionByTag && wnd)
      FText = wnd->GetListNameByTag(static_cast<int>(tag()));
    else
      FText = Value->caption();
  }
  FAction = Value;
  if (Value) FCommand.clear();
  if (ABOObj && ABOObj->FrmActiveBrd)
    ABOObj->FrmActiveBrd->ShowIconTexts(FAction ? FText : std::string(), FText, FCommand);
}

void TKalvGraph::FontChanged() {
  if (!FWordWrap) {
    // The one-pixel bitmap only lends its canvas for measuring. Without word wrap the icon takes
    // the size of its text, so a caller that wants its own size must set the bounds after this
    // call.
    ui::Bitmap probe(1, 1);
    probe.canvas().font().assign(*FFont);
    setBounds(left(), top(), probe.canvas().textWidth(FText), probe.canvas().textHeight(FText));
  }
  invalidate();
  IncABOObjChanges();
}

void TKalvGraph::paint() {
  ui::Canvas& c = canvas();
  // While it is dragged the icon is just a frame, which keeps the moves light and shows the board
  // beneath it.
  if (inResize) {
    PaintDragFrame(c);
    return;
  }
  if (controlStyle() & ui::csOpaque) {
    // The icon lies transparently over the board.
    setControlStyle(controlStyle() & ~ui::csOpaque);
    FOpaqueDropped = true;
  }
  PaintShape(c);
  const int W = width(), H = height();
  if (FAllowResize) {
    c.brush().setStyle(ui::bsClear);
    c.pen().setStyle(ui::psDot);
    c.pen().setWidth(1);
    c.pen().setColor(FExtraLightColor);
    c.rectangle(2, 2, W - 2, H - 2);
    if (FSelectat) {
      c.pen().setWidth(2);
      c.pen().setColor(0x0000FF);
      c.rectangle(2, 2, W - 2, H - 2);
    }
    c.pen().setStyle(ui::psSolid);
    c.pen().setWidth(1);
  }
  PaintCaption(c);
  if (FAllowResize && FMouseOver) {
    // For an icon with a picture PaintShape leaves a clip region set; it is lifted here so that
    // the drag frame reaches the icon's edges.
    if (!FBMP.empty()) c.setClipRegion(nullptr);
    PaintDragFrame(c);
  }
}

void TKalvGraph::PaintShape(ui::Canvas& c) {
  const int W = width(), H = height(), S = FShadowSz, hw = W / 2, hh = H / 2;
  if (!FBMP.empty()) {
    const bool strong = is3D || FSelectat;
    const Point o = c.origin();
    Rect clip(0, 0, W, H);
    ui::Region rgn = ui::Region::rect(clip);
    if (Shape == tsCircular) rgn = strong ? ui::Region::ellipse({1, 1, W - 1, H - 1}) : ui::Region::ellipse(clip);
    else if (strong && (Shape == tsRectangle || Shape == tsRoundRect)) rgn = ui::Region::rect({1, 1, W - S, H - S});
    // The region is built in the icon's own coordinates and moved by the canvas origin, because
    // clipping works in those of the surface.
    rgn.offset(o.x, o.y);
    c.setClipRegion(&rgn);
    c.brush().setStyle(ui::bsClear);
    // The picture's top left pixel names the transparent colour, so whatever has that colour lets
    // the board show through.
    c.brushCopy({0, 0, W, H}, FBMP, {0, 0, FBMP.width() - 1, FBMP.height() - 1},
                FBMP.canvas().pixel(0, 0));
    return;
  }
  c.brush().setStyle(ui::bsSolid);
  c.brush().setColor(FColor);
  c.pen().setColor(FColor);
  c.pen().setWidth(1);
  c.pen().setStyle(ui::psSolid);
  const bool strong = is3D || FSelectat;
  auto poly = [&](std::initializer_list<Point> pts) { c.polyline(std::vector<Point>(pts)); };
  switch (Shape) {
    case tsRectangle:
    case tsRoundRect:
      PaintModernPanel(c, {0, 0, W, H}, static_cast<TColor>(pf::rtl::clNone), FColor,
                       MixColor(FColor, GetTextColorFor(FColor), 18), 8, mdAllCorners);
      break;
    case tsCircular: c.ellipse(S, S, W - S, H - S); break;
    case tsLineNS:
      c.moveTo(S, S);
      c.lineTo(S, strong ? H : H - S);
      break;
    case tsLineVE:
      c.moveTo(S, S);
      c.lineTo(strong ? W : W - S, S);
      break;
    case tsLineNVSE:
      if (strong) c.moveTo(S, S), c.lineTo(W, H);
      else c.moveTo(0, 0), c.lineTo(W - S, H - S);
      break;
    case tsLineSVNE:
      if (strong) c.moveTo(S, H), c.lineTo(W, S);
      else c.moveTo(0, H - S), c.lineTo(W - S, 0);
      break;
    case tsFrame:
      if (strong) poly({{1, 1}, {1, H - 1}, {W - 1, H - 1}, {W - 1, 1}, {1, 1}});
      else poly({{0, 0}, {0, H - 1}, {W - 1, H - 1}, {W - 1, 0}, {0, 0}});
      break;
    // The links are three strokes with a bend halfway. At 40 by 30 this one runs (0, 0), (20, 0),
    // (20, 29), (39, 29); a 3D or selected icon shifts some of the points by one pixel.
    case tsLinkNS:
      if (strong) poly({{1, 1}, {hw - 1, 1}, {hw - 1, H - 1}, {W - 1, H - 1}});
      else poly({{0, 0}, {hw, 0}, {hw, H - 1}, {W - 1, H - 1}});
      break;
    case tsLinkSN:
      if (strong) poly({{1, H - 1}, {hw, H - 1}, {hw, 1}, {W - 1, 1}});
      else poly({{0, H - 1}, {hw, H - 1}, {hw, 0}, {W - 1, 0}});
      break;
    case tsLinkEV:
      if (strong) poly({{W - 1, 1}, {W - 1, hh}, {1, hh}, {1, H - 1}});
      else poly({{W - 1, 0}, {W - 1, hh}, {0, hh}, {0, H - 1}});
      break;
    case tsLinkVE:
      if (strong) poly({{1, 1}, {1, hh}, {W - 1, hh}, {W - 1, H - 1}});
      else poly({{0, 0}, {0, hh}, {W - 1, hh}, {W - 1, H - 1}});
      break;
  }
}

void TKalvGraph::PaintCaption(ui::Canvas& c) {
  if (FText.empty() || FaraAfisareText) return;
  std::string text = FText;
  // A '#' in the stored text stands for a line break.
  std::replace(text.begin(), text.end(), '#', '\r');
  c.font().assign(*FFont);
  Rect calc(0, 0, std::max(1, ui::screen().width() / 2), 0);
  // The first call only measures: it returns the text height that IconCaptionTop needs for placing
  // the caption.
  const int th = c.drawText(text, calc, 0xC11 | ui::DT_CALCRECT);
  c.brush().setStyle(ui::bsClear);
  const unsigned align = TextAlign == ui::taLeftJustify ? ui::DT_LEFT
                         : TextAlign == ui::taRightJustify ? ui::DT_RIGHT
                                                           : ui::DT_CENTER;
  const int W = width(), H = height();
  Rect tr(0, IconCaptionTop(H, th, FIsTxtTop, FIsTxtBottom), W, H);
  // The shadow is drawn one pixel down and right, and before the caption, which then covers it. An
  // icon with neither action nor command gets none, even if the flag is set.
  if (FIsShadow && (FAction || !FCommand.empty())) {
    Rect sr = tr;
    sr.offset(1, 1);
    c.font().setColor(ContrastTextColor(FFont->color()) != 0 ? 0xC0C0C0 : 0x808080);
    c.drawText(text, sr, align | ui::DT_WORDBREAK);
  }
  c.font().assign(*FFont);
  // The caption lies on the icon's own fill, or on the board where the shape is a line or a frame: the icon's
  // colours are picked from a palette, its font colour apart from them, so the pair is brought to read.
  const bool onFill = FBMP.empty() && (Shape == tsRectangle || Shape == tsRoundRect || Shape == tsCircular);
  const TColor back = onFill ? FColor : parent() ? parent()->color() : FColor;
  c.font().setColor(ReadableOn(FFont->color(), back, 4.5));
  c.drawText(text, tr, align | ui::DT_WORDBREAK);
}

void TKalvGraph::PaintDragFrame(ui::Canvas& c) {
  const int W = width(), H = height();
  c.brush().setStyle(ui::bsClear);
  c.pen().setWidth(1);
  c.pen().setStyle(ui::psDot);
  // With pen colour 0 this mode turns a pixel d into its inverse, so the frame shows on any
  // background. The copy mode must be restored below, or later drawing on this canvas would invert
  // too.
  c.pen().setMode(ui::pmNotXor);
  c.pen().setColor(0);
  for (int i = 0; i <= 2; ++i) c.rectangle(i, i, W - i, H - i);
  c.pen().setMode(ui::pmCopy);
  c.pen().setStyle(ui::psSolid);
}

void TKalvResizeCursor::paint() { PaintDragFrame(canvas()); }

void TKalvGraph::wndProc(ui::Message& m) {
  // Mouse enter is swallowed, because the hover state begins with a press in mouseDown. Leaving
  // ends a resize that is still open and resets the cursor. The erase message is answered as done,
  // so the background is not wiped before each paint, which would flicker.
  switch (m.msg) {
    case ui::CM_MOUSEENTER:
      return;
    case ui::CM_MOUSELEAVE:
      if (FMouseOver) {
        FMouseOver = false;
        inResize = false;
        SetResizeMode(trsNone);
        if (FAllowResize) invalidate();
      }
      return;
    case ui::WM_ERASEBKGND:
      m.result = 1;
      return;
    default:
      break;
  }
  ui::GraphicControl::wndProc(m);
}

void TKalvGraph::ContextCommand(int Tag) {
  TABO_Obj* b = ABOObj;
  if (!b) return;
  switch (Tag) {
    case 0:
      b->SetLastIcon(this);
      b->RunInspector();
      IncABOObjChanges();
      invalidate();
      break;
    case 1:
      SetSelectat(!FSelectat);
      b->RunInspector();
      break;
    case 2:
      // The copied properties are kept in the board's own fields, which ADDNODEXECUTE also uses as
      // its template. Copying from an icon therefore sets how the next new icon looks as well.
      b->Width = width();
      b->Height = height();
      b->TxtShadow = FIsShadow;
      b->LastColor = EnabledColor;
      b->LastIS3D = is3D;
      b->LastShape = Shape;
      b->LastFont->assign(*FFont);
      b->LastFont->setColor(FFont->color());
      break;
    case 3:
      setBounds(left(), top(), b->Width, b->Height);
      FIsShadow = b->TxtShadow;
      EnabledColor = b->LastColor;
      SetColor(b->LastColor);
      is3D = b->LastIS3D;
      Shape = b->LastShape;
      FFont->assign(*b->LastFont);
      FFont->setColor(b->LastFont->color());
      invalidate();
      IncABOObjChanges();
      break;
    case 4:
      // The index goes one past the highest in use, or below the lowest in the next case, so the
      // place in the stack is saved with the board: loading sorts by this index and raises the
      // icons one after another.
      IndexLocal = ++b->MaxActionIndex;
      bringToFront();
      IncABOObjChanges();
      invalidate();
      break;
    case 5:
      IndexLocal = --b->MinActionIndex;
      sendToBack();
      IncABOObjChanges();
      invalidate();
      break;
    default:
      break;
  }
}

void TKalvGraph::mouseDown(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  // The point is taken in the parent's coordinates, because the icon itself moves under the
  // pointer during a drag and its own coordinates move along.
  const Point P{left() + x, top() + y};
  if (ABOObj) ABOObj->SetLastIcon(this);
  if (b == ui::mbRight) {
    if (ABOObj && ABOObj->EditLevel() != -1) {
      // The menu is made anew for each right press and belongs to the icon, so it stays alive
      // after this method returns, while the user is choosing.
      auto* menu = new ui::PopupMenu(this);
      for (int i = 0; i < static_cast<int>(kIconMenu.size()); ++i) {
        auto* item = new ui::MenuItem(menu);
        item->setCaption(kIconMenu[static_cast<std::size_t>(i)]);
        item->setTag(i);
        item->onClick = [this, i](pf::rtl::Component*) { ContextCommand(i); };
        menu->items().add(item);
      }
      const Point sp = parent() ? parent()->clientToScreen({left() + x, top() + y}) : Point{x, y};
      menu->popup(sp.x, sp.y);
    }
    return;
  }
  if (ABOObj && ABOObj->EditLevel() >= 0) {
    if (ABOObj->PropertyFormVisible()) {
      ABOObj->SetLastIcon(this);
      ABOObj->FrmActiveBrd->Init(this, &ABOObj->IconsColl);
    }
    // A shift press changes the selection and ends here, before a drag can start.
    if (s & ui::ssShift) {
      SetSelectat(!FSelectat);
      return;
    }
    // Pressing an unselected icon clears the selection with an empty band. Pressing a selected one
    // keeps the group, so that the whole group can be dragged.
    if (!FSelectat) ABOObj->SelectItems(0, 0, 0, 0);
  }
  // The press that follows a double click does not start a drag; the flag is dropped at the end of
  // this method.
  if (!FDblClick) {
    SetDown(true);
    OldPoint = P;
    if (FAllowResize) {
      FMouseOver = true;
      bringToFront();
      invalidate();
      IncABOObjChanges();
      ui::GraphicControl::mouseDown(b, s, x, y);
      // The base handler may run code that stops the input; nothing more is done with the icon
      // then.
      if (!ui::inputGoesOn()) return;
    }
  }
  FDblClick = false;
}

void TKalvGraph::mouseMove(ui::ShiftState s, int x, int y) {
  const bool band = dynamic_cast<TKalvResizeCursor*>(this) != nullptr;
  if (!band && (!FAllowResize || !FMouseOver)) {
    FResizeMode = trsNone;
    ui::GraphicControl::mouseMove(s, x, y);
    return;
  }
  const Point P{left() + x, top() + y};
  // The zone is chosen only while no resize runs. Once one has begun it stays with the grip it
  // started on, even if the pointer slips off it.
  if (!inResize) {
    const TResizeMode z = IconZoneAt(Rect::fromBounds(left(), top(), width(), height()), P);
    if (z != trsNone) SetResizeMode(z);
    else FResizeMode = trsNone;
  }
  if (FDown) {
    inResize = true;
    DragStep(P);
  }
  ui::GraphicControl::mouseMove(s, x, y);
}

void TKalvGraph::DragStep(Point P) {
  if (!parent()) return;
  const Rect old = Rect::fromBounds(left(), top(), width(), height());
  Rect nb;
  if (!IconDragStep(FResizeMode, old, P, OldPoint, parent()->clientWidth(), parent()->clientHeight(), nb)) return;
  // The order matters. ReflectDims moves the selected icons by the step, this one too if it is
  // selected, and setBounds then puts this icon at its absolute place. With left going from 100 to
  // 110 both give 110; the other way round the icon would end at 120.
  if (ABOObj && ABOObj->SelectedCount() > 0)
    ABOObj->ReflectDims(nb.left - old.left, nb.top - old.top, nb.width() - old.width(), nb.height() - old.height());
  setBounds(nb.left, nb.top, nb.width(), nb.height());
  // Moved on only after an accepted step, so a refused one is measured again from the same point.
  OldPoint = P;
}

void TKalvGraph::mouseUp(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  ui::GraphicControl::mouseUp(b, s, x, y);
  if (!ui::inputGoesOn()) return;
  SetDown(false);
  Moved = false;
  // The inspector is brought up to date with the new bounds, then the other selected icons, which
  // ReflectDims switched to frame painting, are switched back.
  if (inResize) {
    inResize = false;
    if (ABOObj) {
      ABOObj->ReflectState();
      if (ABOObj->SelectedCount() > 0) ABOObj->ResetResize();
    }
    invalidate();
  }
  if (FResizeMode != trsNone) SetResizeMode(trsNone);
}

void TKalvGraph::click() {
  // In edit mode a click belongs to selecting and dragging, so the action is not run.
  if (Moved || FAllowResize || (ABOObj && ABOObj->Disabled)) return;
  ui::GraphicControl::click();
}

void TKalvGraph::dblClick() {
  if (FAllowResize && ABOObj) {
    if (ABOObj->PropertyFormVisible()) ABOObj->OnClickItem(this);
    else ABOObj->RunInspector();
  }
  FDblClick = true;
  ui::GraphicControl::dblClick();
}

// ---- TABO_Obj ------------------------------------------------------------------------------------------------------

TABO_Obj::TABO_Obj(ui::Form* aOwner, ui::PopupMenu* aDesignMenu, bool WithLoad, bool aABOLocalStored)
    : LastFont(std::make_unique<ui::Font>()) {
  FEnabled = true;
  // The renaming comes before the name is used as the key in Design.ini and as part of the board's
  // file names, so these forms share one board.
  if (aOwner && g_ProductKind == 1 && aOwner->name() != "ServiceHostForm" && aOwner->name() != "GeneralListForm")
    aOwner->setName("GeneralMainForm");
  Owner = aOwner;
  ABOLocalStored = aABOLocalStored;
  Popup = new ui::PopupMenu(nullptr);
  if (aDesignMenu) {
    struct Entry {
      const char* caption;
      std::function<void()> run;
      int slot;  // index in MyMenuItem, -1: the toggle or the first separator
    };
    // Created bottom-up: each goes in on top of the design menu.
    const std::vector<Entry> entries = {
        {"-", nullptr, 0},
        {"Sterge obiecte selectate", [this] { DelNodExecute(); }, 1},
        {"-", nullptr, 2},
        {"Salveaza DivuviRavev", [this] { SaveCurrentPlan(); }, 3},
        {"Colectia DivuviRavev", [this] { ShowCollExecute(); }, 4},
        {"-", nullptr, 5},
        {"Selecteaza toate obiectele", [this] { Selecteazatoate(); }, 6},
        {"-", nullptr, 7},
        {"Obiect nou", [this] { ADDNODEXECUTE(); }, 8},
        {"Inspector DivuviRavev", [this] { if (FEditLevel != -1) RunInspector(); }, 9},
        {"-", nullptr, -1},
        {"Editare DivuviRavev", [this] { EditLevelDEXECUTE(); }, -2},
    };
    for (const auto& e : entries) {
      auto* item = new ui::MenuItem(aDesignMenu);
      item->setCaption(e.caption);
      if (e.run) {
        // The handler keeps its own copy of the function, because the list of entries ends with
        // this constructor.
        auto run = e.run;
        item->onClick = [run](pf::rtl::Component*) { run(); };
      }
      // Each item goes in at the top, so the menu reads in the reverse order of the list and
      // begins with "Editare DivuviRavev". Items with a slot from 0 up are shown in edit mode
      // only; the toggle and the separator below it stay visible.
      aDesignMenu->items().insert(0, item);
      if (e.slot >= 0) MyMenuItem[static_cast<std::size_t>(e.slot)] = item;
      if (e.slot == 6) SelectItem = item;
      if (e.slot == -2) EditItem = item;
    }
    ShowDesignItems(false);
  }
  auto* wnd = dynamic_cast<TKalvMainWnd*>(aOwner);
  ActionByTag = wnd && wnd->Kind() == mListe;
  Popup->onPopup = [this](pf::rtl::Component* s) { PopupActionPlanPopup(s); };
  // The file name must be settled before the load below uses it. A missing entry yields "?", which
  // SetCfgName turns into the default file for this form.
  SetCfgName(ReadIniBesideExe("KVZ_ACTION", aOwner ? aOwner->name() : std::string(), "?", "Design.ini"));
  if (WithLoad) LoadIcons(ABOLocalStored ? aboLocal : aboOracle, FCfgName, true);
  std::string folder = pf::os::dataDir();
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  // The working file for copy, paste and the collection editor. The folder's closing slash is
  // removed above so that it is not doubled: "/data/" and the form name "Main" give
  // "/data/Main.ABO_".
  LocalName = folder + "/" + (aOwner ? aOwner->name() : std::string()) + ".ABO_";
}

TABO_Obj::~TABO_Obj() {
  // The icons are created with the form as owner but deleted here, so the board must be destroyed
  // while they still exist, that is before the form frees its components. Popup has no owner and
  // is freed by hand.
  ClearIcons();
  delete Popup;
  FLastIcon = nullptr;
}

void TABO_Obj::SetSelectedCount(int v) {
  if (v == FSelectedCount) return;
  FSelectedCount = v;
  if (PropertyFormVisible()) {
    FrmActiveBrd->SetMultiMode(v > 0);
    FrmActiveBrd->SetPCountCaption(v);
  }
}

void TABO_Obj::SetLastIcon(TKalvGraph* v) {
  if (v == FLastIcon) return;
  // The previous last icon is written to, so FLastIcon must be null or point at a living icon.
  // Code that deletes an icon sets it to null first.
  if (FLastIcon) {
    FLastIcon->Activ = false;
    FLastIcon->invalidate();
  }
  FLastIcon = v;
  if (v) {
    v->Activ = true;
    v->invalidate();
  }
}

void TABO_Obj::SetCfgName(const std::string& v) {
  FCfgName = v;
  if (v == "?") FCfgName = pf::os::dataDir() + "KVZ_" + (Owner ? Owner->name() : std::string()) + ".ABO";
}

void TABO_Obj::SetEditLevel(int v) {
  if (v == FEditLevel) return;
  FEditLevel = v;
  for (TKalvGraph* g : IconsColl) {
    g->SetSelectat(false);
    // Only icons whose own level equals the new one can be moved and resized; at -1 the board is
    // locked.
    g->SetAllowResize(g->Level == v);
    g->invalidate();
  }
}

bool TABO_Obj::PropertyFormVisible() const { return FrmActiveBrd && FrmActiveBrd->visible(); }

void TABO_Obj::ClosePropertyForm() {
  if (FrmActiveBrd) FrmActiveBrd->close();
}

void TABO_Obj::ShowDesignItems(bool Show) {
  for (ui::MenuItem* m : MyMenuItem)
    if (m) m->setVisible(Show);
}

void TABO_Obj::EditLevelDEXECUTE() {
  if (FEditLevel == 0) {
    SetEditLevel(-1);
    if (EditItem) EditItem->setCaption("Editare DivuviRavev");
    ClosePropertyForm();
  } else {
    SetEditLevel(0);
    if (EditItem) EditItem->setCaption("Blocare DivuviRavev");
  }
  ShowDesignItems(FEditLevel == 0);
}

ui::Action* TABO_Obj::GetActionByText(int& aTag, const std::string& aName) {
  auto* wnd = dynamic_cast<TKalvMainWnd*>(Owner);
  if (!wnd) return nullptr;
  aTag = 0;
  if (ActionByTag) {
    // On a board that works by tags the name is a number in text form; an empty or unreadable one
    // gives 0. Without a main window as owner the result is null and aTag is left alone, so
    // callers start it at 0.
    const std::string n = aName.empty() || aName == "?" ? "0" : aName;
    aTag = pf::rtl::strToIntDef(n, 0);
    return wnd->GetActionByTag(aTag);
  }
  return wnd->GetActionByName(aName);
}

void TABO_Obj::OnClickItem(pf::rtl::Component* Sender) {
  // While the inspector is open a click shows the last icon there and runs nothing.
  if (PropertyFormVisible()) {
    FrmActiveBrd->Init(FLastIcon, &IconsColl);
    return;
  }
  if (g_AppClosing) return;
  auto* icon = dynamic_cast<TKalvGraph*>(Sender);
  if (!icon) return;
  if (!icon->Action()) {
    if (!icon->Command().empty()) {
      auto& h = ABOHooks();
      if (h.OpenCommand) h.OpenCommand(Owner, icon->Command());
      else OpenDocumentFile(Owner, "", icon->Command(), nullptr, "", 1);
    }
    return;
  }
  if (!FEnabled) return;
  ui::Action* act = icon->Action();
  // One action can serve several icons that differ by tag, so it is lent the icon's tag for the
  // run and gets the old one back. The action is held in a local variable, so the icon is not
  // needed after execute returns.
  const auto savedTag = act->tag();
  if (ActionByTag) {
    act->setTag(icon->tag());
    if (auto* wnd = dynamic_cast<TKalvMainWnd*>(Owner)) icon->SetAction(wnd->GetActionByTag(static_cast<int>(icon->tag())));
  }
  if (ui::Action* run = icon->Action()) {
    run->execute();
    run->setTag(savedTag);
  }
}

void TABO_Obj::DoOnSetAction(pf::rtl::Component* Sender) {
  if (auto* c = dynamic_cast<ui::Control*>(Sender)) PopupMenuUnderControl(c, Popup);
}

std::string TABO_Obj::Optiune(int i) const {
  if (!g_Options || i < 0 || i > 10) return "?";
  std::string r = g_Options->vectRecentActionD[static_cast<std::size_t>(i)];
  const int t = g_Options->vectRecentActionL[static_cast<std::size_t>(i)];
  if (ActionByTag && t != 0 && (t & 0xFFFF) != 179) r = std::to_string(t);
  return r.empty() ? "?" : r;
}

void TABO_Obj::PopupActionPlanPopup(pf::rtl::Component*) {
  // Rebuilt at each opening, since the recent actions change while the program runs. The first
  // entry carries tag -1, which SetActionToPlan takes as clearing the icon.
  Popup->items().clear();
  if (!g_Options) return;
  auto add = [this](const std::string& caption, int tag) {
    auto* item = new ui::MenuItem(Popup);
    item->setCaption(caption);
    item->setTag(tag);
    item->onClick = [this](pf::rtl::Component* s) { SetActionToPlan(s); };
    Popup->items().add(item);
  };
  add("...nedefinit...", -1);
  auto* wnd = dynamic_cast<TKalvMainWnd*>(Owner);
  for (int i = 0; i < 10; ++i) {
    if (ActionByTag) {
      const int t = g_Options->vectRecentActionL[static_cast<std::size_t>(i)];
      if (t == 0 || (t & 0xFFFF) == 179 || !wnd) continue;
      ui::Action* a = wnd->GetActionByTag(t);
      if (!a || a == wnd->NullAction) continue;
      const std::string cap = t >= 0 ? wnd->GetListNameByTag(t) : a->caption();
      if (!cap.empty()) add(cap, t);
    } else {
      const std::string cap = Optiune(i);
      // The tag stays 0 here, because SetActionToPlan finds the action by the caption when the
      // board does not work by tags.
      if (cap != "?") add(cap, 0);
    }
  }
}

void TABO_Obj::SetActionToPlan(pf::rtl::Component* Sender) {
  if (!FLastIcon) return;
  auto* item = dynamic_cast<ui::MenuItem*>(Sender);
  if (!item) return;
  FLastIcon->IncABOObjChanges();
  if (item->tag() == -1) {
    FLastIcon->SetAction(nullptr);
    FLastIcon->SetText("");
    FLastIcon->SetCommand("");
    return;
  }
  int tag = 0;
  ui::Action* a = GetActionByText(tag, ActionByTag ? std::to_string(item->tag()) : WithoutAmps(item->caption()));
  // The tag goes in before the action, because SetAction may look the icon's text up by it.
  FLastIcon->setTag(tag);
  FLastIcon->SetAction(a);
}

void TABO_Obj::ReloadActions() {
  auto* wnd = dynamic_cast<TKalvMainWnd*>(Owner);
  if (!wnd) return;
  for (TKalvGraph* g : IconsColl) {
    // An icon whose tag led to the window's null action is looked up again; icons that already
    // have a real action are left as they are.
    if (g->tag() > 0 && g->Action() == wnd->NullAction) {
      int t = 0;
      g->SetAction(GetActionByText(t, std::to_string(g->tag())));
    }
  }
}

void TABO_Obj::RunInspector() {
  if (IconsColl.empty()) return;
  if (!FLastIcon) SetLastIcon(IconsColl.front());
  // The inspector is built once and then reused. LoadFile deletes it and sets the pointer to null,
  // so the next call builds a new one.
  if (!FrmActiveBrd) FrmActiveBrd = TFrmActiveBrd::Build(Owner, this);
  FrmActiveBrd->show();
  FrmActiveBrd->bringToFront();
  FrmActiveBrd->SetMultiMode(FSelectedCount > 0);
  FrmActiveBrd->Init(FLastIcon, &IconsColl);
}

void TABO_Obj::ReflectState() {
  if (FLastIcon && PropertyFormVisible()) OnClickItem(FLastIcon);
}

void TABO_Obj::ReflectDims(int Dx, int Dy, int Dw, int Dh) {
  for (auto it = IconsColl.rbegin(); it != IconsColl.rend(); ++it) {
    TKalvGraph* g = *it;
    if (!g->Selectat()) continue;
    g->setBounds(g->left() + Dx, g->top() + Dy, g->width() + Dw, g->height() + Dh);
    // Makes the icon paint as a bare frame until ResetResize clears the flag at the end of the
    // drag.
    g->inResize = true;
  }
}

void TABO_Obj::ResetResize() {
  for (auto it = IconsColl.rbegin(); it != IconsColl.rend(); ++it) {
    if (!(*it)->Selectat()) continue;
    (*it)->inResize = false;
    (*it)->invalidate();
  }
}

void TABO_Obj::SelectItems(int aL, int aT, int aW, int aH) {
  if (FEditLevel == -1) return;
  // A band drawn leftwards or upwards has a negative extent and is turned round: left 100 with
  // width -40 becomes left 60 with width 40.
  if (aW < 0) aL += aW, aW = -aW;
  if (aH < 0) aT += aH, aH = -aH;
  const Rect band = Rect::fromBounds(aL, aT, aW, aH);
  for (auto it = IconsColl.rbegin(); it != IconsColl.rend(); ++it) {
    TKalvGraph* g = *it;
    const Rect r = Rect::fromBounds(g->left(), g->top(), g->width(), g->height());
    g->SetSelectat(!r.isEmpty() && Contains(band, r));
  }
}

void TABO_Obj::ModifyValue(TValueMode What, int Value) {
  if (FEditLevel == -1) return;
  auto apply = [&](TKalvGraph* g) {
    switch (What) {
      case tvTop: g->setTop(g->top() + Value); break;
      case tvLeft: g->setLeft(g->left() + Value); break;
      case tvHeight: g->setHeight(g->height() + Value); break;
      case tvWidth: g->setWidth(g->width() + Value); break;
    }
  };
  bool any = false;
  for (TKalvGraph* g : IconsColl)
    if (g->Selectat()) apply(g), any = true;
  // Value is a difference, not a new position. With nothing selected it is applied to the last
  // icon.
  if (!any && FLastIcon) apply(FLastIcon);
}

void TABO_Obj::ADDNODEXECUTE() {
  if (FEditLevel == -1 || !Owner) return;
  const Point p = Owner->screenToClient(ui::cursorPos());
  auto* g = new TKalvGraph(Owner);
  g->setParent(Owner);
  SetLastIcon(g);
  g->ABOObj = this;
  g->FIsShadow = TxtShadow;
  g->EnabledColor = LastColor;
  g->SetColor(LastColor);
  g->is3D = LastIS3D;
  g->Shape = LastShape;
  g->SetAllowResize(true);
  g->Font().assign(*LastFont);
  g->Font().setColor(LastFont->color());
  g->FontChanged();
  // Set after FontChanged, which may size the icon to its still empty text. The place is the mouse
  // position rounded down to tens for positive values: 137 / 10 * 10 = 130.
  g->setBounds(p.x / 10 * 10, p.y / 10 * 10, Width, Height);
  g->IndexLocal = ++MaxActionIndex;
  g->onClick = [this](pf::rtl::Component* s) { OnClickItem(s); };
  g->OnSetAction = [this](pf::rtl::Component* s) { DoOnSetAction(s); };
  g->invalidate();
  g->IncABOObjChanges();
  IconsColl.push_back(g);
  if (PropertyFormVisible()) OnClickItem(g);
}

void TABO_Obj::DelNodExecute() {
  if (FEditLevel == -1) return;
  if (FSelectedCount == 0) {
    if (!FLastIcon) return;
    // The inspector may be showing the icon that is about to be deleted, so it is closed first.
    if (FrmActiveBrd) ClosePropertyForm();
    auto it = std::find(IconsColl.begin(), IconsColl.end(), FLastIcon);
    if (it != IconsColl.end()) {
      TKalvGraph* g = FLastIcon;
      // Cleared before the delete, so that the next SetLastIcon does not write to a dead icon.
      FLastIcon = nullptr;
      IconsColl.erase(it);
      delete g;
      ++Changes;
    }
    return;
  }
  if (FrmActiveBrd) ClosePropertyForm();
  // The index advances only when the icon stays: erasing moves the next one into the same place,
  // and stepping on would skip it.
  for (std::size_t i = 0; i < IconsColl.size();) {
    TKalvGraph* g = IconsColl[i];
    SetLastIcon(g);
    if (g->Selectat()) {
      FLastIcon = nullptr;
      IconsColl.erase(IconsColl.begin() + static_cast<std::ptrdiff_t>(i));
      // The count is left as it was until the next selection change, as the board always did.
      g->ABOObj = nullptr;
      ++Changes;
      delete g;
    } else {
      ++i;
    }
  }
  if (!IconsColl.empty()) ++Changes;
}

void TABO_Obj::Selecteazatoate() {
  if (FEditLevel == -1) return;
  // The flag decides and not the actual selection: each call turns it over and gives all icons the
  // new state.
  ToateSelectate = !ToateSelectate;
  if (SelectItem) SelectItem->setCaption(ToateSelectate ? "Deselecteaza toate obiectele" : "Selecteaza toate obiectele");
  for (auto it = IconsColl.rbegin(); it != IconsColl.rend(); ++it) {
    SetLastIcon(*it);
    (*it)->SetSelectat(ToateSelectate);
  }
}

// ---- the group's board on the server -------------------------------------------------------------------------------

namespace {

TKalvSQLConnection* ServerConnection() {
  return g_CurrentConnection && g_CurrentConnection->connected() ? g_CurrentConnection : nullptr;
}

// The administration schema of the connection (the product's own when the connection names none).
std::string Owned(const TKalvSQLConnection& c, const std::string& object) {
  return (c.Admin().empty() ? std::string("ZADAZIVUZ") : c.Admin()) + "." + object;
}

// The board's columns as the table names them ("Left" is a reserved word on PostgreSQL).
std::string BoardColumnList() {
  std::string cols = "CodGrup, Modul";
  // The columns follow the order of ABORecordFields after the two key columns; the insert numbers
  // its parameters the same way.
  for (const std::string& f : ABORecordFields())
    cols += ", " + (f == "Left" ? std::string(g_PostgreSQL ? "\"left\"" : "LEFT") : f);
  return cols;
}

}  // namespace

bool ReadGroupBoardFromServer(int UserCode, int Module, pf::db::MemTable& Records) {
  TKalvSQLConnection* c = ServerConnection();
  // Without a connection, or without rows for the user, the result is false and the caller turns
  // to the board file.
  if (!c) return false;
  pf::db::Params p;
  p.add("p_user").setValue(UserCode);
  p.add("p_modul").setValue(Module);
  const std::string sql = g_PostgreSQL
                              ? "SELECT * FROM " + Owned(*c, "PKG_USERFIRME_GET_ABO_USER(:p_user, :p_modul)")
                              : "SELECT * FROM TABLE(" + Owned(*c, "PKG_USERFIRME.GET_ABO_USER(:p_user, :p_modul))");
  const pf::db::ResultSet rs = c->executeSingle(sql, p);
  if (rs.rows.empty()) return false;
  // Cells are copied by position, so the server function must return its columns in the record's
  // order; surplus ones on either side are ignored. A null cell leaves its field null, and a
  // number that cannot be read throws.
  const int n = std::min<int>(Records.fieldCount(), static_cast<int>(rs.columns.size()));
  for (const auto& row : rs.rows) {
    Records.append();
    for (int i = 0; i < n; ++i) {
      const auto& cell = row[static_cast<std::size_t>(i)];
      if (!cell) continue;
      if (Records.fields(i)->dataType() == pf::db::ftString) Records.fields(i)->setValue(*cell);
      else Records.fields(i)->setValue(static_cast<std::int64_t>(std::stoll(*cell)));
    }
    Records.post();
  }
  return true;
}

void WriteGroupBoardToServer(int Group, int Module, pf::db::MemTable& Records) {
  TKalvSQLConnection* c = ServerConnection();
  if (!c) throw pf::db::EDatabaseError("No connection to the server");
  // The group's rows are replaced as a whole or not at all: any failure leaves the previous board.
  c->startTransaction();
  try {
    // Two saves at once would each delete only the rows they could see and both insert: the table lock, which
    // exists before any row of the group does, makes the second save wait and then replace the first one's board.
    c->execSQL("LOCK TABLE " + Owned(*c, "DivuviRavev") + " IN EXCLUSIVE MODE");
    pf::db::Params key;
    key.add("g").setValue(Group);
    key.add("m").setValue(Module);
    c->execSQL("DELETE FROM " + Owned(*c, "DivuviRavev") + " WHERE CodGrup = :g AND Modul = :m", key);
    // Gives ":g, :m, :f0, :f1" and so on, one parameter for each record field, bound by the same
    // numbers below.
    std::string values = ":g, :m";
    for (std::size_t i = 0; i < ABORecordFields().size(); ++i) values += ", :f" + std::to_string(i);
    const std::string insert =
        "INSERT INTO " + Owned(*c, "DivuviRavev") + " (" + BoardColumnList() + ") VALUES (" + values + ")";
    for (Records.first(); !Records.eof(); Records.next()) {
      pf::db::Params p;
      p.add("g").setValue(Group);
      p.add("m").setValue(Module);
      for (int i = 0; i < static_cast<int>(ABORecordFields().size()); ++i) {
        const pf::db::FieldType t = Records.fields(i)->dataType();
        // The type is given when the parameter is made, so a null value still has one.
        pf::db::Param& par = p.add("f" + std::to_string(i), t == pf::db::ftString ? pf::db::ftString : pf::db::ftInteger);
        if (Records.fields(i)->isNull()) par.clear();
        else par.setValue(Records.fields(i)->value());
      }
      c->execSQL(insert, p);
    }
    c->commit();
  } catch (...) {
    // Brings back the deleted rows and releases the table lock; the exception then goes on to
    // SaveIcons, which reports it.
    c->rollback();
    throw;
  }
}

// ---- storage -------------------------------------------------------------------------------------------------------

int TABO_Obj::ModuleNumber() const {
  auto* wnd = dynamic_cast<TKalvMainWnd*>(Owner);
  int m = wnd ? static_cast<int>(wnd->Kind()) : 0;
  // Keeps the boards of different modules apart on the server: kind 3 in module 2 gives 3 + 8 * 2
  // = 19, while module numbers 0 and 1 leave it at 3. The numbers stay distinct as long as a kind
  // is below 8.
  if (g_ModuleNumber > 1) m += 8 * g_ModuleNumber;
  return m;
}

std::unique_ptr<pf::db::MemTable> TABO_Obj::CreateAboStruct() const {
  auto t = std::make_unique<pf::db::MemTable>();
  for (const std::string& f : ABORecordFields()) {
    // Four fields hold text with a length limit; the rest are integers, flags and colours
    // included.
    const bool text = f == "ActionName" || f == "Text" || f == "Command" || f == "FONTNAME";
    t->fieldDefs().add(f, text ? pf::db::FieldType::ftString : pf::db::FieldType::ftInteger, text ? kBoardTextLength : 0);
  }
  t->createDataSet();
  return t;
}

void TABO_Obj::ShowError(const std::string& Text) {
  auto& h = ABOHooks();
  if (h.ShowError) h.ShowError(Text);
  else ShowKalvMessage(Text, kBoardCaption, mtError, mbOKOnly, mbOK);
}

void TABO_Obj::RememberCfgName() {
  WriteIniBesideExe("KVZ_ACTION", Owner ? Owner->name() : std::string(), FCfgName, "Design.ini");
}

bool TABO_Obj::SaveIcons(TABOType Tip, const std::string& IName, bool AllIcons) {
  // A missing name or folder is found before the user is asked. The result is true only when
  // everything was written, and callers rely on this before they remember the name or reload.
  if (IName.empty() || IName == "?") return false;
  const fs::path folder = fs::path(IName).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec)) return false;
  auto& h = ABOHooks();
  const bool yes = h.ConfirmSave ? h.ConfirmSave(kSaveQuestion)
                                 : ShowKalvMessage(kSaveQuestion, kBoardCaption, mtConfirmation, mbYesNo, mbYes) ==
                                       ui::mrYes;
  if (!yes) return false;
  auto rec = CreateAboStruct();
  // Places and sizes are stored for 96 dpi, so that a board fits screens of other densities. At
  // 144 dpi the factor is 1.5: left 150 is stored as 100, and loading multiplies it back.
  const double f = ScreenPpi() / 96.0;
  for (TKalvGraph* g : IconsColl) {
    SetLastIcon(g);
    if (!AllIcons && !g->Selectat()) continue;
    rec->append();
    if (g->Action())
      rec->setFieldValue("ActionName", ActionByTag ? std::to_string(g->tag()) : g->Action()->name());
    rec->setFieldValue("Text", g->Text());
    rec->setFieldValue("Command", g->Command());
    rec->setFieldValue("Color", static_cast<std::int64_t>(g->EnabledColor));
    rec->setFieldValue("Left", RoundEven(g->left() / f));
    rec->setFieldValue("Top", RoundEven(g->top() / f));
    rec->setFieldValue("Width", RoundEven(g->width() / f));
    rec->setFieldValue("Height", RoundEven(g->height() / f));
    if (g->Font().name() == "MS Sans Serif") g->Font().setName("Segoe UI");
    rec->setFieldValue("FONTNAME", g->Font().name());
    rec->setFieldValue("FONTSTYLE", static_cast<int>(g->Font().style() & 15));
    rec->setFieldValue("FONTSIZE", g->Font().size());
    rec->setFieldValue("FONTCOLOR", static_cast<std::int64_t>(g->Font().color()));
    rec->setFieldValue("Shape", static_cast<int>(g->Shape));
    rec->setFieldValue("IndexLocal", g->IndexLocal);
    // Flags are written only when set and stay null otherwise; loading reads a null as 0.
    if (g->is3D) rec->setFieldValue("Is3D", 1);
    if (g->FIsShadow) rec->setFieldValue("TxtShadow", 1);
    if (g->FIsTxtBottom) rec->setFieldValue("IsTxtBottom", 1);
    if (g->FIsTxtTop) rec->setFieldValue("IsTxtTop", 1);
    rec->post();
  }
  try {
    // The group's board goes first: if that fails, the exception skips the file, which stays as it
    // was.
    if (Tip == aboOracle) {
      if (h.WriteGroupBoard) h.WriteGroupBoard(g_UserGroup, ModuleNumber(), *rec);
      else WriteGroupBoardToServer(g_UserGroup, ModuleNumber(), *rec);
    }
    if (rec->recordCount() > 0) {
      // Written beside and renamed over the old file: a failed write keeps the board the user had.
      rec->saveToFile(IName);
    } else if (fs::exists(IName, ec) && !fs::remove(IName, ec)) {
      throw std::runtime_error(ec.message());
    }
  } catch (const std::exception& e) {
    ShowError(e.what());
    return false;
  }
  Changes = 0;
  return true;
}

bool TABO_Obj::ReadBoardFile(const std::string& IName, pf::db::MemTable& Records) {
  std::error_code ec;
  // A missing file is no error and gives false; a file that exists but cannot be used throws from
  // refuse, so that the caller can tell the two apart.
  if (IName.empty() || IName == "?" || !fs::is_regular_file(IName, ec)) return false;
  pf::db::MemTable file;
  auto refuse = [&] {
    const std::string fmt =
        Ml ? Ml->mlNuPotIncarcaSFormatNecunoscut.Text() : std::string("Nu pot incarca # %s #Format necunoscut");
    throw pf::db::EMemTableFormat(pf::rtl::format(fmt, IName));
  };
  try {
    file.loadFromFile(IName);
  } catch (const std::exception&) {
    refuse();
  }
  // Any table with the board's columns in the board's order will do, whatever its names.
  const auto& names = ABORecordFields();
  // Extra columns at the end are accepted. The needed ones must hold the right sort of data, but
  // any text or integer type will do.
  if (file.fieldCount() < static_cast<int>(names.size())) refuse();
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    const auto t = file.fields(i)->dataType();
    const bool text = Records.fields(i)->dataType() == pf::db::FieldType::ftString;
    if (text ? !IsStringType(t) : !IsIntegerType(t)) refuse();
  }
  bool cut = false;
  try {
    for (file.first(); !file.eof(); file.next()) {
      Records.append();
      for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        pf::db::Field* from = file.fields(i);
        if (from->isNull()) continue;
        if (Records.fields(i)->dataType() == pf::db::FieldType::ftString) {
          // The record keeps characters, not bytes: a byte count would cut non-ASCII texts early, mid-letter.
          const std::string v = from->value().asString();
          const bool longer = pf::rtl::utf8::length(v) > static_cast<std::size_t>(kBoardTextLength);
          cut = cut || longer;
          Records.fields(i)->setValue(longer ? pf::rtl::utf8::truncate(v, kBoardTextLength) : v);
        } else {
          // Damaged positions and sizes are brought into range when the icons are made.
          const std::int64_t v = from->value().asInt64();
          // Limits the value to int, because the icons are made from plain integers: 5000000000
          // becomes 2147483647 instead of wrapping to some valid-looking number.
          Records.fields(i)->setValue(static_cast<std::int64_t>(
              std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
        }
      }
      Records.post();
    }
  } catch (const std::exception&) {
    // A value the board cannot take: the file is refused by its name, not by one of its fields.
    refuse();
  }
  // A text over the record's length would load cut (a command cut short runs nothing): the user is told.
  if (cut) ShowError(pf::rtl::format(kTextsCut, IName, kBoardTextLength));
  return true;
}

namespace {

// An icon's place and size from a board record at 96 dpi, scaled by f. A size out of range comes from a damaged file
// and is brought to 1 .. the screen; a position out of range puts the icon at the screen's far edge, in view (a
// position in range keeps the board's own shift into view).
Rect IconBoxInView(int Left, int Top, int Width, int Height, double f, int LimitX, int LimitY) {
  auto size = [&](int v, int limit) {
    if (v >= 1 && v <= kBoardMaxCoord) return RoundEven(v * f);
    // A width of 0 at factor 1.5 is raised to 1 and gives RoundEven(1.5) = 2; an oversized one
    // ends at the screen limit.
    return std::clamp(RoundEven(std::clamp(v, 1, kBoardMaxCoord) * f), 1, std::max(1, limit));
  };
  const int w = size(Width, LimitX), h = size(Height, LimitY);
  auto place = [&](int v, int extent, int limit) {
    if (v >= -kBoardMaxCoord && v <= kBoardMaxCoord) return RoundEven(v * f);
    // Far below the range gives 0, far above gives the limit less the icon's extent: 1920 - 120 =
    // 1800 for a width of 120.
    return std::max(0, v < 0 ? 0 : limit - extent);
  };
  const int l = place(Left, w, LimitX), t = place(Top, h, LimitY);
  return Rect::fromBounds(l, t, w, h);
}

}  // namespace

bool TABO_Obj::CreateIconsFromRecords(pf::db::MemTable& Records, bool AllIcons) {
  int offX = 0, offY = 0;
  // A full load empties the board, even when no records follow. Otherwise the records are a paste:
  // they land 10 pixels off their stored place, on top of the others, and become the selection in
  // place of the old one.
  if (AllIcons) {
    MaxActionIndex = MinActionIndex = 0;
    ClearIcons();
  } else {
    offX = offY = 10;
    ToateSelectate = true;
    const int level = FEditLevel;
    FEditLevel = 0;  // the toggle runs once whatever the level, deselecting every icon
    Selecteazatoate();
    FEditLevel = level;
  }
  if (Records.recordCount() == 0) return false;
  struct Row {
    std::vector<pf::rtl::Value> v;
  };
  std::vector<Row> rows;
  for (Records.first(); !Records.eof(); Records.next()) {
    Row r;
    for (int i = 0; i < Records.fieldCount(); ++i) r.v.push_back(Records.fields(i)->value());
    rows.push_back(std::move(r));
  }
  auto num = [](const pf::rtl::Value& v) -> int { return v.isNull() ? 0 : static_cast<int>(v.asInt64()); };
  auto str = [](const pf::rtl::Value& v) -> std::string { return v.isNull() ? std::string() : v.asString(); };
  // Icons are created from the lowest index up and each is brought to the front, which rebuilds
  // the stacking order. The stable sort keeps rows with equal indexes in their stored order.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return num(a.v[0]) < num(b.v[0]); });

  int limitX = ui::screen().width(), limitY = ui::screen().height();
  if (auto* wnd = dynamic_cast<TKalvMainWnd*>(ui::application().mainForm())) {
    const Rect cr = wnd->GetChildrenRect();
    limitX = cr.right;
    limitY = cr.bottom;
  }
  const double f = ScreenPpi() / 96.0;
  bool shiftX = false, shiftY = false;
  int dx = 0, dy = 0;
  std::set<int> usedIndexes;
  for (const Row& r : rows) {
    auto* g = new TKalvGraph(Owner);
    if (Owner) g->setParent(Owner);
    g->ABOObj = this;
    g->onClick = [this](pf::rtl::Component* s) { OnClickItem(s); };
    g->OnSetAction = [this](pf::rtl::Component* s) { DoOnSetAction(s); };
    SetLastIcon(g);
    const Rect box = IconBoxInView(num(r.v[4]), num(r.v[6]), num(r.v[7]), num(r.v[8]), f, limitX, limitY);
    g->setBounds(box.left + offX, box.top + offY, box.width(), box.height());
    if (g->left() + g->width() > limitX) {
      const int c = g->left() + g->width() - limitX - 5;
      // The largest shift found so far is kept for each axis and applied to the whole board after
      // the loop, so the icons keep their places relative to each other.
      dx = shiftX ? std::max(dx, c) : c;
      shiftX = true;
    }
    if (g->top() + g->height() > limitY) {
      const int c = g->top() + g->height() - limitY - 5;
      dy = shiftY ? std::max(dy, c) : c;
      shiftY = true;
    }
    g->EnabledColor = static_cast<TColor>(num(r.v[5]));
    g->Shape = static_cast<TGrShape>(std::clamp(num(r.v[14]), 0, GrShapeCount - 1));
    std::string face = ApplyFontPolicy(str(r.v[9]));
    if (face == "MS Sans Serif") face = "Segoe UI";
    g->Font().setName(face);
    g->Font().setStyle(static_cast<ui::FontStyles>(num(r.v[10]) & 15));
    g->Font().setSize(num(r.v[11]));
    g->EnabledFontColor = static_cast<TColor>(num(r.v[12]));
    // Follows the two Enabled colours, which it copies into the live ones.
    g->SetStare(stEnabled);
    g->Font().setColor(g->EnabledFontColor);
    g->is3D = num(r.v[13]) == 1;
    g->FIsShadow = num(r.v[15]) == 1;
    g->FIsTxtBottom = num(r.v[16]) == 1;
    g->FIsTxtTop = num(r.v[17]) == 1;
    // Text, command, action is a required order: the action takes over the text only if it is
    // still empty, and a real action clears the command.
    g->SetText(str(r.v[2]));
    g->SetCommand(str(r.v[3]));
    const std::string actionName = str(r.v[1]);
    if (!actionName.empty()) {
      int tag = 0;
      ui::Action* a = GetActionByText(tag, actionName);
      g->SetAction(a);
      g->setTag(tag);
    }
    if (AllIcons) {
      g->SetAllowResize(false);
      g->IndexLocal = num(r.v[0]);
      // The group's table keeps one row per place in the stacking order: a place given twice by an old or damaged
      // file goes to the top, so that the board can still be saved for the group.
      if (!usedIndexes.insert(g->IndexLocal).second) {
        // With stored indexes 0, 1, 1, 2 the second 1 becomes 2, and the stored 2, now taken,
        // becomes 3. As the rows are sorted, their order in the stack is kept.
        g->IndexLocal = std::max(MaxActionIndex, *usedIndexes.rbegin()) + 1;
        usedIndexes.insert(g->IndexLocal);
      }
      MaxActionIndex = std::max(MaxActionIndex, g->IndexLocal);
      MinActionIndex = std::min(MinActionIndex, g->IndexLocal);
    } else {
      g->IndexLocal = ++MaxActionIndex;
      g->SetSelectat(true);
      g->SetAllowResize(true);
    }
    IconsColl.push_back(g);
    g->bringToFront();
    g->invalidate();
  }
  for (TKalvGraph* g : IconsColl) {
    if (shiftX) g->setLeft(g->left() - dx);
    if (shiftY) g->setTop(g->top() - dy);
  }
  return true;
}

void TABO_Obj::LoadIcons(TABOType Tip, const std::string& IName, bool AllIcons) {
  // A full load deletes the icons being edited, so edit mode and the inspector are closed first.
  if (AllIcons && FEditLevel == 0) EditLevelDEXECUTE();
  // A board just loaded counts as unchanged, a paste as changed.
  auto finish = [&] { Changes = AllIcons ? 0 : 1; };
  auto& h = ABOHooks();
  if (Tip == aboOracle && (h.ReadGroupBoard || ServerConnection())) {
    try {
      auto rec = CreateAboStruct();
      const bool read = h.ReadGroupBoard ? h.ReadGroupBoard(g_UserCode, ModuleNumber(), *rec)
                                         : ReadGroupBoardFromServer(g_UserCode, ModuleNumber(), *rec);
      if (read && CreateIconsFromRecords(*rec, AllIcons)) {
        finish();
        return;
      }
    } catch (const std::exception&) {
      // The group's board could not be read: the file stands in for it.
    }
    // Reached when the group has no usable board; the method goes on with the file.
    finish();
  }
  auto rec = CreateAboStruct();
  try {
    if (!ReadBoardFile(IName, *rec)) return;
  } catch (const std::exception& e) {
    // A file that exists but is no board is refused by name; the board stays as it was.
    ShowError(e.what());
    return;
  }
  CreateIconsFromRecords(*rec, AllIcons);
  finish();
}

void TABO_Obj::ClearIcons() {
  for (TKalvGraph* g : IconsColl) {
    // The link is cut first so that the icon's destructor does not count a change.
    g->ABOObj = nullptr;
    delete g;
  }
  IconsColl.clear();
  FLastIcon = nullptr;
}

void TABO_Obj::SaveCurrentPlan() {
  if (FEditLevel == -1) return;
  // The name is remembered for the next start only after the file was written.
  if (SaveIcons(aboLocal, FCfgName, true)) RememberCfgName();
}

void TABO_Obj::SaveDivuviRavevExecute() {
  std::string name = FCfgName;
  auto& h = ABOHooks();
  if (!h.AskSaveFile || !h.AskSaveFile("KVZ DivuviRavev |*.ABO", name)) return;
  FCfgName = name;
  if (SaveIcons(aboLocal, FCfgName, true)) {
    Changes = 0;
    RememberCfgName();
  }
}

void TABO_Obj::LoadDivuviRavevExecute() {
  std::string name = FCfgName;
  auto& h = ABOHooks();
  if (h.AskOpenFile && h.AskOpenFile("KVZ DivuviRavev |*.ABO", name)) LoadFile(name);
}

void TABO_Obj::LoadFile(const std::string& aName) {
  FCfgName = aName;
  // The inspector refers to icons that the load is about to delete, so it is destroyed beforehand
  // and not just closed.
  if (FrmActiveBrd) {
    FrmActiveBrd->close();
    delete FrmActiveBrd;
    FrmActiveBrd = nullptr;
  }
  LoadIcons(aboLocal, FCfgName, true);
  Changes = 0;
  RememberCfgName();
}

void TABO_Obj::ShowCollExecute() {
  if (FEditLevel == -1) return;
  // Only a working file this save wrote may replace the board: a stale one, or the selection a copy left there,
  // would lose icons.
  if (!SaveIcons(aboLocal, LocalName, true)) return;
  auto& h = ABOHooks();
  if (h.EditCollection && h.EditCollection(*this, LocalName) == 1) LoadIcons(aboLocal, LocalName, true);
}

void TABO_Obj::CopyIcons() {
  if (FEditLevel == -1 || FSelectedCount <= 0) return;
  // Only the selected icons are written, to the same working file that PasteIcons reads.
  SaveIcons(aboLocal, LocalName, false);
}

void TABO_Obj::PasteIcons() {
  if (FEditLevel == -1) return;
  // The offset is counted from the stored places, so pasting the same copy twice puts both at the
  // same spot. With nothing selected a new icon is added instead.
  if (FSelectedCount > 0) LoadIcons(aboLocal, LocalName, false);
  else ADDNODEXECUTE();
}

}  // namespace kvz
